// The IDE's keyboard bindings, the edit windows' parts and the host's system interface.
//
// A shortcut is a Qt key combination (QKeyCombination::toCombined(): the key and its modifier
// bits). The IDE asks a partial binding for its keys with BindKeyboard when it is added and
// again whenever the IDE reorders the bindings; a key pressed in an editor goes to the bound
// procedures, those of higher priority first, until one handles it.
#pragma once

#include "Platform/ToolsAPI/NTAServices.h"

#include <QList>

class QFont;
class QPoint;

namespace kyx::ota {

using TOTAShortCut = std::int32_t;

enum TKeyBindingResult : std::int32_t { krUnhandled = 0, krHandled = 1, krNextProc = 2 };
enum TBindingType : std::int32_t { btComplete = 0, btPartial = 1 };
// Flags of AddKeyBinding.
enum TKeyBindingFlags : std::int32_t { kfImplicitShift = 1, kfImplicitModifier = 2, kfImplicitKeypad = 4 };

// What a bound procedure is told: the buffer of the editor that has the focus.
class IOTAKeyContext : public IInterface {
 public:
  static constexpr const char* IID = "IOTAKeyContext";
  virtual std::shared_ptr<IOTAEditBuffer> EditBuffer() = 0;
  // The context pointer given to AddKeyBinding.
  virtual void* Context() = 0;
};

using TKeyBindingProc =
    std::function<void(const std::shared_ptr<IOTAKeyContext>& Context, TOTAShortCut KeyCode, TKeyBindingResult& BindingResult)>;

// Given to BindKeyboard: records the binding's keys.
class IOTAKeyBindingServices : public IInterface {
 public:
  static constexpr const char* IID = "IOTAKeyBindingServices";
  // Binds the key sequence Keys (one key for now) to Proc; false when refused.
  virtual bool AddKeyBinding(const QList<TOTAShortCut>& Keys, const TKeyBindingProc& Proc, void* Context, std::int32_t Flags = 0,
                             const QString& Keyboard = {}, const QString& MenuItemName = {}) = 0;
};

// A keyboard binding the add-in registers.
class IOTAKeyboardBinding : public IOTANotifier {
 public:
  static constexpr const char* IID = "IOTAKeyboardBinding";
  virtual TBindingType GetBindingType() = 0;
  virtual QString GetDisplayName() = 0;
  // The name under "Known Editor Enhancements" that holds the binding's "Priority".
  virtual QString GetName() = 0;
  virtual void BindKeyboard(const std::shared_ptr<IOTAKeyBindingServices>& BindingServices) = 0;
};

class IOTAKeyboardServices : public IInterface {
 public:
  static constexpr const char* IID = "IOTAKeyboardServices";
  // Registers Binding and asks it for its keys at once; answers its index (from 0), -1 when
  // refused.
  virtual std::int32_t AddKeyboardBinding(const std::shared_ptr<IOTAKeyboardBinding>& Binding) = 0;
  virtual void RemoveKeyboardBinding(std::int32_t Index) = 0;
};

// An edit window's parts the add-in reaches: the edit control's caret and font, the sync edit
// button. Found with qobject_cast on the edit control ("TEditControl").
class IKyxEditControl {
 public:
  virtual ~IKyxEditControl();
  // The caret's top left corner in the control's coordinates.
  virtual QPoint CaretPosition() const = 0;
  virtual QFont EditorFont() const = 0;
};

// A pop-up menu of the IDE ("EditorLocalMenu"): its single-handler OnPopup, run each time the
// menu is about to show.
class IKyxPopupMenu {
 public:
  virtual ~IKyxPopupMenu();
  virtual TOTANotifyEvent OnPopup() const = 0;
  virtual void SetOnPopup(TOTANotifyEvent Handler) = 0;
};

// The edit window's search box ("SearchTextBox", a combo box holding the search history): its
// single-handler events. OnDropDown runs before the list drops down, OnCloseUp after it closed,
// OnEnter when the box takes the focus. Found with qobject_cast on the combo box.
class IKyxSearchBox {
 public:
  virtual ~IKyxSearchBox();
  virtual TOTANotifyEvent OnDropDown() const = 0;
  virtual void SetOnDropDown(TOTANotifyEvent Handler) = 0;
  virtual TOTANotifyEvent OnCloseUp() const = 0;
  virtual void SetOnCloseUp(TOTANotifyEvent Handler) = 0;
  virtual TOTANotifyEvent OnEnter() const = 0;
  virtual void SetOnEnter(TOTANotifyEvent Handler) = 0;
};

// The edit windows: the one of a view.
class INTAEditWindowServices : public IInterface {
 public:
  static constexpr const char* IID = "INTAEditWindowServices";
  // The edit window ("TEditWindow") showing View; null when none shows it.
  virtual QWidget* EditWindowOf(const std::shared_ptr<IOTAEditView>& View) = 0;
};

// What the add-in would ask the system, answered by the host.
class IKyxHostPlatform : public IInterface {
 public:
  static constexpr const char* IID = "IKyxHostPlatform";
  // The modifier keys down: during a key's dispatch its modifiers, else what a driver set.
  virtual Qt::KeyboardModifiers KeysDown() = 0;
  // Whether Key (a key code without modifier bits) is down: during a key's dispatch that key,
  // else what a driver set (none by default).
  virtual bool IsKeyDown(std::int32_t Key) = 0;
  // Hands a key-down message (the key's code and the message's key data) to the form designer
  // of the active control's form; False, with nothing sent, when that form has no designer.
  virtual bool DesignerKeyDown(std::int32_t Key, std::int32_t KeyData) = 0;
  // Synthetic input: recorded, never sent to the system.
  virtual void SendKey(TOTAShortCut Key) = 0;
  // The folder of the IDE's executable.
  virtual QString ExecutableFolder() = 0;
  // Whether a person uses the IDE: then the add-in may ask questions in dialogs, use the
  // system clipboard and open documents; otherwise questions take their default answers.
  virtual bool Interactive() = 0;
};

}  // namespace kyx::ota

Q_DECLARE_INTERFACE(kyx::ota::IKyxEditControl, "kyx.ota.IKyxEditControl")
Q_DECLARE_INTERFACE(kyx::ota::IKyxPopupMenu, "kyx.ota.IKyxPopupMenu")
Q_DECLARE_INTERFACE(kyx::ota::IKyxSearchBox, "kyx.ota.IKyxSearchBox")
