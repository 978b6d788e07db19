// The uses-clause presets: named unit lists for the interface or the implementation uses
// clause, kept in the section "UsesClausePresets" of the shared settings file, and the one place
// through which the add-in asks the user for units to add to a uses clause.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "World/Kyx.Messaging.h"

#include <QString>
#include <functional>
#include <vector>

namespace kyx {

// "interface" for the interface clause (True), "implementation" for the other.
QString ClauseNames(bool IsPublic);

// One preset of the menu model: its units and clause, and what a click on it does.
struct TUsesMenuItem {
  bool IsPublic = true;
  QString Modules;
  // Empty for the separator; the last item opens the presets file.
  std::function<void()> Click;
};

// The presets menu: the items the pop-up shows and, index for index, what each one does.
struct TUsesMenu {
  TMenuChoiceItems Items;
  std::vector<TUsesMenuItem> Actions;
};

class TUsesClauseServer : public TObject {
public:
  // The installed dialog that asks for units (in-out unit list, in-out interface flag).
  using TAddUsesDialogHook = std::function<bool(QString& Modules, bool& IsPublic)>;
  // Receives a chosen preset.
  using TAddUsesEvent = std::function<void(const QString& Modules, bool IsPublic)>;

  // Reads the presets; when there are none, writes the two defaults and reads again.
  TUsesClauseServer();
  ~TUsesClauseServer() override;

  // Re-reads the presets from the file, in file order; blank values are skipped.
  void Refresh();
  // Re-reads the presets and builds the menu: one item per preset, a separator and
  // "Edit presets...".
  TUsesMenu BuildSubMenu();
  // A click on a preset: an empty list asks (and is dropped on a cancel); a non-empty one goes
  // to DoAddUses.
  void MenuItemClick(const QString& Modules, bool IsPublic);
  // With a dialog hook, the hook decides; otherwise an input box edits the unit list (the
  // flag stays). True when accepted.
  bool InvokeUseUnitDialog(QString& Modules, bool& IsPublic);
  void DoAddUses(const QString& Modules, bool IsPublic);

  static QString IniFileName();

  int Count() const { return static_cast<int>(FItems.size()); }
  QString Names(int Index) const { return FItems.at(Index).Name; }
  QString Values(int Index) const { return FItems.at(Index).Modules; }
  bool IsPublic(int Index) const { return FItems.at(Index).IsPublic; }

  const TAddUsesDialogHook& AddUsesDialogHook() const { return FAddUsesDialogHook; }
  void SetAddUsesDialogHook(TAddUsesDialogHook Value) { FAddUsesDialogHook = std::move(Value); }
  const TAddUsesEvent& OnAddUses() const { return FOnAddUses; }
  void SetOnAddUses(TAddUsesEvent Value) { FOnAddUses = std::move(Value); }

private:
  struct TPreset {
    QString Name;
    QString Modules;
    bool IsPublic = true;
  };

  TAddUsesDialogHook FAddUsesDialogHook;
  std::vector<TPreset> FItems;
  TAddUsesEvent FOnAddUses;
};

// The one server, made on first use.
TUsesClauseServer& UsesClauseServer();

// Start-up and shutdown: "Use..." of the module editor asks through the server; the shutdown
// puts that hook back and frees the server.
void InitializeUsesClauseServer();
void FinalizeUsesClauseServer();

}  // namespace kyx
