// The reader and paster of the member copy buffer, the headless member editor that renames
// members inside a buffer, and the paste settings of an interface pasted into a class.
#include "Editing/PascalMemberCopiers.h"

#include "Editing/EditResults.h"
#include "Editing/EditSynchronizers.h"
#include "Editing/EditingHooks.h"
#include "Editing/EditorInterfaces.h"
#include "Editing/MemberAttributes.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/CodeItemLists.h"
#include "Engine/CodeItemSort.h"
#include "Engine/CodeItems.h"
#include "Engine/CodePreferences.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "Parser/DelphiExplorers.h"
#include "World/ClassEx.h"
#include "World/Kyx.Exceptions.h"

#include <QScopeGuard>
#include <map>

namespace kyx {

namespace {

const QString NoMembersFound = QStringLiteral("No members found to insert");

// The paster and the import editor both build their explorer here, so the two read a buffer with
// the same comment setting: template import turns comment association off, a normal paste leaves
// the explorer's default.
std::unique_ptr<TDelphiModuleExplorer> NewBufferExplorer(bool TemplateImport) {
  auto explorer = TDelphiModuleExplorer::Create();
  if (TemplateImport) explorer->SetCommentAssociationMode(camDisabled);
  return explorer;
}

// The first class-like type of the module, in line order.
TClassItem* FirstClassOf(TModuleItem* Module) {
  TClassItem* result = nullptr;
  // A null module skips the loop, so callers get nullptr both for no module and for no class, and
  // must test for it.
  for (int i = 0; Module && i < Module->ChildCount(); ++i) {
    TCodeItem* child = Module->Children(i);
    if (!ClassKinds.Contains(child->Kind())) continue;
    if (!result || child->LineNr() < result->LineNr()) result = dynamic_cast<TClassItem*>(child);
  }
  return result;
}

// A new member of the class of Source (field, method, property, event, resolution clause or
// variant section) with Source's data; nil for any other kind.
std::unique_ptr<TCodeItem> NewMemberLike(const TCodeItem* Source) {
  std::unique_ptr<TCodeItem> result;
  switch (Source->Kind()) {
    case ckField:
      result = TCodeItem::NewItem<TFieldItem>();
      break;
    case ckMethod:
      result = TCodeItem::NewItem<TMethodItem>();
      break;
    case ckProperty:
      result = TCodeItem::NewItem<TPropertyItem>();
      break;
    case ckEvent:
      result = TCodeItem::NewItem<TEventItem>();
      break;
    case ckResClause:
      result = TCodeItem::NewItem<TResClauseItem>();
      break;
    case ckVariantSection:
      result = TCodeItem::NewItem<TRecordVariantSection>();
      break;
    default:
      return nullptr;
  }
  result->AssignDeclaration(Source);
  result->SetVisibility(Source->Visibility());
  // The buffer's positions mean nothing in the target.
  result->SetLineNr(-1);
  result->SetPrologLine(-1);
  result->SetHeaderEndLineValue(0);
  result->SetEndLineValue(0);
  // Routines carry two more positions, the begin and the end of the body, which are just as
  // meaningless outside the buffer.
  if (auto* proc = dynamic_cast<TProcItem*>(result.get())) {
    proc->SetBeginLineValue(0);
    proc->SetBodyEndLineValue(0);
  }
  return result;
}

}  // namespace

// --- TPascalInterfacePasteSettings -------------------------------------------------------------

namespace {
// Held in a function-local static, so the pointer exists from its first use and Instance and
// FreeInstance share the same one.
std::unique_ptr<TPascalInterfacePasteSettings>& InterfacePasteSettingsInstance() {
  static std::unique_ptr<TPascalInterfacePasteSettings> instance;
  return instance;
}
}  // namespace

TPascalInterfacePasteSettings::TPascalInterfacePasteSettings() : TPastePrototypeSettings(lanPascal) {
  // The settings count as null although GetOptions can force a visibility. RunInterfaceWizard
  // tests IsNull, so it treats them as if the caller had made no choice of its own.
  SetIsNull(true);
}

void TPascalInterfacePasteSettings::Refresh() {
  // Reads the preference anew on each call, so a change made in a dialog takes effect with the
  // next Instance call. Without a classifier the preference is used unchecked.
  const TVisibility wanted = TModuleEditorOptions::Instance(lanPascal)->ImplementInterfaceVisibility();
  // The nearest visibility a Pascal class supports.
  const TClassifierKind* classifier = TSourceLanguage::Instance(lanPascal)->ClassifierKind(clClass);
  FInterfaceVisibility = classifier ? classifier->CheckVisibility(wanted) : wanted;
  SetIsNull(true);
}

TPastePrototypeOptions TPascalInterfacePasteSettings::GetOptions() const {
  TPastePrototypeOptions result;
  // scDefault means no wish: the option stays out and a pasted member keeps the visibility it had
  // in the buffer, subject to the classifier's check in InsertDeclarations.
  if (FInterfaceVisibility != scDefault) result.Include(ppoForceVisibility);
  return result;
}

TVisibility TPascalInterfacePasteSettings::GetVisibility() const { return FInterfaceVisibility; }

// Hands out one shared object and refreshes it each time, so a pointer kept from an earlier call
// sees the new values too. The pointer is valid until FreeInstance; a later call builds a new
// object.
TPascalInterfacePasteSettings* TPascalInterfacePasteSettings::Instance() {
  std::unique_ptr<TPascalInterfacePasteSettings>& instance = InterfacePasteSettingsInstance();
  if (!instance) instance = std::make_unique<TPascalInterfacePasteSettings>();
  instance->Refresh();
  return instance.get();
}

void TPascalInterfacePasteSettings::FreeInstance() { InterfacePasteSettingsInstance().reset(); }

// --- TPascalImportEditor -----------------------------------------------------------------------

TPascalImportEditor::TPascalImportEditor(const TStrings* PasteBuffer, bool IsTemplateImport)
    : TJarnexEditor(nullptr, nullptr),
      FBuffer(std::make_unique<TStringList>()),
      FExplorer(NewBufferExplorer(IsTemplateImport)),
      FIROptions(std::make_unique<TKyxRedivedErivivoOptions>()),
      FBaseDesigner(std::make_unique<TDesignerInterface>()) {
  // Both member scopes start at none and RenameMembers raises them to mrsClass. The class rename
  // in PrepareMemberImport runs before that, so it works with member renaming still off.
  FIROptions->SetMethodRenameScope(mrsNone);
  FIROptions->SetPropertyRenameScope(mrsNone);
  FIROptions->SetRenameClassInUnit(true);
  FIROptions->SetRenameFieldInMethods(true);
  FIROptions->SetRenameFieldInPropAccess(true);
  FIROptions->SetIncludeProlog(true);
  FIROptions->SetPlainText(true);
  FIROptions->SetRenameDefaultNames(true);
  FIROptions->SetParamRenameMode(prmDisabled);
  SetTemplateImport(IsTemplateImport);
  // Synchronizer and editor interface both work on FBuffer itself, not on a copy. Renames
  // therefore land in the text that Reparse reads and that Buffer returns.
  FStringsSynchronizer = std::make_unique<TStringsSynchronizer>(FBuffer.get());
  FStringsEditorInterface = std::make_unique<TStringsEditorInterface>(FBuffer.get());
  SetSynchronizer(FStringsSynchronizer.get());
  SetEditorInterface(FStringsEditorInterface.get());
  SetDesigner(FBaseDesigner.get());
  // The module is asked for at each use instead of being captured, so after a Reparse the editor
  // sees the explorer's current module.
  OnGetModule = [this] { return FExplorer->Module(); };
  SetBuffer(PasteBuffer);
}

TPascalImportEditor::~TPascalImportEditor() {
  // The synchroniser goes before the buffer it edits.
  SetSynchronizer(nullptr);
}

TStrings* TPascalImportEditor::Buffer() const { return FBuffer.get(); }

void TPascalImportEditor::SetBuffer(const TStrings* Value) {
  // Passing the editor's own buffer returns at once, without a parse. Whoever changes that buffer
  // in place has to call Reparse.
  if (Value == FBuffer.get()) return;
  if (Value)
    FBuffer->Assign(Value);
  else
    FBuffer->Clear();
  // Also runs after a null Value has emptied the buffer, so the model never describes text that is
  // gone.
  Reparse();
}

void TPascalImportEditor::Reparse() { FExplorer->Refresh(FBuffer.get()); }

TKyxRedivedErivivoOptions* TPascalImportEditor::GetRedivedErivivoOptions() { return FIROptions.get(); }

// Kind and scope are ignored: whatever was renamed, the old name is replaced in the class
// declaration first and then in the method bodies. One batch encloses both, so the two passes
// belong to a single edit.
void TPascalImportEditor::DoMemberRenamed(TClassItem* C, TCodeItemKind, TPascalMemberRenameScope, const QString& OldName,
                                          const QString& NewName) {
  TModuleEditBatch batch(*this);
  RenameIdentInClassInterface(C, OldName, true, true, NewName);
  RenameIdentInClassMethods(C, OldName, NewName, true, true);
}

// --- TPascalMemberPaster -----------------------------------------------------------------------

TPascalMemberPaster::TPascalMemberPaster(TJarnexEditor* AEditor)
    : TPascalEditorTool(AEditor),
      FExplorer(NewBufferExplorer(AEditor->TemplateImport())),
      FPasteBuffer(std::make_unique<TStringList>()) {}

TPascalMemberPaster::~TPascalMemberPaster() = default;

// The constructor accepts nothing but a TJarnexEditor, which is what makes this unchecked downcast
// valid.
TJarnexEditor* TPascalMemberPaster::Jarnex() const { return static_cast<TJarnexEditor*>(Editor()); }

void TPascalMemberPaster::ParseBuffer() { FExplorer->Refresh(FPasteBuffer.get()); }

// Works in a fixed order: parse the buffer, find its class, run the wizard or the renames, collect
// and check the members, then write. The checks for an empty buffer and for the implementation
// section stand before NormalizeClass, so a refused paste has not yet reached the steps that
// insert members. The caller must have a batch open and keeps ownership of TargetClass and
// PrototypeOptions.
void TPascalMemberPaster::PasteMembers(TClassItem* TargetClass, const TStrings& Strings,
                                       TPastePrototypeSettings* PrototypeOptions) {
  KYX_ASSERT(Editor()->Code(), "PasteMembers needs an open batch");
  FTargetClass = TargetClass;
  FPasteBuffer->Assign(&Strings);
  // Tabs and blanks are settled before the parse. Prologs and bodies are later cut out of
  // FPasteBuffer by line and column, so the text must not change after the explorer has recorded
  // its positions.
  OptimalFillStrings(*FPasteBuffer, Options()->TabWidth(), Options()->UseTabs());
  ParseBuffer();
  // A null argument is replaced by the null settings, so the later steps use FPrototypeOptions
  // without testing the pointer.
  FPrototypeOptions = PrototypeOptions ? PrototypeOptions : NullPastePrototypeSettings();

  LocateBaseClass();
  RunInterfaceWizard();
  // PrepareMemberImport gives the buffer's class the name of the target. For an interface that
  // would lose the name that InternalAddInterfaceSupport needs below, so the buffer is left as it
  // is.
  if (!FIsInterfaceWizard) PrepareMemberImport();

  TList members;
  // The list borrows items from the explorer's module. It is filled after the last ParseBuffer,
  // and the buffer must not be parsed again until the members are inserted.
  CollectMembers(FBaseClass, members);
  // After the wizard an empty list is no error: the class still gets the interface itself, even if
  // none of its members can be taken over.
  if (members.Count() == 0 && !FIsInterfaceWizard) throw ENoMembersToInsert(NoMembersFound);
  // Pasted methods get bodies: refused before anything is written when the unit has no
  // implementation section to hold them.
  if (!FTargetClass->IsInterface() && FTargetClass->ClassifierKind()->HasImplementation())
    for (int i = 0; i < members.Count(); ++i)
      if (const auto* method = dynamic_cast<const TMethodItem*>(static_cast<TCodeItem*>(members.Get(i)));
          method && method->Kind() == ckMethod && !method->IsAbstract()) {
        Jarnex()->RequireImplementationSection();
        break;
      }

  Jarnex()->NormalizeClass(FTargetClass);
  if (FIsInterfaceWizard) Jarnex()->InternalAddInterfaceSupport(FTargetClass, FBaseClass->Name());
  // Has to come before InsertDeclarations, which copies the data of these buffer items into the
  // new members.
  if (FPrototypeOptions->Options().Contains(ppoOverrideProperties)) MakePropertyOverrides();

  TList methods;
  InsertDeclarations(members, methods);
  Editor()->EditResult()->SetContentsLine(FTargetClass->LineNr());
  InsertMethodImplementations(methods);
  Jarnex()->CheckTypesUsedInClass(FBaseClass, FTargetClass->IsPublic(), false);
}

// Afterwards FBaseClass is not null and has at least one child, since anything less throws. It
// must be called again after each ParseBuffer, because the class found before belongs to the
// previous parse.
void TPascalMemberPaster::LocateBaseClass() {
  FBaseClass = FirstClassOf(FExplorer->Module());
  if (!FBaseClass || FBaseClass->ChildCount() == 0) throw ENoMembersToInsert(NoMembersFound);
  FBaseClass->AnalyzePropLinks();
}

void TPascalMemberPaster::RunInterfaceWizard() {
  // The wizard needs all three: no settings from the caller, an interface in the buffer and a
  // target that can implement interfaces. Otherwise the paste goes on as a plain member import.
  if (!FPrototypeOptions->IsNull() || !FBaseClass->IsInterface() || !FTargetClass->SupportsInterfaces()) return;
  FIsInterfaceWizard = true;
  EditingHooks().InterfaceWizard(*Editor(), FTargetClass, FBaseClass);
  // Read after the wizard: its dialog may have chosen another visibility for new members.
  FPrototypeOptions = TPascalInterfacePasteSettings::Instance();
}

// Renames on a scratch copy of the buffer, so the target is not involved. The result is copied
// back as text, then parsed and located again, which leaves FBaseClass pointing at the renamed
// class.
void TPascalMemberPaster::PrepareMemberImport() {
  TPascalImportEditor importEditor(FPasteBuffer.get(), Editor()->TemplateImport());
  // Each step changes the text, so the next one starts from a fresh parse with fresh property
  // links. The later calls ignore the returned class: RenameMembers looks it up itself.
  const auto locate = [&importEditor]() -> TClassItem* {
    importEditor.Reparse();
    TClassItem* c = FirstClassOf(importEditor.Module());
    if (!c || c->ChildCount() == 0) throw ENoMembersToInsert(NoMembersFound);
    c->AnalyzePropLinks();
    return c;
  };
  TClassItem* c = locate();
  // The comparison is case sensitive, so a class whose name differs from the target's in case
  // alone is renamed as well.
  if (c->Name() != FTargetClass->Name()) importEditor.RenameClass(c, c->Name(), FTargetClass->Name());
  locate();
  RenameMembers(importEditor, TCodeItems{ckProperty, ckEvent});
  locate();
  RenameMembers(importEditor, TCodeItems{ckField, ckMethod, ckResClause});
  FPasteBuffer->Assign(importEditor.Buffer());
  ParseBuffer();
  LocateBaseClass();
}

void TPascalMemberPaster::RenameMembers(TPascalImportEditor& ImportEditor, TCodeItems Kinds) {
  TClassItem* source = FirstClassOf(ImportEditor.Module());
  TList members;
  CollectMembers(source, members);
  if (members.Count() == 0) return;
  TKyxRedivedErivivoOptions* options = ImportEditor.GetRedivedErivivoOptions();
  options->SetMethodRenameScope(mrsClass);
  options->SetPropertyRenameScope(mrsClass);
  options->SetRenameFieldInMethods(true);
  options->SetRenameFieldInPropAccess(true);
  options->SetRenameDefaultNames(true);
  members.Sort(CodeItemLineNrSort);
  // Goes from the last member to the first. If a rename changes the number of lines at a
  // declaration, only declarations below it move, and those are done.
  for (int i = members.Count(); i-- > 0;) {
    TCodeItem* member = ItemOf(members, i);
    // A name the target accepts stays as it is; only a refused one is replaced by a name that
    // ChildNameOnTemplate derives from it.
    if (!Kinds.Contains(member->Kind()) || member->IsNameAcceptedInNameSpace(FTargetClass)) continue;
    // Taken as a copy, so the old name is still at hand for replacing its uses once the item
    // itself has changed.
    const QString oldName = member->Name();
    ImportEditor.RenameItem(member, oldName, FTargetClass->ChildNameOnTemplate(oldName));
  }
}

// Decides what the target can take, both for the renames and for the paste, so the two work on the
// same selection. A null Source adds nothing, and items left out are dropped without a message.
void TPascalMemberPaster::CollectMembers(TClassItem* Source, TList& Members) const {
  if (!Source) return;
  TClassifierKind* classifier = FTargetClass->ClassifierKind();
  TCodeItems accepted = classifier ? classifier->AcceptedChildren() : TCodeItems{};
  // A Pascal record can have one variant part, so another is taken only when the target has none
  // yet.
  if (FTargetClass->ClassKind() == clRecord && !FTargetClass->IsVariantRecord()) accepted.Include(ckVariantSection);
  const bool constants = classifier && classifier->SupportedFieldKinds().Contains(fkConst);
  for (int i = 0; i < Source->ChildCount(); ++i) {
    TCodeItem* child = Source->Children(i);
    if (!accepted.Contains(child->Kind())) continue;
    // A constant is dropped where the target knows no constants. A field of another unsupported
    // kind stays in the list, and PatchField turns it into an instance field.
    if (auto* field = dynamic_cast<TFieldItem*>(child); field && field->FieldKind() == fkConst && !constants) continue;
    Members.Add(child);
  }
}

// Strips each property down to its name and the override directive. The fresh set replaces the old
// directives instead of adding to them, so stored or static are lost too.
void TPascalMemberPaster::MakePropertyOverrides() {
  for (int i = 0; i < FBaseClass->ChildCount(); ++i) {
    auto* p = dynamic_cast<TPropertyItem*>(FBaseClass->Children(i));
    if (!p) continue;
    p->SetDataName(QString());
    p->SetReadSpec(QString());
    p->SetWriteSpec(QString());
    p->SetArrayStr(QString());
    TPropertyDirectives directives;
    directives.Include(prOverride);
    p->SetDirectives(directives);
  }
  // The accessors have just been cleared, so links found earlier would still name getters and
  // setters that the properties no longer have.
  FBaseClass->AnalyzePropLinks();
}

void TPascalMemberPaster::PatchField(TCodeItem* F) const {
  auto* field = dynamic_cast<TFieldItem*>(F);
  TClassifierKind* classifier = FTargetClass->ClassifierKind();
  if (field && classifier && !classifier->SupportedFieldKinds().Contains(field->FieldKind()))
    field->SetFieldKind(fkInstance);
}

void TPascalMemberPaster::PatchProperty(TPropertyItem* P) const {
  // Other targets keep the property as copied. For an interface, whatever concerns storage,
  // default value or delegation is removed, while the read and write specifiers stay.
  if (!FTargetClass->IsInterface()) return;
  TPropertyDirectives directives = P->Directives();
  directives.Exclude(prStored);
  directives.Exclude(prStatic);
  directives.Exclude(prOverride);
  P->SetDirectives(directives);
  P->SetDefaultSpec(dsUnspecified);
  P->SetDefaultStr(QString());
  P->SetImplementsStr(QString());
  P->SetStorageStr(QString());
  // A property without a type relies on an ancestor to supply it. MakePropertyOverrides produces
  // such properties, so an override pasted into an interface ends up here as an Integer property.
  if (P->DataName().isEmpty()) P->SetDataName(QStringLiteral("Integer"));
}

std::unique_ptr<TStringList> TPascalMemberPaster::FetchPrologCode(const TCodeItem* Item) const {
  auto result = std::make_unique<TStringList>();
  // InsertMethodImplementations passes null for a method that has no body in the buffer and counts
  // on getting an empty list, not a null pointer.
  if (!Item) return result;
  if (Item->HasProlog())
    for (int line = Item->PrologLine(); line < Item->LineNr() && line < FPasteBuffer->Count(); ++line)
      result->Add(FPasteBuffer->Strings(line));
  // Attributes in front of the declaration on its line belong to it: the declaration is
  // written from the model, they go above it.
  if (Item->LineNr() >= 0 && Item->LineNr() < FPasteBuffer->Count()) {
    const QString line = FPasteBuffer->Strings(Item->LineNr());
    // ItemStartPos counts from 1. In "  [Weak] FOwner: TObject;" it is 10, so the first 9
    // characters are taken, and "  [Weak]" is added: the indention is kept, the trailing blank is
    // not. The clamp turns an unset position of 0 into an empty text.
    const QString before = line.left(std::clamp(Item->ItemStartPos() - 1, 0, int(line.size())));
    if (IsAttributeText(before)) result->Add(before.left(before.size() - TrimLeft(before).size()) + before.trimmed());
  }
  return result;
}

// Fills Methods with the new methods that need an implementation and FImplOf with the buffer body
// of each, or null for a stub. InsertMethodImplementations relies on both. Insert positions are
// asked for inside the loop because each declaration written moves the lines below it.
void TPascalMemberPaster::InsertDeclarations(TList& Members, TList& Methods) {
  TJarnexEditor* jarnex = Jarnex();
  TClassifierKind* classifier = FTargetClass->ClassifierKind();
  const bool hasImplementations = classifier && classifier->HasImplementation();
  const bool keepsAbstractBodies = FTargetClass->ClassKind() == clRecord || FTargetClass->ClassKind() == clObject;
  Members.Sort(CodeItemVisibilityKindSort);
  for (int i = 0; i < Members.Count(); ++i) {
    TCodeItem* source = ItemOf(Members, i);
    // Checked again for each member: after the wizard no renames have taken place, and members
    // inserted earlier in this loop already occupy names in the target.
    const QString newName = source->IsNameAcceptedInNameSpace(FTargetClass)
                                ? source->Name()
                                : FTargetClass->ChildNameOnTemplate(source->Name());
    std::unique_ptr<TCodeItem> made = NewMemberLike(source);
    if (!made) continue;
    // The new member joins the class once its position is known: the positions are found
    // among the members that have a line.
    TCodeItem* item = made.get();
    item->SetParentRef(FTargetClass);
    if (item->Kind() != ckResClause) {
      // The forced visibility goes through the classifier's check as well, so even a setting
      // cannot give the member a visibility the target lacks.
      if (FPrototypeOptions->Options().Contains(ppoForceVisibility)) item->SetVisibility(FPrototypeOptions->Visibility());
      if (classifier) item->SetVisibility(classifier->CheckVisibility(item->Visibility()));
    }
    const TVisibility visibility = item->Visibility();
    int insPos = -1;
    switch (item->Kind()) {
      case ckField: {
        // Must come before the position is asked for, because the field kind it may change decides
        // where the field goes.
        PatchField(item);
        insPos = jarnex->DefFieldInsPosSign(FTargetClass, static_cast<TFieldItem*>(item)->FieldKind(), newName,
                                            visibility);
        break;
      }
      case ckMethod: {
        auto* method = static_cast<TMethodItem*>(item);
        insPos = jarnex->DefMethodInsPosSign(FTargetClass, visibility, method->MethodKind(), newName);
        jarnex->PatchPastedMethod(FTargetClass->ClassKind(), method);
        if (classifier && classifier->SupportsMethodOverriding())
          jarnex->CheckMethodOverride(FTargetClass, method, FPrototypeOptions);
        break;
      }
      case ckResClause:
        insPos = jarnex->DefResClauseInsPos(FTargetClass, item);
        break;
      case ckVariantSection:
        // Pascal wants the variant part last in a record, so it goes to the end line of the type.
        insPos = FTargetClass->EndLine();
        break;
      // NewMemberLike makes six kinds and four are handled above, so only properties and events
      // arrive here.
      default: {
        insPos = jarnex->DefPropertyInsPosSign(FTargetClass, visibility, item->Kind(), newName);
        PatchProperty(static_cast<TPropertyItem*>(item));
        break;
      }
    }
    item->SetName(newName);
    FTargetClass->InsertChild(std::move(made));
    // The class owns the member from here on, but its text is not written yet. If fetching the
    // prolog or adding the declaration throws, the guard takes the member out again, so the model
    // holds no member without a line.
    auto guard = qScopeGuard([this, item] { FTargetClass->DeleteChild(item); });
    if (auto* method = dynamic_cast<TMethodItem*>(item); method && hasImplementations) {
      auto* sourceMethod = static_cast<TMethodItem*>(source);
      TProcItem* bufferImpl = sourceMethod->Impl();
      if (bufferImpl && bufferImpl->LineNr() >= 0) {
        FImplOf[method] = bufferImpl;
        Methods.Add(method);
      } else if (!method->IsAbstract() || keepsAbstractBodies) {
        // No body in the buffer, so a stub is wanted. Abstract methods get this far only when the
        // target is a record or an object type.
        FImplOf[method] = nullptr;
        Methods.Add(method);
      }
    }
    item->SetIndention(jarnex->GetMemberIndention(FTargetClass));
    std::unique_ptr<TStringList> prolog = FetchPrologCode(source);
    Editor()->EditResult()->AddMember(jarnex->AddDeclaration(item, insPos, prolog.get()));
    guard.dismiss();
  }
}

void TPascalMemberPaster::InsertMethodImplementations(TList& Methods) {
  if (Methods.Count() == 0 || FTargetClass->IsInterface()) return;
  TJarnexEditor* jarnex = Jarnex();
  Methods.Sort(CodeItemKindSort);
  const TPastePrototypeOptions options = FPrototypeOptions->Options();
  const QString indent(Options()->BlockIndention(), u' ');
  for (int i = 0; i < Methods.Count(); ++i) {
    auto* method = static_cast<TMethodItem*>(Methods.Get(i));
    // InsertDeclarations has made an entry for each method in the list, so the lookup adds none;
    // null means a stub.
    TProcItem* bufferImpl = FImplOf[method];
    const int insPos = jarnex->DefMethodImplInsPos(FTargetClass, method);
    std::unique_ptr<TStringList> prolog = FetchPrologCode(bufferImpl);
    QString body;
    bool fullBody = false;
    // Clearing wins over a body in the buffer, and without ppoCallInherited the new body stays
    // empty. With it, a function that has a result type becomes "Result := inherited;" under the
    // generic form, while a procedure or constructor gets the call alone.
    if (options.Contains(ppoClearBody)) {
      if (options.Contains(ppoCallInherited)) {
        if (Editor()->Preferences()->UseGenericInherited())
          body = QStringLiteral("inherited;");
        else
          body = QStringLiteral("inherited ") + method->Name() + method->CallString() + u';';
        if (!method->DataName().isEmpty() &&
            (method->MethodKind() == mkFunction || method->MethodKind() == mkOperator))
          body = QStringLiteral("Result := ") + body;
      }
    } else if (!bufferImpl) {
      body = Editor()->SDefaultTODOItem(GetNormalizedFullNamePath(FTargetClass) + u'.' + method->Name());
    } else {
      QStringList lines;
      for (int line = bufferImpl->HeaderEndLine() + 1; line <= bufferImpl->EndLine() && line < FPasteBuffer->Count();
           ++line)
        lines << FPasteBuffer->Strings(line);
      body = lines.join(QStringLiteral("\r\n"));
      fullBody = true;
    }
    jarnex->AddMethodImplEx(FTargetClass, method, true, insPos, prolog->Count() > 0 ? prolog.get() : nullptr,
                            fullBody, body);
  }
}

}  // namespace kyx
