/*
 * Lets the user choose, for the fields and properties of one class, the code that a target
 * constructor and destructor receive. LoadWizardData turns the wizard data into list rows;
 * LoadMember copies the current row into the edits at the bottom and CommitMember copies the edits
 * back. The commands write generated statements into the rows and then reload the edits. The row
 * texts reach the wizard data in AssignWizardData, after OK. FLockCnt silences the change handlers
 * while code fills the controls, so each increment needs its decrement. An editor class registered
 * with the editor factory opens the dialog.
 */
#include "IDEExplorer/Editors/CreationalWizardFrm.h"

#include "Controls/ComCtrlsEx.h"
#include "Controls/CreationalWizardCombos.h"
#include "Controls/ExtButtonedEdit.h"
#include "Controls/KindBtns.h"
#include "Controls/ParamSpecCombos.h"
#include "Editing/KyxCreationalWizards.h"
#include "Engine/ClassItems.h"
#include "Engine/CodePreferences.h"
#include "Engine/MemberItems.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/RtlExceptions.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ImgList.h"
#include "World/AppExceptions.h"
#include "World/FormStates.h"
#include "World/KvStrUtils.h"
#include "World/Kyx.Exceptions.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace kyx {

namespace {

// A null row reads as empty text, so callers can pass the result of CurRow without testing it
// first.
QString SubItem(const TListItem* Row, int Index) { return Row ? Row->SubItems().Strings(Index) : QString(); }

// Pads the row with empty texts until the index exists: with one text present and index 3, three
// are added and the last of them is then overwritten.
void SetSubItem(TListItem* Row, int Index, const QString& Value) {
  while (Row->SubItems().Count() <= Index) Row->SubItems().Add(QString());
  Row->SubItems().SetStrings(Index, Value);
}

}  // namespace

