/*
 * Adds controls to a tool bar and rebuilds the bar from a list of names. Single additions go
 * through AppendControl, which places a control after the last one. ApplyButtonOrder empties the
 * bar, collects its controls and those of an optional pool by name, and puts them back in the
 * listed order, where an empty name means a separator. TToolButtonList supplies such a pool and a
 * default order, so its controls need their names before they are used. TToolButtonFilter treats
 * several buttons as one switch.
 */
#include "Controls/Kyx.ToolbarHelper.h"

#include "Controls/ComCtrlsEx.Buttons.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"

#include <QAction>
#include <QWidget>

#include <cstdlib>

namespace kyx {

namespace {

// A * B / C rounded to the nearest integer (halves away from zero); -1 for C = 0.
int MulDiv(int A, int B, int C) {
  if (C == 0) return -1;
  // The 64-bit product cannot overflow, and half of C added before the truncating division does
  // the rounding: 24 * 23 / 16 is 34.5, computed as (552 + 8) / 16 = 35. The sign is put back
  // last, so -34.5 gives -35.
  const long long product = static_cast<long long>(A) * B;
  const long long magnitude = (std::llabs(product) + std::llabs(C) / 2) / std::llabs(C);
  return static_cast<int>((product < 0) != (C < 0) ? -magnitude : magnitude);
}

// The action of a button when it belongs to an action list; nullptr otherwise.
TCustomAction* ContainedAction(const TToolButton* Button) {
  TCustomAction* action = Button->Action();
  return action && action->ActionList() ? action : nullptr;
}

// Shows or hides a control, a tool button also in its custom visibility.
void SetShown(QWidget* Control, bool Value) {
  if (auto* button = qobject_cast<TToolButton*>(Control)) {
    button->setVisible(Value);
    // CustomVisible may answer from the status of the action instead of the widget, so both are
    // set.
    TToolButtonHelper::SetCustomVisible(button, Value);
  } else {
    Control->setVisible(Value);
  }
}

// A new pop-up menu for a drop-down button, owned by AOwner (the menu needs a widget: the
// first one among AOwner and its parents, else Fallback), with the bar's images.
TPopupActionBar* NewDropDownMenu(QObject* AOwner, TToolBar* ToolBar, QWidget* Fallback) {
  QWidget* parent = nullptr;
  for (QObject* o = AOwner; o && !parent; o = o->parent()) parent = qobject_cast<QWidget*>(o);
  auto* menu = new TPopupActionBar(parent ? parent : Fallback);
  menu->SetImages(ToolBar->Images());
  return menu;
}

// A new, unplaced button with the bar as parent and AOwner as owner.
TKyxToolButton* NewButton(TToolBar* ToolBar, QObject* AOwner) {
  auto* button = new TKyxToolButton(ToolBar);
  button->SetOwner(AOwner ? AOwner : ToolBar->Owner());
  return button;
}

}  // namespace

// --- TToolButtonHelper ----------------------------------------------------------------------

QAction* TToolButtonHelper::AddItem(TToolButton* Button) {
  KYX_ASSERT(Button->Style() == tbsDropDown, "ToolButton is not tbsDropDown");
  QMenu* menu = Button->DropdownMenu();
  KYX_ASSERT(menu, "ToolButton has no drop-down menu");
  QObject* owner = Button->Owner() ? Button->Owner() : Button;
  auto* item = new QAction(owner);
  // A menu does not take ownership of an action added this way; the item lives as long as the
  // button's owner, or the button if it has none.
  menu->addAction(item);
  return item;
}

QAction* TToolButtonHelper::AddSeparator(TToolButton* Button) {
  QAction* item = AddItem(Button);
  // The text follows the VCL convention for menu separators; setSeparator is what makes Qt draw a
  // line.
  item->setText(QStringLiteral("-"));
  item->setSeparator(true);
  return item;
}

bool TToolButtonHelper::IsButton(const QObject* Object) { return qobject_cast<const TToolButton*>(Object); }

bool TToolButtonHelper::IsSeparator(const TToolButton* Button) { return Button->IsSeparatorStyle(); }

// A TKyxToolButton answers for itself; any other button is judged by the status of its listed
// action, and only without one by its own visibility.
bool TToolButtonHelper::CustomVisible(const TToolButton* Button) {
  if (const auto* kyxButton = qobject_cast<const TKyxToolButton*>(Button)) return kyxButton->CustomVisible();
  if (const TCustomAction* action = ContainedAction(Button)) return action->StatusAction() == saNone;
  return Button->Visible();
}

// With a listed action the change is made on the action and not on the button directly.
void TToolButtonHelper::SetCustomVisible(TToolButton* Button, bool Value) {
  if (TCustomAction* action = ContainedAction(Button))
    action->SetStatusAction(Value ? saNone : saUnused);
  else
    Button->setVisible(Value);
}

void TToolButtonHelper::SetToolBar(TToolButton* Button, TToolBar* Value) { Button->SetToolBar(Value); }

// --- TToolBarHelper -------------------------------------------------------------------------

TKyxToolButton* TToolBarHelper::AddButton(TToolBar* ToolBar, QObject* AOwner) {
  TKyxToolButton* button = NewButton(ToolBar, AOwner);
  AppendControl(ToolBar, button);
  return button;
}

TToolButton* TToolBarHelper::AddButton(TToolBar* ToolBar, TToolButton* AButton) {
  AppendControl(ToolBar, AButton);
  return AButton;
}

TKyxToolButton* TToolBarHelper::AddDropDown(TToolBar* ToolBar, QObject* AOwner) {
  TKyxToolButton* button = AddButton(ToolBar, AOwner);
  button->SetStyle(tbsDropDown);
  button->SetDropdownMenu(NewDropDownMenu(AOwner, ToolBar, ToolBar));
  return button;
}

void TToolBarHelper::AddControl(TToolBar* ToolBar, QWidget* AControl) { AppendControl(ToolBar, AControl); }

// The new place is the right edge of the last item, or 0 on an empty bar. A button is moved there
// before SetToolBar, so that it already lies behind the others when it joins.
void TToolBarHelper::AppendControl(TToolBar* ToolBar, QWidget* AControl) {
  const int count = ToolBar->ButtonCount();
  const int left = count == 0 ? 0 : ToolBar->ItemRight(count - 1);
  if (auto* button = qobject_cast<TToolButton*>(AControl)) {
    button->move(left, button->y());
    button->SetToolBar(ToolBar);
  } else {
    ToolBar->InsertControl(AControl, left);
  }
}

TKyxToolButton* TToolBarHelper::AddSeparator(TToolBar* ToolBar, QObject* AOwner) {
  TKyxToolButton* button = AddButton(ToolBar, AOwner);
  button->SetStyle(tbsSeparator);
  button->SetWidth(8);
  return button;
}

TKyxToolButton* TToolBarHelper::AddSeparator(TToolBar* ToolBar) { return AddSeparator(ToolBar, ToolBar->Owner()); }

// Destroys the control itself, whatever its kind; RemoveControl is the call that takes a control
// off the bar and keeps it.
void TToolBarHelper::DeleteButton(TToolBar* ToolBar, int Index) { delete ToolBar->Buttons(Index); }

bool TToolBarHelper::IsButton(const TToolBar* ToolBar, int Index) {
  return TToolButtonHelper::IsButton(ToolBar->Buttons(Index));
}

bool TToolBarHelper::IsSeparator(const TToolBar* ToolBar, int Index) {
  const auto* button = qobject_cast<const TToolButton*>(ToolBar->Buttons(Index));
  return button && button->Style() == tbsSeparator;
}

// Strips both ends, then reduces each inner run of empty names to one: "", A, "", "", B, ""
// becomes A, "", B. Going backwards keeps the indices still to be visited valid after a deletion.
void TToolBarHelper::FilterSeparators(TStrings& List) {
  while (List.Count() > 0 && List.Get(List.Count() - 1).isEmpty()) List.Delete(List.Count() - 1);
  while (List.Count() > 0 && List.Get(0).isEmpty()) List.Delete(0);
  for (int i = List.Count() - 1; i > 0; --i)
    if (List.Get(i).isEmpty() && List.Get(i - 1).isEmpty()) List.Delete(i);
}

void TToolBarHelper::ApplyButtonOrder(TToolBar* ToolBar, TToolButtonList* Pool, TStrings& CustomOrder) {
  // The bar's sizes come back whatever happens below.
  struct TSizeKeeper {
    TToolBar* Bar;
    int Width;
    int Height;
    bool AutoSize;
    ~TSizeKeeper() {
      Bar->SetButtonWidth(Width);
      Bar->SetButtonHeight(Height);
      Bar->SetAutoSize(AutoSize);
    }
  } keeper{ToolBar, ToolBar->ButtonWidth(), ToolBar->ButtonHeight(), ToolBar->AutoSize()};
  ToolBar->SetAutoSize(false);

  // Changes the caller's list, which afterwards holds no leading, trailing or doubled separators.
  FilterSeparators(CustomOrder);

  // Pool buttons are entered first. A pool button that is also on the bar turns up again below,
  // where TryAdd leaves the first entry alone.
  TToolButtonDictionary controls;
  if (Pool)
    for (int i = 0; i < Pool->Count(); ++i)
      if (TToolButton* button = Pool->Items(i)) controls.TryAdd(button->Name(), button);
  // Runs backwards because each pass takes an item off the bar. Old separators are destroyed, as
  // the order creates its own.
  for (int i = ToolBar->ButtonCount() - 1; i >= 0; --i) {
    QWidget* item = ToolBar->Buttons(i);
    const auto* button = qobject_cast<TToolButton*>(item);
    if (button && button->IsSeparatorStyle()) {
      delete item;
      continue;
    }
    ToolBar->RemoveControl(item);
    controls.TryAdd(item->objectName(), item);
  }

  int left = ToolBar->Indent();
  for (int i = 0; i < CustomOrder.Count(); ++i) {
    const QString name = CustomOrder.Get(i);
    QWidget* control = nullptr;
    if (name.isEmpty()) {
      // At this point the bar holds only what the order has placed so far, so appending is the
      // right position. The index keeps the names apart: the entry at 2 on a bar named Main
      // becomes Main_Sep2.
      TKyxToolButton* separator = AddSeparator(ToolBar, ToolBar->Owner());
      separator->SetName(Format(u"%s_Sep%d", {ToolBar->Name(), i}));
      control = separator;
    } else {
      // Extract takes the control out of the dictionary, so a name listed twice is placed once,
      // and what remains at the end is what the order did not name. Unknown names are skipped.
      control = controls.Extract(name);
      if (!control) continue;
      ToolBar->InsertControl(control, left);
    }
    SetShown(control, true);
    const int index = ToolBar->IndexOf(control);
    // The next control starts where this one ends; if the bar does not list the control, the old
    // position stays.
    if (index >= 0) left = ToolBar->ItemRight(index);
  }

  if (Pool) return;  // the leftovers live in the pool only
  // Without a pool the unlisted controls go back on the bar, hidden, where a later order can name
  // them again.
  for (const auto& [name, control] : controls.Items()) {
    if (!control) continue;
    // A button is hidden first, so that it never shows on the way; a control after it is
    // placed (placing brings back how it showed before).
    const bool isButton = TToolButtonHelper::IsButton(control);
    if (isButton) SetShown(control, false);
    AppendControl(ToolBar, control);
    if (!isButton) SetShown(control, false);
  }
}

// Scales the button with the image: 16 by 16 gives 23 by 22, and 24 by 24 gives 35 by 33. Auto
// size is off while the two sizes change and then returns to its former state; without images
// nothing changes.
void TToolBarHelper::RecalcSize(TToolBar* ToolBar) {
  TCustomImageList* images = ToolBar->Images();
  if (!images) return;
  const bool autoSize = ToolBar->AutoSize();
  ToolBar->SetAutoSize(false);
  ToolBar->SetButtonWidth(MulDiv(images->Width(), 23, 16));
  ToolBar->SetButtonHeight(MulDiv(images->Height(), 22, 16));
  ToolBar->SetAutoSize(autoSize);
}

// --- button lists ---------------------------------------------------------------------------

TToolButton* TToolButtonVector::Items(int Index) const {
  // The index is checked before the vector is touched, so a bad one ends in IndexError.
  if (Index < 0 || Index >= Count()) TList::IndexError(Index);
  return FItems[size_t(Index)];
}

int TToolButtonVector::Add(TToolButton* Button) {
  FItems.emplace_back(Button);
  return Count() - 1;
}

int TToolButtonVector::IndexOf(const TToolButton* Button) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[size_t(i)] == Button) return i;
  return -1;
}

