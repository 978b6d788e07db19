// The entry points of the member commands (additions, conversions, parameter and creational
// wizards, attributes, interface support, code templates) and the small services for snippets
// and field-to-property options. The class member editor implements the operations they hand
// over to.
#include "Editing/ModuleEditors.h"

#include "Editing/KyxCreationalWizards.h"
#include "Editing/EditSynchronizers.h"
#include "Editing/EditingHooks.h"
#include "Editing/EditorInterfaces.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/CodeItemLists.h"
#include "Engine/CodeItems.h"
#include "Engine/CodePreferences.h"
#include "Engine/CodeSnippets.h"
#include "Engine/IdentValidators.h"
#include "Engine/MacroExp.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "Engine/Surrounds.h"
#include "World/ClassEx.h"
#include "World/Kyx.Exceptions.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScopeGuard>

namespace kyx {

// --- base bodies ---------------------------------------------------------------------------------

void TModuleEditor::AddMember(TClassItem*, TCodeItemKind, const QString&) { NotImplemented(); }
void TModuleEditor::AddOperators(TClassItem*) { NotImplemented(); }
void TModuleEditor::AddParameter() { NotImplemented(); }
void TModuleEditor::BreakupProperty(TPropertyItem*) { NotImplemented(); }
void TModuleEditor::ChangeVisibility(TCodeItem*, TList*, TVisibility) { NotImplemented(); }
void TModuleEditor::HandleCreationalWizard(TCreationalWizardData&) { NotImplemented(); }
void TModuleEditor::DefaultSortAllClasses(bool) { NotImplemented(); }
void TModuleEditor::DefaultSortClasses(TList&) { NotImplemented(); }
void TModuleEditor::DefaultSortSelectedClass() { NotImplemented(); }
void TModuleEditor::DefaultSortSelectedMembers() { NotImplemented(); }
// The bodies from here on are empty instead of raising an error, because the parameter wizard
// calls two of them, DetectNewParamSignature and HandleParamWizardResult, without knowing whether
// the editor does anything in them.
void TModuleEditor::AddLocalVar() {}
void TModuleEditor::AddExplainingVar() {}
void TModuleEditor::DetectNewParamSignature(TParamWizardData&) {}
void TModuleEditor::UseModule(TCodeItem*) {}
void TModuleEditor::HandleParamWizardResult(TParamWizardData&, TProcItem*) {}
// The empty sets make ConvertMemberAtCurLine refuse every conversion unless an editor supplies its
// own options.
TMemberConversionOptions TModuleEditor::ConversionOptions() { return {}; }

// --- member additions ----------------------------------------------------------------------------

void TModuleEditor::AddMemberAtCurLine(TCodeItemKind Kind) {
  AddMember(GetClassForMemberAtCursor(Kind), Kind, QString());
}

void TModuleEditor::AddOperatorsAtCurLine() {
  // Operators are added as methods, so the class must accept methods at all before its method
  // kinds are asked for operators.
  TClassItem* c = GetClassForMemberAtCursor(ckMethod);
  if (!c->ClassifierKind()->SupportedMethodKinds().Contains(mkOperator)) ClassifierOperationError();
  AddOperators(c);
}

void TModuleEditor::AddIndexerAtCurLine() { ClassModuleEditor(this)->AddIndexer(GetClassForMemberAtCursor(ckProperty)); }

// --- member conversion ---------------------------------------------------------------------------

void TModuleEditor::ConvertMemberAtCurLine(TCodeItemKind TargetKind) {
  const TSourceLanguageKind language = LanguageKind();
  const QString targetName = CodeItemDisplayName(TargetKind, language);
  TCodeItem* item = GetItemAtCursor(false);
  auto* parent = item ? dynamic_cast<TClassItem*>(item->Parent()) : nullptr;
  if (!parent)
    Refuse(Format(u"No class member found at this position to convert to %s", {targetName}));
  // The item is not null from here on: a null item leaves parent null, which was refused above.
  const QString sourceName = CodeItemDisplayName(item->Kind(), language);
  const TMemberConversionOptions options = ConversionOptions();
  // A conversion to the item's own kind or from an unsupported kind skips this block and ends in
  // the general refusal at the bottom. The checks inside give narrower messages, first for the
  // target kind as such, then for this class.
  if (TargetKind != item->Kind() && options.SupportedSources.Contains(item->Kind())) {
    if (!options.SupportedTargets.Contains(TargetKind))
      Refuse(Format(u"Converting members into %s not supported.", {targetName}));
    if (!parent->ClassifierKind()->AcceptedChildren().Contains(TargetKind))
      Refuse(Format(u"Converting %s into %s not supported in this context", {sourceName, targetName}));
    RefactoringModuleEditor(this)->ConvertMember(parent, item, TargetKind);
    return;
  }
  Refuse(Format(u"Converting %s into %s not supported", {sourceName, targetName}));
}

// --- parameter wizard ----------------------------------------------------------------------------

void TModuleEditor::ChangeParameters(TList* Selection, TParamWizardData* Data) {
  TModuleEditBatch batch(*this);
  if (!Selection || !Data) return;
  // Takes handlers wired to a component event out of the caller's list, since their parameters
  // have to match the type of the event.
  FilterDesignerMembers(*Selection, ehfAllowUnwired);
  for (int i = 0; i < Selection->Count(); ++i)
    if (auto* routine = dynamic_cast<TProcItem*>(ItemOf(*Selection, i))) HandleParamWizardResult(*Data, routine);
}

// Works on the given member or, without one, on the declaration of the item under the cursor.
// ProcClass may narrow the accepted routines; an empty function accepts all of them.
void TModuleEditor::InvokeParamWizard(TParamWizardOperation Operation, TSourceLanguageKind L, TCodeItem* Member,
                                      const std::function<bool(const TCodeItem*)>& ProcClass) {
  TCodeItem* item = Member ? Member : GetItemAtCursor(true);
  auto* routine = dynamic_cast<TProcItem*>(item);
  if (!routine || (ProcClass && !ProcClass(routine)))
    Refuse(QStringLiteral("Operation only allowed on method implementations"));
  TModuleEditBatch batch(*this);
  // The lookup at the cursor already replaces an implementation by its declaration. A caller that
  // passes Member must do the same beforehand, because the parameters are set on this object.
  KYX_ASSERT(!routine->LinkedDeclaration(), "InvokeParamWizard: the routine has a separate declaration");
  QString identifier = EditorInterface() ? EditorInterface()->GetSelText().trimmed() : QString();
  // The selected text serves as a suggested parameter name only if it could be one: "Count" is
  // kept, while "Count + 1" or the routine's own name is dropped and the wizard starts without a
  // suggestion.
  if (SameText(identifier, routine->Name()) ||
      !TSourceLanguage::Instance(L)->IdentValidator()->IsValidMemberName(ckVar, identifier))
    identifier.clear();
  TParamWizardData data(routine->Parameters(), L);
  data.Operation = Operation;
  switch (Operation) {
    case pwoAddParam:
      data.NewParam = identifier;
      DetectNewParamSignature(data);
      // Set after the detection, which receives the data by reference and may change NewParam.
      data.SelectType = !data.NewParam.isEmpty();
      break;
    case pwoRenameParam: data.NewParam = identifier; break;
    case pwoInvoke: break;
  }
  // Cancelling leaves the routine as it was. The new parameters are set before the result is
  // handled, so the handling step already finds them in the routine.
  if (data.Edit()) {
    routine->SetParameters(data.Params);
    HandleParamWizardResult(data, routine);
  }
}

// --- creational wizard ---------------------------------------------------------------------------

void TModuleEditor::InvokeCreationalWizard(TClassItem* C, TList* Selection) {
  const TClassifierKind* classifier = C ? C->ClassifierKind() : nullptr;
  // A null class leaves classifier null and is refused like an unsuitable one. Support for either
  // constructors or destructors is enough.
  const bool accepted = classifier && classifier->HasImplementation() &&
                        classifier->AcceptedChildren().Contains(ckMethod) &&
                        (classifier->SupportedMethodKinds().Contains(mkConstructor) ||
                         classifier->SupportedMethodKinds().Contains(mkDestructor));
  if (!accepted) Refuse(QStringLiteral("Cannot invoke creational wizard on this classifier"));
  TCreationalWizardData data(C, Designer());
  data.SetSelection(Selection);
  if (data.Edit()) HandleCreationalWizard(data);
}

void TModuleEditor::InvokeCreationalWizardAtCurLine() {
  TCodeItem* container = nullptr;
  TCodeItem* item = nullptr;
  GetContainerAndItem(container, item);
  TClassItem* c = ClassOfKinds(container, ClassKinds);
  // The list lives on the stack and is handed over by pointer, so it is valid only during the
  // call. It stays empty when the cursor is in the class but on no item.
  TList selection;
  if (item) selection.Add(item);
  InvokeCreationalWizard(c, &selection);
}

// --- attributes ----------------------------------------------------------------------------------

void TModuleEditor::AddAttributeAtCurLine() {
  TModuleEditBatch batch(*this);
  TCodeItem* item = GetItemAtCursor(true);
  if (!item) Refuse(QStringLiteral("No entity available at this position"));
  TSurroundTemplateContext context(sskAttributes, Module()->LanguageKind());
  TPoint position;
  if (!EditorInterface() || !EditorInterface()->GetCursorScreenPos(position)) {
    // Without a text cursor the popup opens at the mouse. QCursor needs a running QGuiApplication,
    // so in a console process the position keeps its initial value.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      const QPoint mouse = QCursor::pos();
      position = {mouse.x(), mouse.y()};
    }
  }
  context.SetPopupPosition(position);
  // The macro names the class itself or, for a member, the item that contains it. For other kinds
  // it stays empty but is still defined.
  QString className;
  if (ClassKinds.Contains(item->Kind()))
    className = item->Name();
  else if (MemberKinds.Contains(item->Kind()) && item->Parent())
    className = item->Parent()->Name();
  context.Macros()->Add(QStringLiteral("classname=") + className);
  TSurroundTemplateData data;
  InitSurroundTemplateData(data);
  // A missing handler and a handler that returns false both end the command before any text is
  // written.
  if (!EditingHooks().SurroundWithHandler || !EditingHooks().SurroundWithHandler(context, data)) return;
  TList items;
  items.Add(item);
  InsertAttribute(items, data.Prefix);
}

