/*
 * Shows one property item in a set of controls that depend on each other, keeps them consistent
 * while the user edits, checks them and writes them back. After loading, the widgets themselves
 * hold the working state, and the small getters near the end read it from there. Methods ending in
 * Rule enable, disable or reset a control according to others; the Click and Change handlers run
 * the rules they affect, in an order that matters. ApplySettings does no checking, so Validate has
 * to run before it. The preset target at the end reads and drives the same controls through the
 * frame's public methods.
 */
#include "IDEExplorer/Editors/Kyx.PropertyEditor.Frame.h"

#include "Controls/CodeSnippetCombos.h"
#include "Controls/HistoryCombos.h"
#include "Controls/TypeSelFrm.h"
#include "Controls/VisibilitySelectors.h"
#include "Editing/EventInfos.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/CodePreferences.h"
#include "Engine/CodeSnippets.h"
#include "Engine/IdentValidators.h"
#include "Engine/MemberItems.h"
#include "Engine/ParamLists.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Dialogs.h"
#include "World/Dictionaries.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"
#include "World/KvStrUtils.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kyx {

namespace {

// This array and SBindings are parallel: the binding combos are filled from the captions, and the
// chosen index is then looked up in SBindings. Index 2, for example, shows "Abstract" and means
// bkAbstract. A new entry has to go into both at the same place, and the loops that count to 4
// have to follow.
const char* const SBindingCaptions[] = {"Non Virtual", "Virtual", "Abstract", "Override"};
const TBindingKind SBindings[] = {bkStatic, bkVirtual, bkAbstract, bkOverride};
constexpr char SGetterSnippetType[] = "property-getter";
constexpr char SSetterSnippetType[] = "property-setter";

// Drops each character with a code of 32 or less, wherever it stands, so inner spaces go as well
// as outer ones: "My Prop" becomes "MyProp". Validate relies on this to tidy pasted names.
QString RemoveControls(const QString& S) {
  QString result;
  for (QChar c : S)
    if (c.unicode() > 32) result += c;
  return result;
}

// Text made up only of spaces, tabs and line breaks counts as blank, just like an empty string.
bool IsBlank(const QString& S) { return RemoveControls(S).isEmpty(); }

QComboBox* NewCombo(QWidget* Parent, const char* Name, bool Editable) {
  auto* combo = new QComboBox(Parent);
  combo->setObjectName(QString::fromLatin1(Name));
  combo->setEditable(Editable);
  // NoInsert keeps Enter from adding the typed text to the list; the lists are filled by this
  // frame or by the histories.
  if (Editable) combo->setInsertPolicy(QComboBox::NoInsert);
  return combo;
}

QCheckBox* NewCheck(QWidget* Parent, const char* Name, const char* Caption) {
  auto* box = new QCheckBox(QString::fromUtf8(Caption), Parent);
  box->setObjectName(QString::fromLatin1(Name));
  return box;
}

// Returns true only for OK. Cancel, or closing the question in another way, counts as a refusal,
// and the callers in Validate then abort.
bool Ask(const QString& Text, TMsgDlgType Kind) {
  TQuestion question;
  question.DlgType = Kind;
  question.Buttons = TMsgDlgButtons{mbOK, mbCancel};
  question.DefaultButton = mbOK;
  return TQuestionDialogMessage::Execute(nullptr, Text, question).ModalResult == mrOk;
}

// Finds the combo index for a binding. A kind that SBindings does not list gives 0, so it is shown
// as "Non Virtual".
int BindingIndex(TBindingKind Value) {
  for (int i = 0; i < 4; ++i)
    if (SBindings[i] == Value) return i;
  return 0;
}

// Gives null while no snippet stores exist, so callers have to test the result before use.
TCodeSnippetStore* PascalSnippets() {
  return CodeSnippetStoresExist() ? &CodeSnippetStores().SnippetStore(lanPascal) : nullptr;
}

}  // namespace

// The refill has to happen before the base class opens the popup, otherwise the list would still
// show the items of the previous opening.
void TRefillComboBox::showPopup() {
  if (OnDropDown) OnDropDown();
  QComboBox::showPopup();
}

// The value is used as an index, so the order of the names has to follow TRWAccessEx; a value
// above rwCustom reads as "none". Presets store these words and compare against them on the way
// back, so changing one makes stored presets with the old word stop matching.
QString PropertyAccessName(TRWAccessEx Access) {
  static const char* const names[] = {"none", "field", "method", "custom"};
  return QString::fromLatin1(names[Access <= rwCustom ? Access : 0]);
}

// --- construction ----------------------------------------------------------------------------

