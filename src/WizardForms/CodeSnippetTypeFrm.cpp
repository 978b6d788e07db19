/*
 * Shows code snippet types and their snippets as a two-level tree and passes each action on to the
 * store's objects. An action reads the selection, calls the snippet's type and then has
 * RebuildTypeNode make that type's child nodes anew, which also restores the selection and the
 * action states. Nodes hold plain pointers to types and snippets, so the tree must be refilled
 * when those change. Renaming takes another path: it runs in the tree's own editor, with the
 * action shortcuts and the modal state put aside until the edit ends. The form wraps the frame for
 * one type, and TCodeSnippetTypeEditor opens it.
 */
#include "WizardForms/CodeSnippetTypeFrm.h"

#include "Common/Kyx.ImagesConst.h"
#include "Controls/ComCtrlsEx.TreeView.h"
#include "Controls/KvHintImages.h"
#include "Controls/RichEditEx.h"
#include "Platform/Rtl/RtlExceptions.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"
#include "World/AppExceptions.h"
#include "World/FormStates.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace kyx {

namespace {

// Used twice: in the frame's hint panel and in the form's bold note beside the Close button.
const QString SChangesImmediate = QStringLiteral("Changes are immediate and cannot be undone");

// The caption also serves as the hint, which matters for the tool bar, where the buttons show
// icons only. Execute is kept inside the action, so whatever it captures must live as long as the
// action can fire.
TCustomAction* NewAction(TActionList* List, const char* Name, const QString& Caption, TShortCut Key,
                         std::function<void()> Execute) {
  auto* action = new TAction(List);
  action->setObjectName(QString::fromLatin1(Name));
  action->SetCaption(Caption);
  action->SetHint(Caption);
  action->SetShortCut(Key);
  action->OnExecute = [Execute = std::move(Execute)](TObject*) { Execute(); };
  return action;
}

// Tells what a node's Data points to: a top-level node carries a TCodeSnippetType, a child node a
// TCodeSnippet. The casts in this code rest on it. A null node gives false, so a caller that goes
// on to read Data must test for null itself.
bool IsTypeNode(const TTreeNode* Node) { return Node && !Node->Parent(); }

}  // namespace