// Builds the controls in dependency order: the member list exists before NewAction, which makes it
// the parent of the actions, and the handlers are connected last, so that filling and sizing the
// controls here does not run them.
TKyxCreationalWizardForm::TKyxCreationalWizardForm(QWidget* AOwner) : TWizardDialog(AOwner) {
  setObjectName(QStringLiteral("KyxCreationalWizardForm"));
  setWindowTitle(QStringLiteral("Creational Wizard"));
  setSizeGripEnabled(true);

  auto* pnlTop = new QWidget(this);
  pnlTop->setObjectName(QStringLiteral("pnlTop"));
  FSelConstructor = new QComboBox(pnlTop);
  FSelConstructor->setObjectName(QStringLiteral("selConstructor"));
  FSelDestructor = new QComboBox(pnlTop);
  FSelDestructor->setObjectName(QStringLiteral("selDestructor"));
  auto* lblConstructor = new QLabel(QStringLiteral("&constructor"), pnlTop);
  lblConstructor->setBuddy(FSelConstructor);
  auto* lblDestructor = new QLabel(QStringLiteral("&destructor"), pnlTop);
  lblDestructor->setBuddy(FSelDestructor);
  auto* topLayout = new QGridLayout(pnlTop);
  topLayout->setContentsMargins(0, 0, 0, 0);
  topLayout->addWidget(lblConstructor, 0, 0);
  topLayout->addWidget(FSelConstructor, 0, 1);
  topLayout->addWidget(lblDestructor, 1, 0);
  topLayout->addWidget(FSelDestructor, 1, 1);
  topLayout->setColumnStretch(1, 1);

  FMembers = new TListViewEx(this);
  FMembers->setObjectName(QStringLiteral("lstMembers"));
  FMembers->SetViewStyle(vsReport);
  FMembers->SetReadOnly(true);
  FMembers->SetRowSelect(true);
  FMembers->SetMultiSelect(true);
  // The selection stays visible while the focus is in the edits below, where the user must still
  // see which row the text belongs to.
  FMembers->SetHideSelection(false);
  const std::pair<const char*, int> columns[] = {{"Name", 100}, {"Construction Code", 200}, {"Destruction Code", 200}};
  for (const auto& [caption, width] : columns) {
    TListColumn* column = FMembers->Columns().Add();
    column->SetCaption(QString::fromLatin1(caption));
    column->SetWidth(width);
  }
  // A marked row is drawn bold.
  FMembers->OnCustomDrawItem = [](TListView*, TListItem* Item, TCustomDrawState, TListItemCanvas& Canvas, bool&) {
    // The font follows the row texts at drawing time, so a changed row has to be repainted;
    // RefreshStates does that.
    if (RowMarked(Item)) Canvas.Font.setBold(true);
  };

  auto* pnlToolbar = new QWidget(this);
  pnlToolbar->setObjectName(QStringLiteral("pnlToolbar"));
  FLblMembers = new QLabel(QStringLiteral("&Members"), pnlToolbar);
  FLblMembers->setObjectName(QStringLiteral("lblMembers"));
  FLblMembers->setBuddy(FMembers);
  FToolBar = new QToolBar(pnlToolbar);
  FToolBar->setObjectName(QStringLiteral("tlbMembers"));
  FToolBar->setIconSize(QSize(16, 16));
  FToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  auto* toolbarLayout = new QHBoxLayout(pnlToolbar);
  toolbarLayout->setContentsMargins(0, 0, 0, 0);
  toolbarLayout->addWidget(FLblMembers);
  toolbarLayout->addWidget(FToolBar, 1);

  FActComposition = NewAction("actComposition", "Composition (Created)", nullptr, QKeySequence(Qt::CTRL | Qt::Key_C),
                              "UML composition", &TKyxCreationalWizardForm::Composition);
  FActAggregate = NewAction("actAggregate", "Aggregate (Reference)", nullptr, QKeySequence(Qt::CTRL | Qt::Key_A),
                            "UML aggregate", &TKyxCreationalWizardForm::Aggregate);
  FActOwned = NewAction("actOwned", "Owned (Destroyed)", nullptr, QKeySequence(Qt::CTRL | Qt::Key_D), "UML owned",
                        &TKyxCreationalWizardForm::Owned);
  FActDefaultValue = NewAction("actDefaultValue", "Assign default value", nullptr, QKeySequence(Qt::CTRL | Qt::Key_V),
                               "Assign Default Value", &TKyxCreationalWizardForm::AssignDefaultValue);
  FActAllDefaultValues = NewAction("actAllDefaultValues", "Assign all default values", nullptr, QKeySequence(),
                                   "Assign Default Values To All", &TKyxCreationalWizardForm::AssignAllDefaultValues);
  FActReset = NewAction("actReset", "Reset Member", nullptr, QKeySequence(Qt::CTRL | Qt::Key_R), "Clear",
                        &TKyxCreationalWizardForm::ResetMember);
  FActResetAll = NewAction("actResetAll", "Reset All Members", nullptr, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R),
                           "Clear (Delete All)", &TKyxCreationalWizardForm::ResetAllMembers);
  FActMoveUp = NewAction("actMoveUp", "Move Up", nullptr, QKeySequence(Qt::CTRL | Qt::Key_Up), "Move Up",
                         &TKyxCreationalWizardForm::MoveUp);
  FActMoveDown = NewAction("actMoveDown", "Move Down", nullptr, QKeySequence(Qt::CTRL | Qt::Key_Down), "Move Down",
                           &TKyxCreationalWizardForm::MoveDown);
  FActRemove = NewAction("actRemove", "Remove from list", "Reset and Remove from list", QKeySequence(Qt::Key_Delete),
                         nullptr, &TKyxCreationalWizardForm::RemoveFromList);
  FToolBar->addActions({FActComposition, FActAggregate, FActOwned});
  FToolBar->addSeparator();
  FToolBar->addActions({FActDefaultValue, FActAllDefaultValues});
  FToolBar->addSeparator();
  FToolBar->addActions({FActMoveDown, FActMoveUp});
  FToolBar->addSeparator();
  FToolBar->addActions({FActReset, FActResetAll});
  FToolBar->addSeparator();
  FToolBar->addAction(FActRemove);
  FMenu = new QMenu(this);
  FMenu->setObjectName(QStringLiteral("pmnMembers"));
  FMenu->addActions({FActComposition, FActAggregate, FActOwned});
  FMenu->addSeparator();
  FMenu->addActions({FActDefaultValue, FActAllDefaultValues});
  FMenu->addSeparator();
  FMenu->addActions({FActReset, FActResetAll});
  FMenu->addSeparator();
  FMenu->addAction(FActRemove);
  FMembers->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FMembers, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& At) { FMenu->popup(FMembers->mapToGlobal(At)); });

  auto* pnlBottom = new QWidget(this);
  pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
  FEdtParamName = new QLineEdit(pnlBottom);
  FEdtParamName->setObjectName(QStringLiteral("edtParamName"));
  auto* lblParameterName = new QLabel(QStringLiteral("&Parameter Name"), pnlBottom);
  lblParameterName->setBuddy(FEdtParamName);
  FSelParamSpec = new QComboBox(pnlBottom);
  FSelParamSpec->setObjectName(QStringLiteral("selParamSpec"));
  auto* lblModifier = new QLabel(QStringLiteral("&Modifier"), pnlBottom);
  lblModifier->setBuddy(FSelParamSpec);
  FChkConstructorParam = new QCheckBox(QStringLiteral("&Add to constructor parameter list"), pnlBottom);
  FChkConstructorParam->setObjectName(QStringLiteral("chkConstructorParam"));
  FEdtConstructorCode = new TExtButtonedEdit(pnlBottom);
  FEdtConstructorCode->setObjectName(QStringLiteral("edtConstructorCode"));
  auto* lblInitializationCode = new QLabel(QStringLiteral("&Initialization Code"), pnlBottom);
  lblInitializationCode->setBuddy(FEdtConstructorCode);
  FEdtDestructorCode = new TExtButtonedEdit(pnlBottom);
  FEdtDestructorCode->setObjectName(QStringLiteral("edtDestructorCode"));
  auto* lblFinalizationCode = new QLabel(QStringLiteral("&Finalization code"), pnlBottom);
  lblFinalizationCode->setBuddy(FEdtDestructorCode);
  for (TExtButtonedEdit* edit : {FEdtConstructorCode, FEdtDestructorCode}) {
    edit->RightButton().SetVisible(true);
    edit->RightButton().SetHint(QStringLiteral("Suggest"));
  }
  auto* lblInfoOrder = new QLabel(QStringLiteral("Order is used for constructor, reverse order for destructor"), pnlBottom);
  lblInfoOrder->setObjectName(QStringLiteral("lblInfoOrder"));
  FBtnCustomize = new QPushButton(QStringLiteral("Customize Creational Wizard..."), pnlBottom);
  FBtnCustomize->setObjectName(QStringLiteral("btnCustomize"));
  auto* bottomLayout = new QGridLayout(pnlBottom);
  bottomLayout->setContentsMargins(0, 0, 0, 0);
  bottomLayout->addWidget(lblParameterName, 0, 0);
  bottomLayout->addWidget(FEdtParamName, 0, 1);
  bottomLayout->addWidget(lblModifier, 0, 2);
  bottomLayout->addWidget(FSelParamSpec, 0, 3);
  bottomLayout->addWidget(FChkConstructorParam, 1, 1, 1, 3);
  bottomLayout->addWidget(lblInitializationCode, 2, 0);
  bottomLayout->addWidget(FEdtConstructorCode, 2, 1, 1, 3);
  bottomLayout->addWidget(lblFinalizationCode, 3, 0);
  bottomLayout->addWidget(FEdtDestructorCode, 3, 1, 1, 3);
  bottomLayout->addWidget(lblInfoOrder, 4, 0, 1, 4);
  bottomLayout->setColumnStretch(1, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(FBtnCustomize);
  buttons->addStretch(1);
  buttons->addWidget(OKBtn());
  buttons->addWidget(CancelBtn());

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pnlTop);
  layout->addWidget(pnlToolbar);
  layout->addWidget(FMembers, 1);
  layout->addWidget(pnlBottom);
  layout->addLayout(buttons);

  if (TCustomImageList* images = GetImageList(16)) {
    FImgIncluded = LoadImage(images, QStringLiteral("Selected"));
    // An unmarked row has no state picture; -1 is the list view's index for none.
    FImgExcluded = -1;
    const std::pair<QAction*, const char*> pictures[] = {
        {FActComposition, "UML composition"}, {FActAggregate, "UML aggregate"}, {FActOwned, "UML owned"},
        {FActDefaultValue, "Assign Default Value"}, {FActAllDefaultValues, "Assign Default Values To All"},
        {FActReset, "Clear"}, {FActResetAll, "Clear (Delete All)"}, {FActMoveUp, "Move Up"},
        {FActMoveDown, "Move Down"}};
    for (const auto& [action, name] : pictures) {
      const int index = LoadImage(images, QString::fromLatin1(name));
      // A picture that was not found leaves the action without an icon instead of indexing outside
      // the image list.
      if (index >= 0 && index < images->Count()) action->setIcon(images->Icon(index));
    }
    const int suggest = LoadImage(images, QStringLiteral("Suggest"));
    FEdtConstructorCode->SetImages(images);
    FEdtDestructorCode->SetImages(images);
    FEdtConstructorCode->RightButton().SetImageIndex(suggest);
    FEdtDestructorCode->RightButton().SetImageIndex(suggest);
  }

  // The creation size is the smallest; a stored placement replaces it.
  resize(561, 397);
  // The minimum is set before the stored placement is restored, so a smaller stored size cannot
  // shrink the dialog below it.
  setMinimumSize(561, 397);
  RestorePlacement(561, 397);
  FormStateStore().GetCustomFormState(this);

  // Selection changes made by code under the lock are ignored here; the code that holds the lock
  // calls LoadMember itself once it has finished.
  FMembers->OnSelectItem = [this](TObject*, TListItem*, bool) {
    if (FLockCnt > 0) return;
    LoadMember(CurRow());
    UpdateActions();
  };
  FMembers->View()->setDragEnabled(true);
  FMembers->View()->setAcceptDrops(true);
  FMembers->View()->viewport()->setAcceptDrops(true);
  // The view supplies the drag, but the drop is carried out by eventFilter on the viewport, which
  // calls MoveCurrentTo.
  FMembers->View()->setDragDropMode(QAbstractItemView::InternalMove);
  FMembers->View()->viewport()->installEventFilter(this);
  // The activated signal comes from a choice of the user and not from setCurrentIndex. Code that
  // changes a target must therefore call ComboChange itself, as EnsureConstructor and
  // EnsureDestructor do.
  connect(FSelConstructor, &QComboBox::activated, this, [this] { ComboChange(FSelConstructor); });
  connect(FSelDestructor, &QComboBox::activated, this, [this] { ComboChange(FSelDestructor); });
  // Unlike activated, textChanged also fires for setText. The suggest methods rely on this to get
  // their code into the row, and LoadMember has to hold the lock to prevent it.
  connect(FEdtConstructorCode, &QLineEdit::textChanged, this, [this] { CommitMember(); });
  connect(FEdtDestructorCode, &QLineEdit::textChanged, this, [this] { CommitMember(); });
  connect(FSelParamSpec, &QComboBox::currentIndexChanged, this, [this] { CommitMember(); });
  connect(FEdtParamName, &QLineEdit::textChanged, this, [this] { ParamNameChanged(); });
  connect(FChkConstructorParam, &QCheckBox::toggled, this, [this] { ConstructorParamClick(); });
  FEdtConstructorCode->OnRightButtonClick = [this](TObject*) { SuggestConstructionCode(); };
  FEdtDestructorCode->OnRightButtonClick = [this](TObject*) { SuggestDestructionCode(); };
  connect(FBtnCustomize, &QPushButton::clicked, this, [] { GuardedCall([] { TKyxCreationalWizard::EditWizardWordList(); }); });
}

