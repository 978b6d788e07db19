/*
 * Checks the conversions between a shortcut number and its parts, its text and Qt's key types. A
 * shortcut holds the key code in its low byte and the modifiers as flag bits above it, and 0 means
 * no shortcut. Fixed tables pin single values in one direction; the round-trip tests then send
 * each named key with each modifier set there and back. The conversions under test share no state,
 * so the tests can run in any order.
 */
#include "Platform/Vcl/Menus.h"

#include <gtest/gtest.h>

#include <QKeyCombination>
#include <QKeySequence>

#include <vector>

using namespace kyx;

namespace {

// Reads up to the terminating zero, so the table literals need no length.
QString Q(const char16_t* S) { return QString::fromUtf16(S); }

// One table row, used in both directions: the text expected for a number, or the number expected
// for a text.
struct TextCase {
  TShortCut ShortCut;
  const char16_t* Text;
};

// The numbers break down as flags plus key: 24651 = 8192 (Shift) + 16384 (Ctrl) + 75 ('K'), and
// 16449 = 16384 + 65 ('A').
TEST(ShortCuts, ValuesAndTexts) {
  EXPECT_EQ(ShortCut('K', {ssShift, ssCtrl}), 24651);
  EXPECT_EQ(ShortCut('A', {ssCtrl}), 16449);
  EXPECT_EQ(ShortCut(VK_F12, {}), VK_F12);
  EXPECT_EQ(ShortCut(VK_DELETE, {ssAlt, ssCtrl, ssShift}), scAlt | scCtrl | scShift | VK_DELETE);
  EXPECT_EQ(ShortCut(0x100, {ssCtrl}), 0) << "a key code above the low byte is no key";

  // Modifiers are written in the fixed order Shift, Ctrl, Alt, whatever order the flags were
  // combined in. A key without a name gives an empty text even when a modifier is set, so no text
  // ends in a bare "+".
  const std::vector<TextCase> cases = {
      {24651, u"Shift+Ctrl+K"},
      {16449, u"Ctrl+A"},
      {TShortCut(scCtrl | scShift | VK_DELETE), u"Shift+Ctrl+Del"},
      {TShortCut(scAlt | scShift | 'X'), u"Shift+Alt+X"},
      {TShortCut(scAlt | scCtrl | scShift | VK_F1), u"Shift+Ctrl+Alt+F1"},
      {VK_F12, u"F12"},
      {VK_F24, u"F24"},
      {VK_ESCAPE, u"Esc"},
      {VK_NEXT, u"PgDn"},
      {VK_PRIOR, u"PgUp"},
      {VK_BACK, u"BkSp"},
      {VK_RETURN, u"Enter"},
      {VK_SPACE, u"Space"},
      {VK_INSERT, u"Ins"},
      {TShortCut(VK_NUMPAD0 + 5), u"5"},
      {'5', u"5"},
      {VK_MULTIPLY, u"Num *"},
      {VK_ADD, u"Num +"},
      {VK_SUBTRACT, u"Num -"},
      {VK_DIVIDE, u"Num /"},
      {TShortCut(scCtrl | VK_OEM_1), u"Ctrl+;"},
      {TShortCut(scCtrl | VK_OEM_PLUS), u"Ctrl+="},
      {TShortCut(scCtrl | VK_OEM_2), u"Ctrl+/"},
      {VK_OEM_5, u"\\"},
      {VK_OEM_7, u"'"},
      // Keys without a name.
      {0, u""},
      {TShortCut(scCtrl | VK_PAUSE), u""},
      {TShortCut(scCtrl), u""},
      {VK_DECIMAL, u""},
      {0xFF, u""},
  };
  // The number is printed on failure because several rows share the empty text.
  for (const TextCase& c : cases) EXPECT_EQ(ShortCutToText(c.ShortCut), Q(c.Text)) << c.ShortCut;
}

TEST(ShortCuts, KeyAndShiftOfAShortCut) {
  uint16_t key = 0;
  TShiftState shift;
  ShortCutToKey(24651, key, shift);
  EXPECT_EQ(key, 'K');
  EXPECT_EQ(shift, (TShiftState{ssShift, ssCtrl}));
  // Both variables still hold the result of the first call. The empty shift afterwards shows that
  // the call replaces the old modifiers rather than adding to them.
  ShortCutToKey(VK_F12, key, shift);
  EXPECT_EQ(key, VK_F12);
  EXPECT_TRUE(shift.IsEmpty());
}

// Reading ignores case and the order of the modifiers. A text that does not parse completely gives
// 0, not the part that was understood: "Ctrl+K+" does not become Ctrl+K.
TEST(ShortCuts, TextToShortCut) {
  const std::vector<TextCase> cases = {
      {24651, u"ctrl+shift+k"},
      {24651, u"Shift+Ctrl+K"},
      {24651, u"CTRL+SHIFT+K"},
      {TShortCut(scAlt | (VK_F1 + 3)), u"alt+f4"},
      {VK_ESCAPE, u"esc"},
      {'5', u"5"},  // a digit reads as the main keyboard's
      {VK_MULTIPLY, u"Num *"},
      {TShortCut(scCtrl | VK_OEM_PERIOD), u"Ctrl+."},
      // Nothing: unknown, empty, modifiers without a key, trailing rubbish.
      {0, u"Ctrl+Nothing"},
      {0, u""},
      {0, u"Shift+"},
      {0, u"Ctrl+Shift+"},
      {0, u"Ctrl+K+"},
      {0, u"F25"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(TextToShortCut(Q(c.Text)), c.ShortCut) << QString::fromUtf16(c.Text).toStdString();
}

// Every key with a name, under every combination of modifiers.
std::vector<TShortCut> NamedShortCuts() {
  std::vector<TShortCut> result;
  for (int key = 0; key < 256; ++key) {
    if (KeyToText(uint16_t(key)).isEmpty()) continue;
    // The three low bits of mods select Shift, Ctrl and Alt, so 0 to 7 covers each combination
    // once; 5, for example, is Shift+Alt.
    for (int mods = 0; mods < 8; ++mods) {
      TShortCut sc = TShortCut(key);
      if (mods & 1) sc |= scShift;
      if (mods & 2) sc |= scCtrl;
      if (mods & 4) sc |= scAlt;
      result.push_back(sc);
    }
  }
  return result;
}

TEST(ShortCuts, NamedKeysRoundTripThroughText) {
  const std::vector<TShortCut> all = NamedShortCuts();
  // Eight entries per key, so this asks for at least 100 named keys. Without it, a KeyToText that
  // named nothing would leave the round-trip loops empty and passing.
  ASSERT_GE(all.size(), 8u * 100u);
  for (TShortCut sc : all) {
    // The flags are masked off to test the key alone. The digit correction then works on the whole
    // number and leaves the flags as they are: Ctrl with keypad 5 is 0x4065, and 0x4065 - 0x60 +
    // 0x30 = 0x4035, Ctrl+5.
    const uint16_t key = sc & 0xFF;
    // Keypad digits read as digits, and a digit's text names the main keyboard's key.
    const TShortCut expected = key >= VK_NUMPAD0 && key <= VK_NUMPAD9 ? TShortCut(sc - VK_NUMPAD0 + '0') : sc;
    EXPECT_EQ(TextToShortCut(ShortCutToText(sc)), expected) << ShortCutToText(sc).toStdString();
  }
}

// Unlike the way through text, this one must return keypad digits unchanged, because Qt's keypad
// modifier keeps them apart from the main digits.
TEST(ShortCuts, NamedKeysRoundTripThroughQtKeys) {
  for (TShortCut sc : NamedShortCuts()) {
    const QKeyCombination key = ShortCutToKeyCombination(sc);
    EXPECT_NE(key.key(), Qt::Key_unknown) << ShortCutToText(sc).toStdString();
    EXPECT_EQ(KeyCombinationToShortCut(key), sc) << ShortCutToText(sc).toStdString();
    EXPECT_EQ(KeySequenceToShortCut(ShortCutToKeySequence(sc)), sc) << ShortCutToText(sc).toStdString();
  }
}

TEST(ShortCuts, QtKeys) {
  EXPECT_EQ(ShortCutToKeyCombination(24651), QKeyCombination(Qt::ShiftModifier | Qt::ControlModifier, Qt::Key_K));
  EXPECT_EQ(ShortCutToKeyCombination(VK_NUMPAD0 + 5), QKeyCombination(Qt::KeypadModifier, Qt::Key_5));
  EXPECT_EQ(ShortCutToKeyCombination(VK_OEM_1), QKeyCombination(Qt::Key_Semicolon));
  EXPECT_EQ(ShortCutToKeySequence(TShortCut(scCtrl | 'S')), QKeySequence(QStringLiteral("Ctrl+S")));
  // Neither 0 nor a modifier without a key makes a sequence, and the empty sequence leads back to
  // 0.
  EXPECT_TRUE(ShortCutToKeySequence(0).isEmpty());
  EXPECT_TRUE(ShortCutToKeySequence(TShortCut(scCtrl)).isEmpty());
  EXPECT_EQ(KeySequenceToShortCut(QKeySequence()), 0);

  // Shifted characters of the US layout come back as their key with Shift.
  EXPECT_EQ(KeyCombinationToShortCut(QKeyCombination(Qt::ShiftModifier, Qt::Key_Colon)), scShift | VK_OEM_1);
  // The character alone implies Shift: no Shift modifier is passed here, yet scShift is expected,
  // since "!" is Shift+1 on that layout.
  EXPECT_EQ(KeyCombinationToShortCut(QKeyCombination(Qt::Key_Exclam)), scShift | '1');
  EXPECT_EQ(KeyCombinationToShortCut(QKeyCombination(Qt::ControlModifier, Qt::Key_BraceLeft)),
            scShift | scCtrl | VK_OEM_4);
  // Qt reports Shift+Tab as a key of its own, Key_Backtab, which has to fold back into Tab.
  EXPECT_EQ(KeyCombinationToShortCut(QKeyCombination(Qt::ShiftModifier, Qt::Key_Backtab)), scShift | VK_TAB);
  // The keypad's own keys keep their codes; the main keyboard's do not become keypad keys.
  EXPECT_EQ(KeyCombinationToShortCut(QKeyCombination(Qt::KeypadModifier, Qt::Key_Plus)), VK_ADD);
  EXPECT_EQ(KeyCombinationToShortCut(QKeyCombination(Qt::KeypadModifier, Qt::Key_Asterisk)), VK_MULTIPLY);
  EXPECT_EQ(KeyCombinationToShortCut(QKeyCombination(Qt::Key_Minus)), VK_OEM_MINUS);
  // Enter and Home have no separate keypad code here, so the keypad modifier is dropped for them.
  EXPECT_EQ(KeyCombinationToShortCut(QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter)), VK_RETURN);
  EXPECT_EQ(KeyCombinationToShortCut(QKeyCombination(Qt::KeypadModifier, Qt::Key_Home)), VK_HOME);
  // A key without a virtual-key code.
  EXPECT_EQ(KeyCombinationToShortCut(QKeyCombination(Qt::ControlModifier, Qt::Key_VolumeUp)), 0);
}

}  // namespace