TKvCodeSnippetsFrame::TKvCodeSnippetsFrame(QWidget* AParent) : TBaseFrame(AParent), FModalState(this) {
  setObjectName(QStringLiteral("CodeSnippetsFrame"));
  FTree = new TTreeViewEx(this);
  FTree->setObjectName(QStringLiteral("SnippetTree"));
  FTree->SetReadOnly(false);
  FTree->SetDblClickExpand(false);
  FTree->SetControlEditState(true);

  FActionList = new TActionList(this);
  FAddAction = NewAction(FActionList, "AddAction", QStringLiteral("Add Snippet"), ShortCut(VK_INSERT, {}),
                         [this] { AddSnippet(); });
  FEditAction = NewAction(FActionList, "EditAction", QStringLiteral("Edit"), ShortCut(VK_RETURN, TShiftState{ssCtrl}),
                          [this] { EditSnippet(); });
  FRenameAction =
      NewAction(FActionList, "RenameAction", QStringLiteral("Rename"), ShortCut(VK_F2, {}), [this] { RenameSnippet(); });
  FDuplicateAction = NewAction(FActionList, "DuplicateAction", QStringLiteral("Duplicate"),
                               ShortCut('D', TShiftState{ssCtrl}), [this] { DuplicateSnippet(); });
  FDeleteAction = NewAction(FActionList, "DeleteAction", QStringLiteral("Delete"), ShortCut(VK_DELETE, {}),
                            [this] { DeleteSnippet(); });
  FMoveUpAction = NewAction(FActionList, "MoveUpAction", QStringLiteral("Move Up"), ShortCut(VK_UP, TShiftState{ssCtrl}),
                            [this] { MoveSnippet(-1); });
  FMoveDownAction = NewAction(FActionList, "MoveDownAction", QStringLiteral("Move Down"),
                              ShortCut(VK_DOWN, TShiftState{ssCtrl}), [this] { MoveSnippet(1); });
  FActionState.SetActionList(FActionList);

  FToolBar = new QToolBar(this);
  FToolBar->setObjectName(QStringLiteral("ToolBar"));
  FToolBar->setIconSize(QSize(16, 16));
  FToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  FPopup = new QMenu(this);
  FPopup->setObjectName(QStringLiteral("Popup"));
  // Tool bar and menu share the same action objects, so one enabled state, caption and shortcut
  // serves both. The order of this list is the order on screen; the menu alone gets separators,
  // after Duplicate and after Delete.
  for (TCustomAction* action : {FAddAction, FEditAction, FRenameAction, FDuplicateAction, FDeleteAction, FMoveUpAction,
                                FMoveDownAction}) {
    FToolBar->addAction(action);
    FPopup->addAction(action);
    if (action == FDuplicateAction || action == FDeleteAction) FPopup->addSeparator();
  }
  FTree->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FTree, &QWidget::customContextMenuRequested, this, GuardedSlot([this](const QPoint& Pos) {
            // The states are brought up to date before the menu opens, so it offers only what fits
            // the present selection.
            UpdateActions();
            FPopup->popup(FTree->viewport()->mapToGlobal(Pos));
          }));

  FHintPanel = new THintPanel(this);
  FHintPanel->setObjectName(QStringLiteral("HintPanel"));
  FHintPanel->SetCaption(SChangesImmediate);
  FHintImage = new TKvHintImage(this);
  FHintImage->setObjectName(QStringLiteral("HintImage"));
  FHintImage->setToolTip(QStringLiteral(
      "@Code snippets|Code snippets are the code Kyx inserts at fixed places, such as the body of a new method or "
      "the read and write code of a property.\\NEach snippet type lists its predefined snippets and your own. "
      "Override a predefined snippet to change its code; add your own snippets and choose them in the drop-down "
      "lists of the entity editors."));

  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  top->addWidget(FToolBar, 1);
  top->addWidget(FHintImage);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(top);
  layout->addWidget(FTree, 1);
  layout->addWidget(FHintPanel);

  FTree->OnEditing = [this](TObject*, TTreeNode* Node, bool& AllowEdit) {
    // Only custom snippets can be renamed in place. The null test must come before Data is read,
    // as IsTypeNode answers false for null.
    AllowEdit = !IsTypeNode(Node) && Node && static_cast<TCodeSnippet*>(Node->Data())->State() == cssCustom;
    // Set only when the edit is allowed; a refused edit would have no end event to undo it.
    if (AllowEdit) SetInplaceEditing(true);
  };
  FTree->OnEdited = [this](TObject*, TTreeNode* Node, QString& S) {
    auto* snippet = static_cast<TCodeSnippet*>(Node->Data());
    // The flag is set only if RenameSnippet returns normally. If it throws, the flag stays false
    // and S goes back to the snippet's present name, so the tree doesn't show a name the store
    // refused.
    bool renamed = false;
    GuardedCall([&] {
      snippet->SnippetType()->RenameSnippet(snippet, S);
      renamed = true;
    });
    if (!renamed) S = snippet->Name();
    // Reached after a failed rename too, because GuardedCall keeps the exception inside; otherwise
    // the shortcuts would stay put aside.
    SetInplaceEditing(false);
  };
  FTree->OnCancelEdit = [this](TObject*) { SetInplaceEditing(false); };
  FTree->OnDblClick = [this](TObject*) {
    // A double-click on a type node does nothing, since SelectedSnippet gives null there.
    if (SelectedSnippet()) EditSnippet();
  };
  connect(FTree, &QTreeWidget::currentItemChanged, this, GuardedSlot([this] { UpdateActions(); }));
  // A click makes the node current before it selects it: the actions follow the selection too.
  connect(FTree, &QTreeWidget::itemSelectionChanged, this, GuardedSlot([this] { UpdateActions(); }));
  UpdateActions();
}