TPropertyEditorFrame::TPropertyEditorFrame(QWidget* AParent) : TBaseEditorFrame(AParent) {
  setObjectName(QStringLiteral("TPropertyEditorFrame"));
  auto* pnlTop = new QWidget(this);
  FSignatureGroup = new QGroupBox(QStringLiteral("Signature"), pnlTop);
  FSignatureGroup->setObjectName(QStringLiteral("SignatureGroup"));
  FNameLabel = new QLabel(QStringLiteral("&Name"), FSignatureGroup);
  FNameLabel->setObjectName(QStringLiteral("NameLabel"));
  FNameEdit = new QLineEdit(FSignatureGroup);
  FNameEdit->setObjectName(QStringLiteral("NameEdit"));
  FNameLabel->setBuddy(FNameEdit);
  FTypeLabel = new QLabel(QStringLiteral("&Type"), FSignatureGroup);
  FTypeLabel->setObjectName(QStringLiteral("TypeLabel"));
  FTypeSelector = new TTypeNameEdit(FSignatureGroup);
  FTypeSelector->setObjectName(QStringLiteral("FTypeSelector"));
  FTypeLabel->setBuddy(FTypeSelector);
  FArrayBox = NewCheck(FSignatureGroup, "ArrayBox", "&array property");
  FArrayEdit = NewCombo(FSignatureGroup, "ArrayEdit", true);
  // The array edit starts disabled to match the unchecked array box; ArrayClick switches it from
  // then on.
  FArrayEdit->setEnabled(false);
  FDefaultArrayBox = NewCheck(FSignatureGroup, "DefaultArrayBox", "&Default array property");
  auto* sigLayout = new QGridLayout(FSignatureGroup);
  sigLayout->addWidget(FNameLabel, 0, 0);
  sigLayout->addWidget(FNameEdit, 0, 1);
  sigLayout->addWidget(FTypeLabel, 1, 0);
  sigLayout->addWidget(FTypeSelector, 1, 1);
  sigLayout->addWidget(FArrayBox, 2, 0);
  sigLayout->addWidget(FArrayEdit, 2, 1);
  sigLayout->addWidget(FDefaultArrayBox, 3, 1);
  sigLayout->setColumnStretch(1, 1);
  FVisibilitySelector = new QGroupBox(QStringLiteral("&Visibility"), pnlTop);
  FVisibilitySelector->setObjectName(QStringLiteral("VisibilitySelector"));
  auto* topLayout = new QHBoxLayout(pnlTop);
  topLayout->setContentsMargins(0, 0, 0, 0);
  topLayout->addWidget(FSignatureGroup, 3);
  topLayout->addWidget(FVisibilitySelector, 2);

  auto* pnlAccess = new QWidget(this);
  const char* const readCaptions[] = {"None", "&Field", "&Method", "&Custom"};
  const char* const writeCaptions[] = {"None", "Fi&eld", "Met&hod", "C&ustom"};
  const char* const readNames[] = {"ReadNoneRadio", "ReadFieldRadio", "ReadMethodRadio", "ReadCustomRadio"};
  const char* const writeNames[] = {"WriteNoneRadio", "WriteFieldRadio", "WriteMethodRadio", "WriteCustomRadio"};
  FReadAccessGroup = new QGroupBox(QStringLiteral("Read Access"), pnlAccess);
  FReadAccessGroup->setObjectName(QStringLiteral("ReadAccessGroup"));
  FWriteAccessGroup = new QGroupBox(QStringLiteral("Write Access"), pnlAccess);
  FWriteAccessGroup->setObjectName(QStringLiteral("WriteAccessGroup"));
  FReadSpecEdit = new TRefillComboBox(FReadAccessGroup);
  FReadSpecEdit->setObjectName(QStringLiteral("ReadSpecEdit"));
  FReadSpecEdit->setEditable(true);
  FReadSpecEdit->setInsertPolicy(QComboBox::NoInsert);
  FWriteSpecEdit = new TRefillComboBox(FWriteAccessGroup);
  FWriteSpecEdit->setObjectName(QStringLiteral("WriteSpecEdit"));
  FWriteSpecEdit->setEditable(true);
  FWriteSpecEdit->setInsertPolicy(QComboBox::NoInsert);
  auto* readGroup = new QButtonGroup(this);
  auto* writeGroup = new QButtonGroup(this);
  auto* readLayout = new QGridLayout(FReadAccessGroup);
  auto* writeLayout = new QGridLayout(FWriteAccessGroup);
  // Loop index, button id and TRWAccessEx value are the same number, which ReadAccess and
  // SetReadAccess depend on. The grid cell comes from the index too: 2 (method) goes to row 1,
  // column 0, and 3 (custom) to row 1, column 1.
  for (int i = 0; i < 4; ++i) {
    FReadRadios[i] = new QRadioButton(QString::fromLatin1(readCaptions[i]), FReadAccessGroup);
    FReadRadios[i]->setObjectName(QString::fromLatin1(readNames[i]));
    readGroup->addButton(FReadRadios[i], i);
    readLayout->addWidget(FReadRadios[i], i / 2, i % 2);
    FWriteRadios[i] = new QRadioButton(QString::fromLatin1(writeCaptions[i]), FWriteAccessGroup);
    FWriteRadios[i]->setObjectName(QString::fromLatin1(writeNames[i]));
    writeGroup->addButton(FWriteRadios[i], i);
    writeLayout->addWidget(FWriteRadios[i], i / 2, i % 2);
  }
  // Both sides start at none. The toggled signals are connected further down, so no handler runs
  // on the half-built frame.
  FReadRadios[rwNone]->setChecked(true);
  FWriteRadios[rwNone]->setChecked(true);
  readLayout->addWidget(FReadSpecEdit, 2, 0, 1, 2);
  writeLayout->addWidget(FWriteSpecEdit, 2, 0, 1, 2);

  FReadMethodGroup = new QGroupBox(QStringLiteral("Read Method"), pnlAccess);
  FReadMethodGroup->setObjectName(QStringLiteral("ReadMethodGroup"));
  FWriteMethodGroup = new QGroupBox(QStringLiteral("Write Method"), pnlAccess);
  FWriteMethodGroup->setObjectName(QStringLiteral("WriteMethodGroup"));
  FReadBindingCombo = NewCombo(FReadMethodGroup, "ReadBindingCombo", false);
  FReadBindingCombo->setToolTip(QStringLiteral("Method Binding"));
  FReadVisibilityCombo = NewCombo(FReadMethodGroup, "ReadVisibilityCombo", false);
  FReadVisibilityCombo->setToolTip(QStringLiteral("Method Visibility"));
  FReadCodeLbl = new QLabel(QStringLiteral("Read Code"), FReadMethodGroup);
  FReadCodeLbl->setObjectName(QStringLiteral("ReadCodeLbl"));
  FReadCodeLbl->setToolTip(QStringLiteral("Access code is only inserted in new access methods"));
  FGetterCombo = NewCombo(FReadMethodGroup, "GetterCombo", false);
  FReadCodeLbl->setBuddy(FGetterCombo);
  auto* rmLayout = new QGridLayout(FReadMethodGroup);
  rmLayout->addWidget(FReadBindingCombo, 0, 0);
  rmLayout->addWidget(FReadVisibilityCombo, 0, 1);
  rmLayout->addWidget(FReadCodeLbl, 1, 0);
  rmLayout->addWidget(FGetterCombo, 1, 1);
  FWriteBindingCombo = NewCombo(FWriteMethodGroup, "WriteBindingCombo", false);
  FWriteBindingCombo->setToolTip(QStringLiteral("Method Binding"));
  FWriteVisibilityCombo = NewCombo(FWriteMethodGroup, "WriteVisibilityCombo", false);
  FWriteVisibilityCombo->setToolTip(QStringLiteral("Method Visibility"));
  FWriteCodeLbl = new QLabel(QStringLiteral("Write Code"), FWriteMethodGroup);
  FWriteCodeLbl->setObjectName(QStringLiteral("WriteCodeLbl"));
  FWriteCodeLbl->setToolTip(QStringLiteral("Access code is only inserted in new access methods"));
  FSetterCombo = NewCombo(FWriteMethodGroup, "SetterCombo", false);
  FWriteCodeLbl->setBuddy(FSetterCombo);
  auto* label5 = new QLabel(QStringLiteral("&Write param name"), FWriteMethodGroup);
  FWriteParEdit = NewCombo(FWriteMethodGroup, "WriteParEdit", true);
  label5->setBuddy(FWriteParEdit);
  FConstParBox = NewCheck(FWriteMethodGroup, "ConstParBox", "const write par");
  FConstParBox->setEnabled(false);
  auto* wmLayout = new QGridLayout(FWriteMethodGroup);
  wmLayout->addWidget(FWriteBindingCombo, 0, 0);
  wmLayout->addWidget(FWriteVisibilityCombo, 0, 1);
  wmLayout->addWidget(FWriteCodeLbl, 1, 0);
  wmLayout->addWidget(FSetterCombo, 1, 1);
  wmLayout->addWidget(label5, 2, 0);
  wmLayout->addWidget(FWriteParEdit, 2, 1);
  wmLayout->addWidget(FConstParBox, 3, 1);
  for (int i = 0; i < 4; ++i) {
    FReadBindingCombo->addItem(QString::fromLatin1(SBindingCaptions[i]));
    FWriteBindingCombo->addItem(QString::fromLatin1(SBindingCaptions[i]));
  }

  FStateFieldGroup = new QGroupBox(QStringLiteral("Additional State Field"), pnlAccess);
  FStateFieldGroup->setObjectName(QStringLiteral("StateFieldGroup"));
  FStateFieldBox = NewCheck(FStateFieldGroup, "StateFieldBox", "Create and maintain additional &State Field");
  auto* sfLayout = new QVBoxLayout(FStateFieldGroup);
  sfLayout->addWidget(FStateFieldBox);
  auto* accessLayout = new QGridLayout(pnlAccess);
  accessLayout->setContentsMargins(0, 0, 0, 0);
  accessLayout->addWidget(FReadAccessGroup, 0, 0);
  accessLayout->addWidget(FWriteAccessGroup, 0, 1);
  accessLayout->addWidget(FReadMethodGroup, 1, 0);
  accessLayout->addWidget(FWriteMethodGroup, 1, 1);
  accessLayout->addWidget(FStateFieldGroup, 2, 0, 1, 2);

  FOptionsGroup = new QGroupBox(QStringLiteral("&General Options"), this);
  FOptionsGroup->setObjectName(QStringLiteral("OptionsGroup"));
  FIndexedBox = NewCheck(FOptionsGroup, "IndexedBox", "&Index property");
  FIndexedBox->setEnabled(false);
  FIndexEdit = new QLineEdit(FOptionsGroup);
  FIndexEdit->setObjectName(QStringLiteral("IndexEdit"));
  auto* dispIDLbl = new QLabel(QStringLiteral("DispID"), FOptionsGroup);
  FDispIDEdit = new QLineEdit(FOptionsGroup);
  FDispIDEdit->setObjectName(QStringLiteral("DispIDEdit"));
  FStoredBox = NewCheck(FOptionsGroup, "StoredBox", "Sto&red specifier");
  FStorageEdit = NewCombo(FOptionsGroup, "StorageEdit", true);
  auto* defaultLbl = new QLabel(QStringLiteral("Default"), FOptionsGroup);
  FDefaultSpecGroup = NewCombo(FOptionsGroup, "DefaultSpecGroup", false);
  FDefaultStrEdit = NewCombo(FOptionsGroup, "DefaultStrEdit", true);
  auto* implementsLbl = new QLabel(QStringLiteral("Implements"), FOptionsGroup);
  FImplementsEdit = NewCombo(FOptionsGroup, "ImplementsEdit", true);
  FOverrideBox = NewCheck(FOptionsGroup, "OverrideBox", "Property &Override");
  FStaticBox = NewCheck(FOptionsGroup, "StaticBox", "C&lass Property (Static)");
  FMulticastBox = NewCheck(FOptionsGroup, "MulticastBox", "Multicast Event");
  // The box is hidden, yet its check state stays meaningful: IsMulticastEvent reads it, and
  // loading sets it from the property.
  FMulticastBox->setVisible(false);
  auto* optLayout = new QGridLayout(FOptionsGroup);
  optLayout->addWidget(FIndexedBox, 0, 0);
  optLayout->addWidget(FIndexEdit, 0, 1);
  optLayout->addWidget(dispIDLbl, 0, 2);
  optLayout->addWidget(FDispIDEdit, 0, 3);
  optLayout->addWidget(FStoredBox, 1, 0);
  optLayout->addWidget(FStorageEdit, 1, 1);
  optLayout->addWidget(defaultLbl, 1, 2);
  optLayout->addWidget(FDefaultSpecGroup, 1, 3);
  optLayout->addWidget(FDefaultStrEdit, 2, 3);
  optLayout->addWidget(implementsLbl, 2, 0);
  optLayout->addWidget(FImplementsEdit, 2, 1);
  optLayout->addWidget(FOverrideBox, 3, 0);
  optLayout->addWidget(FStaticBox, 3, 1);
  optLayout->addWidget(FMulticastBox, 3, 2);
  optLayout->setColumnStretch(1, 1);
  optLayout->setColumnStretch(3, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(pnlTop);
  layout->addWidget(pnlAccess);
  layout->addWidget(FOptionsGroup);
  layout->addStretch(1);
  resize(515, 520);
  setTabOrder(FNameEdit, FTypeSelector);

  FVisibilityEnhancer = new TVisibilityEnhancer(FVisibilitySelector);
  FReadVisibilityEnhancer = new TVisibilityEnhancer(FReadVisibilityCombo);
  FWriteVisibilityEnhancer = new TVisibilityEnhancer(FWriteVisibilityCombo);
  // The dispatch id is tied to the automated visibility, so its edit has to follow each change of
  // the picker.
  FVisibilityEnhancer->OnItemIndexChanged = [this] { DispIDRule(); };

  for (int i = 0; i < 4; ++i) {
    // A switch toggles two radios, the one going off and the one going on. Reacting only to the
    // latter runs the change handler once per switch, at a time when the new radio is already
    // checked.
    QObject::connect(FReadRadios[i], &QRadioButton::toggled, this, [this](bool On) {
      if (On) ReadAccessChange();
    });
    QObject::connect(FWriteRadios[i], &QRadioButton::toggled, this, [this](bool On) {
      if (On) WriteAccessChange();
    });
  }
  QObject::connect(FArrayBox, &QCheckBox::toggled, this, [this] { ArrayClick(); });
  QObject::connect(FDefaultArrayBox, &QCheckBox::toggled, this, [this] { DefaultArrayClick(); });
  QObject::connect(FStateFieldBox, &QCheckBox::toggled, this, [this] { StateFieldClick(); });
  QObject::connect(FOverrideBox, &QCheckBox::toggled, this, [this] { OverrideClick(); });
  QObject::connect(FMulticastBox, &QCheckBox::toggled, this, [this] { MulticastClick(); });
  QObject::connect(FStaticBox, &QCheckBox::toggled, this, [this] { StaticClick(); });
  QObject::connect(FStoredBox, &QCheckBox::toggled, this, [this] { StoredClick(); });
  QObject::connect(FIndexedBox, &QCheckBox::toggled, this, [this] { IndexClick(); });
  QObject::connect(FNameEdit, &QLineEdit::textChanged, this, [this] { NameChange(); });
  // For these combos activated is used, which fires on a user's choice but not on setCurrentIndex.
  // Loading and the rules can therefore set an index without running the handler; code that needs
  // its effect, such as DefaultRule, calls the handler itself.
  QObject::connect(FReadBindingCombo, &QComboBox::activated, this, [this] { ReadBindingClick(); });
  QObject::connect(FWriteBindingCombo, &QComboBox::activated, this, [this] { WriteBindingClick(); });
  QObject::connect(FDefaultSpecGroup, &QComboBox::activated, this, [this] {
    DefaultClick();
  });
  QObject::connect(FDefaultStrEdit, &QComboBox::activated, this, [this] { Changed(); });
  // The candidates depend on the current type, array, index and multicast settings, so they are
  // worked out when the list is opened instead of being kept up to date.
  FReadSpecEdit->OnDropDown = [this] { FillReadSpecList(); };
  FWriteSpecEdit->OnDropDown = [this] { FillWriteSpecList(); };
}

// The subscribed callback captures this, and the wizard holds this frame as its host. Both ties
// have to be cut here, or a later message or wizard call would reach a destroyed frame. An id
// below zero means that no subscription was made.
TPropertyEditorFrame::~TPropertyEditorFrame() {
  if (FClassListChangedId >= 0) TClassListChanged::Unsubscribe(FClassListChangedId, true);
  if (FCreationalWizard) FCreationalWizard->SetMemberHost(nullptr);
}

QWidget* TPropertyEditorFrame::GetActiveControl() { return FNameEdit; }

void TPropertyEditorFrame::Initialize() {
  FCaption = QStringLiteral("Property");
  FTypeSelector->SetLanguage(lanPascal);
  FTypeSelector->OnChange = [this](TObject*) { TypeChange(); };
  // The name proposed for a user type is the class prefix from the preferences plus the name typed
  // so far: with prefix "T" and name "Colors" it is "TColors".
  FTypeSelector->OnGetUserTypeName = [this](QString& TypeName) {
    TypeName = Preferences(lanPascal)->ClassPrefix() + FNameEdit->text();
  };
  FReadBindingCombo->setCurrentIndex(0);
  FWriteBindingCombo->setCurrentIndex(0);
  FDefaultSpecGroup->clear();
  FDefaultSpecGroup->addItems({QStringLiteral("unspecified"), QStringLiteral("default"), QStringLiteral("nodefault")});
  FDefaultSpecGroup->setCurrentIndex(0);
  // Without a store, or without the snippet type in it, the combo stays empty. The snippet getters
  // and setters near the end test for that with count().
  if (TCodeSnippetStore* store = PascalSnippets()) {
    if (store->ContainsSnippetType(QString::fromLatin1(SGetterSnippetType)))
      MakeSnippetCombo(*store, QString::fromLatin1(SGetterSnippetType), FGetterCombo);
    if (store->ContainsSnippetType(QString::fromLatin1(SSetterSnippetType)))
      MakeSnippetCombo(*store, QString::fromLatin1(SSetterSnippetType), FSetterCombo);
  }
  // When the class list changes, the interfaces offered for "Implements" are read again. The id is
  // kept for the destructor.
  FClassListChangedId = TClassListChanged::Subscribe([this](TObject*, TMessageBase&) { LoadImplementsList(); });
}

// The old wizard loses its host before the new one gets it, so at most one wizard set through here
// points to this frame. Setting the same wizard again has no effect, and null only detaches.
void TPropertyEditorFrame::SetCreationalWizard(TCreationalWizardFrame* Value) {
  if (Value == FCreationalWizard) return;
  if (FCreationalWizard) FCreationalWizard->SetMemberHost(nullptr);
  FCreationalWizard = Value;
  if (FCreationalWizard) FCreationalWizard->SetMemberHost(this);
}

// Tells the wizard, if there is one, that the signature differs from what it last saw. Handlers
// call it last, after their rules have settled the controls.
void TPropertyEditorFrame::Changed() {
  if (FCreationalWizard) FCreationalWizard->SignatureChanged(true);
}

// Null when no property is set or when its links are of another kind. LoadSettings asserts that it
// is not null, and ApplySettings builds on that.
TPascalPropertyLinks* TPropertyEditorFrame::Links() const {
  return FProperty ? dynamic_cast<TPascalPropertyLinks*>(FProperty->Links()) : nullptr;
}

// Looks at the same links object as Links(), but as the richer type that also carries bindings,
// method visibilities, snippets and the edit mode. Null is a normal result: the page then works in
// pemEditProperty mode and leaves those values out when loading and writing back.
TPascalPropertyEditLinks* TPropertyEditorFrame::EditLinks() const {
  return FProperty ? dynamic_cast<TPascalPropertyEditLinks*>(FProperty->Links()) : nullptr;
}

// Before a holding type is known, the rules for an ordinary class are used, so that the binding
// and visibility rules can still ask for a classifier.
TPascalClassifierKind* TPropertyEditorFrame::Classifier() const {
  return PascalLanguage->PascalClassifier(FBaseClassRef ? FBaseClassRef->ClassKind() : clClass);
}

// --- loading ---------------------------------------------------------------------------------

void TPropertyEditorFrame::SetProperty(TPropertyItem* Value) {
  // The holding type is reset together with the property and found again by LoadSettings. With
  // null only the storage combo is emptied; the other controls keep their contents, and handlers
  // that begin with a test of FProperty do nothing from then on.
  FProperty = Value;
  FBaseClassRef = nullptr;
  if (!Value) {
    FStorageEdit->clear();
    return;
  }
  LoadSettings();
}

void TPropertyEditorFrame::LoadSettings() {
  // The scope marks the time of loading. OverrideClick asks Loading(), so that checking the
  // override box below does not wipe the accesses that belong to the property.
  const TLoadingScope loading(*this);
  // The histories are made at the first load and used again for later properties, so each combo
  // gets only one history object.
  if (!FArrayHistory) {
    FArrayHistory = new TComboHistory(this, FArrayEdit);
    FArrayHistory->SetHistoryKey(QStringLiteral("PropArray"));
    FDefaultStrHistory = new TComboHistory(this, FDefaultStrEdit);
    FDefaultStrHistory->SetHistoryKey(QStringLiteral("PropDefaultSpec"));
    FWriteParHistory = new TComboHistory(this, FWriteParEdit);
    FWriteParHistory->SetHistoryKey(QStringLiteral("PropWriteParam"));
  }
  // Each combo is enabled just while its history is read and then gets its former state back,
  // because at this point a rule may have left it disabled.
  for (TComboHistory* history : {FArrayHistory, FDefaultStrHistory, FWriteParHistory}) {
    QComboBox* combo = history->Control();
    const bool was = combo->isEnabled();
    combo->setEnabled(true);
    history->LoadHistory();
    combo->setEnabled(was);
  }
  // The code below depends on both conditions: the holding type supplies classifier, members and
  // interfaces, and the links are used further down without another null test.
  FBaseClassRef = dynamic_cast<TClassItem*>(FProperty->ParentRef());
  KYX_ASSERT(FBaseClassRef != nullptr, "The property has no holding type");
  KYX_ASSERT(Links() != nullptr, "The property's links are not Pascal links");
  TPascalClassifierKind* k = Classifier();
  TPascalPropertyEditLinks* editLinks = EditLinks();
  // The mode is read into a local because FEditMode still has its earlier value here; SetEditMode
  // stores the new one only after the controls are filled.
  const TPropertyEditMode mode = editLinks ? editLinks->EditMode() : pemEditProperty;
  FStaticBox->setEnabled(k->AllowsClassProperties());
  TSourceLanguage* language = FProperty->Language() ? FProperty->Language() : PascalLanguage;
  for (TVisibilityEnhancer* picker : {FVisibilityEnhancer, FReadVisibilityEnhancer, FWriteVisibilityEnhancer}) {
    picker->SetLanguage(language);
    picker->SetEnabledVisibilities(k->SupportedVisibilities());
  }
  FImplementsEdit->setEnabled(k->SupportsInterfaces());
  FOverrideBox->setEnabled(k->AllowsPropertyOverrides() && mode != pemExtractProperty);
  FMulticastBox->setEnabled(k->AllowsMulticastEvents() && mode != pemExtractProperty);
  FIsInterface = FBaseClassRef->IsInterface();
  FTypeSelector->BeforeShowing();
  int index = -1;
  // Whether the accessors already exist is decided once, from the property's stored name, and not
  // again while the user types another one. The flags steer the captions here, keep preference
  // snippets away from existing code and lock the method visibility.
  FHadRMethod = FBaseClassRef->FindChildOnName(
      TPropertyItem::DefaultReadMethodName(FProperty->IsMulticastEvent(), FProperty->Name()), index);
  FHadWMethod = FBaseClassRef->FindChildOnName(
      TPropertyItem::DefaultWriteMethodName(FProperty->IsMulticastEvent(), FProperty->Name()), index);
  FReadCodeLbl->setText(FHadRMethod ? QStringLiteral("Replace Read Code") : QStringLiteral("Read Code"));
  FWriteCodeLbl->setText(FHadWMethod ? QStringLiteral("Replace Write Code") : QStringLiteral("Write Code"));
  LoadImplementsList();

  // Setting the text runs NameChange, which writes derived names into the specifier edits. That is
  // why the name is loaded before ReadSpec and WriteSpec.
  FNameEdit->setText(FProperty->Name());
  FStaticBox->setChecked(FProperty->IsStatic());
  FOverrideBox->setChecked(FProperty->Directive(prOverride));
  FMulticastBox->setChecked(FProperty->IsMulticastEvent());
  // setChecked emits nothing when the state stays the same, so the handler is called directly. It
  // has to run before the type is set: for a multicast event it puts "EventHandler" into the
  // selector and unchecks the array box, and the lines below then restore the property's own
  // values.
  MulticastClick();
  FTypeSelector->SetTypeName(FProperty->DataName());
  TypeChange();
  FVisibilityEnhancer->SetVisibility(FProperty->Visibility());
  FReadSpecEdit->setEditText(FProperty->ReadSpec());
  FWriteSpecEdit->setEditText(FProperty->WriteSpec());
  // Checking the box runs ArrayClick, which may fill in a proposed parameter list. The stored list
  // is therefore written after it.
  FArrayBox->setChecked(FProperty->Directive(prArray));
  FDefaultArrayBox->setChecked(FProperty->Directive(prDefaultArray));
  FArrayEdit->setEditText(FProperty->ArrayStr());
  FIndexedBox->setChecked(FProperty->Directive(prIndex));
  FIndexEdit->setText(FProperty->IndexStr());
  FStoredBox->setChecked(FProperty->Directive(prStored));
  FStorageEdit->setEditText(FProperty->StorageStr());
  if (FDefaultSpecGroup->count() == 0)
    FDefaultSpecGroup->addItems({QStringLiteral("unspecified"), QStringLiteral("default"), QStringLiteral("nodefault")});
  // The specifier's value is used as the combo index, so the three items have to stay in the order
  // of TDefaultSpecifier; DefaultSpec() converts the index back in the same way.
  FDefaultSpecGroup->setCurrentIndex(FProperty->DefaultSpec());
  FDefaultStrEdit->setEditText(FProperty->DefaultStr());
  FImplementsEdit->setEditText(FProperty->ImplementsStr());
  FDispIDEdit->setText(FProperty->DispID());

  TPascalPropertyLinks* links = Links();
  {
    // The accesses are set without their handlers: step 8 runs them in order.
    const QSignalBlocker r0(FReadRadios[0]), r1(FReadRadios[1]), r2(FReadRadios[2]), r3(FReadRadios[3]);
    const QSignalBlocker w0(FWriteRadios[0]), w1(FWriteRadios[1]), w2(FWriteRadios[2]), w3(FWriteRadios[3]);
    SetReadAccess(links->ReadAccess());
    SetWriteAccess(links->WriteAccess());
  }
  {
    // Blocked for the same reason as the radios: StateFieldClick would choose snippets before the
    // stored ones have been loaded.
    const QSignalBlocker blocker(FStateFieldBox);
    FStateFieldBox->setChecked(links->HasStateField());
  }
  FConstParBox->setChecked(links->ConstWriteParam());
  FWriteParEdit->setEditText(links->WriteParam());
  if (editLinks) {
    SetReadBinding(editLinks->ReadBinding());
    SetWriteBinding(editLinks->WriteBinding());
    SetReadMethodVisibility(editLinks->ReadVisibility());
    SetWriteMethodVisibility(editLinks->WriteVisibility());
    // For an accessor that already exists no snippet is preselected. A snippet there means
    // replacing the user's code, so it has to be picked on purpose, and Validate asks again before
    // accepting it.
    SetGetterSnippet(FHadRMethod ? QString() : editLinks->ReadSnippet());
    SetSetterSnippet(FHadWMethod ? QString() : editLinks->WriteSnippet());
    SetEditMode(editLinks->EditMode());
  } else {
    SetEditMode(pemEditProperty);
  }

  // Only now are the controls complete, so the rules can look at both sides at once. These calls
  // also rebuild the specifier texts: for field and method access the derived name replaces the
  // loaded text, while for custom access the property's own specifier is put back.
  ReadAccessChange();
  WriteAccessChange();
  ConstParamRule();
  WriteParamRule();
  StateFieldRule();
  DispIDRule();
  FieldAccessRule(FReadAccessGroup);
  FieldAccessRule(FWriteAccessGroup);
  IndexRule();
  StoredRule();
  // The rules emit a signal only if they really uncheck a box. Calling the Click handlers directly
  // brings the dependent edits into line in the other case too, for example a storage edit that
  // has to be disabled although its box never changed.
  StoredClick();
  DefaultRule();
  DefaultClick();
  IndexClick();
  ArrayClick();
  OverrideClick();

  // A property may carry these directives although the controls were disabled above for its
  // holding type or for extraction. They are unchecked here so that a disabled box cannot pass a
  // directive on.
  if (!FOverrideBox->isEnabled()) FOverrideBox->setChecked(false);
  if (!FMulticastBox->isEnabled()) FMulticastBox->setChecked(false);
  // Loaded a second time on purpose: ConstParamRule ran several times above and may have replaced
  // the property's setting with the preference.
  FConstParBox->setChecked(links->ConstWriteParam());
  DetectDefaultName(FBaseClassRef, FProperty, FNameLabel);
  if (FCreationalWizard) {
    auto* info = dynamic_cast<TPropertyEditInfo*>(FProperty);
    // A property that is not a TPropertyEditInfo has no wizard data; null then clears what the
    // wizard showed for the previous one.
    FCreationalWizard->SetWizardData(info ? info->WizardData() : nullptr);
  }
  // Clearing an editable combo also clears its edit text, and adding items to an empty one selects
  // the first. The text is therefore saved before and restored after.
  const QString storage = FStorageEdit->currentText();
  FStorageEdit->clear();
  FStorageEdit->addItems(StorageList());
  FStorageEdit->setEditText(storage);
}

// Extraction locks the read side, because that access is given by the extracted code. The group is
// switched first, since FieldAccessRule and ReadAccessChange both ask whether it is enabled. The
// title names the holding type, for example "Edit TShape property" for a type TShape.
void TPropertyEditorFrame::SetEditMode(TPropertyEditMode Value) {
  FEditMode = Value;
  const QString format = Value == pemExtractProperty ? QStringLiteral("Extract %1 property") : QStringLiteral("Edit %1 property");
  FTitle = format.arg(FBaseClassRef ? FBaseClassRef->Name() : QString());
  const bool enabled = Value != pemExtractProperty;
  FReadAccessGroup->setEnabled(enabled);
  FieldAccessRule(FReadAccessGroup);
  ReadAccessChange();
}

// Runs on loading and again on each class list message. A message can arrive while no property is
// set, hence the test; the typed text survives the refill because it is saved and put back.
void TPropertyEditorFrame::LoadImplementsList() {
  if (!FBaseClassRef) return;
  const QString text = FImplementsEdit->currentText();
  TStringList interfaces;
  FBaseClassRef->GetInterfaces(interfaces);
  FImplementsEdit->clear();
  for (int i = 0; i < interfaces.Count(); ++i) FImplementsEdit->addItem(interfaces.Strings(i));
  FImplementsEdit->setEditText(text);
}

// Collects the members that can follow "stored": those of type Boolean, where a method counts only
// if it is a function. It gives suggestions only; the edit still takes other identifiers.
QStringList TPropertyEditorFrame::StorageList() const {
  QStringList names;
  if (!FBaseClassRef) return names;
  for (int i = 0; i < FBaseClassRef->ChildCount(); ++i) {
    auto* member = dynamic_cast<TMemberItem*>(FBaseClassRef->Children(i));
    if (!member || member->DataType() != dtBoolean) continue;
    if (auto* method = dynamic_cast<TMethodItem*>(member); method && method->MethodKind() != mkFunction) continue;
    names << member->Name();
  }
  return names;
}

// --- names -----------------------------------------------------------------------------------

QString TPropertyEditorFrame::DefaultGetterName() const {
  // The name comes from the edit and not from the stored property, so the proposal follows what
  // the user types. For multicast events another naming scheme is chosen by the first argument.
  return TPropertyItem::DefaultReadMethodName(IsMulticastEvent(), PropName());
}

QString TPropertyEditorFrame::DefaultSetterName() const {
  return TPropertyItem::DefaultWriteMethodName(IsMulticastEvent(), PropName());
}

QString TPropertyEditorFrame::DefaultStateFieldName() const { return Preferences(lanPascal)->DefaultFieldName(PropName()); }

// Derives the specifier from access and name. Custom access falls to the default branch and is
// left alone, because that text belongs to the user; this is why a change of name does not
// overwrite it.
void TPropertyEditorFrame::UpdateReadSpec() {
  switch (ReadAccess()) {
    case rwNone:
      FReadSpecEdit->setEditText(QString());
      break;
    case rwField:
      FReadSpecEdit->setEditText(DefaultStateFieldName());
      break;
    case rwMethod:
      FReadSpecEdit->setEditText(DefaultGetterName());
      break;
    default:
      break;
  }
}

void TPropertyEditorFrame::UpdateWriteSpec() {
  switch (WriteAccess()) {
    case rwNone:
      FWriteSpecEdit->setEditText(QString());
      break;
    case rwField:
      FWriteSpecEdit->setEditText(DefaultStateFieldName());
      break;
    case rwMethod:
      FWriteSpecEdit->setEditText(DefaultSetterName());
      break;
    default:
      break;
  }
}

// --- the handlers ----------------------------------------------------------------------------

void TPropertyEditorFrame::ReadAccessChange() {
  // Without a property there is no custom specifier to fall back on, and signals may still come
  // from controls that are being reset.
  if (!FProperty) return;
  // The order counts. IndexRule may uncheck the index box, which StateFieldRule reads; the code
  // rules then enable the snippet combos and drop snippets that no longer fit, and
  // ReflectAccessCodePreferences fills only combos that are enabled and empty.
  IndexRule();
  StateFieldRule();
  UpdateReadSpec();
  ReadCodeRule();
  // The write side is checked as well: if the read access was the only one using a field, a setter
  // snippet that refers to the state field no longer fits.
  WriteCodeRule();
  // Only custom access opens the edit, and not while the group is locked for extraction. The text
  // starts from the property's stored specifier, or from the default getter name if there is none,
  // and not from what was typed before.
  const bool custom = ReadAccess() == rwCustom;
  FReadSpecEdit->setEnabled(custom && FReadAccessGroup->isEnabled());
  if (custom)
    FReadSpecEdit->setEditText(FProperty->ReadSpec().isEmpty() ? DefaultGetterName() : FProperty->ReadSpec());
  ReadBindingRule();
  ReadVisibilityRule();
  ReflectAccessCodePreferences();
  Changed();
}

void TPropertyEditorFrame::WriteAccessChange() {
  if (!FProperty) return;
  IndexRule();
  // The write side has two rules more than the read side: WriteParamRule here and ConstParamRule
  // below. Both depend only on whether the write access is a method.
  WriteParamRule();
  StateFieldRule();
  UpdateWriteSpec();
  ReadCodeRule();
  WriteCodeRule();
  const bool custom = WriteAccess() == rwCustom;
  FWriteSpecEdit->setEnabled(custom);
  if (custom)
    FWriteSpecEdit->setEditText(FProperty->WriteSpec().isEmpty() ? DefaultSetterName() : FProperty->WriteSpec());
  ConstParamRule();
  WriteBindingRule();
  WriteVisibilityRule();
  ReflectAccessCodePreferences();
  Changed();
}

// An index needs accessors that can receive it, so a field on either side rules it out. Reading by
// method and no writing allows it; reading by method and writing to a field does not. With no
// access at all it is allowed only for an override. Unchecking runs IndexClick, which empties the
// edit.
void TPropertyEditorFrame::IndexRule() {
  const bool enabled = ReadAccess() != rwField && WriteAccess() != rwField &&
                       !(ReadAccess() == rwNone && WriteAccess() == rwNone && !IsOverride()) &&
                       FEditMode != pemExtractProperty && !FIsInterface;
  FIndexedBox->setEnabled(enabled);
  if (!enabled) FIndexedBox->setChecked(false);
}

// Turning the index on fills an empty edit with the property's stored index or else "0"; text
// already there is kept. Turning it off clears the edit. An indexed property cannot have the extra
// state field, so that rule runs last.
void TPropertyEditorFrame::IndexClick() {
  const bool indexed = FIndexedBox->isChecked();
  FIndexEdit->setEnabled(indexed);
  if (indexed && FIndexEdit->text().isEmpty())
    FIndexEdit->setText(FProperty && !FProperty->IndexStr().isEmpty() ? FProperty->IndexStr() : QStringLiteral("0"));
  else if (!indexed)
    FIndexEdit->clear();
  StateFieldRule();
}

// The extra field makes sense only if no access is a field already, at least one access exists,
// and the property is neither an array nor indexed; interfaces have no fields at all. The code
// rules follow, because losing the field can make a chosen snippet unusable.
void TPropertyEditorFrame::StateFieldRule() {
  const bool enabled = !FIsInterface && ReadAccess() != rwField && WriteAccess() != rwField &&
                       !(ReadAccess() == rwNone && WriteAccess() == rwNone) && !IsArray() && !IsIndexed();
  FStateFieldBox->setEnabled(enabled);
  if (!enabled) FStateFieldBox->setChecked(false);
  ReadCodeRule();
  WriteCodeRule();
}

// Presets ask this before they choose field access, so that they cannot get round the disabled
// radio.
bool TPropertyEditorFrame::IsFieldAccessEnabled(QGroupBox* Group) const {
  return !FIsInterface && Group->isEnabled() && !IsArray();
}

// A group other than the read group is taken for the write group. The rule only switches the radio
// on or off; moving an access away from field is left to ArrayClick.
void TPropertyEditorFrame::FieldAccessRule(QGroupBox* Group) {
  QRadioButton* radio = Group == FReadAccessGroup ? FReadRadios[rwField] : FWriteRadios[rwField];
  radio->setEnabled(IsFieldAccessEnabled(Group));
}

void TPropertyEditorFrame::ArrayClick() {
  if (!FProperty) return;
  if (IsArray()) {
    // An empty list is filled from the property, or with "Index: Integer" if it has none, so that
    // a new array property starts with a parameter.
    if (FArrayEdit->currentText().isEmpty())
      FArrayEdit->setEditText(FProperty->ArrayStr().isEmpty() ? QStringLiteral("Index: Integer") : FProperty->ArrayStr());
    // These options cannot go together with an array and are cleared before the accesses are
    // looked at, so the handlers below already see the final state.
    FMulticastBox->setChecked(false);
    FOverrideBox->setChecked(false);
    FStateFieldBox->setChecked(false);
    // An array element cannot be read from a plain field, so field access turns into method
    // access. The direct call afterwards is needed for the case where the access was something
    // else and no radio changed; after a change it merely repeats the handler.
    if (ReadAccess() == rwField) SetReadAccess(rwMethod);
    ReadAccessChange();
    if (WriteAccess() == rwField) SetWriteAccess(rwMethod);
    WriteAccessChange();
  } else {
    FArrayEdit->setEditText(QString());
    FDefaultArrayBox->setChecked(false);
  }
  FArrayEdit->setEnabled(IsArray());
  // These rules all read IsArray(), so they run in both directions, once the array box and its
  // edit are settled.
  FieldAccessRule(FReadAccessGroup);
  FieldAccessRule(FWriteAccessGroup);
  StoredRule();
  DefaultRule();
  StateFieldRule();
}

// A default array property has to be an array, so checking this box checks the other. The way back
// is in ArrayClick, which unchecks the default box when the array goes.
void TPropertyEditorFrame::DefaultArrayClick() {
  if (FDefaultArrayBox->isChecked() && !FArrayBox->isChecked()) FArrayBox->setChecked(true);
}

// The code rules first remove snippets that need a field which is now gone; only then can the
// preferences fill the emptied combos.
void TPropertyEditorFrame::StateFieldClick() {
  ReadCodeRule();
  WriteCodeRule();
  ReflectAccessCodePreferences();
  Changed();
}

// An override may leave out its accessors, so choosing it by hand resets both to none and drops
// the state field and the array. During loading this is skipped, because the property may be an
// override with accessors of its own. IndexRule runs afterwards since it treats an override
// without access differently.
void TPropertyEditorFrame::OverrideClick() {
  if (IsOverride() && !Loading()) {
    SetReadAccess(rwNone);
    SetWriteAccess(rwNone);
    FStateFieldBox->setChecked(false);
    FArrayBox->setChecked(false);
  }
  IndexRule();
  FieldAccessRule(FReadAccessGroup);
  FieldAccessRule(FWriteAccessGroup);
}

void TPropertyEditorFrame::MulticastClick() {
  if (IsMulticastEvent()) {
    FReadAccessGroup->setTitle(QStringLiteral("Add"));
    FWriteAccessGroup->setTitle(QStringLiteral("Remove"));
    FReadMethodGroup->setTitle(QStringLiteral("Add Method"));
    FWriteMethodGroup->setTitle(QStringLiteral("Remove Method"));
    // A multicast event starts with the type "EventHandler". This overwrites the current type, so
    // a caller that has a type of its own has to set it after this handler, as LoadSettings does.
    FTypeSelector->SetDataType(dtUser);
    FTypeSelector->SetTypeName(QStringLiteral("EventHandler"));
    FArrayBox->setChecked(false);
  } else {
    FReadAccessGroup->setTitle(QStringLiteral("Read Access"));
    FWriteAccessGroup->setTitle(QStringLiteral("Write Access"));
    FReadMethodGroup->setTitle(QStringLiteral("Read Method"));
    FWriteMethodGroup->setTitle(QStringLiteral("Write Method"));
  }
  // The default accessor names depend on the multicast setting, so both specifiers are derived
  // again before the rules run.
  UpdateReadSpec();
  UpdateWriteSpec();
  StateFieldRule();
  WriteParamRule();
  ReadVisibilityRule();
  WriteVisibilityRule();
}

void TPropertyEditorFrame::TypeChange() {
  ConstParamRule();
  DefaultRule();
  Changed();
}

// Runs at each keystroke, so field and method specifiers follow the name while it is typed.
void TPropertyEditorFrame::NameChange() {
  if (!FProperty) return;
  UpdateReadSpec();
  UpdateWriteSpec();
  ReadCodeRule();
  WriteCodeRule();
  Changed();
}

// Accessors of a class property cannot be virtual here and the property cannot have a stored
// specifier, so the three rules that read IsStaticProperty() run.
void TPropertyEditorFrame::StaticClick() {
  ReadBindingRule();
  WriteBindingRule();
  StoredRule();
}

// Unchecking the box runs StoredClick through its signal, which disables and empties the storage
// edit.
void TPropertyEditorFrame::StoredRule() {
  const bool enabled = !FIsInterface && !IsArray() && !IsStaticProperty();
  FStoredBox->setEnabled(enabled);
  if (!enabled) FStoredBox->setChecked(false);
}

// Unlike IndexClick, this replaces the text each time the box goes on: with the property's stored
// specifier, or with "False" if there is none.
void TPropertyEditorFrame::StoredClick() {
  const bool stored = FStoredBox->isChecked();
  FStorageEdit->setEnabled(stored);
  if (stored)
    FStorageEdit->setEditText(FProperty && !FProperty->StorageStr().isEmpty() ? FProperty->StorageStr() : QStringLiteral("False"));
  else
    FStorageEdit->setEditText(QString());
}

void TPropertyEditorFrame::DefaultRule() {
  const TDataType type = DataType();
  // The range test depends on the order of TDataType between dtInteger and dtLongBool, so a type
  // inserted there becomes ordinal for this rule. A user type is let through because it may be an
  // enumeration or a set, which cannot be told from its kind here.
  const bool ordinal = (type >= dtInteger && type <= dtLongBool) || type == dtChar || type == dtAnsiChar ||
                       type == dtWideChar || type == dtUser;
  const bool enabled = !IsArray() && !FIsInterface && ordinal;
  FDefaultSpecGroup->setEnabled(enabled);
  if (!enabled && FDefaultSpecGroup->currentIndex() != dsUnspecified) {
    // Setting the index from code does not emit activated, so DefaultClick is called to disable
    // and empty the value edit.
    FDefaultSpecGroup->setCurrentIndex(dsUnspecified);
    DefaultClick();
  }
}

// Only "default" takes a value. An empty edit gets the stored value or "1", typed text is kept,
// and the two other choices clear the edit.
void TPropertyEditorFrame::DefaultClick() {
  const bool isDefault = DefaultSpec() == dsDefault;
  FDefaultStrEdit->setEnabled(isDefault);
  if (isDefault && FDefaultStrEdit->currentText().isEmpty())
    FDefaultStrEdit->setEditText(FProperty && !FProperty->DefaultStr().isEmpty() ? FProperty->DefaultStr() : QStringLiteral("1"));
  else if (!isDefault)
    FDefaultStrEdit->setEditText(QString());
  Changed();
}

// A dispatch id is accepted only for an automated property or inside an interface; otherwise the
// text is cleared as well, so that ApplySettings cannot write a leftover id.
void TPropertyEditorFrame::DispIDRule() {
  const bool enabled = Visibility() == scAutomated || FIsInterface;
  FDispIDEdit->setEnabled(enabled);
  if (!enabled) FDispIDEdit->clear();
}

// With the preference on, the box is set to match method access on each run, replacing a choice
// made by hand. With it off, the box keeps its state while the access is a method. In both cases
// it ends up unchecked for other accesses.
void TPropertyEditorFrame::ConstParamRule() {
  const bool method = WriteAccess() == rwMethod;
  FConstParBox->setEnabled(method);
  if (Preferences(lanPascal)->PropConstWriteParam()) FConstParBox->setChecked(method);
  if (!method) FConstParBox->setChecked(false);
}

// Only an empty edit is filled, first from the property's links and then from the preferences, so
// a typed name survives repeated calls. Without a write method the name is cleared.
void TPropertyEditorFrame::WriteParamRule() {
  const bool method = WriteAccess() == rwMethod;
  if (method && FWriteParEdit->currentText().isEmpty()) {
    const QString links = Links() ? Links()->WriteParam() : QString();
    FWriteParEdit->setEditText(!links.isEmpty() ? links : Preferences(lanPascal)->PropWriteParam());
  } else if (!method) {
    FWriteParEdit->setEditText(QString());
  }
  FWriteParEdit->setEnabled(method);
}

// A binding other than static needs a getter method, a property that is not static and a holding
// type that supports virtual methods. Otherwise the combo goes back to index 0, "Non Virtual", so
// that a disabled combo cannot pass on an old choice.
void TPropertyEditorFrame::ReadBindingRule() {
  const bool enabled =
      ReadAccess() == rwMethod && !IsStaticProperty() && Classifier()->SupportedMethodBindings().Contains(bkVirtual);
  FReadBindingCombo->setEnabled(enabled);
  if (!enabled) FReadBindingCombo->setCurrentIndex(0);
}

void TPropertyEditorFrame::WriteBindingRule() {
  const bool enabled =
      WriteAccess() == rwMethod && !IsStaticProperty() && Classifier()->SupportedMethodBindings().Contains(bkVirtual);
  FWriteBindingCombo->setEnabled(enabled);
  if (!enabled) FWriteBindingCombo->setCurrentIndex(0);
}

// A getter that already exists has its own visibility, so none can be chosen for it. The combo is
// only disabled and keeps its value, which is why Validate tests isEnabled() before it compares
// visibilities.
void TPropertyEditorFrame::ReadVisibilityRule() {
  FReadVisibilityCombo->setEnabled(ReadAccess() == rwMethod && Classifier()->SupportsVisibility() && !IsMulticastEvent() &&
                                   !FHadRMethod);
}

void TPropertyEditorFrame::WriteVisibilityRule() {
  FWriteVisibilityCombo->setEnabled(WriteAccess() == rwMethod && Classifier()->SupportsVisibility() &&
                                    !IsMulticastEvent() && !FHadWMethod);
}

// A virtual, abstract or overriding accessor that is private is opened up so that descendants can
// reach it. It takes the property's visibility if that is at most strict protected, else
// protected: for a public property a private getter becomes protected. Accessors that are not
// private, and the choice "Non Virtual", are left alone.
void TPropertyEditorFrame::BindingClick(QComboBox* Binding, TVisibilityEnhancer* Accessor) {
  if (Binding->currentIndex() <= 0) return;
  const TVisibility v = Accessor->Visibility();
  if (v != scStrictPrivate && v != scPrivate) return;
  Accessor->SetVisibility(Visibility() <= scStrictProtected ? Visibility() : scProtected);
}

void TPropertyEditorFrame::ReadBindingClick() { BindingClick(FReadBindingCombo, FReadVisibilityEnhancer); }
void TPropertyEditorFrame::WriteBindingClick() { BindingClick(FWriteBindingCombo, FWriteVisibilityEnhancer); }

// Tells whether a snippet refers to the state field. Code and macro are both put into lower case,
// so the search for "<!fieldname!>" ignores case. An empty name, no store or code that cannot be
// read gives false, and the snippet is then treated as needing no field.
bool TPropertyEditorFrame::SnippetUsesStateField(const QString& TypeName, const QString& Snippet) const {
  if (Snippet.isEmpty()) return false;
  TCodeSnippetStore* store = PascalSnippets();
  if (!store) return false;
  try {
    const QString code = store->GetSnippetCode(TypeName, Snippet).toLower();
    return code.contains(QStringLiteral("<!%1!>").arg(QStringLiteral("FieldName").toLower()));
  } catch (...) {
    return false;
  }
}

void TPropertyEditorFrame::ReadCodeRule() {
  const bool enabled = ReadAccess() == rwMethod && !IsMulticastEvent() && FEditMode != pemExtractProperty;
  FGetterCombo->setEnabled(enabled);
  // In extraction the getter's code comes from the extracted source, so the combo is disabled but
  // its selection is not touched.
  if (FEditMode == pemExtractProperty) return;
  if (!enabled || (!MaintainsStateField() && SnippetUsesStateField(QString::fromLatin1(SGetterSnippetType), GetterSnippet())))
    SetGetterSnippet(QString());
}

// There is no exception for extraction on this side: the setter is written anew in that mode too,
// so its snippet stays selectable.
void TPropertyEditorFrame::WriteCodeRule() {
  const bool enabled = WriteAccess() == rwMethod && !IsMulticastEvent();
  FSetterCombo->setEnabled(enabled);
  if (!enabled || (!MaintainsStateField() && SnippetUsesStateField(QString::fromLatin1(SSetterSnippetType), SetterSnippet())))
    SetSetterSnippet(QString());
}

// Proposes the preferred snippets, but only for accessors that do not exist yet and only where
// nothing is chosen. It reads isEnabled(), so the code rules have to run first. A preferred
// snippet that needs a state field is taken out again when the property has none.
void TPropertyEditorFrame::ReflectAccessCodePreferences() {
  TPreferences* prefs = Preferences(lanPascal);
  if (FEditMode != pemExtractProperty && !FHadRMethod && FGetterCombo->isEnabled() && GetterSnippet().isEmpty()) {
    SetGetterSnippet(prefs->PropReadSnippet());
    if (!MaintainsStateField() && SnippetUsesStateField(QString::fromLatin1(SGetterSnippetType), GetterSnippet()))
      SetGetterSnippet(QString());
  }
  if (!FHadWMethod && FSetterCombo->isEnabled() && SetterSnippet().isEmpty()) {
    SetSetterSnippet(prefs->PropWriteSnippet());
    if (!MaintainsStateField() && SnippetUsesStateField(QString::fromLatin1(SSetterSnippetType), SetterSnippet()))
      SetSetterSnippet(QString());
  }
}

// Field access on either side counts as well as the extra field. With a read from the field and a
// write by method, for example, a setter snippet may refer to that field without the box being
// checked.
bool TPropertyEditorFrame::MaintainsStateField() const {
  return FStateFieldBox->isChecked() || ReadAccess() == rwField || WriteAccess() == rwField;
}

// --- the custom specifier lists --------------------------------------------------------------

QStringList TPropertyEditorFrame::SpecList(bool Write) const {
  QStringList names;
  if (!FBaseClassRef || !FProperty) return names;
  // A scratch property takes the settings now shown in the controls, so the accessor parameters
  // are worked out for the unsaved state and the real property is not touched.
  TPropertyItem probe;
  probe.SetDataName(DataName());
  probe.SetDirective(prArray, IsArray());
  probe.SetArrayStr(ArrayStr());
  probe.SetDirective(prIndex, IsIndexed());
  probe.SetIsMulticastEvent(IsMulticastEvent());
  const QString wanted = ParamSignatureL(
      Write ? PropWriteAccessParams(&probe, false, QStringLiteral("Value")) : PropReadAccessParams(&probe), lanPascal);
  // A field can serve only a property without parameters, so arrays and indexed properties get
  // methods alone.
  const bool fields = !IsArray() && !IsIndexed();
  TSourceLanguage* language = FBaseClassRef->Language();
  for (int i = 0; i < FBaseClassRef->ChildCount(); ++i) {
    auto* member = dynamic_cast<TMemberItem*>(FBaseClassRef->Children(i));
    if (!member) continue;
    auto* method = dynamic_cast<TMethodItem*>(member);
    if (!method && member->Kind() != ckField) continue;
    if (!method) {
      if (fields && language->SameText(member->DataName(), DataName())) names << member->Name();
      continue;
    }
    // A setter has to be a procedure and a getter a function. The result type is compared for
    // getters only; for setters the type is already part of the parameter list.
    const bool kindFits = Write ? method->MethodKind() == mkProcedure : method->MethodKind() == mkFunction;
    if (!kindFits) continue;
    if (!Write && !language->SameText(member->DataName(), DataName())) continue;
    // Both lists go through the same signature function with the same language, so methods are
    // compared in one common form.
    if (ParamSignatureL(method->Parameters(), lanPascal) == wanted) names << member->Name();
  }
  return names;
}

void TPropertyEditorFrame::FillReadSpecList() {
  const QString text = FReadSpecEdit->currentText();
  FReadSpecEdit->clear();
  // The "Add" accessor of a multicast event is a procedure that takes the handler, just like
  // "Remove", so the read side then asks for the setter kind of list.
  FReadSpecEdit->addItems(SpecList(IsMulticastEvent()));
  FReadSpecEdit->setEditText(text);
}

void TPropertyEditorFrame::FillWriteSpecList() {
  const QString text = FWriteSpecEdit->currentText();
  FWriteSpecEdit->clear();
  FWriteSpecEdit->addItems(SpecList(true));
  FWriteSpecEdit->setEditText(text);
}

// --- validation and writing back ---------------------------------------------------------------

void TPropertyEditorFrame::Validate() {
  if (!FProperty) return;
  // The texts are tidied in the controls themselves, so that the checks below and ApplySettings
  // later see the same values. A changed name also runs NameChange, which adapts the derived
  // specifiers.
  FWriteParEdit->setEditText(RemoveControls(FWriteParEdit->currentText()));
  FStorageEdit->setEditText(RemoveControls(FStorageEdit->currentText()));
  FNameEdit->setText(RemoveControls(FNameEdit->text()));
  // The array settings go into the property ahead of CheckNewName, so the name check works on an
  // item that has the current array state.
  FProperty->SetDirective(prArray, IsArray());
  FProperty->SetDirective(prDefaultArray, FDefaultArrayBox->isChecked());
  FProperty->SetArrayStr(ArrayStr());
  FProperty->CheckNewName(FProperty->Name(), PropName());
  TSourceLanguage* language = FProperty->Language() ? FProperty->Language() : PascalLanguage;
  const std::shared_ptr<TIdentifierValidator> validator = language->IdentValidator();
  // The parameter name matters only if there is a write method; for the other accesses
  // WriteParamRule has emptied it.
  if (WriteAccess() == rwMethod && !validator->IsValidMemberName(ckVar, WritePar()))
    throw EKvToolsException(Format(QString::fromLatin1(SInvalidWriteParam), {WritePar()}));
  // An index may be a whole number or an identifier that stands for a constant: "5" passes as a
  // number, and other text goes to the identifier check.
  if (IsIndexed()) {
    bool number = false;
    IndexStr().toInt(&number);
    if (!number && !validator->IsValidSimpleQualifiedIdent(IndexStr()))
      throw EKvToolsException(Format(QString::fromLatin1(SInvalidIndexSpec), {IndexStr()}));
  }
  if (IsStored() && !validator->IsValidSimpleQualifiedIdent(StorageStr()))
    throw EKvToolsException(Format(QString::fromLatin1(SInvalidStorageSpec), {StorageStr()}));
  if (DefaultSpec() == dsDefault && IsBlank(DefaultStr()))
    throw EKvToolsException(QString::fromLatin1(SUndefinedDefaultSpec));
  // An override may do without accessors because it inherits them; other properties need at least
  // one. A multicast event needs both, which the next check covers.
  if (ReadAccess() == rwNone && WriteAccess() == rwNone && !IsOverride())
    throw EKvToolsException(QString::fromLatin1(SPropNoReadWrite));
  if (IsMulticastEvent() && !IsOverride() && (ReadAccess() == rwNone || WriteAccess() == rwNone))
    throw EKvToolsException(QString::fromLatin1(SMulticastNoAddRemove));
  if (DataType() == dtVoid && !IsOverride()) throw EKvToolsException(QString::fromLatin1(SVoidPropertiesNotAllowed));
  if (Visibility() == scPublished) CheckPublishedType(false, DataType());
  if (Visibility() == scAutomated) CheckAutomatedType(DataType());
  if (FCreationalWizard) FCreationalWizard->CloseQuery();
  QString subject;
  // A snippet on an accessor that already existed would replace code, so the user is asked once
  // for both sides. With both chosen, the text speaks of "Read Code and Write Code".
  if (FHadRMethod && !GetterSnippet().isEmpty()) subject = QStringLiteral("Read Code");
  if (FHadWMethod && !SetterSnippet().isEmpty())
    subject = subject.isEmpty() ? QStringLiteral("Write Code") : subject + QStringLiteral(" and Write Code");
  if (!subject.isEmpty() &&
      !Ask(QStringLiteral("Existing Property ") + subject + QStringLiteral("\r\nwill be replaced by selected code snippets.\r\nContinue?"),
           mtConfirmation))
    Abort();
  // The code rules drop such snippets when accesses or the field change, but a snippet can be
  // picked in the combo afterwards, so the combination is checked once more here.
  if (!MaintainsStateField() && (SnippetUsesStateField(QString::fromLatin1(SGetterSnippetType), GetterSnippet()) ||
                                 SnippetUsesStateField(QString::fromLatin1(SSetterSnippetType), SetterSnippet())) &&
      !Ask(QStringLiteral("Access code refers to state field although no state field is created.\rAccept anyway?"), mtWarning))
    Abort();
  if (FEditMode == pemExtractProperty && ReadBinding() == bkAbstract &&
      !Ask(QStringLiteral("Abstract read access method cannot contain extracted code. Continue anyway?"), mtWarning))
    Abort();
  // Finds the least restricted accessor that is more open than the property, so one question
  // covers both. For a protected property with a public getter and a protected setter, the result
  // is public, and that is shown. Disabled combos are skipped because their values are not the
  // user's choice.
  const TVisibility own = Visibility();
  std::optional<TVisibility> a;
  if (FReadVisibilityCombo->isEnabled() && ReadMethodVisibility() > own) a = ReadMethodVisibility();
  if (FWriteVisibilityCombo->isEnabled() && WriteMethodVisibility() > own && (!a || WriteMethodVisibility() > *a))
    a = WriteMethodVisibility();
  if (a && !Ask(Format(QStringLiteral("Access method visibility (%s) less restricted\r\nthan property visibility (%s). Accept anyway?"),
                       {VisibilityStr(*a), VisibilityStr(own)}),
                mtWarning))
    Abort();
}

// Copies the controls into the property and its links without checking them. Texts that belong to
// a switched-off option were already emptied by the handlers, so they are written without asking
// for the option again.
void TPropertyEditorFrame::ApplySettings() {
  if (!FProperty) return;
  FProperty->SetName(PropName());
  FProperty->SetIsStatic(IsStaticProperty());
  FProperty->SetDirective(prOverride, IsOverride());
  FProperty->SetVisibility(Visibility());
  FProperty->SetDataName(DataName());
  FTypeSelector->AddTypeToHistory();
  FProperty->SetIsMulticastEvent(IsMulticastEvent());
  FProperty->SetReadSpec(ReadSpec());
  FProperty->SetWriteSpec(WriteSpec());
  FProperty->SetDirective(prArray, IsArray());
  FProperty->SetDirective(prDefaultArray, FDefaultArrayBox->isChecked());
  FProperty->SetArrayStr(ArrayStr());
  FProperty->SetDirective(prIndex, IsIndexed());
  FProperty->SetIndexStr(IndexStr());
  FProperty->SetDirective(prStored, IsStored());
  FProperty->SetStorageStr(StorageStr());
  FProperty->SetDefaultSpec(DefaultSpec());
  FProperty->SetDefaultStr(DefaultStr());
  FProperty->SetImplementsStr(ImplementsStr());
  FProperty->SetDispID(DispID());
  TPascalPropertyLinks* links = Links();
  links->SetReadAccess(ReadAccess());
  links->SetWriteAccess(WriteAccess());
  links->SetHasStateField(HasStateField());
  links->SetConstWriteParam(FConstParBox->isChecked());
  links->SetWriteParam(WritePar());
  // Bindings, method visibilities and snippets have a place only in the edit links; with plain
  // links they are not kept.
  if (TPascalPropertyEditLinks* editLinks = EditLinks()) {
    editLinks->SetReadBinding(ReadBinding());
    editLinks->SetWriteBinding(WriteBinding());
    editLinks->SetReadVisibility(ReadMethodVisibility());
    editLinks->SetWriteVisibility(WriteMethodVisibility());
    editLinks->SetReadSnippet(GetterSnippet());
    editLinks->SetWriteSnippet(SetterSnippet());
  }
  if (FCreationalWizard) FCreationalWizard->SaveWizardData();
  // Values enter the histories only here, once they have been accepted. Empty texts are left out,
  // which also covers options that are switched off.
  for (TComboHistory* history : {FDefaultStrHistory, FWriteParHistory, FArrayHistory})
    if (history && !history->Control()->currentText().isEmpty()) history->CommitText();
}

// Macro names are compared without regard to case. Name, type, parameters and visibility come from
// the controls, so documentation shows unsaved edits; class and module come from the property. An
// unknown macro returns false and leaves Value alone.
bool TPropertyEditorFrame::ResolveDocMacro(const QString& Macro, QString& Value) {
  if (!FProperty) return false;
  const auto is = [&Macro](const char* Name) { return Macro.compare(QLatin1String(Name), Qt::CaseInsensitive) == 0; };
  if (is("classname"))
    Value = FProperty->ParentRefName();
  else if (is("membername"))
    Value = PropName();
  else if (is("parameters"))
    Value = ArrayStr();
  else if (is("typename"))
    Value = DataName();
  else if (is("visibility"))
    Value = (FProperty->Language() ? FProperty->Language() : PascalLanguage)->VisibilityStr(Visibility());
  else if (is("modulename"))
    Value = FProperty->ModuleFileName();
  else
    return false;
  return true;
}

void TPropertyEditorFrame::ExecutePreset(QWidget* AControl) {
  // The target keeps plain pointers to this frame and to the control, so both have to stay alive
  // as long as the target is in use.
  TDialogPresetHandler::Execute(std::make_shared<TPropertyEditorPresetTarget>(this, AControl));
}

// --- the member host -----------------------------------------------------------------------------

QString TPropertyEditorFrame::GetDefaultValue() { return DefaultStr(); }

// Gives the wizard the name that its code should work on: the backing field if there is one by
// access or by the extra state field, else the property itself.
QString TPropertyEditorFrame::GetMemberName() {
  if (ReadAccess() == rwField || WriteAccess() == rwField || FStateFieldBox->isChecked()) return DefaultStateFieldName();
  return PropName();
}

QString TPropertyEditorFrame::GetTypeName() { return DataName(); }

bool TPropertyEditorFrame::GetMemberIsStatic() { return FProperty && FProperty->IsStatic(); }

// --- readings --------------------------------------------------------------------------------------

QString TPropertyEditorFrame::PropName() const { return FNameEdit->text(); }
QString TPropertyEditorFrame::DataName() const { return FTypeSelector->TypeName(); }
TDataType TPropertyEditorFrame::DataType() const { return FTypeSelector->DataType(); }
TVisibility TPropertyEditorFrame::Visibility() const { return FVisibilityEnhancer->Visibility(); }
// Runs the dispatch id rule directly, so that a visibility set from code, for example by a preset,
// has the same effect as one picked by the user.
void TPropertyEditorFrame::SetVisibility(TVisibility Value) {
  FVisibilityEnhancer->SetVisibility(Value);
  DispIDRule();
}
bool TPropertyEditorFrame::IsArray() const { return FArrayBox->isChecked(); }
QString TPropertyEditorFrame::ArrayStr() const { return FArrayEdit->currentText().trimmed(); }
bool TPropertyEditorFrame::IsIndexed() const { return FIndexedBox->isChecked(); }
QString TPropertyEditorFrame::IndexStr() const { return FIndexEdit->text().trimmed(); }
bool TPropertyEditorFrame::IsStored() const { return FStoredBox->isChecked(); }
QString TPropertyEditorFrame::StorageStr() const { return FStorageEdit->currentText(); }
// A combo without a selection has index -1, which is read as unspecified.
TDefaultSpecifier TPropertyEditorFrame::DefaultSpec() const {
  const int index = FDefaultSpecGroup->currentIndex();
  return index < 0 ? dsUnspecified : TDefaultSpecifier(index);
}
QString TPropertyEditorFrame::DefaultStr() const { return FDefaultStrEdit->currentText(); }
QString TPropertyEditorFrame::ImplementsStr() const { return FImplementsEdit->currentText(); }
QString TPropertyEditorFrame::DispID() const { return FDispIDEdit->text(); }
bool TPropertyEditorFrame::IsOverride() const { return FOverrideBox->isChecked(); }
bool TPropertyEditorFrame::IsStaticProperty() const { return FStaticBox->isChecked(); }
bool TPropertyEditorFrame::IsMulticastEvent() const { return FMulticastBox->isChecked(); }
bool TPropertyEditorFrame::HasStateField() const { return FStateFieldBox->isChecked(); }
QString TPropertyEditorFrame::ReadSpec() const { return FReadSpecEdit->currentText(); }
QString TPropertyEditorFrame::WriteSpec() const { return FWriteSpecEdit->currentText(); }
QString TPropertyEditorFrame::WritePar() const { return FWriteParEdit->currentText(); }

// The position of the checked radio is the access value. If none is checked, the result is rwNone.
TRWAccessEx TPropertyEditorFrame::ReadAccess() const {
  for (int i = 0; i < 4; ++i)
    if (FReadRadios[i]->isChecked()) return TRWAccessEx(i);
  return rwNone;
}

// Checking a radio that was off runs ReadAccessChange through its signal; one that was already on
// emits nothing, so callers that need the handler in both cases call it themselves. Values above
// rwCustom select none.
void TPropertyEditorFrame::SetReadAccess(TRWAccessEx Value) { FReadRadios[Value <= rwCustom ? Value : 0]->setChecked(true); }

TRWAccessEx TPropertyEditorFrame::WriteAccess() const {
  for (int i = 0; i < 4; ++i)
    if (FWriteRadios[i]->isChecked()) return TRWAccessEx(i);
  return rwNone;
}

void TPropertyEditorFrame::SetWriteAccess(TRWAccessEx Value) {
  FWriteRadios[Value <= rwCustom ? Value : 0]->setChecked(true);
}

// Without a selection the binding is static, which also avoids reading SBindings at -1.
TBindingKind TPropertyEditorFrame::ReadBinding() const {
  const int index = FReadBindingCombo->currentIndex();
  return index < 0 ? bkStatic : SBindings[index];
}

void TPropertyEditorFrame::SetReadBinding(TBindingKind Value) { FReadBindingCombo->setCurrentIndex(BindingIndex(Value)); }

TBindingKind TPropertyEditorFrame::WriteBinding() const {
  const int index = FWriteBindingCombo->currentIndex();
  return index < 0 ? bkStatic : SBindings[index];
}

void TPropertyEditorFrame::SetWriteBinding(TBindingKind Value) { FWriteBindingCombo->setCurrentIndex(BindingIndex(Value)); }

TVisibility TPropertyEditorFrame::ReadMethodVisibility() const { return FReadVisibilityEnhancer->Visibility(); }
void TPropertyEditorFrame::SetReadMethodVisibility(TVisibility Value) { FReadVisibilityEnhancer->SetVisibility(Value); }
TVisibility TPropertyEditorFrame::WriteMethodVisibility() const { return FWriteVisibilityEnhancer->Visibility(); }
void TPropertyEditorFrame::SetWriteMethodVisibility(TVisibility Value) { FWriteVisibilityEnhancer->SetVisibility(Value); }

// An empty combo means that no snippets were loaded, and this reads as no snippet. The setters
// below ignore the call in that case, so a name that is set then is not remembered.
QString TPropertyEditorFrame::GetterSnippet() const { return FGetterCombo->count() ? GetComboSnippetName(FGetterCombo) : QString(); }
QString TPropertyEditorFrame::SetterSnippet() const { return FSetterCombo->count() ? GetComboSnippetName(FSetterCombo) : QString(); }

void TPropertyEditorFrame::SetGetterSnippet(const QString& Name) {
  if (FGetterCombo->count()) SetComboSnippetName(FGetterCombo, Name);
}

void TPropertyEditorFrame::SetSetterSnippet(const QString& Name) {
  if (FSetterCombo->count()) SetComboSnippetName(FSetterCombo, Name);
}

// --- the preset target ---------------------------------------------------------------------------

TPropertyEditorPresetTarget::TPropertyEditorPresetTarget(TPropertyEditorFrame* AForm, QWidget* APopupControl)
    : FForm(AForm), FClassifier(AForm->Classifier()), FPopupControl(APopupControl) {}

// Turns a visibility word from a preset into a value. Blank text means scDefault. A word that is
// known but not supported by the holding type gives false, as does an unknown one, and Visibility
// then stays as it was.
bool TPropertyEditorPresetTarget::StrToVisibility(const QString& Value, TVisibility& Visibility) const {
  if (IsBlank(Value)) {
    Visibility = scDefault;
    return true;
  }
  for (int v = scDefault; v <= scAutomated; ++v)
    if (PascalLanguage->VisibilityStr(TVisibility(v)).compare(Value, Qt::CaseInsensitive) == 0) {
      if (!FClassifier->SupportedVisibilities().Contains(TVisibility(v))) return false;
      Visibility = TVisibility(v);
      return true;
    }
  return false;
}

// Collects the current settings under the keys that ApplyPresets reads, so the two methods have to
// be changed together. Options that are disabled or do not apply are left out, so a preset does
// not carry values that mean nothing for this property.
void TPropertyEditorPresetTarget::GetAvailableAttributes(TDictionary& Attributes) {
  TPropertyEditorFrame& f = *FForm;
  const auto boolText = [](bool Value) { return Value ? QStringLiteral("True") : QStringLiteral("False"); };
  Attributes.AddNameValue(QStringLiteral("visibility"), PascalLanguage->VisibilityStr(f.Visibility()));
  Attributes.AddNameValue(QStringLiteral("typename"), f.DataName());
  Attributes.AddNameValue(QStringLiteral("read"), PropertyAccessName(f.ReadAccess()));
  Attributes.AddNameValue(QStringLiteral("write"), PropertyAccessName(f.WriteAccess()));
  if (f.StateFieldBox()->isEnabled()) Attributes.AddNameValue(QStringLiteral("field"), boolText(f.HasStateField()));
  Attributes.AddNameValue(QStringLiteral("isArray"), boolText(f.IsArray()));
  if (f.IsArray()) {
    Attributes.AddNameValue(QStringLiteral("array-params"), f.ArrayStr());
    Attributes.AddNameValue(QStringLiteral("default-array"), boolText(f.DefaultArrayBox()->isChecked()));
  }
  // An accessor visibility equal to the preference is not stored, so the preset has no entry for
  // it and leaves that setting alone when applied.
  const TVisibility accessVisibility = Preferences(lanPascal)->AccessVisibility();
  // Both sides are described in one table so that the same loop can write them; the prefix gives
  // keys such as "read-code" and "write-code".
  const struct {
    const char* Prefix;
    TRWAccessEx Access;
    QComboBox* Code;
    QComboBox* Binding;
    QComboBox* VisibilityCombo;
    QString Snippet;
    TBindingKind Kind;
    TVisibility MethodVisibility;
  } sides[] = {{"read", f.ReadAccess(), f.GetterCombo(), f.ReadBindingCombo(), f.ReadVisibilityCombo(), f.GetterSnippet(),
                f.ReadBinding(), f.ReadMethodVisibility()},
               {"write", f.WriteAccess(), f.SetterCombo(), f.WriteBindingCombo(), f.WriteVisibilityCombo(),
                f.SetterSnippet(), f.WriteBinding(), f.WriteMethodVisibility()}};
  for (const auto& side : sides) {
    if (side.Access != rwMethod) continue;
    const QString prefix = QString::fromLatin1(side.Prefix);
    if (side.Code->isEnabled()) Attributes.AddNameValue(prefix + QStringLiteral("-code"), side.Snippet);
    // Static is the plain case and is not written. Abstract is stored as virtual, because
    // ApplyPresets takes only virtual and override and would turn abstract into static.
    if (side.Binding->isEnabled() && side.Kind != bkStatic)
      Attributes.AddValue(prefix + QStringLiteral("-binding"), BindingKindStr(side.Kind == bkAbstract ? bkVirtual : side.Kind));
    if (side.VisibilityCombo->isEnabled() && side.MethodVisibility != accessVisibility)
      Attributes.AddValue(prefix + QStringLiteral("-visibility"), VisibilityStr(side.MethodVisibility));
  }
}

// The order follows the dependencies between controls. Name, type and array come first, since
// specifiers and field access depend on them; then the accesses, which decide whether the state
// field is enabled; and last code, binding and visibility, whose combos are enabled by the earlier
// steps. A missing key leaves its setting alone.
void TPropertyEditorPresetTarget::ApplyPresets(const TDictionary& Presets) {
  TPropertyEditorFrame& f = *FForm;
  const auto has = [&Presets](const char* Name) { return Presets.ContainsName(QString::fromLatin1(Name)); };
  const auto value = [&Presets](const char* Name) { return Presets.Values(QString::fromLatin1(Name)); };
  if (has("name")) f.NameEdit()->setText(value("name"));
  TVisibility v = scDefault;
  if (has("visibility") && FClassifier->SupportsVisibility() && f.VisibilitySelector()->isEnabled() &&
      StrToVisibility(value("visibility"), v))
    f.SetVisibility(v);
  if (has("typename")) f.TypeSelector()->SetTypeName(value("typename"));
  if (has("isArray")) {
    // The signal is blocked and ArrayClick called afterwards, so the handler runs exactly once,
    // whether or not the box really changed.
    const QSignalBlocker blocker(f.ArrayBox());
    f.ArrayBox()->setChecked(Presets.AsBooleanDef(QStringLiteral("isArray"), f.IsArray()));
  }
  if (has("isArray")) f.ArrayClick();
  if (f.IsArray()) {
    if (has("array-params")) f.ArrayEdit()->setEditText(value("array-params"));
    if (has("default-array"))
      f.DefaultArrayBox()->setChecked(Presets.AsBooleanDef(QStringLiteral("default-array"), f.DefaultArrayBox()->isChecked()));
  }
  // Looks the word up among the access names without regard to case: "Method" matches rwMethod. An
  // unknown word changes nothing, and field access is refused where the radio would be disabled,
  // as for arrays and interfaces.
  const auto access = [&](const char* Name, QGroupBox* Group, bool Write) {
    if (!has(Name)) return;
    const QString text = value(Name);
    for (int a = rwNone; a <= rwCustom; ++a) {
      if (PropertyAccessName(TRWAccessEx(a)).compare(text, Qt::CaseInsensitive) != 0) continue;
      if (a == rwField && !f.IsFieldAccessEnabled(Group)) return;
      if (Write) {
        f.SetWriteAccess(TRWAccessEx(a));
        // Called directly because choosing the access that is already set emits no signal, and the
        // rules still have to run for the name, type and array settings applied above.
        f.WriteAccessChange();
      } else {
        f.SetReadAccess(TRWAccessEx(a));
        f.ReadAccessChange();
      }
      return;
    }
  };
  access("read", f.ReadAccessGroup(), false);
  access("write", f.WriteAccessGroup(), true);
  if (has("field") && f.StateFieldBox()->isEnabled()) {
    const QString text = value("field").trimmed();
    // Starts from the present state, so text other than True, False, 1 or 0 leaves the box as it
    // is.
    bool state = f.HasStateField();
    if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 || text == QStringLiteral("1"))
      state = true;
    else if (text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0 || text == QStringLiteral("0"))
      state = false;
    // A real change runs the handler through the signal. Without a change it is called by hand, so
    // the snippet rules run in both cases.
    if (state != f.HasStateField())
      f.StateFieldBox()->setChecked(state);
    else
      f.StateFieldClick();
  }
  // Handles one side; each part is applied only if its key is present and its combo is enabled, so
  // a preset cannot set what the rules forbid for this property.
  const auto side = [&](const char* Prefix, QComboBox* Code, QComboBox* Binding, QComboBox* VisibilityCombo, bool Write) {
    const QString prefix = QString::fromLatin1(Prefix);
    if (Presets.ContainsName(prefix + QStringLiteral("-code")) && Code->isEnabled()) {
      const QString name = Presets.Values(prefix + QStringLiteral("-code"));
      Write ? f.SetSetterSnippet(name) : f.SetGetterSnippet(name);
    }
    TBindingKind binding = bkStatic;
    if (Presets.ContainsName(prefix + QStringLiteral("-binding")) && Binding->isEnabled() &&
        StrToBindingKind(Presets.Values(prefix + QStringLiteral("-binding")), binding)) {
      // Only virtual and override are taken over; other kinds, abstract among them, are shown as
      // "Non Virtual".
      const TBindingKind shown = binding == bkVirtual || binding == bkOverride ? binding : bkStatic;
      Write ? f.SetWriteBinding(shown) : f.SetReadBinding(shown);
    }
    TVisibility visibility = scDefault;
    if (Presets.ContainsName(prefix + QStringLiteral("-visibility")) && VisibilityCombo->isEnabled() &&
        StrToVisibility(Presets.Values(prefix + QStringLiteral("-visibility")), visibility))
      Write ? f.SetWriteMethodVisibility(visibility) : f.SetReadMethodVisibility(visibility);
  };
  side("read", f.GetterCombo(), f.ReadBindingCombo(), f.ReadVisibilityCombo(), false);
  side("write", f.SetterCombo(), f.WriteBindingCombo(), f.WriteVisibilityCombo(), true);
}

}  // namespace kyx
