/*
 * Recognises reserved words through a table built at compile time, and turns enumeration values
 * back into text. The words are sorted by length and then by text, with an index giving where each
 * length starts. A look-up folds the identifier to upper case in a local buffer and compares it
 * only with words of its own length, so it allocates nothing.
 */
#include "Engine/Kyx.ReservedWords.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace kyx {

namespace {

// Indexed by TReservedWord, so the order must match the enumeration exactly; a swapped pair would
// compile and return the wrong word.
constexpr std::array<std::string_view, ReservedWordCount> WordTexts = {
    "BEGIN",       "ASM",          "END",           "IMPLEMENTATION", "INITIALIZATION",
    "FINALIZATION", "VAR",         "CONST",         "RESOURCESTRING", "TYPE",
    "LABEL",       "THREADVAR",    "CASE",          "TRY",            "PACKED",
    "CLASS",       "INTERFACE",    "RECORD",        "OBJECT",         "DISPINTERFACE",
    "CONSTRUCTOR", "DESTRUCTOR",   "PROCEDURE",     "FUNCTION",       "OPERATOR",
    "PROPERTY",    "USES",         "PRIVATE",       "PROTECTED",      "PUBLIC",
    "PUBLISHED",   "AUTOMATED",    "STRICT",        "FORWARD",        "EXTERNAL",
    "OVERLOAD",    "UNSAFE",       "INLINE",        "DELAYED",        "REGISTER",
    "PASCAL",      "CDECL",        "VARARGS",       "STDCALL",        "EXPORT",
    "SAFECALL",    "FAR",          "VIRTUAL",       "DYNAMIC",        "ABSTRACT",
    "MESSAGE",     "OVERRIDE",     "STATIC",        "REINTRODUCE",    "FINAL",
    "READ",        "WRITE",        "ADD",           "REMOVE",         "INDEX",
    "IMPLEMENTS",  "STORED",       "DEFAULT",       "NODEFAULT",      "READONLY",
    "WRITEONLY",   "DISPID",       "DEPRECATED",    "PLATFORM",       "LIBRARY",
    "EXPERIMENTAL", "ALIGN"};

// Length of the longest words, such as IMPLEMENTATION; it also sizes the folding buffer in
// IsReservedWord.
constexpr size_t MaxWordLength = 14;

struct TEntry {
  std::string_view Text;
  TReservedWord Word;
};
constexpr int DictSize = ReservedWordCount - 3;  // without the three .NET words

// The dictionary: the recognised words ordered by length, then by text.
struct TDict {
  std::array<TEntry, DictSize> Entries{};
  // Runs to MaxWordLength + 1, so that the longest words also have an end bound at len + 1.
  std::array<int, MaxWordLength + 2> LengthStart{};  // first entry of each length
};

constexpr TDict BuildReservedWordsDict() {
  TDict d;
  int n = 0;
  for (int i = 0; i < ReservedWordCount; ++i) {
    const auto w = static_cast<TReservedWord>(i);
    if (DotNetReservedWords.Contains(w)) continue;
    d.Entries[n++] = TEntry{WordTexts[i], w};
  }
  std::sort(d.Entries.begin(), d.Entries.end(), [](const TEntry& a, const TEntry& b) {
    return a.Text.size() != b.Text.size() ? a.Text.size() < b.Text.size() : a.Text < b.Text;
  });
  // Since e never moves back, a length without words gets the same start as the next one. ASM,
  // END, FAR, TRY and VAR are the shortest, so LengthStart[2] and [3] are 0 and LengthStart[4] is
  // 5.
  int e = 0;
  for (size_t len = 0; len <= MaxWordLength + 1; ++len) {
    while (e < DictSize && d.Entries[e].Text.size() < len) ++e;
    d.LengthStart[len] = e;
  }
  return d;
}

constexpr TDict ReservedWordsDict = BuildReservedWordsDict();

// Fails to compile when a word is longer than MaxWordLength.
static_assert(ReservedWordsDict.LengthStart[MaxWordLength + 1] == DictSize);

}  // namespace

QString ReservedWordText(TReservedWord Word) {
  const unsigned i = Word;
  // A value cast from outside the enumeration gives an empty string.
  if (i >= WordTexts.size()) return QString();
  return QString::fromLatin1(WordTexts[i].data(), static_cast<qsizetype>(WordTexts[i].size()));
}

bool IsReservedWord(QStringView Ident, TReservedWord& ResWord) {
  const qsizetype len = Ident.size();
  if (len < 2 || len > qsizetype(MaxWordLength)) return false;
  char folded[MaxWordLength];
  for (qsizetype i = 0; i < len; ++i) {
    const char16_t c = Ident[i].unicode();
    if (c >= u'a' && c <= u'z')
      folded[i] = static_cast<char>(c - (u'a' - u'A'));
    else if (c >= u'A' && c <= u'Z')
      folded[i] = static_cast<char>(c);
    else
      return false;  // every word is made of ASCII letters only
  }
  const std::string_view key(folded, static_cast<size_t>(len));
  // For "var" the range is 0 to 5 and the match is entry 4; for two letters it is empty.
  const int from = ReservedWordsDict.LengthStart[len];
  const int to = ReservedWordsDict.LengthStart[len + 1];
  for (int i = from; i < to; ++i) {
    if (ReservedWordsDict.Entries[i].Text == key) {
      ResWord = ReservedWordsDict.Entries[i].Word;
      return true;
    }
  }
  return false;
}

bool IsMainResWord(QStringView Ident, TReservedWord& ResWord) {
  TReservedWord word;
  // Relies on the main words coming first in the enumeration: "private" is found but lies above
  // rwUses, so ResWord keeps its old value.
  if (!IsReservedWord(Ident, word) || word > HighMainResWord) return false;
  ResWord = word;
  return true;
}

}  // namespace kyx
