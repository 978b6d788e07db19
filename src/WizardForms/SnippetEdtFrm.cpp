/*
 * Edits a tree of surround templates and folders, shown as an indented list beside the fields of
 * the current node. FCurrent is the node in the fields and FModified says that they differ from
 * it. Before another node is shown or the tree is changed by adding, moving or dropping,
 * SaveSnippet checks the fields and writes them into the node, and it throws if they are not
 * acceptable. FFillLock and FListLock keep the program's own changes from passing for the user's.
 * All edits stay in the form's store until Commit saves it after OK.
 */
#include "WizardForms/SnippetEdtFrm.h"

#include "Controls/ASListView.h"
#include "Controls/KindBtns.h"
#include "Engine/MacroExp.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"
#include "Wizards/SurroundHandler.h"
#include "World/AppExceptions.h"
#include "World/DataTyp.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace kyx {

namespace {

// Marks a drag as a row of this list; the data is the row number in decimal digits.
const QString SRowMime = QStringLiteral("application/x-kyx-template-row");
const QString SNoPrefixPostfix = QStringLiteral("No prefix or postfix snippet code defined");
const QString SIndentMustBe0 = QStringLiteral("Indent must be 0 for single line template");
const QString SMultipleLines = QStringLiteral("Multiple snippet lines not allowed in single line template");
const QString SEmptyName = QStringLiteral("Empty snippet name not allowed");
const QString SNoMemoFocused = QStringLiteral("No memo focused to insert text into");
const QString SPredefinedMacro = QStringLiteral("\"%1\" is a predefined macro\nand cannot be redeclared.");
const QString SInvalidMacro =
    QStringLiteral("\"%1\" is not a valid macro identifier name\nMacro names can only contain letters and numbers.");
// The indent combo's entries start at this indent value.
constexpr int FirstIndent = -2;
// The position of an indent is its value minus FirstIndent: -2 is entry 0, 0 is entry 2, and 5 is
// entry 7.
constexpr int IndentZeroEntry = 0 - FirstIndent;

// Execute takes no arguments, so the handler drops the sender the action passes. It is moved into
// the handler, which keeps it for the action's life.
TCustomAction* NewAction(TActionList* List, const char* Name, const QString& Caption, const QString& Hint,
                         TShortCut Key, std::function<void()> Execute) {
  auto* action = new TAction(List);
  action->setObjectName(QString::fromLatin1(Name));
  action->SetCaption(Caption);
  action->SetHint(Hint);
  action->SetShortCut(Key);
  action->OnExecute = [Execute = std::move(Execute)](TObject*) { Execute(); };
  return action;
}

// A push button that shows and runs an action.
QPushButton* ActionButton(TCustomAction* Action, QWidget* Parent) {
  auto* button = new QPushButton(Action->Caption(), Parent);
  button->setObjectName(Action->objectName() + QStringLiteral("Btn"));
  button->setToolTip(Action->Hint());
  button->setAutoDefault(false);
  button->setEnabled(Action->isEnabled());
  QObject::connect(button, &QPushButton::clicked, Action, [Action] { Action->trigger(); });
  // Only the enabled state is followed later; caption and hint are copied once. With the button as
  // the connection's context, the connection ends when the button is destroyed.
  QObject::connect(Action, &QAction::changed, button, [button, Action] { button->setEnabled(Action->isEnabled()); });
  return button;
}

QComboBox* NewList(QWidget* Parent, const char* Name, const QStringList& Items) {
  auto* combo = new QComboBox(Parent);
  combo->setObjectName(QString::fromLatin1(Name));
  combo->addItems(Items);
  return combo;
}

QLabel* NewLink(QWidget* Parent, const char* Name, const QString& Html, const QString& Hint) {
  auto* link = new QLabel(Html, Parent);
  link->setObjectName(QString::fromLatin1(Name));
  link->setTextFormat(Qt::RichText);
  link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  // A click must not take the focus from the memo: FocusChanged would forget the memo, and
  // InsertText would have no place to write to.
  link->setFocusPolicy(Qt::NoFocus);
  link->setToolTip(Hint);
  return link;
}

QToolButton* NewImageButton(QWidget* Parent, const char* Name, const QString& Hint) {
  auto* button = new QToolButton(Parent);
  button->setObjectName(QString::fromLatin1(Name));
  button->setToolTip(Hint);
  // Without focus for the same reason as the links: the memo has to stay the focused one.
  button->setFocusPolicy(Qt::NoFocus);
  button->setAutoRaise(true);
  return button;
}

// Qt counts one block even in an empty document, so that case is answered with 0. "a" gives 1, and
// "a" followed by a line break gives 2.
int LineCount(const QPlainTextEdit* Memo) {
  return Memo->document()->isEmpty() ? 0 : Memo->document()->blockCount();
}

// Templates keep their lines with CR LF while the memo uses LF; SetMemoText does the opposite. A
// stored single LF therefore becomes CR LF once an edited template is written back.
QString MemoText(const QPlainTextEdit* Memo) {
  QString text = Memo->toPlainText();
  text.replace(u'\n', QStringLiteral("\r\n"));
  return text;
}

void SetMemoText(QPlainTextEdit* Memo, QString Text) {
  Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Memo->setPlainText(Text);
}

// Counts the steps up to the root: the root has depth 0, its children 1. The list uses this as the
// indent of the row.
int Depth(const TEmbraceSnippetNode* Node) {
  int depth = 0;
  for (const TEmbraceSnippetNode* parent = Node->Parent(); parent; parent = parent->Parent()) ++depth;
  return depth;
}

// An error with OK (ask again) and Cancel (stop) on the message bus; whether OK was chosen.
bool ErrorOKCancel(const QString& Text) {
  TQuestion question;
  question.DlgType = mtError;
  question.Buttons = TMsgDlgButtons{mbOK, mbCancel};
  return TQuestionDialogMessage::Execute(nullptr, Text, question).ModalResult == mrOk;
}

}  // namespace

