// The source indexer's commands and settings: the data module's actions and their shortcuts
// in the registry, the scan options dialog and the options command, the shortcuts page, and
// the view settings under the indexer's key.
#include "SourceIndexerWindowTestSupport.h"

#include "Controls/KeyBindFrames.h"
#include "IDEExplorer/DelphiIDE/Kyx.ShortCuts.h"
#include "IDEExplorer/SourceIndexer/Window/IndexerShortcutsFrm.h"
#include "IDEExplorer/SourceIndexer/Window/IndexViewers.h"
#include "IDEExplorer/SourceIndexer/Window/SourceIndexerOptsFrm.h"
#include "Options/Kyx.Options.Form.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Windows/Registry.h"
#include "World/Kyx.HistoryManager.h"
#include "support/gui/GuiTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace kyx::test {
namespace {

// Each test gets a registry key of its own, built from the running test's suite and name:
// TheActionTable works under "Software\Kyx Tests\SourceIndexer\IndexerCommands.TheActionTable". It
// may be called only while a test runs, since googletest has no current test info outside one; the
// fixture therefore calls it in SetUp and keeps the result in Key.
QString TestKey() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return QStringLiteral("Software\\Kyx Tests\\SourceIndexer\\%1.%2")
      .arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()));
}

// The value names of a key, sorted; empty when it does not exist.
QStringList ValueNames(const QString& Key) {
  TRegistry registry;
  QStringList names;
  // A key that exists but holds no values gives the same empty list as a missing key, so callers
  // cannot tell the two apart.
  if (!registry.OpenKeyReadOnly(Key)) return names;
  TStringList list;
  registry.GetValueNames(&list);
  names = list.ToStringList();
  // Sorted so that callers can compare whole lists without relying on the order in which the
  // registry hands out the names; the expected list has to be sorted too.
  names.sort();
  return names;
}

QString ReadValue(const QString& Key, const QString& Name) {
  TRegistry registry;
  if (!registry.OpenKeyReadOnly(Key) || !registry.ValueExists(Name)) return QStringLiteral("<none>");
  return registry.ReadString(Name);
}

// Creates the key when needed, so a test can lay down settings before anything has been saved. A
// failed ASSERT here leaves only this helper: the calling test is marked as failed but goes on.
void WriteValue(const QString& Key, const QString& Name, const QString& Value) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(Key, true));
  registry.WriteString(Name, Value);
}

void EraseKey(const QString& Key) {
  TRegistry registry;
  registry.DeleteKey(Key);
}

// Fixture for tests that store settings: a registry key per test, emptied before and after it, and
// the indexer's four histories cleared before it.
class IndexerCommands : public IndexerWindowFixture {
protected:
  void SetUp() override {
    IndexerWindowFixture::SetUp();
    Key = TestKey();
    // Clears what an earlier run that broke off may have left; several tests check that values are
    // absent or that the key is empty.
    EraseKey(Key);
    // The histories are reached through the global HistoryManager(), so entries made by one test
    // would show up in the next. Some tests compare a whole history list and need it to start
    // empty.
    for (const char* name : {"IndexerPath", "IndexerFileType", "IndexerExcluded", "IndexerSearchText"})
      HistoryManager().DeleteHistory(QString::fromLatin1(name));
  }
  void TearDown() override {
    // The base class tears down first: a frame saves its settings once more when it is destroyed,
    // which could fill the key again if it had been erased before.
    IndexerWindowFixture::TearDown();
    EraseKey(Key);
  }
  QString Key;
};

// --- the data module ------------------------------------------------------------------------

