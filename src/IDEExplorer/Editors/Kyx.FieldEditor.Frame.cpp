/*
 * Edits a field or class constant: its name, type, initializer, kind, visibility and hint
 * directives. The chosen kind is held in FFieldKind, not in the radio buttons: a button runs its
 * linked action, the action sets the kind, and UpdateActions sets the checks from it. SetField
 * loads the controls, Validate checks them and ApplySettings writes them to the item. The page
 * also acts as member host for the creational wizard and tells it about changes of name, type and
 * kind.
 */
#include "IDEExplorer/Editors/Kyx.FieldEditor.Frame.h"

#include "Controls/HintDirBtns.h"
#include "Controls/TypeSelFrm.h"
#include "Controls/VisibilitySelectors.h"
#include "Editing/EventInfos.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/CodePreferences.h"
#include "Engine/MemberItems.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/Editors/Kyx.EditorActions.h"
#include "Platform/Vcl/ActnList.h"
#include "World/Kyx.Exceptions.h"
#include "World/KvStrUtils.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace kyx {

namespace {

// The four kind actions share group index 1, which makes them one set of alternatives, as with VCL
// actions.
TAction* NewKindAction(TActionList* List, const char* Name, const char* Caption) {
  auto* action = new TAction(List);
  action->setObjectName(QString::fromLatin1(Name));
  action->SetCaption(QString::fromLatin1(Caption));
  action->SetGroupIndex(1);
  action->setCheckable(true);
  return action;
}

QRadioButton* NewRadio(QWidget* Parent, const char* Name) {
  auto* radio = new QRadioButton(Parent);
  radio->setObjectName(QString::fromLatin1(Name));
  return radio;
}

// Blanks and control characters only (or nothing).
bool IsBlank(const QString& S) {
  // The limit is the character code, so a tab (9) and a space (32) are blank, but a no-break space
  // (160) is not.
  for (QChar c : S)
    if (c.unicode() > 32) return false;
  return true;
}

}  // namespace

TFieldEditorFrame::TFieldEditorFrame(QWidget* AParent) : TBaseEditorFrame(AParent) {
  setObjectName(QStringLiteral("TFieldEditorFrame"));
  FActionList = new TActionList(this);
  FActInstance = NewKindAction(FActionList, "actInstance", "Instance Field");
  FActStatic = NewKindAction(FActionList, "actStatic", "Static Field");
  FActConstant = NewKindAction(FActionList, "actConstant", "Constant");
  FActStaticThread = NewKindAction(FActionList, "actStaticThread", "Static Thread Field");

  FSignatureGroup = new QGroupBox(QStringLiteral("Signature"), this);
  FSignatureGroup->setObjectName(QStringLiteral("grpSignature"));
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
  auto* label4 = new QLabel(QStringLiteral("&Initializer"), FSignatureGroup);
  FInitializerEdit = new QLineEdit(FSignatureGroup);
  FInitializerEdit->setObjectName(QStringLiteral("InitializerEdit"));
  label4->setBuddy(FInitializerEdit);
  auto* signatureLayout = new QGridLayout(FSignatureGroup);
  signatureLayout->addWidget(FNameLabel, 0, 0);
  signatureLayout->addWidget(FNameEdit, 0, 1);
  signatureLayout->addWidget(FTypeLabel, 1, 0);
  signatureLayout->addWidget(FTypeSelector, 1, 1);
  signatureLayout->addWidget(label4, 2, 0);
  signatureLayout->addWidget(FInitializerEdit, 2, 1);
  signatureLayout->setColumnStretch(1, 1);

  FFieldKindGroup = new QGroupBox(QStringLiteral("&Field Type"), this);
  FFieldKindGroup->setObjectName(QStringLiteral("FieldKindGroup"));
  FSelInstanceField = NewRadio(FFieldKindGroup, "selInstanceField");
  FSelStaticField = NewRadio(FFieldKindGroup, "selStaticField");
  FSelConstant = NewRadio(FFieldKindGroup, "selConstant");
  FSelStaticThread = NewRadio(FFieldKindGroup, "selStaticThread");
  auto* kindLayout = new QVBoxLayout(FFieldKindGroup);
  for (QRadioButton* radio : {FSelInstanceField, FSelStaticField, FSelConstant, FSelStaticThread}) {
    // The linked actions decide which button is checked. With Qt's own exclusive mode on, the
    // buttons would also switch each other, and a checked one could not simply be cleared.
    radio->setAutoExclusive(false);
    kindLayout->addWidget(radio);
  }

  FVisibilitySelector = new QGroupBox(QStringLiteral("&Visibility"), this);
  FVisibilitySelector->setObjectName(QStringLiteral("VisibilitySelector"));
  FHintDirsBtn = new QToolButton(this);
  FHintDirsBtn->setObjectName(QStringLiteral("HintDirsBtn"));
  FHintDirsBtn->setText(QStringLiteral("Hint Directives..."));

  auto* lower = new QGridLayout();
  lower->addWidget(FFieldKindGroup, 0, 0);
  lower->addWidget(FVisibilitySelector, 0, 1);
  lower->addWidget(FHintDirsBtn, 1, 1, Qt::AlignRight);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(FSignatureGroup);
  layout->addLayout(lower);
  layout->addStretch(1);
  resize(420, 330);
  setTabOrder(FNameEdit, FTypeSelector);

  FHintDirs = new THintDirs(this);
  FHintDirs->SetTarget(FHintDirsBtn);
  FVisibilityEnhancer = new TVisibilityEnhancer(FVisibilitySelector);

  const std::pair<QRadioButton*, TAction*> links[] = {{FSelInstanceField, FActInstance},
                                                       {FSelStaticField, FActStatic},
                                                       {FSelConstant, FActConstant},
                                                       {FSelStaticThread, FActStaticThread}};
  for (const auto& [radio, action] : links) LinkButtonToAction(radio, action);
  const std::pair<TAction*, TFieldKind> kinds[] = {
      {FActInstance, fkInstance}, {FActStatic, fkStatic}, {FActConstant, fkConst}, {FActStaticThread, fkStaticThread}};
  for (const auto& [action, kind] : kinds) {
    // A plain copy for the lambda, since C++17 does not allow a structured binding to be captured.
    // It is captured by value because the action runs long after this loop has ended.
    const TFieldKind k = kind;
    action->OnExecute = [this, k](TObject*) { SetFieldKind(k); };
  }
  QObject::connect(FNameEdit, &QLineEdit::textChanged, this, [this] { NameEditChange(); });
  UpdateActions();
}

