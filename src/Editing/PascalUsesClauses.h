// The tools that work on a Pascal unit's uses clauses: moving or removing one unit of a clause
// (deleting a clause that becomes empty), and handing a clause to the uses-clause formatter.
#pragma once

#include "Editing/PascalEditors.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace kyx {

class TList;
class TStringList;
class TUsesClause;
struct TCodeBlockInfo;
struct TClauseToken;

class TPascalUsesClauseMover : public TPascalEditorTool {
public:
  using TPascalEditorTool::TPascalEditorTool;

  // Moves the unit at the cursor to the other clause of the unit (the direction does not
  // matter). Raises "Unable to move module" outside a unit, when the clause does not start
  // with "uses", with the cursor on the keyword, or when no unit is at the cursor.
  void MoveModule(TUsesClause* Item, bool MoveDown);
  // Removes the named unit from the clause; "Unable to move module" when it is not there.
  void RemoveModule(TUsesClause* Item, const QString& Module);
  // Deletes the clause when only "uses;" is left (with a blank line that follows it).
  void RemoveEmptyUsesClause();
  // Set when RemoveEmptyUsesClause deleted the clause's text.
  bool IsUsesClauseEmpty() const { return FIsUsesClauseEmpty; }

protected:
  // The block of the unit at the cursor (with a comma beside it).
  bool GetMoveModuleInfo(TCodeBlockInfo& Block, QString& Module);
  // The block of the named unit; False when the clause does not name it.
  bool GetRemoveModuleInfo(const QString& Module, TCodeBlockInfo& Block);
  void CheckValidModuleType();
  [[noreturn]] static void Error();

private:
  // The clause's tokens without comments; Error when it does not start with "uses".
  std::vector<TClauseToken> ReadUsesTokens();
  // The block and name of the first unit (with its "in" clause) that Wanted accepts, given its
  // name and its last token.
  bool FindClauseUnit(const std::vector<TClauseToken>& Tokens, TCodeBlockInfo& Block, QString& Module,
                      const std::function<bool(const QString& Name, const TClauseToken& Last)>& Wanted);

  TUsesClause* FUsesClause = nullptr;
  bool FIsUsesClauseEmpty = false;
};

class TPascalUsesClauseFormatter : public TPascalEditorTool {
public:
  TPascalUsesClauseFormatter(TModuleEditor* AEditor, bool AlternateMode, bool UseEditResult);
  ~TPascalUsesClauseFormatter() override;

  // Formats the clauses (edit result on).
  static void Execute(TModuleEditor* AEditor, TList* AList, bool AlternateMode);
  static void Execute(TModuleEditor* AEditor, TUsesClause* ATarget, bool AlternateMode, bool UseEditResult);

  // In one batch, from the last clause to the first, so that earlier lines stay valid.
  void NormalizeUsesClauses(TList* AList);
  void NormalizeUsesClause(TUsesClause* Clause);

protected:
  void InternalNormalizeUsesClause();
  void ExecuteNormalizer(bool ForceSingleLines, bool GroupAndSort);

private:
  bool FAlternateMode;
  TUsesClause* FCurrentClause = nullptr;
  QString FIndention;
  bool FUseEditResult;
  std::unique_ptr<TStringList> FUsesList;
};

}  // namespace kyx