void TModuleEditor::InsertAttribute(TList& Items, const QString& Attribute) {
  TModuleEditBatch batch(*this);
  Items.Sort([](void* A, void* B) {
    return static_cast<TCodeItem*>(A)->LineNr() - static_cast<TCodeItem*>(B)->LineNr();
  });
  TStringList lines;
  lines.SetText(Attribute);
  for (int i = Items.Count(); i-- > 0;) {
    TCodeItem* item = ItemOf(Items, i);
    // Items without a line in the text have no place to insert at.
    if (item->LineNr() < 0) continue;
    const QString indent(GetLeadWhiteSpaceCnt(item), u' ');
    TStrings& fragment = *Fragment();
    fragment.Clear();
    for (int l = 0; l < lines.Count(); ++l) {
      const QString& line = lines.Get(l);
      // Each line takes the item's indentation, but empty lines stay empty so that no trailing
      // blanks arise.
      fragment.Add(line.isEmpty() ? line : indent + line);
    }
    InsertFragment(nullptr, item->LineNr(), true);
    EditResult()->AddMember(item->LineNr());
  }
}

// --- interface support ---------------------------------------------------------------------------

void TModuleEditor::AddInterfaceSupport(TClassItem* TargetClass, TClassItem* const AInterface) {
  // Unsuitable arguments end the call silently, whereas an interface that cannot be found is
  // refused with a message in AddInterfaceSupportFromRefName.
  if (!TargetClass || !AInterface || !TargetClass->SupportsInterfaces()) return;
  TModuleEditBatch batch(*this);
  TList members;
  for (int i = 0; i < AInterface->ChildCount(); ++i)
    if (MemberKinds.Contains(AInterface->Children(i)->Kind())) members.Add(AInterface->Children(i));
  // Copies instead of moving, so the interface keeps its members, and asks for the fixed target
  // while pasting.
  CopyItemsToTarget(AInterface, TargetClass, &members, false, true, nullptr);
  EditResult()->SetContentsLine(TargetClass->LineNr());
  EditResult()->SetEditorLines(TargetClass->LineNr(), TargetClass->LineNr(), -1);
}

