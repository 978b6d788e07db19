// The keymap: one shortcut per command of the add-in's command action list, stored in the
// registry and installed into the IDE editor as one partial keyboard binding.
//
// A key bound by the add-in runs its command only while the IDE's source editor has the focus;
// otherwise the IDE passes it on. Changes made between BeginUpdate and EndUpdate reinstall the
// binding once. The binding ranks above the IDE's navigation binding in the IDE's list of
// editor enhancements, or binds no keys at all (TemporaryDisabled).
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/ToolsAPI/KeyboardServices.h"
#include "Platform/Vcl/Menus.h"
#include "Platform/Windows/Registry.h"
#include "ToolsApi/Kyx.ToolsApiHelper.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

namespace kyx {

class TActionList;
class TCustomAction;
class TStrings;

// The command action list the keymap follows (published by the command data module); nullptr
// when none is published.
TActionList* KyxActionList();
void SetKyxActionList(TActionList* List);

// The first action of List named Name (without regard to case); nullptr when there is none.
TCustomAction* GetActionByName(TActionList* List, const QString& Name);
// Adds to Target the names of the actions of Category (without regard to case), in list order.
void ListActionNames(TActionList* List, const QString& Category, TStrings* Target);

// One command of the keymap.
class TKyxActionData {
public:
  explicit TKyxActionData(QString Name) : FName(std::move(Name)) {}

  const QString& Name() const { return FName; }
  TShortCut DefaultShortcut() const { return FDefaultShortcut; }
  void SetDefaultShortcut(TShortCut Value) { FDefaultShortcut = Value; }
  bool IsGlobal() const { return FIsGlobal; }
  void SetIsGlobal(bool Value) { FIsGlobal = Value; }
  // No stored value was found for the command when the keymap was loaded.
  bool IsNew() const { return FIsNew; }
  void SetIsNew(bool Value) { FIsNew = Value; }
  TShortCut Shortcut() const { return FShortcut; }
  // A different value is given to the action as well.
  void SetShortcut(TShortCut Value);

  // The action of that name in KyxActionList; nullptr when missing.
  TCustomAction* Action() const;
  // The action's caption; the name when the action is missing.
  QString Caption() const;
  QString ShortcutText() const;

private:
  QString FName;
  TShortCut FDefaultShortcut = 0;
  TShortCut FShortcut = 0;
  bool FIsGlobal = false;
  bool FIsNew = false;
};

class TKyxKeyBindings;

// The add-in's partial keyboard binding, "Kyx.Quillion". Made with
// TCommonNotifier::Create<TKyxBindingHandler>(keymap), which registers it with the IDE's keyboard
// services after the priority check; Unregister (also on destruction) removes it.
class TKyxBindingHandler : public TCommonNotifier {
public:
  explicit TKyxBindingHandler(TKyxKeyBindings* KeyBindings) : FKeyBindings(KeyBindings) {}
  ~TKyxBindingHandler() override;

  static const QString BindingName;  // "Kyx.Quillion"
  static const QString DisplayName;  // "Kyx Quillion"

  TKyxKeyBindings* KeyBindings() const { return FKeyBindings; }
  // What the IDE calls to learn the binding's keys.
  void BindKeyboard(const std::shared_ptr<ota::IOTAKeyBindingServices>& BindingServices);

protected:
  std::int32_t DoRegister() override;
  void DoUnregister(std::int32_t ID) override;

private:
  class TBinding;
  TKyxKeyBindings* FKeyBindings;
  std::shared_ptr<TBinding> FBinding;
};

// The binding's rank among the IDE's editor enhancements, in the IDE's registry key
// "<IDE key>\Editor\Options\Known Editor Enhancements".
class TKeyBindingsRegistry : public TRegistry {
public:
  explicit TKeyBindingsRegistry(QString SubKey);
  // "<IDE key>\Editor\Options\Known Editor Enhancements".
  static QString BaseKey();
  // The "Priority" of binding Name; -1 when its key or the value is missing.
  int GetPriority(const QString& Name);
  // Gives the binding a priority one above the highest there (0 when none) and "Enabled" =
  // "1" when it has none yet. Nothing when the base key does not exist.
  void CheckNewPriority();
  // True when the binding ranks above the IDE's navigation binding, after CheckNewPriority.
  static bool Check(const QString& BindingName);

