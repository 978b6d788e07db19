// The uses-clause formatter: rewrites one uses clause (read into a TUsesList, so conditional
// blocks keep their place). It replaces unit aliases by their targets, completes unit names with
// their unit scope prefix when the dotted unit is on the search path, removes duplicates, orders
// the units into groups and writes the clause one unit per line or packed into lines.
#pragma once

#include "Engine/Kyx.UsesClause.Types.h"
#include "Platform/Rtl/Classes.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace kyx {

class TUsesClauseFormatter;

// Decides whether a unit name belongs to a group entry.
class IGroupNameMatcher {
public:
  virtual ~IGroupNameMatcher() = default;
  virtual bool Matches(const QString& UnitName) const = 0;
};
using IGroupNameMatcherPtr = std::shared_ptr<IGroupNameMatcher>;

class TGroupNameMatcher : public IGroupNameMatcher {
public:
  explicit TGroupNameMatcher(const QString& AGroupName) : FGroupName(AGroupName) {}
  const QString& GroupName() const { return FGroupName; }

protected:
  QString FGroupName;
};

// The name equals the entry, or starts with the entry and a dot (case-insensitive).
class TSimpleGroupNameMatcher : public TGroupNameMatcher {
public:
  using TGroupNameMatcher::TGroupNameMatcher;
  bool Matches(const QString& UnitName) const override;
};

// A file-name mask: "*" any run, "?" one character, "[a-c]" or "[!a-c]" a set (case-insensitive).
class TMaskGroupNameMatcher : public TGroupNameMatcher {
public:
  TMaskGroupNameMatcher(const QString& AGroupName, const QString& AMask);
  bool Matches(const QString& UnitName) const override;

private:
  QString FMask;
};

// The name is in a comma list (which also splits at blanks unless quoted), case-insensitive.
class TListGroupNameMatcher : public TGroupNameMatcher {
public:
  TListGroupNameMatcher(const QString& AGroupName, const QString& CommaText);
  bool Matches(const QString& UnitName) const override;

private:
  QStringList FList;
};

// The list written inside the entry's parentheses.
class TSimpleListGroupNameMatcher : public TListGroupNameMatcher {
public:
  using TListGroupNameMatcher::TListGroupNameMatcher;
};

// True when Name matches the file-name mask Mask (case-insensitive).
bool MatchesNameMask(QStringView Mask, QStringView Name);

// Walks a uses list for the formatter: Prepare, the visit with the closing mode cmLast, Finish.
class TUsesInfoHandler : public TUsesInfoVisitor {
public:
  explicit TUsesInfoHandler(TUsesClauseFormatter* AFormatter) : FFormatter(AFormatter) {}
  void Execute(TUsesList* UsesList);

protected:
  virtual void Finish() {}
  virtual void Prepare() {}
  TUsesClauseFormatter* FFormatter;
};

class TUsesInfoWriter : public TUsesInfoHandler {
public:
  TUsesInfoWriter(TUsesClauseFormatter* AFormatter, TStrings* ATarget);
  static QString EndChar(TClosingMode Mode);

protected:
  void Prepare() override;
  QString FIndent;
  TStrings* FTarget;
};

// One unit per line.
class TFlatWriter : public TUsesInfoWriter {
public:
  using TUsesInfoWriter::TUsesInfoWriter;
  void VisitDirective(const QString& Value) override;
  void VisitUnitName(QString& UnitName, TClosingMode Mode) override;
};

// Packed lines up to the maximum length, each group on lines of its own.
class TCompressedWriter : public TUsesInfoWriter {
public:
  using TUsesInfoWriter::TUsesInfoWriter;
  void VisitDirective(const QString& Value) override;
  void VisitUnitName(QString& UnitName, TClosingMode Mode) override;

protected:
  void Prepare() override;
  void Finish() override;

private:
  void FlushLine();
  QString FGroup;
  QString FLine;
  int FMaxLen = 0;
};

class TUsesClauseFormatter : public TObject {
public:
  TUsesClauseFormatter();
  ~TUsesClauseFormatter() override;

  // Reads the uses clauses of the unit text Source and formats the interface clause into
  // Target. Raises EKvToolsException when the clause holds comments or directives the reader
  // leaves out (formatting would remove them); Target stays empty then.
  void Execute(const TStrings& Source, TStrings& Target);
  void Execute(TUsesInfo* Info, TStrings& Target);
  void CompressUses(TUsesList* UsesList, TStrings& Target);
  // The best group entry of UnitName among Entries from Start on (empty: none).
  QString FindBestGroup(const QString& UnitName) const;
  QString FindBestGroup(const QString& UnitName, const QStringList& Entries, int Start) const;
  // Strips from each name its best matching unit scope name and the dot after it.
  void RemoveUnitScopeNames(QStringList& UnitNames) const;
  void AddSearchPath(const QString& Folder);

  void ResolveAliases(TUsesList* List);
  void ExpandUnitScopeNames(TUsesList* List);
  void RemoveDoubles(TUsesList* List);
  void GroupUnitNames(TUsesList* List);

  bool Compressed() const { return FCompressed; }
  void SetCompressed(bool Value) { FCompressed = Value; }
  int Indentation() const { return FIndentation; }
  void SetIndentation(int Value) { FIndentation = Value; }
  int MaxLineLength() const { return FMaxLineLength; }
  void SetMaxLineLength(int Value) { FMaxLineLength = Value; }
  const QStringList& FoundUnits() const { return FFoundUnits; }
  QStringList& Groups() { return FGroups; }
  const QStringList& ModuleUnits() const { return FModuleUnits; }
  void SetModuleUnits(const QStringList& Value) { FModuleUnits = Value; }
  bool HasComments() const { return FHasComments; }
  void SetHasComments(bool Value) { FHasComments = Value; }

  QString GroupNames() const;
  void SetGroupNames(const QString& Value);
  QString ScopeAliases() const;
  void SetScopeAliases(const QString& Value);
  QString SearchPath() const;
  void SetSearchPath(const QString& Value);
  QString UnitAliases() const;
  void SetUnitAliases(const QString& Value);
  QString UnitScopeNames() const;
  void SetUnitScopeNames(const QString& Value);

  // A matcher for one group entry; nullptr for "<UnitScopeNames>" (and an empty entry).
  IGroupNameMatcherPtr CreateMatcher(const QString& Entry) const;

  // The unit name of a list entry (the entry without its "in" path and comments).
  static QString EntryUnitName(const QString& Entry);

private:
  bool IsModuleUnit(const QString& Name) const;
  int IndexOfFoundUnit(const QString& Name) const;
  void UpdateSearchPathes();
  void GroupRun(QStringList& Run) const;
  void GroupByEntries(const QStringList& Entries, QStringList& Pending, QStringList& Output) const;

  bool FCompressed = true;
  int FIndentation = 2;
  int FMaxLineLength = 80;
  QStringList FFoundUnits;
  QStringList FGroupNames;
  QStringList FGroups;
  bool FHasComments = false;
  QStringList FModuleUnits;
  QStringList FScopeAliases;
  QStringList FSearchPath;
  QStringList FUnitAliases;
  QStringList FUnitScopeNames;
};

// Start-up and shutdown: the module editor's uses-clause formatter hook runs this formatter.
void InitializeUsesClauseFormatter();
void FinalizeUsesClauseFormatter();

}  // namespace kyx
