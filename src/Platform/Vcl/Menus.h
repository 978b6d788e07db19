// Keyboard shortcuts as the VCL numbers them, and their texts.
//
// A TShortCut is the VCL's 16-bit value: the virtual-key code in the low byte, plus
// scShift ($2000), scCtrl ($4000) and scAlt ($8000). Key bindings are stored as that number,
// so it is kept here and converted where a key reaches or comes from Qt. One table maps the
// virtual-key codes to Qt keys and back.
//
// Texts read as the VCL's: modifiers "Shift+", "Ctrl+", "Alt+" in that order, then the key's
// name: "BkSp", "Tab", "Enter", "Esc", "Space", "PgUp", "PgDn", "End", "Home", "Left", "Up",
// "Right", "Down", "Ins", "Del", "F1".."F24", digits and letters (keypad digits read as
// digits), punctuation keys by their US-layout character (";", "=", ",", "-", ".", "/", "`",
// "[", "\", "]", "'"), keypad operators "Num *", "Num +", "Num -", "Num /". A key without a
// name gives "".
#pragma once

#include "Platform/Rtl/Sets.h"

#include <QString>
#include <cstdint>

class QKeyCombination;
class QKeyEvent;
class QKeySequence;

namespace kyx {

using TShortCut = uint16_t;

inline constexpr TShortCut scNone = 0;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;

// Modifier keys and mouse buttons held during a key or mouse event.
enum TShiftStateItem : uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem, 8>;

// Virtual-key codes the code names.
inline constexpr uint16_t VK_BACK = 0x08;
inline constexpr uint16_t VK_TAB = 0x09;
inline constexpr uint16_t VK_CLEAR = 0x0C;
inline constexpr uint16_t VK_RETURN = 0x0D;
inline constexpr uint16_t VK_SHIFT = 0x10;
inline constexpr uint16_t VK_CONTROL = 0x11;
inline constexpr uint16_t VK_MENU = 0x12;
inline constexpr uint16_t VK_PAUSE = 0x13;
inline constexpr uint16_t VK_CAPITAL = 0x14;
inline constexpr uint16_t VK_ESCAPE = 0x1B;
inline constexpr uint16_t VK_SPACE = 0x20;
inline constexpr uint16_t VK_PRIOR = 0x21;
inline constexpr uint16_t VK_NEXT = 0x22;
inline constexpr uint16_t VK_END = 0x23;
inline constexpr uint16_t VK_HOME = 0x24;
inline constexpr uint16_t VK_LEFT = 0x25;
inline constexpr uint16_t VK_UP = 0x26;
inline constexpr uint16_t VK_RIGHT = 0x27;
inline constexpr uint16_t VK_DOWN = 0x28;
inline constexpr uint16_t VK_SNAPSHOT = 0x2C;
inline constexpr uint16_t VK_INSERT = 0x2D;
inline constexpr uint16_t VK_DELETE = 0x2E;
inline constexpr uint16_t VK_HELP = 0x2F;
inline constexpr uint16_t VK_LWIN = 0x5B;
inline constexpr uint16_t VK_APPS = 0x5D;
inline constexpr uint16_t VK_NUMPAD0 = 0x60;
inline constexpr uint16_t VK_NUMPAD9 = 0x69;
inline constexpr uint16_t VK_MULTIPLY = 0x6A;
inline constexpr uint16_t VK_ADD = 0x6B;
inline constexpr uint16_t VK_SUBTRACT = 0x6D;
inline constexpr uint16_t VK_DECIMAL = 0x6E;
inline constexpr uint16_t VK_DIVIDE = 0x6F;
inline constexpr uint16_t VK_F1 = 0x70;
inline constexpr uint16_t VK_F2 = 0x71;
inline constexpr uint16_t VK_F5 = 0x74;
inline constexpr uint16_t VK_F12 = 0x7B;
inline constexpr uint16_t VK_F24 = 0x87;
inline constexpr uint16_t VK_NUMLOCK = 0x90;
inline constexpr uint16_t VK_SCROLL = 0x91;
inline constexpr uint16_t VK_OEM_1 = 0xBA;       // ";"
inline constexpr uint16_t VK_OEM_PLUS = 0xBB;    // "="
inline constexpr uint16_t VK_OEM_COMMA = 0xBC;   // ","
inline constexpr uint16_t VK_OEM_MINUS = 0xBD;   // "-"
inline constexpr uint16_t VK_OEM_PERIOD = 0xBE;  // "."
inline constexpr uint16_t VK_OEM_2 = 0xBF;       // "/"
inline constexpr uint16_t VK_OEM_3 = 0xC0;       // "`"
inline constexpr uint16_t VK_OEM_4 = 0xDB;       // "["
inline constexpr uint16_t VK_OEM_5 = 0xDC;       // "\"
inline constexpr uint16_t VK_OEM_6 = 0xDD;       // "]"
inline constexpr uint16_t VK_OEM_7 = 0xDE;       // "'"

// The shortcut of Key (a virtual-key code, 0..255) with the Shift, Ctrl and Alt of Shift;
// 0 when Key has bits above the low byte.
TShortCut ShortCut(uint16_t Key, TShiftState Shift);
// The key and the modifiers of a shortcut.
void ShortCutToKey(TShortCut ShortCut, uint16_t& Key, TShiftState& Shift);
// "Shift+Ctrl+K"; "" when the key has no name.
QString ShortCutToText(TShortCut ShortCut);
// The shortcut of a text as ShortCutToText writes it: modifiers in any order, without regard
// to case ("ctrl+shift+k" is Shift+Ctrl+K); 0 for an empty, unknown or key-less text. A digit
// reads as the main keyboard's digit.
TShortCut TextToShortCut(const QString& Text);

// The virtual-key name of a key alone ("Esc", "F12"); "" when it has none.
QString KeyToText(uint16_t Key);

// --- Qt keys ------------------------------------------------------------------------------

// The Qt key and modifiers of a shortcut (keypad keys carry Qt::KeypadModifier); Qt::Key_unknown
// without modifiers for a key Qt has no code for.
QKeyCombination ShortCutToKeyCombination(TShortCut ShortCut);
// The shortcut of a Qt key and modifiers; 0 when the key has no virtual-key code. Shifted
// characters of the US layout (":", "!", "{" ...) give their key with Shift, Backtab gives Tab.
TShortCut KeyCombinationToShortCut(QKeyCombination Key);
// The key sequence a QAction takes for a shortcut; empty for 0 or a key Qt cannot name.
QKeySequence ShortCutToKeySequence(TShortCut ShortCut);
// The shortcut of the first key of a sequence; 0 for an empty one.
TShortCut KeySequenceToShortCut(const QKeySequence& Sequence);

// The virtual-key code (0 when none) and the modifiers of a key event, as a VCL KeyDown
// handler receives them.
void KeyEventToKey(const QKeyEvent& Event, uint16_t& Key, TShiftState& Shift);
// The shortcut of a key event: ShortCut of what KeyEventToKey gives (0 without a key code).
TShortCut KeyEventToShortCut(const QKeyEvent& Event);

}  // namespace kyx