TEST_F(IndexerCommands, TheActionTable) {
  // Compares each action with a row of the table: its name, caption, shortcut and the form of its
  // hint. The rows of one list must stand in the order of that list, as the position in the list
  // is counted from them.
  struct TRow {
    const char* Name;
    TActionList* List;
    const char* Caption;
    const char* Shortcut;
  };
  TdmSourceIndexer& dm = *DataModule;
  const TRow rows[] = {
      {"WordAtCursorAction", dm.ToolbarActions(), "Search word at cursor", ""},
      {"CollapseAllAction", dm.ToolbarActions(), "Collapse All", "Ctrl+Left"},
      {"ExpandAllAction", dm.ToolbarActions(), "Expand all", "Ctrl+Right"},
      {"OptionsAction", dm.ToolbarActions(), "Options...", "Shift+F5"},
      {"RefreshAction", dm.ToolbarActions(), "Refresh Index", "F5"},
      {"RefreshViewsAction", dm.ToolbarActions(), "Refresh matches", ""},
      {"ClearAction", dm.ToolbarActions(), "Clear", "Ctrl+Del"},
      {"OpenAction", dm.ToolbarActions(), "Open", ""},
      {"ReportAction", dm.ToolbarActions(), "Report...", "Ctrl+P"},
      {"ShowErrorsAction", dm.ToolbarActions(), "Show Errors", ""},
      {"NewTabAction", dm.ToolbarActions(), "New Tab", "Ctrl+T"},
      {"CloseTabAction", dm.ToolbarActions(), "Close Tab", "Ctrl+F4"},
      {"CloseOtherTabsAction", dm.ToolbarActions(), "Close other Tabs", ""},
      {"AutoExpandAction", dm.ControlActions(), "Auto Expand", ""},
      {"AbortAction", dm.ControlActions(), "Cancel", ""},
      {"AutoHideStatusbarAction", dm.ControlActions(), "Auto hide status bar", ""},
      {"SearchAction", dm.VisibleActions(), "Search", "Ctrl+F"},
      {"CloseAllAction", dm.VisibleActions(), "Close all Tabs", "Ctrl+Q"},
      {"FocusEditorAction", dm.VisibleActions(), "Focus Editor", "Esc"},
      {"FocusSearchEditAction", dm.VisibleActions(), "Focus Search Edit", "Ctrl+Alt+S"},
      {"PropertiesAction", dm.VisibleActions(), "Properties...", ""},
      {"SingleOccurenceAction", dm.VisibleActions(), "Single occurence report", ""},
  };
  // The loop over the rows would not notice an action that has no row; the total does. 13 toolbar,
  // 3 control and 6 visible actions make 22, so a new action needs both a row and a new total.
  int count = 0;
  for (TActionList* list : {dm.ToolbarActions(), dm.ControlActions(), dm.VisibleActions()}) count += list->ActionCount();
  EXPECT_EQ(count, 22);
  // The next index for each list, starting at 0 when a list is first met. AutoExpandAction is the
  // fourteenth row, but the first of the control actions, so it is looked up there with index 0.
  std::map<TActionList*, int> position;
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    const int index = position[row.List]++;
    // Must stop the test, not just report: the index is used to fetch the action right after.
    ASSERT_LT(index, row.List->ActionCount());
    TCustomAction* action = row.List->Actions(index);
    EXPECT_EQ(action->objectName(), QString::fromLatin1(row.Name));
    EXPECT_EQ(action->Caption(), QString::fromLatin1(row.Caption));
    EXPECT_EQ(ShortCutToText(action->ShortCut()), QString::fromLatin1(row.Shortcut));
    EXPECT_TRUE(action->Hint().startsWith(u'@')) << action->Hint().toStdString();
    EXPECT_TRUE(action->Hint().contains(u'|'));
  }
}

