/*
 * Edits a method resolution clause, which maps an interface method to the class method that
 * implements it, in one form shared by all editors. Building an editor loads its clause into the
 * form; running the editor shows the dialog, writes the fields to the clause on OK and then drops
 * the form's references to it. Between those two steps the combos suggest interfaces, interface
 * methods and class methods, and choosing a known method also sets the procedure or function kind.
 * FMoveLock holds that automatic choice back while the code itself changes the texts.
 */
#include "WizardForms/ResClauseEdt.h"

#include "Controls/VisibilitySelectors.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/CodeItems.h"
#include "Engine/IdentValidators.h"
#include "Engine/MemberItems.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/RtlExceptions.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/Kyx.Exceptions.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <memory>

namespace kyx {

namespace {

// Holds the one form. The pointer starts empty, is filled by ResClauseEditorForm on first use and
// is emptied at shutdown.
std::unique_ptr<TKvResClauseEditorForm>& SharedForm() {
  static std::unique_ptr<TKvResClauseEditorForm> form;
  return form;
}

TDropDownFillCombo* NewCombo(QWidget* Parent, const char* Name) {
  auto* combo = new TDropDownFillCombo(Parent);
  combo->setObjectName(QString::fromLatin1(Name));
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setMinimumWidth(220);
  return combo;
}

// The text without the characters up to code 32.
QString WithoutBlanks(const QString& Text) {
  QString result;
  result.reserve(Text.size());
  for (const QChar c : Text)
    if (c.unicode() > 32) result.append(c);
  return result;
}

// Shows Text in Combo (without moving the list's selection).
void ShowText(QComboBox* Combo, const QString& Text) {
  // Skipping equal text avoids resetting the line edit, which would move the caret to the end.
  if (Combo->currentText() != Text) Combo->setEditText(Text);
}

// The kinds of methods that may implement an interface method.
constexpr TMethodKinds ImplementingKinds{mkProcedure, mkFunction, mkMethod};

}  // namespace

void TDropDownFillCombo::showPopup() {
  // Runs before the base call so that the list is already filled when Qt lays out the popup.
  // Without a callback the combo behaves like a plain one.
  if (OnDropDown) OnDropDown();
  QComboBox::showPopup();
}

TKvResClauseEditorForm::TKvResClauseEditorForm(QWidget* AOwner) : TWizardDialog(AOwner) {
  setWindowTitle(QStringLiteral("Method resolution clause"));
  FInterfaceCombo = NewCombo(this, "InterfaceCombo");
  FIntfMethodCombo = NewCombo(this, "IntfMethodCombo");
  // Filled on opening rather than in advance, because the methods depend on the interface name
  // typed at that moment.
  FIntfMethodCombo->OnDropDown = [this] { LoadIntfMethods(); };
  FImplMethodCombo = NewCombo(this, "ImplMethodCombo");
  FProcedureRadio = new QRadioButton(QStringLiteral("p&rocedure"), this);
  FProcedureRadio->setObjectName(QStringLiteral("ProcedureRadio"));
  FFunctionRadio = new QRadioButton(QStringLiteral("&function"), this);
  FFunctionRadio->setObjectName(QStringLiteral("FunctionRadio"));
  FVisibilityCombo = new QComboBox(this);
  FVisibilityCombo->setObjectName(QStringLiteral("VisibilityCombo"));
  FVisibilityPicker = new TVisibilityEnhancer(FVisibilityCombo);
  FVisibilityPicker->SetLanguage(TSourceLanguage::Instance(lanPascal));

  connect(FIntfMethodCombo, &QComboBox::textActivated, this, [this](const QString& Name) { IntfMethodChosen(Name); });
  // This signal also fires when code changes the text, unlike textActivated, which reports a
  // user's choice. That is why the handler needs FMoveLock.
  connect(FImplMethodCombo, &QComboBox::editTextChanged, this, [this](const QString& Name) { ImplMethodChanged(Name); });
  // clicked isn't emitted by setChecked, so SetMethodKind can update the radio buttons without
  // FMethodKind being overwritten here.
  connect(FProcedureRadio, &QRadioButton::clicked, this, [this] { FMethodKind = mkProcedure; });
  connect(FFunctionRadio, &QRadioButton::clicked, this, [this] { FMethodKind = mkFunction; });

  auto* intfGroup = new QGroupBox(QStringLiteral("Interface"), this);
  auto* intfFields = new QFormLayout(intfGroup);
  intfFields->addRow(QStringLiteral("&Name"), FInterfaceCombo);
  intfFields->addRow(QStringLiteral("&Method"), FIntfMethodCombo);
  auto* implGroup = new QGroupBox(QStringLiteral("Implemented by"), this);
  auto* implFields = new QFormLayout(implGroup);
  implFields->addRow(QStringLiteral("M&ethod"), FImplMethodCombo);
  auto* kindGroup = new QGroupBox(QStringLiteral("Method &kind"), this);
  auto* kindRow = new QHBoxLayout(kindGroup);
  kindRow->addWidget(FProcedureRadio);
  kindRow->addWidget(FFunctionRadio);
  kindRow->addStretch(1);
  auto* visibilityGroup = new QGroupBox(QStringLiteral("Placing Visibility"), this);
  auto* visibilityFields = new QFormLayout(visibilityGroup);
  visibilityFields->addRow(QStringLiteral("&Visibility"), FVisibilityCombo);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intfGroup);
  layout->addWidget(implGroup);
  layout->addWidget(kindGroup);
  layout->addWidget(visibilityGroup);
  layout->addStretch(1);
  AddButtonRow(layout);
  RestorePlacement(380, 380);
}

