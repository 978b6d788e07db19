/*
 * Edits a procedural type through a set of controls and writes the result back into the item.
 * SetDelegate loads the item's values; Validate trims and checks the entries, and ApplySettings
 * stores them without checking, so Validate has to come first. The return type and FMethodKind are
 * kept in step from both sides: choosing procedure or function goes through SetMethodKind and may
 * change the type, while editing the type goes through TypeChanged and may change the kind.
 * UpdateKindActions then shows the kind on the two actions, and the linked radio buttons follow
 * them.
 */
#include "IDEExplorer/Editors/Kyx.DelegateEditor.Frame.h"

#include "Controls/CallConvSelectors.h"
#include "Controls/KvHintImages.h"
#include "Controls/TypeSelFrm.h"
#include "Engine/MemberItems.h"
#include "Engine/ParamLists.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/Editors/Kyx.EditorActions.h"
#include "IDEExplorer/Editors/Kyx.Parameter.Frame.h"
#include "Platform/Vcl/ActnList.h"
#include "World/KvStrUtils.h"
#include "World/Kyx.Exceptions.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringList>
#include <QVBoxLayout>

namespace kyx {

namespace {

// The key is shared by GetCustomFormState and SetCustomFormState; if it changes, states stored
// earlier are no longer found.
constexpr char SParametersState[] = "Parameters";

QString KindText(TCodeItemKind Kind) {
  switch (Kind) {
    case ckFunctionPointer:
      return QString::fromLatin1(SDelegateKindFunctionPointer);
    case ckMethodReference:
      return QString::fromLatin1(SDelegateKindMethodReference);
    // Takes ckDelegate and every kind not named above, so each entry of the list gets a text.
    default:
      return QString::fromLatin1(SDelegateKindMethodPointer);
  }
}

}  // namespace

TDelegateEditorFrame::TDelegateEditorFrame(QWidget* AParent) : TBaseEditorFrame(AParent) {
  setObjectName(QStringLiteral("TDelegateEditorFrame"));
  FActionList = new TActionList(this);
  FActProcedure = new TAction(FActionList);
  FActProcedure->setObjectName(QStringLiteral("actProcedure"));
  FActProcedure->SetCaption(QStringLiteral("p&rocedure"));
  FActProcedure->SetGroupIndex(1);
  FActFunction = new TAction(FActionList);
  FActFunction->setObjectName(QStringLiteral("actFunction"));
  FActFunction->SetCaption(QStringLiteral("f&unction"));
  FActFunction->SetGroupIndex(1);

  FSignatureGroup = new QGroupBox(QStringLiteral("Signature"), this);
  FNameLabel = new QLabel(QStringLiteral("&Name"), FSignatureGroup);
  FEventNameEdit = new QLineEdit(FSignatureGroup);
  FEventNameEdit->setObjectName(QStringLiteral("EventNameEdit"));
  FNameLabel->setBuddy(FEventNameEdit);
  FTypeLabel = new QLabel(QStringLiteral("Return &type"), FSignatureGroup);
  FTypeSelector = new TTypeNameEdit(FSignatureGroup);
  FTypeSelector->setObjectName(QStringLiteral("FTypeSelector"));
  FTypeLabel->setBuddy(FTypeSelector);
  FMethodKindGroup = new QGroupBox(QStringLiteral("Method kind"), FSignatureGroup);
  FBtnProcedure = new QRadioButton(FMethodKindGroup);
  FBtnProcedure->setObjectName(QStringLiteral("btnProcedure"));
  FBtnFunction = new QRadioButton(FMethodKindGroup);
  FBtnFunction->setObjectName(QStringLiteral("btnFunction"));
  // The actions decide the checks, not the group.
  FBtnProcedure->setAutoExclusive(false);
  FBtnFunction->setAutoExclusive(false);
  auto* kindLayout = new QHBoxLayout(FMethodKindGroup);
  kindLayout->addWidget(FBtnProcedure);
  kindLayout->addWidget(FBtnFunction);
  kindLayout->addStretch(1);
  FCallConvLbl = new QLabel(QStringLiteral("&Calling convention"), FSignatureGroup);
  FCallConventionSelector = new QComboBox(FSignatureGroup);
  FCallConventionSelector->setObjectName(QStringLiteral("CallConventionSelector"));
  FCallConvLbl->setBuddy(FCallConventionSelector);
  FVisibilityLbl = new QLabel(QStringLiteral("&Kind"), FSignatureGroup);
  FDelegateKindCombo = new QComboBox(FSignatureGroup);
  FDelegateKindCombo->setObjectName(QStringLiteral("DelegateKindCombo"));
  FVisibilityLbl->setBuddy(FDelegateKindCombo);
  FHintImage = new TKvHintImage(FSignatureGroup);
  FHintImage->setToolTip(QStringLiteral(
      "@Plain function pointer|Defines the delegate declaration kind.\\N\\L"
      "Delegate (method pointer): declared as procedure of object.\\N\\L"
      "Plain function pointer: declared without the of object keywords.\\N\\L"
      "Method reference: declared as reference to procedure."));

  auto* grid = new QGridLayout(FSignatureGroup);
  grid->addWidget(FNameLabel, 0, 0);
  grid->addWidget(FEventNameEdit, 0, 1, 1, 3);
  grid->addWidget(FTypeLabel, 1, 0);
  grid->addWidget(FTypeSelector, 1, 1, 1, 3);
  grid->addWidget(FMethodKindGroup, 2, 0, 1, 4);
  grid->addWidget(FCallConvLbl, 3, 0);
  grid->addWidget(FCallConventionSelector, 3, 1);
  grid->addWidget(FVisibilityLbl, 3, 2);
  auto* kindRow = new QHBoxLayout;
  kindRow->addWidget(FDelegateKindCombo, 1);
  kindRow->addWidget(FHintImage);
  grid->addLayout(kindRow, 3, 3);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);

