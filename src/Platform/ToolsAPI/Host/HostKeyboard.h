// The stand-in IDE's keyboard: the bindings the add-in registers and the host's own, and the
// one path every key of an editor takes (PressKey and the edit control's key events).
//
// Decisions of this host:
// - Partial bindings are asked by their "Priority" under "<base key>\Editor\Options\Known
//   Editor Enhancements\<name>" of the registry stand-in (higher first); those without one come
//   after, in registration order. Each binding's procedures for the key run in the order it
//   added them. krHandled ends the dispatch, krUnhandled and krNextProc go on to the next
//   procedure (krNextProc counts the key as handled). When nothing handled it, one of the edit
//   control's own keys (moves, Enter, Backspace, clipboard: HostEditorKeys.h) runs in the top
//   buffer, a printable key without Ctrl or Alt is typed at its cursor (over a shown block) as
//   one undo step; any other key does nothing.
// - Keys reach the bindings only while an edit control has the focus.
// - During a dispatch the host platform reports the key's modifiers as down; otherwise what a
//   driver set (none by default).
#pragma once

#include "Platform/ToolsAPI/KeyboardServices.h"

#include <vector>

namespace kyx::ota::host {

struct THostCore;

// How a key's dispatch ended: not in an editor, handled by a binding, typed, run as one of
// the edit control's own keys (HostEditorKeys.h), or left alone.
enum class TKeyDispatch { NotFocused, Handled, Typed, EditorKey, Ignored };

class THostKeyboard {
 public:
  explicit THostKeyboard(const std::shared_ptr<THostCore>& Core) : FCore(Core) {}
  ~THostKeyboard();

  // Services side.
  std::int32_t AddKeyboardBinding(const std::shared_ptr<IOTAKeyboardBinding>& Binding);
  void RemoveKeyboardBinding(std::int32_t Index);
  Qt::KeyboardModifiers KeysDown() const { return FDispatching ? FDispatchKeys : FDriverKeys; }
  void SendKey(TOTAShortCut Key);
  QString ExecutableFolder() const { return FExecutableFolder; }
  bool Interactive() const { return FInteractive; }

  // Drivers.
  // A partial binding of the host's own (not a leftover); its procedure handles Keys.
  void AddHostBinding(const QString& Name, const QList<TOTAShortCut>& Keys, const TKeyBindingProc& Proc);
  // The IDE reorders the bindings: each is asked for its keys again.
  void ReorderBindings();
  // A key pressed (Text: what it types, "" for none); the edit control's key events come here.
  TKeyDispatch Dispatch(TOTAShortCut Key, const QString& Text);
  // A key pressed in the focused window, its text derived from the key.
  TKeyDispatch PressKey(TOTAShortCut Key);
  // Whether a key of an edit control takes the host's key path rather than a shortcut of the
  // window: a binding has it as its first key, or it types Text.
  bool TakesKey(TOTAShortCut Key, const QString& Text) const;
  void SetKeysDown(Qt::KeyboardModifiers Keys) { FDriverKeys = Keys; }
  void SetExecutableFolder(const QString& Folder) { FExecutableFolder = Folder; }
  // Whether a person uses the host (a window program); tests leave it off.
  void SetInteractive(bool Value) { FInteractive = Value; }
  // The registry key under which the IDE keeps its settings ("Software\...\BDS\23.0").
  void SetBaseRegistryKey(const QString& Key) { FBaseKey = Key; }
  const QString& BaseRegistryKey() const { return FBaseKey; }
  // Synthetic keys sent, as text ("Ctrl+Alt+Up").
  QStringList SentKeys() const { return FSentKeys; }
  // Each binding's name and how many times it was asked for its keys, in registration order.
  std::int32_t BindCount(const QString& Name) const;

  // The key down besides the modifiers, and the form designer of the active form.
  bool IsKeyDown(std::int32_t Key) const { return Key != 0 && Key == (FDispatching ? FDispatchKey : FDriverKey); }
  // Driver: the key (a Qt key code, 0 for none) that counts as down outside a dispatch.
  void SetKeyDown(std::int32_t Key) { FDriverKey = Key; }
  // Driver: whether the active control's form is a form in the designer.
  void SetDesignerActive(bool Value) { FDesignerActive = Value; }
  // Services side: records the key ("Up 0x20000000") when the designer is active.
  bool DesignerKeyDown(std::int32_t Key, std::int32_t KeyData);
  // The keys handed to the designer, in order.
  QStringList DesignerKeys() const { return FDesignerKeys; }

  QStringList Leftovers() const;
  // Destroyed to each binding still registered, then release.
  void ShutDown();

  // One procedure bound to a key.
  struct TBoundKey {
    QList<TOTAShortCut> Keys;
    TKeyBindingProc Proc;
    void* Context = nullptr;
    std::int32_t Flags = 0;
    QString Keyboard;
    QString MenuItemName;
  };
  // Records the keys of the binding at Index (from a BindKeyboard call).
  bool AddKeyBinding(std::size_t Index, TBoundKey Key);

 private:
  struct TEntry {
    std::shared_ptr<IOTAKeyboardBinding> Binding;  // null for the host's own and removed ones
    QString Name;
    bool HostOwn = false;
    bool Live = true;
    std::vector<TBoundKey> Keys;
    std::int32_t BindCount = 0;
  };
  void Bind(std::size_t Index);
  // The live entries in dispatch order.
  std::vector<std::size_t> DispatchOrder() const;

  std::weak_ptr<THostCore> FCore;
  std::vector<TEntry> FEntries;
  std::int32_t FDriverKey = 0;
  std::int32_t FDispatchKey = 0;
  bool FDesignerActive = false;
  QStringList FDesignerKeys;
  Qt::KeyboardModifiers FDriverKeys = Qt::NoModifier;
  Qt::KeyboardModifiers FDispatchKeys = Qt::NoModifier;
  bool FDispatching = false;
  QString FExecutableFolder;
  bool FInteractive = false;
  QString FBaseKey = QStringLiteral("Software\\Embarcadero\\BDS\\23.0");
  QStringList FSentKeys;
};

}  // namespace kyx::ota::host
