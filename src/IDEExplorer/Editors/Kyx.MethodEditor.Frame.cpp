/*
 * Edits one Pascal method on a form page. SetMethod copies a TMethodInfoItem into the controls,
 * signal handlers keep the controls consistent while the user works, Validate checks the result,
 * and ApplySettings writes it back. The constructor builds the fixed controls and Initialize adds
 * the type edit and the operator menu, so Initialize has to run before SetMethod. Handlers call
 * setters that can fire further handlers; FLoading and FLockEnabled hold back user defaults and
 * enabling while a method loads. A preset target reads and writes the same controls through a
 * dictionary.
 */
#include "IDEExplorer/Editors/Kyx.MethodEditor.Frame.h"

#include "Controls/CallConvSelectors.h"
#include "Controls/CodeSnippetCombos.h"
#include "Controls/HintDirBtns.h"
#include "Controls/TypeSelFrm.h"
#include "Controls/VisibilitySelectors.h"
#include "Editing/ModuleEditors.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/CodePreferences.h"
#include "Engine/CodeSnippets.h"
#include "Engine/DelphiOperators.h"
#include "Engine/IdentValidators.h"
#include "Engine/ParamLists.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/Editors/Kyx.ParamWizard.Frame.h"
#include "IDEExplorer/Editors/Kyx.Parameter.Frame.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/AppExceptions.h"
#include "World/Dictionaries.h"
#include "World/KvStrUtils.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace kyx {

namespace {

// SetEditMode fills %s with the parent's name, so adding to a class TFoo gives the title "Add TFoo
// method".
const QStringView SAddMethod = u"Add %s method";
const QStringView SEditMethod = u"Edit %s method";
const QStringView SExtractMethod = u"Extract %s method";
// Replaces the caption of the type label while the message binding is chosen, because the
// identifier edit then stands where the type edit was.
const QString SMessageIdentifier = QStringLiteral("Message &Identifier");
const QString SMessageParams = QStringLiteral("var Message: TMessage");
const QString SInsertedSorted = QStringLiteral("Inserted sorted");
const QString SAppend = QStringLiteral("Append");
const QString SAfterMethod = QStringLiteral("After method: ");
const QString SBeforeMethod = QStringLiteral("Before method: ");
const QString SDefaultMethodBody = QStringLiteral("Default method body");
const QString SClassCtorParams = QStringLiteral("Class Constructors cannot have parameters");
const QString SClassCtorVirtual = QStringLiteral("Class Constructors must be non-virtual");
const QString SClassDtorParams = QStringLiteral("Class Destructors cannot have parameters");
const QString SClassDtorMessage = QStringLiteral("Class Destructors cannot be a message handler");
const QString SFunctionsVoid = QStringLiteral("Functions cannot be void");
const QStringView SMarkOverload =
    u"A procedure named %s with a different parameter list\r\nalready exists. Mark (existing) methods as overload?";
const QString SOperatorPresetsHint = QStringLiteral(
    "@operator presets|Click to select from available operator names.\\N\\L\\N\\LTip: To add multiple operators at "
    "once, use the\\N\\LAdd operators command from Members view popup\\N\\Lor the IDE main menu.");
// Filled with the operator's name, its symbol and its short description, in that order.
const QStringView SOperatorHint = u"@%s ( %s )|%s";

// Key names in the saved form state. CustomFormState writes them, and a changed spelling would no
// longer match state stored earlier.
const QString SStateParamWizard = QStringLiteral("ParamWizard");
const QString SStateShowOptions = QStringLiteral("ShowOptions");
const QString SStateImplementation = QStringLiteral("Implementation");

QRadioButton* Radio(QWidget* Parent, const QString& Name, const QString& Text) {
  auto* radio = new QRadioButton(Text, Parent);
  radio->setObjectName(Name);
  return radio;
}

QCheckBox* Check(QWidget* Parent, const QString& Name, const QString& Text) {
  auto* box = new QCheckBox(Text, Parent);
  box->setObjectName(Name);
  return box;
}

QLabel* Label(QWidget* Parent, const QString& Name, const QString& Text) {
  auto* label = new QLabel(Text, Parent);
  label->setObjectName(Name);
  return label;
}

}  // namespace

// --- the duplicate-name handler ---------------------------------------------------------------

namespace methodeditor {

// Decides whether the duplicate needs the overload mark and leaves the answer in FMarkOverload,
// which Validate reads afterwards. It takes over just for a Pascal method with the status
// prnDuplicateNonOverload; a null Proc or another status goes on to the base handler.
void TEditorMethodDuplicateHandler::HandleDuplicate(const TProcItem* Proc, const QString& OldName,
                                                     TProcNameStatus Status, const QString& NewName) {
  if (Proc && Proc->Language()->IsPascal() && Status == prnDuplicateNonOverload) {
    // Operators are settled without asking: the mark is set for a conversion operator and cleared
    // for any other. The test uses the new name, since that is the operator the method is about to
    // become.
    if (Proc->MethodKind() == mkOperator) {
      FMarkOverload = IsDelphiConversionOperator(NewName);
      return;
    }
    switch (TConfirmCancelDialogMessage::Execute(nullptr, Format(SMarkOverload, {NewName}))) {
      case TYesNoCancel::Yes: FMarkOverload = true; return;
      case TYesNoCancel::No: FMarkOverload = false; return;
      // Cancel leaves through the exception that Abort raises, so the current mark is not changed
      // and Validate goes no further.
      case TYesNoCancel::Cancel: Abort();
    }
    return;
  }
  TMethodDuplicateHandler::HandleDuplicate(Proc, OldName, Status, NewName);
}

}  // namespace methodeditor

// --- the page ---------------------------------------------------------------------------------

TMethodEditorFrame::TMethodEditorFrame(QWidget* AParent) : TBaseEditorFrame(AParent) {
  setObjectName(QStringLiteral("MethodEditorFrame"));
  BuildControls();
}

TMethodEditorFrame::~TMethodEditorFrame() = default;