// Drops the first matching entry only, so a button added twice remains once; the button itself is
// not deleted.
void TToolButtonVector::Remove(const TToolButton* Button) {
  const int index = IndexOf(Button);
  if (index >= 0) FItems.erase(FItems.begin() + index);
}

TToolButtonList::TToolButtonList(TToolBar* AToolBar)
    : FDefaultOrder(std::make_unique<TStringList>()), FToolBar(AToolBar) {}

TToolButtonList::~TToolButtonList() = default;

// The button is only pooled here. ApplyButtonOrder places it when the order lists its name, so the
// caller has to name it first.
TKyxToolButton* TToolButtonList::AddButton() {
  TKyxToolButton* button = NewButton(FToolBar, FToolBar);
  Add(button);
  return button;
}

TKyxToolButton* TToolButtonList::AddDropDown() {
  TKyxToolButton* button = AddButton();
  button->SetStyle(tbsDropDown);
  button->SetDropdownMenu(NewDropDownMenu(FToolBar->Owner(), FToolBar, FToolBar));
  return button;
}

// Stores the name as it is now. A control without a name would be entered as an empty string,
// which the order reads as a separator.
void TToolButtonList::AddDefault(const QWidget* AControl) { FDefaultOrder->Add(AControl->objectName()); }

// Refuses a separator at the start or after another one; one left at the end is removed later by
// FilterSeparators.
void TToolButtonList::AddSeparator() {
  const int count = FDefaultOrder->Count();
  if (count == 0 || FDefaultOrder->Get(count - 1).isEmpty()) return;
  FDefaultOrder->Add(QString());
}

