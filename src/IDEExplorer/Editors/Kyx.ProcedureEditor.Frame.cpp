/*
 * Edits the heading of a routine: LoadSettings copies a TProcData into the page, Validate checks
 * the input and ApplySettings writes it back. Kind, visibility and directives live in FMethodKind,
 * FVisibility and FDirectives, and UpdateActions shows them on the linked buttons; name, type,
 * parameters and external text live in their controls. ApplySettings makes no checks of its own,
 * so Validate has to succeed first. Return type and kind drive each other through SetMethodKind
 * and TypeChanged.
 */
#include "IDEExplorer/Editors/Kyx.ProcedureEditor.Frame.h"

#include "Controls/CallConvSelectors.h"
#include "Controls/HintDirBtns.h"
#include "Controls/HistoryCombos.h"
#include "Controls/TypeSelFrm.h"
#include "Editing/EventInfos.h"
#include "Engine/CodePreferences.h"
#include "Engine/ParamLists.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/Editors/Kyx.EditorActions.h"
#include "IDEExplorer/Editors/Kyx.Parameter.Frame.h"
#include "Platform/Vcl/ActnList.h"
#include "World/Dictionaries.h"
#include "World/KvStrUtils.h"
#include "World/Kyx.Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace kyx {

namespace {

// The key is both written and looked up in the form state, so changing it makes stored states
// unreadable and the wizard appears shown.
constexpr char SParamWizardState[] = "ParamWizard";

TAction* NewAction(TActionList* List, const char* Name, const char* Caption, int Group = 0) {
  auto* action = new TAction(List);
  action->setObjectName(QString::fromLatin1(Name));
  action->SetCaption(QString::fromLatin1(Caption));
  action->SetGroupIndex(Group);
  return action;
}

QRadioButton* NewRadio(QWidget* Parent, const char* Name) {
  auto* button = new QRadioButton(Parent);
  button->setObjectName(QString::fromLatin1(Name));
  // Qt refuses to uncheck the checked button of an exclusive set. UpdateActions sets both buttons
  // of a pair from one field, so Qt's own rule is switched off.
  button->setAutoExclusive(false);
  return button;
}

QCheckBox* NewCheck(QWidget* Parent, const char* Name) {
  auto* box = new QCheckBox(Parent);
  box->setObjectName(QString::fromLatin1(Name));
  return box;
}

}  // namespace

