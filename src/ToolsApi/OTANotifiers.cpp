/*
 * Hangs notifier objects on the IDE's services, buffers and modules and turns their callbacks into
 * the events of one hub. A callback runs from the IDE into the notifier, through the notifier's
 * own event into a hub method, and from there to the client's handler. The hub's lists hold raw
 * pointers, so an entry has to leave its list before its notifier can be freed. File openings pass
 * the IDE notifier first, which may queue them and replay them from a timer; the hub then installs
 * notifiers on what was opened.
 */
#include "ToolsApi/OTANotifiers.h"

#include "Common/JarnexLog.h"
#include "Platform/Rtl/SysUtils.h"
#include "ToolsApi/Kyx.ToolsApiHelper.h"
#include "ToolsApi/OTAUtils.h"
#include "World/AppExceptions.h"
#include "World/DebugLog.h"
#include "World/Timers.h"

#include <algorithm>

namespace kyx {

using namespace ota;

namespace {

std::uint32_t& InstanceCounter() {
  static std::uint32_t Counter = 0;
  return Counter;
}

void Log(const QString& Message) { OutputDebugStr(Message, OTANotifierTrace); }

// The identity of an IDE object: the address of its interface Id inside it.
const void* Identity(const std::shared_ptr<IInterface>& Object, const char* Id) {
  // Under multiple inheritance the interfaces of one object can sit at different addresses, so two
  // objects are compared only after both were asked for the same Id.
  return Object ? Object->QueryInterface(Id) : nullptr;
}

// Extension includes the dot. SameText ignores case, so "UNIT1.PAS" matches ".pas".
bool HasExtension(const QString& FileName, const QString& Extension) {
  return SameText(ExtractFileExt(FileName), Extension);
}

template <class T>
void RemoveFrom(std::vector<T*>& List, const T* Item) {
  // An item that is not in the list is ignored, so a notifier that has already left it can be
  // passed again.
  const auto Found = std::find(List.begin(), List.end(), Item);
  if (Found != List.end()) List.erase(Found);
}

// Calls a copy of Handler, so that the call may replace or clear the handler it came from.
template <class F, class... A>
void Fire(const F& Handler, A&&... Args) {
  if (!Handler) return;
  const F Copy = Handler;
  Copy(std::forward<A>(Args)...);
}

// The module of a buffer: the open module among whose file editors the buffer is. Asks no
// module for its file name.
std::shared_ptr<IOTAModule> ModuleOfBuffer(const std::shared_ptr<IOTAEditBuffer>& Buffer) {
  const auto Modules = IDEService<IOTAModuleServices>();
  if (!Modules || !Buffer) return nullptr;
  const void* Key = Buffer->QueryInterface(IOTAEditor::IID);
  const std::int32_t Count = Modules->ModuleCount();
  for (std::int32_t I = 0; I < Count; ++I) {
    const auto Module = Modules->Modules(I);
    if (!Module) continue;
    const std::int32_t Files = Module->ModuleFileCount();
    for (std::int32_t F = 0; F < Files; ++F)
      if (Identity(Module->ModuleFileEditors(F), IOTAEditor::IID) == Key) return Module;
  }
  return nullptr;
}

// Whether a notifier of List watches the object whose interface Id is Key.
template <class TNotifier>
bool Watches(const std::vector<TNotifier*>& List, const void* Key, const char* Id) {
  // A notifier whose owner was released has a null identity and so does not match the key of a
  // live object.
  return std::any_of(List.begin(), List.end(), [&](const TNotifier* N) { return Identity(N->Owner(), Id) == Key; });
}

// Last to first: each notifier leaves List, forgets its object (an I), is unwired and removed
// from the object. The removal may free the notifier: it is not touched after it.
template <class I, class TNotifier>
void ClearNotifiers(std::vector<TNotifier*>& List) {
  // The list is tested afresh on each round and no iterator is held across the call into the IDE,
  // so the list may change during that call.
  while (!List.empty()) {
    TNotifier* Notifier = List.back();
    List.pop_back();
    // This local reference keeps the watched object alive after SetOwner drops the notifier's own,
    // so that RemoveNotifier can still be called on it.
    const auto Object = Supports<I>(Notifier->Owner());
    const std::int32_t Index = Notifier->Index();
    Notifier->SetOwner(nullptr);
    Notifier->UnwireEvents();
    // A negative index means that no registration was recorded, so there is nothing to remove.
    if (Index >= 0 && Object) Object->RemoveNotifier(Index);
  }
}

std::shared_ptr<IOTAModule> FindModule(const QString& FileName) {
  const auto Modules = IDEService<IOTAModuleServices>();
  return Modules ? Modules->FindModule(FileName) : nullptr;
}

}  // namespace

QString NotifyCodeName(TOTAFileNotification Code) {
  // Takes ofnFileOpening and ofnActiveProjectChanged as the lowest and highest named codes. A code
  // added beyond either is logged as a number until these bounds are moved.
  if (Code >= ofnFileOpening && Code <= ofnActiveProjectChanged) return FileNotificationName(Code);
  return QString::number(static_cast<std::int32_t>(Code)) + QStringLiteral(" (no Type info)");
}

// Notifiers that exist at this moment keep their numbers, so a later one can show the same number
// in the logs.
void OTANotifiersStartUp() { InstanceCounter() = 0; }

// --- TOTANotifier ---

TOTANotifier::TOTANotifier(const char* ClassName, std::shared_ptr<IInterface> AOwner)
    : FOwner(std::move(AOwner)), FInstanceID(++InstanceCounter()), FClassName(ClassName) {
  // FClassName keeps the pointer and not a copy, so the name must outlive the notifier; the
  // constructors in this unit pass string literals.
  Log(QString::fromLatin1(FClassName) + QStringLiteral(" Notifier created. Instance = ") + QString::number(FInstanceID));
}

TOTANotifier::~TOTANotifier() = default;

// Virtual, because DoDestroyed calls it from here and must also reach the events that derived
// notifiers add. An override has to call this one as well.
void TOTANotifier::UnwireEvents() {
  OnAfterSave = nullptr;
  OnBeforeSave = nullptr;
  OnDestroyed = nullptr;
  OnModified = nullptr;
}

void TOTANotifier::DoAfterSave() {
  Log(QString::fromLatin1(FClassName) + QStringLiteral(" Notifier AfterSave"));
  Fire(OnAfterSave, this);
}

void TOTANotifier::DoBeforeSave() {
  Log(QString::fromLatin1(FClassName) + QStringLiteral(" Notifier BeforeSave"));
  Fire(OnBeforeSave, this);
}

void TOTANotifier::DoModified() {
  Fire(OnModified, this);
  Log(QString::fromLatin1(FClassName) + QStringLiteral(" Notifier modified"));
}

void TOTANotifier::DoDestroyed() {
  // Fired while the owner is still held, so that a handler can ask which object went;
  // EditorDestroyed reads the editor this way. Clearing the events afterwards silences callbacks
  // that arrive later.
  Fire(OnDestroyed, this);
  FOwner.reset();
  UnwireEvents();
}

// --- TOTAEditorNotifier ---

TOTAEditorNotifier::TOTAEditorNotifier(const std::shared_ptr<IOTAEditor>& AEditor)
    : TOTANotifierOf("TOTAEditorNotifier", AEditor) {}

std::shared_ptr<IOTAEditor> TOTAEditorNotifier::Editor() const { return Supports<IOTAEditor>(Owner()); }

void TOTAEditorNotifier::UnwireEvents() {
  TOTANotifier::UnwireEvents();
  OnViewActivated = nullptr;
  OnViewNotification = nullptr;
}

void TOTAEditorNotifier::ViewActivated(const std::shared_ptr<IOTAEditView>& View) { Fire(OnViewActivated, this, View); }

void TOTAEditorNotifier::ViewNotification(const std::shared_ptr<IOTAEditView>& View, TOperation Operation) {
  Fire(OnViewNotification, this, View, Operation);
}

// --- TOTAModuleNotifier ---

TOTAModuleNotifier::TOTAModuleNotifier(const std::shared_ptr<IOTAModule>& AModule)
    : TOTANotifierOf("TOTAModuleNotifier", AModule), FFileName(AModule ? AModule->FileName() : QString()) {}

std::shared_ptr<IOTAModule> TOTAModuleNotifier::Module() const { return Supports<IOTAModule>(Owner()); }

void TOTAModuleNotifier::UnwireEvents() {
  TOTANotifier::UnwireEvents();
  OnCheckOverwrite = nullptr;
  OnModuleRenamed = nullptr;
}

bool TOTAModuleNotifier::CheckOverwrite() {
  if (!OnCheckOverwrite) return true;
  // Fire returns no answer, so the copy it would make is made here: the handler may replace or
  // clear OnCheckOverwrite while it runs.
  const auto Handler = OnCheckOverwrite;
  return Handler(Module());
}

void TOTAModuleNotifier::ModuleRenamed(const QString& NewName) {
  // The stored name changes before the event fires, so a handler that reads FileName() sees the
  // new one. Renaming Unit1.pas to Main.pas fires with Unit1.pas as the old name, taken from
  // Previous, while FFileName is already Main.pas.
  const QString Previous = FFileName;
  FFileName = NewName;
  Fire(OnModuleRenamed, Module(), Previous, NewName);
}

// --- TOTAIDENotifier ---

TOTAIDENotifier::TOTAIDENotifier() : TOTANotifierOf("TOTAIDENotifier", nullptr), FDFMDebugTimer(std::make_unique<TOneShotTimer>()) {
  FDFMDebugTimer->SetInterval(50);
  FDFMDebugTimer->OnTimer = [this](TTimerPoolComponent*) { GuardedCall([this] { DFMDebugTimerTick(); }); };
}

TOTAIDENotifier::~TOTAIDENotifier() {
  // The timer's handler captures a bare this, so it is detached before the object goes.
  FDFMDebugTimer->OnTimer = nullptr;
  FDFMDebugTimer->SetEnabled(false);
}

void TOTAIDENotifier::UnwireEvents() {
  TOTANotifier::UnwireEvents();
  OnFileNotification = nullptr;
  // DoDestroyed comes through this override too, so openings still held back are dropped when the
  // IDE reports the end of its service.
  FDFMDebugTimer->SetEnabled(false);
  FBugFixFiles.clear();
}

void TOTAIDENotifier::FileNotification(TOTAFileNotification Code, const QString& FileName, bool& Cancel) {
  // Other codes go straight to the event. An opening of Unit1.pas whose module reports Unit1.dfm
  // is held back; once the module reports Unit1.pas it passes.
  if (Code == ofnFileOpened) {
    const auto Module = FindModule(FileName);
    // An opening without a module ends here: it is neither queued nor passed on.
    if (!Module) return;
    // The module may still report its form file: hold the opening back until it names the unit.
    if (HasExtension(FileName, QStringLiteral(".pas")) && !HasExtension(Module->FileName(), QStringLiteral(".pas"))) {
      // Prepending keeps the newest first: Unit1.pas and then Unit2.pas give the list Unit2.pas,
      // Unit1.pas. The same name can be in it more than once.
      FBugFixFiles.prepend(FileName);
      FDFMDebugTimer->SetEnabled(true);
      // No handler was asked, so Cancel stays as the caller set it.
      return;
    }
  }
  Fire(OnFileNotification, Code, FileName, Cancel);
}

void TOTAIDENotifier::DFMDebugTimerTick() {
  // Oldest first; a handler may add entries, so each is looked up again before it goes.
  const QStringList Held = FBugFixFiles;
  // Runs over a copy from the back, where the oldest entry is. The index is signed, so the loop
  // ends at -1 and an empty list is skipped at once.
  for (qsizetype I = Held.size() - 1; I >= 0; --I) {
    const QString& FileName = Held[I];
    const auto Module = FindModule(FileName);
    // The module still reports another file, so the entry stays for the next tick.
    if (Module && !HasExtension(Module->FileName(), QStringLiteral(".pas"))) continue;
    // New entries are prepended, so the last match is the oldest one of that name. It is -1 when a
    // handler emptied the list during this tick, for example by unwiring the notifier.
    const qsizetype Entry = FBugFixFiles.lastIndexOf(FileName);
    if (Entry >= 0) FBugFixFiles.removeAt(Entry);
    // The entry is already gone at this point, so a file whose module has closed meanwhile is
    // forgotten without an event, and a handler that raises does not get the same entry again.
    if (Module) {
      // The IDE's own call returned long ago, so a handler's answer in Cancel has no effect for a
      // replayed opening.
      bool Cancel = false;
      FileNotification(ofnFileOpened, FileName, Cancel);
    }
  }
  if (!FBugFixFiles.isEmpty()) {
    FDFMDebugTimer->SetEnabled(true);
    Log(QStringLiteral("DFM BugFix restarted"));
  } else {
    FDFMDebugTimer->SetEnabled(false);
  }
  // 100 entries are kept, 101 are all dropped. The timer was enabled above in that case; its next
  // tick finds an empty list and disables it.
  if (FBugFixFiles.size() > 100) FBugFixFiles.clear();
}

// --- TOTANotifications ---

std::unique_ptr<TOTANotifications> TOTANotifications::Create() {
  // A client can assign the hub's events only once this returns, so it must read the notifiers
  // that Init installed from the lists.
  auto Result = std::make_unique<TOTANotifications>();
  Result->Init();  // raising: Result's destructor removes what Init registered
  return Result;
}

TOTANotifications::TOTANotifications() = default;

TOTANotifications::~TOTANotifications() {
  // The IDE notifier goes first, so that a file opened while the lists are being emptied cannot
  // bring in new notifiers.
  RemoveIDENotifier();
  ClearEditorNotifiers();
  ClearModuleNotifiers();
}

void TOTANotifications::Init() {
  auto Notifier = std::make_shared<TOTAIDENotifier>();
  Notifier->OnFileNotification = [this](TOTAFileNotification Code, const QString& FileName, bool& Cancel) {
    IDEFileNotification(Code, FileName, Cancel);
  };
  // The hub's pointer is not counted, so it must be dropped as soon as the IDE reports the end;
  // RemoveIDENotifier then finds nothing to do.
  Notifier->OnDestroyed = [this](TObject*) { FIDENotifier = nullptr; };
  const auto Services = IDEServiceCast<IOTAServices>();
  Notifier->SetIndex(Services->AddNotifier(Notifier));
  // A refused notifier is not kept. It is unwired because its handlers capture this hub.
  if (Notifier->Index() >= 0) FIDENotifier = Notifier.get();
  else Notifier->UnwireEvents();
  // Comes after FIDENotifier is set, so that the destructor can remove the IDE notifier if this
  // step raises. It runs even when that notifier was refused.
  InstallInitialNotifiers();
}

void TOTANotifications::RemoveIDENotifier() {
  TOTAIDENotifier* Notifier = FIDENotifier;
  // Cleared before any call into the IDE, so a nested call cannot remove the notifier twice.
  FIDENotifier = nullptr;
  if (Notifier == nullptr) return;
  // Unwired first: should the IDE keep it, it calls nothing of this hub.
  Notifier->UnwireEvents();
  const std::int32_t Index = Notifier->Index();
  if (Index < 0) return;
  if (const auto Services = IDEService<IOTAServices>()) Services->RemoveNotifier(Index);
}

void TOTANotifications::InstallInitialNotifiers() {
  // One entry in either list is enough to skip the scan.
  if (!FEditorNotifiers.empty() || !FModuleNotifiers.empty()) return;
  const auto Iterator = IDEServiceCast<IOTAEditorServices>()->GetEditBufferIterator();
  if (!Iterator) return;
  const std::int32_t Count = Iterator->Count();
  for (std::int32_t I = 0; I < Count; ++I) {
    const auto Buffer = Iterator->EditBuffers(I);
    const auto Module = ModuleOfBuffer(Buffer);
    if (!Module) continue;
    InstallEditorNotifier(Buffer);
    // Two buffers of one module get an editor notifier each but share one module notifier, since
    // the second call finds the module watched.
    InstallModuleNotifier(Module);
  }
}

TOTAEditorNotifier* TOTANotifications::InstallEditorNotifier(const std::shared_ptr<IOTAEditBuffer>& Buffer) {
  if (!Buffer) return nullptr;
  if (Watches(FEditorNotifiers, Buffer->QueryInterface(IOTAEditor::IID), IOTAEditor::IID)) return nullptr;
  auto Notifier = std::make_shared<TOTAEditorNotifier>(Buffer);
  Notifier->OnDestroyed = [this](TObject* Sender) { EditorDestroyed(Sender); };
  Notifier->OnViewActivated = [this](TObject*, const std::shared_ptr<IOTAEditView>& View) { ViewActivated(View); };
  Notifier->OnViewNotification = [this](TObject*, const std::shared_ptr<IOTAEditView>& View, TOperation Operation) {
    ViewNotification(View, Operation);
  };
  Notifier->OnModified = [this](TObject* Sender) { EditorModified(Sender); };
  // Listed before AddNotifier, so that a nested install for the same buffer is recognised as a
  // duplicate and a destroyed report during the call finds the entry to remove.
  FEditorNotifiers.push_back(Notifier.get());
  Notifier->SetIndex(Buffer->AddNotifier(Notifier));
  Log(QStringLiteral("AddEditorNotifier ") + QString::number(Notifier->InstanceID()) + QStringLiteral(" : ") +
      Buffer->FileName());
  if (Notifier->Index() < 0) {
    // Refused: nobody holds it once this call ends.
    RemoveFrom(FEditorNotifiers, Notifier.get());
    return nullptr;
  }
  // The caller gets an uncounted pointer, valid only while the IDE holds the notifier.
  return Notifier.get();
}

TOTAModuleNotifier* TOTANotifications::InstallModuleNotifier(const std::shared_ptr<IOTAModule>& Module) {
  if (!Module) return nullptr;
  if (Watches(FModuleNotifiers, Module->QueryInterface(IOTAModule::IID), IOTAModule::IID)) return nullptr;
  auto Notifier = std::make_shared<TOTAModuleNotifier>(Module);
  Notifier->OnDestroyed = [this](TObject* Sender) { ModuleDestroyed(Sender); };
  Notifier->OnModified = [this](TObject* Sender) { ModuleModified(Sender); };
  // Saves reach the hub through module notifiers; InstallEditorNotifier leaves OnAfterSave empty.
  Notifier->OnAfterSave = [this](TObject* Sender) { ModuleSaved(Sender); };
  Notifier->OnModuleRenamed = [this](const std::shared_ptr<IOTAModule>& M, const QString& OldName, const QString& NewName) {
    ModuleRenamed(M, OldName, NewName);
  };
  // Listed before registration for the same reason as in InstallEditorNotifier, and taken off
  // again below if the module refuses it, because the local shared pointer ends with this call.
  FModuleNotifiers.push_back(Notifier.get());
  Notifier->SetIndex(Module->AddNotifier(Notifier));
  Log(QStringLiteral("AddModuleNotifier ") + QString::number(Notifier->InstanceID()) + QStringLiteral(" : ") +
      Notifier->FileName());
  if (Notifier->Index() < 0) {
    RemoveFrom(FModuleNotifiers, Notifier.get());
    return nullptr;
  }
  return Notifier.get();
}

void TOTANotifications::InstallBDSProjectEditorNotifier(const std::shared_ptr<IOTAModule>& Module) {
  if (!Supports<IOTAProject>(Module)) return;
  // App.dproj leads to the buffer of App.dpr in the same folder.
  const auto Buffer = ToolsAPIUtils().GetSourceEditor(ChangeFileExt(Module->FileName(), QStringLiteral(".dpr")));
  if (!Buffer) return;
  Log(QStringLiteral("Installed BDS project source notifier: ") + Buffer->FileName());
  InstallEditorNotifier(Buffer);
}

void TOTANotifications::ClearEditorNotifiers() { ClearNotifiers<IOTAEditor>(FEditorNotifiers); }

void TOTANotifications::ClearModuleNotifiers() { ClearNotifiers<IOTAModule>(FModuleNotifiers); }

void TOTANotifications::IDEFileNotification(TOTAFileNotification Code, const QString& FileName, bool& Cancel) {
  Log(QStringLiteral("IDENotification: ") + FileName + QStringLiteral(" : ") + NotifyCodeName(Code));
  if (Code == ofnFileOpened) {
    const auto Module = FindModule(FileName);
    if (!Module) {
      Log(QStringLiteral("FileOpened Module = nil ") + FileName);
      // The client is not told of an opening that has no module.
      return;
    }
    const QString ModuleName = Module->FileName();
    Log(QStringLiteral("IDENotification:Opened ") + ModuleName);
    // The notifiers are installed before the client's event fires, so its handler finds the opened
    // file already watched. Repeated openings are harmless here, as both install methods skip what
    // is watched.
    InstallModuleNotifier(Module);
    if (HasExtension(ModuleName, QStringLiteral(".dproj"))) InstallBDSProjectEditorNotifier(Module);
    if (const auto Buffer = TToolsAPIUtils::LookupModuleEditor(Module)) {
      Log(QStringLiteral("IDENotification: SourceEditor for ") + Buffer->FileName());
      InstallEditorNotifier(Buffer);
    }
  }
  // Cancel is passed by reference, so for a direct callback the client's answer travels back to
  // the IDE.
  Fire(OnFileNotification, Code, FileName, Cancel);
}

void TOTANotifications::EditorDestroyed(TObject* Sender) {
  auto* Notifier = dynamic_cast<TOTAEditorNotifier*>(Sender);
  if (Notifier == nullptr) return;
  RemoveFrom(FEditorNotifiers, Notifier);
  // This local reference carries the editor to the client after the notifier has let go of it. The
  // list was updated first, so a handler that reads EditorNotifiers() no longer meets this
  // notifier.
  const auto Editor = Notifier->Editor();
  Notifier->SetEditor(nullptr);
  Fire(OnEditorDestroyed, Editor);
  Log(QStringLiteral("Editor destroyed: ") + QString::number(Notifier->InstanceID()));
}

void TOTANotifications::EditorModified(TObject* Sender) {
  // Without a client the method ends before the assertion, so the check covers only what a client
  // would receive.
  if (!OnEditorModified) return;
  auto* Notifier = dynamic_cast<TOTAEditorNotifier*>(Sender);
  const auto Editor = Notifier ? Notifier->Editor() : nullptr;
  KYX_ASSERT(Editor != nullptr, "Trapped nil Editor in EditorModified");
  Fire(OnEditorModified, Editor);
}

void TOTANotifications::ModuleDestroyed(TObject* Sender) {
  auto* Notifier = dynamic_cast<TOTAModuleNotifier*>(Sender);
  if (Notifier == nullptr) return;
  RemoveFrom(FModuleNotifiers, Notifier);
  // The hub has no event for a destroyed module; only the list and the owner are brought up to
  // date.
  Notifier->SetOwner(nullptr);
}

void TOTANotifications::ModuleModified(TObject* Sender) {
  if (!OnModuleModified) return;
  auto* Notifier = dynamic_cast<TOTAModuleNotifier*>(Sender);
  const auto Module = Notifier ? Notifier->Module() : nullptr;
  KYX_ASSERT(Module != nullptr, "Trapped nil Module in ModuleModified");
  Fire(OnModuleModified, Module);
}

void TOTANotifications::ModuleSaved(TObject* Sender) {
  if (!OnModuleSaved) return;
  auto* Notifier = dynamic_cast<TOTAModuleNotifier*>(Sender);
  const auto Module = Notifier ? Notifier->Module() : nullptr;
  KYX_ASSERT(Module != nullptr, "Trapped nil Module in ModuleSaved");
  // The name comes from the notifier, which follows renames itself.
  Log(QStringLiteral("Module Saved: ") + Notifier->FileName());
  Fire(OnModuleSaved, Module);
}

void TOTANotifications::ModuleRenamed(const std::shared_ptr<IOTAModule>& Module, const QString& OldName,
                                      const QString& NewName) {
  // Checked even when no client listens, unlike in ModuleModified and ModuleSaved.
  KYX_ASSERT(Module != nullptr, "Trapped nil Module in ModuleRenamed");
  Fire(OnModuleRenamed, Module, OldName, NewName);
}

void TOTANotifications::ViewActivated(const std::shared_ptr<IOTAEditView>& View) {
  KYX_ASSERT(View != nullptr, "Trapped nil View in ViewActivated");
  Fire(OnViewActivated, View);
  const auto Buffer = View->Buffer();
  // A view without a buffer is logged with an empty name.
  Log(QStringLiteral("ViewActivated: ") + (Buffer ? Buffer->FileName() : QString()));
}

void TOTANotifications::ViewNotification(const std::shared_ptr<IOTAEditView>& View, TOperation Operation) {
  KYX_ASSERT(View != nullptr, "Trapped nil View in ViewNotification");
  Fire(OnViewNotification, View, Operation);
  const auto Buffer = View->Buffer();
  // Any operation other than opInsert is logged as opRemove.
  Log(QStringLiteral("ViewNotification: ") + (Operation == opInsert ? QStringLiteral("opInsert") : QStringLiteral("opRemove")) +
      QStringLiteral(" ") + (Buffer ? Buffer->FileName() : QString()));
}

}  // namespace kyx