// Creates the groups from top to bottom and connects the handlers last, so the initial values set
// on the way cause no reaction.
void TMethodEditorFrame::BuildControls() {
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(6, 6, 6, 6);
  page->setSpacing(4);

  // Top: the signature and the visibility.
  FPnlTop = new QWidget(this);
  FPnlTop->setObjectName(QStringLiteral("pnlTop"));
  auto* top = new QHBoxLayout(FPnlTop);
  top->setContentsMargins(0, 0, 0, 0);
  FSignatureGroup = new QGroupBox(QStringLiteral("Signature"), FPnlTop);
  FSignatureGroup->setObjectName(QStringLiteral("SignatureGroup"));
  auto* signature = new QGridLayout(FSignatureGroup);
  FNameLabel = Label(FSignatureGroup, QStringLiteral("NameLabel"), QStringLiteral("&Name"));
  FNameEdit = new QLineEdit(FSignatureGroup);
  FNameEdit->setObjectName(QStringLiteral("NameEdit"));
  FNameLabel->setBuddy(FNameEdit);
  FTypeLabel = Label(FSignatureGroup, QStringLiteral("TypeLabel"), QStringLiteral("&Type"));
  // A placeholder that stays hidden. Initialize puts the real type edit into the same grid cell.
  FTypeSelectorStub = new QLineEdit(FSignatureGroup);
  FTypeSelectorStub->setObjectName(QStringLiteral("TypeSelectorStub"));
  FTypeSelectorStub->hide();
  // Shares the column with the type edit. UpdateEnabled shows one of the two, depending on whether
  // the binding is message.
  FMsgIdentifier = new QLineEdit(FSignatureGroup);
  FMsgIdentifier->setObjectName(QStringLiteral("MsgIdentifier"));
  FMsgIdentifier->hide();
  signature->addWidget(FNameLabel, 0, 0);
  signature->addWidget(FNameEdit, 1, 0);
  signature->addWidget(FTypeLabel, 2, 0);
  signature->addWidget(FTypeSelectorStub, 3, 0);
  signature->addWidget(FMsgIdentifier, 4, 0);
  signature->setRowStretch(5, 1);
  FVisibilitySelector = new QGroupBox(QStringLiteral("&Visibility"), FPnlTop);
  FVisibilitySelector->setObjectName(QStringLiteral("VisibilitySelector"));
  FVisibilitySelector->setMinimumWidth(260);
  top->addWidget(FSignatureGroup, 1);
  top->addWidget(FVisibilitySelector);
  page->addWidget(FPnlTop);

  // Client: the parameters.
  FPnlParameters = new QWidget(this);
  FPnlParameters->setObjectName(QStringLiteral("pnlParameters"));
  auto* parameters = new QVBoxLayout(FPnlParameters);
  parameters->setContentsMargins(0, 0, 0, 0);
  FParamWizard = TBaseFrame::Create<TParameterFrame>(FPnlParameters);
  FParamWizard->setObjectName(QStringLiteral("ParamWizard"));
  parameters->addWidget(FParamWizard);
  page->addWidget(FPnlParameters, 1);

  // Bottom: kind and binding.
  FPnlKindBinding = new QWidget(this);
  FPnlKindBinding->setObjectName(QStringLiteral("pnlKindBinding"));
  auto* kindBinding = new QHBoxLayout(FPnlKindBinding);
  kindBinding->setContentsMargins(0, 0, 0, 0);
  // Radio buttons with the same parent exclude each other in Qt. The kinds and the bindings
  // therefore need separate group boxes as parents, or choosing a binding would clear the kind.
  FMethodKindGroup = new QGroupBox(QStringLiteral("Met&hod type"), FPnlKindBinding);
  FMethodKindGroup->setObjectName(QStringLiteral("MethodKindGroup"));
  auto* kinds = new QGridLayout(FMethodKindGroup);
  FConstructorRadio = Radio(FMethodKindGroup, QStringLiteral("ConstructorRadio"), QStringLiteral("&constructor"));
  FDestructorRadio = Radio(FMethodKindGroup, QStringLiteral("DestructorRadio"), QStringLiteral("&destructor"));
  FOperatorRadio = Radio(FMethodKindGroup, QStringLiteral("OperatorRadio"), QStringLiteral("operator"));
  FProcedureRadio = Radio(FMethodKindGroup, QStringLiteral("ProcedureRadio"), QStringLiteral("procedure"));
  FFunctionRadio = Radio(FMethodKindGroup, QStringLiteral("FunctionRadio"), QStringLiteral("&function"));
  // Hidden, and KindRadio does not return it for any kind. If it were checked, MethodKind would
  // fall through to mkProcedure.
  FMethodRadio = Radio(FMethodKindGroup, QStringLiteral("MethodRadio"), QStringLiteral("method"));
  FMethodRadio->hide();
  FClassMethodBox = Check(FMethodKindGroup, QStringLiteral("ClassMethodBox"), QStringLiteral("C&lass Method"));
  FStaticBox = Check(FMethodKindGroup, QStringLiteral("StaticBox"), QStringLiteral("&Static Class Method"));
  FOperatorPresetsBtn = new QToolButton(FMethodKindGroup);
  FOperatorPresetsBtn->setObjectName(QStringLiteral("OperatorPresetsBtn"));
  FOperatorPresetsBtn->setText(QStringLiteral("..."));
  FOperatorPresetsBtn->setToolTip(SOperatorPresetsHint);
  FOperatorPresetsPopup = new QMenu(FOperatorPresetsBtn);
  FOperatorPresetsPopup->setObjectName(QStringLiteral("OperatorPresetsPopup"));
  FOperatorPresetsPopup->setToolTipsVisible(true);
  kinds->addWidget(FConstructorRadio, 0, 0);
  kinds->addWidget(FDestructorRadio, 1, 0);
  auto* operatorRow = new QHBoxLayout;
  operatorRow->addWidget(FOperatorRadio);
  operatorRow->addWidget(FOperatorPresetsBtn);
  operatorRow->addStretch(1);
  kinds->addLayout(operatorRow, 2, 0);
  kinds->addWidget(FProcedureRadio, 0, 1);
  kinds->addWidget(FFunctionRadio, 1, 1);
  kinds->addWidget(FMethodRadio, 2, 1);
  kinds->addWidget(FClassMethodBox, 3, 0);
  kinds->addWidget(FStaticBox, 3, 1);
  FBindingGroup = new QGroupBox(QStringLiteral("Method &binding kind"), FPnlKindBinding);
  FBindingGroup->setObjectName(QStringLiteral("BindingGroup"));
  auto* bindings = new QGridLayout(FBindingGroup);
  FBindStatic = Radio(FBindingGroup, QStringLiteral("BindStatic"), QStringLiteral("Non Virtual"));
  FBindVirtual = Radio(FBindingGroup, QStringLiteral("BindVirtual"), QStringLiteral("Virtual"));
  FBindDynamic = Radio(FBindingGroup, QStringLiteral("BindDynamic"), QStringLiteral("Dynamic"));
  FBindOverride = Radio(FBindingGroup, QStringLiteral("BindOverride"), QStringLiteral("Override"));
  FBindMessage = Radio(FBindingGroup, QStringLiteral("BindMessage"), QStringLiteral("Message"));
  // One binding has to be checked from the start, because BindingKind asserts when it finds none.
  // No handler is connected yet, so this does not run BindingChanged.
  FBindStatic->setChecked(true);
  FAbstractBox = Check(FBindingGroup, QStringLiteral("AbstractBox"), QStringLiteral("&Abstract"));
  bindings->addWidget(FBindStatic, 0, 0);
  bindings->addWidget(FBindVirtual, 1, 0);
  bindings->addWidget(FBindDynamic, 2, 0);
  bindings->addWidget(FBindOverride, 0, 1);
  bindings->addWidget(FBindMessage, 1, 1);
  // Level with "Dynamic".
  bindings->addWidget(FAbstractBox, 2, 1);
  kindBinding->addWidget(FMethodKindGroup, 1);
  kindBinding->addWidget(FBindingGroup, 1);
  page->addWidget(FPnlKindBinding);

  // Bottom: the implementation.
  FImplementationGroup = new QGroupBox(QStringLiteral("&Implementation"), this);
  FImplementationGroup->setObjectName(QStringLiteral("ImplementationGroup"));
  auto* implementation = new QGridLayout(FImplementationGroup);
  FAddCodeLbl = Label(FImplementationGroup, QStringLiteral("AddCodeLbl"), QStringLiteral("Add code"));
  FImplementationCombo = new QComboBox(FImplementationGroup);
  FImplementationCombo->setObjectName(QStringLiteral("ImplementationCombo"));
  FAddTodoItemBox = Check(FImplementationGroup, QStringLiteral("AddTodoItemBox"), QStringLiteral("Add ToDo item"));
  FExtractMethodLbl = Label(FImplementationGroup, QStringLiteral("ExtractMethodLbl"),
                            QStringLiteral("How should E&xtract Method treat extracted code in original method."));
  FExtractMethodCombo = new QComboBox(FImplementationGroup);
  FExtractMethodCombo->setObjectName(QStringLiteral("ExtractMethodCombo"));
  // The order of the items is significant: ExtractMethodMode casts the index straight to the enum,
  // and SetExtractMethodMode uses the enum value as the index.
  FExtractMethodCombo->addItems({QStringLiteral("Leave"), QStringLiteral("Comment with (* *)"),
                                 QStringLiteral("Comment with (*TODO: *)"), QStringLiteral("Remove")});
  FExtractMethodLbl->setBuddy(FExtractMethodCombo);
  FLabel1 = Label(FImplementationGroup, QStringLiteral("Label1"), QStringLiteral("Insertion position"));
  FInsertionModeCombo = new QComboBox(FImplementationGroup);
  FInsertionModeCombo->setObjectName(QStringLiteral("InsertionModeCombo"));
  implementation->addWidget(FAddCodeLbl, 0, 0);
  implementation->addWidget(FImplementationCombo, 0, 1);
  implementation->addWidget(FAddTodoItemBox, 0, 2);
  implementation->addWidget(FExtractMethodLbl, 1, 0, 1, 3);
  implementation->addWidget(FExtractMethodCombo, 2, 0, 1, 2);
  implementation->addWidget(FLabel1, 3, 0);
  implementation->addWidget(FInsertionModeCombo, 3, 1);
  implementation->setColumnStretch(1, 1);
  page->addWidget(FImplementationGroup);

  // Bottom: options and directives.
  FDirectivesGroup = new QGroupBox(QStringLiteral("&Options and Directives"), this);
  FDirectivesGroup->setObjectName(QStringLiteral("DirectivesGroup"));
  auto* directives = new QGridLayout(FDirectivesGroup);
  FReintroduceBox = Check(FDirectivesGroup, QStringLiteral("ReintroduceBox"), QStringLiteral("&Reintroduce"));
  FInlineBox = Check(FDirectivesGroup, QStringLiteral("InlineBox"), QStringLiteral("Inline"));
  FOverloadBox = Check(FDirectivesGroup, QStringLiteral("OverloadBox"), QStringLiteral("Overload"));
  FFinalBox = Check(FDirectivesGroup, QStringLiteral("FinalBox"), QStringLiteral("Final"));
  FDispIDLbl = Label(FDirectivesGroup, QStringLiteral("DispIDLbl"), QStringLiteral("DISP ID"));
  FDispIDEdit = new QLineEdit(FDirectivesGroup);
  FDispIDEdit->setObjectName(QStringLiteral("DispIDEdit"));
  FDispIDLbl->setBuddy(FDispIDEdit);
  FCallConventionLbl = Label(FDirectivesGroup, QStringLiteral("CallConventionLbl"), QStringLiteral("Callin&g convention"));
  FCallConvBox = new QComboBox(FDirectivesGroup);
  FCallConvBox->setObjectName(QStringLiteral("CallConvBox"));
  FCallConventionLbl->setBuddy(FCallConvBox);
  FHintDirsBtn = new QToolButton(FDirectivesGroup);
  FHintDirsBtn->setObjectName(QStringLiteral("HintDirsBtn"));
  FHintDirsBtn->setText(QStringLiteral("Hint Directives..."));
  directives->addWidget(FReintroduceBox, 0, 0);
  directives->addWidget(FInlineBox, 0, 1);
  directives->addWidget(FOverloadBox, 0, 2);
  directives->addWidget(FFinalBox, 0, 3);
  directives->addWidget(FDispIDLbl, 1, 0);
  directives->addWidget(FDispIDEdit, 1, 1);
  directives->addWidget(FCallConventionLbl, 1, 2);
  directives->addWidget(FCallConvBox, 1, 3);
  directives->addWidget(FHintDirsBtn, 2, 3);
  page->addWidget(FDirectivesGroup);

  // The handlers: a radio acts when it becomes checked, a check box when its state changes.
  const auto onChecked = [this](QRadioButton* Button, auto Handler) {
    connect(Button, &QRadioButton::toggled, this, GuardedSlot([Handler](bool Checked) {
              if (Checked) Handler();
            }));
  };
  for (QRadioButton* kind : {FConstructorRadio, FDestructorRadio, FOperatorRadio, FProcedureRadio, FFunctionRadio,
                             FMethodRadio})
    onChecked(kind, [this] { KindChanged(); });
  // Each binding radio hands over its own kind, so BindingChanged need not read it back. By then
  // the radio is already checked, and nested calls to BindingKind see the new value.
  onChecked(FBindStatic, [this] { BindingChanged(bkStatic); });
  onChecked(FBindVirtual, [this] { BindingChanged(bkVirtual); });
  onChecked(FBindDynamic, [this] { BindingChanged(bkDynamic); });
  onChecked(FBindOverride, [this] { BindingChanged(bkOverride); });
  onChecked(FBindMessage, [this] { BindingChanged(bkMessage); });
  // Check boxes report both directions, so these handlers look at the state of the box themselves.
  connect(FAbstractBox, &QCheckBox::toggled, this, GuardedSlot([this] { AbstractClicked(); }));
  connect(FClassMethodBox, &QCheckBox::toggled, this, GuardedSlot([this] { ClassMethodClicked(); }));
  connect(FStaticBox, &QCheckBox::toggled, this, GuardedSlot([this] { StaticClicked(); }));
  connect(FOperatorPresetsBtn, &QToolButton::clicked, this, GuardedSlot([this] {
            FOperatorPresetsPopup->popup(FOperatorPresetsBtn->mapToGlobal(QPoint(0, FOperatorPresetsBtn->height())));
          }));
  resize(538, 560);
}