TKvCodeSnippetsFrame::~TKvCodeSnippetsFrame() {
  // The tree's items go with the tree, after this frame's part is gone: no more events.
  disconnect(FTree, nullptr, this, nullptr);
  // These handlers capture the frame and aren't Qt connections, so the disconnect above doesn't
  // cover them.
  FTree->OnEditing = nullptr;
  FTree->OnEdited = nullptr;
  FTree->OnCancelEdit = nullptr;
  FTree->OnDblClick = nullptr;
}

void TKvCodeSnippetsFrame::InitImages() {
  TCustomImageList* images = GetImageList(16);
  FTree->SetImages(images);
  FActionList->SetImages(images);
  // Without an image list the image indexes keep their value of -1, and the nodes and actions are
  // left as they are.
  if (!images) return;
  FImgType = LoadImage(images, QStringLiteral("Snippet Folder"));
  FImgCustom = LoadImage(images, QStringLiteral("Custom Snippet"));
  FImgOverride = LoadImage(images, QStringLiteral("Snippet Override"));
  FImgPredefined = LoadImage(images, QStringLiteral("Predefined Snippet"));
  FAddAction->SetImageIndex(LoadImage(images, QStringLiteral("Add Snippet")));
  FEditAction->SetImageIndex(LoadImage(images, QStringLiteral("Edit Snippet")));
  FRenameAction->SetImageIndex(LoadImage(images, QStringLiteral("Rename Snippet")));
  FDuplicateAction->SetImageIndex(LoadImage(images, QStringLiteral("Duplicate Snippet")));
  FDeleteAction->SetImageIndex(LoadImage(images, QStringLiteral("Delete Snippet")));
  FMoveUpAction->SetImageIndex(LoadImage(images, KYXIMG_MOVE_UP));
  FMoveDownAction->SetImageIndex(LoadImage(images, KYXIMG_MOVE_DOWN));
  // Nodes added before the images were loaded still carry the old indexes and are corrected here.
  UpdateNodeImages();
}

int TKvCodeSnippetsFrame::SnippetImage(TCodeSnippetState State) const {
  switch (State) {
    case cssCustom:
      return FImgCustom;
    case cssOverride:
      return FImgOverride;
    case cssPredefined:
      break;
  }
  return FImgPredefined;
}

// Visits types and snippets in one pass; IsTypeNode must choose first, because reading a type's
// Data as a snippet would be a wrong cast.
void TKvCodeSnippetsFrame::UpdateNodeImages() {
  for (int i = 0; i < FTree->Items().Count(); ++i) {
    TTreeNode* node = FTree->Items().Item(i);
    const int image = IsTypeNode(node) ? FImgType : SnippetImage(static_cast<TCodeSnippet*>(node->Data())->State());
    node->SetImageIndex(image);
    node->SetSelectedIndex(image);
  }
}

void TKvCodeSnippetsFrame::SetStoreLanguage(TSourceLanguageKind Language) {
  FLanguage = Language;
  LoadSnippetStore(CodeSnippetStores().SnippetStore(Language));
}

// Replaces the whole tree. The store's own language is taken over, so StoreLanguage agrees with
// what is shown even when the store was passed in directly.
void TKvCodeSnippetsFrame::LoadSnippetStore(TCodeSnippetStore& Store) {
  FLanguage = Store.Language();
  FTree->Items().BeginUpdate();
  FTree->Items().Clear();
  for (int i = 0; i < Store.Count(); ++i) AddTypeNode(Store.SnippetTypes(i));
  FTree->Items().EndUpdate();
  UpdateActions();
}

void TKvCodeSnippetsFrame::LoadSnippetType(const QString& TypeName, TSourceLanguageKind Language) {
  LoadSnippetType(CodeSnippetStores().SnippetStore(Language), TypeName);
}

