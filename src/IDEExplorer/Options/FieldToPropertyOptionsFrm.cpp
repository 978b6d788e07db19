/*
 * Asks how fields are to be turned into properties and remembers the answers as defaults on
 * request. Execute drives one run: the constructor builds the controls and loads the stored
 * defaults, SetClassContext fits the dialog to the language and class at hand, and GetOptions
 * reads the controls back after it closes. The FDefault members hold the remembered values apart
 * from what the controls show, so a choice made for one conversion does not become a default
 * unless "Make default" is checked. When the dialog closes, done stores the state. The engine
 * calls in through a hook that is set at start-up and cleared at shut-down.
 */
#include "IDEExplorer/Options/FieldToPropertyOptionsFrm.h"

#include "Controls/KindBtns.h"
#include "Controls/KvHintImages.h"
#include "Controls/VisibilitySelectors.h"
#include "Editing/ModuleEditors.Items.h"
#include "Engine/Classifiers.h"
#include "Engine/CodeModelTypeInfo.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/AppExceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

namespace kyx {

namespace {

const char* const FieldVisibilityHintFormat =
    "@Field visibility|The default field visibility is taken from \"state field visibility\" as defined on\\N\\L%s";
const char* const NewEntitiesPath = "Kyx | Properties | [Language] | New Entities";

// Fills Radios so that the access value is the index, which needs rwNone, rwField and rwMethod to
// be 0, 1 and 2. Each group box is the parent of its own three buttons, and Qt makes radio buttons
// with the same parent exclusive, so the read and write choices do not affect each other.
QGroupBox* NewAccessGroup(QWidget* Parent, const QString& Title, const char* NamePrefix, QRadioButton* (&Radios)[3]) {
  auto* group = new QGroupBox(Title, Parent);
  auto* layout = new QVBoxLayout(group);
  const char* captions[3] = {"None", "Field", "Method"};
  const char* names[3] = {"None", "Field", "Method"};
  for (int access = rwNone; access <= rwMethod; ++access) {
    auto* radio = new QRadioButton(QString::fromLatin1(captions[access]), group);
    radio->setObjectName(QString::fromLatin1(NamePrefix) + QString::fromLatin1(names[access]));
    layout->addWidget(radio);
    Radios[access] = radio;
  }
  return group;
}

// Accesses are stored by name, not number. AccessFromName reads them back through the same type
// info, so the two must stay a pair.
QString AccessName(TRWAccess Access) { return RWAccessExTypeInfo().NameOf(Access); }

// Falls back to Default when the entry is absent, when its text names no known access, or when the
// access has no radio button here. A stored rwMethod comes back as rwMethod, a stored rwCustom as
// Default.
TRWAccess AccessFromName(const TDictionary& Dictionary, const QString& Name, TRWAccess Default) {
  int ordinal = Default;
  if (!Dictionary.ContainsName(Name) || !RWAccessExTypeInfo().FindOrdinal(Dictionary.Values(Name), ordinal))
    return Default;
  // A stored rwCustom is no access of the dialog's own.
  return ordinal >= rwNone && ordinal <= rwMethod ? static_cast<TRWAccess>(ordinal) : Default;
}

}  // namespace

TFieldToPropertyOptionsForm::TFieldToPropertyOptionsForm(QWidget* AOwner)
    : TWizardDialog(AOwner),
      FPropertyVisibility(new QComboBox(this)),
      FFieldVisibility(new QComboBox(this)),
      FFieldVisibilityHint(new TKvHintImage(this)),
      FRedivedErivivo(new QCheckBox(QStringLiteral("&Intelli Replace renamed Field(s)"), this)),
      FMakeDefault(new QCheckBox(QStringLiteral("&Make default"), this)) {
  setWindowTitle(QStringLiteral("Convert Field(s) to Property"));
  setObjectName(QStringLiteral("FieldToPropertyOptionsForm"));
  QGroupBox* readGroup = NewAccessGroup(this, QStringLiteral("Read access"), "Read", FReadRadios);
  QGroupBox* writeGroup = NewAccessGroup(this, QStringLiteral("Write access"), "Write", FWriteRadios);
  // The user cannot choose "None" for reading. The button is still created so that the array keeps
  // its index for each access.
  FReadRadios[rwNone]->setEnabled(false);
  FPropertyVisibility->setObjectName(QStringLiteral("PropertyVisibility"));
  FFieldVisibility->setObjectName(QStringLiteral("FieldVisibility"));
  for (QComboBox* combo : {FPropertyVisibility, FFieldVisibility}) combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  FFieldVisibilityHint->setObjectName(QStringLiteral("FieldVisibilityHint"));
  FRedivedErivivo->setObjectName(QStringLiteral("RedivedErivivoBox"));
  FMakeDefault->setObjectName(QStringLiteral("MakeDefaultBox"));
  OKBtn()->setDefault(true);

  auto* visibilityGroup = new QGroupBox(QStringLiteral("Visibility"), this);
  auto* visibilityLayout = new QGridLayout(visibilityGroup);
  auto* propertyLabel = new QLabel(QStringLiteral("&Property"), visibilityGroup);
  propertyLabel->setBuddy(FPropertyVisibility);
  auto* fieldLabel = new QLabel(QStringLiteral("&Field"), visibilityGroup);
  fieldLabel->setBuddy(FFieldVisibility);
  visibilityLayout->addWidget(propertyLabel, 0, 0);
  visibilityLayout->addWidget(FPropertyVisibility, 0, 1);
  visibilityLayout->addWidget(fieldLabel, 1, 0);
  visibilityLayout->addWidget(FFieldVisibility, 1, 1);
  visibilityLayout->addWidget(FFieldVisibilityHint, 1, 2);
  visibilityLayout->setColumnStretch(1, 1);
  FFieldVisibilityHint->SetRefControl(FFieldVisibility);
  FFieldVisibilityHint->Loaded();

  auto* optionsGroup = new QGroupBox(QStringLiteral("Options"), this);
  auto* optionsLayout = new QVBoxLayout(optionsGroup);
  optionsLayout->addWidget(FRedivedErivivo);

  auto* accessRow = new QHBoxLayout;
  accessRow->addWidget(readGroup);
  accessRow->addWidget(writeGroup);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(accessRow);
  layout->addWidget(visibilityGroup);
  layout->addWidget(optionsGroup);
  layout->addStretch(1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(FMakeDefault);
  bottom->addStretch(1);
  bottom->addWidget(OKBtn());
  bottom->addWidget(CancelBtn());
  layout->addLayout(bottom);

  RestorePlacement(360, 330);
  // These values are set before the stored state is requested, so they remain in force when there
  // is none to load. The controls do not show the defaults until SetClassContext runs.
  FDefaultPascalReadAccess = rwField;
  FDefaultPascalWriteAccess = rwField;
  FDefaultIRField = false;
  FRedivedErivivo->setChecked(false);
  GuardedCall([this] { FormStateStore().GetCustomFormStateAsDictionary(this); });
  FFieldVisibilityHint->setToolTip(
      Format(QString::fromLatin1(FieldVisibilityHintFormat), {QString::fromLatin1(NewEntitiesPath)}));
}

TFieldToPropertyOptionsForm::~TFieldToPropertyOptionsForm() = default;

bool TFieldToPropertyOptionsForm::Execute(TFieldToPropertyOptions& Options) {
  std::unique_ptr<TFieldToPropertyOptionsForm> form(TBaseForm::Create<TFieldToPropertyOptionsForm>());
  // Has to precede exec, because it moves the loaded defaults and the caller's visibilities into
  // the controls.
  form->SetClassContext(Options);
  const bool accepted = form->exec() == mrOk;
  // The form is still alive here, as the unique_ptr holds it until the function returns, so its
  // controls can be read although the dialog is closed.
  form->GetOptions(Options);
  return accepted;
}

TVisibilityEnhancer* TFieldToPropertyOptionsForm::PropVisibilityEnhancer() {
  // Created on first use, normally by SetClassContext. Code that must not create it, such as the
  // const GetOptions, tests the pointer instead.
  if (!FPropVisibilityEnhancer) FPropVisibilityEnhancer = new TVisibilityEnhancer(FPropertyVisibility);
  return FPropVisibilityEnhancer;
}

TVisibilityEnhancer* TFieldToPropertyOptionsForm::FieldVisibilityEnhancer() {
  if (!FFieldVisibilityEnhancer) FFieldVisibilityEnhancer = new TVisibilityEnhancer(FFieldVisibility);
  return FFieldVisibilityEnhancer;
}

void TFieldToPropertyOptionsForm::SetClassContext(const TFieldToPropertyOptions& Options) {
  // Kept for GetCustomFormStateAsDictionary, which updates the access defaults for Pascal only.
  FLanguageKind = Options.Language;
  TSourceLanguage* language = TSourceLanguage::Instance(Options.Language);
  // A language without an instance falls back to the default one. If no classifier is found
  // either, the set of enabled visibilities is left as it is.
  if (!language) language = DefaultLanguage;
  const TClassifierKind* classifier = language ? language->ClassifierKind(Options.BaseClassKind) : nullptr;
  for (TVisibilityEnhancer* enhancer : {PropVisibilityEnhancer(), FieldVisibilityEnhancer()}) {
    enhancer->SetLanguage(language);
    if (classifier) enhancer->SetEnabledVisibilities(classifier->SupportedVisibilities());
  }
  // Language and supported visibilities are set on both enhancers before a visibility is selected.
  PropVisibilityEnhancer()->SetVisibility(Options.PropertyVisibility);
  FieldVisibilityEnhancer()->SetVisibility(Options.FieldVisibility);
  FReadRadios[rwField]->setEnabled(true);
  FWriteRadios[rwField]->setEnabled(true);
  SelectAccess(FReadRadios, FDefaultPascalReadAccess);
  SelectAccess(FWriteRadios, FDefaultPascalWriteAccess);
  // This can check the box but never clears it. The unchecked start comes from the constructor, so
  // a form that is given a second context keeps an earlier check mark.
  if (FDefaultIRField) FRedivedErivivo->setChecked(true);
}

void TFieldToPropertyOptionsForm::GetOptions(TFieldToPropertyOptions& Options) const {
  Options.ReadAccess = ReadAccess();
  Options.WriteAccess = WriteAccess();
  Options.RedivedErivivoRenamedField = FRedivedErivivo->isChecked();
  // Without an enhancer, meaning that no context was set, the visibility already in Options stays
  // untouched.
  if (FPropVisibilityEnhancer) Options.PropertyVisibility = FPropVisibilityEnhancer->Visibility();
  if (FFieldVisibilityEnhancer) Options.FieldVisibility = FFieldVisibilityEnhancer->Visibility();
}

void TFieldToPropertyOptionsForm::SelectAccess(QRadioButton* const (&Radios)[3], TRWAccessEx Access) {
  // rwNone and rwCustom select "None".
  Radios[Access == rwField || Access == rwMethod ? Access : rwNone]->setChecked(true);
}

// With no button checked the result is rwNone, the same as for "None".
TRWAccess TFieldToPropertyOptionsForm::CheckedAccess(QRadioButton* const (&Radios)[3]) {
  if (Radios[rwField]->isChecked()) return rwField;
  if (Radios[rwMethod]->isChecked()) return rwMethod;
  return rwNone;
}

TRWAccess TFieldToPropertyOptionsForm::ReadAccess() const { return CheckedAccess(FReadRadios); }
TRWAccess TFieldToPropertyOptionsForm::WriteAccess() const { return CheckedAccess(FWriteRadios); }

// Changes the remembered defaults and not the controls. SetClassContext must run afterwards for
// the user to see them.
void TFieldToPropertyOptionsForm::SetCustomFormStateAsDictionary(TDictionary& Dictionary) {
  FDefaultPascalReadAccess = AccessFromName(Dictionary, QString::fromLatin1(PascalReadKey), rwField);
  FDefaultPascalWriteAccess = AccessFromName(Dictionary, QString::fromLatin1(PascalWriteKey), rwField);
  FDefaultIRField = Dictionary.AsBooleanDef(QString::fromLatin1(RedivedErivivoKey), true);
}

// Starts from an empty dictionary and writes all three entries each time, so an old default has to
// be written again to survive. With defaults Field and Field and "Method" chosen for writing, a
// Pascal run stores Field and Method if "Make default" is checked, and Field and Field if not. For
// another language, "Make default" updates the replace switch but leaves both accesses alone.
void TFieldToPropertyOptionsForm::GetCustomFormStateAsDictionary(TDictionary& Dictionary) {
  const bool makeDefault = FMakeDefault->isChecked();
  const bool pascalDefault = makeDefault && FLanguageKind == lanPascal;
  Dictionary.Clear();
  Dictionary.AddNameValue(QString::fromLatin1(PascalReadKey),
                          AccessName(pascalDefault ? ReadAccess() : FDefaultPascalReadAccess));
  Dictionary.AddNameValue(QString::fromLatin1(PascalWriteKey),
                          AccessName(pascalDefault ? WriteAccess() : FDefaultPascalWriteAccess));
  Dictionary.AddBoolean(QString::fromLatin1(RedivedErivivoKey), makeDefault ? FRedivedErivivo->isChecked() : FDefaultIRField);
}

void TFieldToPropertyOptionsForm::done(int Result) {
  // The base class goes first because it may refuse to close. A dialog still visible after OK was
  // refused, and nothing is stored until a later close. Cancel stores the state too, including new
  // defaults when "Make default" is checked.
  TWizardDialog::done(Result);
  if (isVisible() && Result == mrOk) return;  // the close check refused
  GuardedCall([this] { FormStateStore().SaveCustomStateAsDictionary(this); });
}

// A free function, so that its address can be assigned to the engine's hook.
bool GetFieldToPropertyOptions(TFieldToPropertyOptions& Options) { return TFieldToPropertyOptionsForm::Execute(Options); }

void InitializeFieldToPropertyOptionsForm() { FieldToPropertyOptionsHook = &GetFieldToPropertyOptions; }

// Emptied at shut-down so that the hook no longer points at the dialog.
void FinalizeFieldToPropertyOptionsForm() { FieldToPropertyOptionsHook = nullptr; }

}  // namespace kyx