// The name is the page's active control, being the first thing to fill in for a new method.
QWidget* TMethodEditorFrame::GetActiveControl() { return FNameEdit; }

// Completes the page once, after the constructor and before the first SetMethod. A second call
// would add another type edit and repeat the operator menu.
void TMethodEditorFrame::Initialize() {
  FCaption = QStringLiteral("Method");
  TCallConventionHelper::FillItems(FCallConvBox);
  // The type edit takes the stub's place.
  FTypeSelector = new TTypeNameEdit(FSignatureGroup);
  FTypeSelector->setObjectName(QStringLiteral("TypeSelector"));
  if (auto* grid = qobject_cast<QGridLayout*>(FSignatureGroup->layout())) grid->addWidget(FTypeSelector, 3, 0);
  FTypeSelector->setGeometry(FTypeSelectorStub->geometry());
  // The type edit is created long after its neighbours, and Qt's default tab order follows
  // creation. Without this line it would come late in the chain instead of right after the name.
  setTabOrder(FNameEdit, FTypeSelector);
  FTypeSelector->SetLanguage(lanPascal);
  connect(FTypeSelector, &QLineEdit::textChanged, this, GuardedSlot([this] { TypeChanged(); }));
  // Proposes a type name from the method name when the edit asks for one. With a class prefix of
  // "T" and a method named Foo the proposal is "TFoo".
  FTypeSelector->OnGetUserTypeName = [this](QString& TypeName) {
    TypeName = Preferences(lanPascal)->ClassPrefix() + GetMethodName();
  };
  FTypeLabel->setBuddy(FTypeSelector);
  // The operators of the table, in table order.
  const auto& operators = DelphiOperatorDefinitions();
  for (int index = 0; index < DelphiOperatorCount; ++index) {
    const TDelphiOperatorData& op = operators[index];
    QAction* item = FOperatorPresetsPopup->addAction(op.Name);
    item->setData(index);
    item->setToolTip(Format(SOperatorHint, {op.Name, op.Symbol, op.ShortDescription(QStringLiteral("type"))}));
    connect(item, &QAction::triggered, this, GuardedSlot([this, index] { OperatorPresetClick(index); }));
  }
  // Kept so that the label can return to its own caption after the message binding has replaced
  // it.
  FOrgTypeLblCaption = FTypeLabel->text();
  // Without a snippet store, or without the needed snippet type in it, the combo stays empty. The
  // code that selects a snippet therefore tests the item count first.
  if (CodeSnippetStoresExist()) {
    TCodeSnippetStore& store = CodeSnippetStores().SnippetStore(lanPascal);
    if (store.ContainsSnippetType(MethodImplementationSnippetType()))
      MakeSnippetCombo(store, MethodImplementationSnippetType(), FImplementationCombo);
  }
}