TFieldEditorFrame::~TFieldEditorFrame() {
  // The wizard holds a pointer to this page as its member host, which must not outlast the page.
  // For this call the wizard must still exist, or have been taken away with
  // SetCreationalWizard(nullptr) before.
  if (FCreationalWizard) FCreationalWizard->SetMemberHost(nullptr);
}

QWidget* TFieldEditorFrame::GetActiveControl() { return FNameEdit; }

// Pascal is assumed while there is no field or the field has no language.
TSourceLanguageKind TFieldEditorFrame::LanguageKind() const {
  return FField && FField->Language() ? FField->Language()->LanguageKind() : lanPascal;
}

// The type selector asks for a name through the second callback, so the suggestion is worked out
// from the field name at that moment and not stored.
void TFieldEditorFrame::Initialize() {
  FCaption = QStringLiteral("Field");
  FTypeSelector->SetLanguage(lanPascal);
  FTypeSelector->OnChange = [this](TObject*) { TypeChanged(); };
  FTypeSelector->OnGetUserTypeName = [this](QString& TypeName) { TypeName = SuggestedTypeName(); };
}

// Keeps at most one wizard tied to the page: the old one loses its host before the new one gets
// it. Null only cuts the tie.
void TFieldEditorFrame::SetCreationalWizard(TCreationalWizardFrame* Value) {
  if (Value == FCreationalWizard) return;
  if (FCreationalWizard) FCreationalWizard->SetMemberHost(nullptr);
  FCreationalWizard = Value;
  if (FCreationalWizard) FCreationalWizard->SetMemberHost(this);
}