// Covers the move from the key "Shortcuts" to "ShortcutsEx": the first load finds only the old
// key, a save writes the new one, and a second data module then loads from that.
TEST_F(IndexerCommands, AKeyWithOnlyShortcutsLoadsThemAndTheNextSaveWritesShortcutsEx) {
  const QString old = Key + QStringLiteral("\\Shortcuts");
  WriteValue(old, QStringLiteral("RefreshAction"), GetShortcutStorageStr(ShortCut('R', {ssCtrl})));
  WriteValue(old, QStringLiteral("SearchAction"), QStringLiteral("Ctrl+G"));  // the older text form
  WriteValue(old, QStringLiteral("AbortAction"), GetShortcutStorageStr(ShortCut('K', {ssCtrl})));
  DataModule->LoadSettings(Key);
  EXPECT_EQ(DataModule->RegistryPath(), Key);
  EXPECT_EQ(ShortCutToText(DataModule->RefreshAction->ShortCut()), QStringLiteral("Ctrl+R"));
  EXPECT_EQ(ShortCutToText(DataModule->SearchAction->ShortCut()), QStringLiteral("Ctrl+G"));
  EXPECT_EQ(DataModule->AbortAction->ShortCut(), 0);  // a control action: not read
  // Nothing was stored for this action, so it keeps its built-in shortcut: loading changes only
  // the actions that have a value.
  EXPECT_EQ(ShortCutToText(DataModule->NewTabAction->ShortCut()), QStringLiteral("Ctrl+T"));

  DataModule->SaveSettings();
  const QString ex = Key + QStringLiteral("\\ShortcutsEx");
  // A save writes a value for each toolbar and visible action, with or without a shortcut, which
  // makes 19 names. The control actions are left out.
  QStringList expected;
  for (TActionList* list : {DataModule->ToolbarActions(), DataModule->VisibleActions()})
    for (int i = 0; i < list->ActionCount(); ++i) expected << list->Actions(i)->objectName();
  expected.sort();
  EXPECT_EQ(ValueNames(ex), expected);
  EXPECT_EQ(ReadValue(ex, QStringLiteral("RefreshAction")), GetShortcutStorageStr(ShortCut('R', {ssCtrl})));
  EXPECT_EQ(ReadValue(ex, QStringLiteral("OpenAction")), QString());
  EXPECT_EQ(ReadValue(ex, QStringLiteral("AbortAction")), QStringLiteral("<none>"));

  // From now on "ShortcutsEx" is read, and "Shortcuts" no more.
  WriteValue(old, QStringLiteral("NewTabAction"), GetShortcutStorageStr(ShortCut('N', {ssCtrl})));
  // A fresh data module starts with the built-in shortcuts, so nothing set on the first one can
  // pass for a loaded value.
  TdmSourceIndexer again;
  again.LoadSettings(Key);
  EXPECT_EQ(ShortCutToText(again.RefreshAction->ShortCut()), QStringLiteral("Ctrl+R"));
  // The old key holds Ctrl+N for this action by now, so Ctrl+T shows that it was not consulted.
  // Ctrl+R above could not show this, being stored under both keys.
  EXPECT_EQ(ShortCutToText(again.NewTabAction->ShortCut()), QStringLiteral("Ctrl+T"));
  EXPECT_EQ(again.OpenAction->ShortCut(), 0);
}

// Loading from a key that does not exist keeps the built-in shortcuts and does not write a
// "ShortcutsEx" key as a side effect.
TEST_F(IndexerCommands, AMissingKeyLeavesTheShortcuts) {
  DataModule->LoadSettings(Key + QStringLiteral("\\nowhere"));
  EXPECT_EQ(ShortCutToText(DataModule->RefreshAction->ShortCut()), QStringLiteral("F5"));
  EXPECT_TRUE(ValueNames(Key + QStringLiteral("\\nowhere\\ShortcutsEx")).isEmpty());
}

// --- the scan options dialog ----------------------------------------------------------------