TKyxCreationalWizardForm::~TKyxCreationalWizardForm() = default;

// Creates a command of the member list. A missing hint falls back to the caption, and the
// triggered signal goes through RunGuarded instead of calling the method directly.
QAction* TKyxCreationalWizardForm::NewAction(const char* Name, const char* Caption, const char* Hint,
                                             const QKeySequence& Key, const char*,
                                             void (TKyxCreationalWizardForm::*Run)()) {
  // The shortcut belongs to the member list: in the edits the keys keep their meaning.
  auto* action = new QAction(QString::fromLatin1(Caption), FMembers);
  action->setObjectName(QString::fromLatin1(Name));
  action->setToolTip(QString::fromLatin1(Hint ? Hint : Caption));
  action->setShortcut(Key);
  action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  FMembers->addAction(action);
  connect(action, &QAction::triggered, this, [this, Run] { RunGuarded(Run); });
  return action;
}

// Refreshing the enabled states does not cancel the command that was already triggered, so the
// commands themselves must cope with an empty list or no selected row.
void TKyxCreationalWizardForm::RunGuarded(void (TKyxCreationalWizardForm::*Run)()) {
  UpdateActions();
  GuardedCall([this, Run] { (this->*Run)(); });
}

// Runs the dialog modally on the given data and returns true only after OK. The form state is
// saved for either result, while the row texts are written to the data on OK alone. The form is
// destroyed on return, so the data must not depend on it.
bool TKyxCreationalWizardForm::Execute(TCreationalWizardData* Data) {
  std::unique_ptr<TKyxCreationalWizardForm> form(TBaseForm::Create<TKyxCreationalWizardForm>());
  form->SetWizardData(Data);
  const int result = form->exec();
  form->Finish();
  if (result != mrOk) return false;
  form->AssignWizardData();
  return true;
}

void TKyxCreationalWizardForm::Finish() {
  GuardedCall([this] { FormStateStore().SaveCustomFormState(this); });
}

// --- loading ---------------------------------------------------------------------------------

void TKyxCreationalWizardForm::SetWizardData(TCreationalWizardData* Value) {
  // The pointer is borrowed: the rows keep pointers to its members, so the data must outlive the
  // form's use of them.
  FWizardData = Value;
  LoadWizardData();
}