TKvResClauseEditorForm::~TKvResClauseEditorForm() = default;

// Passing null just detaches the form and leaves the controls as they are. Otherwise the clause's
// parent must be a class, and every field is filled again, since the form may still show an
// earlier clause.
void TKvResClauseEditorForm::SetResClause(TResClauseItem* Value) {
  FResClause = Value;
  FBaseClassRef = Value ? dynamic_cast<TClassItem*>(Value->ParentRef()) : nullptr;
  if (!Value) return;
  KYX_ASSERT(FBaseClassRef, "The resolution clause has no class");
  // Keeps the text changes below from looking up methods and setting the kind in place of the
  // clause's own.
  FMoveLock = true;
  setWindowTitle(QStringLiteral("Edit %1 Method Resolution Clause").arg(FBaseClassRef->Name()));
  LoadInterfaces();
  LoadImplMethods();
  // Removes the suggestions of an earlier clause; LoadIntfMethods fetches new ones when the list
  // is opened.
  FIntfMethodCombo->clear();
  QString intf;
  QString method;
  Value->SplitName(intf, method);
  ShowText(FInterfaceCombo, intf);
  ShowText(FIntfMethodCombo, method);
  ShowText(FImplMethodCombo, Value->ImplMethod());
  SetMethodKind(Value->MethodKind());
  TVisibilities allowed = FBaseClassRef->ClassifierKind()->SupportedVisibilities();
  // scAutomated isn't offered, so a clause that has it is shown with scDefault instead.
  allowed.Exclude(scAutomated);
  FVisibilityPicker->SetEnabledVisibilities(allowed);
  FVisibilityPicker->SetVisibility(Value->Visibility() == scAutomated ? scDefault : Value->Visibility());
  FMoveLock = false;
}

