/*
 * Reads named unit lists from an ini section, offers them as a menu and passes the chosen one to
 * the OnAddUses handler. Refresh rebuilds FItems from the file, and BuildSubMenu turns them into
 * parallel lists of captions and actions. A click goes through MenuItemClick, which asks by way of
 * InvokeUseUnitDialog when the preset has no units, and on to DoAddUses. The editing hook set at
 * start-up reaches the same server and so the same dialog hook.
 */
#include "Wizards/UsesClauseSrv.h"

#include "Editing/EditingHooks.h"
#include "Engine/ResStrUtils.h"
#include "Platform/Windows/ShellApi.h"
#include "World/ConfigStore.h"

#include <memory>

namespace kyx {

namespace {

const QString SPresetsSection = QStringLiteral("UsesClausePresets");

std::unique_ptr<TUsesClauseServer> GUsesClauseServer;

}  // namespace

QString ClauseNames(bool IsPublic) {
  return IsPublic ? QStringLiteral("interface") : QStringLiteral("implementation");
}

// The defaults are read back from the file rather than put into FItems directly, so they pass the
// same parsing as the user's own presets.
TUsesClauseServer::TUsesClauseServer() {
  Refresh();
  if (Count() > 0) return;
  try {
    TUtf8IniFile ini(IniFileName());
    ini.SetCaseSensitive(true);
    ini.WriteString(SPresetsSection, QStringLiteral("Forms"),
                    QStringLiteral("public=Windows,Messages,SysUtils,Classes,Graphics,Controls,Forms,Dialogs"));
    ini.WriteString(SPresetsSection, QStringLiteral("Component"), QStringLiteral("public=Windows,Messages,SysUtils,Classes"));
    ini.UpdateFile();
  } catch (const Exception& E) {
    // The server works without presets; the user learns why there are none.
    TErrorDialogMessage::Execute(this, E.Message());
  }
  Refresh();
}

TUsesClauseServer::~TUsesClauseServer() = default;

QString TUsesClauseServer::IniFileName() { return TResStrOptions::SharedSettingsFileName(); }

// Example: "Forms=public=Windows,Messages" splits at the first = into the name Forms and a value
// whose own = ends the scope word; a scope other than Private means the interface clause.
// "Ask=private=" passes the blank test and yields an empty list, for which MenuItemClick asks.
void TUsesClauseServer::Refresh() {
  FItems.clear();
  TUtf8IniFile ini(IniFileName());
  ini.SetCaseSensitive(true);
  TStringList lines;
  ini.ReadSectionValues(SPresetsSection, lines);
  for (int i = 0; i < lines.Count(); ++i) {
    const QString line = lines[i];
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) continue;
    const QString value = line.mid(eq + 1).trimmed();
    if (value.isEmpty()) continue;
    TPreset preset;
    preset.Name = line.left(eq).trimmed();
    const qsizetype scopeEnd = value.indexOf(u'=');
    if (scopeEnd < 0) {
      preset.Modules = value;
    } else {
      preset.IsPublic = value.left(scopeEnd).trimmed().compare(QStringLiteral("Private"), Qt::CaseInsensitive) != 0;
      preset.Modules = value.mid(scopeEnd + 1);
    }
    FItems.push_back(preset);
  }
}

TUsesMenu TUsesClauseServer::BuildSubMenu() {
  Refresh();
  TUsesMenu menu;
  for (const TPreset& preset : FItems) {
    TMenuChoiceItem item;
    item.Caption = preset.Name;
    item.Hint = QStringLiteral("@Add to %1 uses|%2").arg(ClauseNames(preset.IsPublic), preset.Modules);
    menu.Items.push_back(item);
    TUsesMenuItem action;
    action.IsPublic = preset.IsPublic;
    action.Modules = preset.Modules;
    // The units and the flag are copied into the closure, so a later Refresh that clears FItems
    // does not disturb a menu already built. The server is held by pointer, so it must outlive the
    // menu.
    action.Click = [this, modules = preset.Modules, isPublic = preset.IsPublic] { MenuItemClick(modules, isPublic); };
    menu.Actions.push_back(action);
  }
  // The separator needs an entry in both lists, or the indices of the item after it would no
  // longer agree.
  menu.Items.push_back(TMenuChoiceItem{});
  menu.Actions.push_back(TUsesMenuItem{});
  TMenuChoiceItem edit;
  edit.Caption = QStringLiteral("Edit presets...");
  edit.Hint = QStringLiteral("@Edit Presets|Edit Uses Clause wizard presets.");
  menu.Items.push_back(edit);
  TUsesMenuItem editAction;
  editAction.Click = [] { ShellOpen(IniFileName()); };
  menu.Actions.push_back(editAction);
  return menu;
}

void TUsesClauseServer::MenuItemClick(const QString& Modules, bool IsPublic) {
  QString modules = Modules.trimmed();
  bool isPublic = IsPublic;
  if (modules.isEmpty() && !InvokeUseUnitDialog(modules, isPublic)) return;
  // The dialog may be accepted with a blank text, so the list is tested again.
  if (!modules.trimmed().isEmpty()) DoAddUses(modules, isPublic);
}

bool TUsesClauseServer::InvokeUseUnitDialog(QString& Modules, bool& IsPublic) {
  if (FAddUsesDialogHook) return FAddUsesDialogHook(Modules, IsPublic);
  return TInputQueryMessage::Execute(this, QStringLiteral("Add Uses clause"), QStringLiteral("&Modules to use"), Modules);
}

void TUsesClauseServer::DoAddUses(const QString& Modules, bool IsPublic) {
  if (FOnAddUses) FOnAddUses(Modules, IsPublic);
}

TUsesClauseServer& UsesClauseServer() {
  if (!GUsesClauseServer) GUsesClauseServer = std::make_unique<TUsesClauseServer>();
  return *GUsesClauseServer;
}

void InitializeUsesClauseServer() {
  EditingHooks().UseUnitDialog = [](QString& Modules, bool& IsPublic) {
    return UsesClauseServer().InvokeUseUnitDialog(Modules, IsPublic);
  };
}

void FinalizeUsesClauseServer() {
  // The hook is replaced before the reset because the old one calls UsesClauseServer(), which
  // would make a new server afterwards.
  EditingHooks().UseUnitDialog = [](QString&, bool&) { return false; };
  GUsesClauseServer.reset();
}

}  // namespace kyx