// Rebuilds the list from the wizard data under the lock, so that adding and selecting rows does
// not load or commit half-filled rows. Both ways out release the lock before the actions are
// updated.
void TKyxCreationalWizardForm::LoadWizardData() {
  ++FLockCnt;
  FMembers->Items().Clear();
  // Without data or a base class the list stays empty, and UpdateActions then disables the
  // commands that need a current row.
  if (!FWizardData || !FWizardData->BaseClass()) {
    --FLockCnt;
    UpdateActions();
    return;
  }
  TClassItem* base = FWizardData->BaseClass();
  // A class without a language is treated as Pascal, which also decides whether the rule methods
  // give any code.
  FLanguageKind = base->Language() ? base->Language()->LanguageKind() : lanPascal;
  LoadParamSpecifiers(FSelParamSpec, FLanguageKind);
  InitCreationalWizardCombos(*FWizardData, FSelConstructor, FSelDestructor, false);
  // Entry 0 stands for no target and the methods start at 1. The first constructor is preselected
  // in any language, the first destructor only in Pascal: a Pascal class with one of each starts
  // at 1 and 1, another language at 1 and 0.
  FSelConstructor->setCurrentIndex(FSelConstructor->isEnabled() && FSelConstructor->count() > 1 ? 1 : 0);
  FSelDestructor->setCurrentIndex(
      FSelDestructor->isEnabled() && FLanguageKind == lanPascal && FSelDestructor->count() > 1 ? 1 : 0);
  // ComboChange compares with these indexes. Were they left stale, picking the target that is
  // already shown would count as a change and clear the rows.
  FConstructorIndex = FSelConstructor->currentIndex();
  FDestructorIndex = FSelDestructor->currentIndex();
  // Must come before the count is taken, since it adds the members that the loop below turns into
  // rows.
  FWizardData->AddMembers(TCodeItems{ckField, ckProperty});
  TListItem* first = nullptr;
  // Fixed before the loop, because AddMember is called inside it for split names. Those extra
  // members get their row at once and must not be visited again as entries of their own.
  const int count = FWizardData->Count();
  for (int i = 0; i < count; ++i) {
    TCreationalWizardMember* entry = FWizardData->Members(i);
    // The data may hold members of other kinds; they get no row here and are left untouched by
    // AssignWizardData.
    if (entry->Kind() != ckField && entry->Kind() != ckProperty) continue;
    // A declaration of several fields ("FA, FB: TList") is one member: each name gets a row of
    // its own, so that every statement names one field.
    QStringList names;
    // Empty parts are dropped and blanks trimmed, so the name "FA, FB" gives the two rows FA and
    // FB.
    for (const QString& name : entry->Name().split(u',', Qt::SkipEmptyParts))
      if (!name.trimmed().isEmpty()) names << name.trimmed();
    // A name with no usable part keeps its text as it is, so that the entry still gets a row.
    if (names.isEmpty()) names << entry->Name();
    for (int n = 0; n < names.size(); ++n) {
      TCreationalWizardMember* member = entry;
      // The first name keeps the existing entry; each further name gets a new wizard member for
      // the same class member, so that its code and order can be stored separately.
      if (n > 0) member = FWizardData->AddMember(entry->Member());
      // Needed for the first name too: the entry that was called "FA, FB" has to become FA, or its
      // statement would name both fields.
      if (names.size() > 1) member->SetName(names[n]);
      TListItem* row = FMembers->Items().Add();
      row->SetCaption(member->Name());
      // RowMember casts this pointer back to the same type, so nothing but a
      // TCreationalWizardMember may be stored here.
      row->SetData(member);
      // Four texts for the rf indexes: construction code, destruction code, parameter name and
      // parameter specifier. The list has just two columns beside the name, so the other two texts
      // are held in the row without being shown.
      for (int s = 0; s < 4; ++s) row->SubItems().Add(QString());
      row->SetStateIndex(FImgExcluded);
      // Of a split declaration just the first name is selected: if "FA, FB" is the selected
      // member, row FA sets first and row FB then fails this test. Several separate members can
      // all be selected, and the topmost takes the focus.
      if (member->Member() && FWizardData->IsSelected(member->Member()) && (n == 0 || !first)) {
        row->SetSelected(true);
        if (!first) {
          first = row;
          row->SetFocused(true);
        }
      }
    }
  }
  // With no member preselected the top row becomes current, so that the edits have a row to work
  // on.
  if (!first && FMembers->Items().Count() > 0) {
    first = FMembers->Items().Item(0);
    first->SetSelected(true);
    first->SetFocused(true);
  }
  if (first) first->MakeVisible();
  --FLockCnt;
  // The selection handler was silenced during the fill, so the edits are loaded explicitly after
  // the lock is released.
  LoadMember(CurRow());
  UpdateActions();
}

// Shows one row in the edits and enables them by what is possible: construction needs a row and a
// chosen constructor, finalization a row and a chosen destructor. The lock keeps each setText from
// committing, which would otherwise write half-loaded edits over the row. A null row empties and
// disables everything.
void TKyxCreationalWizardForm::LoadMember(TListItem* Row) {
  ++FLockCnt;
  const bool construction = Row && FSelConstructor->currentIndex() > 0;
  FEdtConstructorCode->setEnabled(construction);
  FEdtConstructorCode->RightButton().SetEnabled(construction);
  FChkConstructorParam->setEnabled(construction);
  if (construction) {
    FEdtConstructorCode->setText(SubItem(Row, rfConstruction));
    FEdtParamName->setText(SubItem(Row, rfParamName));
    // The check mark is not stored in the row; a non-empty parameter name stands for it. A row
    // whose name was emptied therefore comes back unchecked.
    FChkConstructorParam->setChecked(!SubItem(Row, rfParamName).isEmpty());
    SetParamSpecifier(FSelParamSpec, StrToParamSpecifier(SubItem(Row, rfParamSpec)));
  } else {
    FEdtConstructorCode->setText(QString());
    FChkConstructorParam->setChecked(false);
    FEdtParamName->setText(QString());
    SetParamSpecifier(FSelParamSpec, psValue);
  }
  // Name and modifier are usable only with the box checked, the same rule that
  // ConstructorParamClick applies when the user toggles it.
  FEdtParamName->setEnabled(FChkConstructorParam->isChecked());
  FSelParamSpec->setEnabled(FChkConstructorParam->isChecked());
  const bool destruction = Row && FSelDestructor->currentIndex() > 0;
  FEdtDestructorCode->setEnabled(destruction);
  FEdtDestructorCode->RightButton().SetEnabled(destruction);
  FEdtDestructorCode->setText(destruction ? SubItem(Row, rfDestruction) : QString());
  --FLockCnt;
}

// --- the bottom editor -------------------------------------------------------------------------

void TKyxCreationalWizardForm::CommitMember() {
  // A held lock means that code is filling the edits, and their content may not belong to the row
  // yet.
  if (FLockCnt > 0) return;
  // Typing changes the current row alone, even when several rows are selected; the commands are
  // what change a whole selection.
  TListItem* row = CurRow();
  if (!row) return;
  SetSubItem(row, rfConstruction, FEdtConstructorCode->text());
  SetSubItem(row, rfDestruction, FEdtDestructorCode->text());
  // Clearing the box empties both parameter texts, so that no specifier stays behind without a
  // name and the row no longer counts as having a parameter.
  if (FChkConstructorParam->isChecked()) {
    SetSubItem(row, rfParamName, FEdtParamName->text());
    SetSubItem(row, rfParamSpec, ParamSpecifierStr(GetParamSpecifier(FSelParamSpec)));
  } else {
    SetSubItem(row, rfParamName, QString());
    SetSubItem(row, rfParamSpec, QString());
  }
  RefreshStates();
}