// Created at the first request and kept. Visibility reads the field directly, being const, and
// returns scDefault as long as nothing has asked for the enhancer.
TVisibilityEnhancer* TMethodEditorFrame::VisibilityEnhancer() {
  if (!FVisibilityEnhancer) FVisibilityEnhancer = new TVisibilityEnhancer(FVisibilitySelector);
  return FVisibilityEnhancer;
}

// Creates the hint directives on first use and ties them to the button. The frame is the parent
// passed to them.
THintDirs* TMethodEditorFrame::HintDirs() {
  if (!FHintDirs) {
    FHintDirs = new THintDirs(this);
    FHintDirs->SetTarget(FHintDirsBtn);
  }
  return FHintDirs;
}

// Depends on FClassKind, so SetMethod has to set the class kind before it asks for supported
// visibilities, bindings or kinds.
TPascalClassifierKind* TMethodEditorFrame::Classifier() const { return PascalLanguage->PascalClassifier(FClassKind); }

// The type that operator presets put into their parameters and result. A method without a parent
// gets "Integer", so that the preset still yields a complete signature.
QString TMethodEditorFrame::MethodClassType() const {
  if (FMethod && FMethod->ParentRef()) return FMethod->ParentRef()->Name();
  return QStringLiteral("Integer");
}

// --- loading ----------------------------------------------------------------------------------

void TMethodEditorFrame::SetMethod(TMethodInfoItem* Value) {
  // Loads a method into the page. The item is edited in place later and not copied here, so it has
  // to outlive its use by the page. Null just detaches the page and leaves the controls showing
  // their old values.
  FMethod = Value;
  if (!Value) return;
  // While this is set, KindChanged does not rename a constructor or destructor, and
  // ClassMethodClicked does not reset its parameters, binding and visibility. Otherwise loading a
  // constructor named Init would turn it into Create.
  FLoading = true;
  TLoadingScope loading(*this);
  const TSourceLanguageKind language = Value->Language()->LanguageKind();
  FTypeSelector->BeforeShowing();
  VisibilityEnhancer()->SetLanguage(Value->Language());
  FDestructorRadio->setText(QStringLiteral("&destructor"));
  FParamWizard->SetLanguage(language);
  FParamWizard->BeforeShowing();

  // A parent that is not a class item, or no parent, is treated as a plain class. That choice
  // decides which classifier rules apply to the whole page.
  auto* holder = dynamic_cast<TClassItem*>(Value->ParentRef());
  FClassKind = holder ? holder->ClassKind() : clClass;
  FParentName = Value->ParentRef() ? Value->ParentRef()->Name() : Value->GetParentName();
  // The generic type parameters of the class and of the method are type names here.
  {
    QStringList local;
    // Both names can carry type parameters. For a class TMap<K> with a method Find<K; V> the list
    // becomes K, V, since a repeated name is added once.
    for (const QString& name : {FParentName, Value->Name()}) {
      QString base;
      QString params;
      int count = 0;
      Value->Language()->IdentValidator()->SplitGenericTypeParams(name.trimmed(), base, count, params);
      if (count <= 0) continue;
      // For "<K; V: class>" this leaves "K; V: class". The split gives "K" and " V: class", and
      // cutting at the colon and trimming gives "K" and "V".
      params = params.mid(1, params.size() - 2);  // without "<" and ">"
      for (QString param : params.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts)) {
        param = param.section(QLatin1Char(':'), 0, 0).trimmed();  // without a constraint
        if (!param.isEmpty() && !local.contains(param)) local << param;
      }
    }
    // The return type and the wizard's parameter types have separate edits, and both must know the
    // names. The wizard frame or its selector may be absent, hence the tests.
    FTypeSelector->SetLocalTypeNames(local);
    if (FParamWizard->WizardFrame() != nullptr && FParamWizard->WizardFrame()->TypeSelector() != nullptr)
      FParamWizard->WizardFrame()->TypeSelector()->SetLocalTypeNames(local);
  }

  // The setters below fire handlers that call UpdateEnabled. The lock turns those calls into
  // no-ops, because they would judge a half-loaded page; one call after the unlock does the work.
  FLockEnabled = true;
  // The name goes first because KindChanged consults it to tell whether an operator has a result.
  // The kind follows the type, so a type that flipped the kind in TypeChanged is corrected by the
  // stored kind.
  SetMethodName(Value->Name());
  SetDataName(Value->DataName());
  SetMethodKind(Value->MethodKind());
  SetBindingKind(Value->BindingKind());
  // Has to follow SetBindingKind: switching to message derives an identifier from the method name,
  // and the stored one must replace that guess.
  FMsgIdentifier->setText(Value->BindingKind() == bkMessage ? Value->DataName() : QString());

  // Visibility and parameters are loaded after kind and binding, because those handlers write
  // defaults of their own. Choosing message, for instance, sets protected visibility and a
  // TMessage parameter.
  VisibilityEnhancer()->SetEnabledVisibilities(Classifier()->SupportedVisibilities());
  SetVisibility(Value->Visibility());
  UpdateDispIDEnabled();

  SetParameters(Value->Parameters());

  // Comes before the static box, since clearing this one also clears static.
  FClassMethodBox->setChecked(Value->Directive(pdClassMethod));
  FOverloadBox->setChecked(Value->Directive(pdOverload));
  FReintroduceBox->setChecked(Value->Directive(pdReintroduce));
  FInlineBox->setChecked(Value->Directive(pdInline));
  FFinalBox->setChecked(Value->Directive(pdSealed));
  // Both directives are required. With pdStatic alone, checking the box would make StaticClicked
  // turn on the class method box, which the method does not have.
  FStaticBox->setChecked(Value->Directive(pdStatic) && Value->Directive(pdClassMethod));
  // Follows the binding, because checking the box on a non-virtual or message method moves the
  // binding to virtual.
  FAbstractBox->setChecked(Value->Directive(pdAbstract) && FClassKind == clClass);

  SetDispID(Value->DispID());
  // A dispatch id shows only where it can be written.
  UpdateDispIDEnabled();
  HintDirs()->SetHintDirectives(Value->HintDirectives());
  HintDirs()->SetDeprecatedInfo(Value->DeprecatedInfo());
  SetCallConvention(Value->CallConvention());

  // The lock is released before the call, or UpdateEnabled would return at once. FLoading stays
  // set during it and is cleared afterwards.
  FLockEnabled = false;
  UpdateEnabled();
  FLoading = false;

  SetEditMode(Value->EditMode());
  DetectDefaultName(Value->ParentRef(), Value, FNameLabel);
  // Renames are tracked for an existing or extracted method but not for one being added.
  // ApplySettings collects them under the same setting.
  FParamWizard->SetParamRenameEnabled(Value->EditMode() != memAddMethod);

  SetImplementationSnippet(Value->ImplementationSnippet());
  SetAddTodoItem(Value->AddToDoItem());
  SetExtractMethodMode(Value->ExtractMethodMode());
  // The list has to be rebuilt before the mode is selected, because SetInsertionMode checks the
  // value against the number of items.
  UpdateInsertionModes(Value->MemberAtCurLine());
  SetInsertionMode(Value->InsertionMode());
  // Runs again after the snippet has been loaded, so that an empty choice can receive the default
  // body.
  UpdateImplementation();
}

