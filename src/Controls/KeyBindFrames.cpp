/*
 * Shows commands with their short cuts in a two-column list, lets the user change them and marks
 * the ones that collide. The frame loads rows from a string list whose objects carry the short
 * cuts, and each row remembers its source index, so sorting does not disturb the writing back. A
 * key pressed in the list is passed to the hot-key box; the box's change handler then writes the
 * focused row and marks duplicates again. Selecting a row goes the other way and fills the box.
 * For action lists, a separate data class copies the short cuts out and later applies the changed
 * ones.
 */
#include "Controls/KeyBindFrames.h"

#include "Controls/ComCtrlsEx.Buttons.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "World/AppExceptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

namespace kyx {

// A single "&" is dropped and a double one becomes one character: "&Save && Close" gives "Save &
// Close". An "&" at the very end vanishes.
QString StripAccelerators(const QString& Caption) {
  QString result;
  result.reserve(Caption.size());
  for (int i = 0; i < Caption.size(); ++i) {
    if (Caption[i] == u'&') {
      if (i + 1 < Caption.size() && Caption[i + 1] == u'&') {
        result += u'&';
        ++i;
      }
      continue;
    }
    result += Caption[i];
  }
  return result;
}

// --- TActionListData ---------------------------------------------------------------------------

TActionListData::TActionListData(TActionList* AActions)
    : FActions(AActions), FShortcuts(std::make_unique<TStringList>()) {
  if (AActions) LoadShortcuts();
}

TActionListData::~TActionListData() = default;

void TActionListData::LoadShortcuts() {
  FShortcuts->Clear();
  if (!FActions) return;
  for (int i = 0; i < FActions->ActionCount(); ++i) {
    const TCustomAction* action = FActions->Actions(i);
    FShortcuts->AddObject(action->Caption(), ShortCutAsObject(action->ShortCut()));
  }
}

// Entries and actions are matched by position alone, so the action list must keep its order
// between LoadShortcuts and this call. Modified is only ever set to true here; the caller gives it
// its starting value.
void TActionListData::ApplyShortcuts(bool& Modified) {
  if (!FActions) return;
  // The smaller count keeps both lookups in range when actions were added or removed since
  // loading.
  const int count = std::min(FActions->ActionCount(), FShortcuts->Count());
  for (int i = 0; i < count; ++i) {
    TCustomAction* action = FActions->Actions(i);
    const TShortCut value = ObjectAsShortCut(FShortcuts->Objects(i));
    if (action->ShortCut() == value) continue;
    action->SetShortCut(value);
    Modified = true;
  }
}

// --- TActionListDataList -----------------------------------------------------------------------

bool TActionListDataList::AddActionList(TActionList* AActions) {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Actions() == AActions) return false;
  Add(new TActionListData(AActions));
  return true;
}

void TActionListDataList::ApplyShortcuts(bool& Modified) {
  // Reset once for all lists, because the calls below only raise the flag: one changed list is
  // enough for true.
  Modified = false;
  for (int i = 0; i < Count(); ++i) Items(i)->ApplyShortcuts(Modified);
}

// --- TKeyBindingsListView ----------------------------------------------------------------------

TKeyBindingsListView::TKeyBindingsListView(QWidget* Parent) : TListViewEx(Parent) {
  SetViewStyle(vsReport);
  SetReadOnly(true);
  SetRowSelect(true);
  SetHideSelection(false);
  Header()->setSectionsClickable(false);
  // Empty functions select the default mapping, which keeps the short cut as text in the first
  // sub-item.
  SetShortCutMapping({}, {});
  OnSelectItem = [this](TObject*, TListItem* Item, bool Selected) { RowSelected(Item, Selected); };
  OnCustomDrawItem = [this](TListView*, TListItem* Item, TCustomDrawState, TListItemCanvas& Canvas, bool&) {
    // The check for 0 or more matters: without a warning image FImgWarning is -1, the same as the
    // index of an unmarked row, and every unmarked row would turn red.
    if (FImgWarning >= 0 && Item->ImageIndex() == FImgWarning) Canvas.BrushColor = QColor(Qt::red);
  };
}

TKeyBindingsListView::~TKeyBindingsListView() { BeginDestroy(); }

