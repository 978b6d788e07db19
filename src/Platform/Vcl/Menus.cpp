/*
 * Converts keyboard shortcuts between their 16-bit number, their text, and Qt's key combinations,
 * sequences and events. The conversions share one constant table, indexed by virtual-key code,
 * that holds a Qt key and a display name for each known code. From a code the way is a direct
 * lookup; from a text or a Qt key it is a search through the table. Keys coming from Qt pass
 * through VirtualKeyOfQtKey and ShiftOfModifiers, and ShortCut packs the two results into one
 * number. Nothing but the table is kept between calls.
 */
#include "Platform/Vcl/Menus.h"

#include "Platform/Rtl/SysUtils.h"

#include <QKeyEvent>
#include <QKeySequence>

#include <array>

namespace kyx {

namespace {

// One row of the key table. A code that is not set keeps these defaults, so it has no Qt key and
// an empty name.
struct TKeyEntry {
  int QtKey = 0;         // Qt::Key, 0 when Qt has none
  bool Keypad = false;   // the Qt key comes with Qt::KeypadModifier
  // Must not be null: TextToShortCut reads its first character without a check.
  const char16_t* Name = u"";
};

// The virtual-key table: Qt key and name of each code 0..255.
const std::array<TKeyEntry, 256>& KeyTable() {
  // Built once, on the first call, and constant from then on, so the references handed out stay
  // valid.
  static const std::array<TKeyEntry, 256> table = [] {
    std::array<TKeyEntry, 256> t{};
    const auto set = [&t](uint16_t Vk, int QtKey, const char16_t* Name, bool Keypad = false) {
      // The index is not checked, so a code passed here must stay below 256.
      t[Vk] = TKeyEntry{QtKey, Keypad, Name};
    };
    set(VK_BACK, Qt::Key_Backspace, u"BkSp");
    set(VK_TAB, Qt::Key_Tab, u"Tab");
    set(VK_CLEAR, Qt::Key_Clear, u"");
    set(VK_RETURN, Qt::Key_Return, u"Enter");
    set(VK_SHIFT, Qt::Key_Shift, u"");
    set(VK_CONTROL, Qt::Key_Control, u"");
    set(VK_MENU, Qt::Key_Alt, u"");
    set(VK_PAUSE, Qt::Key_Pause, u"");
    set(VK_CAPITAL, Qt::Key_CapsLock, u"");
    set(VK_ESCAPE, Qt::Key_Escape, u"Esc");
    set(VK_SPACE, Qt::Key_Space, u"Space");
    set(VK_PRIOR, Qt::Key_PageUp, u"PgUp");
    set(VK_NEXT, Qt::Key_PageDown, u"PgDn");
    set(VK_END, Qt::Key_End, u"End");
    set(VK_HOME, Qt::Key_Home, u"Home");
    set(VK_LEFT, Qt::Key_Left, u"Left");
    set(VK_UP, Qt::Key_Up, u"Up");
    set(VK_RIGHT, Qt::Key_Right, u"Right");
    set(VK_DOWN, Qt::Key_Down, u"Down");
    set(VK_SNAPSHOT, Qt::Key_Print, u"");
    set(VK_INSERT, Qt::Key_Insert, u"Ins");
    set(VK_DELETE, Qt::Key_Delete, u"Del");
    set(VK_HELP, Qt::Key_Help, u"");
    static const char16_t* const digits[] = {u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"};
    // Both digit rows share Qt keys and names and differ in the Keypad flag: 0x35 and VK_NUMPAD0 +
    // 5 (0x65) both hold Key_5 and "5".
    for (int i = 0; i < 10; ++i) {
      set(uint16_t(0x30 + i), Qt::Key_0 + i, digits[i]);
      set(uint16_t(VK_NUMPAD0 + i), Qt::Key_0 + i, digits[i], true);
    }
    static const char16_t* const letters[] = {u"A", u"B", u"C", u"D", u"E", u"F", u"G", u"H", u"I",
                                              u"J", u"K", u"L", u"M", u"N", u"O", u"P", u"Q", u"R",
                                              u"S", u"T", u"U", u"V", u"W", u"X", u"Y", u"Z"};
    // Relies on letters being consecutive in both numberings: i = 2 pairs 0x43 with Key_C.
    for (int i = 0; i < 26; ++i) set(uint16_t(0x41 + i), Qt::Key_A + i, letters[i]);
    set(VK_LWIN, Qt::Key_Meta, u"");
    set(VK_APPS, Qt::Key_Menu, u"");
    set(VK_MULTIPLY, Qt::Key_Asterisk, u"Num *", true);
    set(VK_ADD, Qt::Key_Plus, u"Num +", true);
    set(VK_SUBTRACT, Qt::Key_Minus, u"Num -", true);
    set(VK_DECIMAL, Qt::Key_Period, u"", true);
    set(VK_DIVIDE, Qt::Key_Slash, u"Num /", true);
    static const char16_t* const functionKeys[] = {
        u"F1",  u"F2",  u"F3",  u"F4",  u"F5",  u"F6",  u"F7",  u"F8",  u"F9",  u"F10", u"F11", u"F12",
        u"F13", u"F14", u"F15", u"F16", u"F17", u"F18", u"F19", u"F20", u"F21", u"F22", u"F23", u"F24"};
    // Consecutive as well: i = 11 gives 0x70 + 11 = 0x7B, which is VK_F12.
    for (int i = 0; i < 24; ++i) set(uint16_t(VK_F1 + i), Qt::Key_F1 + i, functionKeys[i]);
    set(VK_NUMLOCK, Qt::Key_NumLock, u"");
    set(VK_SCROLL, Qt::Key_ScrollLock, u"");
    set(VK_OEM_1, Qt::Key_Semicolon, u";");
    set(VK_OEM_PLUS, Qt::Key_Equal, u"=");
    set(VK_OEM_COMMA, Qt::Key_Comma, u",");
    set(VK_OEM_MINUS, Qt::Key_Minus, u"-");
    set(VK_OEM_PERIOD, Qt::Key_Period, u".");
    set(VK_OEM_2, Qt::Key_Slash, u"/");
    set(VK_OEM_3, Qt::Key_QuoteLeft, u"`");
    set(VK_OEM_4, Qt::Key_BracketLeft, u"[");
    set(VK_OEM_5, Qt::Key_Backslash, u"\\");
    set(VK_OEM_6, Qt::Key_BracketRight, u"]");
    set(VK_OEM_7, Qt::Key_Apostrophe, u"'");
    return t;
  }();
  return table;
}

// The virtual-key code of a Qt key typed on the US layout: the key itself, or for a shifted
// character the key it is on (AddShift set). 0 when there is none.
uint16_t VirtualKeyOfQtKey(int QtKey, bool Keypad, bool& AddShift) {
  AddShift = false;
  const auto& table = KeyTable();
  // A key of the keypad first, so that keypad digits and operators keep their own codes.
  if (Keypad)
    for (int vk = 0; vk < 256; ++vk)
      if (table[vk].Keypad && table[vk].QtKey == QtKey) return uint16_t(vk);
  // Also reached by a keypad key that the first search did not find, such as an arrow reported
  // with the keypad modifier, which then gets the code of the ordinary arrow. The test for 0 keeps
  // an unknown key from matching the unset rows.
  for (int vk = 0; vk < 256; ++vk)
    if (!table[vk].Keypad && table[vk].QtKey == QtKey && QtKey != 0) return uint16_t(vk);
  if (QtKey == Qt::Key_Enter) return VK_RETURN;  // the keypad's Enter
  if (QtKey == Qt::Key_Backtab) return VK_TAB;    // Shift+Tab; Shift is in the modifiers
  if (Keypad && QtKey == Qt::Key_Plus) return VK_ADD;
  struct TShifted { int QtKey; uint16_t Vk; };
  // Characters that need Shift on the US layout, with the key they sit on. This comes after the
  // table searches, so "*" from the keypad is already VK_MULTIPLY, while "*" from the main
  // keyboard arrives here and becomes 0x38 with Shift.
  static constexpr TShifted shifted[] = {
      {Qt::Key_Exclam, 0x31},      {Qt::Key_At, 0x32},         {Qt::Key_NumberSign, 0x33},
      {Qt::Key_Dollar, 0x34},      {Qt::Key_Percent, 0x35},    {Qt::Key_AsciiCircum, 0x36},
      {Qt::Key_Ampersand, 0x37},   {Qt::Key_Asterisk, 0x38},   {Qt::Key_ParenLeft, 0x39},
      {Qt::Key_ParenRight, 0x30},  {Qt::Key_Colon, VK_OEM_1},  {Qt::Key_Plus, VK_OEM_PLUS},
      {Qt::Key_Less, VK_OEM_COMMA}, {Qt::Key_Underscore, VK_OEM_MINUS}, {Qt::Key_Greater, VK_OEM_PERIOD},
      {Qt::Key_Question, VK_OEM_2}, {Qt::Key_AsciiTilde, VK_OEM_3}, {Qt::Key_BraceLeft, VK_OEM_4},
      {Qt::Key_Bar, VK_OEM_5},     {Qt::Key_BraceRight, VK_OEM_6}, {Qt::Key_QuoteDbl, VK_OEM_7}};
  for (const TShifted& s : shifted)
    if (s.QtKey == QtKey) {
      AddShift = true;
      return s.Vk;
    }
  return 0;
}

// Carries over Shift, Ctrl and Alt; other modifiers, such as Meta and the keypad flag, have no
// place in a shortcut and are dropped.
TShiftState ShiftOfModifiers(Qt::KeyboardModifiers Modifiers) {
  TShiftState shift;
  if (Modifiers & Qt::ShiftModifier) shift += ssShift;
  if (Modifiers & Qt::ControlModifier) shift += ssCtrl;
  if (Modifiers & Qt::AltModifier) shift += ssAlt;
  return shift;
}

// Takes Prefix off the front of Text, without regard to case.
bool TakePrefix(QStringView& Text, QStringView Prefix) {
  if (Text.size() < Prefix.size() || !SameText(Text.left(Prefix.size()), Prefix)) return false;
  // Text changes on a match only, so the caller can try one prefix after another on the same rest.
  Text = Text.mid(Prefix.size());
  return true;
}

}  // namespace

TShortCut ShortCut(uint16_t Key, TShiftState Shift) {
  // Higher bits in Key would mix with the modifier flags, which begin at 0x2000.
  if (Key & 0xFF00) return 0;
  // Shift+Ctrl+K is 0x4B | 0x2000 | 0x4000 = 0x604B. Mouse buttons in Shift are ignored.
  TShortCut result = Key;
  if (Shift.Contains(ssShift)) result |= scShift;
  if (Shift.Contains(ssCtrl)) result |= scCtrl;
  if (Shift.Contains(ssAlt)) result |= scAlt;
  return result;
}

void ShortCutToKey(TShortCut ShortCut, uint16_t& Key, TShiftState& Shift) {
  Key = ShortCut & 0xFF;
  // Cleared first, so nothing the caller had in Shift survives.
  Shift = {};
  if (ShortCut & scShift) Shift += ssShift;
  if (ShortCut & scCtrl) Shift += ssCtrl;
  if (ShortCut & scAlt) Shift += ssAlt;
}

QString KeyToText(uint16_t Key) {
  // Keeps the lookup inside the 256 rows of the table.
  if (Key > 0xFF) return {};
  return QString::fromUtf16(KeyTable()[Key].Name);
}

QString ShortCutToText(TShortCut ShortCut) {
  const QString name = KeyToText(ShortCut & 0xFF);
  // Without this a key that has no name would come out as bare modifiers, such as "Ctrl+".
  if (name.isEmpty()) return {};
  QString text;
  if (ShortCut & scShift) text += QStringLiteral("Shift+");
  if (ShortCut & scCtrl) text += QStringLiteral("Ctrl+");
  if (ShortCut & scAlt) text += QStringLiteral("Alt+");
  return text + name;
}

TShortCut TextToShortCut(const QString& Text) {
  QStringView rest(Text);
  TShortCut shift = 0;
  // Takes modifiers off the front until none matches. Repeating one changes nothing, as the flags
  // are combined with or. "Ctrl+Num +" leaves "Num +", whose own plus sign is no prefix, and ends
  // as 0x4000 | 0x6B = 0x406B.
  for (;;) {
    if (TakePrefix(rest, u"Shift+")) shift |= scShift;
    else if (TakePrefix(rest, u"Ctrl+")) shift |= scCtrl;
    else if (TakePrefix(rest, u"Alt+")) shift |= scAlt;
    else break;
  }
  // A text without a key ("Shift+") names no shortcut.
  if (rest.isEmpty()) return 0;
  const auto& table = KeyTable();
  // Searches upwards, so a digit finds the main keyboard's code before the keypad's: "Ctrl+5"
  // gives 0x4035, not 0x4065.
  for (int vk = 0; vk < 256; ++vk)
    if (table[vk].Name[0] != 0 && SameText(rest, QStringView(table[vk].Name))) return TShortCut(vk | shift);
  return 0;
}

QKeyCombination ShortCutToKeyCombination(TShortCut ShortCut) {
  const TKeyEntry& entry = KeyTable()[ShortCut & 0xFF];
  if (entry.QtKey == 0) return QKeyCombination(Qt::Key_unknown);
  Qt::KeyboardModifiers modifiers;
  if (ShortCut & scShift) modifiers |= Qt::ShiftModifier;
  if (ShortCut & scCtrl) modifiers |= Qt::ControlModifier;
  if (ShortCut & scAlt) modifiers |= Qt::AltModifier;
  // Lets KeyCombinationToShortCut find the keypad code again; without the flag VK_NUMPAD5 would
  // come back as the main keyboard's 5.
  if (entry.Keypad) modifiers |= Qt::KeypadModifier;
  return QKeyCombination(modifiers, Qt::Key(entry.QtKey));
}

TShortCut KeyCombinationToShortCut(QKeyCombination Key) {
  bool addShift = false;
  const uint16_t vk =
      VirtualKeyOfQtKey(Key.key(), Key.keyboardModifiers().testFlag(Qt::KeypadModifier), addShift);
  if (vk == 0) return 0;
  TShiftState shift = ShiftOfModifiers(Key.keyboardModifiers());
  // A ":" without a Shift modifier still becomes Shift with VK_OEM_1, 0x20BA. If Shift is there
  // already, adding it again makes no difference.
  if (addShift) shift += ssShift;
  return ShortCut(vk, shift);
}

QKeySequence ShortCutToKeySequence(TShortCut ShortCut) {
  // Modifiers alone, such as scShift without a key, also give an empty sequence.
  if ((ShortCut & 0xFF) == 0) return {};
  const QKeyCombination key = ShortCutToKeyCombination(ShortCut);
  if (key.key() == Qt::Key_unknown) return {};
  return QKeySequence(key);
}

TShortCut KeySequenceToShortCut(const QKeySequence& Sequence) {
  if (Sequence.isEmpty()) return 0;
  // Further chords are ignored: "Ctrl+K, Ctrl+C" gives the shortcut of Ctrl+K.
  return KeyCombinationToShortCut(Sequence[0]);
}

void KeyEventToKey(const QKeyEvent& Event, uint16_t& Key, TShiftState& Shift) {
  bool addShift = false;
  // Key becomes 0 for an unknown key, but Shift is still filled in below. A modifier pressed by
  // itself has its own code, for example VK_CONTROL.
  Key = VirtualKeyOfQtKey(Event.key(), Event.modifiers().testFlag(Qt::KeypadModifier), addShift);
  Shift = ShiftOfModifiers(Event.modifiers());
  if (addShift) Shift += ssShift;
}

TShortCut KeyEventToShortCut(const QKeyEvent& Event) {
  uint16_t key = 0;
  TShiftState shift;
  KeyEventToKey(Event, key, shift);
  // The test is needed because ShortCut would turn key 0 with Ctrl held into 0x4000 instead of 0.
  return key == 0 ? TShortCut(0) : ShortCut(key, shift);
}

}  // namespace kyx
