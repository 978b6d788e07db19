/*
 * Maps the commands of the published action list to shortcuts, keeps that map in the registry and
 * gives the keys to the IDE editor. The keymap is built from the action list, so the list must be
 * published and filled first. Changes pass through Change and ApplyChange, which replace the
 * registered binding and then tell the observers. Registering ranks the binding in the IDE's
 * registry; the IDE then asks for the keys through TBinding, BindKeyboard and BindKeys. A pressed
 * key comes back as a keymap index and ends in InvokeAction. KeyBindingsStartUp has to run before
 * observers are made, since they attach themselves in their constructor.
 */
#include "IDEExplorer/DelphiIDE/KyxKeyBindings.h"

#include "Common/KvEngineDefs.h"
#include "Common/Kyx.DelphiVersions.h"
#include "Common/RegUtils.h"
#include "IDEExplorer/DelphiIDE/Kyx.ShortCuts.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/Forms.h"
#include "ToolsApi/OTAUtils.h"

#include <algorithm>

namespace kyx {

namespace {

// A QPointer turns null when the list is destroyed, so later lookups find no list instead of a
// dangling pointer.
QPointer<TActionList> GActionList;
// Owned here: InstallKyxKeyBindings makes the object, RemoveKyxKeyBindings frees it. The key
// callback reads this global on each key press, so a key that arrives after removal stays
// unhandled.
TKyxKeyBindings* GKeyBindings = nullptr;
TKyxKeyBindingsMulticaster* GMulticaster = nullptr;

const QString KyxCategory = QStringLiteral("Kyx");
const QString DefaultDblClickAction = QStringLiteral("SyncJarnexExplorerAction");
const QString EnabledValue = QStringLiteral("Enabled");
// Name of the flag under OldKey only. Saving writes "Enabled" under CurrentKey, whichever key was
// read.
const QString OldEnabledValue = QStringLiteral("Enabled7");
const QString DblClickValue = QStringLiteral("DblClickAction");

// Reads a registry value; a registry error leaves Read undone.
template <class F>
void IgnoringRegistryErrors(F&& Read) {
  // Callers wrap single values, so one unreadable value does not stop the others from being read
  // or written. Exceptions of other types still pass through.
  try {
    Read();
  } catch (const ERegistryException&) {
  }
}

// A flag written as text: "True"/"1" or "False"/"0" (any case); Default for anything else.
bool ReadBoolText(const QString& Text, bool Default) {
  // " true " gives true and "0" gives false; "yes" or an empty text gives Default.
  const QString Value = Text.trimmed();
  if (Value.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 || Value == QStringLiteral("1")) return true;
  if (Value.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0 || Value == QStringLiteral("0")) return false;
  return Default;
}

}  // namespace

TActionList* KyxActionList() { return GActionList; }
void SetKyxActionList(TActionList* List) { GActionList = List; }

TCustomAction* GetActionByName(TActionList* List, const QString& Name) {
  if (List == nullptr) return nullptr;
  for (int i = 0; i < List->ActionCount(); ++i) {
    TCustomAction* Action = List->Actions(i);
    // The first name match ends the search: if that action is not a TAction, the cast makes the
    // result nullptr and later entries are not tried.
    if (Action->objectName().compare(Name, Qt::CaseInsensitive) == 0) return qobject_cast<TAction*>(Action);
  }
  return nullptr;
}

void ListActionNames(TActionList* List, const QString& Category, TStrings* Target) {
  if (List == nullptr || Target == nullptr) return;
  for (int i = 0; i < List->ActionCount(); ++i) {
    TCustomAction* Action = List->Actions(i);
    if (Action->Category().compare(Category, Qt::CaseInsensitive) == 0) Target->Add(Action->objectName());
  }
}

// --- TKyxActionData -----------------------------------------------------------------------------

void TKyxActionData::SetShortcut(TShortCut Value) {
  // An equal value returns before the action is touched. An entry still at 0 that is given 0
  // therefore leaves the action's own shortcut as it was.
  if (Value == FShortcut) return;
  FShortcut = Value;
  if (TCustomAction* A = Action()) A->SetShortCut(Value);
}

// Looked up by name on each call instead of keeping a pointer, so an action that has left the list
// gives nullptr here.
TCustomAction* TKyxActionData::Action() const { return GetActionByName(KyxActionList(), FName); }

QString TKyxActionData::Caption() const {
  const TCustomAction* A = Action();
  KYX_ASSERT_MSG(A != nullptr, QStringLiteral("Action not found: ") + FName);
  return A->Caption();
}

QString TKyxActionData::ShortcutText() const { return ShortcutToTextEx(FShortcut); }

// --- TKyxBindingHandler -------------------------------------------------------------------------

const QString TKyxBindingHandler::BindingName = QStringLiteral("Kyx.Quillion");
const QString TKyxBindingHandler::DisplayName = QStringLiteral("Kyx Quillion");

// What the IDE holds: forwards to the handler while it is registered.
class TKyxBindingHandler::TBinding final : public ota::IOTAKeyboardBinding {
public:
  // The handler is held by plain pointer because the IDE may keep this object longer than the
  // handler lives. Detach clears the pointer, and later calls from the IDE then do nothing.
  explicit TBinding(TKyxBindingHandler* Handler) : FHandler(Handler) {}
  void* QueryInterface(const char* Id) override {
    // The result travels as void*, so it must be cast to the interface type first; the caller gets
    // no pointer adjustment afterwards.
    if (ota::SameInterfaceId(Id, ota::IOTAKeyboardBinding::IID) || ota::SameInterfaceId(Id, ota::IOTANotifier::IID) ||
        ota::SameInterfaceId(Id, ota::IInterface::IID))
      return static_cast<ota::IOTAKeyboardBinding*>(this);
    return nullptr;
  }
  void AfterSave() override {}
  void BeforeSave() override {}
  void Destroyed() override {
    if (FHandler != nullptr) FHandler->Destroyed();
  }
  void Modified() override {}
  ota::TBindingType GetBindingType() override { return ota::btPartial; }
  QString GetDisplayName() override { return DisplayName; }
  QString GetName() override { return BindingName; }
  void BindKeyboard(const std::shared_ptr<ota::IOTAKeyBindingServices>& Services) override {
    if (FHandler != nullptr) FHandler->BindKeyboard(Services);
  }
  void Detach() { FHandler = nullptr; }

private:
  TKyxBindingHandler* FHandler;
};

// Done in this destructor because a virtual call from the base's destructor would no longer reach
// this class's DoUnregister.
TKyxBindingHandler::~TKyxBindingHandler() { Unregister(); }

std::int32_t TKyxBindingHandler::DoRegister() {
  // Ranks the binding first (a new one gets its priority), then the IDE asks for the keys.
  TKeyBindingsRegistry::Check(BindingName);
  const auto Keyboard = OTA::KeyboardServices();
  if (!Keyboard) return -1;
  FBinding = std::make_shared<TBinding>(this);
  const std::int32_t Index = Keyboard->AddKeyboardBinding(FBinding);
  // A refused binding is detached before it is dropped, in case another owner still holds it.
  if (Index < 0) {
    FBinding->Detach();
    FBinding.reset();
  }
  return Index;
}

void TKyxBindingHandler::DoUnregister(std::int32_t ID) {
  // Detached before the IDE is told, so calls made during the removal no longer reach this
  // handler.
  if (FBinding) FBinding->Detach();
  FBinding.reset();
  if (const auto Keyboard = OTA::KeyboardServices()) Keyboard->RemoveKeyboardBinding(ID);
}

void TKyxBindingHandler::BindKeyboard(const std::shared_ptr<ota::IOTAKeyBindingServices>& BindingServices) {
  if (FKeyBindings == nullptr) return;
  // The rank is checked again each time the IDE asks for keys, as the stored priorities can change
  // between two requests. When the rank is too low, BindKeys adds nothing.
  FKeyBindings->SetTemporaryDisabled(!TKeyBindingsRegistry::Check(BindingName));
  FKeyBindings->BindKeys(BindingServices);
}

// --- TKeyBindingsRegistry -----------------------------------------------------------------------

const QString TKeyBindingsRegistry::NavigationBinding = QStringLiteral("Castalia.Bindings.NavTools");

TKeyBindingsRegistry::TKeyBindingsRegistry(QString SubKey) : FSubKey(std::move(SubKey)) {}

QString TKeyBindingsRegistry::BaseKey() {
  return QStringLiteral("\\") + DelphiIDEKey(LocalDelphiIDEVersion()) + QStringLiteral("\\Editor\\Options\\Known Editor Enhancements");
}

int TKeyBindingsRegistry::GetPriority(const QString& Name) {
  // Stays -1 also when reading the value raises a registry error.
  int Result = -1;
  if (!OpenKeyReadOnly(BaseKey() + QStringLiteral("\\") + Name)) return Result;
  IgnoringRegistryErrors([&] {
    if (ValueExists(QStringLiteral("Priority"))) Result = ReadInteger(QStringLiteral("Priority"));
  });
  CloseKey();
  return Result;
}

void TKeyBindingsRegistry::CheckNewPriority() {
  if (!OpenKeyReadOnly(BaseKey())) return;
  TStringList Names;
  GetKeyNames(&Names);
  // Closed before the loop, because GetPriority opens and closes keys on this same object.
  CloseKey();
  int Highest = -1;
  for (int i = 0; i < Names.Count(); ++i) Highest = std::max(Highest, GetPriority(Names.Strings(i)));
  if (!OpenKey(BaseKey() + QStringLiteral("\\") + FSubKey, true)) return;
  // With priorities 0, 1 and 4 the new one is 5; with no entries Highest stays -1 and the new one
  // is 0.
  WriteInteger(QStringLiteral("Priority"), Highest + 1);
  WriteString(QStringLiteral("Enabled"), QStringLiteral("1"));
  CloseKey();
}

bool TKeyBindingsRegistry::Check(const QString& BindingName) {
  TKeyBindingsRegistry Registry(BindingName);
  const int Own = Registry.GetPriority(BindingName);
  // A binding without a priority is placed above the highest one, so no comparison with the
  // navigation binding is needed.
  if (Own < 0) {
    Registry.CheckNewPriority();
    return true;
  }
  // The comparison is strict: own 3 against 2 is true, 3 against 3 is false. A missing navigation
  // binding counts as -1 and loses to any stored priority from 0 up.
  return Registry.GetPriority(NavigationBinding) < Own;
}

// --- observers ----------------------------------------------------------------------------------

TKyxKeyBindingsObserver::TKyxKeyBindingsObserver(QObject* Owner) : QObject(Owner) {
  // Without a multicaster the observer is not attached, and a multicaster made later does not pick
  // it up by itself.
  if (GMulticaster != nullptr) GMulticaster->Add(this);
}

TKyxKeyBindingsObserver::~TKyxKeyBindingsObserver() {
  if (GMulticaster != nullptr) GMulticaster->Remove(this);
}

void TKyxKeyBindingsMulticaster::Add(TKyxKeyBindingsObserver* Observer) {
  // Adding an observer twice has no effect, so one Notify calls it once.
  if (std::find(FObservers.begin(), FObservers.end(), Observer) == FObservers.end()) FObservers.push_back(Observer);
}

void TKyxKeyBindingsMulticaster::Remove(TKyxKeyBindingsObserver* Observer) {
  FObservers.erase(std::remove(FObservers.begin(), FObservers.end(), Observer), FObservers.end());
}

void TKyxKeyBindingsMulticaster::Notify() {
  // An observer may go while it is told: walk a copy and skip the ones gone.
  const std::vector<TKyxKeyBindingsObserver*> Observers = FObservers;
  // An observer added during the walk is not in the copy and first hears of the next change.
  for (TKyxKeyBindingsObserver* Observer : Observers) {
    if (std::find(FObservers.begin(), FObservers.end(), Observer) == FObservers.end()) continue;
    if (Observer->OnChange) Observer->OnChange(nullptr);
  }
}

TKyxKeyBindingsMulticaster* KeyBindingsMulticaster() { return GMulticaster; }

// --- TKyxKeyBindings ----------------------------------------------------------------------------

QString TKyxKeyBindings::CurrentKey() {
  // Ends in the IDE's name, so each IDE has its own keymap; OldKey has no such part.
  return QStringLiteral("\\") + JarnexBaseRegistryKey(JarnexVersion) + QStringLiteral("\\KeyBindingsEx\\") + TToolsAPIUtils::IDEName();
}

QString TKyxKeyBindings::FallbackKey() {
  return QStringLiteral("\\") + JarnexBaseRegistryKey(JarnexVersion) + QStringLiteral("\\KeyBindings\\") + TToolsAPIUtils::IDEName();
}

QString TKyxKeyBindings::OldKey() { return QStringLiteral("\\") + JarnexBaseRegistryKey(JarnexVersion) + QStringLiteral("\\KeyBindingsEx"); }

TKyxKeyBindings::TKyxKeyBindings() {
  TActionList* List = KyxActionList();
  KYX_ASSERT(List != nullptr && List->ActionCount() > 0, "The command action list is empty");
  for (int i = 0; i < List->ActionCount(); ++i) {
    TCustomAction* Action = List->Actions(i);
    if (Action->Category().compare(KyxCategory, Qt::CaseInsensitive) == 0)
      FActions.push_back(std::make_unique<TKyxActionData>(Action->objectName()));
  }
  // Set before Load, which replaces it when a name is stored. The assertion below tests this
  // default, not the name loaded afterwards.
  FDblClickAction = DefaultDblClickAction;
  KYX_ASSERT(ContainsAction(FDblClickAction), "The double-click command is not in the keymap");
  Load();
}

TKyxKeyBindings::~TKyxKeyBindings() {
  // Keeps the count above zero, so a Change during destruction would only set FModified and not
  // install a new binding.
  ++FUpdateCnt;
  // The handler points back to this object, so it has to go before the members do.
  RemoveBinding();
  if (!FSaveOnDestroy) return;
  try {
    DoSaveBindings();
  } catch (const ERegistryException&) {
    // A keymap that cannot be written goes anyway.
  }
}

void TKyxKeyBindings::Load() {
  TRegistry Registry;
  QString EnabledName = EnabledValue;
  // The first key that opens supplies the whole keymap; values are not merged from several keys.
  bool Opened = Registry.OpenKeyReadOnly(CurrentKey()) || Registry.OpenKeyReadOnly(FallbackKey());
  if (!Opened && Registry.OpenKeyReadOnly(OldKey())) {
    Opened = true;
    EnabledName = OldEnabledValue;
  }
  if (!Opened) {
    // With nothing stored, the commands keep shortcut 0, the keymap stays enabled and the default
    // double-click command stays.
    for (auto& Data : FActions) Data->SetIsNew(true);
    return;
  }
  for (auto& Data : FActions) {
    IgnoringRegistryErrors([&] {
      if (Registry.ValueExists(Data->Name()))
        Data->SetShortcut(StorageStrToShortcut(Registry.ReadString(Data->Name())));
      else
        Data->SetIsNew(true);
    });
  }
  // A missing, unreadable or unrecognised flag leaves FEnabled at its initial true.
  IgnoringRegistryErrors([&] {
    if (Registry.ValueExists(EnabledName)) {
      // Older releases wrote the flag as text ("True", "False").
      if (Registry.GetDataType(EnabledName) == rdInteger)
        FEnabled = Registry.ReadBool(EnabledName);
      else
        FEnabled = ReadBoolText(Registry.ReadString(EnabledName), FEnabled);
    }
  });
  IgnoringRegistryErrors([&] {
    if (Registry.ValueExists(DblClickValue)) FDblClickAction = Registry.ReadString(DblClickValue);
  });
}

void TKyxKeyBindings::DoSaveBindings() {
  // One write of the registry file for all the shortcuts, not one for each.
  TRegistryBatch Batch;
  TRegistry Registry;
  if (!Registry.OpenKey(CurrentKey(), true)) return;
  for (const auto& Data : FActions)
    IgnoringRegistryErrors([&] { Registry.WriteString(Data->Name(), GetShortcutStorageStr(Data->Shortcut())); });
  IgnoringRegistryErrors([&] { Registry.WriteBool(EnabledValue, FEnabled); });
  IgnoringRegistryErrors([&] { Registry.WriteString(DblClickValue, FDblClickAction); });
  // Comes after the writes it is to cover; an error here is swallowed like that of a single value.
  IgnoringRegistryErrors([&] { Batch.Commit(); });
}

TKyxActionData* TKyxKeyBindings::ActionData(int Index) const {
  KYX_ASSERT(Index >= 0 && Index < Count(), "Keymap index out of range");
  return FActions[size_t(Index)].get();
}

TCustomAction* TKyxKeyBindings::ActionObject(int Index) const { return ActionData(Index)->Action(); }
TShortCut TKyxKeyBindings::ActionShortCut(int Index) const { return ActionData(Index)->Shortcut(); }
TShortCut TKyxKeyBindings::DefaultShortcut(int Index) const { return ActionData(Index)->DefaultShortcut(); }

bool TKyxKeyBindings::HasNewActions() const {
  return std::any_of(FActions.begin(), FActions.end(), [](const auto& Data) { return Data->IsNew(); });
}

QString TKyxKeyBindings::ActionName(int Index) const {
  if (Index < 0 || Index >= Count()) {
    KYX_ASSERT(false, "Keymap index out of range");
    return {};
  }
  return FActions[size_t(Index)]->Name();
}

int TKyxKeyBindings::FindAction(const QString& Name) const {
  for (int i = 0; i < Count(); ++i)
    if (FActions[size_t(i)]->Name().compare(Name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

void TKyxKeyBindings::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  // Change then removes the binding; ApplyChange installs a new one only when the keymap is now
  // enabled.
  FEnabled = Value;
  Change();
}

void TKyxKeyBindings::SetDblClickAction(const QString& Value) {
  if (Value == FDblClickAction) return;
  FDblClickAction = Value;
  Change();
}

void TKyxKeyBindings::InitBindings() {
  // Does nothing when a handler exists, so a repeated call does not register a second binding.
  if (FEnabled && !FHandler) InstallBinding();
}

void TKyxKeyBindings::BeginUpdate() { ++FUpdateCnt; }

void TKyxKeyBindings::EndUpdate() {
  // An EndUpdate without a BeginUpdate is ignored, which keeps the count from going negative.
  if (FUpdateCnt <= 0) return;
  // Batches nest: after two BeginUpdate calls the first EndUpdate goes from 2 to 1 and applies
  // nothing, the second reaches 0 and applies the change if there was one.
  if (--FUpdateCnt == 0 && FModified) ApplyChange();
}

void TKyxKeyBindings::Change() {
  if (FUpdateCnt > 0)
    FModified = true;
  else
    ApplyChange();
}

void TKyxKeyBindings::ApplyChange() {
  // Cleared first, so a change that an observer makes inside a new batch is recorded and not lost.
  FModified = false;
  RemoveBinding();
  if (FEnabled) InstallBinding();
  // Observers come last and so see the keymap with its new binding in place.
  if (GMulticaster != nullptr) GMulticaster->Notify();
}

void TKyxKeyBindings::InstallBinding() {
  RemoveBinding();
  // Create registers the handler, so the IDE can ask for the keys before FHandler is assigned.
  // BindKeyboard and BindKeys must not rely on FHandler.
  FHandler = TCommonNotifier::Create<TKyxBindingHandler>(this);
}

void TKyxKeyBindings::RemoveBinding() {
  if (!FHandler) return;
  // Moved to a local first: FHandler is already empty while unregistering runs, and the local
  // keeps the handler alive until that is done.
  const auto Handler = std::move(FHandler);
  Handler->Unregister();
}

int TKyxKeyBindings::CheckedIndex(TCustomAction* Action) const {
  const int Index = Action != nullptr ? FindAction(Action->objectName()) : -1;
  KYX_ASSERT_MSG(Index >= 0, QStringLiteral("Action not in the keymap: ") + (Action != nullptr ? Action->objectName() : QString()));
  return Index;
}

void TKyxKeyBindings::DefineDefault(TCustomAction* Action, TShortCut ShortCut) {
  // Sets only the default; the current shortcut stays until ApplyDefaultShortcut is called.
  ActionData(CheckedIndex(Action))->SetDefaultShortcut(ShortCut);
}

void TKyxKeyBindings::DefineGlobalAction(TCustomAction* Action) { ActionData(CheckedIndex(Action))->SetIsGlobal(true); }

void TKyxKeyBindings::ApplyDefaultShortcut(int Index) {
  TKyxActionData* Data = ActionData(Index);
  Data->SetShortcut(Data->DefaultShortcut());
  // Called even when the shortcut already was the default. Resetting many commands belongs between
  // BeginUpdate and EndUpdate, or the binding is reinstalled for each one.
  Change();
}

void TKyxKeyBindings::SetActionShortCut(int Index, TShortCut ShortCut) {
  TKyxActionData* Data = ActionData(Index);
  if (Data->Shortcut() == ShortCut) return;
  Data->SetShortcut(ShortCut);
  Change();
}

TShortCut TKyxKeyBindings::ActiveMenuShortcut(int Index) const { return FEnabled ? ActionShortCut(Index) : TShortCut(0); }

bool TKyxKeyBindings::IsGlobalAction(TCustomAction* Action) const {
  // A null or unknown action just gives false, unlike in CheckedIndex, where it fails an
  // assertion.
  const int Index = Action != nullptr ? FindAction(Action->objectName()) : -1;
  return Index >= 0 && FActions[size_t(Index)]->IsGlobal();
}

bool TKyxKeyBindings::InvokeAction(int Index) {
  if (GKeyBindings == nullptr || Index < 0 || Index >= Count()) return false;
  TCustomAction* Action = ActionObject(Index);
  if (Action == nullptr || !TToolsAPIUtils::IsEditorFocused()) return false;
  bool Result = false;
  // A command that raises is reported by the application's handler; the key was its.
  CallGuarded([&] {
    // Set before the command runs, so that an exception leaves the key counted as handled.
    Result = true;
    // Refreshes the action's state before Enabled is tested. A disabled action gives false, and
    // the key goes back to the IDE.
    Action->Update();
    Result = Action->Enabled() && Action->Execute();
  });
  return Result;
}

bool TKyxKeyBindings::InvokeDblClickAction() {
  // The stored name may match no command of this keymap; the index is then -1 and the double-click
  // reports false.
  const int Index = FindAction(FDblClickAction);
  return Index >= 0 && InvokeAction(Index);
}

void TKyxKeyBindings::BindKeys(const std::shared_ptr<ota::IOTAKeyBindingServices>& BindingServices) {
  if (FTemporaryDisabled || !BindingServices) return;
  // Captures nothing and finds the keymap through the global, so it holds no pointer that could
  // outlive the object.
  const ota::TKeyBindingProc Proc = [](const std::shared_ptr<ota::IOTAKeyContext>& Context, ota::TOTAShortCut,
                                       ota::TKeyBindingResult& Result) {
    Result = ota::krUnhandled;
    if (GKeyBindings == nullptr || !GKeyBindings->Enabled() || !Context) return;
    // The context is no address but the keymap index sent through a pointer: entry 5 arrives as 5.
    // This holds because FActions is filled in the constructor and not reordered later.
    const int Index = int(reinterpret_cast<intptr_t>(Context->Context()));
    if (GKeyBindings->InvokeAction(Index)) Result = ota::krHandled;
  };
  for (int i = 0; i < Count(); ++i) {
    const TShortCut ShortCut = FActions[size_t(i)]->Shortcut();
    // 0 means that the command has no key, so there is nothing to bind.
    if (ShortCut == 0) continue;
    const ota::TOTAShortCut Key = ShortCutToKeyCombination(ShortCut).toCombined();
    BindingServices->AddKeyBinding({Key}, Proc, reinterpret_cast<void*>(intptr_t(i)),
                                   ota::kfImplicitShift | ota::kfImplicitModifier | ota::kfImplicitKeypad);
  }
}

// --- the singleton ------------------------------------------------------------------------------

TKyxKeyBindings* KyxKeyBindings() {
  if (GKeyBindings == nullptr) InstallKyxKeyBindings();
  return GKeyBindings;
}

bool KyxKeyBindingsExists() { return GKeyBindings != nullptr; }

void InstallKyxKeyBindings() {
  // An existing keymap is accepted only when it is empty; it is then replaced.
  KYX_ASSERT(GKeyBindings == nullptr || GKeyBindings->Count() == 0, "The keymap exists already");
  delete GKeyBindings;
  // Cleared before the new object is built, so a constructor that throws leaves no pointer to the
  // deleted keymap.
  GKeyBindings = nullptr;
  GKeyBindings = new TKyxKeyBindings();
}

void RemoveKyxKeyBindings() {
  TKyxKeyBindings* Old = GKeyBindings;
  // Cleared before the delete, so key callbacks and KyxKeyBindingsExists find no keymap while the
  // destructor removes the binding and saves.
  GKeyBindings = nullptr;
  delete Old;
}

void DiscardKyxKeyBindings() {
  // Must come before the removal, because the destructor reads this flag to decide whether to
  // save.
  if (GKeyBindings != nullptr) GKeyBindings->SetSaveOnDestroy(false);
  RemoveKyxKeyBindings();
}

void SaveBindings() {
  if (GKeyBindings != nullptr) GKeyBindings->DoSaveBindings();
}

void KeyBindingsStartUp() {
  // A second call keeps the existing multicaster and the observers attached to it.
  if (GMulticaster == nullptr) GMulticaster = new TKyxKeyBindingsMulticaster();
}

void KeyBindingsShutDown() {
  // The keymap goes first, while the multicaster still exists. Setting the multicaster to null
  // afterwards lets observers that live longer skip Remove in their destructor.
  RemoveKyxKeyBindings();
  delete GMulticaster;
  GMulticaster = nullptr;
}

}  // namespace kyx
