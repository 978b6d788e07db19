/*
 * Turns shortcuts into text and back, and moves those of an action list to and from a registry key
 * whose values are named after the actions. Saving writes the number together with its readable
 * text; loading uses the number when there is one. The caller opens the key first.
 */
#include "IDEExplorer/DelphiIDE/Kyx.ShortCuts.h"

#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Windows/Registry.h"

namespace kyx {

QString ShortcutToTextEx(TShortCut ShortCut) {
  // The low byte is the key and the high byte holds the modifiers: 0x402F is looked up as 0x4031,
  // whose text "Ctrl+1" becomes "Ctrl+/".
  const uint16_t Key = ShortCut & 0xFF;
  if (Key != 0x2F && Key != 0x3D) return ShortCutToText(ShortCut);
  // The modifier text of the same shortcut on key "1", its "1" replaced.
  QString Text = ShortCutToText(TShortCut((ShortCut & 0xFF00) | '1'));
  const qsizetype At = Text.indexOf(QLatin1Char('1'));
  if (At >= 0) Text.replace(At, 1, Key == 0x2F ? QStringLiteral("/") : QStringLiteral("="));
  return Text;
}

QString GetShortcutStorageStr(TShortCut ShortCut) {
  if (ShortCut == 0) return {};
  return QStringLiteral("#%1;%2").arg(unsigned(ShortCut)).arg(ShortcutToTextEx(ShortCut));
}

TShortCut StorageStrToShortcut(const QString& Text) {
  if (!Text.startsWith(QLatin1Char('#'))) return TextToShortCut(Text);
  qsizetype End = Text.indexOf(QLatin1Char(';'));
  if (End < 0) End = Text.size();
  bool Ok = false;
  // In "#16449;Ctrl+A" the semicolon is at index 6, so the five characters "16449" are read.
  const uint Value = Text.mid(1, End - 1).toUInt(&Ok);
  return Ok && Value <= 0xFFFF ? TShortCut(Value) : TShortCut(0);
}

void LoadActionShortcuts(TActionList* ActionList, TRegistry& Registry) {
  if (ActionList == nullptr) return;
  for (int i = 0; i < ActionList->ActionCount(); ++i) {
    TCustomAction* Action = ActionList->Actions(i);
    const QString Name = Action->objectName();
    try {
      // An action without a stored value keeps the shortcut it has.
      if (!Registry.ValueExists(Name)) continue;
      const TShortCut Value = StorageStrToShortcut(Registry.ReadString(Name));
      if (Value != Action->ShortCut()) Action->SetShortCut(Value);
    } catch (const ERegistryException&) {
      // This action keeps its shortcut; the others are read.
    }
  }
}

void SaveActionShortcuts(TActionList* ActionList, TRegistry& Registry) {
  if (ActionList == nullptr) return;
  for (int i = 0; i < ActionList->ActionCount(); ++i) {
    TCustomAction* Action = ActionList->Actions(i);
    try {
      Registry.WriteString(Action->objectName(), GetShortcutStorageStr(Action->ShortCut()));
    } catch (const ERegistryException&) {
      // Skipped; the others are written.
    }
  }
}

}  // namespace kyx
