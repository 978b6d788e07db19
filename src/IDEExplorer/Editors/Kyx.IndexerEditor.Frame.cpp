/*
 * Shows an indexer property for editing, checks the input and writes it back to the item along
 * with the chosen implementation template. Initialize has to run before an item is set, because
 * loading uses the visibility helpers it creates. Loading picks the language from the item's
 * class, and the language decides which templates are listed and which controls apply. The chosen
 * template in turn drives the accessor boxes and the constructor and destructor combos. Validate
 * cleans up the widget text that ApplySettings later reads, so it belongs first.
 */
#include "IDEExplorer/Editors/Kyx.IndexerEditor.Frame.h"

#include "Controls/CreationalWizardCombos.h"
#include "Controls/HistoryCombos.h"
#include "Controls/TypeSelFrm.h"
#include "Controls/VisibilitySelectors.h"
#include "Editing/EventInfos.h"
#include "Editing/KyxCreationalWizards.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/CodePreferences.h"
#include "Engine/Indexers.h"
#include "Engine/ParamLists.h"
#include "Engine/PropLinks.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/RtlExceptions.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/Kyx.Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kyx {

namespace {

// NoInsert keeps Qt from adding typed text to the list when Enter is pressed; for the parameter
// combo the list belongs to its history object.
QComboBox* NewCombo(QWidget* Parent, const char* Name, bool Editable = false) {
  auto* combo = new QComboBox(Parent);
  combo->setObjectName(QString::fromLatin1(Name));
  combo->setEditable(Editable);
  if (Editable) combo->setInsertPolicy(QComboBox::NoInsert);
  return combo;
}

// The buddy makes the "&" letter in Text move the focus to that control.
QLabel* NewLabel(QWidget* Parent, const char* Name, const char* Text, QWidget* Buddy) {
  auto* label = new QLabel(QString::fromLatin1(Text), Parent);
  label->setObjectName(QString::fromLatin1(Name));
  label->setBuddy(Buddy);
  return label;
}

// The order of the entries is a contract with BindingIndex and IndexBinding, which translate by
// position: 0 non virtual, 1 virtual, 2 override. Change all three together.
void FillBindings(QComboBox* Combo) {
  Combo->addItems({QStringLiteral("Non Virtual"), QStringLiteral("Virtual"), QStringLiteral("Override")});
  Combo->setToolTip(QStringLiteral("Method Binding"));
}

// A binding other than virtual or override is shown as entry 0, and IndexBinding reads that entry
// back as bkStatic.
int BindingIndex(TBindingKind Value) {
  switch (Value) {
    case bkVirtual:
      return 1;
    case bkOverride:
      return 2;
    default:
      return 0;
  }
}

// The default also takes in -1, the index of a combo without a selection.
TBindingKind IndexBinding(int Index) {
  switch (Index) {
    case 1:
      return bkVirtual;
    case 2:
      return bkOverride;
    default:
      return bkStatic;
  }
}

// An enabled target combo on its first entry ("«none»") moves to its second.
void PreferRealEntry(QComboBox* Combo) {
  // "<= 0" includes -1, no selection, and the count test makes sure that index 1 exists. A combo
  // already on index 2 is left alone, so a choice made by the user survives a change of template.
  if (Combo->isEnabled() && Combo->currentIndex() <= 0 && Combo->count() > 1) Combo->setCurrentIndex(1);
}

}  // namespace