// Null detaches the page and leaves the controls as they are. For a field, the language is settled
// first, because the type selector, the visibilities and the supported kinds depend on it.
void TFieldEditorFrame::SetField(TFieldItem* Value) {
  FField = Value;
  FParent = nullptr;
  if (!Value) return;
  const TLoadingScope loading(*this);
  TSourceLanguage* language = Value->Language() ? Value->Language() : PascalLanguage;
  FTypeSelector->SetLanguage(language->LanguageKind());
  FVisibilityEnhancer->SetLanguage(language);
  FTypeSelector->BeforeShowing();
  FParent = Value->ParentRef();
  auto* parentClass = dynamic_cast<TClassItem*>(FParent);
  // A parent that is not a class item, or no parent at all, is treated like a plain class when the
  // permitted kinds and visibilities are looked up.
  TClassifierKind* k = language->ClassifierKind(parentClass ? parentClass->ClassKind() : clClass);
  FTitle = QStringLiteral("Edit %1 field").arg(FParent ? FParent->Name() : Value->ParentName());
  FNameEdit->setText(Value->Name());
  FSupportedFieldKinds = k->SupportedFieldKinds();
  FFieldKind = Value->FieldKind();
  // Must come before the type is set, because for a constant this call empties the type selector;
  // in the reverse order, the type of a typed constant would be lost on loading. It also needs the
  // supported kinds and the kind assigned just above.
  FieldKindChange();
  FTypeSelector->SetTypeName(Value->DataName());
  FInitializerEdit->setText(Value->Initializer());
  TVisibilities offered = k->SupportedVisibilities();
  // An automated section holds properties and methods but no fields, so it is not offered even if
  // the class kind supports it.
  offered.Exclude(scAutomated);
  FVisibilityEnhancer->SetEnabledVisibilities(offered);
  FVisibilityEnhancer->SetVisibility(Value->Visibility());
  FHintDirs->SetHintDirectives(Value->HintDirectives());
  FHintDirs->SetDeprecatedInfo(Value->DeprecatedInfo());
  DetectDefaultName(FParent, Value, FNameLabel);
  if (FCreationalWizard) {
    // Only a TFieldEditInfo carries wizard data. Any other field item gives the wizard null, so
    // data from the field edited before does not remain there.
    auto* info = dynamic_cast<TFieldEditInfo*>(Value);
    FCreationalWizard->SetWizardData(info ? info->WizardData() : nullptr);
  }
}

// Runs when the user picks a kind. The value is stored first because FieldKindChange reads it from
// the member.
void TFieldEditorFrame::SetFieldKind(TFieldKind Value) {
  FFieldKind = Value;
  FieldKindChange();
}

// Check and enabled state are set independently, so a loaded field whose kind the class does not
// support still shows that kind, as a disabled checked button.
void TFieldEditorFrame::UpdateActions() {
  const std::pair<TAction*, TFieldKind> kinds[] = {
      {FActInstance, fkInstance}, {FActStatic, fkStatic}, {FActConstant, fkConst}, {FActStaticThread, fkStaticThread}};
  for (const auto& [action, kind] : kinds) {
    action->SetChecked(FFieldKind == kind);
    action->SetEnabled(FSupportedFieldKinds.Contains(kind));
  }
}

// Only a constant can have an initializer here. Picking Constant empties the type; switching back
// does not restore it, and the initializer text stays in its disabled field until ApplySettings
// deals with it.
void TFieldEditorFrame::FieldKindChange() {
  UpdateActions();
  const bool isConst = FFieldKind == fkConst;
  FInitializerEdit->setEnabled(isConst);
  if (isConst) FTypeSelector->SetTypeName(QString());
  if (FCreationalWizard) FCreationalWizard->SignatureChanged(true);
}

// Builds a type name from the field name. With F as the state field prefix and T as the class
// prefix, FList is cut to List and gives TList. If the preferred field case is camel case, a first
// letter from a to z is raised, so list gives TList too.
QString TFieldEditorFrame::SuggestedTypeName() const {
  TPreferences* prefs = Preferences(LanguageKind());
  QString name = FNameEdit->text();
  if (IsIdentPrefix(prefs->StateFieldPrefix(), name)) name.remove(0, prefs->StateFieldPrefix().size());
  QString hungarian;
  // The lookup uses the name without its prefix. A hit is returned as it is, with no class prefix
  // added.
  if (!name.isEmpty() && HungarianTypeLookup(LanguageKind(), name, hungarian)) return hungarian;
  // An empty name has no first letter to raise.
  if (prefs->StateFieldCase() == sfcCamelCase && !name.isEmpty() && name[0] >= u'a' && name[0] <= u'z')
    name[0] = name[0].toUpper();
  return prefs->ClassPrefix() + name;
}

// Lets the user type a declaration in one go: a colon after the name, as in FCount:, is removed,
// the focus moves to the type selector and its wizard opens. The focus test keeps this from
// happening when code sets the text, as SetField does. The creational wizard hears of each change,
// with or without a colon.
void TFieldEditorFrame::NameEditChange() {
  if (FCreationalWizard) FCreationalWizard->SignatureChanged(true);
  if (!FNameEdit->hasFocus()) return;
  QString text = FNameEdit->text().trimmed();
  if (!text.endsWith(u':')) return;
  text.chop(1);
  {
    // Without the blocker, setText would call this method again while it is still running.
    const QSignalBlocker blocker(FNameEdit);
    FNameEdit->setText(text.trimmed());
  }
  FTypeSelector->setFocus();
  FTypeSelector->InvokeWizard();
}

void TFieldEditorFrame::TypeChanged() {
  if (FCreationalWizard) FCreationalWizard->SignatureChanged(true);
}

