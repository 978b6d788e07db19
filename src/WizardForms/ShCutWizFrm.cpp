/*
 * Lists the accelerator keys of the controls below a chosen root and lets the user change captions
 * to resolve clashes. SetRoot hands over the designer, RefreshRoots fills the root combo, and
 * RefreshList rebuilds the rows and the free keys from the designer. FRoots runs parallel to the
 * combo entries, and each list item carries its index into FRows, so both pairs must be refilled
 * together. FFilling silences the combo while it is refilled. A changed caption goes straight to
 * the designer and the list is then read again.
 */
#include "WizardForms/ShCutWizFrm.h"

#include "Controls/ComCtrlsEx.h"
#include "Editing/EditorInterfaces.h"
#include "Platform/Vcl/ComCtrls.h"
#include "Platform/Vcl/Graphics.h"
#include "World/AppExceptions.h"
#include "World/FormStates.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace kyx {

// Builds the controls, connects them and then restores the placement. There is no designer yet, so
// the combo and the list stay empty until SetRoot.
TShortCutWizardForm::TShortCutWizardForm(QWidget* AOwner) : TFormEx(AOwner, Qt::Tool) {
  setObjectName(QStringLiteral("ShortCutWizardForm"));
  setWindowTitle(QStringLiteral("Corvane shortcut wizard"));
  setSizeGripEnabled(true);

  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  FRootCombo = new QComboBox(this);
  FRootCombo->setObjectName(QStringLiteral("RootCombo"));
  FRootCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  auto* rootLbl = new QLabel(QStringLiteral("&Root"), this);
  rootLbl->setBuddy(FRootCombo);
  top->addWidget(rootLbl);
  top->addWidget(FRootCombo, 1);
  layout->addLayout(top);

  FListView = new TListViewEx(this);
  FListView->setObjectName(QStringLiteral("ListView"));
  FListView->SetViewStyle(vsReport);
  FListView->SetReadOnly(true);
  FListView->SetRowSelect(true);
  // The first column is the item's caption and the others are its subitems: 0 is the caption text,
  // 1 the name, 2 the class. RefreshList fills them in this order and reads the name back as
  // subitem 1.
  const std::pair<const char*, int> columns[] = {{"Key", 90}, {"Caption", 160}, {"Name", 130}, {"Class", 100}};
  for (const auto& [caption, width] : columns) {
    TListColumn* column = FListView->Columns().Add();
    column->SetCaption(QString::fromLatin1(caption));
    column->SetWidth(width);
  }
  layout->addWidget(FListView, 1);

  auto* bottom = new QHBoxLayout;
  FFreeEdit = new QLineEdit(this);
  FFreeEdit->setObjectName(QStringLiteral("FreeEdit"));
  FFreeEdit->setReadOnly(true);
  auto* freeLbl = new QLabel(QStringLiteral("&Free"), this);
  freeLbl->setBuddy(FFreeEdit);
  bottom->addWidget(freeLbl);
  bottom->addWidget(FFreeEdit, 1);
  FModifyBtn = new QPushButton(QStringLiteral("Modify"), this);
  FModifyBtn->setObjectName(QStringLiteral("ModifyBtn"));
  FModifyBtn->setAutoDefault(false);
  FRefreshBtn = new QPushButton(QStringLiteral("Refresh"), this);
  FRefreshBtn->setObjectName(QStringLiteral("RefreshBtn"));
  FRefreshBtn->setAutoDefault(false);
  bottom->addWidget(FModifyBtn);
  bottom->addWidget(FRefreshBtn);
  layout->addLayout(bottom);

  FModifyAction = new QAction(QStringLiteral("Modify"), this);
  FModifyAction->setObjectName(QStringLiteral("ModifyAction"));
  FRefreshAction = new QAction(QStringLiteral("Refresh"), this);
  FRefreshAction->setObjectName(QStringLiteral("RefreshAction"));
  FParentFilterAction = new QAction(QStringLiteral("Change Parent filter"), this);
  FParentFilterAction->setObjectName(QStringLiteral("ParentFilterAction"));
  FPopupMenu = new QMenu(this);
  FPopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  FPopupMenu->addAction(FModifyAction);
  FPopupMenu->addAction(FRefreshAction);
  FPopupMenu->addSeparator();
  FPopupMenu->addAction(FParentFilterAction);
  FListView->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FListView, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& Pos) { FPopupMenu->popup(FListView->mapToGlobal(Pos)); });

  connect(FModifyAction, &QAction::triggered, this, GuardedSlot([this] { ModifyRow(); }));
  connect(FRefreshAction, &QAction::triggered, this, GuardedSlot([this] { RefreshList(); }));
  connect(FParentFilterAction, &QAction::triggered, this, GuardedSlot([this] { ChangeParentFilter(); }));
  // The buttons trigger the actions instead of calling the methods, so button, menu and double
  // click share one path, and a disabled action does nothing.
  connect(FModifyBtn, &QPushButton::clicked, FModifyAction, &QAction::trigger);
  connect(FRefreshBtn, &QPushButton::clicked, FRefreshAction, &QAction::trigger);
  FListView->OnDblClick = [this](TObject*) {
    if (FListView->ItemFocused()) FModifyAction->trigger();
  };
  connect(FRootCombo, &QComboBox::currentIndexChanged, this, GuardedSlot([this] { RootChanged(); }));
  connect(FListView->SelectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateActions(); });

  bool stored = false;
  // If reading the stored state fails, stored stays false and the default size below is used.
  GuardedCall([&] { stored = FormStateStore().GetFormState(this); });
  if (!stored) resize(520, 360);
  UpdateActions();
}