void TKeyBindingsListView::SetShortCutMapping(TRowShortCutGetter Getter, TRowShortCutSetter Setter) {
  // Getter and setter are defaulted separately, so a caller who passes just one must make it work
  // on the text in the first sub-item. That sub-item has to exist before the defaults are used.
  FGetter = Getter ? std::move(Getter)
                   : TRowShortCutGetter([](const TListItem* Item) { return TextToShortCut(Item->SubItems().Strings(0)); });
  FSetter = Setter ? std::move(Setter) : TRowShortCutSetter([](TListItem* Item, TShortCut Value) {
    Item->SubItems().SetStrings(0, ShortCutToText(Value));
  });
}

TShortCut TKeyBindingsListView::ShortCutOfRow(const TListItem* Item) const { return FGetter(Item); }

void TKeyBindingsListView::SetRowShortCut(TListItem* Item, TShortCut Value) { FSetter(Item, Value); }

void TKeyBindingsListView::SetHotKeyEdit(THotKeyEx* Value) {
  // The handler captures this list, so the old box must lose it or its changes would still be
  // written to the rows here.
  if (FHotKeyEdit) FHotKeyEdit->OnChange = nullptr;
  FHotKeyEdit = Value;
  if (FHotKeyEdit) FHotKeyEdit->OnChange = [this](TObject*) { HotKeyChanged(); };
}

void TKeyBindingsListView::SetDuplicatesLabel(QLabel* Value) {
  FDuplicatesLbl = Value;
  if (!FDuplicatesLbl) return;
  FDuplicatesLbl->setEnabled(FHasDuplicates);
  UpdateDuplicatesLabelFont();
}

void TKeyBindingsListView::UpdateDuplicatesLabelFont() {
  if (!FDuplicatesLbl) return;
  QFont font = FDuplicatesLbl->font();
  font.setBold(true);
  FDuplicatesLbl->setFont(font);
  // Red while enabled; a disabled label keeps the palette's grey.
  QPalette palette = FDuplicatesLbl->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    palette.setColor(group, QPalette::WindowText, QColor(Qt::red));
  FDuplicatesLbl->setPalette(palette);
}

void TKeyBindingsListView::AddColumns(int CommandWidth) {
  TListColumn* command = Columns().Add();
  command->SetCaption(QStringLiteral("Command"));
  command->SetWidth(CommandWidth);
  TListColumn* shortcut = Columns().Add();
  shortcut->SetCaption(QStringLiteral("Short cut"));
  shortcut->SetWidth(110);
}

void TKeyBindingsListView::InitImages(TBaseFrame& Frame) {
  TCustomImageList* images = Frame.GetImageList(16);
  // Rows store this number when they are marked, so after it changes MarkDuplicates has to run
  // again to update them.
  FImgWarning = images ? Frame.LoadImage(images, QStringLiteral("Warnings")) : -1;
  SetSmallImages(images);
}

void TKeyBindingsListView::FocusFirstRow() {
  if (Items().Count() == 0) return;
  SetItemIndex(0);
  SetItemFocused(Items()[0]);
}

int TKeyBindingsListView::SourceIndex(const TListItem* Item) {
  return int(reinterpret_cast<intptr_t>(Item->Data()));
}

void TKeyBindingsListView::SetSourceIndex(TListItem* Item, int Value) {
  // The index itself is stored in the data pointer; it is not an address and must not be
  // dereferenced.
  Item->SetData(reinterpret_cast<void*>(intptr_t(Value)));
}

void TKeyBindingsListView::SetSortOnCommand(bool Value) {
  FSortOnCommand = Value;
  Sort();
}

// Source indexes differ from row to row, so sorting on them brings back the loaded order exactly.
void TKeyBindingsListView::Sort() {
  if (FSortOnCommand)
    Items().CustomSort([](TListItem* A, TListItem* B) { return CompareText(A->Caption(), B->Caption()); });
  else
    Items().CustomSort([](TListItem* A, TListItem* B) {
      const int a = SourceIndex(A), b = SourceIndex(B);
      return a < b ? -1 : (a > b ? 1 : 0);
    });
}

// Rows without a short cut never collide, whichever comparison is used. The text comparison
// ignores case.
bool TKeyBindingsListView::RowsCollide(const TListItem* A, const TListItem* B) const {
  if (FComparison == scoValue) {
    const TShortCut value = ShortCutOfRow(A);
    return value != 0 && value == ShortCutOfRow(B);
  }
  const QString text = A->SubItems().Strings(0);
  return !text.isEmpty() && SameText(text, B->SubItems().Strings(0));
}