// BuildControls has to come first, as everything after it uses the controls and the action list it
// makes. There is no store yet, so the methods called here must cope with a null FStore and a null
// FCurrent.
TKvSnippetEditorForm::TKvSnippetEditorForm(QWidget* AOwner) : TWizardDialog(AOwner), FModalState(this) {
  BuildControls();
  FActionState.SetActionList(FActionList);
  setMinimumSize(560, 420);
  RestorePlacement(700, 480);
  FRecentSpin->setValue(SurroundRecentCount());
  ClearEditor();
  UpdateControlStates();
  UpdateActions();
  UpdateInsertStates();
  connect(qApp, &QApplication::focusChanged, this, GuardedSlot([this](QWidget*, QWidget* Now) { FocusChanged(Now); }));
}

TKvSnippetEditorForm::~TKvSnippetEditorForm() {
  // The list's rows go with the list, after this form's part is gone: no more events.
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
  disconnect(FList->SelectionModel(), nullptr, this, nullptr);
  FList->OnEditing = nullptr;
  FList->OnEdited = nullptr;
  FList->OnCancelEdit = nullptr;
  FList->ReportView()->viewport()->removeEventFilter(this);
}

// Makes all controls, lays them out and connects them last, so filling the combos here does not
// reach the change handlers.
void TKvSnippetEditorForm::BuildControls() {
  setWindowTitle(QStringLiteral("Surround Templates editor"));
  FList = new TAutoScrollListView(this);
  FList->setObjectName(QStringLiteral("NodeList"));
  FList->SetViewStyle(vsReport);
  FList->SetRowSelect(true);
  FList->SetMultiSelect(false);
  FList->SetHideSelection(false);
  TListColumn* name = FList->Columns().Add();
  name->SetCaption(QStringLiteral("Template"));
  name->SetWidth(165);
  TListColumn* language = FList->Columns().Add();
  language->SetCaption(QStringLiteral("Language"));
  language->SetWidth(125);

  FActionList = new TActionList(this);
  FAddAction = NewAction(FActionList, "AddAction", QStringLiteral("&Add"), QStringLiteral("Add Snippet"),
                         ShortCut(VK_INSERT, {}), [this] { AddTemplate(); });
  FAddFolderAction = NewAction(FActionList, "AddFolderAction", QStringLiteral("Add &Folder"),
                               QStringLiteral("Add Folder"), ShortCut(VK_INSERT, TShiftState{ssCtrl}),
                               [this] { AddFolder(); });
  FRenameAction = NewAction(FActionList, "RenameAction", QStringLiteral("&Rename"), QStringLiteral("Rename Snippet"),
                            ShortCut(VK_F2, {}), [this] { RenameNode(); });
  FDeleteAction = NewAction(FActionList, "DeleteAction", QStringLiteral("&Delete"), QStringLiteral("Delete Snippet"),
                            ShortCut(VK_DELETE, TShiftState{ssCtrl}), [this] { DeleteNode(); });
  FMoveUpAction = NewAction(FActionList, "MoveUpAction", QStringLiteral("Move &Up"), QStringLiteral("Move Up"),
                            ShortCut(VK_UP, TShiftState{ssCtrl}), [this] { MoveNode(-1); });
  FMoveDownAction = NewAction(FActionList, "MoveDownAction", QStringLiteral("&Move Down"), QStringLiteral("Move Down"),
                              ShortCut(VK_DOWN, TShiftState{ssCtrl}), [this] { MoveNode(1); });

  FPrefixMemo = new QPlainTextEdit(this);
  FPrefixMemo->setObjectName(QStringLiteral("PrefixMemo"));
  FSuffixMemo = new QPlainTextEdit(this);
  FSuffixMemo->setObjectName(QStringLiteral("SuffixMemo"));
  for (QPlainTextEdit* memo : {FPrefixMemo, FSuffixMemo}) {
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab leaves the memo instead of typing a tab character.
    memo->setTabChangesFocus(true);
  }
  FPrefixLabel = new QLabel(QStringLiteral("&Prefix Code"), this);
  FPrefixLabel->setObjectName(QStringLiteral("PrefixLabel"));
  FPrefixLabel->setBuddy(FPrefixMemo);
  FSuffixLabel = new QLabel(QStringLiteral("Suffi&x Code"), this);
  FSuffixLabel->setBuddy(FSuffixMemo);
  // The entries must stay in step with FirstIndent: the first is -2, the second -1, then 0 to 5.
  // Position and indent are converted by adding or subtracting that constant.
  FIndentCombo = NewList(this, "IndentCombo",
                         {QStringLiteral("start of line"), QStringLiteral("unindent templates"), QStringLiteral("0"),
                          QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                          QStringLiteral("5")});
  // Position 1 must remain Pascal; ShowNode and LanguageOfEntry rely on that number.
  FLanguageCombo =
      NewList(this, "LanguageCombo", {QStringLiteral("All languages"), QStringLiteral("Pascal"), QStringLiteral("C#")});
  // The entries stand in the order of the style values, because the position is cast to
  // TSurroundTemplateStyle and back.
  FStyleCombo = NewList(this, "StyleCombo",
                        {QStringLiteral("Default"), QStringLiteral("Single Line"), QStringLiteral("Multi Line")});
  FWordSelectBox = new QCheckBox(QStringLiteral("Auto Select &Token"), this);
  FWordSelectBox->setObjectName(QStringLiteral("WordSelectBox"));
  FCorrectQuotesBox = new QCheckBox(QStringLiteral("&Convert source to string"), this);
  FCorrectQuotesBox->setObjectName(QStringLiteral("CorrectQuotesBox"));
  FSelectEntityBox = new QCheckBox(QStringLiteral("Select method &body"), this);
  FSelectEntityBox->setObjectName(QStringLiteral("SelectEntityBox"));
  FMacroLink = NewLink(this, "MacroLink", QStringLiteral("<a href=\"macro\">Insert Macro &lt;! !&gt;</a>"),
                       QStringLiteral("Insert Macro"));
  FCursorLink = NewLink(this, "CursorLink", QStringLiteral("<a href=\"cursor\">Insert Cursor &gt;|&lt;</a>"),
                        QStringLiteral("Insert cursor position tag"));
  FMacroButton = NewImageButton(this, "MacroButton", QStringLiteral("Insert Macro"));
  FCursorButton = NewImageButton(this, "CursorButton", QStringLiteral("Insert cursor position tag"));
  FMacroMenu = new QMenu(this);
  FMacroMenu->setObjectName(QStringLiteral("MacroMenu"));
  FRecentSpin = new QSpinBox(this);
  FRecentSpin->setObjectName(QStringLiteral("RecentSpin"));
  FRecentSpin->setRange(0, 9);
  auto* recentLabel = new QLabel(QStringLiteral("S&how recently used templates"), this);
  recentLabel->setBuddy(FRecentSpin);
  auto* indentLabel = new QLabel(QStringLiteral("&Indent"), this);
  indentLabel->setBuddy(FIndentCombo);
  auto* languageLabel = new QLabel(QStringLiteral("&Language"), this);
  languageLabel->setBuddy(FLanguageCombo);
  auto* styleLabel = new QLabel(QStringLiteral("Template &style"), this);
  styleLabel->setBuddy(FStyleCombo);

  // Layout: the list with its buttons on the left, the template's fields on the right.
  auto* actionButtons = new QGridLayout;
  actionButtons->addWidget(ActionButton(FAddAction, this), 0, 0);
  actionButtons->addWidget(ActionButton(FAddFolderAction, this), 0, 1);
  actionButtons->addWidget(ActionButton(FRenameAction, this), 0, 2);
  actionButtons->addWidget(ActionButton(FDeleteAction, this), 1, 0);
  actionButtons->addWidget(ActionButton(FMoveUpAction, this), 1, 1);
  actionButtons->addWidget(ActionButton(FMoveDownAction, this), 1, 2);
  auto* left = new QVBoxLayout;
  left->addWidget(FList, 1);
  left->addLayout(actionButtons);

  auto* options = new QGridLayout;
  options->addWidget(indentLabel, 0, 0);
  options->addWidget(FIndentCombo, 0, 1);
  options->addWidget(languageLabel, 1, 0);
  options->addWidget(FLanguageCombo, 1, 1);
  options->addWidget(styleLabel, 2, 0);
  options->addWidget(FStyleCombo, 2, 1);
  auto* boxes = new QVBoxLayout;
  boxes->addWidget(FWordSelectBox);
  boxes->addWidget(FCorrectQuotesBox);
  boxes->addWidget(FSelectEntityBox);
  boxes->addStretch(1);
  auto* optionRow = new QHBoxLayout;
  optionRow->addLayout(options);
  optionRow->addLayout(boxes, 1);
  auto* links = new QHBoxLayout;
  links->addWidget(FMacroButton);
  links->addWidget(FMacroLink);
  links->addSpacing(12);
  links->addWidget(FCursorButton);
  links->addWidget(FCursorLink);
  links->addStretch(1);
  auto* right = new QVBoxLayout;
  right->addWidget(FPrefixLabel);
  right->addWidget(FPrefixMemo, 1);
  right->addWidget(FSuffixLabel);
  right->addWidget(FSuffixMemo, 1);
  right->addLayout(links);
  right->addLayout(optionRow);

  auto* main = new QHBoxLayout;
  main->addLayout(left, 1);
  main->addLayout(right, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(recentLabel);
  bottom->addWidget(FRecentSpin);
  bottom->addStretch(1);
  bottom->addWidget(OKBtn());
  bottom->addWidget(CancelBtn());
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(main, 1);
  layout->addLayout(bottom);

  // Events.
  for (QPlainTextEdit* memo : {FPrefixMemo, FSuffixMemo})
    connect(memo, &QPlainTextEdit::textChanged, this, GuardedSlot([this] { ControlChanged(); }));
  for (QComboBox* combo : {FIndentCombo, FLanguageCombo})
    connect(combo, &QComboBox::currentIndexChanged, this, GuardedSlot([this](int) { ControlChanged(); }));
  // The order matters: the change is noted first, and UpdateControlStates may then reset the
  // indent and clear boxes under the fill lock, where it would not count as an edit. The note
  // already made ensures that those resets are stored too.
  connect(FStyleCombo, &QComboBox::currentIndexChanged, this, GuardedSlot([this](int) {
            ControlChanged();
            UpdateControlStates();
          }));
  for (QCheckBox* box : {FWordSelectBox, FCorrectQuotesBox, FSelectEntityBox})
    connect(box, &QCheckBox::toggled, this, GuardedSlot([this](bool) { ControlChanged(); }));
  connect(FMacroLink, &QLabel::linkActivated, this, GuardedSlot([this](const QString&) {
            InsertText(QStringLiteral("<! !>"));
          }));
  connect(FCursorLink, &QLabel::linkActivated, this, GuardedSlot([this](const QString&) {
            InsertText(QStringLiteral(">|<"));
          }));
  connect(FCursorButton, &QToolButton::clicked, this, GuardedSlot([this] { InsertText(QStringLiteral(">|<")); }));
  // The image button beside the macro link drops the macro menu down.
  FMacroButton->setMenu(FMacroMenu);
  FMacroButton->setPopupMode(QToolButton::InstantPopup);

  connect(FList->SelectionModel(), &QItemSelectionModel::currentChanged, this, GuardedSlot([this] { RowChanged(); }));
  FList->OnEditing = [this](TObject*, TListItem* Item, bool& AllowEdit) {
    // Row 0 is the store's root, whose name cannot be edited. The editing mode starts only when
    // the edit is allowed, since a refused one would have no end event to leave it again.
    AllowEdit = Item && Item->Index() > 0;
    if (AllowEdit) SetInplaceEditing(true);
  };
  // S goes both ways: what it holds on return is the text the row shows. A name is written to the
  // node directly, without going through FModified and SaveSnippet.
  FList->OnEdited = [this](TObject*, TListItem* Item, QString& S) {
    auto* node = static_cast<TEmbraceSnippetNode*>(Item->Data());
    S = S.trimmed();
    // The guarded call does not pass the exception on, so this flag tells whether the name was
    // taken. If not, S gets the old name back, and the row and the node agree again.
    bool renamed = false;
    GuardedCall([&] {
      if (S.isEmpty()) throw EKvToolsException(SEmptyName);
      node->SetName(S);
      renamed = true;
    });
    if (!renamed) S = node->Name();
    SetInplaceEditing(false);
  };
  FList->OnCancelEdit = [this](TObject*) { SetInplaceEditing(false); };

  // Drag and drop of rows within the list.
  QAbstractItemView* view = FList->ReportView();
  // In Qt's item views the mouse and drop events arrive at the viewport and not at the view, so
  // both drops and the filter are set there.
  view->viewport()->setAcceptDrops(true);
  view->viewport()->installEventFilter(this);
}

void TKvSnippetEditorForm::InitImages() {
  TCustomImageList* images = GetImageList(16);
  FList->SetSmallImages(images);
  if (!images) return;
  FImgFolder = LoadImage(images, QStringLiteral("Unit-Folder"));
  FImgTemplate = LoadImage(images, QStringLiteral("Surround with"));
  FMacroButton->setIcon(images->Icon(FImgTemplate));
  FCursorButton->setIcon(images->Icon(FImgTemplate));
  // Rows already in the list were given the image numbers known when they were added, so they are
  // set again with the loaded ones.
  for (int i = 0; i < FList->Items().Count(); ++i) {
    TListItem* item = FList->Items()[i];
    item->SetImageIndex(dynamic_cast<TEmbraceSnippet*>(static_cast<TEmbraceSnippetNode*>(item->Data())) ? FImgTemplate
                                                                                                          : FImgFolder);
  }
}

// On Cancel nothing is saved: the changed nodes belong to the form's own store and go away with
// it.
bool TKvSnippetEditorForm::Execute(TSurroundStoreKind Kind) {
  std::unique_ptr<TKvSnippetEditorForm> form(TBaseForm::Create<TKvSnippetEditorForm>());
  form->SetStoreKind(Kind);
  if (form->exec() != mrOk) return false;
  form->Commit();
  return true;
}

void TKvSnippetEditorForm::SetStoreKind(TSurroundStoreKind Kind) {
  // The rows and FCurrent are bare pointers into the store; replacing it would leave them pointing
  // to freed nodes.
  KYX_ASSERT(!FStore, "The template editor's store is set once");
  FStore = std::make_unique<TEmbraceSnippetsStore>(Kind);
  setWindowTitle(QStringLiteral("Edit %1").arg(FStore->Description()));
  FCurrent = nullptr;
  FModified = false;
  if (Kind == sskAttributes) {
    // The prefix memo takes the suffix memo's room.
    FSuffixLabel->hide();
    FSuffixMemo->hide();
    FPrefixLabel->setText(QStringLiteral("Attribute code"));
  }
  // The fields are cleared while FCurrent is null, then the list is filled. No row is chosen yet,
  // so the template fields stay disabled until the user picks a template.
  ClearEditor();
  ReloadList();
  BuildMacroMenu();
  UpdateControlStates();
  UpdateActions();
}

// Saves what the nodes hold, not what the fields show; edits still in the fields must have gone
// through SaveSnippet before, which CheckClose sees to. SetStoreKind must have been called, as
// FStore is used unchecked.
void TKvSnippetEditorForm::Commit() {
  FStore->SaveSnippets();
  JarnexOptions()->SetSurroundMRUSize(std::clamp(FRecentSpin->value(), 0, 9));
}

// The predefined names come from the store, so the menu can be built only after that exists. A
// name such as "abc" is inserted as "<!abc!>".
void TKvSnippetEditorForm::BuildMacroMenu() {
  FMacroMenu->clear();
  const TStringList* macros = FStore->PredefinedMacros();
  for (int i = 0; i < macros->Count(); ++i) {
    const QString name = macros->Strings(i);
    QAction* item = FMacroMenu->addAction(name);
    item->setData(name);
    connect(item, &QAction::triggered, this,
            GuardedSlot([this, name] { InsertText(QStringLiteral("<!%1!>").arg(name)); }));
  }
  FMacroMenu->addSeparator();
  QAction* custom = FMacroMenu->addAction(QStringLiteral("Custom Macro"));
  custom->setObjectName(QStringLiteral("CustomMacroItem"));
  connect(custom, &QAction::triggered, this, GuardedSlot([this] { InsertCustomMacro(); }));
  FMacroMenu->addSeparator();
  // No handler is connected: choosing it just closes the menu.
  FMacroMenu->addAction(QStringLiteral("Cancel"));
  UpdateInsertStates();
}

// --- the list ---------------------------------------------------------------------------------

void TKvSnippetEditorForm::ReloadList() {
  // A rebuild asked for while the list is being changed is dropped, and so is one before the store
  // exists.
  if (FListLock > 0 || !FStore) return;
  // Clearing and selecting rows moves the current row; the lock keeps RowChanged from taking that
  // for the user's choice and switching the node.
  ++FListLock;
  FList->Items().BeginUpdate();
  FList->Items().Clear();
  // Each node is added before its children, so the rows follow the tree from top to bottom and row
  // 0 is the root. Renaming and dragging depend on that. It is a std::function because it has to
  // call itself.
  std::function<void(TEmbraceSnippetNode*)> add = [&](TEmbraceSnippetNode* Node) {
    TListItem* item = FList->Items().Add();
    auto* snippet = dynamic_cast<TEmbraceSnippet*>(Node);
    item->SetCaption(Node->Name());
    item->SetIndent(Depth(Node));
    // The row borrows the node. After a node is deleted the list must be rebuilt before a row's
    // data is read again.
    item->SetData(Node);
    item->SetImageIndex(snippet ? FImgTemplate : FImgFolder);
    item->SubItems().Add(snippet ? SourceLanguageName(snippet->Language()) : QString());
    for (int i = 0; i < Node->Count(); ++i) add(Node->Children(i));
  };
  add(FStore->Root());
  FList->Items().EndUpdate();
  // The selection is found again through the node, because its row number may have changed. A null
  // FCurrent gives -1 and leaves no row chosen.
  const int row = NodeRow(FCurrent);
  if (row >= 0) {
    FList->SetItemIndex(row);
    FList->Items()[row]->MakeVisible();
  }
  --FListLock;
  // RowChanged did nothing under the lock, so the actions are brought up to date here.
  UpdateActions();
}

// Gives null for a row outside the list, including the -1 that comes from a point below the last
// row; CanDrop counts on that.
TEmbraceSnippetNode* TKvSnippetEditorForm::RowNode(int Row) const {
  if (Row < 0 || Row >= FList->Items().Count()) return nullptr;
  return static_cast<TEmbraceSnippetNode*>(FList->Items()[Row]->Data());
}

// Searches row by row and gives -1 for null or for a node not listed yet, such as one just
// created.
int TKvSnippetEditorForm::NodeRow(const TEmbraceSnippetNode* Node) const {
  if (!Node) return -1;
  for (int i = 0; i < FList->Items().Count(); ++i)
    if (FList->Items()[i]->Data() == Node) return i;
  return -1;
}

// Moves the selection without switching the node. RowChanged uses it to go back to the row of the
// node that is still in the fields.
void TKvSnippetEditorForm::SelectRow(int Row) {
  ++FListLock;
  FList->SetItemIndex(Row);
  if (Row >= 0) FList->Items()[Row]->MakeVisible();
  --FListLock;
}

// Follows the focused row. SetCurrentNode saves the old node first and may throw; FCurrent is then
// still the old one, so its row can be selected again. Errors of other types pass through to the
// guarded slot.
void TKvSnippetEditorForm::RowChanged() {
  if (FListLock > 0) return;
  TListItem* focused = FList->ItemFocused();
  TEmbraceSnippetNode* node = focused ? static_cast<TEmbraceSnippetNode*>(focused->Data()) : nullptr;
  if (node != FCurrent) {
    try {
      SetCurrentNode(node);
    } catch (const EKvToolsException&) {
      // The template cannot be stored yet: the row stays, without a message.
      SelectRow(NodeRow(FCurrent));
    }
  }
  UpdateActions();
}

// --- the current node -------------------------------------------------------------------------

void TKvSnippetEditorForm::SetCurrentNode(TEmbraceSnippetNode* Node) {
  if (Node == FCurrent) return;
  // Must run before FCurrent changes, since it writes the fields into that node. If it throws, the
  // node, the fields and FModified all stay as they are.
  SaveSnippet();
  FCurrent = Node;
  ShowNode();
  UpdateControlStates();
  UpdateActions();
}

// Sets the fields to the values of a new template. The lock keeps these changes from setting
// FModified.
void TKvSnippetEditorForm::ClearEditor() {
  ++FFillLock;
  FLanguageCombo->setCurrentIndex(0);
  // 1 - (-2) gives entry 3, which reads "1", the same indent that AddNode gives a new template.
  FIndentCombo->setCurrentIndex(1 - FirstIndent);
  FPrefixMemo->clear();
  FSuffixMemo->clear();
  FStyleCombo->setCurrentIndex(stsDefault);
  for (QCheckBox* box : {FWordSelectBox, FCorrectQuotesBox, FSelectEntityBox}) box->setChecked(false);
  --FFillLock;
}

void TKvSnippetEditorForm::ShowNode() {
  auto* snippet = dynamic_cast<TEmbraceSnippet*>(FCurrent);
  // A folder, or no node at all, has no fields of its own, so the defaults are shown.
  if (!snippet) {
    ClearEditor();
    return;
  }
  ++FFillLock;
  FLanguageCombo->setCurrentIndex(snippet->Language() == lanPascal ? 1 : 0);
  // The clamp keeps an indent outside the combo's range selectable: 5 gives entry 7, and 9 would
  // give 11 and is shown as entry 7 too.
  FIndentCombo->setCurrentIndex(std::clamp(snippet->Indent() - FirstIndent, 0, FIndentCombo->count() - 1));
  SetMemoText(FPrefixMemo, snippet->Prefix());
  SetMemoText(FSuffixMemo, snippet->Postfix());
  // A style change runs UpdateControlStates even under the lock, and that clears the boxes it
  // hides and may reset the indent. The boxes are therefore set after the style.
  FStyleCombo->setCurrentIndex(snippet->Style());
  FWordSelectBox->setChecked(snippet->WordSelect());
  FCorrectQuotesBox->setChecked(snippet->CorrectQuotes());
  FSelectEntityBox->setChecked(snippet->SelectEntity());
  --FFillLock;
}

// The lock is a counter and not a flag because fills nest: setting the style in ShowNode calls
// UpdateControlStates, which takes the lock again.
void TKvSnippetEditorForm::ControlChanged() {
  if (FFillLock == 0) FModified = true;
}

// Works out from the node type, the store kind and the chosen style which fields apply. It has to
// run after each change of one of these, and it can be repeated freely since it sets every state
// anew.
void TKvSnippetEditorForm::UpdateControlStates() {
  const bool isTemplate = dynamic_cast<TEmbraceSnippet*>(FCurrent) != nullptr;
  const bool attributes = FStore && FStore->Kind() == sskAttributes;
  const int style = FStyleCombo->currentIndex();
  const bool indentEnabled = isTemplate && style == stsDefault && !attributes;
  ++FFillLock;
  FIndentCombo->setEnabled(indentEnabled);
  // Where the indent does not apply it is put on "0", entry 2. VerifySnippet demands an indent of
  // at most 0 for the styles other than the default.
  if (!indentEnabled) FIndentCombo->setCurrentIndex(IndentZeroEntry);
  FLanguageCombo->setEnabled(isTemplate);
  FPrefixMemo->setEnabled(isTemplate);
  FSuffixMemo->setEnabled(isTemplate && !attributes);
  FStyleCombo->setEnabled(isTemplate && !attributes);
  const auto showBox = [](QCheckBox* Box, bool Visible) {
    Box->setVisible(Visible);
    // A box that is hidden is also cleared, so SaveSnippet cannot store an option the user no
    // longer sees.
    if (!Visible) Box->setChecked(false);
  };
  showBox(FWordSelectBox, isTemplate && style == stsSingleLine && !attributes);
  showBox(FCorrectQuotesBox, isTemplate && style == stsMultiLine && !attributes);
  showBox(FSelectEntityBox, indentEnabled);
  FCursorLink->setVisible(!attributes);
  FCursorButton->setVisible(!attributes);
  --FFillLock;
  UpdateInsertStates();
}

void TKvSnippetEditorForm::VerifySnippet() const {
  // Fields the user has not touched are not checked, so a newly added template may be left empty,
  // and a folder has nothing to check.
  if (!FModified || !dynamic_cast<TEmbraceSnippet*>(FCurrent)) return;
  if (FPrefixMemo->document()->isEmpty() && FSuffixMemo->document()->isEmpty())
    throw EKvToolsException(SNoPrefixPostfix);
  if (FStyleCombo->currentIndex() != stsDefault) {
    // Both halves mean at most one line. A line break at the end counts as a second line, so
    // "begin" passes while "begin" with a break after it does not.
    if (LineCount(FPrefixMemo) <= 1 && LineCount(FSuffixMemo) < 2) {
      // No chosen entry counts as indent 1, as in SaveSnippet. Entry 3 gives 1 and is refused;
      // entries 0 to 2 give -2, -1 and 0 and pass.
      const int indent = FIndentCombo->currentIndex() < 0 ? 1 : FIndentCombo->currentIndex() + FirstIndent;
      if (indent > 0) throw EKvToolsException(SIndentMustBe0);
    } else {
      throw EKvToolsException(SMultipleLines);
    }
  }
}

// A position of -1, when nothing is chosen, also gives lanUndefined.
TSourceLanguageKind TKvSnippetEditorForm::LanguageOfEntry(int Index) {
  // "C#" has no language of its own among the templates': it stores a template for every
  // language, which the combo shows as "All languages" when the template is shown again.
  return Index == 1 ? lanPascal : lanUndefined;
}

void TKvSnippetEditorForm::SaveSnippet() {
  if (auto* snippet = dynamic_cast<TEmbraceSnippet*>(FCurrent); snippet && FModified) {
    // The check comes before the first setter, so a refused template is left wholly unchanged and
    // FModified stays set for the next attempt.
    VerifySnippet();
    snippet->SetLanguage(LanguageOfEntry(FLanguageCombo->currentIndex()));
    // Entry 3 gives indent 1 and entry 0 gives -2; without a chosen entry the default 1 is stored.
    snippet->SetIndent(FIndentCombo->currentIndex() < 0 ? 1 : FIndentCombo->currentIndex() + FirstIndent);
    snippet->SetPrefix(MemoText(FPrefixMemo));
    snippet->SetPostfix(MemoText(FSuffixMemo));
    // The combo reports -1 when nothing is chosen; max turns that into the first style before the
    // cast.
    snippet->SetStyle(static_cast<TSurroundTemplateStyle>(std::max(0, FStyleCombo->currentIndex())));
    snippet->SetWordSelect(FWordSelectBox->isChecked());
    snippet->SetSelectEntity(FSelectEntityBox->isChecked());
    snippet->SetCorrectQuotes(FCorrectQuotesBox->isChecked());
    // The row shows the language in its second column, so it is updated in place without
    // rebuilding the list.
    if (const int row = NodeRow(snippet); row >= 0)
      FList->Items()[row]->SubItems().SetStrings(0, SourceLanguageName(snippet->Language()));
  }
  // Reached for folders and untouched templates as well; after a successful call there are no
  // pending edits whatever the node is.
  FModified = false;
}

// --- actions ----------------------------------------------------------------------------------

void TKvSnippetEditorForm::UpdateActions() {
  TListItem* focused = FList->ItemFocused();
  TEmbraceSnippetNode* node = focused ? static_cast<TEmbraceSnippetNode*>(focused->Data()) : nullptr;
  // Only the root has no parent. It can be neither deleted, renamed nor moved, and the state is
  // taken from the focused row, not from FCurrent.
  const bool inner = node && node->Parent();
  FAddAction->setEnabled(true);
  FAddFolderAction->setEnabled(true);
  FDeleteAction->setEnabled(inner);
  FRenameAction->setEnabled(inner);
  FMoveUpAction->setEnabled(inner && node->Index() > 0);
  FMoveDownAction->setEnabled(inner && !node->IsLast());
}

// New nodes go into the current folder, beside the current template, or under the root when
// nothing is current.
TEmbraceSnippetNode* TKvSnippetEditorForm::TargetFolder() const {
  if (!FCurrent) return FStore->Root();
  if (dynamic_cast<TEmbraceSnippet*>(FCurrent)) return FCurrent->Parent() ? FCurrent->Parent() : FStore->Root();
  return FCurrent;
}

void TKvSnippetEditorForm::AddNode(bool Folder) {
  // Saving first means that a refused template stops the addition before any node has been made.
  SaveSnippet();
  TEmbraceSnippetNode* parent = TargetFolder();
  TEmbraceSnippetNode* node = nullptr;
  if (Folder) {
    node = new TEmbraceSnippetNode(parent);  // owned by parent
    node->SetName(QStringLiteral("New node"));
  } else {
    auto* snippet = new TEmbraceSnippet(parent);  // owned by parent
    snippet->SetName(QStringLiteral("New template"));
    snippet->SetIndent(1);
    node = snippet;
  }
  // Set directly and not through SetCurrentNode: the old node is already saved, and ReloadList
  // below selects the row of whatever FCurrent is.
  FCurrent = node;
  ShowNode();
  ReloadList();
  UpdateControlStates();
  // Comes last because the caption can be edited only once ReloadList has given the node a row.
  StartRename(node);
}

void TKvSnippetEditorForm::AddTemplate() { AddNode(false); }

void TKvSnippetEditorForm::AddFolder() { AddNode(true); }

void TKvSnippetEditorForm::StartRename(TEmbraceSnippetNode* Node) {
  const int row = NodeRow(Node);
  // Stops for the root in row 0 as well as for a node that has no row, where NodeRow gives -1.
  if (row <= 0) return;
  FList->View()->setFocus();
  FList->Items()[row]->EditCaption();
}

void TKvSnippetEditorForm::RenameNode() {
  TListItem* focused = FList->ItemFocused();
  if (focused) StartRename(static_cast<TEmbraceSnippetNode*>(focused->Data()));
}

void TKvSnippetEditorForm::DeleteNode() {
  TListItem* focused = FList->ItemFocused();
  TEmbraceSnippetNode* node = focused ? static_cast<TEmbraceSnippetNode*>(focused->Data()) : nullptr;
  if (!node || !node->Parent()) return;
  TEmbraceSnippetNode* parent = node->Parent();
  // FCurrent must not point to a node that is about to be freed, whether it is the deleted one or
  // lies below it. Pending edits in such a node are dropped unsaved.
  if (FCurrent == node || (FCurrent && node->IsChild(FCurrent))) {
    FCurrent = nullptr;
    FModified = false;
  }
  delete node;  // takes itself out of its parent
  // When the current node went away, the folder that held it takes its place; parent was read
  // before the delete for this reason.
  FCurrent = FCurrent ? FCurrent : parent;
  ShowNode();
  // Removes the rows that still point to freed nodes.
  ReloadList();
  UpdateControlStates();
}

// Delta is -1 for up and 1 for down, and the move stays among the siblings. With three children,
// moving the last one down would give index 3, which is outside, so nothing happens.
void TKvSnippetEditorForm::MoveNode(int Delta) {
  TListItem* focused = FList->ItemFocused();
  TEmbraceSnippetNode* node = focused ? static_cast<TEmbraceSnippetNode*>(focused->Data()) : nullptr;
  if (!node || !node->Parent()) return;
  const int index = node->Index() + Delta;
  if (index < 0 || index >= node->Parent()->Count()) return;
  // Saves the fields of the previous node first; if that throws, the node is not moved. FCurrent
  // then names the moved node, so ReloadList selects it in its new row.
  SetCurrentNode(node);
  node->SetIndex(index);
  ReloadList();
}

bool TKvSnippetEditorForm::CanDrop(const TEmbraceSnippetNode* Source, const TEmbraceSnippetNode* Target) const {
  // Refuses points outside the rows, which give null, a node dropped on itself, the root as
  // source, and a target inside the source, which would cut that branch off from the tree.
  return Source && Target && Source != Target && Source->Parent() && !Source->IsChild(Target);
}

void TKvSnippetEditorForm::DropNode(TEmbraceSnippetNode* Source, TEmbraceSnippetNode* Target) {
  if (!CanDrop(Source, Target)) return;
  // May throw, and must do so before the tree is touched.
  SaveSnippet();
  const bool targetIsFolder = !dynamic_cast<TEmbraceSnippet*>(Target);
  TEmbraceSnippetNode* folder = targetIsFolder ? Target : Target->Parent();
  // A drop on a folder makes the node its first child; a drop on a template puts it at that
  // template's place in the same folder. The index is read before SetParent, while the target's
  // folder is still unchanged.
  const int position = targetIsFolder ? 0 : Target->Index();
  if (Source->Parent() != folder) Source->SetParent(folder);
  Source->SetIndex(position);
  FCurrent = Source;
  ShowNode();
  ReloadList();
  UpdateControlStates();
}

void TKvSnippetEditorForm::SetInplaceEditing(bool Value) {
  // Entering and leaving must pair up. The test keeps a repeated start from saving the state over
  // itself and a repeated end from restoring it a second time.
  if (FInplaceEditing == Value) return;
  FInplaceEditing = Value;
  if (Value) {
    FActionState.SaveShortcuts(true);
    FModalState.SaveState(true);
  } else {
    FActionState.RestoreShortcuts();
    FModalState.RestoreState();
  }
}

// --- inserting text ---------------------------------------------------------------------------

void TKvSnippetEditorForm::FocusChanged(QWidget* Now) {
  // A memo of this form is remembered, and another control of this window makes the form forget
  // it. When the focus goes to another window or leaves the program, where Now is null, the memo
  // is kept; the custom macro dialog can therefore open and still insert into it.
  if (Now == FPrefixMemo || Now == FSuffixMemo) {
    FFocusedMemo = static_cast<QPlainTextEdit*>(Now);
  } else if (Now && Now->window() == this) {
    FFocusedMemo = nullptr;
  }
  UpdateInsertStates();
}

void TKvSnippetEditorForm::UpdateInsertStates() {
  const bool memo = FFocusedMemo != nullptr;
  // A disabled link shows as plain, greyed text.
  const auto showLink = [memo](QLabel* Link, const QString& Target, const QString& Caption) {
    Link->setText(memo ? QStringLiteral("<a href=\"%1\">%2</a>").arg(Target, Caption) : Caption);
  };
  showLink(FMacroLink, QStringLiteral("macro"), QStringLiteral("Insert Macro &lt;! !&gt;"));
  showLink(FCursorLink, QStringLiteral("cursor"), QStringLiteral("Insert Cursor &gt;|&lt;"));
  for (QWidget* widget : {static_cast<QWidget*>(FMacroLink), static_cast<QWidget*>(FCursorLink),
                          static_cast<QWidget*>(FMacroButton), static_cast<QWidget*>(FCursorButton)})
    widget->setEnabled(memo);
  // The menu follows the memo as the links and buttons do, since its entries insert text too.
  FMacroMenu->setEnabled(memo);
}

// The remembered memo may have been disabled or hidden since it had the focus, for instance when a
// folder became current, so this is tested again. If no memo qualifies, an error is raised and
// nothing is inserted.
void TKvSnippetEditorForm::InsertText(const QString& Text) {
  QPlainTextEdit* memo = nullptr;
  for (QPlainTextEdit* candidate : {FPrefixMemo, FSuffixMemo})
    if (candidate == FFocusedMemo && candidate->isEnabled() && candidate->isVisibleTo(this)) {
      memo = candidate;
      break;
    }
  if (!memo) throw EKvToolsException(SNoMemoFocused);
  // Inserts at the caret; if text is selected, it is replaced.
  memo->textCursor().insertText(Text);
  memo->setFocus();
}

void TKvSnippetEditorForm::InsertCustomMacro() {
  // Asks until a name is accepted or the user cancels either the input or the error message. Each
  // round makes a new dialog that starts with "ident" again, which would be inserted as
  // "<!ident!>".
  for (;;) {
    QInputDialog input(this);
    input.setObjectName(QStringLiteral("CustomMacroDialog"));
    input.setWindowTitle(QStringLiteral("Custom macro"));
    input.setLabelText(QStringLiteral("&Macro Identifier"));
    input.setTextValue(QStringLiteral("ident"));
    if (input.exec() != QDialog::Accepted) return;
    const QString name = input.textValue().trimmed();
    QString error;
    // The form of the name is tested before the predefined list, so each name gets one message. An
    // entry of blanks is empty after trimming and goes through the same test.
    if (!IsValidMacroIdent(name))
      error = SInvalidMacro.arg(name);
    else if (FStore->PredefinedMacros()->IndexOf(name) >= 0)
      error = SPredefinedMacro.arg(name);
    if (error.isEmpty()) {
      InsertText(QStringLiteral("<!%1!>").arg(name));
      return;
    }
    if (!ErrorOKCancel(error)) return;
  }
}

// --- drag and drop ----------------------------------------------------------------------------

bool TKvSnippetEditorForm::eventFilter(QObject* Watched, QEvent* Event) {
  QAbstractItemView* view = FList->ReportView();
  // Events of other watched objects go to the base class unchanged.
  if (Watched != view->viewport()) return TWizardDialog::eventFilter(Watched, Event);
  const auto rowAt = [view](const QPoint& Pos) { return view->indexAt(Pos).row(); };
  switch (Event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(Event);
      // Remembers where a drag might start; any button but the left one clears it. The event is
      // passed on, so the click still selects the row.
      FDragRow = mouse->button() == Qt::LeftButton ? rowAt(mouse->position().toPoint()) : -1;
      FDragStart = mouse->position().toPoint();
      break;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(Event);
      // Row 0, the root, and -1 cannot be dragged. The distance test keeps a small movement during
      // a click from starting a drag, and an open caption edit keeps the mouse for itself.
      if (FDragRow > 0 && (mouse->buttons() & Qt::LeftButton) && !FList->IsEditing() &&
          (mouse->position().toPoint() - FDragStart).manhattanLength() >= QApplication::startDragDistance()) {
        const int row = FDragRow;
        // Cleared before exec, which runs its own event loop until the drop, so later mouse moves
        // do not start a second drag.
        FDragRow = -1;
        auto* drag = new QDrag(view);
        auto* data = new QMimeData;
        data->setData(SRowMime, QByteArray::number(row));
        drag->setMimeData(data);
        drag->exec(Qt::MoveAction);
        return true;
      }
      break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(Event);
      // The source must be this very view: row numbers from the list of another editor would name
      // other nodes here.
      const bool own = drag->mimeData()->hasFormat(SRowMime) && drag->source() == view;
      const TEmbraceSnippetNode* source = own ? RowNode(drag->mimeData()->data(SRowMime).toInt()) : nullptr;
      // The entry of an own drag is accepted even over a row that cannot take it, because Qt sends
      // no move events after a refused entry. Each move then decides for the row under the mouse.
      if (CanDrop(source, RowNode(rowAt(drag->position().toPoint()))) || (Event->type() == QEvent::DragEnter && own))
        drag->acceptProposedAction();
      else
        drag->ignore();
      // Handled here in full, so the view's own drag handling does not change the answer.
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(Event);
      if (drop->mimeData()->hasFormat(SRowMime) && drop->source() == view) {
        TEmbraceSnippetNode* source = RowNode(drop->mimeData()->data(SRowMime).toInt());
        TEmbraceSnippetNode* target = RowNode(rowAt(drop->position().toPoint()));
        // DropNode saves the current template and may throw; the guard keeps that from escaping
        // through Qt's event handling.
        GuardedCall([&] { DropNode(source, target); });
        drop->acceptProposedAction();
      }
      return true;
    }
    default:
      break;
  }
  return TWizardDialog::eventFilter(Watched, Event);
}

// --- closing ----------------------------------------------------------------------------------

void TKvSnippetEditorForm::CheckClose() { SaveSnippet(); }

void InitializeSnippetEditorForm() {
  // The slot returns nothing, so whether the user chose OK is not passed on to the caller.
  ExecuteSnippetEditorProc = [](TSurroundStoreKind Kind) { TKvSnippetEditorForm::Execute(Kind); };
}

// Leaves the slot empty, so a caller has to test it before use.
void FinalizeSnippetEditorForm() { ExecuteSnippetEditorProc = nullptr; }

}  // namespace kyx