  FParamWizard = TBaseFrame::Create<TParameterFrame>(this);
  FParamWizard->setObjectName(QStringLiteral("ParamWizard"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(FSignatureGroup);
  layout->addWidget(FParamWizard, 1);
  setTabOrder(FEventNameEdit, FTypeSelector);
  resize(460, 420);

  // The radio buttons were made without text; linking copies the captions at once, so the actions
  // must have theirs by now.
  LinkButtonToAction(FBtnProcedure, FActProcedure);
  LinkButtonToAction(FBtnFunction, FActFunction);
  // A click ends in SetMethodKind, which adjusts the type and sets both actions' checks itself.
  FActProcedure->OnExecute = [this](TObject*) { SetMethodKind(mkProcedure); };
  FActFunction->OnExecute = [this](TObject*) { SetMethodKind(mkFunction); };
}

TDelegateEditorFrame::~TDelegateEditorFrame() = default;

QWidget* TDelegateEditorFrame::GetActiveControl() { return FEventNameEdit; }

void TDelegateEditorFrame::Initialize() {
  FCaption = QStringLiteral("Delegate");
  // The list must be filled before an item is loaded: SetCallConvention selects by row number, and
  // an empty combo box has no row to select.
  TCallConventionHelper::FillItems(FCallConventionSelector);
  FTypeSelector->SetLanguage(lanPascal);
  FTypeSelector->SetWizardVisible(false);
  FTypeSelector->OnChange = [this](TObject*) { TypeChanged(); };
  FParamWizard->SetParamRenameEnabled(false);
  FParamWizard->SetLanguage(lanPascal);
  UpdateSupportedDelegateKinds();
  UpdateKindActions();
}

// The page keeps the pointer but does not delete it, so the item must live until SetDelegate is
// called again. Null only drops the item: the controls keep their last contents, and CheckSettings
// and ApplySettings then do nothing.
void TDelegateEditorFrame::SetDelegate(TDelegateItem* Value) {
  FDelegate = Value;
  if (!Value) return;
  const TSourceLanguageKind language = LanguageKindOf(Value);
  FTypeSelector->SetLanguage(language);
  FTypeSelector->BeforeShowing();
  FParamWizard->SetLanguage(language);
  FParamWizard->BeforeShowing();
  FParamWizard->SetParamRenameEnabled(false);
  LoadSettings();
}

// The type text is set before FMethodKind is taken from the item, so that nothing derived from the
// text can outlast the item's own kind.
void TDelegateEditorFrame::LoadSettings() {
  const TLoadingScope loading(*this);
  FTypeSelector->SetTypeName(FDelegate->DataName());
  SetEventName(FDelegate->Name());
  // The item's own kind, whatever the type text says: the kind decides, not the text.
  FMethodKind = FDelegate->MethodKind();
  UpdateKindActions();
  FParamWizard->SetParameters(FDelegate->Parameters());
  // The list has to be rebuilt for this item before its kind is selected. For a method reference
  // in a mode without anonymous methods the rows become delegate, function pointer and method
  // reference, and SetDelegateKind finds row 2. With the old two rows it would fall back to row 0,
  // and ApplySettings would store ckDelegate.
  UpdateSupportedDelegateKinds();
  SetDelegateKind(FDelegate->DelegateKind());
  SetCallConvention(FDelegate->CallConvention());
  // ParentRef is preferred; Parent is used when it is null.
  DetectDefaultName(FDelegate->ParentRef() ? FDelegate->ParentRef() : FDelegate->Parent(), FDelegate, FNameLabel);
}

void TDelegateEditorFrame::UpdateSupportedDelegateKinds() {
  // The selection is read before the list is cleared and is put back at the end. A list still
  // empty starts from ckDelegate, and a kind that is no longer offered becomes the first entry.
  const TCodeItemKind keep = FDelegateKindCombo->count() > 0 ? DelegateKind() : ckDelegate;
  QList<TCodeItemKind> kinds{ckDelegate, ckFunctionPointer};
  if (PascalLanguage && PascalLanguage->SupportsAnonymousMethods()) kinds << ckMethodReference;
  // The loaded item's kind is always offered: a method reference read in an older mode stays
  // one.
  if (FDelegate && !kinds.contains(FDelegate->DelegateKind())) kinds << FDelegate->DelegateKind();
  // Clearing and refilling moves the current index; with the signals blocked, listeners do not see
  // these passing selections.
  const bool blocked = FDelegateKindCombo->blockSignals(true);
  FDelegateKindCombo->clear();
  // The kind is stored as item data, so DelegateKind and SetDelegateKind do not depend on the row
  // order, which varies with the kinds offered.
  for (TCodeItemKind kind : kinds) FDelegateKindCombo->addItem(KindText(kind), int(kind));
  FDelegateKindCombo->blockSignals(blocked);
  SetDelegateKind(keep);
}

TCodeItemKind TDelegateEditorFrame::DelegateKind() const {
  // A combo box without a selection reports -1, which is read as row 0. In an empty list row 0
  // does not exist either, and the next line answers ckDelegate.
  const int index = FDelegateKindCombo->currentIndex() < 0 ? 0 : FDelegateKindCombo->currentIndex();
  if (index >= FDelegateKindCombo->count()) return ckDelegate;
  return TCodeItemKind(FDelegateKindCombo->itemData(index).toInt());
}

void TDelegateEditorFrame::SetDelegateKind(TCodeItemKind Value) {
  const int index = FDelegateKindCombo->findData(int(Value));
  // findData gives -1 for a kind that is not in the list; the first entry is chosen then.
  FDelegateKindCombo->setCurrentIndex(index < 0 ? 0 : index);
}

void TDelegateEditorFrame::SetMethodKind(TMethodKind Value) {
  if (Value == FMethodKind) return;
  // The new kind is stored before the type is touched, because changing the type can call
  // TypeChanged, which compares against FMethodKind. Switching a function returning Integer to a
  // procedure sets mkProcedure first and then empties the text; a text that reads as void then
  // agrees with the kind already stored. Switching to a function keeps a type that is not void.
  FMethodKind = Value;
  if (Value != mkMethod) {
    if (Value != mkFunction)
      FTypeSelector->SetTypeName(QString());
    else if (FTypeSelector->DataType() == dtVoid)
      FTypeSelector->SetDataType(dtInteger);
  }
  UpdateKindActions();
}

// Derives the kind from the type while the user edits: entering Integer on a procedure gives
// mkFunction, and a type that reads as void gives mkProcedure. While handlers are inactive the
// kind stays as it is.
void TDelegateEditorFrame::TypeChanged() {
  if (!HandlersActive()) return;
  const QString text = FTypeSelector->TypeName();
  // A written-out void type is replaced by an empty text. The blank test keeps an already empty
  // text from being emptied again without end.
  if (!text.trimmed().isEmpty() && FTypeSelector->DataType() == dtVoid) {
    FTypeSelector->SetTypeName(QString());
    return;  // the change of the emptied text comes back here
  }
  // mkMethod is neither of the two choices, so editing the type must not replace it.
  if (FMethodKind == mkMethod) return;
  const TMethodKind kind = FTypeSelector->DataType() == dtVoid ? mkProcedure : mkFunction;
  if (kind == FMethodKind) return;
  FMethodKind = kind;
  UpdateKindActions();
}

// Both actions are set each time, so at most one is checked; for mkMethod neither is.
void TDelegateEditorFrame::UpdateKindActions() {
  FActProcedure->SetChecked(FMethodKind == mkProcedure);
  FActFunction->SetChecked(FMethodKind == mkFunction);
}

void TDelegateEditorFrame::Validate() {
  // Trimming is no change of the user's choice: a function whose type was blanks is refused
  // below rather than turned into a procedure.
  BeginUpdate();
  // The controls are trimmed themselves, since CheckSettings and ApplySettings read them again: "
  // TMyEvent " is checked and stored as "TMyEvent".
  SetEventName(EventName().trimmed());
  FTypeSelector->SetTypeName(FTypeSelector->TypeName().trimmed());
  EndUpdate();
  CheckSettings();
}

// Refuses bad input by exception, in the order name, parameters, return type. It may rewrite the
// parameter text but leaves the item's stored values to ApplySettings.
void TDelegateEditorFrame::CheckSettings() {
  if (!FDelegate) return;
  FDelegate->CheckNewName(FDelegate->Name(), EventName());
  const TSourceLanguageKind language = LanguageKindOf(FDelegate);
  // A shown wizard handles its own pending input through CloseQuery; otherwise the plain text is
  // checked here in the item's language and written back, as the check may change it.
  if (FParamWizard->ShowWizard()) {
    FParamWizard->CloseQuery();
  } else {
    QString params = FParamWizard->Parameters();
    CheckParameterList(params, language);
    FParamWizard->SetParameters(params);
  }
  // Both tests are needed: the first refuses a type that reads as void, the second an empty text
  // whatever data type it reports.
  if (FMethodKind == mkFunction && (FTypeSelector->DataType() == dtVoid || FTypeSelector->TypeName().isEmpty()))
    throw EKvToolsException(QString::fromLatin1(SFunctionsCannotBeVoid));
  // The text is read again because the steps above may have replaced it. This pass checks it as
  // Pascal whatever the item's language, and writes it back only when it differs.
  QString params = FParamWizard->Parameters();
  CheckParameterList(params, lanPascal);
  if (params != FParamWizard->Parameters()) FParamWizard->SetParameters(params);
}

void TDelegateEditorFrame::ApplySettings() {
  if (!FDelegate) return;
  FDelegate->SetName(EventName());
  FDelegate->SetMethodKind(FMethodKind);
  FDelegate->SetDataName(FTypeSelector->TypeName());
  FTypeSelector->AddTypeToHistory();
  FParamWizard->SaveState();
  FDelegate->SetParameters(FParamWizard->Parameters());
  // This assignment decides the stored return type: only a function keeps the selector's text, and
  // every other kind stores an empty one.
  FDelegate->SetDataName(FMethodKind == mkFunction ? FTypeSelector->TypeName() : QString());
  // The helper works on the local variable by reference, so the chosen row changes this copy and
  // must be handed to the item afterwards.
  TCallConvention convention = FDelegate->CallConvention();
  TCallConventionHelper(convention).SetAsInteger(FCallConventionSelector->currentIndex());
  FDelegate->SetCallConvention(convention);
  FDelegate->SetDelegateKind(DelegateKind());
}

// Answers from the controls, so documentation sees edits not yet applied; only the module name
// comes from the item. Names match in any letter case. An empty Value with true still counts as
// resolved, as for "classname", while false leaves Value untouched.
bool TDelegateEditorFrame::ResolveDocMacro(const QString& Macro, QString& Value) {
  const auto is = [&Macro](const char* Name) { return Macro.compare(QLatin1String(Name), Qt::CaseInsensitive) == 0; };
  if (is("membername"))
    Value = EventName();
  else if (is("parameters"))
    Value = Parameters();
  else if (is("typename"))
    Value = DataName();
  else if (is("classname"))
    Value = QString();
  else if (is("visibility"))
    Value = QStringLiteral("public");
  else if (is("modulename"))
    Value = FDelegate ? FDelegate->ModuleFileName() : QString();
  else
    return false;
  return true;
}

QString TDelegateEditorFrame::GetCustomFormState() const {
  return QString::fromLatin1(SParametersState) + (FParamWizard->ShowWizard() ? QStringLiteral("=-1") : QStringLiteral("=0"));
}

void TDelegateEditorFrame::SetCustomFormState(const QString& Value) {
  FParamWizard->ApplyShowWizardState(Value, QString::fromLatin1(SParametersState));
}

QString TDelegateEditorFrame::EventName() const { return FEventNameEdit->text(); }
void TDelegateEditorFrame::SetEventName(const QString& Value) { FEventNameEdit->setText(Value); }
QString TDelegateEditorFrame::DataName() const { return FTypeSelector->TypeName(); }
void TDelegateEditorFrame::SetDataName(const QString& Value) { FTypeSelector->SetTypeName(Value); }
TDataType TDelegateEditorFrame::DataType() const { return FTypeSelector->DataType(); }
QString TDelegateEditorFrame::Parameters() const { return FParamWizard->Parameters(); }
void TDelegateEditorFrame::SetParameters(const QString& Value) { FParamWizard->SetParameters(Value); }

// The row number serves as the convention's integer value, here and in SetCallConvention, so the
// order made by FillItems must match that numbering.
TCallConvention TDelegateEditorFrame::CallConvention() const {
  TCallConvention convention = ccDefault;
  TCallConventionHelper(convention).SetAsInteger(FCallConventionSelector->currentIndex());
  return convention;
}

void TDelegateEditorFrame::SetCallConvention(TCallConvention Value) {
  FCallConventionSelector->setCurrentIndex(TCallConventionHelper(Value).AsInteger());
}

}  // namespace kyx