  static const QString NavigationBinding;  // "Castalia.Bindings.NavTools"

private:
  QString FSubKey;
};

// Listens to keymap changes while it lives.
class TKyxKeyBindingsObserver : public QObject {
public:
  explicit TKyxKeyBindingsObserver(QObject* Owner = nullptr);
  ~TKyxKeyBindingsObserver() override;
  TNotifyEvent OnChange;
};

// Tells every observer of a keymap change.
class TKyxKeyBindingsMulticaster {
public:
  void Add(TKyxKeyBindingsObserver* Observer);
  void Remove(TKyxKeyBindingsObserver* Observer);
  void Notify();

private:
  std::vector<TKyxKeyBindingsObserver*> FObservers;
};

// The multicaster; nullptr outside KeyBindingsStartUp .. KeyBindingsShutDown.
TKyxKeyBindingsMulticaster* KeyBindingsMulticaster();

class TKyxKeyBindings {
public:
  // Fills the keymap from the actions of category "Kyx" of KyxActionList and loads the stored
  // shortcuts.
  TKyxKeyBindings();
  // Removes the IDE binding and saves.
  ~TKyxKeyBindings();
  TKyxKeyBindings(const TKyxKeyBindings&) = delete;
  TKyxKeyBindings& operator=(const TKyxKeyBindings&) = delete;

  int Count() const { return int(FActions.size()); }
  TKyxActionData* ActionData(int Index) const;
  TCustomAction* ActionObject(int Index) const;
  TShortCut ActionShortCut(int Index) const;
  TShortCut DefaultShortcut(int Index) const;
  bool HasNewActions() const;
  QString ActionName(int Index) const;
  int FindAction(const QString& Name) const;
  bool ContainsAction(const QString& Name) const { return FindAction(Name) >= 0; }

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  const QString& DblClickAction() const { return FDblClickAction; }
  void SetDblClickAction(const QString& Value);
  bool TemporaryDisabled() const { return FTemporaryDisabled; }
  void SetTemporaryDisabled(bool Value) { FTemporaryDisabled = Value; }
  TKyxBindingHandler* Handler() const { return FHandler.get(); }
  bool Modified() const { return FModified; }
  // Whether the destructor saves (True unless the settings must stay as stored).
  bool SaveOnDestroy() const { return FSaveOnDestroy; }
  void SetSaveOnDestroy(bool Value) { FSaveOnDestroy = Value; }
  int UpdateCnt() const { return FUpdateCnt; }

  // Installs the IDE binding when enabled.
  void InitBindings();
  void BeginUpdate();
  void EndUpdate();
  // Applies a change now, or at the end of the batch.
  void Change();

  // The default table: an action not in the keymap is an assertion failure.
  void DefineDefault(TCustomAction* Action, TShortCut ShortCut);
  void DefineGlobalAction(TCustomAction* Action);
  void ApplyDefaultShortcut(int Index);
  void SetActionShortCut(int Index, TShortCut ShortCut);
  // The shortcut while the keymap is enabled, else 0.
  TShortCut ActiveMenuShortcut(int Index) const;
  bool IsGlobalAction(TCustomAction* Action) const;

  // Runs the command while the IDE editor has the focus; True when it ran (or raised).
  bool InvokeAction(int Index);
  bool InvokeDblClickAction();

  // Writes every command, "Enabled" and "DblClickAction" to the current key.
  void DoSaveBindings();
  // Adds the keys to the IDE binding (the handler's BindKeyboard).
  void BindKeys(const std::shared_ptr<ota::IOTAKeyBindingServices>& BindingServices);

  // The registry keys: the current one and the two read when it is missing.
  static QString CurrentKey();
  static QString FallbackKey();
  static QString OldKey();

private:
  int CheckedIndex(TCustomAction* Action) const;
  void ApplyChange();
  void InstallBinding();
  void RemoveBinding();
  void Load();

  std::vector<std::unique_ptr<TKyxActionData>> FActions;
  QString FDblClickAction;
  std::shared_ptr<TKyxBindingHandler> FHandler;
  int FUpdateCnt = 0;
  bool FEnabled = true;
  bool FModified = false;
  bool FTemporaryDisabled = false;
  bool FSaveOnDestroy = true;
};

// The keymap, created on first use.
TKyxKeyBindings* KyxKeyBindings();
// Whether the keymap exists now (without creating it).
bool KyxKeyBindingsExists();
void InstallKyxKeyBindings();
void RemoveKyxKeyBindings();
// Removes the keymap and its IDE binding without saving (a start-up that failed, or settings
// that did not load, must leave the stored keymap as it is).
void DiscardKyxKeyBindings();
// Saves the keymap when it exists.
void SaveBindings();

// Start-up and shut-down of the unit: the multicaster; the shut-down frees the keymap too.
void KeyBindingsStartUp();
void KeyBindingsShutDown();

}  // namespace kyx
