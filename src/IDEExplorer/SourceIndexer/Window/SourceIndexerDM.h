// The source indexer's commands: one data module with the 22 actions of the indexer window in
// three lists (the tool bar's, the window's own controls' and the visible ones of the menus),
// their captions, default shortcuts and hints, and the shortcuts kept under the indexer's
// registry key. The window binds the actions to its operations and sets their enabling.
#pragma once

#include <QObject>
#include <QString>

namespace kyx {

class TAction;
class TActionList;

class TdmSourceIndexer : public QObject {
  Q_OBJECT
public:
  explicit TdmSourceIndexer(QObject* AOwner = nullptr);
  ~TdmSourceIndexer() override;

  // The indexer's registry key (set by LoadSettings).
  const QString& RegistryPath() const { return FRegistryPath; }
  void SetRegistryPath(const QString& Value) { FRegistryPath = Value; }

  // Remembers the key; reads the shortcuts of the tool bar and visible actions from its
  // subkey "ShortcutsEx", or from "Shortcuts" when that does not exist. A key that cannot be
  // opened leaves the shortcuts as they are.
  void LoadSettings(const QString& ARegistryPath);
  // Writes the shortcuts of the tool bar and visible actions into "ShortcutsEx" (created).
  void SaveSettings();

  TActionList* ToolbarActions() const { return FToolbarActions; }
  TActionList* ControlActions() const { return FControlActions; }
  TActionList* VisibleActions() const { return FVisibleActions; }

  TAction* WordAtCursorAction;
  TAction* CollapseAllAction;
  TAction* ExpandAllAction;
  TAction* OptionsAction;
  TAction* RefreshAction;
  TAction* RefreshViewsAction;
  TAction* ClearAction;
  TAction* OpenAction;
  TAction* ReportAction;
  TAction* ShowErrorsAction;
  TAction* NewTabAction;
  TAction* CloseTabAction;
  TAction* CloseOtherTabsAction;
  TAction* AutoExpandAction;
  TAction* AbortAction;
  TAction* AutoHideStatusbarAction;
  TAction* SearchAction;
  TAction* CloseAllAction;
  TAction* FocusEditorAction;
  TAction* FocusSearchEditAction;
  TAction* PropertiesAction;
  TAction* SingleOccurenceAction;

private:
  QString FRegistryPath;
  TActionList* FToolbarActions;
  TActionList* FControlActions;
  TActionList* FVisibleActions;
};

// The one data module of the add-in (nullptr while none exists; not owned here).
TdmSourceIndexer* dmSourceIndexer();
void SetDmSourceIndexer(TdmSourceIndexer* Value);

}  // namespace kyx