// A changed name also rewrites the initialization code, including code typed by hand: for FList,
// changing the name to AItems gives "FList := AItems;". The commit comes first because the
// suggestion may leave the text unchanged, and then no further commit would follow to store the
// name.
void TKyxCreationalWizardForm::ParamNameChanged() {
  if (FLockCnt > 0) return;
  CommitMember();
  SuggestConstructionCode();
}

// Checking the box proposes a name and modifier for the member; clearing it empties the name.
// Either way the construction code is then suggested anew, from the parameter or from the rule.
void TKyxCreationalWizardForm::ConstructorParamClick() {
  if (FLockCnt > 0) return;
  const bool checked = FChkConstructorParam->isChecked();
  FEdtParamName->setEnabled(checked);
  FSelParamSpec->setEnabled(checked);
  TCreationalWizardMember* member = CurMember();
  // Setting the name under the lock keeps ParamNameChanged from running before the modifier is
  // set; one commit afterwards stores both together.
  ++FLockCnt;
  if (checked && member) {
    // The current row is left out of the comparison, so its own earlier name does not force a
    // number onto the proposal.
    FEdtParamName->setText(UniqueParamName(FieldParamName(member), CurRow()));
    SetParamSpecifier(FSelParamSpec, ModifierRule(member));
  } else if (!checked) {
    FEdtParamName->setText(QString());
  }
  --FLockCnt;
  CommitMember();
  SuggestConstructionCode();
}

// Fills the edit for the current member: an assignment from the parameter if the box is checked,
// otherwise the code of the rule. It does not write the row itself; the changed text does that
// through CommitMember. An empty rule result clears the edit.
void TKyxCreationalWizardForm::SuggestConstructionCode() {
  TCreationalWizardMember* member = CurMember();
  if (!member || !FEdtConstructorCode->isEnabled()) return;
  if (FChkConstructorParam->isChecked())
    FEdtConstructorCode->setText(QStringLiteral("%1 := %2;").arg(member->Name(), FEdtParamName->text()));
  else
    FEdtConstructorCode->setText(ConstructionRule(member));
}

// The finalization counterpart: it depends on the rule alone, since a parameter has no influence
// on the destructor code.
void TKyxCreationalWizardForm::SuggestDestructionCode() {
  TCreationalWizardMember* member = CurMember();
  if (!member || !FEdtDestructorCode->isEnabled()) return;
  FEdtDestructorCode->setText(DestructionRule(member));
}

// --- targets ------------------------------------------------------------------------------------

void TKyxCreationalWizardForm::ComboChange(QComboBox* Combo) {
  const bool constructor = Combo == FSelConstructor;
  // A reference, so that the assignment below updates the remembered index of the combo that was
  // changed.
  int& last = constructor ? FConstructorIndex : FDestructorIndex;
  // Choosing the same entry again keeps the rows; without this test it would erase the code
  // entered so far.
  if (Combo->currentIndex() == last) return;
  last = Combo->currentIndex();
  // The texts were meant for the previous target, so they are cleared in all rows. Changing the
  // constructor leaves the destruction code alone, and changing the destructor leaves the
  // construction code and parameters alone.
  for (int i = 0; i < FMembers->Items().Count(); ++i) {
    TListItem* row = FMembers->Items().Item(i);
    if (constructor) {
      SetSubItem(row, rfConstruction, QString());
      SetSubItem(row, rfParamName, QString());
      SetSubItem(row, rfParamSpec, QString());
    } else {
      SetSubItem(row, rfDestruction, QString());
    }
  }
  RefreshStates();
  LoadMember(CurRow());
  if (constructor) {
    const TMethodItem* target = TargetConstructor();
    // Must follow LoadMember, which enables the box for any chosen target. A constructor whose
    // binding is not static takes no added parameter; CheckClose tests this again.
    if (target && target->BindingKind() != bkStatic) FChkConstructorParam->setEnabled(false);
  }
  UpdateActions();
}

// Chooses the first constructor if none is chosen, and does nothing if the combo offers no method.
// ComboChange is called by hand because setCurrentIndex does not emit activated; it also clears
// the construction texts of all rows, so callers must do this before they write any.
void TKyxCreationalWizardForm::EnsureConstructor() {
  if (FSelConstructor->currentIndex() > 0 || FSelConstructor->count() < 2) return;
  FSelConstructor->setCurrentIndex(1);
  ComboChange(FSelConstructor);
}

// Works like EnsureConstructor for the finalization side, and likewise clears the destruction
// texts of all rows when it changes the target.
void TKyxCreationalWizardForm::EnsureDestructor() {
  if (FSelDestructor->currentIndex() > 0 || FSelDestructor->count() < 2) return;
  FSelDestructor->setCurrentIndex(1);
  ComboChange(FSelDestructor);
}

// --- commands ---------------------------------------------------------------------------------

void TKyxCreationalWizardForm::Composition() {
  // First, because a change of target empties the texts that the loop below writes.
  EnsureConstructor();
  // In a garbage-collected language the class does not free the object, so the destruction text of
  // the row is left as it is.
  const bool collected = TSourceLanguage::Instance(FLanguageKind)->GarbageCollected();
  for (TListItem* row : SelectedRows()) {
    const TCreationalWizardMember* member = RowMember(row);
    SetSubItem(row, rfConstruction, ConstructionRule(member));
    // The object is created inside the constructor, so a parameter from an earlier choice is
    // dropped.
    SetSubItem(row, rfParamName, QString());
    SetSubItem(row, rfParamSpec, QString());
    if (!collected) SetSubItem(row, rfDestruction, DestructionRule(member));
  }
  RefreshStates();
  LoadMember(CurRow());
}