TShortCutWizardForm::~TShortCutWizardForm() = default;

// Runs modally and frees the form on return. The form keeps a bare pointer to Designer, which must
// therefore live as long as the window is open.
void TShortCutWizardForm::Execute(TDesignerInterface& Designer, const QString& Root) {
  std::unique_ptr<TShortCutWizardForm> form(TBaseForm::Create<TShortCutWizardForm>());
  form->SetRoot(&Designer, Root);
  form->exec();
}

// Returns a reference to one shared function so that callers can assign to it. While it is empty,
// AskInput uses its own input dialog.
TShortCutWizardForm::TInputQuery& TShortCutWizardForm::InputQueryHook() {
  static TInputQuery hook;
  return hook;
}

// Without a hook, Value changes on OK alone; on Cancel the caller's text is left as it was.
bool TShortCutWizardForm::AskInput(QWidget* Parent, const QString& Title, const QString& Prompt, QString& Value) {
  if (const TInputQuery& hook = InputQueryHook()) return hook(Parent, Title, Prompt, Value);
  bool ok = false;
  const QString answer = QInputDialog::getText(Parent, Title, Prompt, QLineEdit::Normal, Value, &ok);
  if (ok) Value = answer;
  return ok;
}

void TShortCutWizardForm::InitImages() {
  TCustomImageList* images = GetImageList(16);
  FListView->SetSmallImages(images);
  // -1 stands for no image, so without an image list the faulty rows are shown without a mark.
  FImgError = images ? LoadImage(images, QStringLiteral("Errors")) : -1;
}

// Root is looked up without regard to case. If it is not among the roots, the entry RefreshRoots
// picked stays chosen.
void TShortCutWizardForm::SetRoot(TDesignerInterface* Designer, const QString& Root) {
  FDesigner = Designer;
  RefreshRoots();
  for (int i = 0; i < FRoots.size(); ++i)
    if (SameText(FRoots[i].Name, Root)) FRootCombo->setCurrentIndex(i);
  // Needed when the steps above left the root name unchanged, as with a new designer that has a
  // root of the same name; no refresh would have run then.
  RefreshList();
}

// Gives an empty string when nothing is chosen. The upper bound matters while RefreshRoots is at
// work, when FRoots is already new but the combo still has its old entries.
QString TShortCutWizardForm::CurrentRoot() const {
  const int index = FRootCombo->currentIndex();
  return index >= 0 && index < FRoots.size() ? FRoots[index].Name : QString();
}

// The chosen root is remembered by name, because its position may change with the filter. If it is
// gone the first root takes over, and with no roots the index becomes -1.
void TShortCutWizardForm::RefreshRoots() {
  const QString current = CurrentRoot();
  // Clearing and filling the combo emits currentIndexChanged; the flag keeps RootChanged from
  // rebuilding the list for each of those passing states.
  FFilling = true;
  FRoots = FDesigner ? AcceleratorRoots(*FDesigner, ShortCutParents().split(u';')) : QList<TAcceleratorRoot>();
  FRootCombo->clear();
  int index = 0;
  for (int i = 0; i < FRoots.size(); ++i) {
    FRootCombo->addItem(FRoots[i].Title);
    if (SameText(FRoots[i].Name, current)) index = i;
  }
  FRootCombo->setCurrentIndex(FRoots.isEmpty() ? -1 : index);
  FFilling = false;
  // The rows are read again when the chosen name has changed; an unchanged root keeps its list.
  if (CurrentRoot() != current) RefreshList();
}

