/*
 * Builds the creational wizard page of a member editor, where the user picks a constructor and
 * destructor and gets suggested code that initializes and finalizes the member. SetWizardData
 * loads the class's methods into the two combos; the combo handlers, the parameter box and the
 * preset actions then fill the code edits with text derived from the member host's name, type and
 * default value. Nothing reaches the wizard data until SaveWizardData copies the controls into it.
 * CloseQuery objects by exception when the choices cannot stand or need another look. The last
 * functions install the frame as the editors' creational page and restore the previous factory.
 */
#include "IDEExplorer/Editors/CreationalWizardFrames.h"

#include "Common/Kyx.ImagesConst.h"
#include "Controls/CreationalWizardCombos.h"
#include "Controls/ExtButtonedEdit.h"
#include "Controls/ParamSpecCombos.h"
#include "Editing/KyxCreationalWizards.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/CodePreferences.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Dialogs.h"
#include "Platform/Vcl/ImgList.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolBar>
#include <QVBoxLayout>

namespace kyx {

namespace {

// The image index given here is the provider's constant; InitImages replaces it with the index the
// glyph gets in the image list the frame uses.
TExtButtonedEdit* NewCodeEdit(QWidget* Parent, const char* Name) {
  auto* edit = new TExtButtonedEdit(Parent);
  edit->setObjectName(QString::fromLatin1(Name));
  edit->RightButton().SetVisible(true);
  edit->RightButton().SetImageIndex(KYXIMG_SUGGEST);
  edit->RightButton().SetHint(QStringLiteral("Suggest"));
  return edit;
}

// The caption is repeated as the tool tip because the bar shows icons only, so the tip is where
// the user reads what a preset does.
QAction* NewPreset(QToolBar* Bar, const char* Name, const char* Caption) {
  auto* action = Bar->addAction(QString::fromUtf8(Caption));
  action->setObjectName(QString::fromLatin1(Name));
  action->setToolTip(QString::fromUtf8(Caption));
  return action;
}

// The selected item is "«none»" (no method) or there is none.
bool ShowsNone(const QComboBox* Combo) { return CreationalComboMethod(Combo) == nullptr; }

}  // namespace

// Builds the controls first, then connects them, then loads an empty state. The order matters
// because the last step runs the same handlers that the signals call, and these touch nearly all
// the edits, combos and actions.
TCreationalWizardFrame::TCreationalWizardFrame(QWidget* AParent) : TEditorCreationalFrame(AParent) {
  setObjectName(QStringLiteral("TCreationalWizardFrame"));
  FConstructorGroup = new QGroupBox(QStringLiteral("Construction"), this);
  FConstructorGroup->setObjectName(QStringLiteral("ConstructorGroup"));
  auto* label1 = new QLabel(QStringLiteral("&constructor"), FConstructorGroup);
  FConstructorCombo = new QComboBox(FConstructorGroup);
  FConstructorCombo->setObjectName(QStringLiteral("ConstructorCombo"));
  // The ampersand in a label's text gives it a shortcut key, and the buddy is the control that
  // receives the focus when the key is pressed.
  label1->setBuddy(FConstructorCombo);
  FConstructorParamBox = new QCheckBox(QStringLiteral("&Add to constructor parameter list"), FConstructorGroup);
  FConstructorParamBox->setObjectName(QStringLiteral("ConstructorParamBox"));
  auto* label6 = new QLabel(QStringLiteral("&Parameter name"), FConstructorGroup);
  FParamNameEdit = new QLineEdit(FConstructorGroup);
  FParamNameEdit->setObjectName(QStringLiteral("ParamNameEdit"));
  label6->setBuddy(FParamNameEdit);
  auto* lblModifier = new QLabel(QStringLiteral("&Modifier"), FConstructorGroup);
  FParamSpecCombo = new QComboBox(FConstructorGroup);
  FParamSpecCombo->setObjectName(QStringLiteral("ParamSpecCombo"));
  lblModifier->setBuddy(FParamSpecCombo);
  auto* label3 = new QLabel(QStringLiteral("&Initialization code"), FConstructorGroup);
  FConstructorCodeEdit = NewCodeEdit(FConstructorGroup, "ConstructorCodeEdit");
  label3->setBuddy(FConstructorCodeEdit);
  auto* ctorLayout = new QGridLayout(FConstructorGroup);
  ctorLayout->addWidget(label1, 0, 0);
  ctorLayout->addWidget(FConstructorCombo, 0, 1, 1, 3);
  ctorLayout->addWidget(FConstructorParamBox, 1, 1, 1, 3);
  ctorLayout->addWidget(label6, 2, 0);
  ctorLayout->addWidget(FParamNameEdit, 2, 1);
  ctorLayout->addWidget(lblModifier, 2, 2);
  ctorLayout->addWidget(FParamSpecCombo, 2, 3);
  ctorLayout->addWidget(label3, 3, 0);
  ctorLayout->addWidget(FConstructorCodeEdit, 3, 1, 1, 3);
  ctorLayout->setColumnStretch(1, 1);

  FDestructorGroup = new QGroupBox(QStringLiteral("Destruction"), this);
  FDestructorGroup->setObjectName(QStringLiteral("DestructorGroup"));
  auto* label2 = new QLabel(QStringLiteral("&destructor"), FDestructorGroup);
  FDestructorCombo = new QComboBox(FDestructorGroup);
  FDestructorCombo->setObjectName(QStringLiteral("DestructorCombo"));
  label2->setBuddy(FDestructorCombo);
  auto* label5 = new QLabel(QStringLiteral("&Finalization code"), FDestructorGroup);
  FDestructorCodeEdit = NewCodeEdit(FDestructorGroup, "DestructorCodeEdit");
  label5->setBuddy(FDestructorCodeEdit);
  auto* dtorLayout = new QGridLayout(FDestructorGroup);
  dtorLayout->addWidget(label2, 0, 0);
  dtorLayout->addWidget(FDestructorCombo, 0, 1);
  dtorLayout->addWidget(label5, 1, 0);
  dtorLayout->addWidget(FDestructorCodeEdit, 1, 1);
  dtorLayout->setColumnStretch(1, 1);

  auto* pnlPresets = new QWidget(this);
  pnlPresets->setObjectName(QStringLiteral("pnlPresets"));
  auto* label4 = new QLabel(QStringLiteral("Presets"), pnlPresets);
  FToolbar = new QToolBar(pnlPresets);
  FToolbar->setObjectName(QStringLiteral("TBToolbar1"));
  FToolbar->setIconSize(QSize(16, 16));
  FToolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  FCompositionItem = NewPreset(FToolbar, "CompositionItem", "Composition (Created)");
  FAggregateItem = NewPreset(FToolbar, "AggregateItem", "Aggregate (Reference)");
  FOwnedItem = NewPreset(FToolbar, "OwnedItem", "Owned (Destroyed)");
  FDefaultValueItem = NewPreset(FToolbar, "DefaultValueItem", "Assign default value");
  FToolbar->addSeparator();
  FResetItem = NewPreset(FToolbar, "ResetItem", "Reset");
  auto* presetsLayout = new QHBoxLayout(pnlPresets);
  presetsLayout->setContentsMargins(0, 0, 0, 0);
  presetsLayout->addWidget(label4);
  presetsLayout->addWidget(FToolbar);
  presetsLayout->addStretch(1);

  auto* pnlCustomize = new QWidget(this);
  pnlCustomize->setObjectName(QStringLiteral("pnlCustomize"));
  FCustomizeBtn = new QPushButton(QStringLiteral("Customize Creational Wizard..."), pnlCustomize);
  FCustomizeBtn->setObjectName(QStringLiteral("CustomizeBtn"));
  auto* customizeLayout = new QHBoxLayout(pnlCustomize);
  customizeLayout->setContentsMargins(0, 0, 0, 0);
  customizeLayout->addStretch(1);
  customizeLayout->addWidget(FCustomizeBtn);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(FConstructorGroup);
  layout->addWidget(FDestructorGroup);
  layout->addWidget(pnlPresets);
  layout->addStretch(1);
  layout->addWidget(pnlCustomize);

  // The signals used here (activated, clicked, textEdited) fire on user input but not on
  // setCurrentIndex, setChecked or setText. Code that changes a control must therefore call the
  // matching handler itself, and in return the handlers can set texts without triggering each
  // other.
  QObject::connect(FConstructorCombo, &QComboBox::activated, this, [this] { ConstructorComboChange(); });
  QObject::connect(FDestructorCombo, &QComboBox::activated, this, [this] { DestructorComboChange(); });
  QObject::connect(FConstructorParamBox, &QCheckBox::clicked, this, [this] { ParamBoxClick(); });
  // Typing a parameter name rebuilds the assignment at once, so the initialization code keeps
  // naming the parameter as it is spelled in the edit.
  QObject::connect(FParamNameEdit, &QLineEdit::textEdited, this, [this] { SuggestConstructorCode(); });
  FConstructorCodeEdit->OnRightButtonClick = [this](TObject*) { SuggestConstructorCode(); };
  FDestructorCodeEdit->OnRightButtonClick = [this](TObject*) { SuggestDestructorCode(); };
  QObject::connect(FCompositionItem, &QAction::triggered, this, [this] { Composition(); });
  QObject::connect(FAggregateItem, &QAction::triggered, this, [this] { Aggregate(); });
  QObject::connect(FOwnedItem, &QAction::triggered, this, [this] { Owned(); });
  QObject::connect(FDefaultValueItem, &QAction::triggered, this, [this] { AssignDefaultValue(); });
  QObject::connect(FResetItem, &QAction::triggered, this, [this] { Reset(); });
  QObject::connect(FCustomizeBtn, &QPushButton::clicked, this, [this] { Customize(); });
  // Without data the combos are emptied and disabled, so the frame starts in a consistent "no
  // method" state even if no data is set later.
  SetWizardData(nullptr);
}

TCreationalWizardFrame::~TCreationalWizardFrame() = default;

// Without a provider or an image list the controls stay as the constructor left them; the page
// still works, just without its icons.
void TCreationalWizardFrame::InitImages() {
  IKyxImageProvider* provider = ImageProvider();
  if (!provider) return;
  TCustomImageList* images = provider->GetImageList(16, this);
  if (!images) return;
  const int suggest = provider->LoadImage(images, KYXIMG_SUGGEST);
  for (TExtButtonedEdit* edit : {FConstructorCodeEdit, FDestructorCodeEdit}) {
    edit->SetImages(images);
    edit->RightButton().SetImageIndex(suggest);
  }
  const std::pair<QAction*, int> icons[] = {{FCompositionItem, KYXIMG_UML_COMPOSITION},
                                            {FAggregateItem, KYXIMG_UML_AGGREGATE},
                                            {FOwnedItem, KYXIMG_UML_OWNED},
                                            {FDefaultValueItem, KYXIMG_ASSIGN_DEFAULT_VALUE},
                                            {FResetItem, KYXIMG_CLEAR}};
  for (const auto& [action, index] : icons) {
    const int at = provider->LoadImage(images, index);
    // A negative index means that the image was not loaded; the action then keeps the icon it had,
    // if any.
    if (at >= 0) action->setIcon(images->Icon(at));
  }
}

QWidget* TCreationalWizardFrame::ConstructorCombo() { return FConstructorCombo; }

// Does not return null: without a host, a placeholder is created on first use and kept by the
// frame. That is why the callers use the result unchecked, including during construction, when no
// host is set yet.
IMemberCreationalWizardHost* TCreationalWizardFrame::MemberHost() {
  if (FMemberHost) return FMemberHost;
  if (!FNullHost) FNullHost = std::make_unique<TNullHost>();
  return FNullHost.get();
}

TClassItem* TCreationalWizardFrame::BaseClass() const { return FWizardData ? FWizardData->BaseClass() : nullptr; }

// Falls back to Pascal when there is no class or the class has no language, so the preference and
// suggestion calls have a language to work with even on an empty page.
TSourceLanguageKind TCreationalWizardFrame::LanguageKind() const {
  TClassItem* base = BaseClass();
  return base && base->Language() ? base->Language()->LanguageKind() : lanPascal;
}

// The page applies when the class's kind accepts methods, has an implementation part to put code
// in, and supports constructors or destructors. One of the two is enough; the combo for the other
// may stay without methods. True also implies that FWizardData is set, which SetWizardData and
// SaveWizardData rely on when they dereference it.
bool TCreationalWizardFrame::Available() {
  TClassItem* base = BaseClass();
  if (!base || !base->Language()) return false;
  TClassifierKind* k = base->Language()->ClassifierKind(base->ClassKind());
  if (!k || !k->AcceptedChildren().Contains(ckMethod) || !k->HasImplementation()) return false;
  const TMethodKinds kinds = k->SupportedMethodKinds();
  return kinds.Contains(mkConstructor) || kinds.Contains(mkDestructor);
}

// Null when the entry without a method is selected or the combo is empty; SaveWizardData passes
// that null on to mean that no constructor is used.
TMethodItem* TCreationalWizardFrame::TargetConstructor() const { return CreationalComboMethod(FConstructorCombo); }
TMethodItem* TCreationalWizardFrame::TargetDestructor() const { return CreationalComboMethod(FDestructorCombo); }
bool TCreationalWizardFrame::ConstructorParam() const { return FConstructorParamBox->isChecked(); }
QString TCreationalWizardFrame::ParamName() const { return FParamNameEdit->text(); }
TParamSpecifier TCreationalWizardFrame::ParamSpec() const { return GetParamSpecifier(FParamSpecCombo); }
QString TCreationalWizardFrame::ConstructorCode() const { return FConstructorCodeEdit->text(); }
QString TCreationalWizardFrame::DestructorCode() const { return FDestructorCodeEdit->text(); }

// Accepts null, which empties and disables the page. The new data is stored before Available is
// asked, since that check reads the class through it, and a pending signature change is forgotten
// because it concerned the earlier settings.
void TCreationalWizardFrame::SetWizardData(TCreationalWizardData* Value) {
  FSignatureChanged = false;
  FWizardData = Value;
  if (Available()) {
    InitCreationalWizardCombos(*FWizardData, FConstructorCombo, FDestructorCombo, MemberHost()->GetMemberIsStatic());
    // Both combos start on their first entry, the one without a method, so no code is proposed
    // until the user picks a method or a preset.
    FConstructorCombo->setCurrentIndex(0);
    FDestructorCombo->setCurrentIndex(0);
  } else {
    FConstructorCombo->clear();
    FDestructorCombo->clear();
    FConstructorCombo->setEnabled(false);
    FDestructorCombo->setEnabled(false);
  }
  // The enabled state of the combos tells the rest of the frame whether each side can be used: the
  // presets are enabled from it here and test it again when they run.
  const bool ctorEnabled = FConstructorCombo->isEnabled();
  const bool dtorEnabled = FDestructorCombo->isEnabled();
  FConstructorCodeEdit->RightButton().SetEnabled(ctorEnabled);
  for (QAction* action : {FCompositionItem, FAggregateItem, FDefaultValueItem}) action->setEnabled(ctorEnabled);
  FDestructorCodeEdit->RightButton().SetEnabled(dtorEnabled);
  // Owned works on the destructor side only, so it stays available for a class that offers no
  // constructor.
  FOwnedItem->setEnabled(dtorEnabled);
  // Called by hand because setting the index in code does not emit activated; the dependent edits
  // would otherwise keep the state of the previous data.
  ConstructorComboChange();
  DestructorComboChange();
  LoadParamSpecifiers(FParamSpecCombo, LanguageKind());
  // With no parameter the combo shows the value specifier, the same one that SaveWizardData stores
  // in that case.
  if (!ConstructorParam()) SetParamSpecifier(FParamSpecCombo, psValue);
}

void TCreationalWizardFrame::SetConstructorCodeText(const QString& Value) { FConstructorCodeEdit->setText(Value); }

// Brings the construction controls in line with the selected constructor. Without one, they are
// disabled and emptied; with one, the parameter box becomes usable and the code is suggested anew.
void TCreationalWizardFrame::ConstructorComboChange() {
  if (ShowsNone(FConstructorCombo)) {
    FConstructorCodeEdit->setEnabled(false);
    FConstructorCodeEdit->RightButton().SetEnabled(false);
    FConstructorParamBox->setEnabled(false);
    // Unchecked before ParamBoxClick runs, so that the call clears and disables the parameter name
    // and modifier instead of proposing them.
    FConstructorParamBox->setChecked(false);
    ParamBoxClick();
    // The code has to be cleared here, because the suggestion at the end of ParamBoxClick returns
    // early when no constructor is selected and would leave the old text.
    SetConstructorCodeText(QString());
    return;
  }
  FConstructorCodeEdit->setEnabled(true);
  FConstructorCodeEdit->RightButton().SetEnabled(true);
  FConstructorParamBox->setEnabled(true);
  ParamBoxClick();
  if (ConstructorCode().isEmpty()) SuggestConstructorCode();
}

// Unlike the constructor side, this keeps a finalization text that is already there when the user
// moves from one destructor to another; a suggestion is made only for an empty edit.
void TCreationalWizardFrame::DestructorComboChange() {
  const bool none = ShowsNone(FDestructorCombo);
  FDestructorCodeEdit->setEnabled(!none);
  FDestructorCodeEdit->RightButton().SetEnabled(!none);
  if (none)
    FDestructorCodeEdit->setText(QString());
  else if (DestructorCode().isEmpty())
    SuggestDestructorCode();
}

// Applies the state of the box to the name and modifier controls and then rebuilds the
// initialization code. Each call replaces that code, including text typed by hand, as long as a
// constructor is selected.
void TCreationalWizardFrame::ParamBoxClick() {
  const bool checked = FConstructorParamBox->isChecked();
  FParamNameEdit->setEnabled(checked);
  FParamSpecCombo->setEnabled(checked);
  IMemberCreationalWizardHost* host = MemberHost();
  if (checked) {
    // The name must be in the edit before SuggestConstructorCode runs at the end, as the
    // assignment is built from the edit's text.
    FParamNameEdit->setText(Preferences(LanguageKind())->FieldParamName(host->GetMemberName()));
    // The modifier proposed depends on the language and on the member's type; the user can still
    // choose another one afterwards.
    SetParamSpecifier(FParamSpecCombo,
                      TKyxCreationalWizard::MemberParamModifier(LanguageKind(), host->GetTypeName()));
  } else {
    FParamNameEdit->setText(QString());
  }
  SuggestConstructorCode();
}

// With a parameter the code is a plain assignment: member FName and parameter AName give "FName :=
// AName;". Without one, the wizard proposes construction code from the member's type. Nothing
// happens while no constructor is selected, which lets callers invoke it without checking.
void TCreationalWizardFrame::SuggestConstructorCode() {
  if (ShowsNone(FConstructorCombo)) return;
  IMemberCreationalWizardHost* host = MemberHost();
  if (FConstructorParamBox->isChecked())
    SetConstructorCodeText(QStringLiteral("%1 := %2;").arg(host->GetMemberName(), ParamName()));
  else
    SetConstructorCodeText(
        TKyxCreationalWizard::MemberConstructionCode(LanguageKind(), host->GetMemberName(), host->GetTypeName()));
}

// Replaces whatever the finalization edit holds, so callers that want to keep existing text must
// test for it first, as DestructorComboChange does.
void TCreationalWizardFrame::SuggestDestructorCode() {
  if (ShowsNone(FDestructorCombo)) return;
  IMemberCreationalWizardHost* host = MemberHost();
  FDestructorCodeEdit->setText(
      TKyxCreationalWizard::MemberDestructionCode(LanguageKind(), host->GetMemberName(), host->GetTypeName()));
}

// Selects the first real constructor unless one is chosen already. Entry 0 stands for no method,
// so a combo with fewer than two entries has nothing to pick; with three entries, index 1 is
// taken. The selection can therefore still be empty afterwards, which Aggregate and
// AssignDefaultValue check.
void TCreationalWizardFrame::EnsureConstructor() {
  if (!ShowsNone(FConstructorCombo) || FConstructorCombo->count() < 2) return;
  FConstructorCombo->setCurrentIndex(1);
  ConstructorComboChange();
}

// The member is created in the constructor, so no parameter is used and the code comes from the
// member's type.
void TCreationalWizardFrame::Composition() {
  if (!FConstructorCombo->isEnabled()) return;
  EnsureConstructor();
  FConstructorParamBox->setChecked(false);
  ParamBoxClick();
  SuggestConstructorCode();
  // Where the language does not collect garbage, or no language is known, what the constructor
  // creates also needs finalization code, so the Owned preset is applied too. With garbage
  // collection the destructor side is left as it is.
  if (!(BaseClass() && BaseClass()->Language() && BaseClass()->Language()->GarbageCollected())) Owned();
}

// The member receives its value through a constructor parameter and merely refers to it, so the
// destructor selection goes back to no method, which also clears the finalization code.
void TCreationalWizardFrame::Aggregate() {
  if (!FConstructorCombo->isEnabled()) return;
  EnsureConstructor();
  if (ShowsNone(FConstructorCombo)) return;
  FConstructorParamBox->setChecked(true);
  ParamBoxClick();
  SuggestConstructorCode();
  FDestructorCombo->setCurrentIndex(0);
  DestructorComboChange();
}

// Sets up the destructor side and leaves the constructor side alone, which is why Composition can
// add it to its own settings. A destructor chosen by the user is kept; otherwise the first one is
// selected.
void TCreationalWizardFrame::Owned() {
  if (!FDestructorCombo->isEnabled()) return;
  if (ShowsNone(FDestructorCombo) && FDestructorCombo->count() > 1) {
    FDestructorCombo->setCurrentIndex(1);
    DestructorComboChange();
  }
  // Run even when the edit already has text, so the preset also replaces code left over from an
  // earlier choice.
  SuggestDestructorCode();
}

void TCreationalWizardFrame::AssignDefaultValue() {
  if (!FConstructorCombo->isEnabled()) return;
  EnsureConstructor();
  if (ShowsNone(FConstructorCombo)) return;
  // The parameter controls are reset directly here; going through ParamBoxClick would first fill
  // in construction code, which this preset does not want.
  FConstructorParamBox->setChecked(false);
  FParamNameEdit->setEnabled(false);
  FParamSpecCombo->setEnabled(false);
  FParamNameEdit->setText(QString());
  IMemberCreationalWizardHost* host = MemberHost();
  const QString value = host->GetDefaultValue();
  // A default value given in the editor wins: member FCount with the value 5 gives "FCount := 5;".
  // When it is empty, the wizard derives the code from the member's type.
  if (!value.isEmpty())
    SetConstructorCodeText(QStringLiteral("%1 := %2;").arg(host->GetMemberName(), value));
  else
    SetConstructorCodeText(
        TKyxCreationalWizard::MemberDefaultValueCode(LanguageKind(), host->GetMemberName(), host->GetTypeName()));
  FDestructorCombo->setCurrentIndex(0);
  DestructorComboChange();
}

// Returns both sides to no method; the handlers then clear the code edits, the parameter box and
// the parameter name. The count checks skip the selection for combos emptied by SetWizardData.
void TCreationalWizardFrame::Reset() {
  if (FConstructorCombo->count() > 0) FConstructorCombo->setCurrentIndex(0);
  ConstructorComboChange();
  if (FDestructorCombo->count() > 0) FDestructorCombo->setCurrentIndex(0);
  DestructorComboChange();
}

void TCreationalWizardFrame::Customize() { TKyxCreationalWizard::EditWizardWordList(); }

// Writes the page back only when the wizard data holds exactly one member, because the page has a
// single set of code edits; with none or several it changes nothing.
void TCreationalWizardFrame::SaveWizardData() {
  if (!Available() || FWizardData->Count() != 1) return;
  TCreationalWizardMember* member = FWizardData->Members(0);
  FWizardData->SetTargetConstructor(TargetConstructor());
  member->SetConstructorCode(ConstructorCode());
  // The box decides, not the controls beside it: while it is unchecked, an empty name and the
  // value specifier are stored even if the modifier combo still shows an earlier choice.
  member->SetParamName(ConstructorParam() ? ParamName() : QString());
  member->SetParamSpecifier(ConstructorParam() ? ParamSpec() : psValue);
  FWizardData->SetTargetDestructor(TargetDestructor());
  member->SetDestructorCode(DestructorCode());
  IMemberCreationalWizardHost* host = MemberHost();
  // Name and type are read from the host at this moment, so edits made to the member after the
  // wizard data was set are included.
  member->SetName(host->GetMemberName());
  member->SetTypeName(host->GetTypeName());
  FSignatureChanged = false;
}

// Returning normally lets the editor close; an objection leaves by exception, with a message for a
// choice that is not possible and through Abort when the user declines. The parameter check comes
// first, then the question about a member changed since the settings were made.
void TCreationalWizardFrame::CloseQuery() {
  TMethodItem* ctor = TargetConstructor();
  if (ctor && ConstructorParam()) {
    if (ctor->MethodKind() != mkConstructor) throw EKvToolsException(QString::fromLatin1(SDesignerMethodsNoParams));
    // Abstract is tested ahead of the binding kind so that an abstract constructor is refused
    // below, not offered the confirmation meant for virtual ones. A static constructor passes
    // silently, a virtual one asks, and any other binding is refused.
    const TBindingKind binding = ctor->IsAbstract() ? bkAbstract : ctor->BindingKind();
    if (binding == bkVirtual) {
      TQuestion question;
      question.DlgType = mtConfirmation;
      question.Buttons = TMsgDlgButtons{mbOK, mbCancel};
      question.DefaultButton = mbOK;
      if (TQuestionDialogMessage::Execute(nullptr, QStringLiteral("Selected constructor is virtual.\rAdd new parameter anyway?"),
                                          question)
              .ModalResult != mrOk)
        Abort();
    } else if (binding != bkStatic) {
      throw EKvToolsException(QString::fromLatin1(SVirtualConstructorsNoParams));
    }
  }
  if (!FSignatureChanged) return;
  // Cleared before the question is shown, so one change is asked about once: after Yes or Cancel,
  // the next attempt to close goes through without repeating it.
  FSignatureChanged = false;
  // With neither a constructor nor a destructor selected there is no generated code that the
  // change could have made stale.
  if (!TargetConstructor() && !TargetDestructor()) return;
  TQuestion question;
  question.DlgType = mtWarning;
  question.Buttons = TMsgDlgButtons{mbYes, mbNo, mbCancel};
  question.DefaultButton = mbYes;
  const TModalResult answer =
      TQuestionDialogMessage::Execute(nullptr,
                                      QStringLiteral("Member was changed since defining creational wizard settings.\r\n"
                                                     "Creational wizard is not auto updated - suggested only.\r\n"
                                                     "Check creational wizard settings?"),
                                      question)
          .ModalResult;
  // No accepts the settings as they are; Yes and Cancel both end in Abort and keep the editor
  // open, Yes after switching to the wizard page.
  if (answer == mrNo) return;
  if (answer == mrYes) {
    // The dialog shell shows its pages under a tab bar: Yes takes the user to this page.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
      if (auto* form = qobject_cast<TBaseEditorForm*>(w)) {
        // The index is checked first because the enclosing form may have fewer pages; the selected
        // tab then stays as it is.
        if (form->LastTabIndex() >= 2) form->SetSelectedTabIndex(2);
        break;
      }
  }
  Abort();
}

namespace {
// Holds the factory that was registered before this one. Being a local static, it is constructed
// on first use and does not depend on the initialization order of other source files.
TEditorCreationalFrameFactory& PreviousFactory() {
  static TEditorCreationalFrameFactory previous;
  return previous;
}
}  // namespace

// Call it once before each FinalizeCreationalWizardFrames: a second call in a row would store this
// frame's own factory as the previous one, and the original could no longer be restored.
void InitializeCreationalWizardFrames() {
  PreviousFactory() = SetEditorCreationalFrameFactory(
      [](QWidget* Parent) -> TEditorCreationalFrame* { return TBaseFrame::Create<TCreationalWizardFrame>(Parent); });
}

// Puts the earlier factory back and empties the store, so that nothing of it is kept after
// shutdown.
void FinalizeCreationalWizardFrames() {
  SetEditorCreationalFrameFactory(PreviousFactory());
  PreviousFactory() = {};
}

}  // namespace kyx
