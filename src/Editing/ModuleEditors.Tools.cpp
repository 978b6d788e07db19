// The capability interfaces' null objects and getters, the tool and wizard facade with the
// wizard registry, the prolog stores and the dialog data.
#include "Editing/ModuleEditors.h"

#include "Editing/EditSynchronizers.h"
#include "Engine/CodeItems.h"
#include "Engine/CodeModelTypeInfo.h"
#include "Engine/ModuleItems.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/Dictionaries.h"

#include <algorithm>

namespace kyx {

// --- capability interfaces ---------------------------------------------------------------------

void TNullModuleEditor::NotImplemented() { TModuleEditor::NotImplemented(QString()); }

// The shared instance is made at the first call and lives until the program ends; callers must not
// delete it. The two functions below follow the same scheme.
IClassModuleEditor* NullClassEditor() {
  static TNullClassEditor editor;
  return &editor;
}

IRefactoringModuleEditor* NullRefactoringEditor() {
  static TNullRefactoringEditor editor;
  return &editor;
}

IEntityInsightEditor* NullEntityInsightEditor() {
  static TNullEntityInsightEditor editor;
  return &editor;
}

IEntityInsightEditor* GetNullEntityInsightEditor() { return NullEntityInsightEditor(); }

IClassModuleEditor* ClassModuleEditor(TModuleEditor* Editor) {
  // The cast gives null for an editor without this interface and also for a null Editor, so both
  // end at the null object and callers get a usable pointer either way.
  if (auto* own = dynamic_cast<IClassModuleEditor*>(Editor)) return own;
  return NullClassEditor();
}

IRefactoringModuleEditor* RefactoringModuleEditor(TModuleEditor* Editor) {
  if (auto* own = dynamic_cast<IRefactoringModuleEditor*>(Editor)) return own;
  return NullRefactoringEditor();
}

IEntityInsightEditor* EntityInsightModuleEditor(TModuleEditor* Editor) {
  // Looks for the interface on the editor object itself, as the two functions above do, before
  // falling back to the shared null object.
  if (auto* own = dynamic_cast<IEntityInsightEditor*>(Editor)) return own;
  return NullEntityInsightEditor();
}

// --- tools ---------------------------------------------------------------------------------------

TEditorInterface* TModuleEditorTool::EditorInterface() const { return FEditor->EditorInterface(); }
// This and the other forwarding methods go straight through FEditor, so a tool has to be bound to
// an editor before any of them is used.
TStrings* TModuleEditorTool::Fragment() const { return FEditor->Fragment(); }
TSourceLanguage* TModuleEditorTool::Language() const {
  TModuleItem* module = FEditor->Module();
  // Without a module there is no language, so callers have to expect null.
  return module ? module->Language() : nullptr;
}
TSourceLanguageKind TModuleEditorTool::LanguageKind() const { return FEditor->LanguageKind(); }
TModuleItem* TModuleEditorTool::Module() const { return FEditor->Module(); }
TModuleEditorOptions* TModuleEditorTool::Options() const { return FEditor->Options(); }
TEditSynchronizer* TModuleEditorTool::Synchronizer() const { return FEditor->Synchronizer(); }

// Needs a matching EndEdit. The text commands use TModuleEditBatch instead, whose lifetime is tied
// to the block.
TStrings* TModuleEditorTool::BeginEdit(bool AllowReadOnly) { return FEditor->BeginEdit(AllowReadOnly, false); }
void TModuleEditorTool::EndEdit() { FEditor->EndEdit(); }
TLinetrack TModuleEditorTool::CreateLineTrack(int Line) { return FEditor->CreateLineTrack(Line); }
void TModuleEditorTool::FreeLineTrack(TLinetrack& Track) { FEditor->FreeLineTrack(Track); }
void TModuleEditorTool::DeleteBlock(TCodeItem* RefItem, const TCodeBlockInfo& Block, bool Reformat) {
  FEditor->DeleteBlock(RefItem, Block, Reformat);
}
QString TModuleEditorTool::GetCodeLine(int LineNumber) const { return FEditor->GetCodeLine(LineNumber); }
int TModuleEditorTool::GetLeadWhiteSpaceCnt(int LineNr) const { return FEditor->GetLeadWhiteSpaceCnt(LineNr); }
int TModuleEditorTool::GetLeadWhiteSpaceCnt(const TCodeItem* Item) const { return FEditor->GetLeadWhiteSpaceCnt(Item); }
bool TModuleEditorTool::IsEmptyCodeLine(int LineNr) const { return FEditor->IsEmptyCodeLine(LineNr); }
void TModuleEditorTool::ReplaceFragment(TCodeItem* RefItem, int InsPos, bool Reformat, int DelCount) {
  FEditor->ReplaceFragment(RefItem, InsPos, Reformat, DelCount);
}
// Passes true as the last argument, where the commands that move or duplicate lines pass false.
void TModuleEditorTool::InsertFragment(TCodeItem* RefItem, int InsPos) { FEditor->InsertFragment(RefItem, InsPos, true); }

// The three empty bodies let a wizard override just what it needs, and one without options stores
// nothing.
void TModuleEditorWizard::LoadOptions(TRegistry&) {}
void TModuleEditorWizard::Run() {}
void TModuleEditorWizard::SaveOptions(TRegistry&) {}

// --- wizard registry -----------------------------------------------------------------------------

namespace {

// The registered wizard classes; exists between InitModuleEditors and FinalizeModuleEditors.
std::unique_ptr<std::vector<TModuleEditorWizardClass>>& Wizards() {
  // The pointer itself is the state: null means not initialised or already shut down, which
  // differs from an empty list.
  static std::unique_ptr<std::vector<TModuleEditorWizardClass>> list;
  return list;
}

}  // namespace

void RegisterModuleEditorWizard(TModuleEditorWizardClass Wizard) {
  auto& list = Wizards();
  // A registration outside the registry's lifetime is dropped silently, so InitModuleEditors has
  // to run first.
  if (!list || !Wizard) return;
  // Registering a class twice keeps one entry in its first place.
  if (std::find(list->begin(), list->end(), Wizard) == list->end()) list->push_back(Wizard);
}

void UnregisterModuleEditorWizard(TModuleEditorWizardClass Wizard) {
  auto& list = Wizards();
  if (!list) return;
  // Later entries move down by one, so an index obtained earlier may name another class or none
  // afterwards.
  list->erase(std::remove(list->begin(), list->end(), Wizard), list->end());
}

bool FindModuleEditorWizard(const QString& WizardClassName, int& Index) {
  const auto& list = Wizards();
  if (!list) return false;
  for (int i = 0; i < static_cast<int>(list->size()); ++i)
    if (SameText((*list)[i]->ClassName(), WizardClassName)) {
      Index = i;
      return true;
    }
  // Index is not written when the name is missing, so callers have to test the result before they
  // use it.
  return false;
}

TModuleEditorWizardClass ModuleEditorWizards(int Index) {
  const auto& list = Wizards();
  // A missing registry fails the same check as an index out of range.
  KYX_ASSERT(list && Index >= 0 && Index < static_cast<int>(list->size()), "Wizard index out of range");
  return (*list)[Index];
}

TModuleEditorWizardClass TModuleEditor::WizardClass(const QString& WizardClassName) {
  int index = 0;
  // Turns an unknown name into null, so no index reaches ModuleEditorWizards without a match.
  return FindModuleEditorWizard(WizardClassName, index) ? ModuleEditorWizards(index) : nullptr;
}

void TModuleEditor::RunWizard(const QString& WizardClassName) {
  // An unknown wizard name does nothing; the overload called here expects a class that is not
  // null.
  if (TModuleEditorWizardClass cls = WizardClass(WizardClassName)) RunWizard(cls);
}

void TModuleEditor::RunWizard(TModuleEditorWizardClass WizardClass) {
  TModuleItem* module = GetModule();
  // Without a module the language is lanUndefined, so a wizard runs then just if it lists that
  // value as supported.
  const TSourceLanguageKind language = module ? module->LanguageKind() : lanUndefined;
  // The call throws, so an unsupported wizard is neither created nor run.
  if (!WizardClass->SupportedLanguages().Contains(language)) WizardUnsupportedLanguage(WizardClass->ClassName());
  // Done before the wizard is created, so that its constructor already meets the updated model.
  if (FSynchronizer) FSynchronizer->ForceSynchronization();
  // Owned by this function, so the wizard is destroyed when Run returns or throws.
  std::unique_ptr<TModuleEditorWizard> wizard = WizardClass->Create(this);
  wizard->Run();
}

void TModuleEditor::WizardUnsupportedLanguage(const QString& WizardName) {
  throw EKvToolsException(Format(u"Wizard %s does not support this source language", {WizardName}));
}

// --- prologs -------------------------------------------------------------------------------------

namespace {

// Appends the lines from Start up to the line before End that the source holds.
void CopyLines(const TStrings* Source, int Start, int End, TStrings& Target) {
  if (!Source) return;
  for (int i = std::max(Start, 0); i < End && i < Source->Count(); ++i) Target.Add(Source->Get(i));
}

}  // namespace

TIPrologStore::TIPrologStore(const TCodeItem* X, const TStrings* SourceCode) : FProlog(std::make_unique<TStringList>()) {
  // The prolog is copied, so later edits of the buffer do not change it. The item's own line is
  // the exclusive end.
  if (X && X->HasProlog()) CopyLines(SourceCode, X->StartLine(), X->LineNr(), *FProlog);
}

namespace {

// The editor's buffer; the editor must be in a batch.
const TStrings* BatchCode(const TModuleEditor* Editor) {
  // Runs while the base class is being initialised, so the check comes before the first line is
  // read.
  KYX_ASSERT(Editor && Editor->Editing(), "Prolog editor outside an edit batch");
  return Editor->Code();
}

}  // namespace

TBasePrologEditor::TBasePrologEditor(TModuleEditor* AEditor, const TCodeItem* Item)
    : TIPrologStore(Item, BatchCode(AEditor)) {}

// The base class writes nothing back and reports no change; a derived editor overrides both to
// store its text.
void TBasePrologEditor::Commit(int) {}
bool TBasePrologEditor::GetModified() { return false; }

TPrologCodeStore::TPrologCodeStore() : FCode(std::make_unique<TStringList>()) {}

// Delegates to the default constructor so that FCode exists, then takes the one item; AddItem
// skips a null X.
TPrologCodeStore::TPrologCodeStore(const TCodeItem* X, const TStrings* SourceCode) : TPrologCodeStore() {
  AddItem(X, SourceCode);
}

TPrologCodeStore::TPrologCodeStore(const TList& List, const TStrings* SourceCode) : TPrologCodeStore() {
  // The entries are untyped pointers and must all be code items; a null among them is skipped by
  // AddItem.
  for (int i = 0; i < List.Count(); ++i) AddItem(static_cast<const TCodeItem*>(List.Get(i)), SourceCode);
}

TPrologCodeStore::~TPrologCodeStore() = default;

void TPrologCodeStore::AddItem(const TCodeItem* X, const TStrings* SourceCode) {
  int index = 0;
  // An item with no lines above it has nothing to keep, and an item already stored keeps its first
  // copy.
  if (!X || X->StartLine() >= X->LineNr() || FindItem(X, index)) return;
  auto item = std::make_unique<TPrologCodeItem>(X);
  CopyLines(SourceCode, X->PrologLine(), X->LineNr(), *item->Code());
  FItems.push_back(std::move(item));
}

bool TPrologCodeStore::FindItem(const TCodeItem* X, int& Index) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[i]->Item() == X) {
      Index = i;
      return true;
    }
  return false;
}