void TKeyBindingsListView::MarkDuplicates() {
  BeginUpdate();
  try {
    const int count = Items().Count();
    // All marks are cleared before the pairs are compared. If rows 0 and 2 collide, row 2 is
    // marked while row 0 is handled; clearing row by row in the main loop would wipe that mark
    // again.
    for (int i = 0; i < count; ++i) Items()[i]->SetImageIndex(-1);
    FHasDuplicates = false;
    for (int i = 0; i < count; ++i) {
      TListItem* row = Items()[i];
      for (int j = i + 1; j < count; ++j) {
        TListItem* other = Items()[j];
        if (!RowsCollide(row, other)) continue;
        row->SetImageIndex(FImgWarning);
        other->SetImageIndex(FImgWarning);
        FHasDuplicates = true;
      }
    }
    if (FDuplicatesLbl) FDuplicatesLbl->setEnabled(FHasDuplicates);
  } catch (...) {
    // The update must be ended on an exception too, or BeginUpdate would stay unbalanced.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// The command column gets what the others leave, with room for a scroll bar kept free. With
// contents 400 wide, a frame of 1, a second column of 110 and a bar of 17 it becomes 400 - 2 - 110
// - 17 = 271. A result of 0 or less leaves the width as it was.
void TKeyBindingsListView::FitCommandColumn() {
  if (Columns().Count() < 2) return;
  int width = contentsRect().width() - 2 * ReportView()->frameWidth();
  for (int i = 1; i < Columns().Count(); ++i) width -= Columns()[i]->Width();
  width -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ReportView());
  if (width > 0) Columns()[0]->SetWidth(width);
}

void TKeyBindingsListView::Resize() {
  TListViewEx::Resize();
  FitCommandColumn();
}

// Tells the keys left to the list from those recorded as a short cut. Navigation keys stay with
// the list whatever the modifiers, so Ctrl+Home cannot be entered here, while Return, Tab and
// letters do so only when plain: "A" is a list key, Ctrl+A and Shift+A are not.
bool TKeyBindingsListView::IsListKey(uint16_t Key, TShiftState Shift) {
  const bool plain = !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
  switch (Key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_UP:
    case VK_DOWN:
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
      return true;
    case VK_RETURN:
    case VK_TAB:
      return plain;
    default:
      return Key >= 'A' && Key <= 'Z' && plain;
  }
}

void TKeyBindingsListView::KeyDown(uint16_t& Key, TShiftState Shift) {
  TListViewEx::KeyDown(Key, Shift);
  // The inherited handler ran first and may have used up the key by setting it to 0.
  if (Key == 0 || IsListKey(Key, Shift)) return;
  const TShortCut value = ShortCut(Key, Shift);
  Key = 0;
  if (value == 0) return;
  // The combination goes to the hot-key box as if typed there, so that it reads it as it
  // reads its own keys (Delete or Backspace alone clear).
  const QKeyCombination combination = ShortCutToKeyCombination(value);
  if (FHotKeyEdit && combination.key() != Qt::Key_unknown) {
    // sendEvent delivers before it returns, so an event on the stack is enough.
    QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
    QApplication::sendEvent(FHotKeyEdit, &press);
    // The row is written by HotKeyChanged when the box reports its change, so the code below must
    // not run as well.
    return;
  }
  // Reached without a box or when the combination has no Qt key; the focused row is then written
  // directly.
  if (FHotKeyEdit) FHotKeyEdit->SetHotKey(value);
  if (TListItem* item = ItemFocused()) {
    SetRowShortCut(item, value);
    MarkDuplicates();
    if (OnShortCutChange) OnShortCutChange(this);
  }
}

// Outside editing this claims the keys KeyDown would record, so both have to use the same
// IsListKey test. While a caption is edited only the inherited answer counts.
bool TKeyBindingsListView::IsControlKey(const QKeyEvent& Key, bool Editing) const {
  if (TListViewEx::IsControlKey(Key, Editing)) return true;
  if (Editing) return false;
  uint16_t key = 0;
  TShiftState shift;
  KeyEventToKey(Key, key, shift);
  return key != 0 && !IsListKey(key, shift);
}

void TKeyBindingsListView::RowSelected(TListItem* Item, bool Selected) {
  // Deselecting is ignored, so the box keeps its value until another row is selected.
  if (!Selected || !Item || !FHotKeyEdit) return;
  FHotKeyEdit->SetHotKey(ShortCutOfRow(Item));
}

void TKeyBindingsListView::HotKeyChanged() {
  // The change goes to the focused row, which need not be a selected one; without a focused row it
  // is dropped.
  TListItem* item = ItemFocused();
  if (!item || !FHotKeyEdit) return;
  SetRowShortCut(item, FHotKeyEdit->HotKey());
  MarkDuplicates();
  if (OnShortCutChange) OnShortCutChange(this);
}

// --- TKvKeyBindingsFrame -----------------------------------------------------------------------

TKvKeyBindingsFrame::TKvKeyBindingsFrame(QWidget* AParent) : TBaseFrame(AParent) {
  FListView = new TKeyBindingsListView(this);
  FListView->setObjectName(QStringLiteral("ListView"));
  FListView->AddColumns(200);

  FSortedBox = new QCheckBox(QStringLiteral("&Sort on command name"), this);
  FSortedBox->setObjectName(QStringLiteral("SortedBox"));
  FDuplicatesLbl = new QLabel(QStringLiteral("Duplicates"), this);
  FDuplicatesLbl->setObjectName(QStringLiteral("DuplicatesLbl"));
  FLabel1 = new QLabel(QStringLiteral("&Edit Short cut"), this);
  FLabel1->setObjectName(QStringLiteral("Label1"));
  FHotKeyEdit = new THotKeyEx(this);
  FHotKeyEdit->setObjectName(QStringLiteral("HotKeyEdit"));
  FLabel1->setBuddy(FHotKeyEdit);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(FDuplicatesLbl);
  bottom->addStretch(1);
  bottom->addWidget(FLabel1);
  bottom->addWidget(FHotKeyEdit);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FListView, 1);
  layout->addWidget(FSortedBox);
  layout->addLayout(bottom);

  FListView->SetHotKeyEdit(FHotKeyEdit);
  FListView->SetDuplicatesLabel(FDuplicatesLbl);
  connect(FSortedBox, &QCheckBox::toggled, this, GuardedSlot([this](bool Checked) {
            FListView->SetSortOnCommand(Checked);
          }));
}

