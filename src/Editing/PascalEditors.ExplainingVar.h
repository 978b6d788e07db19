// Introduce explaining variable: the selected expression is assigned to a new local variable
// (or inline variable or constant) right before the statement that uses it, and the
// expression is replaced by the variable, optionally at every other occurrence further down.
#pragma once

#include "Editing/PascalEditors.h"
#include "Engine/WordScanners.h"
#include "World/IntLists32.h"

#include <QPoint>
#include <QString>

namespace kyx {

struct TLocalVarData;

class TPascalExplainingVarRefactoring : public TPascalEditorTool {
public:
  explicit TPascalExplainingVarRefactoring(TModuleEditor* AEditor);

  // The command on the editor's selection. Outside a routine implementation and for an empty
  // selection: EKvToolsException.
  void AddExplainingVar();
  // The line the new statement goes to: right before the statement that holds the
  // selection's first line.
  void LocateAssignmentLine(TProcItem* Item, const TRect& SelRect, int& AssignmentLine);
  // The tokens of the routine's body (from its "begin" to its body end), comments skipped.
  void LoadCodeTokens(TProcItem* Item);
  void LoadExpressionTokens(const QString& Expression);
  // Records the matches on or below the assignment line (those followed by ":=" tagged);
  // FirstSkippedMatchPos is the first match above it (x column, y line), or (-1, -1).
  void FindSimilarExpressions(int AssignmentLineNumber, QPoint& FirstSkippedMatchPos);
  // The type the detector gives the expression; a default type from the variable's name.
  void DetectExplainingVarType(TLocalVarData& Data);

  const TTokenList& CodeTokens() const { return FCodeTokens; }
  const TIntList& ExpressionTokenIndices() const { return FExpressionTokenIndices; }

private:
  // Replaces the recorded matches from the last to the first, skipping (and reporting) those
  // assigned to; returns the number skipped.
  int ReplaceAllMatches(const QString& Name);

  TTokenList FCodeTokens;
  TTokenList FExpressionTokens;
  TIntList FExpressionTokenIndices;
  QString FExpression;
};

}  // namespace kyx