// An unknown name leaves an empty tree, with Add disabled as nothing is selected. A known type is
// selected at once, so a snippet can be added without a click first.
void TKvCodeSnippetsFrame::LoadSnippetType(TCodeSnippetStore& Store, const QString& TypeName) {
  FLanguage = Store.Language();
  FTree->Items().BeginUpdate();
  FTree->Items().Clear();
  if (TCodeSnippetType* type = Store.SnippetTypeByName(TypeName)) {
    AddTypeNode(type);
    FTree->SetSelected(TypeNode(type));
  }
  FTree->Items().EndUpdate();
  UpdateActions();
}

void TKvCodeSnippetsFrame::AddTypeNode(TCodeSnippetType* Type) {
  TTreeNode* node = FTree->Items().AddChildObject(nullptr, Type->Name(), Type);
  node->SetImageIndex(FImgType);
  node->SetSelectedIndex(FImgType);
  FillTypeNode(node, Type);
  node->Expand(false);
}

// Deletes the old children from the last to the first, then adds the snippets in the type's order.
// A child's index is therefore the snippet's index in the type, which UpdateActions and
// MoveSnippet rely on.
void TKvCodeSnippetsFrame::FillTypeNode(TTreeNode* Node, TCodeSnippetType* Type) {
  while (Node->Count() > 0) Node->Item(Node->Count() - 1)->Delete();
  for (int i = 0; i < Type->Count(); ++i) {
    TCodeSnippet* snippet = Type->Snippets(i);
    TTreeNode* child = FTree->Items().AddChildObject(Node, snippet->Name(), snippet);
    const int image = SnippetImage(snippet->State());
    child->SetImageIndex(image);
    child->SetSelectedIndex(image);
  }
}

TTreeNode* TKvCodeSnippetsFrame::TypeNode(const TCodeSnippetType* Type) const {
  for (int i = 0; i < FTree->topLevelItemCount(); ++i) {
    auto* node = static_cast<TTreeNode*>(FTree->topLevelItem(i));
    if (node->Data() == Type) return node;
  }
  return nullptr;
}

// Finds the type's node first and then looks among its children only. It reads the snippet's type,
// so the snippet must still exist; null gives null.
TTreeNode* TKvCodeSnippetsFrame::SnippetNode(const TCodeSnippet* Snippet) const {
  TTreeNode* typeNode = Snippet ? TypeNode(Snippet->SnippetType()) : nullptr;
  if (!typeNode) return nullptr;
  for (int i = 0; i < typeNode->Count(); ++i)
    if (typeNode->Item(i)->Data() == Snippet) return typeNode->Item(i);
  return nullptr;
}

// The type's node stays, but its child nodes are replaced, so a snippet node pointer taken before
// the call must not be used after it. A type that isn't shown changes nothing, not even the
// selection.
void TKvCodeSnippetsFrame::RebuildTypeNode(TCodeSnippetType* Type, TCodeSnippet* Selected) {
  TTreeNode* node = TypeNode(Type);
  if (!node) return;
  FTree->Items().BeginUpdate();
  FillTypeNode(node, Type);
  FTree->Items().EndUpdate();
  node->Expand(false);
  // Looked up only after the refill, since the earlier node for this snippet is gone.
  TTreeNode* selected = Selected ? SnippetNode(Selected) : nullptr;
  FTree->SetSelected(selected ? selected : node);
  FTree->setFocus();
  UpdateActions();
}

// A selected snippet answers with its type, which lets Add work from either kind of node.
TCodeSnippetType* TKvCodeSnippetsFrame::SelectedType() const {
  TTreeNode* node = FTree->Selected();
  if (!node) return nullptr;
  if (IsTypeNode(node)) return static_cast<TCodeSnippetType*>(node->Data());
  return static_cast<TCodeSnippet*>(node->Data())->SnippetType();
}

TCodeSnippet* TKvCodeSnippetsFrame::SelectedSnippet() const {
  TTreeNode* node = FTree->Selected();
  return node && !IsTypeNode(node) ? static_cast<TCodeSnippet*>(node->Data()) : nullptr;
}