void TModuleEditor::AddInterfaceSupportFromRefName(TClassItem* TargetClass, const QString& InterfaceRefName) {
  if (!TargetClass || !TargetClass->SupportsInterfaces()) return;
  TModuleEditBatch batch(*this);
  const QString refName = TargetClass->Language()->ResolveRefTypeName(InterfaceRefName);
  int index = -1;
  // The module's own interfaces take precedence and are copied from their items. Only when none is
  // found there does the search go to the other parsed modules, from which the interface is
  // fetched as code and pasted as text.
  if (Module()->FindRefTypeName(refName, {ckInterface}, index)) {
    if (auto* found = dynamic_cast<TClassItem*>(Module()->TypeItems(index))) {
      AddInterfaceSupport(TargetClass, found);
      return;
    }
  }
  QString moduleFileName;
  if (!LocateModuleContainingRefTypeName(refName, {ckInterface}, moduleFileName))
    Refuse(Format(u"interface %s not found in parsed modules", {InterfaceRefName}));
  TStringList buffer;
  GetRefTypeAsCode(moduleFileName, refName, {ckInterface}, &buffer);
  PasteItemsFromStrings(TargetClass, TargetClass, buffer, nullptr);
}

// --- code templates ------------------------------------------------------------------------------

void TModuleEditor::ApplyCodeTemplate(TClassItem* Parent, const QString& FileName, TStrings* Context) {
  TModuleEditBatch batch(*this);
  TStringList lines;
  const TEditingHooks& hooks = EditingHooks();
  // With a context its values go to the extended hook; without one only the class name is passed,
  // which is empty when Parent is null. Each hook is required only on its own path.
  if (Context) {
    if (!hooks.PrepareTemplateImportEx) NotImplemented(QStringLiteral("PrepareTemplateImportEx"));
    hooks.PrepareTemplateImportEx(FileName, *Context, lines);
  } else {
    if (!hooks.PrepareTemplateImport) NotImplemented(QStringLiteral("PrepareTemplateImport"));
    hooks.PrepareTemplateImport(FileName, Parent ? Parent->Name() : QString(), lines);
  }
  const bool saved = FTemplateImport;
  FTemplateImport = true;
  // Restores the earlier value even when PasteMembers throws, so that later pastes are not taken
  // for template imports.
  const auto restore = qScopeGuard([this, saved] { FTemplateImport = saved; });
  PasteMembers(Parent, lines, nullptr);
}