TProcedureEditorFrame::TProcedureEditorFrame(QWidget* AParent) : TBaseEditorFrame(AParent) {
  setObjectName(QStringLiteral("TProcedureEditorFrame"));
  FActionList = new TActionList(this);
  FActProcedure = NewAction(FActionList, "actProcedure", "p&rocedure", 1);
  FActFunction = NewAction(FActionList, "actFunction", "f&unction", 1);
  FActPrivate = NewAction(FActionList, "actPrivate", "private", 2);
  FActPublic = NewAction(FActionList, "actPublic", "public", 2);
  FActForward = NewAction(FActionList, "actForward", "&Forward");
  FActOverload = NewAction(FActionList, "actOverload", "&Overload");
  FActInline = NewAction(FActionList, "actInline", "&Inline");
  FActExternal = NewAction(FActionList, "actExternal", "&External");
  FActDelayed = NewAction(FActionList, "actDelayed", "Dela&yed");
  for (TAction* action : {FActForward, FActOverload, FActInline, FActExternal, FActDelayed}) action->setCheckable(true);

  auto* signatureGroup = new QGroupBox(QStringLiteral("Signature"), this);
  signatureGroup->setObjectName(QStringLiteral("SignatureGroup"));
  FNameLabel = new QLabel(QStringLiteral("&Name"), signatureGroup);
  FNameEdit = new QLineEdit(signatureGroup);
  FNameEdit->setObjectName(QStringLiteral("NameEdit"));
  FNameLabel->setBuddy(FNameEdit);
  FTypeLabel = new QLabel(QStringLiteral("Return &type"), signatureGroup);
  FTypeSelector = new TTypeNameEdit(signatureGroup);
  FTypeSelector->setObjectName(QStringLiteral("FTypeSelector"));
  FTypeLabel->setBuddy(FTypeSelector);
  auto* kindGroup = new QGroupBox(QStringLiteral("Procedure type"), signatureGroup);
  kindGroup->setObjectName(QStringLiteral("MethodKindGroup"));
  FBtnProcedure = NewRadio(kindGroup, "btnProcedure");
  FBtnFunction = NewRadio(kindGroup, "btnFunction");
  auto* kindLayout = new QHBoxLayout(kindGroup);
  kindLayout->addWidget(FBtnProcedure);
  kindLayout->addWidget(FBtnFunction);
  kindLayout->addStretch(1);
  FVisibilityGroup = new QGroupBox(QStringLiteral("&Visibility"), signatureGroup);
  FVisibilityGroup->setObjectName(QStringLiteral("VisibilityGroup"));
  FBtnPrivate = NewRadio(FVisibilityGroup, "btnPrivate");
  FBtnPublic = NewRadio(FVisibilityGroup, "btnPublic");
  auto* visibilityLayout = new QHBoxLayout(FVisibilityGroup);
  visibilityLayout->addWidget(FBtnPrivate);
  visibilityLayout->addWidget(FBtnPublic);
  visibilityLayout->addStretch(1);
  auto* signatureLayout = new QGridLayout(signatureGroup);
  signatureLayout->addWidget(FNameLabel, 0, 0);
  signatureLayout->addWidget(FNameEdit, 0, 1, 1, 2);
  signatureLayout->addWidget(FTypeLabel, 1, 0);
  signatureLayout->addWidget(FTypeSelector, 1, 1, 1, 2);
  signatureLayout->addWidget(kindGroup, 2, 0, 1, 2);
  signatureLayout->addWidget(FVisibilityGroup, 2, 2);
  signatureLayout->setColumnStretch(1, 1);

  auto* directivesGroup = new QGroupBox(QStringLiteral("&Directives and Options"), this);
  directivesGroup->setObjectName(QStringLiteral("DirectivesGroup"));
  auto* callConvLabel = new QLabel(QStringLiteral("&Calling convention"), directivesGroup);
  FCallConvBox = new QComboBox(directivesGroup);
  FCallConvBox->setObjectName(QStringLiteral("CallConvBox"));
  callConvLabel->setBuddy(FCallConvBox);
  FForwardBox = NewCheck(directivesGroup, "ForwardBox");
  FOverloadBox = NewCheck(directivesGroup, "OverloadBox");
  FInlineBox = NewCheck(directivesGroup, "InlineBox");
  FExternalBox = NewCheck(directivesGroup, "ExternalBox");
  FExternalEdit = new QComboBox(directivesGroup);
  FExternalEdit->setObjectName(QStringLiteral("ExternalEdit"));
  FExternalEdit->setEditable(true);
  FIsDelayedBox = NewCheck(directivesGroup, "IsDelayedBox");
  FHintDirsBtn = new QToolButton(directivesGroup);
  FHintDirsBtn->setObjectName(QStringLiteral("HintDirsBtn"));
  FHintDirsBtn->setText(QStringLiteral("Hint Directives..."));
  auto* directivesLayout = new QGridLayout(directivesGroup);
  directivesLayout->addWidget(callConvLabel, 0, 0);
  directivesLayout->addWidget(FCallConvBox, 0, 1);
  directivesLayout->addWidget(FHintDirsBtn, 0, 2, 1, 2, Qt::AlignRight);
  directivesLayout->addWidget(FForwardBox, 1, 0);
  directivesLayout->addWidget(FOverloadBox, 1, 1);
  directivesLayout->addWidget(FInlineBox, 1, 2);
  directivesLayout->addWidget(FExternalBox, 2, 0);
  directivesLayout->addWidget(FExternalEdit, 2, 1, 1, 2);
  directivesLayout->addWidget(FIsDelayedBox, 2, 3);
  directivesLayout->setColumnStretch(1, 1);

  FParamWizard = TBaseFrame::Create<TParameterFrame>(this);
  FParamWizard->setObjectName(QStringLiteral("ParamWizard"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(signatureGroup);
  layout->addWidget(directivesGroup);
  layout->addWidget(FParamWizard, 1);
  setTabOrder(FNameEdit, FTypeSelector);
  resize(560, 620);

  FHintDirs = new THintDirs(this);
  FHintDirs->SetTarget(FHintDirsBtn);

  // A click runs the action, whose handler changes the field behind it; UpdateActions then puts
  // the result back on the buttons.
  LinkButtonToAction(FBtnProcedure, FActProcedure);
  LinkButtonToAction(FBtnFunction, FActFunction);
  LinkButtonToAction(FBtnPrivate, FActPrivate);
  LinkButtonToAction(FBtnPublic, FActPublic);
  LinkButtonToAction(FForwardBox, FActForward);
  LinkButtonToAction(FOverloadBox, FActOverload);
  LinkButtonToAction(FInlineBox, FActInline);
  LinkButtonToAction(FExternalBox, FActExternal);
  LinkButtonToAction(FIsDelayedBox, FActDelayed);
  FActProcedure->OnExecute = [this](TObject*) { SetMethodKind(mkProcedure); };
  FActFunction->OnExecute = [this](TObject*) { SetMethodKind(mkFunction); };
  FActPrivate->OnExecute = [this](TObject*) {
    FVisibility = scPrivate;
    UpdateActions();
  };
  FActPublic->OnExecute = [this](TObject*) {
    FVisibility = scPublic;
    UpdateActions();
  };
  const std::pair<TAction*, TMethodDirective> toggles[] = {
      {FActForward, pdForward}, {FActOverload, pdOverload}, {FActInline, pdInline}, {FActDelayed, pdDelayed}};
  for (const auto& [action, directive] : toggles) {
    // A plain copy, because a structured binding cannot be captured by a lambda before C++20. It
    // is captured by value, as the loop is over when the handler runs.
    const TMethodDirective d = directive;
    // The new value is worked out from FDirectives and not from the check mark, so it does not
    // matter whether the click has already flipped the box.
    action->OnExecute = [this, d](TObject*) { SetDirective(d, !GetDirective(d)); };
  }
  // Kept out of the table above because this directive also governs the external text and the
  // delayed box. The directive must change first, since ExternalToggled reads it.
  FActExternal->OnExecute = [this](TObject*) {
    SetDirective(pdExternal, !GetDirective(pdExternal));
    ExternalToggled();
  };
}

TProcedureEditorFrame::~TProcedureEditorFrame() = default;

QWidget* TProcedureEditorFrame::GetActiveControl() { return FNameEdit; }

// Returns nullptr for a directive without a box. UpdateActions uses the result unchecked, so a
// directive added to its list needs a case here too.
TAction* TProcedureEditorFrame::DirectiveAction(TMethodDirective Directive) const {
  switch (Directive) {
    case pdForward:
      return FActForward;
    case pdOverload:
      return FActOverload;
    case pdInline:
      return FActInline;
    case pdExternal:
      return FActExternal;
    case pdDelayed:
      return FActDelayed;
    default:
      return nullptr;
  }
}

void TProcedureEditorFrame::Initialize() {
  FCaption = QStringLiteral("Procedure");
  // The position in this box is what CallConvention and SetCallConvention convert, so the items
  // must keep the order of the helper's integer values.
  TCallConventionHelper::FillItems(FCallConvBox);
  FTypeSelector->SetLanguage(lanPascal);
  FTypeSelector->OnChange = [this](TObject*) { TypeChanged(); };
  FTypeSelector->OnGetUserTypeName = [this](QString& TypeName) {
    // Proposes a class type from the routine's name: with the prefix T and the name Load it gives
    // TLoad.
    TypeName = Preferences(lanPascal)->ClassPrefix() + FNameEdit->text();
  };
  FParamWizard->SetLanguage(lanPascal);
  UpdateActions();
}

void TProcedureEditorFrame::BeforeShowing() {
  FParamWizard->BeforeShowing();
  // Made at the first showing, so a frame that was not shown has no history; ApplySettings tests
  // for that.
  if (!FExternalHistory) {
    FExternalHistory = new TComboHistory(this, FExternalEdit);
    FExternalHistory->SetHistoryKey(QStringLiteral("ExternalSpec"));
  }
  // The text is kept aside because refilling the list can change what the edit shows.
  const QString text = FExternalEdit->currentText();
  FExternalHistory->LoadHistory();
  FExternalEdit->setEditText(text);
}

// A null item just detaches: the controls keep their contents, and Validate, ApplySettings and
// ResolveDocMacro return early.
void TProcedureEditorFrame::SetProc(TProcData* Value) {
  FProc = Value;
  if (Value) LoadSettings();
}

void TProcedureEditorFrame::LoadSettings() {
  const TLoadingScope loading(*this);
  FTypeSelector->BeforeShowing();
  FParamWizard->SetLanguage(lanPascal);
  FParamWizard->BeforeShowing();
  SetProcName(FProc->Name());
  FParamWizard->SetParameters(FProc->Parameters());
  FMethodKind = FProc->MethodKind();
  FTypeSelector->SetTypeName(FProc->DataName());
  SetCallConvention(FProc->CallConvention());
  FDirectives = FProc->Directives();
  FHintDirs->SetHintDirectives(FProc->HintDirectives());
  FHintDirs->SetDeprecatedInfo(FProc->DeprecatedInfo());
  // Must follow the assignment of FDirectives, because the text decides about pdExternal: an empty
  // one removes it, another one adds it. UpdateDelayedBox below in turn needs that result.
  SetExternalSpec(FProc->ExternalSpec());
  // The page offers two choices, so a visibility other than scPublic is shown as private.
  // ApplySettings writes it back just for items that offer the choice.
  FVisibility = FProc->Visibility() == scPublic ? scPublic : scPrivate;
  FVisibilityGroup->setVisible(FProc->ShowPublic());
  FActInline->SetEnabled(DelphiLanguageMode.load() != dlmDelphi7Win32);
  UpdateDelayedBox();
  // Renames can be handed on just by an item that collects them. ApplySettings makes the same cast
  // before it asks for them.
  FParamWizard->SetParamRenameEnabled(dynamic_cast<TProcedureInfoItem*>(FProc) != nullptr);
  UpdateActions();
  DetectDefaultName(FProc->ParentRef() ? FProc->ParentRef() : FProc->Parent(), FProc, FNameLabel);
}

// The delayed directive came with Delphi 2010 and applies to external routines. The comparison
// relies on the language modes being ordered by version. When the box is disabled the directive is
// removed as well, so it cannot stay set where the user can no longer clear it.
void TProcedureEditorFrame::UpdateDelayedBox() {
  const bool enabled = DelphiLanguageMode.load() >= dlmD2010Win32 && GetDirective(pdExternal);
  FActDelayed->SetEnabled(enabled);
  if (!enabled) FDirectives.Exclude(pdDelayed);
  UpdateActions();
}

// Switching on fills in the default just when the text is blank, so a text already there is kept.
// Switching off clears the text, so switching on again starts from the default and not from what
// was typed before.
void TProcedureEditorFrame::ExternalToggled() {
  if (GetDirective(pdExternal)) {
    if (FExternalEdit->currentText().trimmed().isEmpty()) FExternalEdit->setEditText(QString::fromLatin1(SDefaultExternalSpec));
  } else {
    FExternalEdit->setEditText(QString());
    FDirectives.Exclude(pdDelayed);
  }
  FExternalEdit->setEnabled(GetDirective(pdExternal));
  UpdateDelayedBox();
}

// Changes the set and the buttons, but not the external text or the delayed box. That lets
// SetExternalSpec use it without losing the text it has just set; other callers that change
// pdExternal follow it with ExternalToggled.
void TProcedureEditorFrame::SetDirective(TMethodDirective Index, bool Value) {
  if (Value)
    FDirectives.Include(Index);
  else
    FDirectives.Exclude(Index);
  UpdateActions();
}

// Carries state one way, from the fields to the actions, and so has to be called after a field
// changes. The two visibility tests are exact opposites, so one of the pair is checked whatever
// FVisibility holds.
void TProcedureEditorFrame::UpdateActions() {
  FActProcedure->SetChecked(FMethodKind == mkProcedure);
  FActFunction->SetChecked(FMethodKind == mkFunction);
  FActPrivate->SetChecked(FVisibility != scPublic);
  FActPublic->SetChecked(FVisibility == scPublic);
  for (TMethodDirective d : {pdForward, pdOverload, pdInline, pdExternal, pdDelayed}) DirectiveAction(d)->setChecked(GetDirective(d));
  FExternalEdit->setEnabled(GetDirective(pdExternal));
}

// The counterpart of TypeChanged, started from the kind buttons. A procedure loses its return
// type. A function whose type is still void gets Integer, which CheckSettings would otherwise
// refuse, while a type already chosen stays.
void TProcedureEditorFrame::SetMethodKind(TMethodKind Value) {
  if (Value == FMethodKind) return;
  FMethodKind = Value;
  {
    // The type follows the kind; its change must not turn the kind back.
    BeginUpdate();
    if (Value != mkFunction)
      FTypeSelector->SetTypeName(QString());
    else if (FTypeSelector->DataType() == dtVoid)
      FTypeSelector->SetDataType(dtInteger);
    EndUpdate();
  }
  UpdateActions();
}

// Entering a return type turns a procedure into a function, and a void type turns it back. Changes
// made by SetMethodKind or during loading are meant to be ignored, hence the first test.
void TProcedureEditorFrame::TypeChanged() {
  if (!HandlersActive()) return;
  const TMethodKind kind = FTypeSelector->DataType() == dtVoid ? mkProcedure : mkFunction;
  if (kind == FMethodKind) return;
  FMethodKind = kind;
  UpdateActions();
}

// After a successful check the new parameters and directives stay in the item, while the name,
// type and other settings wait for ApplySettings. The trimmed name goes back into the edit, so
// that the name checked is also the name applied.
void TProcedureEditorFrame::Validate() {
  if (!FProc) return;
  SetProcName(ProcName().trimmed());
  // The name check sees the new parameters and directives (an overload is told apart by
  // them); a refusal puts the item's own back.
  const QString oldParameters = FProc->Parameters();
  const TMethodDirectives oldDirectives = FProc->Directives();
  FProc->SetParameters(FParamWizard->Parameters());
  FProc->SetDirectives(FDirectives);
  try {
    CheckSettings();
  } catch (...) {
    FProc->SetParameters(oldParameters);
    FProc->SetDirectives(oldDirectives);
    // Passes on the same exception, so the caller still learns the reason for the refusal.
    throw;
  }
}

void TProcedureEditorFrame::CheckSettings() {
  // Validate has not written the name, so the item still holds the old one and both names can be
  // compared.
  FProc->CheckNewName(FProc->Name(), ProcName());
  if (FMethodKind == mkFunction && FTypeSelector->DataType() == dtVoid)
    throw EKvToolsException(QString::fromLatin1(SProcFunctionsCannotBeVoid));
  // isVisibleTo asks whether the group would show if the frame did. isVisible would be false while
  // the dialog is not on screen, and the check would be skipped. A hidden group means the item
  // offers no public choice.
  if (FVisibilityGroup->isVisibleTo(this) && FVisibility == scPublic && GetDirective(pdForward))
    throw EKvToolsException(QString::fromLatin1(SForwardInInterface));
  // A shown wizard checks its own rows. With the wizard hidden the typed text is what counts, so
  // it is checked as text.
  if (FParamWizard->ShowWizard()) {
    FParamWizard->CloseQuery();
  } else {
    QString params = FParamWizard->Parameters();
    CheckParameterList(params, lanPascal);
    // The check may hand back a changed text, which ApplySettings then takes from the edit. An
    // unchanged text is not set again, as loading it would renumber the wizard's rows and lose
    // tracked renames.
    if (params != FParamWizard->Parameters()) FParamWizard->SetParameters(params);
  }
  // UpdateDelayedBox removes pdDelayed when pdExternal is off, but SetDirective by itself can
  // still produce this pair.
  if (GetDirective(pdDelayed) && !GetDirective(pdExternal))
    throw EKvToolsException(QString::fromLatin1(SDelayedMustBeExternal));
}

void TProcedureEditorFrame::ApplySettings() {
  if (!FProc) return;
  FTypeSelector->AddTypeToHistory();
  FProc->SetName(ProcName());
  FProc->SetCallConvention(CallConvention());
  // A procedure gets an empty type name, whatever the type control holds.
  FProc->SetDataName(FMethodKind == mkFunction ? FTypeSelector->TypeName() : QString());
  FProc->SetMethodKind(FMethodKind);
  // Written again after Validate, because CheckSettings may have replaced the text in between.
  FProc->SetParameters(FParamWizard->Parameters());
  FProc->SetDirectives(FDirectives);
  FProc->SetExternalSpec(ExternalSpec());
  // Where the choice is not offered the item keeps its own visibility, which LoadSettings may have
  // reduced to private for display.
  if (FProc->ShowPublic()) FProc->SetVisibility(FVisibility);
  FProc->SetHintDirectives(FHintDirs->HintDirectives());
  FProc->SetDeprecatedInfo(FHintDirs->DeprecatedInfo());
  if (auto* info = dynamic_cast<TProcedureInfoItem*>(FProc)) FParamWizard->GetRenamedParams(info->RenamedParams());
  FParamWizard->SaveState();
  // ExternalSpec is empty while the directive is off, so a text left in the edit is not recorded
  // then.
  if (FExternalHistory && !ExternalSpec().isEmpty()) FExternalHistory->CommitText();
}

// The result tells whether the macro is known, not whether it has a value: classname gives True
// with an empty text, since a routine here has no class. Names match in either letter case. Apart
// from the module name the values come from the page, so documentation sees edits not yet applied.
bool TProcedureEditorFrame::ResolveDocMacro(const QString& Macro, QString& Value) {
  if (!FProc) return false;
  const auto is = [&Macro](const char* Name) { return Macro.compare(QLatin1String(Name), Qt::CaseInsensitive) == 0; };
  if (is("classname"))
    Value = QString();
  else if (is("membername"))
    Value = ProcName();
  else if (is("parameters"))
    Value = Parameters();
  else if (is("typename"))
    Value = DataName();
  else if (is("visibility"))
    Value = FVisibility == scPublic ? QStringLiteral("public") : QStringLiteral("private");
  else if (is("modulename"))
    Value = FProc->ModuleFileName();
  else
    return false;
  return true;
}

// Writes the "name=value" line that ApplyShowWizardState reads back.
QString TProcedureEditorFrame::GetCustomFormState() const {
  return QString::fromLatin1(SParamWizardState) + u'=' + BoolToStr(FParamWizard->ShowWizard());
}

void TProcedureEditorFrame::SetCustomFormState(const QString& Value) {
  FParamWizard->ApplyShowWizardState(Value, QString::fromLatin1(SParamWizardState));
}

QString TProcedureEditorFrame::ProcName() const { return FNameEdit->text(); }
void TProcedureEditorFrame::SetProcName(const QString& Value) { FNameEdit->setText(Value); }
QString TProcedureEditorFrame::DataName() const { return FTypeSelector->TypeName(); }
TDataType TProcedureEditorFrame::DataType() const { return FTypeSelector->DataType(); }
QString TProcedureEditorFrame::Parameters() const { return FParamWizard->Parameters(); }
void TProcedureEditorFrame::SetParameters(const QString& Value) { FParamWizard->SetParameters(Value); }

// Starts from the item's convention, or ccDefault without an item, and lets the helper set it from
// the position in the box.
TCallConvention TProcedureEditorFrame::CallConvention() const {
  TCallConvention convention = FProc ? FProc->CallConvention() : ccDefault;
  TCallConventionHelper(convention).SetAsInteger(FCallConvBox->currentIndex());
  return convention;
}

void TProcedureEditorFrame::SetCallConvention(TCallConvention Value) {
  FCallConvBox->setCurrentIndex(TCallConventionHelper(Value).AsInteger());
}

// The directive decides: with pdExternal off the result is empty even if the edit still holds
// text.
QString TProcedureEditorFrame::ExternalSpec() const {
  return GetDirective(pdExternal) ? FExternalEdit->currentText().trimmed() : QString();
}

// The directive follows the text, and a text of blanks counts as empty: 'user32.dll' switches
// pdExternal on, two spaces switch it off. The delayed box is not updated here, so LoadSettings
// does that afterwards.
void TProcedureEditorFrame::SetExternalSpec(const QString& Value) {
  FExternalEdit->setEditText(Value);
  SetDirective(pdExternal, !Value.trimmed().isEmpty());
}

}  // namespace kyx