TEST_F(IndexerCommands, TheOptionsDialogShowsAndKeepsTheOptions) {
  TSourceIndexerScanOptions options;
  options.SetSearchPath(QStringLiteral("/src/a;/src/b"));
  options.SetExcludedPath(QStringLiteral("backup"));
  options.SetFileType(QStringLiteral("*.pas;*.inc"));
  options.SetIDEPaths(TIndexerIDEPaths{iipLibrary, iipBrowsingPath});
  options.SetProjectFiles(ipfProjectGroup);
  options.SetLanguageMode(lanPascal);
  options.SetCaseSensitive(true);
  options.SetAutoScan(false);
  options.SetScanDelay(25);
  options.SetIncludeSubDirs(false);
  int heights[2] = {0, 0};
  for (const bool ide : {false, true}) {
    SCOPED_TRACE(ide ? "IDE" : "stand-alone");
    TSourceIndexerOptionsForm form;
    form.Setup(options, ide);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Source Indexer Scan Options"));
    EXPECT_EQ(form.IDEPanel()->isVisible(), ide);
    EXPECT_EQ(form.ProjectFilesCombo()->isVisible(), ide);
    heights[ide ? 1 : 0] = form.height();
    EXPECT_EQ(form.SearchPathEdit()->currentText(), QStringLiteral("/src/a;/src/b"));
    EXPECT_EQ(form.LanguageModeCombo()->currentIndex(), 1);
    EXPECT_EQ(form.ProjectFilesCombo()->currentIndex(), 2);
    EXPECT_TRUE(form.LibPathBox()->isChecked());
    EXPECT_TRUE(form.BrowsePathBox()->isChecked());
    EXPECT_FALSE(form.ProjectPathBox()->isChecked());
    EXPECT_EQ(form.ScanDelayEdit()->value(), 25);
    // The delay can be edited only while auto scan is on. The options start with it off, so the
    // first click turns it on and enables the field, and the second turns it off again.
    EXPECT_FALSE(form.ScanDelayEdit()->isEnabled());
    form.AutoScanBox()->click();
    EXPECT_TRUE(form.ScanDelayEdit()->isEnabled());
    form.AutoScanBox()->click();
    EXPECT_FALSE(form.ScanDelayEdit()->isEnabled());
    if (ide) {
      // On for the screenshot, so that the delay is shown enabled, then off again: Store below
      // must find auto scan as the options had it.
      form.AutoScanBox()->click();
      SaveScreenshot(&form, QStringLiteral("TSourceIndexerOptionsForm"));
      form.AutoScanBox()->click();
    }
    // Starts from default options, so a field that Store skipped would show wherever the value set
    // above differs from the default.
    TSourceIndexerScanOptions back;
    form.Store(back);
    EXPECT_EQ(back.SearchPath(), options.SearchPath());
    EXPECT_EQ(back.ExcludedPath(), options.ExcludedPath());
    EXPECT_EQ(back.FileType(), options.FileType());
    EXPECT_EQ(back.IDEPaths(), options.IDEPaths());
    EXPECT_EQ(back.ProjectFiles(), options.ProjectFiles());
    EXPECT_EQ(back.LanguageMode(), options.LanguageMode());
    EXPECT_EQ(back.CaseSensitive(), options.CaseSensitive());
    EXPECT_EQ(back.ScanDelay(), options.ScanDelay());
    EXPECT_EQ(back.IncludeSubDirs(), options.IncludeSubDirs());
    EXPECT_EQ(back.AutoScan(), options.AutoScan());
  }
  // Without the IDE's panel the dialog is smaller.
  EXPECT_LT(heights[0], heights[1]);
  // OK put the texts into the histories.
  EXPECT_EQ(HistoryManager().GetHistory(QStringLiteral("IndexerPath")).Strings(0), QStringLiteral("/src/a;/src/b"));
}

TEST_F(IndexerCommands, OKWritesTheScanOptionsAndStartsAScan) {
  Dir.Write("a.pas", "Alpha\n");
  DataModule->SetRegistryPath(Key);
  MakeFrame();
  // A path with nothing to scan: the one file found at the end can only come from the path typed
  // into the dialog.
  Frame->Engine().ScanOptions().SetSearchPath(QStringLiteral("/nowhere/at/all"));
  // The trigger does not return until the modal dialog is closed, so RunModal takes a second
  // function that works on the open dialog. An ASSERT in that function ends only the function, not
  // the test.
  const bool driven = RunModal([&] { DataModule->OptionsAction->trigger(); },
                               [&](QWidget* Dialog) {
                                 auto* form = qobject_cast<TSourceIndexerOptionsForm*>(Dialog);
                                 ASSERT_NE(form, nullptr);
                                 EXPECT_FALSE(form->IDEPanel()->isVisible());  // a stand-alone host
                                 EXPECT_FALSE(DataModule->RefreshAction->isEnabled());
                                 form->SearchPathEdit()->setEditText(Dir.Path());
                                 form->OKButton()->click();
                               });
  ASSERT_TRUE(driven);
  EXPECT_EQ(ReadValue(Key, QStringLiteral("SearchPath")), Dir.Path());
  EXPECT_EQ(ReadValue(Key, QStringLiteral("FileType")), QStringLiteral("*.pas"));
  // Checked before the event loop is served again: the scan must have been started by the command
  // itself by the time it returns.
  EXPECT_NE(Frame->ScanStatus(), ssEmpty);
  ASSERT_TRUE(WaitForScanEnd(Frame->Engine()));
  EXPECT_EQ(Frame->ScanStatus(), ssReady);
  EXPECT_EQ(Frame->Engine().Index().FileCount(), 1);
  // The file type history got its two entries before the dialog, and the text chosen.
  const TStrings& types = HistoryManager().GetHistory(QStringLiteral("IndexerFileType"));
  EXPECT_EQ(types.ToStringList(), QStringList({"*.pas", "*.pas;*.inc;*.int", "*.cs"}));
}