// Sets the title and swaps the two sets of implementation controls: extracting shows the choice
// for the old code, the other modes show the snippet and the to-do box. It uses FParentName, which
// SetMethod has to fill first.
void TMethodEditorFrame::SetEditMode(TMethodEditMode Value) {
  FEditMode = Value;
  QStringView title = SAddMethod;
  if (Value == memEditMethod)
    title = SEditMethod;
  else if (Value == memExtractMethod)
    title = SExtractMethod;
  FTitle = Format(title, {FParentName});
  UpdateImplementation();
  const bool extract = Value == memExtractMethod;
  FExtractMethodLbl->setVisible(extract);
  FExtractMethodCombo->setVisible(extract);
  FAddCodeLbl->setVisible(!extract);
  FImplementationCombo->setVisible(!extract);
  FAddTodoItemBox->setVisible(!extract);
}

// Item positions equal the values of TMemberInsertionMode: 0 sorted, 1 append, 2 after, 3 before.
// The last two need a neighbour to name and are missing without a current member, so new items
// cannot go in between.
void TMethodEditorFrame::UpdateInsertionModes(TCodeItem* MemberAtCurLine) {
  FInsertionModeCombo->clear();
  FInsertionModeCombo->addItem(SInsertedSorted);
  FInsertionModeCombo->addItem(SAppend);
  if (MemberAtCurLine) {
    FInsertionModeCombo->addItem(SAfterMethod + MemberAtCurLine->Name());
    FInsertionModeCombo->addItem(SBeforeMethod + MemberAtCurLine->Name());
  }
}

// A dispatch id applies to automated members and to interfaces and dispinterfaces. Elsewhere the
// text is cleared as well as disabled, so ApplySettings cannot store an id left from before.
void TMethodEditorFrame::UpdateDispIDEnabled() {
  const bool enabled = Visibility() == scAutomated || FClassKind == clInterface || FClassKind == clDispInterface;
  FDispIDEdit->setEnabled(enabled);
  if (!enabled) FDispIDEdit->clear();
}

// --- the controls' values ---------------------------------------------------------------------

QString TMethodEditorFrame::GetMethodName() const { return FNameEdit->text(); }
void TMethodEditorFrame::SetMethodName(const QString& Value) { FNameEdit->setText(Value); }
QString TMethodEditorFrame::DataName() const { return FTypeSelector->TypeName(); }
// A changed text reaches TypeChanged through the edit's signal, so writing the type can also
// change the method kind.
void TMethodEditorFrame::SetDataName(const QString& Value) { FTypeSelector->SetTypeName(Value); }
TDataType TMethodEditorFrame::GetDataType() const { return FTypeSelector->DataType(); }
void TMethodEditorFrame::SetDataType(TDataType Value) { FTypeSelector->SetDataType(Value); }

// Kinds without a radio of their own fall to the function radio, so such a method is shown, and
// read back, as a function.
QRadioButton* TMethodEditorFrame::KindRadio(TMethodKind Value) const {
  switch (Value) {
    case mkConstructor: return FConstructorRadio;
    case mkDestructor: return FDestructorRadio;
    case mkOperator: return FOperatorRadio;
    case mkProcedure: return FProcedureRadio;
    default: return FFunctionRadio;
  }
}

// Reads the kind from the radios. Before a first choice none is checked, and the result is
// mkProcedure.
TMethodKind TMethodEditorFrame::MethodKind() const {
  if (FConstructorRadio->isChecked()) return mkConstructor;
  if (FDestructorRadio->isChecked()) return mkDestructor;
  if (FOperatorRadio->isChecked()) return mkOperator;
  if (FProcedureRadio->isChecked()) return mkProcedure;
  if (FFunctionRadio->isChecked()) return mkFunction;
  return mkProcedure;
}

// KindChanged follows only if the radio was not checked before, because Qt emits toggled on a
// change of state. Callers that need the effects regardless must call it themselves.
void TMethodEditorFrame::SetMethodKind(TMethodKind Value) { KindRadio(Value)->setChecked(true); }

// An abstract method shares the virtual radio; its abstractness lives in the Abstract box.
// BindingKind accordingly returns bkVirtual for it and does not return bkAbstract.
QRadioButton* TMethodEditorFrame::BindingRadio(TBindingKind Value) const {
  switch (Value) {
    case bkVirtual:
    case bkAbstract: return FBindVirtual;
    case bkDynamic: return FBindDynamic;
    case bkOverride: return FBindOverride;
    case bkMessage: return FBindMessage;
    default: return FBindStatic;
  }
}

TBindingKind TMethodEditorFrame::BindingKind() const {
  if (FBindStatic->isChecked()) return bkStatic;
  if (FBindVirtual->isChecked()) return bkVirtual;
  if (FBindDynamic->isChecked()) return bkDynamic;
  if (FBindOverride->isChecked()) return bkOverride;
  if (FBindMessage->isChecked()) return bkMessage;
  AssertFailed(QStringLiteral("No binding checked"), __FILE__, __LINE__);
  return bkStatic;
}

// With bkAbstract on a class, the box is checked first. From a non-virtual binding,
// AbstractClicked then moves to virtual through a nested call, and the radio below is already on.
// For other class kinds the box keeps its state and just the virtual radio is chosen.
void TMethodEditorFrame::SetBindingKind(TBindingKind Value) {
  if (Value == bkAbstract && FClassKind == clClass) FAbstractBox->setChecked(true);
  BindingRadio(Value)->setChecked(true);
  // Called explicitly because no signal comes when the radio was already checked.
  UpdateEnabled();
}

bool TMethodEditorFrame::IsAbstract() const { return FAbstractBox->isChecked(); }
bool TMethodEditorFrame::IsClassMethod() const { return FClassMethodBox->isChecked(); }
bool TMethodEditorFrame::IsStatic() const { return FStaticBox->isChecked(); }
bool TMethodEditorFrame::IsOverload() const { return FOverloadBox->isChecked(); }
bool TMethodEditorFrame::IsReintroduce() const { return FReintroduceBox->isChecked(); }
bool TMethodEditorFrame::IsInline() const { return FInlineBox->isChecked(); }
bool TMethodEditorFrame::IsFinal() const { return FFinalBox->isChecked(); }

TVisibility TMethodEditorFrame::Visibility() const {
  return FVisibilityEnhancer ? FVisibilityEnhancer->Visibility() : scDefault;
}

void TMethodEditorFrame::SetVisibility(TVisibility Value) { VisibilityEnhancer()->SetVisibility(Value); }

QString TMethodEditorFrame::Parameters() const { return FParamWizard->Parameters(); }
void TMethodEditorFrame::SetParameters(const QString& Value) { FParamWizard->SetParameters(Value); }
QString TMethodEditorFrame::GetDispID() const { return FDispIDEdit->text(); }
void TMethodEditorFrame::SetDispID(const QString& Value) { FDispIDEdit->setText(Value); }

// The helper holds a reference to the local value, so SetAsInteger stores the converted combo
// index there.
TCallConvention TMethodEditorFrame::CallConvention() const {
  TCallConvention value = ccDefault;
  TCallConventionHelper(value).SetAsInteger(FCallConvBox->currentIndex());
  return value;
}

void TMethodEditorFrame::SetCallConvention(TCallConvention Value) {
  FCallConvBox->setCurrentIndex(TCallConventionHelper(Value).AsInteger());
}

QString TMethodEditorFrame::ImplementationSnippet() const { return GetComboSnippetName(FImplementationCombo); }

// An empty combo has no snippet to select, which is the case when Initialize found no snippet
// store.
void TMethodEditorFrame::SetImplementationSnippet(const QString& Value) {
  if (FImplementationCombo->count() > 0) SetComboSnippetName(FImplementationCombo, Value);
}

// A check left in a disabled box does not count. Making a method abstract thus suppresses the
// to-do item without losing the user's setting.
bool TMethodEditorFrame::AddTodoItem() const { return FAddTodoItemBox->isChecked() && FAddTodoItemBox->isEnabled(); }
void TMethodEditorFrame::SetAddTodoItem(bool Value) { FAddTodoItemBox->setChecked(Value); }