// Each failed check leaves by exception, so ApplySettings can rely on the values afterwards. The
// name is trimmed in the control first, because FieldName reads it from there.
void TFieldEditorFrame::Validate() {
  if (!FField) return;
  FNameEdit->setText(FNameEdit->text().trimmed());
  FField->CheckNewName(FField->Name(), FieldName());
  // A constant needs a value, and blanks alone do not count as one.
  if (FFieldKind == fkConst && IsBlank(Initializer())) throw EKvToolsException(QString::fromLatin1(SConstInitializerEmpty));
  // Constants are left out because they may have no type; FieldKindChange even empties it for
  // them. A disabled type selector is not checked either.
  if (FTypeSelector->isEnabled() && DataType() == dtVoid && FFieldKind != fkConst)
    throw EKvToolsException(QString::fromLatin1(SVoidFieldsNotAllowed));
  if (Visibility() == scPublished) CheckPublishedType(true, DataType());
  // The wizard comes last, so it is not asked about a field that the page itself refuses.
  if (FCreationalWizard) FCreationalWizard->CloseQuery();
}

// Copies the controls to the item without checking them again, so Validate belongs before it.
void TFieldEditorFrame::ApplySettings() {
  if (!FField) return;
  FField->SetName(FieldName());
  FField->SetFieldKind(FFieldKind);
  FField->SetInitializer(Initializer());
  FField->SetDataName(DataName());
  FField->SetVisibility(Visibility());
  FField->SetHintDirectives(FHintDirs->HintDirectives());
  FField->SetDeprecatedInfo(FHintDirs->DeprecatedInfo());
  // A Pascal field that is not a constant takes no initializer, but the disabled field may still
  // hold text. If 5 was entered for a constant and the kind was then changed to Instance Field,
  // the 5 written above is removed again here.
  if (LanguageKind() == lanPascal && FFieldKind != fkConst) FField->SetInitializer(QString());
  // The type enters the history only when it is applied, not while it is being typed.
  FTypeSelector->AddTypeToHistory();
}

// Name, type and visibility come from the controls and so reflect unsaved edits; class and module
// names come from the field. The visibility is worded by the field's language, or by Pascal if it
// has none. False means an unknown macro or no field, with Value unchanged.
bool TFieldEditorFrame::ResolveDocMacro(const QString& Macro, QString& Value) {
  if (!FField) return false;
  const auto is = [&Macro](const char* Name) { return Macro.compare(QLatin1String(Name), Qt::CaseInsensitive) == 0; };
  if (is("classname"))
    Value = FField->ParentRefName();
  else if (is("membername"))
    Value = FieldName();
  else if (is("typename"))
    Value = DataName();
  else if (is("parameters"))
    Value = QString();
  else if (is("visibility"))
    Value = (FField->Language() ? FField->Language() : PascalLanguage)->VisibilityStr(Visibility());
  else if (is("modulename"))
    Value = FField->ModuleFileName();
  else
    return false;
  return true;
}

QString TFieldEditorFrame::GetMemberName() { return FNameEdit->text(); }
QString TFieldEditorFrame::GetTypeName() { return FTypeSelector->TypeName(); }
QString TFieldEditorFrame::FieldName() const { return FNameEdit->text(); }
QString TFieldEditorFrame::DataName() const { return FTypeSelector->TypeName(); }
TDataType TFieldEditorFrame::DataType() const { return FTypeSelector->DataType(); }
QString TFieldEditorFrame::Initializer() const { return FInitializerEdit->text(); }
TVisibility TFieldEditorFrame::Visibility() const { return FVisibilityEnhancer->Visibility(); }
THintDirectives TFieldEditorFrame::HintDirs() const { return FHintDirs->HintDirectives(); }

// A kind without a button on this page gives null.
QRadioButton* TFieldEditorFrame::KindButton(TFieldKind Kind) const {
  switch (Kind) {
    case fkInstance:
      return FSelInstanceField;
    case fkStatic:
      return FSelStaticField;
    case fkConst:
      return FSelConstant;
    case fkStaticThread:
      return FSelStaticThread;
    default:
      return nullptr;
  }
}

// Pairs kinds and actions in the same way as the tables in the constructor and UpdateActions; a
// new kind has to be added to all of them and to KindButton.
TAction* TFieldEditorFrame::KindAction(TFieldKind Kind) const {
  switch (Kind) {
    case fkInstance:
      return FActInstance;
    case fkStatic:
      return FActStatic;
    case fkConst:
      return FActConstant;
    case fkStaticThread:
      return FActStaticThread;
    default:
      return nullptr;
  }
}

}  // namespace kyx
