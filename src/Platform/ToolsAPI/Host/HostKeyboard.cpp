/*
 * Ranks the keyboard bindings and carries a pressed key through them to the edit control's own
 * keys and at last to typing. Registration stores an entry and has the binding fill in its keys
 * through a short-lived services object; a dispatch then walks the live entries by priority.
 * Entries refer to each other by their position in one vector, so a removed one is emptied and
 * marked dead, not erased. The methods that call into bindings do nothing without the host core,
 * which is held weakly.
 */
#include "Platform/ToolsAPI/Host/HostKeyboard.h"

#include "Platform/ToolsAPI/Host/HostEditorKeys.h"
#include "Platform/ToolsAPI/Host/HostModule.h"
#include "Platform/Windows/Registry.h"

#include <QApplication>
#include <QKeySequence>
#include <QWidget>

#include <algorithm>

namespace kyx::ota::host {

namespace {

// The binding services handed to one BindKeyboard call.
class THostKeyBindingServices final : public IOTAKeyBindingServices {
 public:
  THostKeyBindingServices(THostKeyboard& Keyboard, std::size_t Index) : FKeyboard(Keyboard), FIndex(Index) {}
  void* QueryInterface(const char* Id) override {
    return SameInterfaceId(Id, IOTAKeyBindingServices::IID) || SameInterfaceId(Id, IInterface::IID)
               ? static_cast<IOTAKeyBindingServices*>(this)
               : nullptr;
  }
  bool AddKeyBinding(const QList<TOTAShortCut>& Keys, const TKeyBindingProc& Proc, void* Context, std::int32_t Flags,
                     const QString& Keyboard, const QString& MenuItemName) override {
    // Used after its BindKeyboard call returned, it no longer binds anything.
    if (FDone) return false;
    return FKeyboard.AddKeyBinding(FIndex, {Keys, Proc, Context, Flags, Keyboard, MenuItemName});
  }
  // The binding may keep its shared pointer to these services; once this is set, AddKeyBinding
  // returns before it touches the keyboard reference.
  void Done() { FDone = true; }

 private:
  THostKeyboard& FKeyboard;
  std::size_t FIndex;
  bool FDone = false;
};

// What a key procedure is given: the buffer that was on top when the dispatch began, null with no
// module open, and the Context pointer its binding passed to AddKeyBinding, handed back as it
// came.
class THostKeyContext final : public IOTAKeyContext {
 public:
  THostKeyContext(std::shared_ptr<IOTAEditBuffer> Buffer, void* Context) : FBuffer(std::move(Buffer)), FContext(Context) {}
  void* QueryInterface(const char* Id) override {
    return SameInterfaceId(Id, IOTAKeyContext::IID) || SameInterfaceId(Id, IInterface::IID) ? static_cast<IOTAKeyContext*>(this) : nullptr;
  }
  std::shared_ptr<IOTAEditBuffer> EditBuffer() override { return FBuffer; }
  void* Context() override { return FContext; }

