// The matching core of identifier searches: the four match rules, the comparer built on them,
// the tokenizer a search reads with, and the list of matching lines of one source text.
//
// A search looks only at identifier and number tokens. Lines and columns of matches are
// zero-based; columns count UTF-16 characters.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "World/DataTyp.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <vector>

namespace kyx {

class TIntList;
class TKvBaseTokenizer;

enum TIdentifierMatchMode : uint8_t { iimExact, iimStartsWidth, iimContains, iimEndsWith };

// --- the match rules ----------------------------------------------------------------------
//
// The one definition of each mode, used by the comparer below and by the source indexer's
// index query. Without CaseSensitive, exact, starts-with and ends-with compare by the
// system's case-insensitive comparison (SameText); contains folds ASCII letters only.
// A tail that would begin inside a surrogate pair never ends-with-matches.

bool IdentMatchesExact(QStringView Token, QStringView S, bool CaseSensitive);
// An empty S matches every token; a token shorter than S never matches.
bool IdentMatchesStart(QStringView Token, QStringView S, bool CaseSensitive);
// Offset: the zero-based position of the first occurrence of S in Token.
bool IdentMatchesContains(QStringView Token, QStringView S, bool CaseSensitive, int& Offset);
bool IdentMatchesEnd(QStringView Token, QStringView S, bool CaseSensitive);

// --- the tokenizer of a search ------------------------------------------------------------

// A new tokenizer over Code: the Pascal tokenizer for lanPascal, the plain-text tokenizer
// (every word an identifier, comments and strings included) for any other value. Numbers come
// as tkNumber tokens; bad input comes as tkError tokens instead of exceptions.
std::unique_ptr<TKvBaseTokenizer> CreateIdentifierSearchTokenizer(TSourceLanguageKind Language, const QString& Code);

// --- one matching line --------------------------------------------------------------------

class TIdentifierSearchMatch : public TObject {
public:
  // SourceLine is kept without its trailing blanks and control characters.
  TIdentifierSearchMatch(int32_t LineNumber, const QString& SourceLine, int32_t Column);
  ~TIdentifierSearchMatch() override;

  // Appends the column of a further match on the line.
  void AddColumn(int32_t Column);

  int32_t Column() const { return FColumn; }
  int ColumnCount() const;
  // Index 0 is Column(); index n the n-th further column. An index outside 0 ..
  // ColumnCount() - 1 raises EAssertionFailed.
  int32_t Columns(int Index) const;
  int32_t LineNumber() const { return FLineNumber; }
  // The source line without leading blanks either.
  QString Source() const;
  const QString& SourceLine() const { return FSourceLine; }

private:
  int32_t FColumn;
  std::unique_ptr<TIntList> FColumns;  // made on the second match of the line
  int32_t FLineNumber;
  QString FSourceLine;
};

// --- the comparer -------------------------------------------------------------------------

class TIdentifierSearchComparer : public TObject {
public:
  // A mode outside the enumeration raises EAssertionFailed.
  TIdentifierSearchComparer(const QString& SearchText, TIdentifierMatchMode MatchMode, bool CaseSensitive);
  ~TIdentifierSearchComparer() override;

  // Whether Token matches; Offset receives the zero-based position of the match in Token.
  bool IsMatch(QStringView Token, int& Offset) const { return (this->*FMatchHook)(Token, Offset); }

  bool CaseSensitive() const { return FCaseSensitive; }
  TIdentifierMatchMode MatchMode() const { return FMatchMode; }
  const QString& SearchText() const { return FSearchText; }

private:
  using TMatchHook = bool (TIdentifierSearchComparer::*)(QStringView Token, int& Offset) const;

  bool MatchExact(QStringView Token, int& Offset) const;
  bool MatchStart(QStringView Token, int& Offset) const;
  bool MatchContains(QStringView Token, int& Offset) const;
  bool MatchEnd(QStringView Token, int& Offset) const;

  bool FCaseSensitive;
  TMatchHook FMatchHook = nullptr;
  TIdentifierMatchMode FMatchMode;
  QString FSearchText;
  QString FFoldedText;  // contains without case: the search text with ASCII letters lowered
};

// --- the matching lines of one source -----------------------------------------------------

// The owner sets SearchText, MatchMode, CaseSensitive and Language, then reads Count or
// Items: the first read runs the search. Clear empties the list and makes the next read
// search again with the settings then current. A failure while loading or reading the text
// reaches the reader; the list keeps the lines found so far and counts as searched until
// Clear.
class TIdentifierSearchMatches : public TObject {
public:
  TIdentifierSearchMatches();
  ~TIdentifierSearchMatches() override;

  void Clear();
  // Runs the search unless it has run since the last Clear.
  void CheckInitialized();
  // Appends a new match line and returns it (owned by the list).
  TIdentifierSearchMatch* AddMatch(int32_t LineNumber, int32_t Column, const QString& Source);

  int Count();
  // Raises EListError for an index out of range.
  TIdentifierSearchMatch* Items(int Index);

  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }
  bool CombineMatchesOnSameLine() const { return FCombineMatchesOnSameLine; }
  void SetCombineMatchesOnSameLine(bool Value) { FCombineMatchesOnSameLine = Value; }
  bool Initialized() const { return FInitialized; }
  TSourceLanguageKind Language() const { return FLanguage; }
  void SetLanguage(TSourceLanguageKind Value) { FLanguage = Value; }
  TIdentifierMatchMode MatchMode() const { return FMatchMode; }
  void SetMatchMode(TIdentifierMatchMode Value) { FMatchMode = Value; }
  const QString& SearchText() const { return FSearchText; }
  void SetSearchText(const QString& Value) { FSearchText = Value; }

protected:
  // The whole text to search.
  virtual QString LoadFileSource() = 0;

private:
  void Initialize();

  bool FCaseSensitive = false;
  bool FCombineMatchesOnSameLine = true;
  bool FInitialized = false;
  std::vector<std::unique_ptr<TIdentifierSearchMatch>> FItems;
  TSourceLanguageKind FLanguage = lanUndefined;
  TIdentifierMatchMode FMatchMode = iimExact;
  QString FSearchText;
};

}  // namespace kyx