TStrings* TPrologCodeStore::GetPrologCode(const TCodeItem* X) {
  // One list serves all calls, so a result holds until the next call; a caller that needs two
  // prologs at once has to copy the first. An item not in the store gives an empty list.
  FCode->Clear();
  int index = 0;
  if (FindItem(X, index)) FCode->Assign(FItems[index]->Code());
  return FCode.get();
}

TPrologCodeItem* TPrologCodeStore::Items(int Index) const {
  KYX_ASSERT(Index >= 0 && Index < Count(), "Prolog store index out of range");
  // The store keeps ownership of the item, so the pointer is valid as long as the store is.
  return FItems[Index].get();
}

// --- dialog data ---------------------------------------------------------------------------------

TParamWizardData::TParamWizardData(const QString& AParams, TSourceLanguageKind ALanguage)
    : Language(ALanguage), Params(AParams), FRenamed(std::make_unique<TDictionary>()) {}

TParamWizardData::~TParamWizardData() = default;

TRenameScopeData::TRenameScopeData(TCodeItemKind AMemberKind, const QString& AFormerName, const QString& ANewName,
                                   const QString& ABaseClass, TPascalMemberRenameScope DefaultScope)
    : FBaseClass(ABaseClass),
      FFormerName(AFormerName),
      FMemberKind(AMemberKind),
      FNewName(ANewName),
      FRenameScope(DefaultScope) {}