void TKvCodeSnippetsFrame::UpdateActions() {
  TCodeSnippet* snippet = SelectedSnippet();
  const bool custom = snippet && snippet->State() == cssCustom;
  // With three snippets, index 0 allows only Move Down (0 < 2), index 1 both and index 2 only Move
  // Up. A lone snippet can't move, as its index 0 is neither above 0 nor below 0.
  const int index = snippet ? FTree->Selected()->Index() : -1;
  const int count = snippet ? snippet->SnippetType()->Count() : 0;
  FAddAction->setEnabled(FTree->Selected() != nullptr);
  FEditAction->setEnabled(snippet != nullptr);
  FDuplicateAction->setEnabled(snippet != nullptr);
  FDeleteAction->setEnabled(custom);
  FRenameAction->setEnabled(custom);
  FMoveUpAction->setEnabled(snippet && index > 0);
  FMoveDownAction->setEnabled(snippet && index < count - 1);
}

void TKvCodeSnippetsFrame::AddSnippet() {
  TCodeSnippetType* type = SelectedType();
  if (!type) return;
  // A null answer means no snippet was added, and the tree and its selection stay untouched.
  if (TCodeSnippet* snippet = type->AddCustomSnippet()) RebuildTypeNode(type, snippet);
}

void TKvCodeSnippetsFrame::EditSnippet() {
  TCodeSnippet* snippet = SelectedSnippet();
  // An accepted edit may change the name or the state, and with it the node's text and image, so
  // the type's nodes are rebuilt.
  if (snippet && snippet->SnippetType()->EditSnippet(snippet)) RebuildTypeNode(snippet->SnippetType(), snippet);
}

void TKvCodeSnippetsFrame::RenameSnippet() {
  TCodeSnippet* snippet = SelectedSnippet();
  // The method is public and can be called without the action, so it tests for a custom snippet
  // itself.
  if (!snippet || snippet->State() != cssCustom) return;
  FTree->setFocus();
  // Only starts the edit; the renaming itself happens in the tree's OnEdited handler.
  FTree->Selected()->EditText();
}

void TKvCodeSnippetsFrame::DuplicateSnippet() {
  TCodeSnippet* snippet = SelectedSnippet();
  if (!snippet) return;
  TCodeSnippetType* type = snippet->SnippetType();
  // The copy, not the original, ends up selected, ready to be renamed or edited.
  if (TCodeSnippet* copy = type->DuplicateSnippet(*snippet)) RebuildTypeNode(type, copy);
}

void TKvCodeSnippetsFrame::DeleteSnippet() {
  TCodeSnippet* snippet = SelectedSnippet();
  if (!snippet || snippet->State() != cssCustom) return;
  // The type is fetched before the deletion, because the snippet must not be read afterwards.
  // Passing null then moves the selection to the type's node.
  TCodeSnippetType* type = snippet->SnippetType();
  type->DeleteSnippet(snippet);
  RebuildTypeNode(type, nullptr);
}

void TKvCodeSnippetsFrame::MoveSnippet(int Delta) {
  TCodeSnippet* snippet = SelectedSnippet();
  if (!snippet) return;
  TCodeSnippetType* type = snippet->SnippetType();
  const int from = FTree->Selected()->Index();
  const int to = from + Delta;
  // Moving index 0 by -1 gives -1, and moving the last of three by 1 gives 3; both are turned down
  // here, whatever the action states say.
  if (to < 0 || to >= type->Count()) return;
  type->MoveSnippet(from, to);
  // The moved snippet is selected again, so pressing the shortcut repeatedly carries the same
  // snippet further.
  RebuildTypeNode(type, snippet);
}

void TKvCodeSnippetsFrame::SetInplaceEditing(bool Value) {
  // A repeated call with the same value does nothing, so each save is paired with one restore and
  // a second save can't replace the state kept by the first.
  if (FInplaceEditing == Value) return;
  FInplaceEditing = Value;
  if (Value) {
    // Insert, Delete and the like are action shortcuts but also editing keys, hence the shortcuts
    // are put aside while a name is typed.
    FActionState.SaveShortcuts(true);
    FModalState.SaveState(true);
  } else {
    FActionState.RestoreShortcuts();
    FModalState.RestoreState();
  }
}