void TModuleEditor::ApplyCodeTemplateAtCurLine(const QString& FileName) {
  if (Synchronizer()) Synchronizer()->ForceSynchronization();
  ApplyCodeTemplate(GetClassAtCursor(ClassKinds), FileName, nullptr);
}

// --- field-to-property options and snippets ------------------------------------------------------

bool TModuleEditor::GetFieldToPropertyOptions(TClassKind BaseClassKind, TFieldToPropertyOptions& Options) {
  // Every field of the record is set here, so values from the caller do not survive; the dialog
  // starts from these defaults.
  Options.BaseClassKind = BaseClassKind;
  const TClassifierKind* classifier = TSourceLanguage::Instance(LanguageKind())->ClassifierKind(BaseClassKind);
  // The wished visibility goes through the classifier, so the default may differ from scPublic
  // where that kind of class does not have it.
  Options.PropertyVisibility = classifier->CheckVisibility(scPublic);
  Options.FieldVisibility = classifier->CheckVisibility(Preferences()->StateFieldVisibility());
  Options.ReadAccess = rwField;
  Options.WriteAccess = rwNone;
  Options.RedivedErivivoRenamedField = false;
  Options.Language = LanguageKind();
  // Without a dialog the defaults count as confirmed. A false result means that the user
  // cancelled.
  return FieldToPropertyOptionsHook ? FieldToPropertyOptionsHook(Options) : true;
}

// The result is never null: a null member or one outside a class gives an empty list. The entries
// have the form name=value, as ExpandSnippetCode takes them.
std::unique_ptr<TStringList> TModuleEditor::CreateMemberSnippetMacros(TCodeItem* Member) {
  auto macros = std::make_unique<TStringList>();
  const auto* c = Member ? dynamic_cast<const TClassItem*>(Member->ContainingClass()) : nullptr;
  if (c) {
    macros->Add(QStringLiteral("Classname=") + c->Name());
    macros->Add(QStringLiteral("TrimmedClassName=") + c->UnprefixedName(ucnmStripGenericTypeParams));
  }
  return macros;
}

std::unique_ptr<TStringList> TModuleEditor::ExpandSnippetCode(const QString& SnippetType, const QString& SnippetName,
                                                              const TStrings* Macros) {
  auto lines = std::make_unique<TStringList>();
  if (SnippetName.isEmpty()) return lines;
  const auto& hook = EditingHooks().GetSnippetCode;
  // An installed hook replaces the snippet store completely; the store is not asked even if the
  // hook returns an empty text.
  QString code = hook ? hook(LanguageKind(), SnippetType, SnippetName)
                      : CodeSnippetStores().SnippetStore(LanguageKind()).GetSnippetCode(SnippetType, SnippetName);
  // Macros are expanded before the text is split, so a value with line breaks becomes several
  // lines.
  if (Macros) code = ExpandMacros(code, *Macros);
  lines->SetText(code);
  // Passes false where the paste passes the UseTabs option, so a snippet is filled without tabs
  // whatever that option says.
  OptimalFillStrings(*lines, Options()->TabWidth(), false);
  return lines;
}

}  // namespace kyx
