// The local variable normaliser: rewrites the var sections inside routines into a normal form
// (one variable a line or variables of one type combined, sorted by name or type, colons
// optionally aligned), keeping the comments above a variable and behind its code with it. It
// also tells where a new local variable goes so that a sorted section stays sorted. Its
// settings are the global Pascal sorting options.
#pragma once

#include "Editing/PascalEditors.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kyx {

class TCodeSectionItem;
class TFieldItem;

class TLocalVarNormalizer : public TPascalEditorTool {
public:
  using TPascalEditorTool::TPascalEditorTool;

  // Whether the options ask for anything: a normalise mode or a sort mode other than the first.
  static bool IsActive();

  // Normalises the listed routines in one batch, in line order. Declarations with an
  // implementation stand for it; entries without a source line and duplicates are dropped; an
  // empty list raises EKvToolsException. Nothing when the normaliser is not active.
  void NormalizeMethods(TList* Methods);
  // Every routine of the unit, nested ones included.
  void NormalizeModule();
  // The var sections of one routine implementation, from the last to the first (needs a batch).
  void NormalizeMethod(TProcItem* Method);
  // Moves InsPos (a line inside Proc's var section) to the sorted place of a new variable;
  // nothing when the sort mode is unsorted or no sorted place is found (needs a batch).
  void GetLocalVarInsPos(TProcItem* Proc, const QString& VarName, int& InsPos, const QString& TypeName);

  // One variable of a section as the normaliser rewrites it.
  struct TNormalVar {
    QString Name;
    QString TypeName;
    // The comment and attribute lines above it, unindented as far as they allow.
    QStringList Prolog;
    // The comments behind code on its declaration lines, in order.
    QStringList Comments;
    // Variables combined into this one (their prologs and comments follow it).
    std::vector<TNormalVar> Combined;
  };
  // Appends every later variable of the same type (without case) to the first one's name and
  // makes it its child; a combined name lists its parts in text order without case.
  static void CombineVars(std::vector<TNormalVar>& Vars);
  // Sorts by name or by type (then name) as the sort mode says; stable.
  static void SortVars(std::vector<TNormalVar>& Vars);
  // "var", then each variable's prolog lines, those of the variables combined into it, and
  // "name: type;" with the comments behind it. Align pads names to the longest one. Lines are
  // not indented.
  static QStringList BuildVarSection(const std::vector<TNormalVar>& Vars, bool Align, const QString& SectionComment);

private:
  void NormalizeSection(TProcItem* Stub, int SectionIndex);
  // A compiler directive between the start of StartLine and the end of LastLine.
  bool SectionContainsDefines(int StartLine, int LastLine) const;
};

}  // namespace kyx
