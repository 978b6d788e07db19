/*
 * Asks, after a member was renamed, how far the old name is to be replaced, and hands the answer
 * back in a TRenameScopeData. The static Execute drives a single modal run: it creates the form,
 * copies the data in by property name, shows it and writes the answer back. The radios and check
 * boxes hold the state that the properties read and write, while the base class and member kind
 * are kept in fields. TRenameScopeEditor adapts this to the editor factory, with which the
 * initialize and finalize functions register and unregister it.
 */
#include "IDEExplorer/Options/Kyx.PascalIRScope.Form.h"

#include "Controls/KindBtns.h"
#include "Controls/RichEditEx.h"
#include "Engine/CodeItems.h"
#include "Engine/CodeModelTypeInfo.h"
#include "Platform/Rtl/RtlExceptions.h"
#include "Platform/Vcl/Dialogs.h"
#include "World/FormStates.h"
#include "World/PropInfo.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>
#include <mutex>

namespace kyx {

namespace {

// The once flag limits registration to the first form made in the process, even if forms are made
// on several threads. The two enums are the types of the form's MemberKind and RenameScope
// properties.
void RegisterScopeFormTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterEnumType<TCodeItemKind>(&CodeItemKindTypeInfo());
    RegisterEnumType<TPascalMemberRenameScope>(&PascalMemberRenameScopeTypeInfo());
  });
}

QLineEdit* NewReadOnlyEdit(QWidget* Parent, const char* Name) {
  auto* edit = new QLineEdit(Parent);
  edit->setObjectName(QString::fromLatin1(Name));
  edit->setReadOnly(true);
  return edit;
}

}  // namespace