void TShortCutWizardForm::RootChanged() {
  if (!FFilling) RefreshList();
}

void TShortCutWizardForm::RefreshList() {
  TListItem* focused = FListView->ItemFocused();
  // The name has to be copied before the items are cleared, since the focused item goes with them.
  const QString focusedName = focused ? focused->SubItems().Strings(1) : QString();
  const QString root = CurrentRoot();
  FRows = FDesigner && !root.isEmpty() ? AcceleratorRows(*FDesigner, root) : QList<TAcceleratorRow>();
  FListView->BeginUpdate();
  FListView->Items().Clear();
  TListItem* refocus = nullptr;
  for (int i = 0; i < FRows.size(); ++i) {
    const TAcceleratorRow& row = FRows[i];
    TListItem* item = FListView->Items().Add();
    item->SetCaption(row.Key);
    item->SubItems().Add(row.Text);
    item->SubItems().Add(row.Name);
    item->SubItems().Add(row.ClassName);
    item->SetImageIndex(row.Error ? FImgError : -1);
    // The row number is stored in the pointer itself, with no memory behind it; ModifyRow casts it
    // back to find the entry in FRows.
    item->SetData(reinterpret_cast<void*>(static_cast<quintptr>(i)));
    if (!refocus && !focusedName.isEmpty() && SameText(row.Name, focusedName)) refocus = item;
  }
  FListView->EndUpdate();
  // When the earlier component is no longer listed, the first row gets the focus, so Modify has a
  // target whenever there are rows.
  if (!refocus && FListView->Items().Count() > 0) refocus = FListView->Items()[0];
  if (refocus) {
    refocus->SetSelected(true);
    FListView->SetItemFocused(refocus);
  }
  FFreeEdit->setText(FreeAcceleratorKeys(FRows));
  UpdateActions();
}

void TShortCutWizardForm::ModifyRow() {
  TListItem* item = FListView->ItemFocused();
  if (!FDesigner || !item) return;
  const int index = static_cast<int>(reinterpret_cast<quintptr>(item->Data()));
  if (index < 0 || index >= FRows.size()) return;
  // A copy, so the component's name stays valid even if FRows is replaced while the input box is
  // open.
  const TAcceleratorRow row = FRows[index];
  QString caption = ProposedCaption(row, FRows, IsFarEastLocale());
  if (!AskInput(this, QStringLiteral("%1: %2").arg(row.Name, row.ClassName), QStringLiteral("Caption"), caption)) return;
  FDesigner->SetComponentText(row.Name, caption);
  // One new caption can end or cause a clash in other rows and change the free keys, so the whole
  // list is read again.
  RefreshList();
}

// The filter is a list of class names separated by semicolons, which RefreshRoots splits. Cancel
// leaves filter and roots unchanged.
void TShortCutWizardForm::ChangeParentFilter() {
  QString filter = ShortCutParents();
  if (!AskInput(this, QStringLiteral("Parent controls"), QStringLiteral("Class names"), filter)) return;
  SetShortCutParents(filter);
  RefreshRoots();
}

// The button is not tied to the action's state, so both have to be set here.
void TShortCutWizardForm::UpdateActions() {
  const bool hasRow = FListView->ItemFocused() != nullptr;
  FModifyAction->setEnabled(hasRow);
  FModifyBtn->setEnabled(hasRow);
}

void TShortCutWizardForm::done(int Result) {
  // A maximized or minimized window is not stored, so its size does not replace the normal one.
  // The call is guarded so that a failure to save does not keep the window from closing.
  if (windowState() == Qt::WindowNoState) GuardedCall([this] { FormStateStore().SaveFormState(this); });
  TFormEx::done(Result);
}

void InitializeShCutWizFrm() {
  AcceleratorDialogProc() = [](TDesignerInterface& Designer, const QString& Root) {
    TShortCutWizardForm::Execute(Designer, Root);
  };
}

void FinalizeShCutWizFrm() {
  AcceleratorDialogProc() = nullptr;
  // The hook is a static that outlives every window, so whatever it holds is released here and not
  // at program end.
  TShortCutWizardForm::InputQueryHook() = nullptr;
}

}  // namespace kyx
