// What all tool bars of the add-in share: appending buttons, drop-downs, separators and other
// controls at the right end; a per-button custom visibility that survives the action
// framework; rebuilding a bar in a given order of control names; sizing the buttons from the
// image size; the pool of buttons a configurable bar is filled from; groups of filter buttons
// that switch together.
//
// Every button the helpers create is a TKyxToolButton. A control "detached" from a bar is
// taken off it (TToolBar::RemoveControl): it no longer shows and keeps its QObject parent, so
// it is still freed with its owner.
#pragma once

#include "Platform/Vcl/ComCtrls.ToolBar.h"

#include <QPointer>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

class QAction;

namespace kyx {

class TKyxToolButton;
class TToolButtonList;

class TToolButtonHelper {
public:
  TToolButtonHelper() = delete;
  // A new menu item, owned by the button's owner, appended to the button's drop-down menu.
  // A button of another style than tbsDropDown (or one without a drop-down menu) is an
  // internal error: EAssertionFailed "ToolButton is not tbsDropDown".
  static QAction* AddItem(TToolButton* Button);
  // AddItem, made a separator (caption "-").
  static QAction* AddSeparator(TToolButton* Button);
  // Whether Object is a tool button (bars also hold other controls).
  static bool IsButton(const QObject* Object);
  // Whether the button's style is tbsSeparator or tbsDivider.
  static bool IsSeparator(const TToolButton* Button);
  // A TKyxToolButton: its own CustomVisible; a button linked to an action of an action list:
  // whether the action's StatusAction is saNone; else the button's Visible.
  static bool CustomVisible(const TToolButton* Button);
  // A button linked to an action of an action list: the action's StatusAction becomes saNone
  // (Value) or saUnused, which every button of that action that respects it follows; any
  // other button: its Visible.
  static void SetCustomVisible(TToolButton* Button, bool Value);
  // Places the button on Value (nullptr: takes it off its bar).
  static void SetToolBar(TToolButton* Button, TToolBar* Value);
};

class TToolBarHelper {
public:
  TToolBarHelper() = delete;
  // A new TKyxToolButton owned by AOwner, appended to the bar.
  static TKyxToolButton* AddButton(TToolBar* ToolBar, QObject* AOwner);
  // Appends an existing button; returns it.
  static TToolButton* AddButton(TToolBar* ToolBar, TToolButton* AButton);
  // AddButton of style tbsDropDown whose drop-down menu is a new pop-up menu owned by AOwner
  // with the bar's images.
  static TKyxToolButton* AddDropDown(TToolBar* ToolBar, QObject* AOwner);
  // Appends any control.
  static void AddControl(TToolBar* ToolBar, QWidget* AControl);
  // Places the control at the right end: Left 0 on an empty bar, else the right edge of the
  // last item; a tool button is attached with SetToolBar, any other control with the bar as
  // its parent.
  static void AppendControl(TToolBar* ToolBar, QWidget* AControl);
  // AddButton of style tbsSeparator, 8 pixels wide, owned by AOwner (without an owner: by
  // the bar's own owner).
  static TKyxToolButton* AddSeparator(TToolBar* ToolBar, QObject* AOwner);
  static TKyxToolButton* AddSeparator(TToolBar* ToolBar);
  // Frees the item at Index.
  static void DeleteButton(TToolBar* ToolBar, int Index);
  // Whether the item at Index is a tool button.
  static bool IsButton(const TToolBar* ToolBar, int Index);
  // Whether the item at Index is a tool button of style tbsSeparator (only that style).
  static bool IsSeparator(const TToolBar* ToolBar, int Index);
  // Cleans a list of names in which empty strings are separators, in place: no separator at
  // either end and none twice in a row.
  static void FilterSeparators(TStrings& List);
  // Rebuilds the bar in CustomOrder (names; "" is a separator, cleaned in place with
  // FilterSeparators): the bar's separators are freed and new ones named "<bar>_Sep<i>"
  // created; named controls are taken from Pool first (nullptr: none), then from the bar;
  // unknown names are skipped. Without a pool the controls left over stay on the bar, hidden,
  // behind the others; with a pool they stay off the bar. ButtonWidth, ButtonHeight and
  // AutoSize are kept.
  static void ApplyButtonOrder(TToolBar* ToolBar, TToolButtonList* Pool, TStrings& CustomOrder);
  // With images: the buttons' size from the image size (16 px images: 23 x 22). Nothing
  // without images.
  static void RecalcSize(TToolBar* ToolBar);
};

// A list of tool buttons that never frees them; a freed button reads as nullptr.
class TToolButtonVector {
public:
  int Count() const { return int(FItems.size()); }
  TToolButton* Items(int Index) const;
  TToolButton* operator[](int Index) const { return Items(Index); }
  int Add(TToolButton* Button);
  int IndexOf(const TToolButton* Button) const;
  void Remove(const TToolButton* Button);
  void Clear() { FItems.clear(); }

private:
  std::vector<QPointer<TToolButton>> FItems;
};

// The pool of buttons one bar with a configurable set of buttons is filled from.
class TToolButtonList : public TToolButtonVector {
public:
  explicit TToolButtonList(TToolBar* AToolBar);
  ~TToolButtonList();
  TToolButtonList(const TToolButtonList&) = delete;
  TToolButtonList& operator=(const TToolButtonList&) = delete;

  // The names of the pool's controls in their default order; "" is a separator.
  TStringList& DefaultOrder() const { return *FDefaultOrder; }
  TToolBar* ToolBar() const { return FToolBar; }

  // A new TKyxToolButton owned by the pool's bar, not placed on it, added to the pool.
  TKyxToolButton* AddButton();
  // AddButton of style tbsDropDown with a pop-up menu (owned by the bar's owner, with the
  // bar's images) as drop-down menu.
  TKyxToolButton* AddDropDown();
  // Appends the control's name to DefaultOrder.
  void AddDefault(const QWidget* AControl);
  // Appends a separator to DefaultOrder unless it is empty or already ends with one.
  void AddSeparator();

private:
  std::unique_ptr<TStringList> FDefaultOrder;
  QPointer<TToolBar> FToolBar;
};

// Filter buttons that act as one switch.
class TToolButtonFilter : public TToolButtonVector {
public:
  // Whether every visible button is down (true for a group without visible buttons).
  bool IsDown() const;
  // Every visible button whose Down differs from Value: an action-linked button's action is
  // checked (Value), then the button's Down set.
  void SetDown(bool Value);
  // Every visible button: an action-linked button's action flips its Checked, any other
  // button its Down.
  void Toggle();
};

// Name to control, in the order the names were added; the first of equal names (compared
// with regard to case) stays.
class TToolButtonDictionary {
public:
  // False (and nothing added) when the name is present.
  bool TryAdd(const QString& Name, QWidget* Control);
  bool ContainsKey(const QString& Name) const;
  // Removes the name and returns its control; nullptr when absent.
  QWidget* Extract(const QString& Name);
  int Count() const { return int(FItems.size()); }
  // The pairs left, in the order they were added.
  const std::vector<std::pair<QString, QPointer<QWidget>>>& Items() const { return FItems; }

private:
  std::vector<std::pair<QString, QPointer<QWidget>>> FItems;
};

}  // namespace kyx