TKvKeyBindingsFrame::~TKvKeyBindingsFrame() = default;

void TKvKeyBindingsFrame::InitImages() { FListView->InitImages(*this); }

void TKvKeyBindingsFrame::AfterChangeScale() { FListView->UpdateDuplicatesLabelFont(); }

bool TKvKeyBindingsFrame::SortOnCommand() const { return FListView->SortOnCommand(); }

void TKvKeyBindingsFrame::SetSortOnCommand(bool Value) {
  // The box emits toggled only when its state changes. With an equal state nothing would be
  // sorted, hence the direct call in the other branch.
  if (FSortedBox->isChecked() != Value)
    FSortedBox->setChecked(Value);  // sorts through the box's handler
  else
    FListView->SetSortOnCommand(Value);
}

void TKvKeyBindingsFrame::LoadFromStrings(const TStrings& Strings) {
  FListView->BeginUpdate();
  try {
    FListView->Items().Clear();
    for (int i = 0; i < Strings.Count(); ++i) {
      TListItem* item = FListView->Items().Add();
      item->SetCaption(StripAccelerators(Strings[i]));
      // The short cut goes into the first sub-item, where the default getter and the text
      // comparison read it.
      item->SubItems().Add(ShortCutToText(ObjectAsShortCut(Strings.Objects(i))));
      TKeyBindingsListView::SetSourceIndex(item, i);
    }
    // Focus is set while the rows still stand in source order, so it is given to the row of
    // Strings[0] and not to the first one by name. Duplicates are marked last, when all rows are
    // present.
    FListView->FocusFirstRow();
    FListView->Sort();
    FListView->MarkDuplicates();
  } catch (...) {
    FListView->EndUpdate();
    throw;
  }
  FListView->EndUpdate();
}

// Strings must be the list the rows were loaded from, with its order unchanged. Each value returns
// to its source index: if sorting shows source 1 above source 0, the first row still writes entry
// 1.
void TKvKeyBindingsFrame::ApplyToStrings(TStrings& Strings) const {
  KYX_ASSERT(FListView->Items().Count() == Strings.Count(), "The key bindings list and its strings differ in count");
  for (int i = 0; i < FListView->Items().Count(); ++i) {
    const TListItem* item = FListView->Items()[i];
    const int index = TKeyBindingsListView::SourceIndex(item);
    if (index < 0 || index >= Strings.Count()) continue;
    Strings.SetObjects(index, ShortCutAsObject(FListView->ShortCutOfRow(item)));
  }
}

}  // namespace kyx
