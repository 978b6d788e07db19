// What the module editor's line and token commands share beyond the editor class: the token at
// a position, the comparison of sorted lines, the word lists and the assignment reverser.
//
// Positions here are the tokenizer's: 1-based character positions within a line.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/Types.h"
#include "World/DataTyp.h"

#include <QString>
#include <QStringView>
#include <memory>

namespace kyx {

class TModuleEditor;
class TPascalTokenizer;

// Words that may not occur in an assignment that is to be reversed.
inline constexpr QStringView PascalFatalIdents =
    u"array asm begin case class const constructor destructor dispinterface do downto exports file "
    u"finalization for function goto if implementation initialization interface label library object of "
    u"out packed procedure program property raise record repeat resourcestring set then threadvar to try "
    u"type unit uses var while with";
// Words that end a statement that has no semicolon.
inline constexpr QStringView PascalTerminatingIdents = u"else end except finally goto until";

// The token of Line at or next to the 1-based StartPos. Pascal: the line's tokens (comments and
// numbers included); the first token that ends after StartPos, or the one before it when
// StartPos lies in the gap in front of it; the last token when none ends after StartPos. Any
// other language: the identifier at or next to StartPos. On success StartPos becomes the
// token's 1-based start.
bool ExtractLanguageTokenAtPos(TSourceLanguageKind Language, const QString& Line, int& StartPos, QString& Token);

// Orders two lines by their text without leading and trailing blanks, without regard to case,
// by the user's locale.
int CompareTrimmedText(const QString& S1, const QString& S2);

// Swaps the two sides of the assignments in the selection (or of the one at the cursor) of a
// Pascal buffer: "A := B;" becomes "B := A;".
class TAssignmentReverser : public TObject {
public:
  explicit TAssignmentReverser(TModuleEditor* AEditor);
  ~TAssignmentReverser() override;

  // Rewrites the assignments in one batch. Nothing to reverse (no cursor, no token): the silent
  // abort. A statement that is no plain assignment: EKvToolsException "Unexpected token
  // \"%s\" in line %d : %d", the cursor on the token.
  void RevertAssignment();

  const TStringList& FatalIdents() const { return *FFatalIdents; }
  const TStringList& TerminatingIdents() const { return *FTerminatingIdents; }

private:
  // Moves the cursor to the current token and raises the error naming it.
  [[noreturn]] void UnexpectedToken();
  bool IsFatalToken() const;
  bool IsTerminatingToken() const;

  QString FAssignmentSymbol = QStringLiteral(":=");
  TModuleEditor* FEditor;  // not owned
  std::unique_ptr<TStringList> FFatalIdents;
  std::unique_ptr<TStringList> FTerminatingIdents;
  std::unique_ptr<TPascalTokenizer> FTokenizer;
  TRect FSelRect;
};

}  // namespace kyx