// Builds the widgets and their layout only. Texts and lists that depend on the item or its
// language come later: the visibility helpers in Initialize, the templates in SetLanguage and the
// values in LoadSettings.
TIndexerEditorFrame::TIndexerEditorFrame(QWidget* AParent) : TBaseEditorFrame(AParent) {
  setObjectName(QStringLiteral("TIndexerEditorFrame"));
  FSignatureGroup = new QGroupBox(QStringLiteral("Signature"), this);
  FSignatureGroup->setObjectName(QStringLiteral("grpSignature"));
  FNameEdit = new QLineEdit(FSignatureGroup);
  FNameEdit->setObjectName(QStringLiteral("NameEdit"));
  FNameLabel = NewLabel(FSignatureGroup, "NameLabel", "&Name", FNameEdit);
  FArrayEdit = NewCombo(FSignatureGroup, "ArrayEdit", true);
  auto* parametersLabel = NewLabel(FSignatureGroup, "lblParameters", "&Parameters", FArrayEdit);
  FTypeSelector = new TTypeNameEdit(FSignatureGroup);
  FTypeSelector->setObjectName(QStringLiteral("FTypeSelector"));
  auto* typeLabel = NewLabel(FSignatureGroup, "TypeLabel", "&Type", FTypeSelector);
  FVisibilityCombo = NewCombo(FSignatureGroup, "VisibilityCombo");
  auto* visibilityLabel = NewLabel(FSignatureGroup, "lblVisiblity", "&Visibility", FVisibilityCombo);
  FDefaultArrayBox = new QCheckBox(QStringLiteral("Default &array property"), FSignatureGroup);
  FDefaultArrayBox->setObjectName(QStringLiteral("DefaultArrayBox"));
  auto* signatureLayout = new QGridLayout(FSignatureGroup);
  signatureLayout->addWidget(FNameLabel, 0, 0);
  signatureLayout->addWidget(FNameEdit, 0, 1);
  signatureLayout->addWidget(parametersLabel, 1, 0);
  signatureLayout->addWidget(FArrayEdit, 1, 1);
  signatureLayout->addWidget(typeLabel, 2, 0);
  signatureLayout->addWidget(FTypeSelector, 2, 1);
  signatureLayout->addWidget(visibilityLabel, 3, 0);
  signatureLayout->addWidget(FVisibilityCombo, 3, 1);
  signatureLayout->addWidget(FDefaultArrayBox, 4, 1);
  signatureLayout->setColumnStretch(1, 1);

  auto* implementationGroup = new QGroupBox(QStringLiteral("Indexer Implementation"), this);
  implementationGroup->setObjectName(QStringLiteral("ImplementationGroup"));
  FImplementationCombo = NewCombo(implementationGroup, "ImplementationCombo");
  auto* templateLabel = NewLabel(implementationGroup, "Label2", "Implementation Template", FImplementationCombo);

  auto* readGroup = new QGroupBox(QStringLiteral("Read Method / getter"), implementationGroup);
  readGroup->setObjectName(QStringLiteral("ReadMethodGroup"));
  FGetterBox = new QCheckBox(QStringLiteral("Create &getter"), readGroup);
  FGetterBox->setObjectName(QStringLiteral("GetterBox"));
  // Disabled for good: the box displays what the template offers and is set by
  // ImplementationComboChange. ReadAccess takes its answer from it, so its checked state is data
  // and not mere decoration.
  FGetterBox->setEnabled(false);
  FReadBindingCombo = NewCombo(readGroup, "ReadBindingCombo");
  FillBindings(FReadBindingCombo);
  auto* readBindingLabel = NewLabel(readGroup, "Label6", "Binding", FReadBindingCombo);
  FReadVisibilityCombo = NewCombo(readGroup, "ReadVisibilityCombo");
  FReadVisibilityCombo->setToolTip(QStringLiteral("Method Visibility"));
  auto* readVisibilityLabel = NewLabel(readGroup, "Label7", "Visibi&lity", FReadVisibilityCombo);
  auto* readLayout = new QGridLayout(readGroup);
  readLayout->addWidget(FGetterBox, 0, 0, 1, 2);
  readLayout->addWidget(readBindingLabel, 1, 0);
  readLayout->addWidget(FReadBindingCombo, 1, 1);
  readLayout->addWidget(readVisibilityLabel, 2, 0);
  readLayout->addWidget(FReadVisibilityCombo, 2, 1);
  readLayout->setColumnStretch(1, 1);

  auto* writeGroup = new QGroupBox(QStringLiteral("Write Method / setter"), implementationGroup);
  writeGroup->setObjectName(QStringLiteral("WriteMethodGroup"));
  FSetterBox = new QCheckBox(QStringLiteral("Create &setter"), writeGroup);
  FSetterBox->setObjectName(QStringLiteral("SetterBox"));
  // Display only, like the getter box; WriteAccess reads it.
  FSetterBox->setEnabled(false);
  FWriteBindingCombo = NewCombo(writeGroup, "WriteBindingCombo");
  FillBindings(FWriteBindingCombo);
  auto* writeBindingLabel = NewLabel(writeGroup, "Label9", "&Binding", FWriteBindingCombo);
  FWriteVisibilityCombo = NewCombo(writeGroup, "WriteVisibilityCombo");
  FWriteVisibilityCombo->setToolTip(QStringLiteral("Method Visibility"));
  auto* writeVisibilityLabel = NewLabel(writeGroup, "Label8", "V&isibility", FWriteVisibilityCombo);
  auto* writeLayout = new QGridLayout(writeGroup);
  writeLayout->addWidget(FSetterBox, 0, 0, 1, 2);
  writeLayout->addWidget(writeBindingLabel, 1, 0);
  writeLayout->addWidget(FWriteBindingCombo, 1, 1);
  writeLayout->addWidget(writeVisibilityLabel, 2, 0);
  writeLayout->addWidget(FWriteVisibilityCombo, 2, 1);
  writeLayout->setColumnStretch(1, 1);

  auto* codeGroup = new QGroupBox(QStringLiteral("Template initialization and finalization code"), implementationGroup);
  codeGroup->setObjectName(QStringLiteral("GroupBox1"));
  FConstructorCombo = NewCombo(codeGroup, "ConstructorCombo");
  auto* constructorLabel = NewLabel(codeGroup, "Label1", "&constructor", FConstructorCombo);
  FDestructorCombo = NewCombo(codeGroup, "DestructorCombo");
  auto* destructorLabel = NewLabel(codeGroup, "Label3", "&destructor", FDestructorCombo);
  auto* codeLayout = new QGridLayout(codeGroup);
  codeLayout->addWidget(constructorLabel, 0, 0);
  codeLayout->addWidget(FConstructorCombo, 0, 1);
  codeLayout->addWidget(destructorLabel, 1, 0);
  codeLayout->addWidget(FDestructorCombo, 1, 1);
  codeLayout->setColumnStretch(1, 1);

  auto* methodsLayout = new QHBoxLayout;
  methodsLayout->addWidget(readGroup);
  methodsLayout->addWidget(writeGroup);
  auto* implementationLayout = new QGridLayout(implementationGroup);
  implementationLayout->addWidget(templateLabel, 0, 0);
  implementationLayout->addWidget(FImplementationCombo, 0, 1);
  implementationLayout->addLayout(methodsLayout, 1, 0, 1, 2);
  implementationLayout->addWidget(codeGroup, 2, 0, 1, 2);
  implementationLayout->setColumnStretch(1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(FSignatureGroup);
  layout->addWidget(implementationGroup);
  layout->addStretch(1);
  setTabOrder(FNameEdit, FArrayEdit);
  setTabOrder(FArrayEdit, FTypeSelector);
  setTabOrder(FTypeSelector, FVisibilityCombo);
  resize(470, 440);

  // activated is emitted when the user picks an entry, not when code calls setCurrentIndex. Code
  // that changes the selection or refills the list therefore has to call ImplementationComboChange
  // itself, as SetLanguage does.
  QObject::connect(FImplementationCombo, &QComboBox::activated, this, [this] { ImplementationComboChange(); });
}

TIndexerEditorFrame::~TIndexerEditorFrame() = default;

QWidget* TIndexerEditorFrame::GetActiveControl() { return FNameEdit; }

// Creates the three visibility helpers that SetLanguage and LoadSettings use without a null check,
// so it must come before SetIndexer with a real item.
void TIndexerEditorFrame::Initialize() {
  FCaption = QStringLiteral("Indexer");
  FTypeSelector->SetLanguage(lanPascal);
  // Proposes a type name from the class prefix and the name typed at the moment of the call: with
  // a prefix of "T" and the name "Items" the result is "TItems".
  FTypeSelector->OnGetUserTypeName = [this](QString& TypeName) {
    TypeName = Preferences(lanPascal)->ClassPrefix() + FNameEdit->text();
  };
  FVisibilityEnhancer = new TVisibilityEnhancer(FVisibilityCombo);
  FReadVisibilityEnhancer = new TVisibilityEnhancer(FReadVisibilityCombo);
  FWriteVisibilityEnhancer = new TVisibilityEnhancer(FWriteVisibilityCombo);
  FReadBindingCombo->setCurrentIndex(0);
  FWriteBindingCombo->setCurrentIndex(0);
  FImplementationCombo->setToolTip(QStringLiteral("Select Indexer implementaton template. Templates stored in\n") +
                                   TIndexerStore::IndexersDirectory());
}

// Null without an item, and also when the item's links are of another type. Callers take null to
// mean that there are no bindings or accessor visibilities to load or store.
TPascalPropertyEditLinks* TIndexerEditorFrame::PascalLinks() const {
  return FIndexer ? dynamic_cast<TPascalPropertyEditLinks*>(FIndexer->CurrentLinks()) : nullptr;
}

// Rebuilds everything that hangs on the language, but only when the language really changes, so
// that reloading an item of the same language keeps the store and the selected template.
void TIndexerEditorFrame::SetLanguage(TSourceLanguageKind Value) {
  FTypeSelector->SetLanguage(Value);
  // FLanguageSet forces the first call through, even if Value happens to equal the value FLanguage
  // starts with; otherwise the template list would stay empty.
  if (!FLanguageSet || Value != FLanguage) {
    FLanguageSet = true;
    FLanguage = Value;
    TSourceLanguage* language = TSourceLanguage::Instance(Value);
    FVisibilityEnhancer->SetLanguage(language);
    FReadVisibilityEnhancer->SetLanguage(language);
    FWriteVisibilityEnhancer->SetLanguage(language);
    // The combo entries hold raw pointers obtained from this store, so store and list have to be
    // replaced together. Nothing may read the current template between here and clear().
    FIndexerStore.reset();
    FIndexerStore = std::make_unique<TIndexerStore>(language);
    FImplementationCombo->clear();
    for (int i = 0; i < FIndexerStore->Count(); ++i) {
      TIndexerImplementation* implementation = FIndexerStore->Implementations(i);
      // The pointer is stored as void* and CurImplementation casts it straight back, so what goes
      // in must be exactly a TIndexerImplementation*.
      FImplementationCombo->addItem(implementation->Description(), QVariant::fromValue<void*>(implementation));
    }
    // Either way the list ends up with an entry at index 0 that carries a null pointer. Three
    // templates give four entries, the templates at 1 to 3; an empty store gives one entry with
    // the "none found" text.
    if (FIndexerStore->Count() > 0)
      FImplementationCombo->insertItem(0, QString::fromUtf16(SDoNotApplyIndexer), QVariant::fromValue<void*>(nullptr));
    else
      FImplementationCombo->addItem(QString::fromUtf16(SNoIndexersFound), QVariant::fromValue<void*>(nullptr));
    // Needed after the insertion: Qt selects the first item added to an empty combo, and inserting
    // another one before it moves that selection to index 1.
    FImplementationCombo->setCurrentIndex(0);
    ImplementationComboChange();
  }
  // Outside the language test, so it runs on every call. A hidden box and a disabled name edit
  // still hold what LoadSettings put there, and ApplySettings writes those values back.
  FDefaultArrayBox->setVisible(Value == lanPascal);
  FNameEdit->setEnabled(Value == lanPascal);
}

// Null drops the item and its class and leaves the widgets as they are. A real item must have a
// class as its parent and must have property links; LoadSettings and ApplySettings rely on the
// class or links found here.
void TIndexerEditorFrame::SetIndexer(TIndexerTemplateInfo* Value) {
  FIndexer = Value;
  FBaseClassRef = nullptr;
  if (!Value) return;
  FBaseClassRef = dynamic_cast<TClassItem*>(Value->ParentRef());
  if (!FBaseClassRef) throw EInvalidOperation(QStringLiteral("The indexer has no class"));
  if (!Value->CurrentLinks()) throw EInvalidOperation(QStringLiteral("The indexer has no property links"));
  FTitle = QStringLiteral("Add %1 indexer property").arg(FBaseClassRef->Name());
  LoadSettings();
}

// The order matters: the creational combos are filled first, then the language and template state
// are settled, and only then are the item's own values put into the widgets.
void TIndexerEditorFrame::LoadSettings() {
  const TLoadingScope loading(*this);
  // The history object is made once, on the first load, and reused; its list is loaded again each
  // time.
  if (!FArrayHistory) {
    FArrayHistory = new TComboHistory(this, FArrayEdit);
    FArrayHistory->SetHistoryKey(QString::fromLatin1(SIndexerArrayHistory));
  }
  FArrayHistory->LoadHistory();
  // Without wizard data both flags stay false, which keeps the constructor and destructor combos
  // disabled whatever the template offers.
  FConstructorsSupported = false;
  FDestructorsSupported = false;
  if (TCreationalWizardData* wizard = FIndexer->WizardData()) {
    InitCreationalWizardCombos(*wizard, FConstructorCombo, FDestructorCombo, false);
    // The enabled state left by the filling call is the only sign of whether the class kind
    // supports constructors and destructors. It has to be saved now, because
    // ImplementationComboChange overwrites it.
    FConstructorsSupported = FConstructorCombo->isEnabled();
    FDestructorsSupported = FDestructorCombo->isEnabled();
  }
  // A class without a language is treated as Pascal.
  const TSourceLanguageKind language =
      FBaseClassRef->Language() ? FBaseClassRef->Language()->LanguageKind() : lanPascal;
  SetLanguage(language);
  // A store already loaded for the language: the new target combos still follow the template.
  ImplementationComboChange();
  FTypeSelector->BeforeShowing();
  FNameEdit->setText(FIndexer->Name());
  FTypeSelector->SetTypeName(FIndexer->DataName());
  // The property and both accessors are offered the same set, the one the kind of the class
  // allows.
  const TVisibilities supported = FBaseClassRef->ClassifierKind()->SupportedVisibilities();
  for (TVisibilityEnhancer* enhancer : {FVisibilityEnhancer, FReadVisibilityEnhancer, FWriteVisibilityEnhancer})
    enhancer->SetEnabledVisibilities(supported);
  FVisibilityEnhancer->SetVisibility(FIndexer->Visibility());
  FDefaultArrayBox->setChecked(FIndexer->Directive(prDefaultArray));
  // Comes after LoadHistory so that the item's own parameters are what the edit finally shows.
  SetArrayStr(FIndexer->ArrayStr());
  // With links of another type the four accessor combos are not touched here; SetLanguage and the
  // template alone decide their state.
  if (const TPascalPropertyEditLinks* links = PascalLinks()) {
    SetReadBinding(links->ReadBinding());
    SetWriteBinding(links->WriteBinding());
    FReadVisibilityEnhancer->SetVisibility(links->ReadVisibility());
    FWriteVisibilityEnhancer->SetVisibility(links->WriteVisibility());
  }
  DetectDefaultName(FBaseClassRef, FIndexer, FNameLabel);
}

// Brings the dependent controls in line with the selected template. A Pascal template with only a
// getter checks the getter box and enables the read combos, while the setter box is cleared and
// the write combos are disabled. In another language the boxes are set the same way, but all four
// combos are disabled. With no template everything is cleared or disabled.
void TIndexerEditorFrame::ImplementationComboChange() {
  const TIndexerImplementation* chosen = CurImplementation();
  const bool pascal = FLanguage == lanPascal;
  const bool getter = chosen && chosen->HasGetter();
  const bool setter = chosen && chosen->HasSetter();
  FGetterBox->setChecked(getter);
  FSetterBox->setChecked(setter);
  FReadBindingCombo->setEnabled(getter && pascal);
  FReadVisibilityCombo->setEnabled(getter && pascal);
  FWriteBindingCombo->setEnabled(setter && pascal);
  FWriteVisibilityCombo->setEnabled(setter && pascal);
  // Only where the class kind has constructors or destructors at all.
  FConstructorCombo->setEnabled(chosen && chosen->HasCtorCode() && FConstructorsSupported);
  FDestructorCombo->setEnabled(chosen && chosen->HasDtorCode() && FDestructorsSupported);
  // Must follow the setEnabled calls, since PreferRealEntry skips a disabled combo.
  PreferRealEntry(FConstructorCombo);
  PreferRealEntry(FDestructorCombo);
}

// Reports a problem by throwing, so the first failed check ends the method. It also normalizes the
// name and parameter widgets, which the later getters read directly.
void TIndexerEditorFrame::Validate() {
  if (!FIndexer) return;
  QString name;
  // Drops spaces, tabs and control characters anywhere in the name, not just at its ends: " My
  // Items " becomes "MyItems". A no-break space (160) is above the limit and stays.
  for (const QChar c : FNameEdit->text())
    if (c.unicode() > 32) name += c;
  FNameEdit->setText(name);
  QString params = FArrayEdit->currentText();
  // Stays true for an empty text too, as the loop then has nothing to look at.
  bool blank = true;
  for (const QChar c : params)
    if (c.unicode() > 32) blank = false;
  if (blank) throw EKvToolsException(QString::fromLatin1(SIndexerRequiresParameters));
  params = params.trimmed();
  CheckParameterList(params, FLanguage);
  // A kept final ";" is no index list the accessors could be written with.
  if (params.endsWith(u';')) Abort();
  // Puts the trimmed text back, so the widget and the item hold the same parameters.
  SetArrayStr(params);
  // The array directives and the parameters go into the item before the name check, so
  // CheckNewName meets it as an array property.
  FIndexer->SetDirective(prArray, true);
  FIndexer->SetDirective(prDefaultArray, FDefaultArrayBox->isChecked());
  FIndexer->SetArrayStr(params);
  FIndexer->CheckNewName(FIndexer->Name(), PropName());
  // Null stands for both the "do not apply" entry and the entry shown when the store has no
  // templates.
  if (!CurImplementation()) throw EKvToolsException(QString::fromLatin1(SNoIndexerSelected));
  // Both are rwNone when the chosen template has neither getter nor setter, because the boxes
  // simply mirror the template.
  if (ReadAccess() == rwNone && WriteAccess() == rwNone)
    throw EKvToolsException(QString::fromLatin1(SIndexerWithoutAccessors));
  const TDataType type = DataType();
  if (type == dtVoid) throw EKvToolsException(QString::fromLatin1(SVoidPropertiesNotAllowed));
  // Published and automated members each get a type check of their own; for other visibilities the
  // void test above is the only one on the type.
  if (Visibility() == scPublished)
    CheckPublishedType(false, type);
  else if (Visibility() == scAutomated)
    CheckAutomatedType(type);
}

// Copies the widgets into the item without checking them again. It counts on Validate having
// cleaned the name and refused a missing template.
void TIndexerEditorFrame::ApplySettings() {
  if (!FIndexer) return;
  FIndexer->SetName(PropName());
  FIndexer->SetIsStatic(false);
  FIndexer->SetDirective(prOverride, false);
  FIndexer->SetVisibility(Visibility());
  FIndexer->SetDataName(DataName());
  FTypeSelector->AddTypeToHistory();
  FIndexer->SetIsMulticastEvent(false);
  FIndexer->SetDirective(prArray, true);
  FIndexer->SetDirective(prDefaultArray, FDefaultArrayBox->isChecked());
  FIndexer->SetArrayStr(ArrayStr());
  // The default accessor names are asked for after SetName, when the item already carries its new
  // name. An accessor the template lacks gets an empty specifier.
  FIndexer->SetReadSpec(ReadAccess() == rwMethod ? FIndexer->DefaultReadMethodName() : QString());
  FIndexer->SetWriteSpec(WriteAccess() == rwMethod ? FIndexer->DefaultWriteMethodName() : QString());
  // Access is stored in the general property links, in any language that uses them; bindings and
  // accessor visibilities follow below for Pascal links only.
  if (auto* links = dynamic_cast<TPropertyLinks*>(FIndexer->CurrentLinks())) {
    links->SetReadAccess(ReadAccess());
    links->SetWriteAccess(WriteAccess());
    links->SetHasStateField(false);
  }
  FIndexer->Template()->Assign(CurImplementation());
  if (TPascalPropertyEditLinks* links = PascalLinks()) {
    links->SetReadBinding(ReadBinding());
    links->SetWriteBinding(WriteBinding());
    links->SetReadVisibility(FReadVisibilityEnhancer->Visibility());
    links->SetWriteVisibility(FWriteVisibilityEnhancer->Visibility());
    links->SetConstWriteParam(true);
    links->SetWriteParam(Preferences(lanPascal)->PropWriteParam());
  }
  CommitCreationalWizard();
  if (FArrayHistory) FArrayHistory->CommitText();
}

// Hands the template's initialization and finalization code to the wizard data, together with the
// methods that are to receive it. It does nothing without a template, without wizard data or when
// the wizard has no members. The code goes to member 0 alone.
void TIndexerEditorFrame::CommitCreationalWizard() {
  const TIndexerImplementation* chosen = CurImplementation();
  TCreationalWizardData* wizard = FIndexer ? FIndexer->WizardData() : nullptr;
  if (!chosen || !wizard || wizard->Count() == 0) return;
  wizard->SetTargetConstructor(TargetConstructor());
  wizard->SetTargetDestructor(TargetDestructor());
  TCreationalWizardMember* member = wizard->Members(0);
  member->SetConstructorCode(chosen->CtorCode());
  member->SetDestructorCode(chosen->DtorCode());
  // Clears any parameter name, so the member is left with just the template's code.
  member->SetParamName(QString());
}

TMethodItem* TIndexerEditorFrame::TargetConstructor() const { return CreationalComboMethod(FConstructorCombo); }
TMethodItem* TIndexerEditorFrame::TargetDestructor() const { return CreationalComboMethod(FDestructorCombo); }

// Answers from the widgets where it can, so documentation reflects edits not yet applied; the
// class and module names come from the item. Case is ignored: "ClassName" matches "classname". For
// an unknown macro, or with no item, it returns false and leaves Value unchanged.
bool TIndexerEditorFrame::ResolveDocMacro(const QString& Macro, QString& Value) {
  if (!FIndexer) return false;
  const auto is = [&Macro](const char* Name) { return Macro.compare(QLatin1String(Name), Qt::CaseInsensitive) == 0; };
  if (is("classname"))
    Value = FIndexer->ParentRefName();
  else if (is("membername"))
    Value = PropName();
  else if (is("parameters"))
    Value = ArrayStr();
  else if (is("typename"))
    Value = DataName();
  else if (is("visibility"))
    Value = TSourceLanguage::Instance(FLanguage)->VisibilityStr(Visibility());
  else if (is("modulename"))
    Value = FIndexer->ModuleFileName();
  else
    return false;
  return true;
}

QString TIndexerEditorFrame::PropName() const { return FNameEdit->text(); }
void TIndexerEditorFrame::SetPropName(const QString& Value) { FNameEdit->setText(Value); }
QString TIndexerEditorFrame::ArrayStr() const { return FArrayEdit->currentText().trimmed(); }
// Changes only the edit text and adds no list entry; this works because the combo was created
// editable.
void TIndexerEditorFrame::SetArrayStr(const QString& Value) { FArrayEdit->setEditText(Value); }
QString TIndexerEditorFrame::DataName() const { return FTypeSelector->TypeName(); }
TDataType TIndexerEditorFrame::DataType() const { return FTypeSelector->DataType(); }
TVisibility TIndexerEditorFrame::Visibility() const { return FVisibilityEnhancer->Visibility(); }
// An accessor is either a method or absent here; direct field access is not offered.
TRWAccessEx TIndexerEditorFrame::ReadAccess() const { return FGetterBox->isChecked() ? rwMethod : rwNone; }
TRWAccessEx TIndexerEditorFrame::WriteAccess() const { return FSetterBox->isChecked() ? rwMethod : rwNone; }
TBindingKind TIndexerEditorFrame::ReadBinding() const { return IndexBinding(FReadBindingCombo->currentIndex()); }
void TIndexerEditorFrame::SetReadBinding(TBindingKind Value) { FReadBindingCombo->setCurrentIndex(BindingIndex(Value)); }
TBindingKind TIndexerEditorFrame::WriteBinding() const { return IndexBinding(FWriteBindingCombo->currentIndex()); }
void TIndexerEditorFrame::SetWriteBinding(TBindingKind Value) { FWriteBindingCombo->setCurrentIndex(BindingIndex(Value)); }

// Null when nothing is selected or when the selected entry carries the null pointer. The result
// comes from FIndexerStore, so do not keep it across a change of language, which replaces the
// store.
TIndexerImplementation* TIndexerEditorFrame::CurImplementation() const {
  if (FImplementationCombo->currentIndex() < 0) return nullptr;
  return static_cast<TIndexerImplementation*>(FImplementationCombo->currentData().value<void*>());
}

}  // namespace kyx