 private:
  std::shared_ptr<IOTAEditBuffer> FBuffer;
  void* FContext;
};

// Splits the combined code into key and modifiers; the portable form does not depend on the
// language, so journal lines read the same everywhere ("Ctrl+Alt+Up").
QString KeyText(TOTAShortCut Key) {
  return QKeySequence(QKeyCombination::fromCombined(Key)).toString(QKeySequence::PortableText);
}

const char* ResultName(TKeyBindingResult Result) {
  switch (Result) {
    case krHandled: return "krHandled";
    case krNextProc: return "krNextProc";
    default: return "krUnhandled";
  }
}

}  // namespace

THostKeyboard::~THostKeyboard() = default;

// Answers the entry's position as the handle for RemoveKeyboardBinding, or -1 when nothing was
// registered. The name is asked for once, here, and later finds the binding's priority in the
// registry.
std::int32_t THostKeyboard::AddKeyboardBinding(const std::shared_ptr<IOTAKeyboardBinding>& Binding) {
  const auto Core = FCore.lock();
  if (!Core) return -1;
  if (!Binding) {
    Core->Fail(QStringLiteral("AddKeyboardBinding without a binding"));
    return -1;
  }
  TEntry Entry;
  Entry.Binding = Binding;
  Core->Deliver(QStringLiteral("GetName"), [&] { Entry.Name = Binding->GetName(); });
  // The entry must be in the list before Bind runs, because AddKeyBinding stores the keys by
  // index.
  FEntries.push_back(std::move(Entry));
  Core->Count(QStringLiteral("registrations"));
  // Taken before Bind, since BindKeyboard may register a further binding and move the end of the
  // list.
  const std::size_t Index = FEntries.size() - 1;
  Bind(Index);
  return static_cast<std::int32_t>(Index);
}

void THostKeyboard::RemoveKeyboardBinding(std::int32_t Index) {
  const auto Core = FCore.lock();
  if (!Core) return;
  // A null Binding marks the host's own entries and those removed before, so removing the same
  // index twice fails the second time.
  if (Index < 0 || static_cast<std::size_t>(Index) >= FEntries.size() || !FEntries[static_cast<std::size_t>(Index)].Binding) {
    Core->Fail(QStringLiteral("RemoveKeyboardBinding of the unknown index %1").arg(Index));
    return;
  }
  TEntry& Entry = FEntries[static_cast<std::size_t>(Index)];
  // The emptied entry stays in its place, which keeps the indexes handed out for the others valid.
  Entry.Live = false;
  Entry.Keys.clear();
  // Released at once (a procedure of it may be running: the entry keeps nothing of it).
  auto Released = std::move(Entry.Binding);
  Entry.Binding.reset();
}

bool THostKeyboard::DesignerKeyDown(std::int32_t Key, std::int32_t KeyData) {
  if (!FDesignerActive) return false;
  // The key data is padded to eight hex digits: 1 gives "0x00000001".
  const QString Entry = QStringLiteral("%1 0x%2").arg(KeyText(Key)).arg(KeyData, 8, 16, QLatin1Char('0'));
  FDesignerKeys << Entry;
  if (const auto Core = FCore.lock()) Core->Journal << QStringLiteral("Designer key %1").arg(Entry);
  return true;
}

// Only records the key; it does not go through Dispatch, so no binding sees it.
void THostKeyboard::SendKey(TOTAShortCut Key) {
  FSentKeys << KeyText(Key);
  if (const auto Core = FCore.lock()) Core->Journal << QStringLiteral("Platform SendKey %1").arg(KeyText(Key));
}

// The entry has no Binding object, so Bind, ReorderBindings and Leftovers pass over it, yet it is
// ranked and dispatched like the others. Keys is stored unchecked and must hold at least one key,
// as Dispatch reads its first.
void THostKeyboard::AddHostBinding(const QString& Name, const QList<TOTAShortCut>& Keys, const TKeyBindingProc& Proc) {
  TEntry Entry;
  Entry.Name = Name;
  Entry.HostOwn = true;
  Entry.Keys.push_back({Keys, Proc, nullptr, 0, QString(), QString()});
  FEntries.push_back(std::move(Entry));
}

void THostKeyboard::Bind(std::size_t Index) {
  const auto Core = FCore.lock();
  if (!Core || !FEntries[Index].Binding) return;
  // A copy of the pointer keeps the binding alive if it removes itself during BindKeyboard.
  const auto Binding = FEntries[Index].Binding;
  // Without this, each reordering would add the same keys once more and run their procedures
  // repeatedly.
  FEntries[Index].Keys.clear();
  ++FEntries[Index].BindCount;
  const auto Services = std::make_shared<THostKeyBindingServices>(*this, Index);
  Core->Deliver(QStringLiteral("BindKeyboard"), [&] { Binding->BindKeyboard(Services); });
  Services->Done();
}

void THostKeyboard::ReorderBindings() {
  // The size is read on each pass, as a BindKeyboard call may add entries.
  for (std::size_t I = 0; I < FEntries.size(); ++I)
    if (FEntries[I].Binding) Bind(I);
}

bool THostKeyboard::AddKeyBinding(std::size_t Index, TBoundKey Key) {
  const auto Core = FCore.lock();
  // An entry is no longer live when its binding was removed during its own BindKeyboard call; keys
  // added after that are refused.
  if (!Core || Index >= FEntries.size() || !FEntries[Index].Live) return false;
  if (Key.Keys.isEmpty() || !Key.Proc) {
    Core->Fail(QStringLiteral("AddKeyBinding without keys or procedure"));
    return false;
  }
  FEntries[Index].Keys.push_back(std::move(Key));
  return true;
}

std::int32_t THostKeyboard::BindCount(const QString& Name) const {
  for (const TEntry& Entry : FEntries)
    if (Entry.Live && Entry.Name == Name) return Entry.BindCount;
  return 0;
}

// Reads the priorities afresh for each key, so a changed registry value counts from the next key
// on. With entries 0 (no priority), 1 (priority 5) and 2 (priority 10) the order is 2, 1, 0.
std::vector<std::size_t> THostKeyboard::DispatchOrder() const {
  struct TRanked {
    std::size_t Index;
    bool HasPriority;
    std::int32_t Priority;
  };
  std::vector<TRanked> Ranked;
  TRegistry Registry;
  for (std::size_t I = 0; I < FEntries.size(); ++I) {
    if (!FEntries[I].Live) continue;
    TRanked Item{I, false, 0};
    try {
      if (Registry.OpenKeyReadOnly(QStringLiteral("\\%1\\Editor\\Options\\Known Editor Enhancements\\%2").arg(FBaseKey, FEntries[I].Name)) &&
          Registry.ValueExists(QStringLiteral("Priority"))) {
        Item.HasPriority = true;
        Item.Priority = Registry.ReadInteger(QStringLiteral("Priority"));
      }
      Registry.CloseKey();
    } catch (const std::exception&) {
      // An unreadable store: the binding has no priority.
    }
    Ranked.push_back(Item);
  }
  // The sort has to be stable: equal priorities, and entries without one, compare as equal and so
  // keep their registration order.
  std::stable_sort(Ranked.begin(), Ranked.end(), [](const TRanked& A, const TRanked& B) {
    if (A.HasPriority != B.HasPriority) return A.HasPriority;
    return A.HasPriority && A.Priority > B.Priority;
  });
  std::vector<std::size_t> Order;
  for (const TRanked& Item : Ranked) Order.push_back(Item.Index);
  return Order;
}

TKeyDispatch THostKeyboard::Dispatch(TOTAShortCut Key, const QString& Text) {
  const auto Core = FCore.lock();
  if (!Core || Core->ShutDown) return TKeyDispatch::Ignored;
  Core->Count(QStringLiteral("keys"));
  // A key starts a command of its own: its changes never join those made before it.
  Core->EndUndoGroup();
  // Tested after the undo group was closed, so a key outside an editor ends the group too.
  if (!InheritsIDEClass(QApplication::focusWidget(), QStringLiteral("TEditControl"))) {
    Core->Journal << QStringLiteral("Key %1 not in an editor").arg(KeyText(Key));
    return TKeyDispatch::NotFocused;
  }
  // Held for the whole dispatch: the editor key or the typing below goes to this buffer even when
  // a procedure opens or closes a module.
  const std::shared_ptr<THostBuffer> Buffer = Core->Modules.empty() ? nullptr : Core->Modules.back()->Buffer();
  const auto Modifiers = QKeyCombination::fromCombined(Key).keyboardModifiers();
  bool Handled = false;
  // A procedure may add or remove bindings: the order is taken once, each entry checked again.
  for (const std::size_t Index : DispatchOrder()) {
    if (Index >= FEntries.size() || !FEntries[Index].Live) continue;
    // A copy, because a procedure may remove its binding, which clears the list being walked.
    const auto Bound = FEntries[Index].Keys;
    const QString Name = FEntries[Index].Name;
    for (const TBoundKey& Item : Bound) {
      // Only the first key of a sequence is compared; the keys after it play no part in the
      // dispatch.
      if (Item.Keys.front() != Key) continue;
      // A procedure that leaves Result alone counts as not having handled the key.
      TKeyBindingResult Result = krUnhandled;
      const auto Context = std::make_shared<THostKeyContext>(Buffer, Item.Context);
      // From here KeysDown and IsKeyDown answer with this key, not the driver's. For Ctrl+Shift+Up
      // they report Ctrl and Shift as modifiers and Up as the key.
      FDispatching = true;
      FDispatchKeys = Modifiers;
      FDispatchKey = QKeyCombination::fromCombined(Key).key();
      Core->Deliver(QStringLiteral("a key binding"), [&] { Item.Proc(Context, Key, Result); });
      FDispatching = false;
      Core->Journal << QStringLiteral("Key %1 %2 %3").arg(KeyText(Key), Name, QLatin1String(ResultName(Result)));
      if (Result == krHandled) return TKeyDispatch::Handled;
      // The key goes on to further procedures, but neither an editor key nor typing may follow any
      // more.
      if (Result == krNextProc) Handled = true;
    }
  }
  if (Handled) return TKeyDispatch::Handled;
  if (Buffer && RunEditorKey(*Core, *Buffer, Key)) return TKeyDispatch::EditorKey;
  // Shift is allowed, since it is part of typing a capital; Ctrl+A is not printable even though
  // its text is "a".
  const bool Printable = !Text.isEmpty() && Text.front().isPrint() && !(Modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  // The buffer is asked last, so a key that types nothing never raises the question whether it is
  // writable.
  if (!Printable || !Buffer || !Buffer->Writable(*Core, "typing")) return TKeyDispatch::Ignored;
  // With the IDE's undo grouping, typing without a pause is one undo step per word.
  Buffer->SetTyping(Core->UndoGrouping);
  TypeAtCursor(*Core, *Buffer, Text.toStdString());
  Buffer->SetTyping(false);
  KeepCursorVisible(*Core, *Buffer);
  Core->Journal << QStringLiteral("Key %1 typed").arg(KeyText(Key));
  return TKeyDispatch::Typed;
}

// Priorities don't matter here, as one match is enough. True does not promise that the key will be
// handled: the procedure may still decline it in Dispatch.
bool THostKeyboard::TakesKey(TOTAShortCut Key, const QString& Text) const {
  for (const TEntry& Entry : FEntries)
    if (Entry.Live)
      for (const TBoundKey& Item : Entry.Keys)
        if (!Item.Keys.isEmpty() && Item.Keys.front() == Key) return true;
  if (IsEditorKey(Key)) return true;
  const auto Modifiers = QKeyCombination::fromCombined(Key).keyboardModifiers();
  return !Text.isEmpty() && Text.front().isPrint() && !(Modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

TKeyDispatch THostKeyboard::PressKey(TOTAShortCut Key) {
  const QKeyCombination Combination = QKeyCombination::fromCombined(Key);
  const int Code = static_cast<int>(Combination.key());
  QString Text;
  // In this range Qt's key codes equal the ASCII codes, and letters have the code of their
  // capital. Key_A (65) gives "a", with Shift "A"; arrows and Enter lie outside and give no text.
  // Shift changes letters only, so Shift+1 still gives "1".
  if (Code >= Qt::Key_Space && Code <= Qt::Key_AsciiTilde) {
    Text = QString(QChar(Code));
    if (Code >= Qt::Key_A && Code <= Qt::Key_Z && !(Combination.keyboardModifiers() & Qt::ShiftModifier)) Text = Text.toLower();
  }
  return Dispatch(Key, Text);
}

// The number shown is the index AddKeyboardBinding returned.
QStringList THostKeyboard::Leftovers() const {
  QStringList Result;
  for (std::size_t I = 0; I < FEntries.size(); ++I)
    if (FEntries[I].Binding) Result << QStringLiteral("keyboard binding %1 (%2)").arg(I).arg(FEntries[I].Name);
  return Result;
}

void THostKeyboard::ShutDown() {
  const auto Core = FCore.lock();
  std::vector<std::shared_ptr<IOTAKeyboardBinding>> Bindings;
  // All entries are emptied before the first Destroyed call, so whatever a binding does there, no
  // key reaches a binding any more. Without the core the bindings are released untold.
  for (TEntry& Entry : FEntries) {
    if (Entry.Binding) Bindings.push_back(std::move(Entry.Binding));
    Entry.Binding.reset();
    Entry.Live = false;
    Entry.Keys.clear();
  }
  for (const auto& Binding : Bindings) {
    if (Core) Core->Deliver(QStringLiteral("Destroyed"), [&] { Binding->Destroyed(); });
  }
}

}  // namespace kyx::ota::host