// Qt reports index -1 when nothing is selected; it is raised to 0, so the cast yields the first
// mode.
TExtractMethodMode TMethodEditorFrame::ExtractMethodMode() const {
  return static_cast<TExtractMethodMode>(std::max(0, FExtractMethodCombo->currentIndex()));
}

void TMethodEditorFrame::SetExtractMethodMode(TExtractMethodMode Value) { FExtractMethodCombo->setCurrentIndex(Value); }

TMemberInsertionMode TMethodEditorFrame::InsertionMode() const {
  return static_cast<TMemberInsertionMode>(std::max(0, FInsertionModeCombo->currentIndex()));
}

// Falls back to sorted when the wanted mode has no item. With no current member the list has 2
// items, so mode 2 fails the test 2 < 2 and index 0 is selected.
void TMethodEditorFrame::SetInsertionMode(TMemberInsertionMode Value) {
  FInsertionModeCombo->setCurrentIndex(Value < FInsertionModeCombo->count() ? int(Value) : 0);
}

QString TMethodEditorFrame::CustomFormState() const {
  TDictionary state;
  state.AddNameValue(SStateParamWizard, BoolToStr(FParamWizard->ShowWizard()));
  // isHidden reports whether the group itself was hidden. isVisible would also be false while the
  // whole page is not on screen, and the state would then be saved wrongly.
  state.AddNameValue(SStateShowOptions, BoolToStr(!FDirectivesGroup->isHidden()));
  state.AddNameValue(SStateImplementation, BoolToStr(!FImplementationGroup->isHidden()));
  return state.Text();
}

void TMethodEditorFrame::SetCustomFormState(const QString& Value) {
  FParamWizard->ApplyShowWizardState(Value, SStateParamWizard);
}

// --- the handlers -----------------------------------------------------------------------------

bool TMethodEditorFrame::IsParamLessOperator() const {
  // Callers treat such an operator as one without a result: its type is cleared, and an empty type
  // neither fails validation nor turns it into a procedure.
  return MethodKind() == mkOperator && IsDelphiParamLessOperator(GetMethodName());
}

bool TMethodEditorFrame::TypeIsVoid() const { return GetDataType() == dtVoid; }

// Brings the other controls in line with a newly chosen binding. Non-virtual, override and message
// drop Abstract, and a static class method or an inline method must be non-virtual, so those boxes
// are cleared for the rest.
void TMethodEditorFrame::BindingChanged(TBindingKind Value) {
  if (Value == bkStatic || Value == bkOverride || Value == bkMessage) FAbstractBox->setChecked(false);
  if (Value != bkStatic) FStaticBox->setChecked(false);
  if (Value == bkMessage) {
    // A message handler is a procedure with one TMessage parameter, so the earlier signature is
    // replaced. Setting the type does not flip the kind to function, because TypeChanged leaves
    // message methods out.
    SetVisibility(scProtected);
    SetParameters(SMessageParams);
    SetDataType(dtUser);
    SetMethodKind(mkProcedure);
    FClassMethodBox->setChecked(false);
    const QString name = GetMethodName();
    // Splits the name after two characters and puts an underscore between: "WMPaint" gives "WM"
    // and "Paint", then "WM_PAINT". A shorter name is not an error; "A" gives "A_".
    FMsgIdentifier->setText((name.left(2) + u'_' + name.mid(2)).toUpper());
  } else {
    FTypeLabel->setText(FOrgTypeLblCaption);
    // Leaving message, a text that merely spells out the void type is emptied, as this page shows
    // no result by an empty edit.
    if (!DataName().isEmpty() && TypeIsVoid()) SetDataName(QString());
  }
  if (Value != bkStatic) FInlineBox->setChecked(false);
  UpdateEnabled();
  UpdateImplementation();
}

// An abstract method needs a binding that can be overridden. From non-virtual or message it moves
// to virtual, and BindingChanged leaves the box checked for that value, so the two handlers do not
// undo each other. Dynamic and override are kept.
void TMethodEditorFrame::AbstractClicked() {
  if (FAbstractBox->isChecked() && (BindingKind() == bkStatic || BindingKind() == bkMessage))
    SetBindingKind(bkVirtual);
  UpdateImplementation();
}

// Static implies class method, so clearing this box clears static too. StaticClicked keeps the
// same rule from the other side.
void TMethodEditorFrame::ClassMethodClicked() {
  if (!FClassMethodBox->isChecked()) {
    FStaticBox->setChecked(false);
    return;
  }
  // A loaded class constructor or destructor keeps its own values, whatever the page showed
  // before.
  if (FLoading) return;
  const TMethodKind kind = MethodKind();
  if (kind == mkConstructor || kind == mkDestructor) {
    // A class constructor or destructor starts with no parameters and no virtual binding, which is
    // what Validate expects, and with strict private visibility.
    SetParameters(QString());
    SetBindingKind(bkStatic);
    SetVisibility(scStrictPrivate);
  }
}

void TMethodEditorFrame::StaticClicked() {
  if (FStaticBox->isChecked()) FClassMethodBox->setChecked(true);
}

// Lets the type decide between procedure and function. Clearing the type of a function makes it a
// procedure, and typing "string" for a procedure makes it a function. The nested KindChanged then
// finds type and kind in agreement and stops there.
void TMethodEditorFrame::TypeChanged() {
  if (!DataName().isEmpty() && TypeIsVoid()) {
    // The change of the cleared text runs the remaining steps.
    SetDataName(QString());
    return;
  }
  const TMethodKind kind = MethodKind();
  if (TypeIsVoid()) {
    // An operator that has no result by nature keeps its kind although its type is empty.
    if ((kind == mkFunction || kind == mkOperator) && !IsParamLessOperator()) SetMethodKind(mkProcedure);
  } else if (!ReturnTypeMethodKinds.Contains(kind) && BindingKind() != bkMessage) {
    SetMethodKind(mkFunction);
  }
  UpdateEnabled();
}

// The counterpart of TypeChanged: the kind decides about the type. Switching an untyped procedure
// to function fills in Integer; without that, TypeChanged and Validate would regard the function
// as void. Switching back empties the type.
void TMethodEditorFrame::KindChanged() {
  const TMethodKind kind = MethodKind();
  const bool paramLess = IsParamLessOperator();
  if (!ReturnTypeMethodKinds.Contains(kind) || paramLess)
    SetDataName(QString());
  else if (TypeIsVoid())
    SetDataType(dtInteger);
  if (kind == mkOperator) {
    // An operator is a public class method with the default calling convention and none of these
    // options. This also runs during loading, where SetMethod writes the stored visibility,
    // convention and directives afterwards.
    SetVisibility(scPublic);
    FClassMethodBox->setChecked(true);
    FStaticBox->setChecked(false);
    FAbstractBox->setChecked(false);
    FFinalBox->setChecked(false);
    FReintroduceBox->setChecked(false);
    SetBindingKind(bkStatic);
    SetCallConvention(ccDefault);
    if (TypeIsVoid() && !paramLess) SetDataName(MethodClassType());
  }
  // Conventional names and settings are given when the user picks the kind. They overwrite the
  // name already typed, and a destructor also loses its parameters and becomes an override.
  if (!FLoading) {
    if (kind == mkConstructor) {
      SetVisibility(scPublic);
      SetMethodName(QStringLiteral("Create"));
    } else if (kind == mkDestructor) {
      SetVisibility(scPublic);
      SetMethodName(QStringLiteral("Destroy"));
      SetParameters(QString());
      SetBindingKind(bkOverride);
    }
  }
  if (kind == mkConstructor || kind == mkDestructor) FInlineBox->setChecked(false);
  UpdateEnabled();
}