// Hidden and missing buttons do not count, so a filter with no visible button is down.
bool TToolButtonFilter::IsDown() const {
  for (int i = 0; i < Count(); ++i) {
    const TToolButton* button = Items(i);
    if (button && button->Visible() && !button->Down()) return false;
  }
  return true;
}

void TToolButtonFilter::SetDown(bool Value) {
  for (int i = 0; i < Count(); ++i) {
    TToolButton* button = Items(i);
    if (!button || !button->Visible() || button->Down() == Value) continue;
    // The action's checked state is set along with the button, so that the two agree.
    if (TCustomAction* action = ContainedAction(button)) action->SetChecked(Value);
    button->SetDown(Value);
  }
}

// Flips each visible button by itself, so a mixed set stays mixed: down, up becomes up, down. With
// a listed action the flip is made on the action alone.
void TToolButtonFilter::Toggle() {
  for (int i = 0; i < Count(); ++i) {
    TToolButton* button = Items(i);
    if (!button || !button->Visible()) continue;
    if (TCustomAction* action = ContainedAction(button))
      action->SetChecked(!action->Checked());
    else
      button->SetDown(!button->Down());
  }
}

// The first control under a name wins. Names are compared exactly, including case, and new entries
// go to the end.
bool TToolButtonDictionary::TryAdd(const QString& Name, QWidget* Control) {
  if (ContainsKey(Name)) return false;
  FItems.emplace_back(Name, Control);
  return true;
}

bool TToolButtonDictionary::ContainsKey(const QString& Name) const {
  for (const auto& item : FItems)
    if (item.first == Name) return true;
  return false;
}

// Hands the control out and forgets it, without deleting it; an unknown name gives nullptr.
QWidget* TToolButtonDictionary::Extract(const QString& Name) {
  for (auto it = FItems.begin(); it != FItems.end(); ++it)
    if (it->first == Name) {
      QWidget* control = it->second;
      FItems.erase(it);
      return control;
    }
  return nullptr;
}

}  // namespace kyx
