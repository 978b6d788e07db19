/*
 * Separates token kinds a parser can skip, namely white space, line ends, comments and the listed
 * directives, from all others.
 */
#include "Engine/Kyx.SimpleParser.Lexer.Types.h"

namespace kyx {

bool IsTokenIDJunk(TptTokenKind aTokenID) {
  switch (aTokenID) {
    case ptAnsiComment:
    case ptBorComment:
    case ptCRLF:
    case ptCRLFCo:
    case ptDefineDirect:
    case ptElseDirect:
    case ptEndIfDirect:
    case ptIfDirect:
    case ptIfEndDirect:
    case ptElseIfDirect:
    case ptIfDefDirect:
    case ptIfNDefDirect:
    case ptIfOptDirect:
    case ptScopedEnumsDirect:
    case ptSlashesComment:
    case ptSpace:
    case ptUndefDirect:
      return true;
    // A newly added kind counts as significant until it is listed.
    default:
      return false;
  }
}

}  // namespace kyx
