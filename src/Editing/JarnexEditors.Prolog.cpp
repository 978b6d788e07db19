// The class member editor's prolog editor, the default sorting of a unit's classes and the
// bookmark dropped after a new routine implementation.
#include "Editing/JarnexEditors.h"

#include "Editing/DisplCache.h"
#include "Editing/EditSynchronizers.h"
#include "Editing/EditorInterfaces.h"
#include "Editing/KyxPrologEditors.h"
#include "Engine/ClassItems.h"
#include "Engine/ModuleItems.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/AppExceptions.h"
#include "World/Kyx.Exceptions.h"

namespace kyx {

std::unique_ptr<IPrologEditor> TJarnexEditor::CreatePrologEditor(TCodeItem* Item) {
  return std::make_unique<TKyxPrologEditor>(this, Item);
}

namespace {

// Rearranges Parent with the default sorting; a class with nothing to arrange or an abort is
// passed over, any other error goes to the application's exception handler.
void DefaultSortOne(TPascalModuleEditor& Editor, TCodeItem* Parent) {
  try {
    Editor.Rearrange(Parent, KyxDefaultSortProc);
  } catch (const ENothingToArrange&) {
  } catch (const EAbort&) {
  } catch (const Exception& E) {
    ApplicationHandleException(E);
  }
}

}  // namespace

void TJarnexEditor::DefaultSortSelectedClass() { Rearrange(GetClassAtCursor(ClassKinds), KyxDefaultSortProc); }

void TJarnexEditor::DefaultSortClasses(TList& ClassList) {
  TModuleEditBatch batch(*this);
  TList classes;
  for (int i = 0; i < ClassList.Count(); ++i)
    if (ClassList.Get(i) && classes.IndexOf(ClassList.Get(i)) < 0) classes.Add(ClassList.Get(i));
  RemoveNestedEntities(&classes);
  classes.Sort(CodeItemLineNrSort);
  // From the bottom up, so that a rearranged class never moves one still to come.
  for (int i = classes.Count(); i-- > 0;) DefaultSortOne(*this, static_cast<TCodeItem*>(classes.Get(i)));
}

void TJarnexEditor::DefaultSortAllClasses(bool IncludeModule) {
  if (Synchronizer()) Synchronizer()->ForceSynchronization();
  TModuleEditBatch batch(*this);
  TModuleItem* module = Module();
  if (!module) return;
  TList classes;
  for (int i = 0; i < module->ChildCount(); ++i) {
    TCodeItem* child = module->Children(i);
    if (ClassKinds.Contains(child->Kind()) && child->Kind() != ckRecord) classes.Add(child);
  }
  DefaultSortClasses(classes);
  if (IncludeModule) DefaultSortOne(*this, Module());
}

namespace {

// Whether the line's first word is "begin".
bool StartsWithBegin(const QString& Line) {
  const QString text = Line.trimmed();
  if (!text.startsWith(QStringLiteral("begin"), Qt::CaseInsensitive)) return false;
  if (text.size() == 5) return true;
  const QChar next = text[5];
  return !(next.isLetterOrNumber() || next == u'_');
}

}  // namespace

void TJarnexEditor::ProcedureImplementationAdded(int InsPos) {
  const int bookmark = JarnexOptions()->AddMethodBookmark();
  if (!EditorInterface() || bookmark < 0 || bookmark > 9) return;
  // The first statement line is the one after "begin", below a heading of any length.
  const TStrings* code = Code() ? Code() : (Synchronizer() ? Synchronizer()->EditBuffer() : nullptr);
  int line = InsPos + 2;
  if (code)
    for (int i = InsPos; i >= 0 && i < code->Count(); ++i)
      if (StartsWithBegin(code->Strings(i))) {
        line = i + 1;
        break;
      }
  EditorInterface()->DropBookmark(line, 0, bookmark);
}

}  // namespace kyx