void TKvResClauseEditorForm::LoadInterfaces() {
  const TSourceLanguage* language = FBaseClassRef->Language();
  TStringList own;
  FBaseClassRef->GetInterfaces(own);
  TStringList known;
  TCodeItem::LoadClassesBuffered(known, TCodeItems{ckInterface, ckDispInterface}, lanPascal);
  QStringList names;
  // The first spelling wins: if the class lists IFoo and the language treats ifoo as the same
  // name, a known ifoo is left out. The search is linear for each name added.
  const auto add = [&](const QString& Name) {
    if (Name.isEmpty()) return;
    for (const QString& listed : names)
      if (language->SameText(listed, Name)) return;
    names.append(Name);
  };
  // The class's own interfaces go in first, so they head the list and the other known ones follow.
  for (int i = 0; i < own.Count(); ++i) add(own.Strings(i).trimmed());
  for (int i = 0; i < known.Count(); ++i) add(known.Strings(i));
  const QSignalBlocker blocker(FInterfaceCombo);
  FInterfaceCombo->clear();
  FInterfaceCombo->addItems(names);
  // Undoes Qt's automatic selection of the first added item, which also empties the text;
  // SetResClause fills it in afterwards.
  FInterfaceCombo->setCurrentIndex(-1);
}

void TKvResClauseEditorForm::LoadImplMethods() {
  QStringList names;
  for (int i = 0; i < FBaseClassRef->ChildCount(); ++i) {
    const auto* method = dynamic_cast<const TMethodItem*>(FBaseClassRef->Children(i));
    if (!method || method->Kind() != ckMethod || !ImplementingKinds.Contains(method->MethodKind())) continue;
    const TVisibility visibility = method->Visibility();
    // Skips whatever is ordered at or below scPrivate, but keeps scDefault wherever it stands in
    // that order.
    if (visibility != scDefault && visibility <= scPrivate) continue;
    // Names aren't compared with those already listed, so overloads can appear more than once.
    names.append(method->Name());
  }
  const QSignalBlocker blocker(FImplMethodCombo);
  FImplMethodCombo->clear();
  FImplMethodCombo->addItems(names);
  FImplMethodCombo->setCurrentIndex(-1);
}

void TKvResClauseEditorForm::LoadIntfMethods() {
  if (!FResClause) return;
  // Refilling the combo wipes its text, so what the user typed is saved here and put back at the
  // end, even when the interface isn't found and the list stays empty.
  const QString text = FIntfMethodCombo->currentText();
  QStringList names;
  if (const TClassItem* intf = FResClause->FindInterface(WithoutBlanks(FInterfaceCombo->currentText())))
    for (int i = 0; i < intf->ChildCount(); ++i)
      if (intf->Children(i)->Kind() == ckMethod) names.append(intf->Children(i)->Name());
  const QSignalBlocker blocker(FIntfMethodCombo);
  FIntfMethodCombo->clear();
  FIntfMethodCombo->addItems(names);
  FIntfMethodCombo->setCurrentIndex(-1);
  FIntfMethodCombo->setEditText(text);
}

void TKvResClauseEditorForm::SetMethodKind(TMethodKind Value) {
  // FMethodKind, not the radio buttons, is what Execute writes. With mkMethod the procedure button
  // is shown as checked, yet mkMethod is kept unless the user clicks a button or another method
  // sets the kind.
  FMethodKind = Value;
  FFunctionRadio->setChecked(Value == mkFunction);
  FProcedureRadio->setChecked(Value != mkFunction);
}

void TKvResClauseEditorForm::IntfMethodChosen(const QString& Name) {
  if (FMoveLock || !FResClause) return;
  // A name that isn't found leaves the kind as it was.
  if (const TMethodItem* method = FResClause->FindIntfMethod(WithoutBlanks(FInterfaceCombo->currentText()), Name))
    SetMethodKind(method->MethodKind());
}

void TKvResClauseEditorForm::ImplMethodChanged(const QString& Name) {
  if (FMoveLock || !FBaseClassRef) return;
  int index = -1;
  // This runs on every edit, so a half-typed name usually finds nothing and the kind stays until a
  // name matches a method of the class.
  if (FBaseClassRef->FindChild(WithoutBlanks(Name), TCodeItems{ckMethod}, index))
    if (const auto* method = dynamic_cast<const TMethodItem*>(FBaseClassRef->Children(index)))
      SetMethodKind(method->MethodKind());
}