// Makes each selected member a reference passed in from outside: a new constructor parameter, an
// assignment from it and no destruction code.
void TKyxCreationalWizardForm::Aggregate() {
  EnsureConstructor();
  const TMethodItem* target = TargetConstructor();
  // Tested before the rows are changed, so a refused command leaves their texts as they were after
  // EnsureConstructor.
  if (target && target->BindingKind() != bkStatic) throw EKvToolsException(QString::fromLatin1(SVirtualCtorParams));
  const QList<TListItem*> rows = SelectedRows();
  // The names are made unique among all rows, the ones given here included.
  for (TListItem* row : rows) SetSubItem(row, rfParamName, QString());
  // Each name is stored before the next one is looked up. If two fields both lead to AList, the
  // first row gets AList and the second finds it taken and gets AList1.
  for (TListItem* row : rows) {
    const TCreationalWizardMember* member = RowMember(row);
    const QString param = UniqueParamName(FieldParamName(member), row);
    SetSubItem(row, rfConstruction, QStringLiteral("%1 := %2;").arg(member->Name(), param));
    SetSubItem(row, rfParamName, param);
    SetSubItem(row, rfParamSpec, ParamSpecifierStr(ModifierRule(member)));
    // The class merely refers to the object, so code that frees it must not remain from an earlier
    // choice.
    SetSubItem(row, rfDestruction, QString());
  }
  RefreshStates();
  LoadMember(CurRow());
}

// Sets the destruction code alone; how the member gets its value stays as the row has it, so this
// can be combined with Aggregate.
void TKyxCreationalWizardForm::Owned() {
  EnsureDestructor();
  for (TListItem* row : SelectedRows()) SetSubItem(row, rfDestruction, DestructionRule(RowMember(row)));
  RefreshStates();
  LoadMember(CurRow());
}

void TKyxCreationalWizardForm::AssignDefaultValue() {
  EnsureConstructor();
  for (TListItem* row : SelectedRows()) {
    const TCreationalWizardMember* member = RowMember(row);
    // The member's own default value takes precedence and the type rule is the fallback: a default
    // of 5 for FCount gives "FCount := 5;". A parameter is dropped, since the value no longer
    // comes from one.
    const QString value = member->DefaultValue();
    SetSubItem(row, rfConstruction,
               value.isEmpty() ? DefaultValueRule(member) : QStringLiteral("%1 := %2;").arg(member->Name(), value));
    SetSubItem(row, rfParamName, QString());
    SetSubItem(row, rfParamSpec, QString());
  }
  RefreshStates();
  LoadMember(CurRow());
}

void TKyxCreationalWizardForm::AssignAllDefaultValues() {
  // Leaves before EnsureConstructor, so an empty list does not cause a change of target.
  if (FMembers->Items().Count() == 0) return;
  EnsureConstructor();
  for (int i = 0; i < FMembers->Items().Count(); ++i) {
    TListItem* row = FMembers->Items().Item(i);
    const TCreationalWizardMember* member = RowMember(row);
    const QString value = member->DefaultValue();
    // Unlike the command for the selection, this one uses no type rule: a member without a default
    // value keeps its code and parameter.
    if (value.isEmpty()) continue;
    // Both texts go into one arg call, which replaces the markers in a single pass, so a default
    // value that itself contains %1 is not substituted again.
    SetSubItem(row, rfConstruction, QStringLiteral("%1 := %2;").arg(member->Name(), value));
    SetSubItem(row, rfParamName, QString());
    SetSubItem(row, rfParamSpec, QString());
  }
  RefreshStates();
  LoadMember(CurRow());
}

// Empties all four texts of the selected rows; the rows stay in the list and keep their place,
// unlike with RemoveFromList.
void TKyxCreationalWizardForm::ResetMember() {
  for (TListItem* row : SelectedRows())
    for (int s = 0; s < 4; ++s) SetSubItem(row, s, QString());
  RefreshStates();
  LoadMember(CurRow());
}

void TKyxCreationalWizardForm::ResetAllMembers() {
  for (int i = 0; i < FMembers->Items().Count(); ++i)
    for (int s = 0; s < 4; ++s) SetSubItem(FMembers->Items().Item(i), s, QString());
  RefreshStates();
  LoadMember(CurRow());
}

// Row order is the statement order that AssignWizardData stores, so moving a row changes the
// result and not just the display.
void TKyxCreationalWizardForm::MoveUp() {
  TListItem* row = CurRow();
  if (!row || row->Index() == 0) return;
  MoveCurrentTo(row->Index() - 1);
}

void TKyxCreationalWizardForm::MoveDown() {
  TListItem* row = CurRow();
  if (!row || row->Index() >= FMembers->Items().Count() - 1) return;
  MoveCurrentTo(row->Index() + 1);
}

// Target is the index the row has after the move. Indexes outside the list and the row's own index
// are ignored, so a drop can pass its row unchecked.
void TKyxCreationalWizardForm::MoveCurrentTo(int Target) {
  TListItem* row = CurRow();
  if (!row || Target < 0 || Target >= FMembers->Items().Count() || Target == row->Index()) return;
  const int source = row->Index();
  // Moving can disturb the selection, so its handler is silenced and the edits are reloaded once
  // at the end.
  ++FLockCnt;
  // MoveItem inserts before the target: moving down goes one further.
  FMembers->MoveItem(source, Target > source ? Target + 1 : Target);
  --FLockCnt;
  // The current row is asked for again after the move instead of reusing the pointer taken before
  // it.
  if (TListItem* moved = CurRow()) moved->MakeVisible();
  RefreshStates();
  LoadMember(CurRow());
  UpdateActions();
}

void TKyxCreationalWizardForm::RemoveFromList() {
  // Copied before anything is deleted, because each deletion changes the selection being walked.
  const QList<TListItem*> rows = SelectedRows();
  ++FLockCnt;
  for (int i = int(rows.size()) - 1; i >= 0; --i) {
    TListItem* row = rows[i];
    // Written straight to the member: its row is about to go, so AssignWizardData will not reach
    // it. The order mark records the removal, and the emptied codes and name leave nothing to
    // generate for it.
    if (TCreationalWizardMember* member = RowMember(row)) {
      member->SetOrder(KRemovedOrder);
      member->SetConstructorCode(QString());
      member->SetDestructorCode(QString());
      member->SetParamName(QString());
    }
    row->Delete();
  }
  --FLockCnt;
  LoadMember(CurRow());
  UpdateActions();
}

