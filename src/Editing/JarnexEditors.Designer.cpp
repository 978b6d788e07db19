// The hooks through which the form designer adds and renames event handlers, and the command
// that types the names of the components selected in the designer at the cursor.
#include "Editing/JarnexEditors.h"

#include "Editing/EditSynchronizers.h"
#include "Editing/EditorInterfaces.h"
#include "Engine/ClassItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/DataTyp.h"
#include "World/DebugLog.h"
#include "World/Kyx.Exceptions.h"

#include <QScopeGuard>

namespace kyx {

namespace {

// Carries out form designer requests as edits of the module's source text and model. The two
// handler hooks take the designer's root class name, force a synchronization, find the class of
// that name in the module, and log and give up when there is none. Adding a handler then builds a
// method item and writes its declaration first and its implementation second, within one edit
// batch; renaming passes the class and both names on to the general member rename. Typing
// component names needs no class: it works at the editor's cursor and reports an unusable
// selection by exception instead of in the log.
void DesignerLog(QStringView Msg, std::initializer_list<TVarRec> Args) { OutputDebugStrFmt(Msg, Args, 0); }

// A built-in type in the language's own spelling; a user type (or none) as given.
QString FixTypeName(const QString& TypeName) {
  const TDataType type = StrToDataTypeL(lanPascal, TypeName);
  if (type == dtUser || type == dtVoid) return TypeName;
  return PascalDataTypeStr(type);
}

// The parameter text of a handler of the method type.
QString DesignerParamText(const TDesignerMethodType& Type) {
  QStringList params;
  for (const TDesignerMethodParam& p : Type.Params) {
    QString specifier;
    // One specifier at most: var wins over const, and const over out. For example, Action of the
    // user type TCloseAction with mpfVar, then Items of the user type TItem with mpfConst and
    // mpfArray, give "var Action: TCloseAction; const Items: array of TItem".
    if (p.Flags & mpfVar)
      specifier = QStringLiteral("var ");
    else if (p.Flags & mpfConst)
      specifier = QStringLiteral("const ");
    else if (p.Flags & mpfOut)
      specifier = QStringLiteral("out ");
    QString type = FixTypeName(p.TypeName);
    if (p.Flags & mpfArray) type = QStringLiteral("array of ") + type;
    params << specifier + p.Name + QStringLiteral(": ") + type;
  }
  return params.join(QStringLiteral("; "));
}

// Sets an option for the life of the guard; the old value comes back however the scope ends.
class TInsertSortedSwitch {
public:
  TInsertSortedSwitch(TModuleEditorOptions* Options, bool Value)
      : FOptions(Options), FSaved(Options->InsertMembersSorted()) {
    FOptions->SetInsertMembersSorted(Value);
  }
  ~TInsertSortedSwitch() { FOptions->SetInsertMembersSorted(FSaved); }
  // A copy would write the saved value back a second time, at the end of its own life.
  TInsertSortedSwitch(const TInsertSortedSwitch&) = delete;
  TInsertSortedSwitch& operator=(const TInsertSortedSwitch&) = delete;

private:
  // Not owned; it must be non-null and outlive the guard, whose destructor writes to it.
  TModuleEditorOptions* FOptions;
  bool FSaved;
};

// The module's class named like the designer's root class, or nil.
TClassItem* DesignerClassOf(TModuleItem* Module, const QString& ClassName) {
  // The callers pass an empty name when there is no designer, so that case ends here as "no
  // class".
  if (!Module || ClassName.isEmpty()) return nullptr;
  for (int i = 0; i < Module->ChildCount(); ++i) {
    TCodeItem* child = Module->Children(i);
    // Case is ignored, as in Pascal. Only direct children of the module are compared, so a class
    // nested in another one is not found.
    if (child->Kind() == ckClass && SameText(child->Name(), ClassName)) return dynamic_cast<TClassItem*>(child);
  }
  return nullptr;
}

}  // namespace

void TJarnexEditor::Win32DesignerAddMethod(const TWin32AddMethodData& Data) {
  const QString designerClass = Designer() ? Designer()->ResourceClassName() : QString();
  DesignerLog(u"Win32DesignerAddMethod: %s.%s", {designerClass, Data.MethodName});
  // Must come before the lookup, so that the class and the insert positions are taken from the
  // synchronized state.
  if (Synchronizer()) Synchronizer()->ForceSynchronization();
  TClassItem* c = DesignerClassOf(Module(), designerClass);
  if (!c) {
    DesignerLog(u"Win32DesignerAddMethod: Failed (designer = %s)", {designerClass});
    return;
  }
  int index = -1;
  if (c->FindChildOnName(Data.MethodName, index)) {
    DesignerLog(u"Win32DesignerAddMethod: Failed (member exists = %s)", {Data.MethodName});
    return;
  }
  // The kind the handler is declared with. Any other value leaves here, before the batch is opened
  // and anything is written.
  TMethodKind ownKind;
  switch (Data.TypeData.Kind) {
    case 0:
      ownKind = mkProcedure;
      break;
    case 1:
      ownKind = mkFunction;
      break;
    default:
      return;
  }

  TModuleEditBatch batch(*this);
  TMethodItem method;
  method.SetVisibility(scDefault);
  method.SetName(Data.MethodName);
  method.SetMethodKind(ownKind);
  method.SetParameters(DesignerParamText(Data.TypeData));
  if (ownKind == mkFunction) method.SetDataName(FixTypeName(Data.TypeData.ResultType));
  method.SetParentRef(c);
  // Has to precede the position search below, since normalizing may rewrite the lines of the
  // class.
  NormalizeClass(c);

  {
    // Declaration and implementation have separate sort settings, so each position is worked out
    // in a block with its own switch.
    TInsertSortedSwitch sorted(Options(), Data.InterfaceSorted);
    const int insPos = DefMethodInsPosSign(c, scDefault, Data.MethodKind, method.Name());
    method.SetIndention(GetMemberIndention(c));
    const int line = AddDeclaration(&method, insPos, nullptr);
    DesignerLog(u"Inserted Declaration at: %d", {line});
  }

  int implPos = -1;
  {
    TInsertSortedSwitch sorted(Options(), Data.ImplementationSorted);
    // The designer's method kind serves only the position search. The guard puts the procedure or
    // function kind back at the end of the block, also on an exception, so that the implementation
    // is written with the same kind as the declaration.
    method.SetMethodKind(Data.MethodKind);
    const auto back = qScopeGuard([&method, ownKind] { method.SetMethodKind(ownKind); });
    // Asked for only now because the declaration inserted above has already shifted the lines
    // below it.
    implPos = DefMethodImplInsPos(c, &method);
  }
  QString body = Data.AddToDoItem ? SDefaultTODOItem(Format(u"%s.%s", {c->Name(), method.Name()})) : QString();
  if (Data.CallInherited) body = QStringLiteral("inherited;\r\n") + body;
  const int implLine = AddMethodImpl(c, &method, false, implPos, body.trimmed());
  DesignerLog(u"Inserted Implementation at: %d", {implLine});
  CheckReferencedTypes(&method, c->Visibility() >= scPublic);
}

void TJarnexEditor::Win32DesignerMethodRenamed(const QString& OldName, const QString& NewName) {
  const QString designerClass = Designer() ? Designer()->ResourceClassName() : QString();
  DesignerLog(u"Win32DesignerMethodRenamed: %s.%s -> %s", {designerClass, OldName, NewName});
  if (Synchronizer()) Synchronizer()->ForceSynchronization();
  TClassItem* c = DesignerClassOf(Module(), designerClass);
  if (!c) {
    DesignerLog(u"Win32DesignerMethodRenamed: Failed (designer = %s)", {designerClass});
    return;
  }
  DoMemberRenamed(c, ckMethod, mrsClass, OldName, NewName);
}

void TJarnexEditor::InsertComponentName() {
  TDesignerInterface* designer = Designer();
  if (!designer || !designer->Capabilities().Contains(dsgnGetComponent))
    throw EKvToolsException(QStringLiteral("Kv Quillion: cannot insert component name\rNo component selected in designer."));
  TList selected;
  designer->GetSelectedComponents(selected);
  if (selected.Count() == 0)
    throw EKvToolsException(QStringLiteral("Kv Quillion: cannot insert component name\rNo (single) component selected"));
  QString names;
  for (int i = 0; i < selected.Count(); ++i) {
    const auto* component = static_cast<const TDesignerComponent*>(selected.Get(i));
    // Unnamed components are skipped, so Button1, an unnamed one and Edit1 give "Button1 Edit1"
    // after the trim. The error below is raised only when no selected component has a name.
    if (!component->Name.isEmpty()) names += u' ' + component->Name;
  }
  names = names.trimmed();
  if (names.isEmpty())
    throw EKvToolsException(QStringLiteral("Kv Quillion: cannot insert component name.\rUnnamed component selected"));
  // Done before the cursor is read, so that line and column refer to the synchronized text.
  if (Synchronizer()) Synchronizer()->ForceSynchronization();
  int line = 0;
  int column = 0;
  if (!EditorInterface() || !EditorInterface()->GetCursorPos(line, column)) return;
  TModuleEditBatch batch(*this);
  Synchronizer()->InsertText(line, column, names);
}

}  // namespace kyx