TEST_F(IndexerCommands, CancelChangesNothingAndStartsNoScan) {
  DataModule->SetRegistryPath(Key);
  MakeFrame();
  const QString before = Frame->Engine().ScanOptions().SearchPath();
  const bool driven = RunModal([&] { DataModule->OptionsAction->trigger(); },
                               [&](QWidget* Dialog) {
                                 auto* form = qobject_cast<TSourceIndexerOptionsForm*>(Dialog);
                                 ASSERT_NE(form, nullptr);
                                 form->SearchPathEdit()->setEditText(QStringLiteral("/changed"));
                                 form->CancelButton()->click();
                               });
  ASSERT_TRUE(driven);
  EXPECT_EQ(Frame->Engine().ScanOptions().SearchPath(), before);
  EXPECT_EQ(Frame->ScanStatus(), ssEmpty);
  // The key has had no values since SetUp, so an empty list shows that a cancelled dialog saves
  // nothing at all, not even unchanged options.
  EXPECT_TRUE(ValueNames(Key).isEmpty());
  EXPECT_TRUE(DataModule->RefreshAction->isEnabled());
}

TEST_F(IndexerCommands, TheOptionsCommandStopsACountdown) {
  DataModule->SetRegistryPath(Key);
  MakeFrame();
  Frame->Engine().ScanOptions().SetAutoScan(true);
  Frame->WakeUp();
  ASSERT_EQ(Frame->ScanStatus(), ssAutoScanCountdown);
  // The dialog is rejected, so no scan follows from it: a status of ssEmpty means that the command
  // itself ended the countdown.
  RunModal([&] { DataModule->OptionsAction->trigger(); },
           [&](QWidget* Dialog) { static_cast<QDialog*>(Dialog)->reject(); });
  EXPECT_EQ(Frame->ScanStatus(), ssEmpty);
}

// --- the view settings ----------------------------------------------------------------------

TEST_F(IndexerCommands, ViewSettingsAreSavedAndLoadedUnderTheKey) {
  // The kind of host decides what is loaded and saved, so it is set before the frame wakes up.
  Host->Type = siBorlandIDE;
  DataModule->SetRegistryPath(Key);
  MakeFrame();
  Frame->WakeUp();
  ASSERT_TRUE(Frame->SettingsLoaded());
  Frame->SetMatchMode(iimEndsWith);
  Frame->SetTabPosition(tpLeft);
  Frame->SetAutoExpand(true);
  Frame->SetAutoHideStatusbar(false);
  // The line space is a global of the viewers, not a member of the frame; its value is kept here
  // and put back, or later tests would run with 5.
  const int space = IndexViewerLineSpace;
  IndexViewerLineSpace = 5;
  Frame->Hibernate();
  EXPECT_EQ(ReadValue(Key, QStringLiteral("MatchMode")), QStringLiteral("iimEndsWith"));
  EXPECT_EQ(ReadValue(Key, QStringLiteral("TabPosition")), QStringLiteral("tpLeft"));
  EXPECT_EQ(ReadValue(Key, QStringLiteral("LineSpace")), QStringLiteral("5"));
  EXPECT_EQ(ReadValue(Key, QStringLiteral("SearchPath")), Dir.Path());
  // Only a stand-alone host keeps the sizes.
  EXPECT_EQ(ReadValue(Key, QStringLiteral("SearchWidth")), QStringLiteral("<none>"));
  Frame.reset();  // saves once more
  // Only after the frame is gone: its last save writes the global as it stands, so restoring it
  // earlier would overwrite the stored 5 and the check after the reload would fail.
  IndexViewerLineSpace = space;

  MakeFrame();
  // Differs from the saved path, so that the comparison below proves the path was loaded and not
  // merely left in place.
  Frame->Engine().ScanOptions().SetSearchPath(QStringLiteral("/other"));
  Frame->WakeUp();
  EXPECT_EQ(Frame->MatchMode(), iimEndsWith);
  EXPECT_EQ(Frame->TabPosition(), tpLeft);
  EXPECT_TRUE(Frame->AutoExpand());
  EXPECT_FALSE(Frame->AutoHideStatusbar());
  EXPECT_EQ(IndexViewerLineSpace, 5);
  EXPECT_EQ(Frame->Engine().ScanOptions().SearchPath(), Dir.Path());
  IndexViewerLineSpace = space;
}