// --- "Edit Code Snippets" ---------------------------------------------------------------------

TKvCodeSnippetTypeForm::TKvCodeSnippetTypeForm(QWidget* AOwner) : TFormEx(AOwner) {
  setWindowTitle(QStringLiteral("Edit Code Snippets"));
  FNoteLabel = new QLabel(SChangesImmediate, this);
  FNoteLabel->setObjectName(QStringLiteral("NoteLabel"));
  QFont bold = FNoteLabel->font();
  bold.setBold(true);
  FNoteLabel->setFont(bold);
  FFrame = TBaseFrame::Create<TKvCodeSnippetsFrame>(this);
  // The note label below the tree carries the same text, so the frame's own panel would show it
  // twice.
  FFrame->HintPanel()->hide();
  FCloseBtn = new QPushButton(QStringLiteral("Close"), this);
  FCloseBtn->setObjectName(QStringLiteral("CloseBtn"));
  FCloseBtn->setDefault(true);
  SetCancelButton(FCloseBtn);
  connect(FCloseBtn, &QPushButton::clicked, this, GuardedSlot([this] { done(mrClose); }));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(FNoteLabel, 1);
  buttons->addWidget(FCloseBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FFrame, 1);
  layout->addLayout(buttons);
  // The fixed size is used only when no saved form state was found.
  if (!FormStateStore().GetFormState(this)) resize(420, 380);
}

TKvCodeSnippetTypeForm::~TKvCodeSnippetTypeForm() = default;

void TKvCodeSnippetTypeForm::Execute(TSourceLanguageKind Language, const QString& TypeName) {
  std::unique_ptr<TKvCodeSnippetTypeForm> form(TBaseForm::Create<TKvCodeSnippetTypeForm>());
  form->FFrame->LoadSnippetType(TypeName, Language);
  // The result isn't needed: changes reach the store while the dialog is open, so there is nothing
  // to accept or drop.
  form->exec();
}

void TKvCodeSnippetTypeForm::Execute(TCodeSnippetStore& Store, const QString& TypeName) {
  std::unique_ptr<TKvCodeSnippetTypeForm> form(TBaseForm::Create<TKvCodeSnippetTypeForm>());
  form->FFrame->LoadSnippetType(Store, TypeName);
  form->exec();
}

void TKvCodeSnippetTypeForm::done(int Result) {
  // Saved only from the normal window state, so a maximized or minimized window doesn't overwrite
  // the stored placement. The guard keeps a failed save from stopping the close that follows.
  if (windowState() == Qt::WindowNoState) GuardedCall([this] { FormStateStore().SaveFormState(this); });
  TFormEx::done(Result);
}

// --- the editor -------------------------------------------------------------------------------

namespace {

// A null part fails the cast just as one of another class does, so the editor is never built
// without a type.
TCodeSnippetType* SnippetTypeOf(TEditable* Part) {
  auto* type = dynamic_cast<TCodeSnippetType*>(Part);
  if (!type) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
  return type;
}

}  // namespace

TCodeSnippetTypeEditor::TCodeSnippetTypeEditor(TEditable* Part) : TKvEditor(Part), FSnippetType(SnippetTypeOf(Part)) {}

bool TCodeSnippetTypeEditor::Execute() {
  // The type's own store is passed, not a language, so the dialog looks the name up in the store
  // the type belongs to.
  TKvCodeSnippetTypeForm::Execute(*FSnippetType->Store(), FSnippetType->Name());
  return true;
}

void InitializeCodeSnippetTypeForm() {
  if (EditorFactory) EditorFactory->RegisterEditor(EditorClassOf<TCodeSnippetTypeEditor>());
}

void FinalizeCodeSnippetTypeForm() {
  // Does nothing when there is no factory, so shutdown doesn't depend on one still being there.
  if (EditorFactory) EditorFactory->UnregisterEditor(EditorClassOf<TCodeSnippetTypeEditor>());
}

}  // namespace kyx