bool TKvResClauseEditorForm::Execute() {
  if (!FResClause) return false;
  const bool ok = exec() == mrOk;
  if (ok) {
    // Joins the two parts with a dot: IFoo and Bar give IFoo.Bar.
    FResClause->SetName(
        QStringLiteral("%1.%2").arg(FInterfaceCombo->currentText(), FIntfMethodCombo->currentText()));
    FResClause->SetMethodKind(FMethodKind);
    FResClause->SetImplMethod(FImplMethodCombo->currentText());
    FResClause->SetVisibility(FVisibilityPicker->Visibility());
  }
  // Runs after OK and Cancel alike, so the shared form doesn't hold on to a clause that may be
  // deleted later. SetResClause is needed before the next run.
  Clear();
  return ok;
}

void TKvResClauseEditorForm::Clear() {
  FResClause = nullptr;
  FBaseClassRef = nullptr;
}

void TKvResClauseEditorForm::CheckClose() {
  if (!FResClause) return;
  // Putting the stripped texts back would otherwise trigger ImplMethodChanged and could replace a
  // kind the user picked by hand.
  FMoveLock = true;
  const QString impl = WithoutBlanks(FImplMethodCombo->currentText());
  const QString intf = WithoutBlanks(FInterfaceCombo->currentText());
  const QString method = WithoutBlanks(FIntfMethodCombo->currentText());
  // The stripped texts go back into the combos because Execute reads the names from there: "I Foo"
  // becomes IFoo.
  ShowText(FImplMethodCombo, impl);
  ShowText(FInterfaceCombo, intf);
  ShowText(FIntfMethodCombo, method);
  FMoveLock = false;
  TSourceLanguage::Instance(lanPascal)->IdentValidator()->CheckValidMemberName(ckMethod, impl);
  // The clause still has its old name at this point, so the check gets both the current and the
  // proposed one.
  FResClause->CheckNewName(FResClause->Name(), QStringLiteral("%1.%2").arg(intf, method));
}

void TKvResClauseEditorForm::DoShow() {
  TWizardDialog::DoShow();
  if (FInterfaceCombo->isEnabled()) FInterfaceCombo->setFocus();
}

// --- the editor and the shared form --------------------------------------------------------------

namespace {

TResClauseItem* ClauseOf(TEditable* Part) {
  auto* clause = dynamic_cast<TResClauseItem*>(Part);
  // A null part is refused in the same way, as dynamic_cast then yields null.
  if (!clause) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
  return clause;
}

}  // namespace

TResClauseEditor::TResClauseEditor(TEditable* Part) : TKvEditor(Part) {
  // Another class is refused before any form exists.
  TResClauseItem* clause = ClauseOf(Part);
  ResClauseEditorForm()->SetResClause(clause);
}

uint16_t TResClauseEditor::EditorType() { return etResClauseItem; }

// The form holds one clause at a time, so this edits the clause of the editor built last. A second
// call without a new editor returns false, because the first one cleared the clause.
bool TResClauseEditor::Execute() { return ResClauseEditorForm()->Execute(); }

TKvResClauseEditorForm* ResClauseEditorForm() {
  auto& form = SharedForm();
  if (!form) form.reset(TBaseForm::Create<TKvResClauseEditorForm>());
  return form.get();
}

// Answers without creating the form, which calling ResClauseEditorForm would do.
bool ResClauseEditorFormMade() { return SharedForm() != nullptr; }

void InitializeResClauseEditor() {
  if (EditorFactory) EditorFactory->RegisterEditor(EditorClassOf<TResClauseEditor>());
}

void FinalizeResClauseEditor() {
  if (EditorFactory) EditorFactory->UnregisterEditor(EditorClassOf<TResClauseEditor>());
  // Destroys the form now instead of leaving it to static destruction, when the QApplication that
  // widgets need may already be gone.
  SharedForm().reset();
}

}  // namespace kyx