const TPublishedClass& TRenameScopeData::PublishedTable() {
  // Built by the lambda at the first call and then shared by all instances, so the table describes
  // the class and holds no values.
  static const std::unique_ptr<TPublishedClass> table = [] {
    using D = TRenameScopeData;
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TRenameScopeData"), QStringLiteral("ModuleEditors"));
    t->Add(PublishedProperty(QStringLiteral("BaseClass"), &D::BaseClass, &D::SetBaseClass));
    t->Add(PublishedProperty(QStringLiteral("FormerName"), &D::FormerName, &D::SetFormerName));
    t->Add(PublishedProperty(QStringLiteral("IncludeProlog"), &D::IncludeProlog, &D::SetIncludeProlog));
    // Enumerated properties also pass their type information, which the text and Boolean ones do
    // without.
    t->Add(PublishedProperty(QStringLiteral("MemberKind"), &D::MemberKind, &D::SetMemberKind, &CodeItemKindTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("NewName"), &D::NewName, &D::SetNewName));
    t->Add(PublishedProperty(QStringLiteral("PlainText"), &D::PlainText, &D::SetPlainText));
    t->Add(PublishedProperty(QStringLiteral("RenameScope"), &D::RenameScope, &D::SetRenameScope,
                             &PascalMemberRenameScopeTypeInfo()));
    return t;
  }();
  return *table;
}

