/*
 * Runs a modal dialog in which the user chooses and orders the items of a toolbar. Execute creates
 * the form, Prepare loads the images and then fills both lists, and buttons, double clicks and
 * drags end in the same few row operations. A row's Data holds its control, borrowed from the bar
 * or the pool, and a separator row holds null. The toolbar is not touched while rows move: done
 * passes the names of the current rows to the toolbar storage when the result is mrOk.
 */
#include "Storage/Kyx.Toolbar.Config.Form.h"

#include "Controls/ComCtrlsEx.h"
#include "Controls/Kyx.ToolbarHelper.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "Platform/Vcl/Forms.h"
#include "Platform/Vcl/ImgList.h"
#include "Storage/Kyx.Toolbar.Storage.h"
#include "World/AppExceptions.h"
#include "World/FormStates.h"
#include "World/Kyx.Exceptions.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QTreeView>
#include <QVBoxLayout>
#include <memory>

namespace kyx {

namespace {

const QString SSeparator = QStringLiteral("Separator");
const QString SNoDefault = QStringLiteral("No default configuration available");
// The drag of a row: the dialog and the list it comes from.
const QString KRowMimeType = QStringLiteral("application/x-kyx-toolbar-config-row");

// The text a control shows (the VCL's Text): a button's or label's caption, an edit's or
// combo box's text, else the window title.
QString ControlText(const QWidget* Control) {
  if (const auto* button = qobject_cast<const TToolButton*>(Control)) return button->Caption();
  if (const auto* combo = qobject_cast<const QComboBox*>(Control)) return combo->currentText();
  // Labels, edits and plain buttons have a Qt property named "text", so one lookup serves them
  // all. A combo box has none, which is why it is tested earlier.
  const QVariant text = Control->property("text");
  if (text.isValid()) return text.toString();
  return Control->windowTitle();
}

// qobject_cast gives null for a null pointer, so the missing control of a separator row counts as
// no tool button and AddRow can call this without a check.
bool IsRealToolButton(const QWidget* Control) {
  const auto* button = qobject_cast<const TToolButton*>(Control);
  return button && !button->IsSeparatorStyle();
}

// The image a tool button shows: its action's, else its own.
int ButtonImageIndex(const TToolButton* Button) {
  if (const TCustomAction* action = Button->Action()) return action->ImageIndex();
  return Button->ImageIndex();
}

// A push button that shows and runs an action.
QPushButton* ActionButton(TCustomAction* Action, QWidget* Parent) {
  auto* button = new QPushButton(Action->Caption(), Parent);
  button->setAutoDefault(false);
  button->setEnabled(Action->isEnabled());
  QObject::connect(button, &QPushButton::clicked, Action, GuardedSlot([Action] { Action->Execute(); }));
  // The push button follows its action, so UpdateActions only has to set the actions. With button
  // as the context, the connection ends when the button is destroyed.
  QObject::connect(Action, &QAction::changed, button, [button, Action] {
    button->setEnabled(Action->isEnabled());
    button->setText(Action->Caption());
  });
  return button;
}

TAction* NewAction(TActionList* List, const QString& Caption, std::function<void()> Body) {
  auto* action = new TAction(List);
  action->SetCaption(Caption);
  action->OnExecute = [Body = std::move(Body)](TObject*) { Body(); };
  return action;
}

TListViewEx* NewList(QWidget* Parent, const QString& Name, const QString& EmptyText) {
  auto* list = new TListViewEx(Parent);
  list->setObjectName(Name);
  list->SetViewStyle(vsReport);
  list->SetShowColumnHeaders(false);
  list->SetReadOnly(true);
  list->SetRowSelect(true);
  list->SetHideSelection(false);
  list->SetAutoUpdateColumns(true);
  list->Columns().Add();
  list->SetEmptyListText(EmptyText);
  list->Init();
  // Drag events of an item view arrive at its viewport, so the viewport must accept drops for the
  // dialog's event filter to see them.
  list->ReportView()->viewport()->setAcceptDrops(true);
  return list;
}

int SelectedIndex(const TListViewEx* List) {
  TListItem* item = List->Selected();
  return item ? item->Index() : -1;
}

// Index is clamped to the rows there are: with 3 rows, index 3 selects row 2. An empty list is
// left alone, as the clamp would have no valid range.
void SelectRow(TListViewEx* List, int Index) {
  const int count = List->Items().Count();
  if (count == 0) return;
  TListItem* item = List->Items().Item(qBound(0, Index, count - 1));
  item->SetSelected(true);
  item->SetFocused(true);
}

}  // namespace

TToolbarConfigForm::TToolbarConfigForm(QWidget* AOwner) : TFormEx(AOwner) {
  setObjectName(QStringLiteral("ToolbarConfigForm"));
  setWindowTitle(QStringLiteral("ToolbarConfigForm"));
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(8);
  setFont(font);

  FAvailableLabel = new QLabel(QStringLiteral("Available toolbar buttons:"), this);
  FCurrentLabel = new QLabel(QStringLiteral("Current toolbar buttons:"), this);
  FAvailable = NewList(this, QStringLiteral("lvAvailable"), QStringLiteral("No commands available"));
  FCurrent = NewList(this, QStringLiteral("lvCurrent"), QStringLiteral("No commands selected"));
  FAvailableLabel->setBuddy(FAvailable);
  FCurrentLabel->setBuddy(FCurrent);

  FActions = new TActionList(this);
  FAddAction = NewAction(FActions, QStringLiteral("&Add ->"), [this] { AddSelected(); });
  FRemoveAction = NewAction(FActions, QStringLiteral("<- &Remove"), [this] { RemoveSelected(); });
  FMoveUpAction = NewAction(FActions, QStringLiteral("Move &Up"), [this] { MoveSelected(-1); });
  FMoveDownAction = NewAction(FActions, QStringLiteral("Move &Down"), [this] { MoveSelected(1); });
  // One pass sets all four actions, whichever of them asked, and Handled reports the update as
  // done.
  FActions->OnUpdate = [this](TCustomAction*, bool& Handled) {
    UpdateActions();
    Handled = true;
  };

  FOK = new QPushButton(QStringLiteral("OK"), this);
  FOK->setDefault(true);
  FCancel = new QPushButton(QStringLiteral("Cancel"), this);
  // A focused auto-default button would take over the Enter key in a Qt dialog, so the other
  // buttons give that up and Enter stays with OK.
  FCancel->setAutoDefault(false);
  FReset = new QPushButton(QStringLiteral("Re&set"), this);
  FReset->setAutoDefault(false);
  FDefault = new QPushButton(QStringLiteral("De&fault"), this);
  FDefault->setAutoDefault(false);

  // Four columns: the available list, the list buttons, the current list, the dialog buttons.
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(8, 8, 8, 8);
  grid->setHorizontalSpacing(8);
  grid->addWidget(FAvailableLabel, 0, 0);
  grid->addWidget(FCurrentLabel, 0, 2);
  grid->addWidget(FAvailable, 1, 0);
  auto* moves = new QVBoxLayout;
  moves->addStretch(1);
  for (TAction* action : {FAddAction, FRemoveAction, FMoveUpAction, FMoveDownAction})
    moves->addWidget(ActionButton(action, this));
  moves->addStretch(1);
  grid->addLayout(moves, 1, 1);
  grid->addWidget(FCurrent, 1, 2);
  auto* dialogButtons = new QVBoxLayout;
  for (QPushButton* button : {FOK, FCancel, FReset, FDefault}) dialogButtons->addWidget(button);
  // OK and Cancel take positions 0 and 1, so index 2 puts the gap between them and Reset.
  dialogButtons->insertSpacing(2, 12);
  dialogButtons->addStretch(1);
  grid->addLayout(dialogButtons, 1, 3);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(1, 1);

  connect(FOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
  connect(FCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
  SetCancelButton(FCancel);
  connect(FReset, &QPushButton::clicked, this, GuardedSlot([this] { ResetLists(); }));
  connect(FDefault, &QPushButton::clicked, this, GuardedSlot([this] { LoadDefaults(); }));
  FAvailable->OnDblClick = [this](TObject*) { AddSelected(); };
  FCurrent->OnDblClick = [this](TObject*) { RemoveSelected(); };
  FAvailable->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int X, int Y) {
    ListMouseDown(FAvailable, X, Y);
  };
  FCurrent->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int X, int Y) {
    ListMouseDown(FCurrent, X, Y);
  };
  for (TListViewEx* list : {FAvailable, FCurrent}) {
    list->ReportView()->viewport()->installEventFilter(this);
    list->OnSelectItem = [this](TObject*, TListItem*, bool) { UpdateActions(); };
  }

  // The size is set first so that a stored form state can replace it. Both lists are still empty
  // when UpdateActions runs, so all four actions start disabled.
  resize(526, 357);
  FormStateStore().GetFormState(this);
  UpdateActions();
}

// Child widgets are destroyed by the base destructor, after this class's part of the object is
// gone, so the callbacks into the form are cut here first. Release then frees the images if
// Execute did not get to do so, for example after an exception.
TToolbarConfigForm::~TToolbarConfigForm() {
  for (TListViewEx* list : {FAvailable, FCurrent}) {
    list->OnSelectItem = nullptr;
    list->ReportView()->viewport()->removeEventFilter(this);
  }
  FActions->OnUpdate = nullptr;
  Release();
}

// By the time this returns true, done has already handed over the new layout. The bar and the pool
// are borrowed: both must outlive the call, and Release drops the pointers without deleting them.
bool TToolbarConfigForm::Execute(TToolBar* AToolbar, TToolButtonList* Pool) {
  std::unique_ptr<TToolbarConfigForm> form(TBaseForm::Create<TToolbarConfigForm>(Application().MainForm()));
  form->Prepare(AToolbar, Pool);
  const bool ok = form->exec() == mrOk;
  form->Release();
  return ok;
}

// FToolbar and FPool are still set here, as Execute calls Release only after exec returns. The
// form state is saved for every result, Cancel included.
void TToolbarConfigForm::done(int Result) {
  if (Result == mrOk && FToolbar) {
    TStringList names;
    names.SetStringList(CurrentNames());
    ToolbarStorage().ToolbarCustomized(FToolbar, names, FPool);
  }
  FormStateStore().SaveFormState(this);
  TFormEx::done(Result);
}

// --- images -------------------------------------------------------------------------------------

void TToolbarConfigForm::Prepare(TToolBar* AToolbar, TToolButtonList* Pool) {
  // Drops what an earlier Prepare left. After that the images must come before the rows, because
  // AddRow looks up each row's image in FImageMap.
  Release();
  FToolbar = AToolbar;
  FPool = Pool;
  PrepareImages();
  ResetLists();
}

void TToolbarConfigForm::Release() {
  if (FAvailable) {
    // The lists let go of the image list before it is deleted; otherwise they would keep a
    // dangling pointer. With FImages set to null afterwards, a second call, as from the destructor
    // after Execute, deletes nothing twice.
    FAvailable->SetSmallImages(nullptr);
    FCurrent->SetSmallImages(nullptr);
  }
  delete FImages;
  FImages = nullptr;
  FImageMap.clear();
  FToolbar = nullptr;
  FPool = nullptr;
}

void TToolbarConfigForm::PrepareImages() {
  // The row images take the height of the bar's own images, or 16 when there is no bar or it has
  // no image list.
  const int size = FToolbar && FToolbar->Images() ? FToolbar->Images()->Height() : 16;
  FImages = GetImageList(size, this);
  FAvailable->SetSmallImages(FImages);
  FCurrent->SetSmallImages(FImages);
  // These three are the fallbacks of MapButtonImages and ImageOfCaption, so they are loaded before
  // any control is mapped.
  FCustomImage = LoadImage(FImages, QStringLiteral("Filter TControl"));
  FSeparatorImage = LoadImage(FImages, QStringLiteral("Separator"));
  FComboImage = LoadImage(FImages, QStringLiteral("Locate Type"));
  FImageMap.insert(SSeparator, FSeparatorImage);
  if (!FToolbar) return;
  QList<QWidget*> controls;
  for (int i = 0; i < FToolbar->ButtonCount(); ++i) controls << FToolbar->Buttons(i);
  // The bar goes first: the map keeps the first image of a caption, so a bar item wins over a pool
  // button with the same caption.
  MapButtonImages(FToolbar, controls);
  controls.clear();
  if (FPool)
    for (int i = 0; i < FPool->Count(); ++i)
      if (TToolButton* button = FPool->Items(i)) controls << button;
  MapButtonImages(FToolbar, controls);
}

void TToolbarConfigForm::MapButtonImages(TToolBar* Bar, const QList<QWidget*>& Controls) {
  TCustomImageList* source = Bar->Images();
  for (QWidget* control : Controls) {
    if (!control) continue;
    const auto* button = qobject_cast<const TToolButton*>(control);
    if (button && button->IsSeparatorStyle()) continue;
    // The caption is the key, so controls with equal captions share one image, and a row later
    // finds its image by the text it shows.
    const QString caption = ControlText(control);
    if (FImageMap.contains(caption)) continue;
    int image = FComboImage;
    if (button) {
      const int index = ButtonImageIndex(button);
      image = FCustomImage;
      // An index outside the source list, such as -1, keeps FCustomImage. A named image is loaded
      // by its name into FImages; otherwise the picture itself is copied from the bar's list.
      if (index >= 0 && source && FImages && index < source->Count()) {
        if (source->IsImageNameAvailable())
          image = LoadImage(FImages, source->GetName(index));
        else
          image = ImgListAddImage(*source, *FImages, index);
      }
    }
    FImageMap.insert(caption, image);
  }
}

int TToolbarConfigForm::ImageOfCaption(const QString& Caption) const {
  if (Caption.isEmpty()) return FSeparatorImage;
  // Without the second argument a caption missing from the map would get index 0, which is some
  // other image.
  return FImageMap.value(Caption, FCustomImage);
}

// --- rows ---------------------------------------------------------------------------------------

TListItem* TToolbarConfigForm::AddRow(TListViewEx* List, int Index, const QString& Caption, QWidget* Control) {
  // A negative index, or one at or past the end, appends: with 4 rows, 2 inserts before the third
  // row and 4 appends.
  TListItem* item = Index < 0 || Index >= List->Items().Count() ? List->Items().Add() : List->Items().Insert(Index);
  // A real tool button shows its caption whatever text is passed, so ResetLists and FillAvailable
  // can hand in an object name.
  const QString caption = IsRealToolButton(Control) ? ControlText(Control) : Caption;
  item->SetCaption(caption);
  item->SetImageIndex(ImageOfCaption(caption));
  item->SetData(Control);
  return item;
}

void TToolbarConfigForm::ResetLists() {
  FCurrent->Items().BeginUpdate();
  FCurrent->Items().Clear();
  if (FToolbar)
    for (int i = 0; i < FToolbar->ButtonCount(); ++i) {
      QWidget* item = FToolbar->Buttons(i);
      if (!item) continue;
      const auto* button = qobject_cast<const TToolButton*>(item);
      if (button && button->IsSeparatorStyle()) {
        AddRow(FCurrent, -1, SSeparator, nullptr);
      } else if (ToolbarItemCustomVisible(item)) {
        AddRow(FCurrent, -1, button ? item->objectName() : ControlText(item), item);
      }
    }
  FCurrent->Items().EndUpdate();
  // Must follow the refill of FCurrent, whose rows it subtracts. Items that failed
  // ToolbarItemCustomVisible above got no row, so they turn up in the available list.
  FillAvailable();
  UpdateActions();
}

void TToolbarConfigForm::FillAvailable() {
  // Every control of the bar and the pool once, minus one equal entry per current row.
  struct TEntry {
    QString Text;
    QWidget* Control;
  };
  QList<TEntry> entries;
  QSet<QString> names;
  auto entryText = [](QWidget* Control) { return IsRealToolButton(Control) ? Control->objectName() : ControlText(Control); };
  if (FToolbar)
    for (int i = 0; i < FToolbar->ButtonCount(); ++i) {
      QWidget* item = FToolbar->Buttons(i);
      if (!item) continue;
      const auto* button = qobject_cast<const TToolButton*>(item);
      if (button && button->IsSeparatorStyle()) continue;
      entries.append({entryText(item), item});
      names.insert(item->objectName());
    }
  if (FPool)
    for (int i = 0; i < FPool->Count(); ++i) {
      TToolButton* button = FPool->Items(i);
      // The names gathered from the bar keep a pool button of the same name from being listed a
      // second time.
      if (!button || button->IsSeparatorStyle() || names.contains(button->Name())) continue;
      entries.append({entryText(button), button});
      names.insert(button->Name());
    }
  for (int i = 0; i < FCurrent->Items().Count(); ++i) {
    auto* control = static_cast<QWidget*>(FCurrent->Items().Item(i)->Data());
    if (!control) continue;
    // Matching is by control pointer, not by caption, so of two controls with equal captions only
    // the one in use is taken out. With A, B and C on the bar and rows for A and C, only B
    // remains.
    for (int j = 0; j < entries.size(); ++j)
      if (entries[j].Control == control) {
        entries.removeAt(j);
        break;
      }
  }
  FAvailable->Items().BeginUpdate();
  FAvailable->Items().Clear();
  for (const TEntry& entry : entries) AddRow(FAvailable, -1, entry.Text, entry.Control);
  // One separator row is enough: TakeIntoCurrent does not remove it, so it can be added again and
  // again.
  AddRow(FAvailable, -1, SSeparator, nullptr);
  SortAvailable();
  FAvailable->Items().EndUpdate();
}

// A separator sorts after all controls, and the controls sort by caption: Save, Separator, Open
// becomes Open, Save, Separator.
void TToolbarConfigForm::SortAvailable() {
  FAvailable->Items().CustomSort([](TListItem* Item1, TListItem* Item2) {
    const bool sep1 = !Item1->Data();
    const bool sep2 = !Item2->Data();
    if (sep1 != sep2) return sep1 ? 1 : -1;
    return CompareText(Item1->Caption(), Item2->Caption());
  });
}

// Gives one entry per row, in row order. The empty string for a separator is the same form that
// LoadDefaults reads back.
QStringList TToolbarConfigForm::CurrentNames() const {
  QStringList result;
  for (int i = 0; i < FCurrent->Items().Count(); ++i) {
    auto* control = static_cast<QWidget*>(FCurrent->Items().Item(i)->Data());
    result << (control ? control->objectName() : QString());
  }
  return result;
}

QStringList TToolbarConfigForm::AvailableCaptions() const {
  QStringList result;
  for (int i = 0; i < FAvailable->Items().Count(); ++i) result << FAvailable->Items().Item(i)->Caption();
  return result;
}

QStringList TToolbarConfigForm::CurrentCaptions() const {
  QStringList result;
  for (int i = 0; i < FCurrent->Items().Count(); ++i) result << FCurrent->Items().Item(i)->Caption();
  return result;
}

// --- commands -----------------------------------------------------------------------------------

void TToolbarConfigForm::TakeIntoCurrent(int Index, int Dest) {
  TListItem* source = FAvailable->Items().Item(Index);
  auto* control = static_cast<QWidget*>(source->Data());
  TListItem* row = AddRow(FCurrent, Dest, source->Caption(), control);
  // Both lists share FImages, so an index taken from one is valid in the other. The source row is
  // read here, before it is deleted below.
  row->SetImageIndex(source->ImageIndex());
  if (control) FAvailable->Items().Delete(Index);  // a separator stays available
}

void TToolbarConfigForm::GiveBackFromCurrent(int Index) {
  TListItem* source = FCurrent->Items().Item(Index);
  auto* control = static_cast<QWidget*>(source->Data());
  // A separator is just deleted, because the available list still has its own.
  if (control) {
    TListItem* row = AddRow(FAvailable, -1, source->Caption(), control);
    row->SetImageIndex(source->ImageIndex());
    SortAvailable();
  }
  FCurrent->Items().Delete(Index);
}

void TToolbarConfigForm::AddSelected() {
  const int index = SelectedIndex(FAvailable);
  if (index < 0) return;
  TakeIntoCurrent(index, -1);
  FAvailable->setFocus();
  // After the removal the next row has slid into this index, so repeated adds take one row after
  // another. A separator was not removed and is selected again.
  SelectRow(FAvailable, index);
  UpdateActions();
}

void TToolbarConfigForm::RemoveSelected() {
  const int index = SelectedIndex(FCurrent);
  if (index < 0) return;
  GiveBackFromCurrent(index);
  FCurrent->setFocus();
  UpdateActions();
}

void TToolbarConfigForm::MoveSelected(int Delta) {
  const int index = SelectedIndex(FCurrent);
  const int target = index + Delta;
  if (index < 0 || target < 0 || target >= FCurrent->Items().Count()) return;
  // The destination is counted with the moving row still in its place. Moving row 1 down has
  // target 2 and passes 3; moving it up passes 0.
  FCurrent->MoveItem(index, Delta > 0 ? target + 1 : target);
  UpdateActions();
}

void TToolbarConfigForm::LoadDefaults() {
  TStringList names;
  // Thrown before either list is touched, so without a default configuration the rows stay as they
  // were.
  if (!FToolbar || !ToolbarStorage().GetDefaultButtons(FToolbar, names)) throw EKyxException(SNoDefault);
  FCurrent->Items().BeginUpdate();
  FCurrent->Items().Clear();
  for (int i = 0; i < names.Count(); ++i) {
    const QString name = names.Get(i);
    if (name.isEmpty()) {
      // The row gets an empty caption, for which ImageOfCaption answers with the separator image.
      AddRow(FCurrent, -1, QString(), nullptr);
      continue;
    }
    QWidget* control = nullptr;
    if (FPool) {
      for (int j = 0; j < FPool->Count() && !control; ++j)
        if (TToolButton* button = FPool->Items(j); button && button->Name() == name) control = button;
    } else {
      for (int j = 0; j < FToolbar->ButtonCount() && !control; ++j)
        if (QWidget* item = FToolbar->Buttons(j); item && item->objectName() == name) control = item;
    }
    AddRow(FCurrent, -1, control && !IsRealToolButton(control) ? ControlText(control) : name, control);
  }
  FCurrent->Items().EndUpdate();
  FillAvailable();
  UpdateActions();
}

// Without a selection the index is -1, which disables Remove and both moves. With 3 rows, row 0
// can only move down and row 2 only up.
void TToolbarConfigForm::UpdateActions() {
  const int current = SelectedIndex(FCurrent);
  FAddAction->setEnabled(SelectedIndex(FAvailable) >= 0);
  FRemoveAction->setEnabled(current >= 0);
  FMoveUpAction->setEnabled(current > 0);
  FMoveDownAction->setEnabled(current >= 0 && current < FCurrent->Items().Count() - 1);
}

// --- mouse, drag and drop -----------------------------------------------------------------------

void TToolbarConfigForm::ListMouseDown(TListViewEx* List, int X, int Y) {
  if (TListItem* item = List->GetItemAt(X, Y)) {
    item->SetSelected(true);
    item->SetFocused(true);
  } else {
    // With the selection cleared, a press on empty space cannot start a drag, as eventFilter wants
    // a selected row.
    List->ClearSelection();
  }
  UpdateActions();
}

// Used for every drag move and again by ListDragDrop, so a drop follows the same rules as the
// feedback before it. The available list takes only rows of the current list, which removes them.
// The current list takes rows of both, except a row dropped onto itself; empty space has no item
// and is accepted.
bool TToolbarConfigForm::ListDragOver(TListViewEx* Target, TListViewEx* Source, int X, int Y) const {
  if (!Source || (Source != FAvailable && Source != FCurrent)) return false;
  if (Target == FAvailable) return Source == FCurrent && Source->Selected();
  if (Target != FCurrent) return false;
  TListItem* dragged = Source->Selected();
  if (!dragged) return false;
  if (Source == FCurrent) return Target->GetItemAt(X, Y) != dragged;
  return true;
}

void TToolbarConfigForm::ListDragDrop(TListViewEx* Target, TListViewEx* Source, int X, int Y) {
  if (!ListDragOver(Target, Source, X, Y)) return;
  TListItem* under = Target->GetItemAt(X, Y);
  const int dragged = SelectedIndex(Source);
  if (Target == FAvailable) {
    GiveBackFromCurrent(dragged);
  } else if (Source == FAvailable) {
    TakeIntoCurrent(dragged, under ? under->Index() : -1);
  } else {
    // A drop on empty space moves the row to the end. Otherwise it takes the place of the row
    // under the mouse: row 1 dropped on row 3 passes 4, and row 3 dropped on row 1 passes 1.
    int dest = FCurrent->Items().Count();
    if (under) dest = under->Index() > dragged ? under->Index() + 1 : under->Index();
    FCurrent->MoveItem(dragged, dest);
  }
  UpdateActions();
}

QMimeData* TToolbarConfigForm::DragData(TListViewEx* Source) const {
  auto* data = new QMimeData;
  // The address only identifies this dialog; DragSource compares it as text and does not turn it
  // back into a pointer. The row itself is not included, since the drop uses the source list's
  // selection.
  data->setData(KRowMimeType, (QString::number(quintptr(this)) + u':' + Source->objectName()).toUtf8());
  return data;
}

TListViewEx* TToolbarConfigForm::DragSource(const QMimeData* Data) const {
  if (!Data || !Data->hasFormat(KRowMimeType)) return nullptr;
  const QStringList parts = QString::fromUtf8(Data->data(KRowMimeType)).split(u':');
  // Refuses a drag that began in another instance of the dialog, whose rows belong to other lists.
  if (parts.size() != 2 || parts[0] != QString::number(quintptr(this))) return nullptr;
  for (TListViewEx* list : {FAvailable, FCurrent})
    if (list->objectName() == parts[1]) return list;
  return nullptr;
}

bool TToolbarConfigForm::eventFilter(QObject* Watched, QEvent* Event) {
  TListViewEx* list = nullptr;
  for (TListViewEx* candidate : {FAvailable, FCurrent})
    if (candidate && Watched == candidate->ReportView()->viewport()) list = candidate;
  if (!list) return TFormEx::eventFilter(Watched, Event);
  auto* viewport = static_cast<QWidget*>(Watched);
  switch (Event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(Event);
      if (mouse->button() == Qt::LeftButton) {
        // The press is only noted and still goes on to the list, which needs it to select the row.
        FPressPos = mouse->position().toPoint();
        FPressList = list;
      }
      break;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(Event);
      // The distance is the sum of both axes: from (10, 10) to (16, 14) it is 6 + 4 = 10. Checking
      // FPressList ties the movement to a press in the same list.
      if (FPressList == list && (mouse->buttons() & Qt::LeftButton) && list->Selected() &&
          (mouse->position().toPoint() - FPressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared first so that one press starts one drag. The exec below runs until the drag
        // ends, and its drag and drop events pass through this same filter in the meantime.
        FPressList = nullptr;
        auto* drag = new QDrag(viewport);
        drag->setMimeData(DragData(list));
        drag->exec(Qt::MoveAction);
        return true;
      }
      break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(Event);
      // The event position is relative to the viewport, while GetItemAt is called with positions
      // relative to the list.
      const QPoint p = viewport->mapTo(list, drop->position().toPoint());
      TListViewEx* source = DragSource(drop->mimeData());
      bool accept = false;
      GuardedCall([&] {
        accept = ListDragOver(list, source, p.x(), p.y());
        if (accept && Event->type() == QEvent::Drop) ListDragDrop(list, source, p.x(), p.y());
      });
      if (accept) {
        drop->setDropAction(Qt::MoveAction);
        drop->accept();
      } else {
        drop->ignore();
      }
      // Accepted or not, the event stops here, so the tree view's own drag handling cannot change
      // the answer.
      return true;
    }
    default:
      break;
  }
  return TFormEx::eventFilter(Watched, Event);
}

}  // namespace kyx