// Turns the method into the chosen operator. An index outside the table is ignored.
void TMethodEditorFrame::OperatorPresetClick(int Index) {
  if (Index < 0 || Index >= DelphiOperatorCount) return;
  const TDelphiOperatorData& op = DelphiOperatorDefinitions()[Index];
  // Checking a radio that is already on emits nothing, so the operator defaults have to be applied
  // by a direct call in that case.
  if (FOperatorRadio->isChecked())
    KindChanged();
  else
    SetMethodKind(mkOperator);
  // The name must precede the result type. With an empty result, TypeChanged would turn the
  // operator into a procedure unless the new name already marks it as one without a result.
  SetMethodName(op.Name);
  // Parameters the user has entered are kept; the preset's own go in when the list is blank.
  if (Parameters().trimmed().isEmpty()) SetParameters(op.Parameters(MethodClassType()));
  SetDataName(op.ResultType(MethodClassType()));
  // Conversion operators share a name and differ by type, so several can stand side by side only
  // as overloads. The duplicate handler applies the same rule.
  if (op.OpType == dopConversion) FOverloadBox->setChecked(true);
}

// Derives the enabled state from the class kind's classifier and the current kind and binding. It
// changes no checks, so the handlers must already have cleared options that no longer fit. Without
// a method, or under the loading lock, it does nothing.
void TMethodEditorFrame::UpdateEnabled() {
  if (FLockEnabled || !FMethod) return;
  TPascalClassifierKind* k = Classifier();
  const TMethodKind kind = MethodKind();
  const TBindingKind binding = BindingKind();
  const bool isOperator = kind == mkOperator;
  // Operators cannot be virtual, whatever the class kind supports, so a single binding remains.
  const TBindingKinds bindings = isOperator ? TBindingKinds{bkStatic} : k->SupportedMethodBindings();
  for (TBindingKind b : {bkStatic, bkVirtual, bkDynamic, bkOverride, bkMessage})
    BindingRadio(b)->setEnabled(bindings.Contains(b));
  FAbstractBox->setEnabled(bindings.Contains(bkVirtual));

  const bool message = binding == bkMessage;
  FTypeLabel->setText(message ? SMessageIdentifier : FOrgTypeLblCaption);
  // The buddy moves along with the caption, so the label's shortcut reaches the edit that is
  // visible.
  FTypeLabel->setBuddy(message ? static_cast<QWidget*>(FMsgIdentifier) : static_cast<QWidget*>(FTypeSelector));
  FMsgIdentifier->setVisible(message);
  FTypeSelector->setVisible(!message);

  const TMethodKinds kinds = k->SupportedMethodKinds();
  // A message handler has to stay a procedure, so the kinds are locked until another binding is
  // chosen.
  for (TMethodKind m : {mkConstructor, mkDestructor, mkOperator, mkProcedure, mkFunction})
    KindRadio(m)->setEnabled(!message && kinds.Contains(m));
  FOperatorPresetsBtn->setEnabled(!message && kinds.Contains(mkOperator));

  FClassMethodBox->setEnabled(k->AllowsClassMethods() && !message && !isOperator);
  FReintroduceBox->setEnabled(k->AllowsReintroduce() && !isOperator);
  FOverloadBox->setEnabled(k->AllowsOverloadedMethods());
  FStaticBox->setEnabled(k->AllowsStaticClassMethods() && binding == bkStatic && !isOperator);
  const bool modern = PascalLanguage->LanguageMode() >= dlmDelphi9Win32;
  FInlineBox->setEnabled(modern && binding == bkStatic && k->HasImplementation() && kind != mkConstructor &&
                         kind != mkDestructor);
  FFinalBox->setEnabled(modern);
}

// An abstract method, or one in a class kind without implementations, has no body and so no code
// to insert. Extracting brings its own code, so snippets are off there while the insertion
// position stays available.
void TMethodEditorFrame::UpdateImplementation() {
  const bool hasBody = !FAbstractBox->isChecked() && Classifier()->HasImplementation();
  const bool snippets = hasBody && FEditMode != memExtractMethod;
  FImplementationCombo->setEnabled(snippets);
  FAddTodoItemBox->setEnabled(snippets);
  // Proposes the default body just where nothing is chosen and the method has no implementation
  // yet. An existing choice is left alone.
  if (snippets && FMethod && !FMethod->Impl() && FImplementationCombo->count() > 0 &&
      GetComboSnippetName(FImplementationCombo).isEmpty())
    SetComboSnippetName(FImplementationCombo, SDefaultMethodBody);
  // An edited method already has its place in the source, so the position applies to adding and
  // extracting.
  FInsertionModeCombo->setEnabled(hasBody && FEditMode != memEditMethod);
}

// --- OK ---------------------------------------------------------------------------------------

void TMethodEditorFrame::Validate() {
  // Checks the page and throws at the first problem. Before that it trims the name, and it may
  // rewrite the parameter text or check Overload, so ApplySettings should read the controls after
  // this has run.
  if (!FMethod) return;
  const QString name = GetMethodName().trimmed();
  SetMethodName(name);
  const TMethodKind kind = MethodKind();
  const bool hasParams = !Parameters().trimmed().isEmpty();
  if (IsClassMethod()) {
    if (kind == mkConstructor && hasParams) throw EKvToolsException(SClassCtorParams);
    if (kind == mkConstructor && BindingKind() != bkStatic) throw EKvToolsException(SClassCtorVirtual);
    if (kind == mkDestructor && hasParams) throw EKvToolsException(SClassDtorParams);
    if (kind == mkDestructor && BindingKind() == bkMessage) throw EKvToolsException(SClassDtorMessage);
  }
  // The name check compares the new signature.
  FMethod->SetParameters(Parameters());
  FMethod->SetIsClassMethod(IsClassMethod());
  FMethod->SetDirective(pdReintroduce, IsReintroduce());
  FMethod->SetDirective(pdOverload, IsOverload());
  FMethod->SetDirective(pdAbstract, IsAbstract());
  FMethod->SetDirective(pdStatic, IsStatic() && IsClassMethod());
  FMethod->SetDirective(pdInline, IsInline());
  FMethod->SetDirective(pdSealed, IsFinal());
  FMethod->SetMethodKind(kind);

  // The handler starts with the item's current mark, so the mark survives when no duplicate turns
  // up. The result also goes into the Overload box, from which ApplySettings sets the directive.
  methodeditor::TEditorMethodDuplicateHandler handler(FMethod->MarkOverload());
  FMethod->CheckNewMethodName(FMethod->Name(), name, &handler);
  FMethod->SetMarkOverload(handler.MarkOverload());
  if (handler.MarkOverload()) FOverloadBox->setChecked(true);

  if ((kind == mkFunction || kind == mkOperator) && !IsParamLessOperator() && TypeIsVoid())
    throw EKvToolsException(SFunctionsVoid);
  if (Visibility() == scPublished) CheckPublishedType(false, GetDataType());
  if (Visibility() == scAutomated) CheckAutomatedType(GetDataType());
  // An open wizard checks its own input. With plain text, the check may rewrite the list it is
  // given, and the edit is written just when the text differs.
  if (FParamWizard->ShowWizard()) {
    FParamWizard->CloseQuery();
  } else {
    QString params = Parameters();
    CheckParameterList(params, lanPascal);
    if (params != Parameters()) SetParameters(params);
  }
}