// Derives the enabled states from the current row and the two targets. It has to be called after
// changes of the selection, the targets, the row positions or the number of rows.
void TKyxCreationalWizardForm::UpdateActions() {
  TListItem* row = CurRow();
  const bool constructor = FSelConstructor->currentIndex() > 0 && row;
  FActComposition->setEnabled(constructor);
  FActAggregate->setEnabled(constructor);
  FActDefaultValue->setEnabled(constructor);
  FActOwned->setEnabled(FSelDestructor->currentIndex() > 0 && row);
  FActReset->setEnabled(row != nullptr);
  FActMoveUp->setEnabled(row && row->Index() > 0);
  FActMoveDown->setEnabled(row && row->Index() < FMembers->Items().Count() - 1);
  // Usable without a current row or target: the default values pick a constructor through
  // EnsureConstructor, and resetting or removing simply finds no rows to work on.
  FActAllDefaultValues->setEnabled(true);
  FActResetAll->setEnabled(true);
  FActRemove->setEnabled(true);
}

// --- closing and the result ---------------------------------------------------------------------

void TKyxCreationalWizardForm::CheckClose() {
  // Raises an exception if the rows cannot be applied to the chosen constructor; it changes
  // nothing itself. No target means there is no signature to check here.
  const TMethodItem* target = TargetConstructor();
  // Added parameters are allowed only for a real constructor with static binding. If a target
  // breaks both rules, the message about designer methods wins; a target that breaks either is
  // still accepted as long as no row has a parameter name.
  if (target && (target->MethodKind() != mkConstructor || target->BindingKind() != bkStatic)) {
    for (int i = 0; i < FMembers->Items().Count(); ++i) {
      if (SubItem(FMembers->Items().Item(i), rfParamName).isEmpty()) continue;
      throw EKvToolsException(QString::fromLatin1(target->MethodKind() != mkConstructor ? SDesignerCtorParams
                                                                                          : SVirtualCtorParams));
    }
  }
  // Two parameters of one name would not compile.
  QStringList names;
  for (int i = 0; i < FMembers->Items().Count(); ++i) {
    const QString name = SubItem(FMembers->Items().Item(i), rfParamName);
    if (name.isEmpty()) continue;
    // Commands propose unique names, but typed ones can still collide. Case is ignored, as in
    // Pascal identifiers: AList and alist count as the same name.
    if (names.contains(name, Qt::CaseInsensitive))
      throw EKvToolsException(QString::fromLatin1(SDuplicateCtorParam).arg(name));
    names << name;
  }
}

// Copies the targets and row texts into the wizard data; to be called once the dialog was closed
// with OK. Until then the edited texts live in the rows alone.
void TKyxCreationalWizardForm::AssignWizardData() {
  if (!FWizardData) return;
  FWizardData->SetTargetConstructor(TargetConstructor());
  FWizardData->SetTargetDestructor(TargetDestructor());
  for (int i = 0; i < FMembers->Items().Count(); ++i) {
    TListItem* row = FMembers->Items().Item(i);
    TCreationalWizardMember* member = RowMember(row);
    if (!member) continue;
    member->SetConstructorCode(SubItem(row, rfConstruction));
    member->SetDestructorCode(SubItem(row, rfDestruction));
    member->SetParamName(SubItem(row, rfParamName));
    member->SetParamSpecifier(StrToParamSpecifier(SubItem(row, rfParamSpec)));
    // The position in the list becomes the order. Rows moved to B, A give B order 0 and A order 1;
    // removed members have no row and keep the mark set by RemoveFromList.
    member->SetOrder(i);
  }
  // Sorting waits until all rows have their order, since the data would otherwise be arranged by a
  // mix of old and new values.
  FWizardData->SortOnOrder();
}

// --- form state ---------------------------------------------------------------------------------

QString TKyxCreationalWizardForm::CustomFormState() const {
  // One line per column in the form name=value; with the creation widths this gives Column_0=100,
  // Column_1=200 and Column_2=200. SetCustomFormState reads the same keys.
  QStringList lines;
  for (int i = 0; i < FMembers->Columns().Count(); ++i)
    lines << QStringLiteral("Column_%1=%2").arg(i).arg(FMembers->Columns()[i]->Width());
  return lines.join(QStringLiteral("\r\n"));
}

void TKyxCreationalWizardForm::SetCustomFormState(const QString& Value) {
  TStringList lines;
  lines.SetText(Value);
  // Walks the existing columns and not the stored lines, so surplus lines are ignored. A missing,
  // non-numeric or negative width leaves the column as it is, while 0 is accepted.
  for (int i = 0; i < FMembers->Columns().Count(); ++i) {
    int width = 0;
    if (TryStrToInt(lines.Values(QStringLiteral("Column_%1").arg(i)), width) && width >= 0)
      FMembers->Columns()[i]->SetWidth(width);
  }
}

// --- values -------------------------------------------------------------------------------------

QString TKyxCreationalWizardForm::ConstructorCode() const { return FEdtConstructorCode->text(); }
QString TKyxCreationalWizardForm::DestructorCode() const { return FEdtDestructorCode->text(); }
QString TKyxCreationalWizardForm::ParamName() const { return FEdtParamName->text(); }
TParamSpecifier TKyxCreationalWizardForm::ParamSpec() const { return GetParamSpecifier(FSelParamSpec); }
// Like the other value getters, this reads the edits and so describes the current row, not the
// whole list.
bool TKyxCreationalWizardForm::ConstructorParam() const { return FChkConstructorParam->isChecked(); }
TCreationalWizardMember* TKyxCreationalWizardForm::CurMember() const { return RowMember(CurRow()); }
// Callers take a null result to mean that no target is chosen.
TMethodItem* TKyxCreationalWizardForm::TargetConstructor() const { return CreationalComboMethod(FSelConstructor); }
TMethodItem* TKyxCreationalWizardForm::TargetDestructor() const { return CreationalComboMethod(FSelDestructor); }

// A row is marked as soon as it has a parameter name or code for either side. The specifier does
// not count, as it has no meaning without a name. The bold font and the state picture both depend
// on this test.
bool TKyxCreationalWizardForm::RowMarked(const TListItem* Row) {
  return Row && (!SubItem(Row, rfParamName).isEmpty() || !SubItem(Row, rfConstruction).isEmpty() ||
                 !SubItem(Row, rfDestruction).isEmpty());
}

// To be called after any change of row texts, because SetSubItem does not touch the state picture.
void TKyxCreationalWizardForm::RefreshStates() {
  for (int i = 0; i < FMembers->Items().Count(); ++i) {
    TListItem* row = FMembers->Items().Item(i);
    row->SetStateIndex(RowMarked(row) ? FImgIncluded : FImgExcluded);
  }
  FMembers->UpdateItems();
}

