/*
 * Creates the indexer's actions in three lists and moves the shortcuts of two of them to and from
 * the registry. The constructor gives each action its caption, default shortcut and hint;
 * LoadSettings may then replace the defaults, and SaveSettings writes the current ones back. Both
 * work on the key held in FRegistryPath, so nothing is saved until a path has been set. A
 * process-wide pointer lets the window and the options page reach the same instance.
 */
#include "IDEExplorer/SourceIndexer/Window/SourceIndexerDM.h"

#include "IDEExplorer/DelphiIDE/Kyx.ShortCuts.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/Menus.h"
#include "Platform/Windows/Registry.h"

#include <QPointer>

namespace kyx {

namespace {

// A QPointer turns null by itself when the module is destroyed, so dmSourceIndexer never returns a
// dangling pointer.
QPointer<TdmSourceIndexer> GDataModule;

// The list becomes the action's owner. A Shortcut of 0 means no key. The hint follows the VCL
// form, with the short text before the bar and the long text after it.
TAction* NewAction(TActionList* List, const char* Name, const QString& Caption, TShortCut Shortcut,
                   const QString& Hint) {
  auto* action = new TAction(List);
  action->setObjectName(QString::fromLatin1(Name));
  action->SetCaption(Caption);
  action->SetShortCut(Shortcut);
  action->SetHint(Hint);
  return action;
}

}  // namespace

TdmSourceIndexer::TdmSourceIndexer(QObject* AOwner) : QObject(AOwner) {
  setObjectName(QStringLiteral("dmSourceIndexer"));
  // The lists have this module as parent and go away with it; the public action pointers are valid
  // just as long.
  FToolbarActions = new TActionList(this);
  FToolbarActions->setObjectName(QStringLiteral("ToolbarActions"));
  FControlActions = new TActionList(this);
  FControlActions->setObjectName(QStringLiteral("ControlActions"));
  FVisibleActions = new TActionList(this);
  FVisibleActions->setObjectName(QStringLiteral("VisibleActions"));

  const TShiftState ctrl{ssCtrl};
  WordAtCursorAction = NewAction(FToolbarActions, "WordAtCursorAction", QStringLiteral("Search word at cursor"), 0,
                                 QStringLiteral("@Search word at cursor|Searches the identifier at the editor's cursor."));
  CollapseAllAction = NewAction(FToolbarActions, "CollapseAllAction", QStringLiteral("Collapse All"),
                                ShortCut(VK_LEFT, ctrl), QStringLiteral("@Collapse all|Collapses all files of the result."));
  ExpandAllAction = NewAction(FToolbarActions, "ExpandAllAction", QStringLiteral("Expand all"), ShortCut(VK_RIGHT, ctrl),
                              QStringLiteral("@Expand all|Expands all files of the result."));
  // Function keys are counted from VK_F1, so VK_F1 + 4 is F5. Shift+F5 opens the options, and
  // plain F5 in the next action rebuilds the index; the two differ by the shift state alone.
  OptionsAction = NewAction(FToolbarActions, "OptionsAction", QStringLiteral("Options..."), ShortCut(VK_F1 + 4, {ssShift}),
                            QStringLiteral("@Index options|Sets the folders and files to index, then rebuilds the index."));
  RefreshAction = NewAction(FToolbarActions, "RefreshAction", QStringLiteral("Refresh Index"), ShortCut(VK_F1 + 4, {}),
                            QStringLiteral("@Refresh index|Rebuilds index with current settings."));
  RefreshViewsAction = NewAction(FToolbarActions, "RefreshViewsAction", QStringLiteral("Refresh matches"), 0,
                                 QStringLiteral("@Refresh matches|Searches every tab again on the current index."));
  ClearAction = NewAction(FToolbarActions, "ClearAction", QStringLiteral("Clear"), ShortCut(VK_DELETE, ctrl),
                          QStringLiteral("@Clear|Clears the search text and the matches of the current tab."));
  OpenAction = NewAction(FToolbarActions, "OpenAction", QStringLiteral("Open"), 0,
                         QStringLiteral("@Open|Shows the selected match in the editor."));
  ReportAction = NewAction(FToolbarActions, "ReportAction", QStringLiteral("Report..."), ShortCut('P', ctrl),
                           QStringLiteral("@Match report|Writes the matches of the current tab to a report."));
  ShowErrorsAction = NewAction(FToolbarActions, "ShowErrorsAction", QStringLiteral("Show Errors"), 0,
                               QStringLiteral("@Scan errors|Lists the files that could not be indexed."));
  NewTabAction = NewAction(FToolbarActions, "NewTabAction", QStringLiteral("New Tab"), ShortCut('T', ctrl),
                           QStringLiteral("@New tab|Opens a new result tab."));
  // VK_F1 + 3 is F4, so this is Ctrl+F4.
  CloseTabAction = NewAction(FToolbarActions, "CloseTabAction", QStringLiteral("Close Tab"), ShortCut(VK_F1 + 3, ctrl),
                             QStringLiteral("@Close tab|Closes the current result tab."));
  CloseOtherTabsAction = NewAction(FToolbarActions, "CloseOtherTabsAction", QStringLiteral("Close other Tabs"), 0,
                                   QStringLiteral("@Close other tabs|Closes all result tabs but the current one."));

  // The three actions of this list are left out by LoadSettings and SaveSettings, and the
  // shortcuts page does not offer them either. A default key given here could therefore not be
  // changed by the user.
  AutoExpandAction = NewAction(FControlActions, "AutoExpandAction", QStringLiteral("Auto Expand"), 0,
                               QStringLiteral("@Auto expand|Expands a file of the result when it is selected."));
  // The check mark is not kept here: the window sets it from its own state whenever it updates the
  // actions.
  AutoExpandAction->setCheckable(true);
  AbortAction = NewAction(FControlActions, "AbortAction", QStringLiteral("Cancel"), 0,
                          QStringLiteral("@Cancel|Stops the running scan or the countdown of the automatic scan."));
  AutoHideStatusbarAction = NewAction(FControlActions, "AutoHideStatusbarAction", QStringLiteral("Auto hide status bar"), 0,
                                      QStringLiteral("@Auto hide status bar|Shows the status bar only while a scan runs."));
  AutoHideStatusbarAction->setCheckable(true);

  // These six actions are stored and offered for editing together with the tool bar's, always
  // after them.
  SearchAction = NewAction(FVisibleActions, "SearchAction", QStringLiteral("Search"), ShortCut('F', ctrl),
                           QStringLiteral("@Search|Searches the index for the text of the search box."));
  CloseAllAction = NewAction(FVisibleActions, "CloseAllAction", QStringLiteral("Close all Tabs"), ShortCut('Q', ctrl),
                             QStringLiteral("@Close all tabs|Closes all result tabs."));
  FocusEditorAction = NewAction(FVisibleActions, "FocusEditorAction", QStringLiteral("Focus Editor"),
                                ShortCut(VK_ESCAPE, {}), QStringLiteral("@Focus editor|Moves the focus to the editor."));
  FocusSearchEditAction = NewAction(FVisibleActions, "FocusSearchEditAction", QStringLiteral("Focus Search Edit"),
                                    ShortCut('S', {ssCtrl, ssAlt}),
                                    QStringLiteral("@Focus search edit|Moves the focus to the search box."));
  PropertiesAction = NewAction(FVisibleActions, "PropertiesAction", QStringLiteral("Properties..."), 0,
                               QStringLiteral("@Properties|Assigns the shortcuts of the source indexer."));
  SingleOccurenceAction = NewAction(FVisibleActions, "SingleOccurenceAction", QStringLiteral("Single occurence report"), 0,
                                    QStringLiteral("@Single occurence report|Lists the identifiers of the current "
                                                   "module that occur in no other file."));
}

TdmSourceIndexer::~TdmSourceIndexer() = default;

void TdmSourceIndexer::LoadSettings(const QString& ARegistryPath) {
  // Remembered before any key is opened, so that a later SaveSettings knows its target even when
  // there was nothing to read.
  FRegistryPath = ARegistryPath;
  TRegistry registry;
  bool opened = false;
  try {
    // The second key is tried only when the first open returns false; once "ShortcutsEx" can be
    // opened, "Shortcuts" is not read at all.
    opened = registry.OpenKeyReadOnly(FRegistryPath + QStringLiteral("\\ShortcutsEx")) ||
             registry.OpenKeyReadOnly(FRegistryPath + QStringLiteral("\\Shortcuts"));
  } catch (const ERegistryException&) {
    // A registry error counts as "not opened", so the window still starts, with the default
    // shortcuts.
    opened = false;
  }
  if (!opened) return;
  LoadActionShortcuts(FToolbarActions, registry);
  LoadActionShortcuts(FVisibleActions, registry);
}

void TdmSourceIndexer::SaveSettings() {
  // Without a path the subkey name would be appended to nothing and the key would land outside the
  // indexer's own branch.
  if (FRegistryPath.isEmpty()) return;
  TRegistry registry;
  try {
    if (!registry.OpenKey(FRegistryPath + QStringLiteral("\\ShortcutsEx"), true)) return;
  } catch (const ERegistryException&) {
    // The shortcuts stay in force for this session; only their storage is given up.
    return;
  }
  SaveActionShortcuts(FToolbarActions, registry);
  SaveActionShortcuts(FVisibleActions, registry);
}

TdmSourceIndexer* dmSourceIndexer() { return GDataModule.data(); }

// Stores the pointer without taking ownership; nullptr withdraws the module, after which the
// shortcuts page shows its hint instead of the list.
void SetDmSourceIndexer(TdmSourceIndexer* Value) { GDataModule = Value; }

}  // namespace kyx