// Copies the controls into the item. It performs no checks of its own, and a page without a method
// is left alone.
void TMethodEditorFrame::ApplySettings() {
  if (!FMethod) return;
  const TMethodKind kind = MethodKind();
  FMethod->SetName(GetMethodName());
  FMethod->SetMethodKind(kind);
  FMethod->SetBindingKind(BindingKind());
  FMethod->SetCallConvention(CallConvention());
  // DataName has three uses: the result type, the identifier of a message handler, or the void
  // type for the rest. SetMethod reads it back by the same rule, with the binding telling an
  // identifier from a type.
  if (ReturnTypeMethodKinds.Contains(kind)) {
    FMethod->SetDataName(DataName());
    FTypeSelector->AddTypeToHistory();
  } else if (BindingKind() == bkMessage) {
    FMethod->SetDataName(FMsgIdentifier->text());
  } else {
    FMethod->SetDataName(DataTypeStrL(lanPascal, dtVoid));
  }
  FMethod->SetIsClassMethod(IsClassMethod());
  FMethod->SetDirective(pdReintroduce, IsReintroduce());
  FMethod->SetDirective(pdOverload, IsOverload());
  FMethod->SetIsAbstract(IsAbstract());
  FMethod->SetDirective(pdStatic, IsStatic() && IsClassMethod());
  FMethod->SetDirective(pdInline, IsInline());
  FMethod->SetDirective(pdSealed, IsFinal());
  FMethod->SetVisibility(Visibility());
  FMethod->SetParameters(Parameters());
  FMethod->SetDispID(GetDispID());
  FMethod->SetHintDirectives(HintDirs()->HintDirectives());
  FMethod->SetDeprecatedInfo(HintDirs()->DeprecatedInfo());
  FParamWizard->SaveState();
  // Collects the renames into the item's own container, matching the setting SetMethod made for
  // the edit mode.
  if (FParamWizard->ParamRenameEnabled()) FParamWizard->GetRenamedParams(FMethod->RenamedParams());
  FMethod->SetImplementationSnippet(ImplementationSnippet());
  FMethod->SetAddToDoItem(AddTodoItem());
  FMethod->SetExtractMethodMode(ExtractMethodMode());
  FMethod->SetInsertionMode(InsertionMode());
}

// Names are compared without case. Method name, parameters, type and visibility come from the
// controls, so unsaved edits show up; class and module name come from the item. An unknown macro
// returns false and leaves Value as it was.
bool TMethodEditorFrame::ResolveDocMacro(const QString& Macro, QString& Value) {
  if (!FMethod) return false;
  const auto is = [&Macro](const char* Name) { return Macro.compare(QLatin1String(Name), Qt::CaseInsensitive) == 0; };
  if (is("classname"))
    Value = FMethod->ParentRefName();
  else if (is("membername"))
    Value = GetMethodName();
  else if (is("parameters"))
    Value = Parameters();
  else if (is("typename"))
    Value = BindingKind() == bkMessage ? QString() : DataName();
  else if (is("visibility"))
    Value = FMethod->Language()->VisibilityStr(Visibility());
  else if (is("modulename"))
    Value = FMethod->ModuleFileName();
  else
    return false;
  return true;
}

void TMethodEditorFrame::AfterChangeScale() {
  TBaseEditorFrame::AfterChangeScale();
  // Tells the layout that the size hint may have changed with the scale.
  FParamWizard->updateGeometry();
}

void TMethodEditorFrame::ExecutePreset(QWidget* Button) {
  // The target keeps a plain pointer to this page and the classifier of the class kind loaded now,
  // so it should not be used after the page is gone or another kind of class is loaded.
  TDialogPresetHandler::Execute(std::make_shared<TMethodEditorPresetTarget>(this, Button));
}

// --- the presets ------------------------------------------------------------------------------

TMethodEditorPresetTarget::TMethodEditorPresetTarget(TMethodEditorFrame* AForm, QWidget* APopupControl)
    : FForm(AForm), FClassifier(AForm->Classifier()), FPopupControl(APopupControl) {}

// Offers the current values under the keys that ApplyPresets understands, so a stored set can be
// applied to another method. The method name is not offered, though ApplyPresets accepts one.
void TMethodEditorPresetTarget::GetAvailableAttributes(TDictionary& Attributes) {
  Attributes.AddNameValue(QStringLiteral("parameters"), FForm->Parameters());
  Attributes.AddNameValue(QStringLiteral("methodkind"), MethodKindStr(FForm->MethodKind()));
  Attributes.AddNameValue(QStringLiteral("returntype"), FForm->DataName());
  Attributes.AddNameValue(QStringLiteral("visibility"), PascalLanguage->VisibilityStr(FForm->Visibility()));
  Attributes.AddNameValue(QStringLiteral("binding"), BindingKindStr(FForm->BindingKind()));
  Attributes.AddNameValue(QStringLiteral("abstract"), BoolToStr(FForm->IsAbstract()));
  Attributes.AddNameValue(QStringLiteral("class-method"), BoolToStr(FForm->IsClassMethod()));
}

// Applies the attributes that are present and leaves the others alone. The order matters: kind and
// binding come before type and visibility, because their handlers reset both and the preset's own
// values have to win.
void TMethodEditorPresetTarget::ApplyPresets(const TDictionary& Attributes) {
  const auto has = [&Attributes](const char* Name) { return Attributes.IndexOfName(QLatin1String(Name)) >= 0; };
  const auto value = [&Attributes](const char* Name) { return Attributes.Values(QLatin1String(Name)); };
  if (has("name")) FForm->SetMethodName(value("name"));
  if (has("parameters")) FForm->SetParameters(value("parameters"));
  if (has("methodkind")) {
    TMethodKind kind = mkProcedure;
    // Unknown text, or a kind this class cannot have, leaves the current kind unchanged.
    if (StrToPascalMethodKind(value("methodkind"), kind) && FClassifier->SupportedMethodKinds().Contains(kind)) {
      FForm->SetMethodKind(kind);
      // The steps below ask whether boxes are enabled, so the state has to fit the new kind even
      // if the radio did not change and no handler ran.
      FForm->UpdateEnabled();
    }
  }
  if (has("binding")) {
    TBindingKind binding = bkStatic;
    // Operators are excluded because they must stay non-virtual, even where the class supports the
    // wanted binding.
    if (StrToBindingKind(value("binding"), binding) && FClassifier->SupportedMethodBindings().Contains(binding) &&
        FForm->MethodKind() != mkOperator)
      FForm->SetBindingKind(binding);
  }
  if (has("returntype")) FForm->SetDataName(value("returntype"));
  if (has("visibility") && FClassifier->SupportsVisibility() && FForm->VisibilitySelector()->isEnabled()) {
    const QString wanted = value("visibility");
    // A blank value is a request for the default visibility, unlike a missing key, which changes
    // nothing.
    if (wanted.trimmed().isEmpty()) {
      FForm->SetVisibility(scDefault);
    } else {
      // Looks the text up by comparing it with the language's own spelling of each visibility. The
      // first match ends the search, even if the class does not support it; text without a match
      // is ignored.
      for (int v = scDefault; v <= scAutomated; ++v) {
        const auto visibility = static_cast<TVisibility>(v);
        if (PascalLanguage->VisibilityStr(visibility).compare(wanted, Qt::CaseInsensitive) != 0) continue;
        if (FClassifier->SupportedVisibilities().Contains(visibility)) FForm->SetVisibility(visibility);
        break;
      }
    }
  }
  if (has("abstract") && FForm->AbstractBox()->isEnabled()) {
    try {
      FForm->AbstractBox()->setChecked(StrToBool(value("abstract")));
    } catch (const EConvertError&) {
      // An empty or unreadable value keeps the box as it is.
    }
  }
  if (has("class-method") && FForm->ClassMethodBox()->isEnabled()) {
    const bool classMethod =
        Attributes.AsBooleanDef(QStringLiteral("class-method"), FForm->IsClassMethod()) && FClassifier->AllowsClassMethods();
    FForm->ClassMethodBox()->setChecked(classMethod);
  }
}

}  // namespace kyx
