/*
 * Lets the user edit one TLocalVarData record in a modal dialog shared by all calls. A call
 * arrives through _EditLocalVarData, which has SetLocalVar copy the record into FLocalVar and the
 * controls, runs Execute, and copies the record back only on OK. Closing goes through done, where
 * CheckClose can refuse an OK and keep the dialog open. FLocalVar also supplies the language and
 * options that the event handlers read while the dialog is up. The declaration style lives apart
 * from the record in FVariableScope, so it carries over from one use to the next.
 */
#include "IDEExplorer/Editors/Kyx.LocalVarEditor.Form.h"

#include "Controls/KindBtns.h"
#include "Controls/TypeSelFrm.h"
#include "Editing/KyxCreationalWizards.h"
#include "Engine/CodePreferences.h"
#include "Engine/IdentValidators.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/Editors/Kyx.EditorActions.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "World/AppExceptions.h"
#include "World/DataTyp.h"
#include "World/FormStates.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kyx {

namespace {

// These strings must match the Q_PROPERTY names in the class declaration; FormCreate reads and
// done writes the values under them.
const QStringList& KeptProperties() {
  static const QStringList names{QStringLiteral("ReplaceAllExpressions"), QStringLiteral("VariableScope")};
  return names;
}

// QPointer turns null by itself when the form is destroyed, so KvLocalVarEditorForm then builds a
// new one instead of returning a dangling pointer.
QPointer<TKvLocalVarEditorForm>& SharedForm() {
  static QPointer<TKvLocalVarEditorForm> form;
  return form;
}

// Records may carry lanUndefined; lookups, validators and preferences here are asked for a
// definite language, so it counts as Pascal.
TSourceLanguageKind Resolved(TSourceLanguageKind Language) {
  return Language == lanUndefined ? lanPascal : Language;
}

}  // namespace

