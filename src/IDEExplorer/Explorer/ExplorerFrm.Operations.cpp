// The explorer frame's usage counting (the execute hook of its counted action lists) and the
// storage of its four action lists' shortcuts.
#include "IDEExplorer/Explorer/ExplorerFrm.h"

#include "Common/RegUtils.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/DelphiIDE/Kyx.ShortCuts.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Windows/Registry.h"
#include "ToolsApi/UsageLogger.h"

namespace kyx {

void TKvExplorerForm::InstallUsageLogging() {
  for (const TExplorerActionList List : {xalMain, xalContents, xalDetails})
    if (TActionList* L = ActionListOf(List))
      L->OnExecute = [this](TCustomAction* Action, bool& Handled) { LogActionExecute(Action, Handled); };
}

int TKvExplorerForm::UsageLanguageIndex() const { return FLanguage ? int(FLanguage->LanguageKind()) : 0; }

void TKvExplorerForm::LogActionExecute(TCustomAction* Action, bool& Handled) {
  Handled = false;
  if (!Action) return;
  // The in-place renames count when the rename is carried out.
  const QString Name = Action->objectName();
  if (Name == QStringLiteral("RenameClassAction") || Name == QStringLiteral("RenameMemberAction")) return;
  if (TUsageLogger* Logger = UsageLogger()) Logger->LogAction(Action, UsageLanguageIndex());
}

void TKvExplorerForm::SaveShortcuts() {
  const QString Root = KyxProductRegistryKey() + QStringLiteral("\\Explorer");
  const struct {
    TActionList* List;
    const char* Key;
  } Lists[] = {{ActionListOf(xalMain), "\\MainShortcutsEx"},
               {ActionListOf(xalContents), "\\ContentsShortcutsEx"},
               {ActionListOf(xalDetails), "\\DetailsShortcutsEx"},
               {GetDocEditorActions(), "\\DocShortcutsEx"}};
  for (const auto& L : Lists) {
    TRegistry R;
    if (!R.OpenKey(Root + QLatin1StringView(L.Key), true)) continue;
    if (L.List) SaveActionShortcuts(L.List, R);
    R.CloseKey();
  }
}

}  // namespace kyx
