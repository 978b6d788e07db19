// Word scanners that split one line at separator characters, and token lists with a search
// for a run of tokens.
#pragma once

#include "Engine/Tokenizers.h"
#include "Platform/Rtl/Classes.h"

#include <QPoint>
#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

namespace kyx {

// One word of a line: 1-based start and length.
struct TWordIndex {
  int32_t Pos = 0;
  int32_t Len = 0;
};

// Splits a line into words at a set of separator characters; text between string delimiters
// stays together as one word. Positions are 1-based.
class TWordScanner : public TObject {
public:
  TWordScanner();

  // Analyses the line and returns the number of words found.
  int AnalyzeLine(const QString& ALine);
  void SetLine(const QString& Value) { AnalyzeLine(Value); }
  const QString& Line() const { return FLine; }

  int Count() const { return FWordCount; }
  int WordCount() const { return FWordCount; }
  // The text of word Index (empty for an empty word); Index must lie within 0..Count - 1.
  QString Words(int Index) const;
  QString GetWords(int Index) const { return Words(Index); }
  const TWordIndex& WordIndex(int Index) const;
  QString First() const;
  QString Last() const;
  // Words StartIndex to EndIndex joined with Separator, each trimmed when TrimWords; empty
  // when EndIndex is below StartIndex.
  QString BuildWordList(int StartIndex, int EndIndex, const QString& Separator, bool TrimWords) const;

  bool AllowEmptyWords() const { return FAllowEmptyWords; }
  void SetAllowEmptyWords(bool Value) { FAllowEmptyWords = Value; }
  const TAnsiCharSet& Separators() const { return FSeparators; }
  void SetSeparators(const TAnsiCharSet& Value) { FSeparators = Value; }
  QChar StrDelimiter() const { return FStrDelimiter; }
  void SetStrDelimiter(QChar Value) { FStrDelimiter = Value; }
  int Capacity() const { return FCapacity; }
  void SetCapacity(int Value);

  // Appends a word and returns its index.
  int AddWord(int Pos, int Len);

private:
  void Grow();
  bool IsSeparator(char16_t C) const { return C <= 255 && FSeparators.test(C); }

  bool FAllowEmptyWords = false;
  int FCapacity = 0;
  QString FLine;
  std::vector<TWordIndex> FLineWords;
  TAnsiCharSet FSeparators;
  QChar FStrDelimiter = QChar(u'"');
  int FWordCount = 0;
};

// The word scanner behind a shared reference: freed with the last one.
class IWordScanner {
public:
  virtual ~IWordScanner() = default;
  virtual QString BuildWordList(int StartIndex, int EndIndex, const QString& Separator,
                                bool TrimWords) const = 0;
  virtual bool GetAllowEmptyWords() const = 0;
  virtual int GetCount() const = 0;
  virtual QString GetFirst() const = 0;
  virtual QString GetLast() const = 0;
  virtual QString GetLine() const = 0;
  virtual TAnsiCharSet GetSeparators() const = 0;
  virtual QChar GetStrDelimiter() const = 0;
  virtual QString GetWords(int Index) const = 0;
  virtual void SetAllowEmptyWords(bool Value) = 0;
  virtual void SetLine(const QString& Value) = 0;
  virtual void SetSeparators(const TAnsiCharSet& Value) = 0;
  virtual void SetStrDelimiter(QChar Value) = 0;
};

class TIWordScanner final : public IWordScanner {
public:
  TIWordScanner() : FWordScanner(std::make_unique<TWordScanner>()) {}
  static std::shared_ptr<IWordScanner> Create() { return std::make_shared<TIWordScanner>(); }

  QString BuildWordList(int StartIndex, int EndIndex, const QString& Separator,
                        bool TrimWords) const override {
    return FWordScanner->BuildWordList(StartIndex, EndIndex, Separator, TrimWords);
  }
  bool GetAllowEmptyWords() const override { return FWordScanner->AllowEmptyWords(); }
  int GetCount() const override { return FWordScanner->Count(); }
  QString GetFirst() const override { return FWordScanner->First(); }
  QString GetLast() const override { return FWordScanner->Last(); }
  QString GetLine() const override { return FWordScanner->Line(); }
  TAnsiCharSet GetSeparators() const override { return FWordScanner->Separators(); }
  QChar GetStrDelimiter() const override { return FWordScanner->StrDelimiter(); }
  QString GetWords(int Index) const override { return FWordScanner->Words(Index); }
  void SetAllowEmptyWords(bool Value) override { FWordScanner->SetAllowEmptyWords(Value); }
  void SetLine(const QString& Value) override { FWordScanner->SetLine(Value); }
  void SetSeparators(const TAnsiCharSet& Value) override { FWordScanner->SetSeparators(Value); }
  void SetStrDelimiter(QChar Value) override { FWordScanner->SetStrDelimiter(Value); }

private:
  std::unique_ptr<TWordScanner> FWordScanner;
};

// A set of 8-bit characters from a text of them (characters above 255 are left out).
TAnsiCharSet CharSetOf(QStringView Chars);

// Clears Output and adds every field of Input split at Separators (no string delimiter, empty
// fields kept), inside one update bracket of Output.
void SplitSeparatedList(const QString& Input, const TAnsiCharSet& Separators, TStrings& Output);
// The entries joined with Separator; a list of one empty entry gives two double quotes, so
// that it can be told from an empty list.
QString BuildSeparatedList(const TStrings& Strings, QChar Separator);

// --- token lists ----------------------------------------------------------------------------

class TTokenListEntry : public TObject {
public:
  TTokenListEntry(TTokenKind AKind, QPoint APosition, const QString& AToken)
      : FKind(AKind), FPosition(APosition), FToken(AToken) {}

  // Same kind and the same text (case-sensitive).
  bool IsSameAs(const TTokenListEntry& Value) const {
    return FKind == Value.FKind && FToken == Value.FToken;
  }

  TTokenKind Kind() const { return FKind; }
  QPoint Position() const { return FPosition; }  // x: column, y: line
  bool Tagged() const { return FTagged; }
  void SetTagged(bool Value) { FTagged = Value; }
  const QString& Token() const { return FToken; }

private:
  TTokenKind FKind;
  QPoint FPosition;
  bool FTagged = false;
  QString FToken;
};

// An owning list of tokens, each kept upper-cased.
class TTokenList {
public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TTokenListEntry* Items(int Index) const;
  TTokenListEntry* operator[](int Index) const { return Items(Index); }
  int Add(std::unique_ptr<TTokenListEntry> Entry);
  void Delete(int Index);
  void Clear() { FItems.clear(); }

  int AddToken(TTokenKind AKind, const QString& AToken, QPoint APosition);
  int AddToken(TTokenKind AKind, const QString& AToken) { return AddToken(AKind, AToken, QPoint(0, 0)); }
  // The first index at or after StartIndex from which all entries of Source follow one
  // another here; False for an empty Source or when it does not fit into the rest.
  bool FindSubList(const TTokenList& Source, int StartIndex, int& Index) const;
  bool TryGet(int Index, TTokenListEntry*& Value) const;

private:
  std::vector<std::unique_ptr<TTokenListEntry>> FItems;
};

}  // namespace kyx