TKyxPascalIRScopeForm::TKyxPascalIRScopeForm(QWidget* AOwner) : TFormEx(AOwner) {
  // Runs before anything else, so the enum types are registered by the time LoadData copies
  // properties.
  RegisterScopeFormTypes();
  setWindowTitle(QStringLiteral("RedivedErivivo renamed member"));
  FFormerName = NewReadOnlyEdit(this, "FormerName");
  FNewName = NewReadOnlyEdit(this, "NewName");
  // This text stands only until SetBaseClass replaces the whole caption; nothing fills in the %s.
  FClassRadio = new QRadioButton(QStringLiteral("In methods for &class %s"), this);
  FClassRadio->setObjectName(QStringLiteral("ClassRadio"));
  FModuleRadio = new QRadioButton(QStringLiteral("In entire &module"), this);
  FModuleRadio->setObjectName(QStringLiteral("ModuleRadio"));
  FIncludeProlog = new QCheckBox(QStringLiteral("&Include associated Comments and Attributes"), this);
  FIncludeProlog->setObjectName(QStringLiteral("IncludeProlog"));
  FPlainText = new QCheckBox(QStringLiteral("&Search in Strings, Comments and Directives."), this);
  FPlainText->setObjectName(QStringLiteral("PlainText"));
  auto* hint = new THintPanel(this);
  hint->setObjectName(QStringLiteral("HintPanel"));
  hint->SetCaption(QStringLiteral("RedivedErivivo replaces all identifiers with Former Name, \r\nnot just references to "
                                  "the member. Use only for uncommon names.\r\nChange default scope or disable feature "
                                  "on RedivedErivivo tab."));
  FYesBtn = new TKindButton(this);
  FYesBtn->setObjectName(QStringLiteral("YesBtn"));
  FYesBtn->SetKind(bkYes);
  FYesBtn->SetCaption(QStringLiteral("&Yes"));
  FNoBtn = new TKindButton(this);
  FNoBtn->setObjectName(QStringLiteral("NoBtn"));
  FNoBtn->SetKind(bkNo);
  FNoBtn->SetCaption(QStringLiteral("&No"));

  auto* names = new QHBoxLayout;
  auto* replaceLabel = new QLabel(QStringLiteral("Replace"), this);
  replaceLabel->setBuddy(FFormerName);
  auto* withLabel = new QLabel(QStringLiteral("With"), this);
  withLabel->setBuddy(FNewName);
  names->addWidget(replaceLabel);
  names->addWidget(FFormerName, 1);
  names->addWidget(withLabel);
  names->addWidget(FNewName, 1);
  auto* scope = new QGroupBox(QStringLiteral("Replace Scope"), this);
  auto* scopeColumn = new QVBoxLayout(scope);
  // Adding the radios to the box's layout makes the box their parent. Qt's auto-exclusivity works
  // among siblings, so both must stay in the same box for a click on one to clear the other.
  scopeColumn->addWidget(FClassRadio);
  scopeColumn->addWidget(FModuleRadio);
  auto* options = new QGroupBox(QStringLiteral("Replace Options"), this);
  auto* optionsColumn = new QVBoxLayout(options);
  optionsColumn->addWidget(FIncludeProlog);
  optionsColumn->addWidget(FPlainText);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(FYesBtn);
  buttons->addWidget(FNoBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Replace identifier in selected scope"), this));
  layout->addLayout(names);
  layout->addWidget(scope);
  layout->addWidget(options);
  layout->addWidget(hint);
  layout->addStretch(1);
  layout->addLayout(buttons);

  // The fixed size is the fallback for when the store had no state to restore; otherwise it would
  // override the restored size.
  if (!FormStateStore().GetFormState(this)) resize(480, 380);
}

TKyxPascalIRScopeForm::~TKyxPascalIRScopeForm() = default;

bool TKyxPascalIRScopeForm::Execute(TRenameScopeData& Data) {
  // The form has no parent widget, so the unique_ptr is its sole owner and deletes it on return or
  // on an exception.
  std::unique_ptr<TKyxPascalIRScopeForm> form(TBaseForm::Create<TKyxPascalIRScopeForm>());
  form->LoadData(Data);
  // Any result other than mrYes counts as a no.
  const bool yes = form->exec() == mrYes;
  form->StoreData(Data, yes);
  return yes;
}

void TKyxPascalIRScopeForm::LoadData(const TRenameScopeData& Data) {
  // The cast only satisfies CopyProperties' parameter type; Data is the source of the copy and
  // this form the target.
  CopyProperties(const_cast<TRenameScopeData*>(&Data), this, StandardPropFilter);
  // Must follow the copy, which sets FBaseClass through SetBaseClass. That setter has then
  // disabled the class radio, so a class scope left in place would show a checked choice the user
  // cannot pick. A scope of mrsNone is left alone.
  if (FBaseClass.isEmpty()) {
    if (RenameScope() == mrsClass) SetRenameScope(mrsModule);
    FIncludeProlog->setEnabled(false);
  }
}

// A no stores mrsNone whatever radio is checked, but the two options are written back after either
// answer. With the module radio checked, for instance, yes gives mrsModule and no gives mrsNone.
void TKyxPascalIRScopeForm::StoreData(TRenameScopeData& Data, bool Yes) const {
  Data.SetRenameScope(!Yes ? mrsNone : FModuleRadio->isChecked() ? mrsModule : mrsClass);
  Data.SetPlainText(PlainText());
  Data.SetIncludeProlog(IncludeProlog());
}

// Saves the window state before the inherited call ends the dialog, and does so for every result,
// not just for a yes.
void TKyxPascalIRScopeForm::done(int Result) {
  FormStateStore().SaveFormState(this);
  TFormEx::done(Result);
}

void TKyxPascalIRScopeForm::SetBaseClass(const QString& Value) {
  FBaseClass = Value;
  FClassRadio->setText(QStringLiteral("In methods for &class: ") + Value);
  FClassRadio->setEnabled(!Value.isEmpty());
}

QString TKyxPascalIRScopeForm::FormerName() const { return FFormerName->text(); }
void TKyxPascalIRScopeForm::SetFormerName(const QString& Value) {
  FFormerName->setText(Value);
  // setText leaves the cursor at the end, which would scroll a long name so that its beginning is
  // hidden.
  FFormerName->setCursorPosition(0);
}
bool TKyxPascalIRScopeForm::IncludeProlog() const { return FIncludeProlog->isChecked(); }
void TKyxPascalIRScopeForm::SetIncludeProlog(bool Value) { FIncludeProlog->setChecked(Value); }

void TKyxPascalIRScopeForm::SetMemberKind(TCodeItemKind Value) {
  FMemberKind = Value;
  setWindowTitle(QStringLiteral("RedivedErivivo renamed ") + CodeItemDisplayName(Value, lanPascal));
}

QString TKyxPascalIRScopeForm::NewName() const { return FNewName->text(); }
void TKyxPascalIRScopeForm::SetNewName(const QString& Value) {
  FNewName->setText(Value);
  FNewName->setCursorPosition(0);
}
bool TKyxPascalIRScopeForm::PlainText() const { return FPlainText->isChecked(); }
void TKyxPascalIRScopeForm::SetPlainText(bool Value) { FPlainText->setChecked(Value); }

TPascalMemberRenameScope TKyxPascalIRScopeForm::RenameScope() const {
  if (FModuleRadio->isChecked()) return mrsModule;
  if (FClassRadio->isChecked()) return mrsClass;
  return mrsNone;
}

void TKyxPascalIRScopeForm::SetRenameScope(TPascalMemberRenameScope Value) {
  // Neither radio is checked for no scope: the exclusive pair cannot be cleared otherwise.
  for (QRadioButton* radio : {FClassRadio, FModuleRadio}) {
    radio->setAutoExclusive(false);
    radio->setChecked(false);
  }
  // Both radios are clear at this point, so mrsNone passes both tests and leaves the pair
  // unchecked.
  if (Value == mrsClass) FClassRadio->setChecked(true);
  if (Value == mrsModule) FModuleRadio->setChecked(true);
  // Exclusivity has to come back on, or the user could check both radios, and RenameScope would
  // then report mrsModule because it tests that one first.
  for (QRadioButton* radio : {FClassRadio, FModuleRadio}) radio->setAutoExclusive(true);
}

// --- the editor --------------------------------------------------------------------------------

namespace {

TRenameScopeData* RenameScopeDataOf(TEditable* Part) {
  auto* data = dynamic_cast<TRenameScopeData*>(Part);
  // The cast also yields null for a null Part, so that raises the same exception.
  if (!data) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
  return data;
}

}  // namespace

// FData points to the same object as Part, seen as its own class, so the dialog's answer lands
// directly in the edited data.
TRenameScopeEditor::TRenameScopeEditor(TEditable* Part) : TKvEditor(Part), FData(RenameScopeDataOf(Part)) {}

bool TRenameScopeEditor::Execute() { return TKyxPascalIRScopeForm::Execute(*FData); }

// Without an editor factory, both this and the matching finalize do nothing.
void InitializeKyxPascalIRScopeForm() {
  if (EditorFactory) EditorFactory->RegisterEditor(EditorClassOf<TRenameScopeEditor>());
}

void FinalizeKyxPascalIRScopeForm() {
  if (EditorFactory) EditorFactory->UnregisterEditor(EditorClassOf<TRenameScopeEditor>());
}

}  // namespace kyx