TListItem* TKyxCreationalWizardForm::CurRow() const { return FMembers->Selected(); }

// Collected from top to bottom, regardless of the order in which the rows were selected; numbered
// parameter names therefore follow the list order.
QList<TListItem*> TKyxCreationalWizardForm::SelectedRows() const {
  QList<TListItem*> rows;
  for (int i = 0; i < FMembers->Items().Count(); ++i)
    if (FMembers->Items().Item(i)->Selected()) rows << FMembers->Items().Item(i);
  return rows;
}

// Undoes the SetData of LoadWizardData; the row does not own the member.
TCreationalWizardMember* TKyxCreationalWizardForm::RowMember(const TListItem* Row) const {
  return Row ? static_cast<TCreationalWizardMember*>(Row->Data()) : nullptr;
}

// The name comes from the code preferences of the class's language and may already be in use, so
// callers pass it on to UniqueParamName.
QString TKyxCreationalWizardForm::FieldParamName(const TCreationalWizardMember* Member) const {
  return Preferences(FLanguageKind)->FieldParamName(Member->Name());
}

// Returns the name itself if it is free, otherwise the name with the first free number: with AList
// and AList1 taken, the result is AList2. Rows are compared without regard to case, matching
// CheckClose, and Except is skipped. The search ends because the list has finitely many rows.
QString TKyxCreationalWizardForm::UniqueParamName(const QString& Name, const TListItem* Except) const {
  const auto taken = [&](const QString& Candidate) {
    for (int i = 0; i < FMembers->Items().Count(); ++i) {
      const TListItem* row = FMembers->Items().Item(i);
      if (row != Except && SubItem(row, rfParamName).compare(Candidate, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
  };
  if (!taken(Name)) return Name;
  for (int n = 1;; ++n) {
    const QString candidate = Name + QString::number(n);
    if (!taken(candidate)) return candidate;
  }
}

// Only Pascal has rules; other languages get no code from them.
QString TKyxCreationalWizardForm::ConstructionRule(const TCreationalWizardMember* Member) const {
  if (FLanguageKind != lanPascal) return QString();
  return TKyxCreationalWizard::MemberConstructionCode(FLanguageKind, Member->Name(), Member->TypeName());
}

QString TKyxCreationalWizardForm::DestructionRule(const TCreationalWizardMember* Member) const {
  if (FLanguageKind != lanPascal) return QString();
  return TKyxCreationalWizard::MemberDestructionCode(FLanguageKind, Member->Name(), Member->TypeName());
}

QString TKyxCreationalWizardForm::DefaultValueRule(const TCreationalWizardMember* Member) const {
  if (FLanguageKind != lanPascal) return QString();
  return TKyxCreationalWizard::MemberDefaultValueCode(FLanguageKind, Member->Name(), Member->TypeName());
}

TParamSpecifier TKyxCreationalWizardForm::ModifierRule(const TCreationalWizardMember* Member) const {
  // Other languages pass the parameter by value, the same specifier that LoadMember shows for a
  // row without construction.
  if (FLanguageKind != lanPascal) return psValue;
  return TKyxCreationalWizard::MemberParamModifier(FLanguageKind, Member->TypeName());
}

// --- dragging inside the list -------------------------------------------------------------------

bool TKyxCreationalWizardForm::eventFilter(QObject* Watched, QEvent* Event) {
  // Takes over dragging on the list's viewport, so that a drop runs MoveCurrentTo with its
  // bookkeeping instead of the view's own item move.
  if (Watched == FMembers->View()->viewport()) {
    if (Event->type() == QEvent::DragEnter || Event->type() == QEvent::DragMove) {
      // Valid for both event types, because QDragEnterEvent derives from QDragMoveEvent.
      auto* drag = static_cast<QDragMoveEvent*>(Event);
      const QPoint at = drag->position().toPoint();
      const QModelIndex index = FMembers->View()->indexAt(at);
      const TListItem* current = CurRow();
      // Accepts a drag that started in this list and points at a row other than the current one;
      // over empty space or foreign drags the move is refused.
      const bool accept = drag->source() == FMembers->View() && index.isValid() && current &&
                          index.row() != current->Index();
      if (accept)
        drag->acceptProposedAction();
      else if (Event->type() == QEvent::DragMove)
        drag->ignore();
      else
        drag->acceptProposedAction();  // entering: the moves decide
      return true;
    }
    if (Event->type() == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(Event);
      const QModelIndex index = FMembers->View()->indexAt(drop->position().toPoint());
      // The index of the row under the pointer becomes the new position of the current row. Below
      // the last row the index is invalid and nothing moves.
      if (drop->source() == FMembers->View() && index.isValid()) GuardedCall([&] { MoveCurrentTo(index.row()); });
      // The row has already been moved. Reporting a move action would make the source view remove
      // the dragged row after the drop, so the drop is accepted with no action.
      drop->setDropAction(Qt::IgnoreAction);
      drop->accept();
      return true;
    }
  }
  return TWizardDialog::eventFilter(Watched, Event);
}

// --- the editor ---------------------------------------------------------------------------------

TCreationalWizardEditor::TCreationalWizardEditor(TEditable* Part)
    : TKvEditor(Part), FData(dynamic_cast<TCreationalWizardData*>(Part)) {
  // The cast gives null for a part of another type and for a null part alike. Raising here
  // guarantees that Execute has data to work on.
  if (!FData) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
}

uint16_t TCreationalWizardEditor::EditorType() { return etCreationalWizardData; }

// True tells the caller that the user confirmed and the wizard data was updated; after Cancel it
// is false.
bool TCreationalWizardEditor::Execute() { return TKyxCreationalWizardForm::Execute(FData); }

// Makes the dialog reachable through the editor factory. Without a factory this does nothing, so
// the factory has to exist before this runs.
void InitializeCreationalWizardForm() {
  if (EditorFactory) EditorFactory->RegisterEditors({EditorClassOf<TCreationalWizardEditor>()});
}

// Must name the same editor class as the registration. The factory may already be gone at
// shutdown, hence the test.
void FinalizeCreationalWizardForm() {
  if (EditorFactory) EditorFactory->UnregisterEditors({EditorClassOf<TCreationalWizardEditor>()});
}

}  // namespace kyx
