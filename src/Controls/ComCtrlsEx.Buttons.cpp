/*
 * Pairs a tool-bar button, whose visibility is filtered through a second condition, with a
 * read-only edit that records key combinations. The button supplies its own action link, so a
 * visibility change of the action arrives in SetVisible and is combined there with CustomVisible.
 * In the edit, event claims the key ahead of window shortcuts, keyPressEvent converts it, and
 * UserHotKey stores and announces it. SetHotKey called directly is the silent path, as it does not
 * fire OnChange.
 */
#include "Controls/ComCtrlsEx.Buttons.h"

#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/Forms.h"
#include "Platform/Vcl/Graphics.h"

#include <QKeyEvent>
#include <QPalette>

namespace kyx {

// --- TKyxToolButton -------------------------------------------------------------------------

void TKyxToolButtonActionLink::SetVisible(bool Value) {
  // The cast relies on CreateActionLink passing a TKyxToolButton as the client.
  auto* client = static_cast<TKyxToolButton*>(Client());
  client->setVisible(Value && client->CustomVisible());
}

TKyxToolButton::TKyxToolButton(QWidget* Parent) : TToolButton(Parent) {}

TKyxToolButton::~TKyxToolButton() = default;

std::unique_ptr<TToolButtonActionLink> TKyxToolButton::CreateActionLink(TCustomAction* AAction) {
  return std::make_unique<TKyxToolButtonActionLink>(this, AAction);
}

bool TKyxToolButton::CustomVisible() const {
  // With an action, the button's present visibility is not consulted; otherwise a button once
  // hidden through the link could never be shown again.
  if (TCustomAction* action = Action()) return action->StatusAction() == saNone;
  return Visible();
}

// --- THotKeyEx ------------------------------------------------------------------------------

THotKeyEx::THotKeyEx(QWidget* Parent) : QLineEdit(Parent) {
  setReadOnly(true);
  setContextMenuPolicy(Qt::NoContextMenu);
  ApplyStyleColor();
  // The callback captures this, so the subscription is held in a member and ends with the control.
  FStyleIntf = TKyxStyle::Subscribe([this] { ApplyStyleColor(); });
}

THotKeyEx::~THotKeyEx() = default;

void THotKeyEx::ApplyStyleColor() {
  // The edit colour of the style, and its edit text colour so that the text stays readable.
  const TCustomStyleServices* style = TKyxStyle::GetCurrentStyle();
  const QColor color = ColorToQColor(TKyxStyle::GetStyleColor(scEdit), style);
  const QColor text = ColorToQColor(TKyxStyle::GetStyleFontColor(sfEditBoxTextNormal), style);
  QPalette palette = this->palette();
  // An invalid colour leaves the palette's present entry in place.
  if (color.isValid()) palette.setColor(QPalette::Base, color);
  if (text.isValid()) palette.setColor(QPalette::Text, text);
  setPalette(palette);
}

void THotKeyEx::SetHotKey(TShortCut Value) {
  FHotKey = Value;
  setText(ShortCutToText(Value));
}

void THotKeyEx::UserHotKey(TShortCut Value) {
  SetHotKey(Value);
  // Fired after the value and text are set, so a handler that reads HotKey gets the new
  // combination.
  if (OnChange) CallGuarded([this] { OnChange(this); });
}

bool THotKeyEx::event(QEvent* Event) {
  // A key combination goes to the hot key, not to the window's shortcuts.
  if (Event->type() == QEvent::ShortcutOverride) {
    // Accepting the override makes Qt deliver the combination as an ordinary key press, which
    // keyPressEvent then receives.
    Event->accept();
    return true;
  }
  return QLineEdit::event(Event);
}

void THotKeyEx::keyPressEvent(QKeyEvent* Event) {
  uint16_t key = 0;
  TShiftState shift;
  KeyEventToKey(*Event, key, shift);
  Event->accept();
  // An unmapped key or a modifier pressed alone changes nothing; the edit waits for the main key.
  switch (key) {
    case 0:
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
      return;
    case VK_DELETE:
    case VK_BACK:
      if (key == VK_DELETE && (shift.Contains(ssShift) || shift.Contains(ssAlt) || shift.Contains(ssCtrl))) {
        // Only Shift, Alt and Ctrl are carried over, so other shift states do not enter the stored
        // combination.
        TShiftState modifiers;
        for (TShiftStateItem item : {ssShift, ssAlt, ssCtrl})
          if (shift.Contains(item)) modifiers.Include(item);
        UserHotKey(ShortCut(VK_DELETE, modifiers));
        return;
      }
      if (shift.IsEmpty()) {
        UserHotKey(0);  // Backspace or Delete alone clears the hot key
        return;
      }
      // Backspace with a modifier, such as Ctrl+Backspace, is stored below like an ordinary key.
      break;
    default:
      break;
  }
  UserHotKey(ShortCut(key, shift));
}

}  // namespace kyx
