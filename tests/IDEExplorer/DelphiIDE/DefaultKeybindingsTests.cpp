// The default shortcuts and global commands over the command action list.
#include "KeymapTestSupport.h"

#include "IDEExplorer/DelphiIDE/Kyx.ShortCuts.h"
#include "IDEExplorer/DelphiIDE/KyxDefaultKeybindings.h"
#include "World/DebugLog.h"

#include <map>

namespace kyx::test {
namespace {

// The table's rows as the texts a user reads.
const std::vector<std::pair<const char*, const char*>> TableTexts = {
    {"KyxNavigateUpAction", "Shift+Ctrl+Up"},
    {"KyxNavigateDownAction", "Shift+Ctrl+Down"},
    {"KyxExtractPropertyAction", "Shift+Alt+X"},
    {"KyxAddFieldAction", "Ctrl+Alt+F"},
    {"KyxAddMethodAction", "Ctrl+Alt+M"},
    {"KyxAddPropertyAction", "Ctrl+Alt+P"},
    {"KyxAddIndexerAction", "Ctrl+Alt+I"},
    {"KyxAddEventAction", "Ctrl+Alt+E"},
    {"KyxAddDelegateAction", "Ctrl+Alt+D"},
    {"KyxAddLocalVarAction", "Ctrl+L"},
    {"KyxAddParamAction", "Shift+Alt+P"},
    {"KyxEditEntityAction", "Ctrl+E"},
    {"KyxSelectCutAction", "Ctrl+X"},
    {"KyxSelectCopyAction", "Ctrl+C"},
    {"KyxSelectPasteAction", "Shift+Ctrl+Alt+V"},
    {"KyxCutEntityAction", "Ctrl+Alt+X"},
    {"KyxCopyEntityAction", "Ctrl+Alt+C"},
    {"KyxPasteEntityAction", "Ctrl+Alt+V"},
    {"KyxTryFinallyWizardAction", "Ctrl+Alt+J"},
    {"KyxDefaultBlockWizardAction", "Shift+Ctrl+B"},
    {"KyxPopupmenuAction", "Shift+Ctrl+Alt+X"},
    {"KyxOpenUnitAction", "Ctrl+F12"},
    {"KyxLocateTypeAction", "Shift+Alt+T"},
    {"SyncJarnexExplorerAction", "Shift+Ctrl+Alt+E"},
    {"KyxUndoLastAction", "Ctrl+Alt+Z"},
    {"KyxDeleteEntityAction", "Shift+Ctrl+Del"},
    {"KyxSyncDeclImplAction", "Ctrl+Alt+Y"},
    {"KyxReverseAssignmentAction", "Shift+Alt+R"},
    {"KyxComponentNameAction", "Shift+Ctrl+Alt+I"},
    {"KyxRenameLocalAction", "Ctrl+Alt+L"},
    {"KyxAddExplainingVarAction", "Shift+Alt+L"},
    {"KyxUseUnitAction", "Ctrl+U"},
    {"KyxResourceStringAction", "Ctrl+Alt+R"},
    {"KyxConvertConstAction", "Ctrl+Alt+N"},
    {"KyxEmbraceWithTemplateAction", "Ctrl+Alt+A"},
    {"KyxCommentEntityAction", "Shift+Ctrl+Q"},
    {"KyxSurroundWidthParenthesesAction", "Shift+Alt+9"},
    {"KyxNextEntityAction", "Ctrl+Alt+Down"},
    {"KyxPreviousEntityAction", "Ctrl+Alt+Up"},
    {"KyxMoveDownAction", "Shift+Ctrl+Alt+Down"},
    {"KyxMoveUpAction", "Shift+Ctrl+Alt+Up"},
    {"KyxMoveSelectionDownAction", "Shift+Alt+Down"},
    {"KyxMoveSelectionUpAction", "Shift+Alt+Up"},
    {"KyxFindIdentNextAction", "Shift+Alt+Right"},
    {"KyxFindIdentPrevAction", "Shift+Alt+Left"},
    {"KyxCustomIdentSearchAction", "Shift+Alt+Home"},
    {"KyxNextIndexerMatchAction", "Shift+Alt+F8"},
    {"KyxPrevIndexerMatchAction", "Shift+Alt+F7"},
    {"KyxBackToEditPositionAction", "Ctrl+Alt+Left"},
    {"KyxAddToHistoryAction", "Ctrl+H"},
    {"KyxGlobalHistoryAction", "Ctrl+`"},
    {"KyxMemberSearchBarAction", "Ctrl+Alt+1"},
    {"KyxDuplicateLinesAction", "Shift+Ctrl+Alt+D"},
    {"KyxSourceIndexerAction", "Shift+Ctrl+Alt+S"},
    {"KyxFindInFileAction", "Shift+Ctrl+Alt+F"},
    {"KyxFindComponentRefsAction", "Shift+Alt+F"},
    {"KyxNormalizeUsesAction", "Ctrl+Alt+U"},
    {"KyxWithConverterAction", "Shift+Alt+W"},
    {"KyxSyncEditAction", "Shift+Ctrl+Alt+J"},
};

// Runs the definition once with the debug log captured, then checks its result from two sides: row
// by row against the literal texts above, and command by command through the keymap. The second
// pass also covers commands without a row, which the first cannot see.
TEST_F(KeymapTest, DefaultsFollowTheTable) {
  QStringList Trace;
  // The hook holds Trace by reference and keeps only messages with this prefix, because opening
  // all categories below can let other messages through as well.
  SetDebugLogHook([&Trace](const QString& Msg) {
    if (Msg.startsWith(QStringLiteral("DefineDefaultKeybindings"))) Trace << Msg;
  });
  // Both log switches are process-wide. exchange hands back the old value while setting the new
  // one, so the state other tests rely on can be put back right after the call.
  const uint32_t OldCategories = DebugLogCategories.exchange(0xFFFFFFFF);
  const bool OldBlock = BlockDebugOutput.exchange(false);
  DefineDefaultKeybindings();
  DebugLogCategories = OldCategories;
  BlockDebugOutput = OldBlock;
  // Clearing the hook here matters because the lambda refers to the local Trace, which is gone
  // once the test returns.
  SetDebugLogHook({});
  EXPECT_EQ(Trace, (QStringList{QStringLiteral("DefineDefaultKeybindings #1"), QStringLiteral("DefineDefaultKeybindings #2"),
                                QStringLiteral("DefineDefaultKeybindings #3")}));

  ASSERT_EQ(TableTexts.size(), 59u);
  // Both size checks are assertions that end the test, so the loop below can index the table with
  // the positions of TableTexts without running past its end.
  const auto& Table = KyxDefaultKeybindingTable();
  ASSERT_EQ(Table.size(), 59u);
  std::map<QString, QString> Expected;
  for (std::size_t i = 0; i < TableTexts.size(); ++i) {
    // The loop checks the order of the rows by index and fills a map by name at the same time. The
    // map is needed because the keymap is walked in its own order, not in that of the table.
    Expected[QString::fromLatin1(TableTexts[i].first)] = QString::fromLatin1(TableTexts[i].second);
    EXPECT_STREQ(Table[i].Action, TableTexts[i].first) << "row " << i + 1;
    EXPECT_EQ(ShortcutToTextEx(Table[i].ShortCut), QString::fromLatin1(TableTexts[i].second)) << "row " << i + 1;
  }
  TKyxKeyBindings* Keymap = KyxKeyBindings();
  // A command found in the map must carry the text of its row, and one that is not found must have
  // the default 0, so a default given to the wrong command fails here too.
  for (int i = 0; i < Keymap->Count(); ++i) {
    const auto Row = Expected.find(Keymap->ActionName(i));
    if (Row == Expected.end())
      EXPECT_EQ(Keymap->DefaultShortcut(i), 0) << Keymap->ActionName(i).toStdString();
    else
      EXPECT_EQ(ShortcutToTextEx(Keymap->DefaultShortcut(i)), Row->second) << Keymap->ActionName(i).toStdString();
    // Defaults are not shortcuts until they are applied.
    EXPECT_EQ(Keymap->ActionShortCut(i), 0);
  }
  // The raw value pins the encoding, not just the text. Ctrl adds 16384 and the backquote key has
  // code 192, so Ctrl+` is 16384 + 192 = 16576.
  EXPECT_EQ(Keymap->DefaultShortcut(IndexOf(QStringLiteral("KyxGlobalHistoryAction"))), 16576);
  // This command has no row in the table, so its default stays 0.
  EXPECT_EQ(Keymap->DefaultShortcut(IndexOf(QStringLiteral("KyxAddClassAction"))), 0);

  // The global flag is collected over the whole keymap and compared as a complete list, so one
  // command too many fails just as one too few does. Both lists are sorted first, which makes the
  // order of the keymap irrelevant.
  QStringList Globals;
  for (int i = 0; i < Keymap->Count(); ++i)
    if (Keymap->ActionData(i)->IsGlobal()) Globals << Keymap->ActionName(i);
  Globals.sort();
  QStringList ExpectedGlobals = {
      QStringLiteral("ShowJarnexExplorerAction"), QStringLiteral("SyncJarnexExplorerAction"), QStringLiteral("KyxDepgrafAction"),
      QStringLiteral("KyxModuleAnalyzerAction"),  QStringLiteral("KyxPropertiesAction"),      QStringLiteral("KyxGlobalHistoryAction"),
      QStringLiteral("KyxSourceIndexerAction"),   QStringLiteral("KyxOpenUnitAction"),        QStringLiteral("KyxLocateTypeAction"),
      QStringLiteral("KyxEditorSearchBarAction"), QStringLiteral("KyxLiveDocAction"),         QStringLiteral("KyxShowEventHandlersAction"),
      QStringLiteral("KyxFindComponentRefsAction")};
  ExpectedGlobals.sort();
  EXPECT_EQ(Globals, ExpectedGlobals);
  // The same flag is asked for by action object here, once for a global command and once for one
  // that is not in the list.
  EXPECT_TRUE(Keymap->IsGlobalAction(ActionNamed(QStringLiteral("KyxOpenUnitAction"))));
  EXPECT_FALSE(Keymap->IsGlobalAction(ActionNamed(QStringLiteral("KyxAddMethodAction"))));
}

// Defining the defaults only stores them. Applying one by its keymap index must then show in the
// keymap, in the action itself and in the text of the command's data.
TEST_F(KeymapTest, ApplyingADefaultGivesItToTheCommand) {
  DefineDefaultKeybindings();
  TKyxKeyBindings* Keymap = KyxKeyBindings();
  const int Index = IndexOf(QStringLiteral("KyxAddMethodAction"));
  Keymap->ApplyDefaultShortcut(Index);
  // Ctrl is 16384, Alt is 32768 and the letter M has code 77, which gives 16384 + 32768 + 77 =
  // 49229.
  EXPECT_EQ(Keymap->ActionShortCut(Index), 49229);
  EXPECT_EQ(ActionNamed(QStringLiteral("KyxAddMethodAction"))->ShortCut(), 49229);
  EXPECT_EQ(Keymap->ActionData(Index)->ShortcutText(), QStringLiteral("Ctrl+Alt+M"));
  EXPECT_EQ(Keymap->ActionData(Index)->Caption(), QStringLiteral("Add Method"));
}

TEST_F(KeymapTest, ACommandMissingFromTheKeymapStopsTheDefaults) {
  // The keymap is made without the command.
  delete ActionNamed(QStringLiteral("KyxSyncEditAction"));
  // Called for its effect only: the keymap has to come into being between the deletion and the new
  // action. If it were first asked for later, it would find the command and nothing would be
  // thrown.
  KyxKeyBindings();
  // The action exists again, but not in the keymap.
  auto* Late = new TAction(List);
  // The late action gets the name used by the table's last row, so the exception comes from the
  // lookup in the keymap and not from the action being absent.
  Late->setObjectName(QStringLiteral("KyxSyncEditAction"));
  Late->SetCategory(QStringLiteral("Kyx"));
  EXPECT_THROW(DefineDefaultKeybindings(), EAssertionFailed);
}

}  // namespace
}  // namespace kyx::test
