// Shortcut texts and their stored forms, and an action list's shortcuts in a registry key.
#include "IDEExplorer/DelphiIDE/Kyx.ShortCuts.h"

#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Windows/Registry.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

TEST(ShortCuts, StoredFormsReadBack) {
  struct TRow {
    const char* Stored;
    TShortCut Expected;
  };
  const TRow Rows[] = {
      {"#16449;Ctrl+A", 16449},  // the current form
      {"Ctrl+A", 16449},         // the form of older releases
      {"#16449", 16449},         // no text part
      {"#x;Ctrl+A", 0},          // a number part that is no number
      {"#;Ctrl+A", 0},
      {"#70000;?", 0},           // beyond 16 bits
      {"", 0},
      {"Shift+Ctrl+Alt+D", 57412},
      {"Unknown", 0},
  };
  for (const TRow& Row : Rows) EXPECT_EQ(StorageStrToShortcut(QString::fromLatin1(Row.Stored)), Row.Expected) << Row.Stored;
}

TEST(ShortCuts, TextsAndStorageTexts) {
  struct TRow {
    TShortCut Value;
    const char* Text;
    const char* Stored;
  };
  const TRow Rows[] = {
      {16449, "Ctrl+A", "#16449;Ctrl+A"},
      {0, "", ""},
      {TShortCut(scCtrl | 0x2F), "Ctrl+/", "#16431;Ctrl+/"},
      {TShortCut(scShift | scCtrl | 0x3D), "Shift+Ctrl+=", "#24637;Shift+Ctrl+="},
      {0x2F, "/", "#47;/"},
      {57412, "Shift+Ctrl+Alt+D", "#57412;Shift+Ctrl+Alt+D"},
      {TShortCut(scCtrl | 0xC0), "Ctrl+`", "#16576;Ctrl+`"},
  };
  for (const TRow& Row : Rows) {
    EXPECT_EQ(ShortcutToTextEx(Row.Value), QString::fromLatin1(Row.Text)) << Row.Value;
    EXPECT_EQ(GetShortcutStorageStr(Row.Value), QString::fromLatin1(Row.Stored)) << Row.Value;
    if (Row.Value != 0) {
      EXPECT_EQ(StorageStrToShortcut(GetShortcutStorageStr(Row.Value)), Row.Value);
    }
  }
}

TEST(ShortCuts, ActionListShortcutsGoThroughARegistryKey) {
  QObject Owner;
  auto* List = new TActionList(&Owner);
  const char* Names[] = {"First", "Second", "Third"};
  for (const char* Name : Names) {
    auto* Action = new TAction(List);
    Action->setObjectName(QString::fromLatin1(Name));
  }
  List->Actions(0)->SetShortCut(16449);
  List->Actions(2)->SetShortCut(57412);
  const QString Key = QStringLiteral("\\Software\\KyxTests\\ActionShortcuts");
  TRegistry Registry;
  Registry.DeleteKey(Key);
  ASSERT_TRUE(Registry.OpenKey(Key, true));
  SaveActionShortcuts(List, Registry);
  EXPECT_EQ(Registry.ReadString(QStringLiteral("First")), QStringLiteral("#16449;Ctrl+A"));
  EXPECT_EQ(Registry.ReadString(QStringLiteral("Second")), QString());
  EXPECT_EQ(Registry.ReadString(QStringLiteral("Third")), QStringLiteral("#57412;Shift+Ctrl+Alt+D"));

  // Loading sets what is stored, in either form, and leaves actions without a value alone; a
  // value of the wrong kind is skipped.
  Registry.WriteString(QStringLiteral("First"), QStringLiteral("Ctrl+B"));
  Registry.DeleteValue(QStringLiteral("Second"));
  Registry.WriteInteger(QStringLiteral("Third"), 5);
  for (int i = 0; i < 3; ++i) List->Actions(i)->SetShortCut(TShortCut(scAlt | 'Q'));
  LoadActionShortcuts(List, Registry);
  EXPECT_EQ(List->Actions(0)->ShortCut(), TShortCut(scCtrl | 'B'));
  EXPECT_EQ(List->Actions(1)->ShortCut(), TShortCut(scAlt | 'Q'));
  EXPECT_EQ(List->Actions(2)->ShortCut(), TShortCut(scAlt | 'Q'));
  Registry.CloseKey();
  Registry.DeleteKey(Key);
}

}  // namespace
}  // namespace kyx::test