TEST_F(IndexerCommands, AStandAloneHostAlsoKeepsTheSizesAndTheHistories) {
  Host->Type = siStandAlone;
  DataModule->SetRegistryPath(Key);
  MakeFrame();
  Frame->WakeUp();
  HistoryManager().GetHistory(QStringLiteral("IndexerSearchText")).Add(QStringLiteral("Remembered"));
  Frame->resize(500, 300);
  Frame->Hibernate();
  EXPECT_EQ(ReadValue(Key, QStringLiteral("Width")), QStringLiteral("500"));
  EXPECT_EQ(ReadValue(Key, QStringLiteral("Height")), QStringLiteral("300"));
  EXPECT_NE(ReadValue(Key, QStringLiteral("SearchWidth")), QStringLiteral("<none>"));
  // The frame goes before the history is deleted, as its destruction saves once more and would
  // otherwise store the emptied history.
  Frame.reset();
  // With the entry gone from memory, "Remembered" can only come back from the registry when the
  // next frame wakes up.
  HistoryManager().DeleteHistory(QStringLiteral("IndexerSearchText"));
  MakeFrame();
  Frame->WakeUp();
  EXPECT_EQ(HistoryManager().GetHistory(QStringLiteral("IndexerSearchText")).ToStringList(),
            QStringList({"Remembered"}));
}

TEST_F(IndexerCommands, ANullHostLoadsNoSettings) {
  Host->Type = siNullHost;
  DataModule->SetRegistryPath(Key);
  // A stored mode that differs from the default: if a null host did load settings, the frame would
  // end up with iimContains instead of iimExact.
  WriteValue(Key, QStringLiteral("MatchMode"), QStringLiteral("iimContains"));
  MakeFrame();
  Frame->WakeUp();
  EXPECT_FALSE(Frame->SettingsLoaded());
  EXPECT_EQ(Frame->MatchMode(), iimExact);
}

TEST_F(IndexerCommands, TheSearchWidthIsNotWrittenForAProjectDesktop) {
  MakeFrame();
  Frame->LoadWindowState(QStringLiteral("240"));
  EXPECT_EQ(Frame->SearchEdit()->minimumWidth(), 240);
  // The variable holds the opposite of the expected answer before each call: true before the call
  // that must clear it, false before the one that must set it. A call that left it alone would
  // fail.
  bool write = true;
  Frame->SaveWindowState(true, write);
  EXPECT_FALSE(write);
  Frame->SaveWindowState(false, write);
  EXPECT_TRUE(write);
}

// --- the shortcuts page ---------------------------------------------------------------------

class IndexerShortcutsPage : public IndexerCommands {
protected:
  void TearDown() override {
    // The global pointer is cleared before the base class tears down, so it does not go on
    // pointing at a data module that the fixture has already released.
    SetDmSourceIndexer(nullptr);
    IndexerCommands::TearDown();
  }
};

TEST_F(IndexerShortcutsPage, WithoutTheDataModuleOnlyTheHintShows) {
  SetDmSourceIndexer(nullptr);
  // A registry of the test's own, so the page does not have to be taken out of the application's
  // shared one afterwards.
  TOptionsRegistry registry;
  registry.RegisterFrame(TKyxIndexerShortcutsForm::Class());
  EXPECT_EQ(TKyxIndexerShortcutsForm::Class()->OptionsID(), QStringLiteral("IndexerShortcuts"));
  EXPECT_EQ(TKyxIndexerShortcutsForm::Class()->OptionsParent(), QStringLiteral("KeyBindings"));
  EXPECT_EQ(TKyxIndexerShortcutsForm::Class()->Description(), QStringLiteral("Indexer Shortcuts"));
  std::unique_ptr<TOptionsShellForm> dialog = registry.BuildDialog(QStringLiteral("IndexerShortcuts"));
  dialog->BeginExecute();
  dialog->show();
  auto* page = qobject_cast<TKyxIndexerShortcutsForm*>(dialog->OptionsForms(dialog->PageIndex()));
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->HintPanel()->isVisible());
  EXPECT_EQ(page->HintPanel()->text(), QStringLiteral("Source Indexer window must be visible to assign shortcuts."));
  EXPECT_FALSE(page->KeyBindingsFrame()->isVisible());
  SaveScreenshot(dialog.get(), QStringLiteral("TOptionsShellForm-IndexerShortcuts-hint"));
  dialog->reject();
}