TKvLocalVarEditorForm::TKvLocalVarEditorForm(QWidget* AOwner) : TFormEx(AOwner) {
  setObjectName(QStringLiteral("KvLocalVarEditorForm"));
  setWindowTitle(QStringLiteral("Edit Local Var"));
  FActionList = new TActionList(this);
  const auto newAction = [this](const char* Name, const char* Caption) {
    auto* action = new TAction(FActionList);
    action->setObjectName(QString::fromLatin1(Name));
    action->SetCaption(QString::fromLatin1(Caption));
    action->SetGroupIndex(1);
    return action;
  };
  FActLocalVar = newAction("actLocalVar", "&Local var");
  FActInlineVar = newAction("actInlineVar", "Inline &var");
  FActInlineConst = newAction("actInlineConst", "Inline &const");

  FNameLabel = new QLabel(QStringLiteral("&Name"), this);
  FNameEdit = new QComboBox(this);
  FNameEdit->setObjectName(QStringLiteral("NameEdit"));
  FNameEdit->setEditable(true);
  FNameEdit->setInsertPolicy(QComboBox::NoInsert);
  FNameLabel->setBuddy(FNameEdit);
  FTypeLabel = new QLabel(QStringLiteral("&Type name"), this);
  FTypeSelector = new TTypeNameEdit(this);
  FTypeSelector->setObjectName(QStringLiteral("FTypeSelector"));
  FTypeLabel->setBuddy(FTypeSelector);
  auto* scopeGroup = new QWidget(this);
  FLocalVarButton = new QRadioButton(scopeGroup);
  FLocalVarButton->setObjectName(QStringLiteral("LocalVarButton"));
  FInlineVarButton = new QRadioButton(scopeGroup);
  FInlineVarButton->setObjectName(QStringLiteral("InlineVarButton"));
  FInlineConstButton = new QRadioButton(scopeGroup);
  FInlineConstButton->setObjectName(QStringLiteral("InlineConstButton"));
  // UpdateScopeActions decides which style is checked. Qt refuses to uncheck the checked button of
  // an auto-exclusive set, which would get in the way when the old style is cleared before the new
  // one is set.
  for (QRadioButton* b : {FLocalVarButton, FInlineVarButton, FInlineConstButton}) b->setAutoExclusive(false);
  auto* scopeLayout = new QHBoxLayout(scopeGroup);
  scopeLayout->setContentsMargins(0, 0, 0, 0);
  scopeLayout->addWidget(FLocalVarButton);
  scopeLayout->addWidget(FInlineVarButton);
  scopeLayout->addWidget(FInlineConstButton);
  scopeLayout->addStretch(1);
  FInitializerBox = new QCheckBox(QStringLiteral("&Initialize"), this);
  FInitializerBox->setObjectName(QStringLiteral("InitializerBox"));
  FInitializerEdit = new QLineEdit(this);
  FInitializerEdit->setObjectName(QStringLiteral("InitializerEdit"));
  FReplaceAllExpressionsBox = new QCheckBox(QStringLiteral("&Replace all occurences (RUNTIME)"), this);
  FReplaceAllExpressionsBox->setObjectName(QStringLiteral("ReplaceAllExpressionsBox"));
  FOKBtn = new TKindButton(this);
  FOKBtn->setObjectName(QStringLiteral("OKBtn"));
  FOKBtn->SetKind(bkOK);
  FCancelBtn = new TKindButton(this);
  FCancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  FCancelBtn->SetKind(bkCancel);

  auto* grid = new QGridLayout;
  grid->addWidget(FNameLabel, 0, 0);
  grid->addWidget(FNameEdit, 0, 1);
  grid->addWidget(FTypeLabel, 1, 0);
  grid->addWidget(FTypeSelector, 1, 1);
  grid->addWidget(scopeGroup, 2, 1);
  grid->addWidget(FInitializerBox, 3, 0);
  grid->addWidget(FInitializerEdit, 3, 1);
  grid->addWidget(FReplaceAllExpressionsBox, 4, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(FOKBtn);
  buttons->addWidget(FCancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch(1);
  layout->addLayout(buttons);
  setTabOrder(FNameEdit, FTypeSelector);
  resize(420, 200);

  LinkButtonToAction(FLocalVarButton, FActLocalVar);
  LinkButtonToAction(FInlineVarButton, FActInlineVar);
  LinkButtonToAction(FInlineConstButton, FActInlineConst);
  FActLocalVar->OnExecute = [this](TObject*) { SetVariableScope(TLocalVarEditScope::Local); };
  FActInlineVar->OnExecute = [this](TObject*) { SetVariableScope(TLocalVarEditScope::InlineVar); };
  FActInlineConst->OnExecute = [this](TObject*) { SetVariableScope(TLocalVarEditScope::InlineConst); };
  // The clicked signal comes from user clicks and not from setChecked, so code that changes the
  // box itself has to call InitializerChange, as SetLocalVar does.
  QObject::connect(FInitializerBox, &QCheckBox::clicked, this, [this] { InitializerChange(); });
  QObject::connect(FReplaceAllExpressionsBox, &QCheckBox::clicked, this, [this] { InitializerChange(); });
  QObject::connect(FNameEdit, &QComboBox::editTextChanged, this, [this] { NameEditChange(); });

  InitLocalVarData(QString(), FLocalVar, lanPascal, lemEditVar);
  FTypeSelector->SetLanguage(lanPascal);
  FTypeSelector->OnGetUserTypeName = [this](QString& TypeName) { TypeName = GetUserTypeName(); };
}

TKvLocalVarEditorForm::~TKvLocalVarEditorForm() = default;

// Needed once per created form. The closing UpdateScopeActions brings the buttons in line even
// when no scope was stored.
void TKvLocalVarEditorForm::FormCreate() {
  FormStateStore().GetFormState(this, QStringLiteral("TKvLocalVarEditorForm"));
  FormStateStore().ReadCustomProperties(this, KeptProperties(), QStringLiteral("TKvLocalVarEditorForm"));
  UpdateScopeActions();
}

// FVariableScope itself stays untouched, so an inline choice survives work in an older language
// mode and applies again once the mode allows it.
TLocalVarEditScope TKvLocalVarEditorForm::EffectiveScope() const {
  return DelphiLanguageMode.load() >= dlmDelphi10_3Win32 ? FVariableScope : TLocalVarEditScope::Local;
}

void TKvLocalVarEditorForm::SetVariableScope(TLocalVarEditScope Value) {
  FVariableScope = Value;
  UpdateScopeActions();
}

// The number comes from stored state and may be out of range: -1, or anything above InlineConst,
// becomes 0 before the cast.
void TKvLocalVarEditorForm::SetVariableScopeValue(int Value) {
  if (Value < 0 || Value > int(TLocalVarEditScope::InlineConst)) Value = 0;
  SetVariableScope(TLocalVarEditScope(Value));
}

// Has to run after each change of FVariableScope, and again when a record is loaded, because the
// language mode may have changed since the shared form was last used.
void TKvLocalVarEditorForm::UpdateScopeActions() {
  const bool inlineModes = DelphiLanguageMode.load() >= dlmDelphi10_3Win32;
  FActInlineVar->SetEnabled(inlineModes);
  FActInlineConst->SetEnabled(inlineModes);
  const TLocalVarEditScope effective = EffectiveScope();
  FActLocalVar->SetChecked(effective == TLocalVarEditScope::Local);
  FActInlineVar->SetChecked(effective == TLocalVarEditScope::InlineVar);
  FActInlineConst->SetChecked(effective == TLocalVarEditScope::InlineConst);
}

// FLocalVar is replaced first because InitializerChange and GetUserTypeName take the language from
// it. An unsupported edit mode, or an initializer combined with replaced expressions, raises
// EInvalidOperation. The record's Scope is not loaded; the last chosen style stays.
void TKvLocalVarEditorForm::SetLocalVar(const TLocalVarData& Value) {
  FLocalVar = Value;
  const TSourceLanguageKind language = Resolved(Value.Language);
  FTypeSelector->SetLanguage(language);
  FTypeSelector->BeforeShowing();
  {
    // Clearing and refilling the box would otherwise emit editTextChanged and run NameEditChange
    // on half-loaded contents.
    const QSignalBlocker blocker(FNameEdit);
    FNameEdit->clear();
    TStrings& lookup = LocalVarLookUp(language);
    for (int i = 0; i < lookup.Count(); ++i) FNameEdit->addItem(lookup.Names(i));
    FNameEdit->setEditText(Value.Name);
  }
  SetDataName(Value.DataName);
  switch (Value.EditMode) {
    case lemAddVar:
      setWindowTitle(QStringLiteral("Add local variable"));
      break;
    case lemEditVar:
      setWindowTitle(QStringLiteral("Edit local variable"));
      break;
    case lemExplainingVar:
      setWindowTitle(QStringLiteral("Add Explaining variable"));
      break;
    default:
      throw EInvalidOperation(QStringLiteral("The local variable dialog does not edit parameters"));
  }
  const bool replace = Value.Options.Contains(lvoReplaceExpressions);
  if (replace && Value.Options.Contains(lvoInitializer))
    throw EInvalidOperation(QStringLiteral("An initializer and replaced expressions do not go together"));
  FReplaceAllExpressionsBox->setVisible(replace);
  FInitializerBox->setVisible(!replace);
  FInitializerEdit->setVisible(!replace);
  if (replace) {
    // With a single occurrence there is nothing to choose. A count of 3 leaves the box enabled and
    // checked as the record asks; a count of 1 disables and unchecks it, and Execute then returns
    // false for the flag.
    FReplaceAllExpressionsBox->setEnabled(Value.ExpressionCount > 1);
    FReplaceAllExpressionsBox->setText(
        QStringLiteral("&Replace all occurences (%1) of the selected expression with the local variable.")
            .arg(Value.ExpressionCount));
    FReplaceAllExpressionsBox->setChecked(Value.ReplaceAllExpressions && FReplaceAllExpressionsBox->isEnabled());
  }
  FInitializerBox->setEnabled(Value.Options.Contains(lvoInitializer));
  // The form is reused, so the box starts unchecked and InitializerChange then clears and disables
  // the edit, dropping text from the previous use.
  FInitializerBox->setChecked(false);
  InitializerChange();
  UpdateScopeActions();
}

void TKvLocalVarEditorForm::InitializerChange() {
  const bool checked = FInitializerBox->isChecked();
  // Must be read before setEnabled below: it tells a box that was just ticked, which gets proposed
  // code, from one already ticked, whose non-empty text is kept.
  const bool wasEnabled = FInitializerEdit->isEnabled();
  FInitializerEdit->setEnabled(checked);
  if (!checked) {
    FInitializerEdit->clear();
  } else if (!wasEnabled || FInitializerEdit->text().isEmpty()) {
    // The proposal is built from the name and type as they stand now; editing the name later does
    // not refresh it.
    FInitializerEdit->setText(TKyxCreationalWizard::MemberConstructionCode(Resolved(FLocalVar.Language),
                                                                            LocalVarName().trimmed(), DataName().trimmed()));
  }
}

// Typing a colon after the name jumps to the type, as in a Pascal declaration: "Count:" becomes
// "Count" and the type wizard opens.
void TKvLocalVarEditorForm::NameEditChange() {
  // Text set by code while the focus is elsewhere must not open the wizard.
  if (!FNameEdit->hasFocus()) return;
  const QString text = FNameEdit->currentText().trimmed();
  if (!text.endsWith(u':')) return;
  // This emits editTextChanged again; the nested call finds no trailing colon in "Count" and
  // returns.
  FNameEdit->setEditText(text.chopped(1).trimmed());
  FTypeSelector->InvokeWizard();
}

QString TKvLocalVarEditorForm::GetUserTypeName() const {
  const TSourceLanguageKind language = Resolved(FLocalVar.Language);
  const QString name = LocalVarName().trimmed();
  const QString known = LocalVarLookUp(language).Values(name);
  if (!name.isEmpty() && !known.isEmpty()) return known;
  QString hungarian;
  if (!name.isEmpty() && HungarianTypeLookup(language, name, hungarian)) return hungarian;
  QString base = name;
  // An empty name has no first letter to raise.
  if (!base.isEmpty() && base[0] >= u'a' && base[0] <= u'z' && Preferences(language)->StateFieldCase() == sfcCamelCase)
    base[0] = base[0].toUpper();
  // With a class prefix of "T" and camel case state fields, "customer" gives "TCustomer"; in
  // another case style it gives "Tcustomer". An empty name gives the prefix alone.
  return Preferences(language)->ClassPrefix() + base;
}

void TKvLocalVarEditorForm::DoShow() {
  TFormEx::DoShow();
  if (FNameEdit->isEnabled() && FNameEdit->isVisible()) {
    if (FLocalVar.Options.Contains(lvoSelectType) && !LocalVarName().trimmed().isEmpty())
      FTypeSelector->setFocus();
    else
      FNameEdit->setFocus();
  } else {
    FTypeSelector->setFocus();
  }
}

// Returns normally only when the input may be taken; every refusal leaves early, which done
// recognises by its unset flag. The trimmed texts are written back to the controls because Execute
// reads its results from there.
void TKvLocalVarEditorForm::CheckClose() {
  FNameEdit->setEditText(LocalVarName().trimmed());
  SetDataName(DataName().trimmed());
  FInitializerEdit->setText(FInitializerEdit->text().trimmed());
  if (LocalVarName().isEmpty() || DataName().isEmpty()) throw EKvToolsException(QString::fromLatin1(SNameAndTypeRequired));
  if (FInitializerBox->isChecked() && FInitializerEdit->text().isEmpty())
    throw EKvToolsException(QString::fromLatin1(SInitializerRequired));
  // A list such as "a, b" is checked name by name, each trimmed for the check only; the text keeps
  // its inner space.
  const QStringList parts = LocalVarName().split(u',');
  const std::shared_ptr<TIdentifierValidator> validator =
      TSourceLanguage::Instance(Resolved(FLocalVar.Language))->IdentValidator();
  bool valid = !parts.isEmpty();
  for (const QString& part : parts)
    if (!validator->IsValidMemberName(ckVar, part.trimmed())) valid = false;
  // Doubtful names are not refused outright: the user may accept them, and only declining stops
  // the close.
  if (!valid &&
      !TMessageDlg::ConfirmOKCancel(nullptr, QStringLiteral("Variable name list does not seem to be valid:\r\n%1\r\nAccept anyway?")
                                              .arg(LocalVarName())))
    Abort();
}

void TKvLocalVarEditorForm::done(int Result) {
  if (Result == mrOk) {
    bool accepted = false;
    // The flag is set after CheckClose returns, so a failure handled by GuardedCall leaves it
    // false.
    GuardedCall([&] {
      CheckClose();
      accepted = true;
    });
    if (!accepted) {
      // Without this the refused mrOk would stay as the modal result while the dialog remains
      // open.
      SetModalResult(mrNone);
      return;
    }
  }
  // Bounds are saved only from a normal window, not a maximized or minimized one. The kept
  // properties below are written on Cancel too, and each save is guarded separately so that one
  // failing does not skip the other or the close.
  if (windowState() == Qt::WindowNoState)
    GuardedCall([this] { FormStateStore().SaveFormState(this, QStringLiteral("TKvLocalVarEditorForm")); });
  GuardedCall([this] { FormStateStore().WriteCustomProperties(this, KeptProperties(), QStringLiteral("TKvLocalVarEditorForm")); });
  TFormEx::done(Result);
}

bool TKvLocalVarEditorForm::Execute() {
  const int result = exec();
  // The same form is shown again later and must not start with the old result.
  SetModalResult(mrNone);
  if (result != mrOk) return false;
  const TSourceLanguageKind language = Resolved(FLocalVar.Language);
  // The record and the histories change only past this point, so Cancel leaves both as they were.
  FLocalVar.Name = LocalVarName();
  FLocalVar.DataName = DataName();
  FLocalVar.Initializer = FInitializerBox->isChecked() ? Initializer() : QString();
  FLocalVar.ReplaceAllExpressions = FReplaceAllExpressionsBox->isChecked() && FReplaceAllExpressionsBox->isEnabled();
  FLocalVar.Scope = EffectiveScope();
  FTypeSelector->AddTypeToHistory();
  AddToLocalVarLookup(FLocalVar.Name, FLocalVar.DataName, language);
  return true;
}

QString TKvLocalVarEditorForm::LocalVarName() const { return FNameEdit->currentText(); }
void TKvLocalVarEditorForm::SetLocalVarName(const QString& Value) { FNameEdit->setEditText(Value); }
QString TKvLocalVarEditorForm::DataName() const { return FTypeSelector->TypeName(); }
void TKvLocalVarEditorForm::SetDataName(const QString& Value) { FTypeSelector->SetTypeName(Value); }
QString TKvLocalVarEditorForm::Initializer() const { return FInitializerEdit->text(); }
void TKvLocalVarEditorForm::SetInitializer(const QString& Value) { FInitializerEdit->setText(Value); }
bool TKvLocalVarEditorForm::ReplaceAllExpressions() const { return FReplaceAllExpressionsBox->isChecked(); }
void TKvLocalVarEditorForm::SetReplaceAllExpressions(bool Value) { FReplaceAllExpressionsBox->setChecked(Value); }

TKvLocalVarEditorForm* KvLocalVarEditorForm() {
  QPointer<TKvLocalVarEditorForm>& form = SharedForm();
  if (!form) {
    // The pointer is stored before FormCreate runs, and the stored state is read only for a new
    // form, not on each use.
    form = TBaseForm::Create<TKvLocalVarEditorForm>();
    form->FormCreate();
  }
  return form;
}

bool _EditLocalVarData(TLocalVarData& Value) {
  TKvLocalVarEditorForm* form = KvLocalVarEditorForm();
  form->SetLocalVar(Value);
  if (!form->Execute()) return false;
  Value = form->LocalVar();
  return true;
}

void InitializeLocalVarEditorForm() { EditLocalVarDataHook = &_EditLocalVarData; }

// The hook goes first, so no call through it can create the form again after it is deleted.
// Deleting is harmless when the dialog was never used, since the pointer is then null.
void FinalizeLocalVarEditorForm() {
  EditLocalVarDataHook = nullptr;
  delete SharedForm().data();
  SharedForm() = nullptr;
}

}  // namespace kyx