TPastePrototypeSettings::TPastePrototypeSettings(TSourceLanguageKind ALanguage) : FLanguage(ALanguage) {}

TPastePrototypeSettings* NullPastePrototypeSettings() {
  static TPastePrototypeSettings* const settings = [] {
    // Both statics live inside the lambda, which runs once; the flag is therefore set before the
    // first caller receives the pointer.
    static TPastePrototypeSettings made(lanPascal);
    made.FIsNull = true;
    return &made;
  }();
  return settings;
}

void CheckPastePrototypeSettings(TPastePrototypeSettings*& Settings) {
  // Replaces the caller's own pointer, so code after this call can use Settings without a null
  // test. The object it gets is shared and not to be deleted.
  if (!Settings) Settings = NullPastePrototypeSettings();
}

// Sets each field it knows to a starting value, so a record used before carries nothing over from
// its last use.
void InitLocalVarData(const QString& Name, TLocalVarData& Data, TSourceLanguageKind Language,
                      TLocalVarEditMode AEditMode) {
  Data.Name = Name;
  Data.Language = Language;
  Data.EditMode = AEditMode;
  // The type starts as the integer type's name in the given language, so the record names a type
  // before the user picks one.
  Data.DataName = DataTypeStrL(Language, dtInteger);
  Data.Options = {};
  Data.Initializer.clear();
  Data.ExpressionCount = 0;
  Data.ReplaceAllExpressions = false;
  Data.Scope = TLocalVarEditScope::Local;
}

TEditLocalVarDataHook EditLocalVarDataHook;

// Without a hook the answer is false, the same as an edit not carried out, and Data stays
// unchanged.
bool EditLocalVarData(TLocalVarData& Data) { return EditLocalVarDataHook ? EditLocalVarDataHook(Data) : false; }

// --- start-up ------------------------------------------------------------------------------------

void InitModuleEditors() {
  // A second call keeps the list and the wizards already registered in it.
  if (!Wizards()) Wizards() = std::make_unique<std::vector<TModuleEditorWizardClass>>();
}

void FinalizeModuleEditors() {
  // Back to null rather than merely empty, so that registering or finding a wizard later has no
  // effect until the next InitModuleEditors.
  Wizards().reset();
  FreeModuleEditorOptions();
}

}  // namespace kyx
