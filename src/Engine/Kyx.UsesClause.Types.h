// The uses clauses of a unit's source, read into lists that keep conditional compilation intact:
// unit names in source order, with every conditional block as a nested list that carries its
// opening and closing directive texts and an else chain. A formatter can sort and rewrite the
// names and write every directive back where it stood.
#pragma once

#include "Platform/Rtl/Classes.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

namespace kyx {

class TmwPasLex;

enum TUnitSection : uint8_t { sImplementation, sInterface };

// How a writer closes an entry: not the last of its list, the last one, or nothing to add.
enum TClosingMode : uint8_t { cmNormal, cmLast, cmNone };

// The entries of one list of a uses clause. An entry is a unit name text (the name, possibly
// followed by "in" with a quoted path and by brace comments, joined with blanks) or the marker
// "*" whose object is a nested list. A nested list stands for a conditional block, or, when it
// has no entries, no else list and no closing text, for text kept verbatim in its
// DirectiveBegin (a directive without its block, or a comment with no unit name to stay with).
class TUsesList : public TObject {
public:
  explicit TUsesList(TUsesList* AParent);
  ~TUsesList() override;

  void AddUnitName(const QString& Value);
  // Appends Value to the last entry when that is a unit name; otherwise the text (without its
  // leading blanks) is kept verbatim as a nested list of its own, so no "*" entry is changed.
  void ExtendLastUnitName(const QString& Value);
  TUsesList* CreateSubList(const QString& Value);
  TUsesList* CreateElseList(const QString& Value);
  void Clear();
  void Delete(int Index);

  int GetCount() const;
  int Count() const { return GetCount(); }
  QString GetItems(int Index) const;
  void SetItems(int Index, const QString& Value);
  QString Items(int Index) const { return GetItems(Index); }
  TUsesList* GetSubList(int Index) const;
  TUsesList* SubList(int Index) const { return GetSubList(Index); }
  bool IsSubList(int Index) const;

  TStringList* Data() const { return FData.get(); }
  const QString& DirectiveBegin() const { return FDirectiveBegin; }
  void SetDirectiveBegin(const QString& Value) { FDirectiveBegin = Value; }
  const QString& DirectiveEnd() const { return FDirectiveEnd; }
  void SetDirectiveEnd(const QString& Value) { FDirectiveEnd = Value; }
  TUsesList* Parent() const { return FParent; }
  TUsesList* ElseList() const { return FElseList.get(); }

private:
  void FreeElseChain();

  std::unique_ptr<TStringList> FData;
  QString FDirectiveBegin;
  QString FDirectiveEnd;
  std::unique_ptr<TUsesList> FElseList;
  TUsesList* FParent;
};

// One section's uses clause: the root list and where the clause stands in the text
// (0-based character indexes).
class TUsesInfo : public TObject {
public:
  TUsesInfo();
  ~TUsesInfo() override;

  void Clear();
  bool Exists() const;
  // The text before the clause grew (or shrank) by Value characters.
  void MoveLines(int Value);

  int BegOfUses() const { return FBegOfUses; }
  void SetBegOfUses(int Value) { FBegOfUses = Value; }
  bool HasCompilerDirective() const { return FHasCompilerDirective; }
  void SetHasCompilerDirective(bool Value) { FHasCompilerDirective = Value; }
  int EndOfUses() const { return FEndOfUses; }
  void SetEndOfUses(int Value) { FEndOfUses = Value; }
  int Position() const { return FPosition; }
  void SetPosition(int Value) { FPosition = Value; }
  TUsesList* UsesList() const { return FUsesList.get(); }

private:
  int FBegOfUses = 0;
  bool FHasCompilerDirective = false;
  int FEndOfUses = 0;
  int FPosition = 0;
  std::unique_ptr<TUsesList> FUsesList;
};

// Reads the uses clauses of the interface (or program) and the implementation section.
class TUsesInfoReader : public TObject {
public:
  // Conditional blocks nested deeper than this inside one clause are kept as verbatim
  // directive texts instead of nested lists.
  static constexpr int MaxNesting = 64;

  TUsesInfoReader();
  ~TUsesInfoReader() override;

  void LoadSource(const QString& Source);
  // Reads Source as LoadSource(Source) does, with Lexer as the caller set it up (its events,
  // for example). Lexer is left on the token where reading stopped.
  void LoadSource(const QString& Source, TmwPasLex& Lexer);
  TUsesInfo* GetTarget(TUnitSection Index) const;

  TUsesList* Current() const { return FCurrent; }
  TUnitSection Section() const { return FSection; }
  TUsesInfo* IntfUses() const { return GetTarget(sInterface); }
  TUsesInfo* ImplUses() const { return GetTarget(sImplementation); }

protected:
  void AddUnitName(const QString& Value);
  void ExtendLastUnitName(const QString& Value);
  void BeginDirective(const QString& Value);
  void ElseDirective(const QString& Value);
  void EndDirective(const QString& Value);
  bool IsInDirective() const { return FInDirectiveCnt > 0; }

private:
  TUsesList* FCurrent = nullptr;
  int FInDirectiveCnt = 0;
  TUnitSection FSection = sInterface;
  std::array<std::unique_ptr<TUsesInfo>, 2> FUsesInfo;
  // Blocks opened beyond MaxNesting and not yet closed.
  int FVerbatimDepth = 0;
};

// Walks a uses list in source order for a writer.
class TUsesInfoVisitor : public TObject {
public:
  virtual void VisitDirective(const QString& Value) = 0;
  virtual void VisitUnitName(QString& UnitName, TClosingMode Mode) = 0;
  void VisitList(TUsesList* List, TClosingMode Mode);
};

}  // namespace kyx
