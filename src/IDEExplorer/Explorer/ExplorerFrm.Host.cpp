// What the rest of the add-in and the explorer's window reach of the frame: the explorer
// commands of IKyxExplorer and the font options.
#include "IDEExplorer/Explorer/ExplorerFrm.h"

#include "Common/RegUtils.h"
#include "Controls/Kyx.AutoCompleteEdit.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/Kyx.ShortCuts.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Windows/Registry.h"

#include <QFont>

namespace kyx {

void TKvExplorerForm::FocusSearchBar() {
  TAutoCompleteEdit* Edit = FMemberSearchEdit;
  if (Edit == nullptr || !Edit->isVisibleTo(this) || !Edit->isEnabled()) return;
  // A floating explorer window comes to the front with it, as the focus moves there.
  Edit->activateWindow();
  Edit->setFocus(Qt::ShortcutFocusReason);
}

void TKvExplorerForm::StartModuleSearch() { FocusSearchBar(); }

void TKvExplorerForm::SaveShortcuts() {
  const QString Root = KyxProductRegistryKey() + QStringLiteral("\\Explorer");
  const struct {
    TActionList* List;
    const char* Key;
  } Lists[] = {{ActionListOf(xalMain), "\\MainShortcutsEx"},
               {ActionListOf(xalContents), "\\ContentsShortcutsEx"},
               {ActionListOf(xalDetails), "\\DetailsShortcutsEx"},
               {AddinSubsystems().Wizards()->DocumentationActions(), "\\DocShortcutsEx"}};
  for (const auto& L : Lists) {
    if (L.List == nullptr) continue;
    TRegistry R;
    if (!R.OpenKey(Root + QLatin1StringView(L.Key), true)) continue;
    SaveActionShortcuts(L.List, R);
    R.CloseKey();
  }
}

void TKvExplorerForm::ApplyFontOptions(QWidget* Frame, const TJarnexOptions& Options) {
  if (Frame == nullptr) return;
  if (Options.DefaultFont()) {
    // A font that sets no property: every one comes from the parent, now and after changes.
    Frame->setFont(QFont());
    return;
  }
  QFont F = Frame->font();
  if (!Options.FontName().isEmpty()) F.setFamily(Options.FontName());
  if (Options.FontSize() > 0) F.setPointSize(Options.FontSize());
  // Every property is the frame's own: a later change of the parent's font is not followed.
  F.setResolveMask(QFont::AllPropertiesResolved);
  Frame->setFont(F);
}

}  // namespace kyx