// Shortcuts edited in the page's list reach the actions, and the registry, only through
// ApplySettings.
TEST_F(IndexerShortcutsPage, WithTheDataModuleEditedKeysReachTheActions) {
  SetDmSourceIndexer(DataModule.get());
  // ApplySettings also saves the shortcuts; this puts them under the test's key, where they are
  // read back below.
  DataModule->SetRegistryPath(Key);
  TOptionsRegistry registry;
  registry.RegisterFrame(TKyxIndexerShortcutsForm::Class());
  std::unique_ptr<TOptionsShellForm> dialog = registry.BuildDialog(QStringLiteral("IndexerShortcuts"));
  dialog->BeginExecute();
  dialog->show();
  auto* page = qobject_cast<TKyxIndexerShortcutsForm*>(dialog->OptionsForms(dialog->PageIndex()));
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->HintPanel()->isVisible());
  ASSERT_TRUE(page->KeyBindingsFrame()->isVisible());
  TKeyBindingsListView* list = page->KeyBindingsFrame()->ListView();
  // One row for each toolbar and visible action, 19 in all; the control actions cannot be given
  // shortcuts here.
  ASSERT_EQ(list->Items().Count(), DataModule->ToolbarActions()->ActionCount() + DataModule->VisibleActions()->ActionCount());
  SaveScreenshot(dialog.get(), QStringLiteral("TOptionsShellForm-IndexerShortcuts"));
  // The row of "Refresh Index" gets Ctrl+R, the row of "Focus Editor" none.
  for (int i = 0; i < list->Items().Count(); ++i) {
    // Rows are found by caption, so the test does not depend on their order in the list.
    TListItem* item = list->Items()[i];
    if (item->Caption() == QStringLiteral("Refresh Index")) list->SetRowShortCut(item, ShortCut('R', {ssCtrl}));
    if (item->Caption() == QStringLiteral("Focus Editor")) list->SetRowShortCut(item, 0);
  }
  page->ApplySettings();
  EXPECT_EQ(ShortCutToText(DataModule->RefreshAction->ShortCut()), QStringLiteral("Ctrl+R"));
  EXPECT_EQ(DataModule->FocusEditorAction->ShortCut(), 0);
  EXPECT_EQ(ShortCutToText(DataModule->NewTabAction->ShortCut()), QStringLiteral("Ctrl+T"));
  EXPECT_EQ(ReadValue(Key + QStringLiteral("\\ShortcutsEx"), QStringLiteral("RefreshAction")),
            GetShortcutStorageStr(ShortCut('R', {ssCtrl})));
  dialog->reject();
}

TEST_F(IndexerShortcutsPage, ThePropertiesCommandOpensTheOptionsAtThePage) {
  SetDmSourceIndexer(DataModule.get());
  MakeFrame();
  // Outside RunModal on purpose: a dialog opened here would have nobody to close it, and the test
  // would hang instead of passing.
  DataModule->PropertiesAction->trigger();  // the page is not registered: nothing opens
  // The command looks in the application's shared registry, so the page is registered there and
  // taken out again right after the dialog. No ASSERT of the test body may stand in between, as
  // its early return would leave the page registered for later tests.
  EnvOptionsRegistry().RegisterFrame(TKyxIndexerShortcutsForm::Class());
  QString page;
  const bool driven = RunModal([&] { DataModule->PropertiesAction->trigger(); },
                               [&](QWidget* Dialog) {
                                 auto* shell = qobject_cast<TOptionsShellForm*>(Dialog);
                                 ASSERT_NE(shell, nullptr);
                                 // Read while the dialog is open and kept in a local variable, so
                                 // the check does not touch the dialog after it has closed.
                                 page = shell->OptionIDs(shell->PageIndex());
                                 shell->reject();
                               });
  EnvOptionsRegistry().UnregisterFrame(TKyxIndexerShortcutsForm::Class());
  EXPECT_TRUE(driven);
  EXPECT_EQ(page, QStringLiteral("IndexerShortcuts"));
}

}  // namespace
}  // namespace kyx::test
