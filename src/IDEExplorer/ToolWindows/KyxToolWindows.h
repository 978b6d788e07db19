// The add-in's seven dockable tool windows and the convention of their registrars.
//
// Each tool window is a frame in an IDE dock form, hosted by a window object (a subclass of
// one TDockableFormPersistent<TFrame>). Its registrar is a class with the static operations
// RegisterDockableForm (makes the window object and registers it with the IDE),
// ShowDockableForm (shows the window, making its dock form when needed) and
// UnregisterDockableForm (takes the registration back and frees the window object). The window
// object lives in a variable of the registrar's unit, a TDockableFormRegistration; the
// decoration subsystem reaches a registrar through its row, a TDockableFormRegistrar.
#pragma once

#include "Platform/ToolsAPI/NTAServices.h"
#include "ToolsApi/Kyx.ToolsApiHelper.h"
#include "ToolsApi/OTAUtils.h"

#include <QString>
#include <QStringView>
#include <QWidget>

#include <array>
#include <memory>
#include <type_traits>
#include <utility>

namespace kyx {

// One tool window: its registrar's class name, the identifier under which the IDE keeps its
// desktop state, and its caption.
struct TKyxToolWindow {
  QStringView Registrar;
  QStringView Identifier;
  QStringView Caption;
};

// The seven windows, in the order the wizard registers them: explorer, source indexer, event
// handlers, live documentation, unit dependencies, module analyzer, multi file wizard. (The
// unit dependencies window shows its frame's caption once the frame exists.)
extern const std::array<TKyxToolWindow, 7> KyxToolWindows;

// The window of the registrar named Registrar; null for another name.
const TKyxToolWindow* FindKyxToolWindow(QStringView Registrar);

// What the decoration subsystem calls of one registrar, by the registrar's class name.
struct TDockableFormRegistrar {
  QStringView Name;
  void (*RegisterDockableForm)() = nullptr;
  void (*ShowDockableForm)() = nullptr;
  void (*UnregisterDockableForm)() = nullptr;
};

// The row of registrar class TRegistrar under Name.
template <class TRegistrar>
TDockableFormRegistrar DockableFormRegistrar(QStringView Name) {
  return {Name, &TRegistrar::RegisterDockableForm, &TRegistrar::ShowDockableForm, &TRegistrar::UnregisterDockableForm};
}

// A registrar's window object of class TWindow (made through Create, two phases). It stays
// trivially destructible: a static destructor run while the library is unloaded touches
// nothing of the host; the shut-down unregisters every window before that.
template <class TWindow>
class TDockableFormRegistration {
public:
  constexpr TDockableFormRegistration() = default;
  TDockableFormRegistration(const TDockableFormRegistration&) = delete;
  TDockableFormRegistration& operator=(const TDockableFormRegistration&) = delete;

  // The window object; null while not registered.
  TWindow* Window() const { return FWindow; }

  // Makes the window object and registers it with the IDE. A window registered already stays
  // as it is. When making or registering fails, the made object is freed again and the
  // exception goes on.
  void Register() {
    if (FWindow != nullptr) return;
    std::unique_ptr<TWindow> Window = TThemeNotifierPersistent::Create<TWindow>();
    TNotifierPersistent::GetNTAServices()->RegisterDockableForm(Window->AsDockableForm());
    FWindow = Window.release();
  }

  // Shows the window, making its dock form when there is none; nothing while not registered.
  // A dock form the IDE made hidden comes up: showing means visible.
  void Show() {
    if (FWindow == nullptr) return;
    FWindow->Show();
    if (auto* Dock = qobject_cast<ota::IKyxDockForm*>(FWindow->Form()); Dock != nullptr && !FWindow->Form()->isVisible())
      Dock->ShowForm();
  }

  // Takes the registration back (the IDE destroys the window's dock form with its frame) and
  // frees the window object; nothing while not registered. With the IDE's services gone the
  // object is only freed.
  void Unregister() {
    const std::unique_ptr<TWindow> Window(std::exchange(FWindow, nullptr));
    if (!Window) return;
    if (const auto Services = IDEService<ota::INTAServices>()) Services->UnregisterDockableForm(Window->AsDockableForm());
  }

private:
  TWindow* FWindow = nullptr;  // owned
};

// The base of a registrar whose window object is of class TWindow: the three operations over
// the registration of the registrar's unit.
template <class TWindow>
class TKyxDockableFormRegistrar {
public:
  static void RegisterDockableForm() { FRegistration.Register(); }
  static void ShowDockableForm() { FRegistration.Show(); }
  static void UnregisterDockableForm() { FRegistration.Unregister(); }
  // The window object; null while not registered.
  static TWindow* Window() { return FRegistration.Window(); }

private:
  static_assert(std::is_trivially_destructible_v<TDockableFormRegistration<TWindow>>);
  static inline TDockableFormRegistration<TWindow> FRegistration;
};

}  // namespace kyx
