/*
 * Puts a tool strip, its context menu and a richer search box into the IDE's editor windows.
 * CheckEditorWindow hangs a decorator under a window; the decorator enters itself in the list,
 * builds its bars and takes its visibility from the shared options. A changed option travels from
 * its setter through the list to the decorators, while an idle handler follows what each window
 * shows and hides or shows the strip. The list also chooses the insight provider and passes
 * selections to the top window's host. InitializeEditorDecorators must run first, and
 * FinalizeEditorDecorators takes the parts down in reverse.
 */
#include "IDEExplorer/EntityInsight/DelphiEditorDecorators.h"

#include "Common/Kyx.Explorer.Types.h"
#include "Controls/Kyx.ToolbarHelper.h"
#include "Engine/IdentifierSearchMatches.h"
#include "Engine/Tokenizers.h"
#include "IDEExplorer/CursorIndicator/CursorIndicators.h"
#include "IDEExplorer/DelphiIDE/CurrentEntityTrackers.h"
#include "IDEExplorer/DelphiIDE/EditorToolbarBuilders.h"
#include "IDEExplorer/DelphiIDE/EditorToolsDM.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"
#include "IDEExplorer/EntityInsight/EditorInsightProviders.h"
#include "IDEExplorer/EntityInsight/Kyx.EditorTools.Frame.h"
#include "IDEExplorer/EntityInsight/Kyx.EntityInsight.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/ToolsAPI/KeyboardServices.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "Platform/Windows/Registry.h"
#include "Storage/Kyx.Toolbar.Config.Form.h"
#include "Storage/Kyx.Toolbar.Storage.h"
#include "ToolsApi/KyxMsgSrv.h"
#include "ToolsApi/Kyx.ToolsApiHelper.h"
#include "ToolsApi/OTAUtils.h"
#include "World/AppExceptions.h"
#include "World/DebugLog.h"
#include "World/Kyx.StringList.Helper.h"
#include "World/PropInfo.h"
#include "World/Timers.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <mutex>

namespace kyx {

namespace {

// Built on first use, so neither slot depends on the order in which static objects are
// initialised.
std::unique_ptr<TEditorDecoratorOptions>& OptionsSlot() {
  static std::unique_ptr<TEditorDecoratorOptions> Slot;
  return Slot;
}

std::unique_ptr<TEditorDecoratorInstances>& InstancesSlot() {
  static std::unique_ptr<TEditorDecoratorInstances> Slot;
  return Slot;
}

// The controller as the registry holds it: the list, not counted (the slot owns it).
TEntityInsightControllerPtr& ControllerRef() {
  static TEntityInsightControllerPtr Ref;
  return Ref;
}

// AutoHideDockZones while there is no list.
bool GAutoHideDockZones = true;

const TEnumInfo& EditorToolbarKindInfo() {
  static const TEnumInfo Info(QStringLiteral("TEditorToolbarKind"),
                              {QStringLiteral("etkStandardTools"), QStringLiteral("etkEntityInsightbar")});
  return Info;
}

// The options constructor calls this each time one is made; the once flag keeps it to a single
// registration. The info object is a function static, so the pointer handed over stays valid.
void RegisterDecoratorTypes() {
  static std::once_flag Once;
  std::call_once(Once, [] { RegisterSetType<TEditorToolbarKind, 8>(&EditorToolbarKindInfo()); });
}

void Trace(const QString& Text) { OutputDebugStr(Text, EditorDecoratorTrace); }

QString BoolText(bool Value) { return Value ? QStringLiteral("True") : QStringLiteral("False"); }

// The VCL's caption of a Cancel button.
QString CancelButtonCaption() { return QStringLiteral("Cancel"); }

bool IDEServicesExist() { return !BorlandIDEServices.expired(); }

// A null window counts as ewcOther, so callers treat it like a window that shows no code.
TEditorWindowControlKind WindowControlKind(QWidget* Window) {
  return Window != nullptr ? TToolsAPIUtils::GetActiveEditorWindowControl(Window) : ewcOther;
}

QStringList ComboItems(const QComboBox* Box) {
  QStringList Result;
  for (int i = 0; i < Box->count(); ++i) Result << Box->itemText(i);
  return Result;
}

// Replaces the box's entries by Items and keeps its text as it was (no entry current).
void SetComboItems(QComboBox* Box, const QStringList& Items, const QString& Text) {
  // The order matters: adding to an empty box makes entry 0 current, and setting the index to -1
  // clears the edit text, so the text goes in last. With signals blocked, listeners do not see
  // these steps as choices of the user.
  const QSignalBlocker Blocker(Box);
  Box->clear();
  Box->addItems(Items);
  Box->setCurrentIndex(-1);
  Box->setEditText(Text);
}

}  // namespace

QString EditorToolbarCaption(TEditorToolbarKind Kind) {
  switch (Kind) {
    case etkStandardTools:
      return QStringLiteral("Standard tool bar");
    case etkEntityInsightbar:
      return QStringLiteral("Vadudo Zadiruv bar");
  }
  return {};
}

// --- options -------------------------------------------------------------------------------

TEditorDecoratorOptions::TEditorDecoratorOptions() { RegisterDecoratorTypes(); }

TEditorDecoratorOptions::~TEditorDecoratorOptions() = default;

// The list holds the setting while it exists; before and after that the global answers.
bool TEditorDecoratorOptions::AutoHideDockZones() const {
  if (TEditorDecoratorInstances* List = EditorDecoratorInstances()) return List->AutoHideDockZones();
  return GAutoHideDockZones;
}

void TEditorDecoratorOptions::SetAutoHideDockZones(bool Value) {
  if (TEditorDecoratorInstances* List = EditorDecoratorInstances())
    List->SetAutoHideDockZones(Value);
  else
    GAutoHideDockZones = Value;
}

// An equal value returns early, which spares all windows a pass through OptionsChange.
void TEditorDecoratorOptions::SetEnhanceIDESearch(bool Value) {
  if (Value == FEnhanceIDESearch) return;
  FEnhanceIDESearch = Value;
  if (TEditorDecoratorInstances* List = EditorDecoratorInstances()) List->OptionsChange();
}

void TEditorDecoratorOptions::SetVisibleToolbars(TEditorToolbarKinds Value) {
  if (Value == FVisibleToolbars) return;
  FVisibleToolbars = Value;
  if (TEditorDecoratorInstances* List = EditorDecoratorInstances()) List->OptionsChange();
}

// --- the list ------------------------------------------------------------------------------

TEditorDecoratorInstances::TEditorDecoratorInstances() {
  // Going through the setter also connects the idle handler, which setting a flag would not do.
  SetAutoHideDockZones(true);
  FHookTimer = new TOneShotTimer(this);
  FHookTimer->SetInterval(HookInterval);
  // The timer fires once per enabling, so HookTimerTick enables it again until the action is
  // found.
  FHookTimer->OnTimer = [this](TTimerPoolComponent*) { GuardedCall([this] { HookTimerTick(); }); };
  FHookTimer->SetEnabled(true);
}

TEditorDecoratorInstances::~TEditorDecoratorInstances() {
  // Set first, so that CheckEditorWindow and UpdateDockZones return at once if anything calls them
  // during the teardown. Dropping FAppEvents next cuts the idle connection before the decorators
  // go.
  FDestroying = true;
  FAppEvents.reset();
  // The slot no longer answers this list while it is destroyed: the decorators are taken out
  // of the list here rather than by themselves.
  while (!FInstances.isEmpty()) delete FInstances.takeLast();
  // The hook captures this list, so the IDE's action must get its own handler back before the list
  // is gone.
  UnhookToggleForm();
  FInsightProvider.reset();
  FEditorInsightProvider.reset();
  delete FHookTimer.data();
}

void TEditorDecoratorInstances::Register(TKyxDelphiEditorDecorator* Decorator) {
  if (!FInstances.contains(Decorator)) FInstances.append(Decorator);
}

void TEditorDecoratorInstances::Unregister(TKyxDelphiEditorDecorator* Decorator) { FInstances.removeAll(Decorator); }

// The decorator is found by its object name among the window's direct children, so repeated calls
// for one window are harmless. The window is its parent and deletes it. A window without a
// CodePanel still gets a decorator, but that one has no insight host, hence the null test before
// SetProvider.
void TEditorDecoratorInstances::CheckEditorWindow(QWidget* AEditorWindow) {
  if (AEditorWindow == nullptr || FDestroying) return;
  if (AEditorWindow->findChild<QObject*>(QLatin1String(DecoratorName), Qt::FindDirectChildrenOnly) != nullptr) return;
  auto* Decorator = new TKyxDelphiEditorDecorator(AEditorWindow);
  Decorator->Initialize();
  if (TEntityInsightHost* Host = Decorator->EntityInsight()) Host->SetProvider(GetInsightProvider());
  if (TCursorIndicatorServices* Indicators = CursorIndicatorServicesIfExists()) Indicators->CheckEditor(AEditorWindow);
}

// Has to run before the first CheckEditorWindow, as the assertion demands. A missing Options key
// leaves the options at the values they have.
void TEditorDecoratorInstances::LoadConfiguration(const QString& RegPath) {
  KYX_ASSERT(FInstances.isEmpty(), "Editor decorations configured after windows were decorated");
  if (TEditorDecoratorOptions* Options = EditorDecoratorOptions()) {
    const QString Key = RegPath + QStringLiteral("\\Options");
    TRegistry R;
    if (R.KeyExists(Key) && R.OpenKeyReadOnly(Key)) LoadInstanceFromRegistry(Options, R);
  }
  if (TCursorIndicatorServices* Indicators = CursorIndicatorServicesIfExists())
    Indicators->LoadSettings(RegPath + QStringLiteral("\\CursorIndicator"));
}

void TEditorDecoratorInstances::SaveConfiguration(const QString& RegPath) {
  if (TEditorDecoratorOptions* Options = EditorDecoratorOptions()) {
    TRegistry R;
    // The second argument lets the key be created, so the first save works on an empty registry.
    if (R.OpenKey(RegPath + QStringLiteral("\\Options"), true)) SaveInstanceToRegistry(Options, R);
  }
  if (TCursorIndicatorServices* Indicators = CursorIndicatorServicesIfExists())
    Indicators->SaveSettings(RegPath + QStringLiteral("\\CursorIndicator"));
}

void TEditorDecoratorInstances::FocusMemberSearch() {
  if (TKyxDelphiEditorDecorator* Top = TopDecorator()) Top->FocusMemberSearch();
}

void TEditorDecoratorInstances::OptionsChange() {
  // A copy of the list is walked, so a decorator that is registered or unregistered during a call
  // does not upset the loop.
  for (TKyxDelphiEditorDecorator* Decorator : QList<TKyxDelphiEditorDecorator*>(FInstances)) Decorator->OptionsChange();
}

void TEditorDecoratorInstances::AutoToggleObjectInspector() {
  if (TKyxDelphiEditorDecorator* Top = TopDecorator()) Top->AutoToggleObjectInspector();
}

// Gives null without IDE services, without an editor window, and for a window that was not
// decorated; callers have to allow for all three.
TKyxDelphiEditorDecorator* TEditorDecoratorInstances::TopDecorator() const {
  if (!IDEServicesExist()) return nullptr;
  QWidget* Window = ToolsAPIUtils().GetEditorWindow();
  if (Window == nullptr) return nullptr;
  for (TKyxDelphiEditorDecorator* Decorator : FInstances)
    if (Decorator->EditorWindow() == Window) return Decorator;
  return nullptr;
}

void TEditorDecoratorInstances::SetAutoHideDockZones(bool Value) {
  if (Value == AutoHideDockZones()) return;
  if (!Value) {
    // The idle handler goes first; otherwise its next pass could hide the strips that the loop now
    // shows.
    FAppEvents.reset();
    for (TKyxDelphiEditorDecorator* Decorator : QList<TKyxDelphiEditorDecorator*>(FInstances))
      Decorator->SetDockZonesVisible(true);
    return;
  }
  // FAppEvents is only the context object of the connection: deleting it disconnects the handler.
  // The signal comes whenever the event loop is about to wait, so UpdateDockZones runs often and
  // has to be cheap.
  FAppEvents = std::make_unique<QObject>();
  if (QAbstractEventDispatcher* Dispatcher = QAbstractEventDispatcher::instance())
    connect(Dispatcher, &QAbstractEventDispatcher::aboutToBlock, FAppEvents.get(),
            GuardedSlot([this] { UpdateDockZones(); }));
}

void TEditorDecoratorInstances::UpdateDockZones() {
  if (FDestroying) return;
  for (TKyxDelphiEditorDecorator* Decorator : QList<TKyxDelphiEditorDecorator*>(FInstances))
    Decorator->UpdateDockZonesVisible();
}

// --- Toggle Form/Unit ----------------------------------------------------------------------

void TEditorDecoratorInstances::HookTimerTick() {
  // Looks for the IDE's toggle action and puts ToggleFormSource in front of its handler. An action
  // that lacks the IKyxAction interface counts as not found, and the search goes on.
  if (FToggleFormAction != nullptr || !FHookTimer) return;
  QAction* Action = nullptr;
  if (IDEServicesExist())
    if (const auto Services = IDEService<ota::INTAServices>())
      if (const auto Actions = Services->ActionList()) Action = Actions->FindAction(QStringLiteral("ViewToggleFormCommand"));
  if (auto* IDEAction = Action != nullptr ? qobject_cast<ota::IKyxAction*>(Action) : nullptr) {
    // The old handler must be saved before it is replaced: ToggleFormSource calls it and
    // UnhookToggleForm puts it back.
    FSaveToggleFormEvent = IDEAction->OnExecute();
    IDEAction->SetOnExecute([this](QObject* Sender) { GuardedCall([&] { ToggleFormSource(Sender); }); });
    FToggleFormAction = Action;
    Trace(QStringLiteral("DECORATORS: ViewToggleFormCommand hooked"));
    return;
  }
  // Not there yet: every 250 ms for about 10 s, then every 5 s.
  ++FHookTries;
  // With 250 ms and 10 s the quotient is 40, so the 41st failed try slows the timer. From then on
  // it is 10 s / 5 s = 2, which the count still exceeds, so the slow interval stays.
  if (FHookTries > HookFastPeriod / FHookTimer->Interval()) FHookTimer->SetInterval(HookSlowInterval);
  FHookTimer->SetEnabled(true);
}

void TEditorDecoratorInstances::UnhookToggleForm() {
  // An action that was never hooked, or that the IDE has already destroyed, leaves nothing to
  // restore.
  if (!FToggleFormAction) return;
  if (auto* IDEAction = qobject_cast<ota::IKyxAction*>(FToggleFormAction.data()))
    IDEAction->SetOnExecute(FSaveToggleFormEvent);
  FToggleFormAction = nullptr;
  FSaveToggleFormEvent = nullptr;
}

void TEditorDecoratorInstances::ToggleFormSource(QObject* Sender) {
  // The IDE switches between form and unit first; an action that had no handler of its own
  // switches nothing.
  if (FSaveToggleFormEvent) FSaveToggleFormEvent(Sender);
  // Has to follow the saved handler, because AutoToggleObjectInspector decides by the kind of
  // editor the window shows after the switch.
  if (TEditorDecoratorOptions* Options = EditorDecoratorOptions(); Options && Options->AutoToggleObjectInspector())
    AutoToggleObjectInspector();
}

// --- the controller ------------------------------------------------------------------------

TEntityInsightProviderPtr TEditorDecoratorInstances::GetInsightProvider() {
  // FInsightProvider is the provider in use, FEditorInsightProvider the default that is made once
  // and kept. The null provider is returned without being stored, so a later call tries again and
  // finds the tracker once it exists.
  if (!FInsightProvider) {
    if (!FEditorInsightProvider) {
      // The editor provider follows the current-entity tracker; without one there is nothing
      // to show yet.
      if (CurrentEntityTracker() == nullptr) return NullEntityInsightProvider();
      auto Provider = TEditorInsightProvider::Create();
      // Both fields are tested again after Create, so a provider that was set while it ran is
      // kept.
      if (!FEditorInsightProvider) FEditorInsightProvider = Provider;
    }
    if (!FInsightProvider) FInsightProvider = FEditorInsightProvider;
  }
  return FInsightProvider;
}

// Walks up from the focused widget, so a focused control nested at any depth inside a tools frame
// counts.
bool TEditorDecoratorInstances::IsActiveControlEntityInsight() {
  if (TopDecorator() == nullptr) return false;
  for (QWidget* W = QApplication::focusWidget(); W != nullptr; W = W->parentWidget())
    if (qobject_cast<TEditorToolsFrame*>(W) != nullptr) return true;
  return false;
}

// Only the provider in use can be released; a call for another one changes nothing. The editor
// provider stays cached, so the next GetInsightProvider falls back to it. The field is cleared
// after the loop and so still holds the provider while the hosts let go of it.
void TEditorDecoratorInstances::ReleaseInsightProvider(const TEntityInsightProviderPtr& Provider) {
  if (!Provider || Provider != FInsightProvider) return;
  for (TKyxDelphiEditorDecorator* Decorator : FInstances)
    if (TEntityInsightHost* Host = Decorator->EntityInsight()) Host->SetProvider(nullptr);
  FInsightProvider.reset();
}

// The hosts are given GetInsightProvider rather than Value, so setting null returns them to the
// editor provider, or to the null provider while there is no tracker.
void TEditorDecoratorInstances::SetInsightProvider(const TEntityInsightProviderPtr& Value) {
  if (Value == FInsightProvider) return;
  FInsightProvider = Value;
  for (TKyxDelphiEditorDecorator* Decorator : QList<TKyxDelphiEditorDecorator*>(FInstances))
    if (TEntityInsightHost* Host = Decorator->EntityInsight()) Host->SetProvider(GetInsightProvider());
}

void TEditorDecoratorInstances::UpdateEntityInsight(const TEntityInsightProviderPtr& Provider, TList* Selection,
                                                    bool Undetermined) {
  Trace(QStringLiteral("DECORATORS.UpdateEntityInsight"));
  // Reports from a provider that is no longer in use are dropped, so a late one cannot overwrite
  // the current display.
  if (!Provider || Provider != FInsightProvider) return;
  // Just the top window's host shows the selection. If there is no top decorator, the comparison
  // below fails for no one and all hosts become inactive.
  TKyxDelphiEditorDecorator* Top = TopDecorator();
  for (TKyxDelphiEditorDecorator* Decorator : QList<TKyxDelphiEditorDecorator*>(FInstances)) {
    TEntityInsightHost* Host = Decorator->EntityInsight();
    if (Host == nullptr) continue;
    if (Decorator != Top) {
      Host->InactiveState();
    } else if (Undetermined) {
      Trace(QStringLiteral("TOP-Decorator found: Undetermined"));
      Host->UndeterminedState();
    } else {
      Trace(QStringLiteral("TOP-Decorator found: Selection set"));
      Host->SelectEntities(Selection);
    }
  }
}

// --- the search box ------------------------------------------------------------------------

TSearchBoxEnhancement::TSearchBoxEnhancement(QWidget* AEditorWindow) : QObject(AEditorWindow), FEditorWindow(AEditorWindow) {
  // Each early return below leaves an object that does nothing: without the box, or without its
  // IKyxSearchBox interface, no handler is installed.
  setObjectName(QStringLiteral("SearchBoxEnhancement"));
  FInvokeSearchTimer = new TOneShotTimer(this);
  FInvokeSearchTimer->SetInterval(InvokeSearchDelay);
  FInvokeSearchTimer->OnTimer = [this](TTimerPoolComponent*) { GuardedCall([this] { InvokeSearchTimerTick(); }); };
  if (AEditorWindow == nullptr) return;
  FSearchBox = AEditorWindow->findChild<QComboBox*>(QStringLiteral("SearchTextBox"));
  if (!FSearchBox) return;
  auto* Box = qobject_cast<ota::IKyxSearchBox*>(FSearchBox.data());
  if (Box == nullptr) return;
  // These two handlers must be free, because the destructor sets them to null instead of restoring
  // a saved one. OnEnter may be taken: its handler is saved, called from SearchBoxEnter and put
  // back.
  KYX_ASSERT(!Box->OnDropDown(), "The search box's OnDropDown is assigned");
  KYX_ASSERT(!Box->OnCloseUp(), "The search box's OnCloseUp is assigned");
  FSaveDropDownCount = FSearchBox->maxVisibleItems();
  FSearchBox->setMaxVisibleItems(EnhancedDropDownCount);
  Box->SetOnDropDown([this](QObject* Sender) { GuardedCall([&] { SearchBoxDropDown(Sender); }); });
  Box->SetOnCloseUp([this](QObject* Sender) { GuardedCall([&] { SearchBoxCloseUp(Sender); }); });
  FSaveOnEnter = Box->OnEnter();
  Trace(QStringLiteral("SaveOnEnter = ") + BoolText(bool(FSaveOnEnter)));
  Box->SetOnEnter([this](QObject* Sender) { GuardedCall([&] { SearchBoxEnter(Sender); }); });
}

QComboBox* TSearchBoxEnhancement::SearchBox() const { return FSearchBox; }

TSearchBoxEnhancement::~TSearchBoxEnhancement() {
  // If the box went first, there is nothing left to undo.
  if (!FSearchBox) return;
  // The list can still be the enlarged one if the enhancement goes while it is dropped down; the
  // history then returns and the typed text stays.
  if (FListReplaced) SetComboItems(FSearchBox, FSaveSearchHistory, FSearchBox->currentText());
  if (FSaveDropDownCount >= 0) FSearchBox->setMaxVisibleItems(FSaveDropDownCount);
  if (auto* Box = qobject_cast<ota::IKyxSearchBox*>(FSearchBox.data())) {
    Box->SetOnDropDown(nullptr);
    Box->SetOnCloseUp(nullptr);
    Box->SetOnEnter(FSaveOnEnter);
  }
}

void TSearchBoxEnhancement::SearchBoxEnter(QObject* Sender) {
  // The IDE's box turns its extended keyboard interface on here; that interface is a Windows
  // combo box feature without a counterpart.
  if (FSearchBox) Trace(QStringLiteral("SearchBox.Enter Setting ExtendedUI"));
  if (FSaveOnEnter) FSaveOnEnter(Sender);
}

// Fills the list with identifiers of the current buffer plus the box's own history, and keeps text
// and history for SearchBoxCloseUp. The limit applies to the identifiers alone: with a limit of
// 100, a long unit and 8 history entries, the list has at most 108 entries.
void TSearchBoxEnhancement::SearchBoxDropDown(QObject*) {
  TEditorDecoratorOptions* Options = EditorDecoratorOptions();
  if (!FSearchBox || Options == nullptr || !Options->EnhanceIDESearch() || Options->IDESearchIdentLimit() <= 0) return;
  FSaveSearchText = FSearchBox->currentText();
  const int Limit = Options->IDESearchIdentLimit();
  TUniqueStringList Identifiers(false);
  QString Code;
  if (IDEServicesExist())
    if (const auto Buffer = ToolsAPIUtils().GetCurEditor()) Code = TToolsAPIUtils::EditorBufAsString(Buffer);
  if (!Code.isEmpty()) {
    const TTopModuleTracker* Tracker = TopModuleTracker();
    // Without a tracker the buffer is read as Pascal.
    const TSourceLanguageKind Language = Tracker != nullptr ? Tracker->ResolvedLanguage() : lanPascal;
    const std::unique_ptr<TKvBaseTokenizer> Tokenizer = CreateIdentifierSearchTokenizer(Language, Code);
    // Reading stops at the end of the text or as soon as the limit is reached, so a large unit is
    // not scanned further than needed.
    for (TTokenKind Kind = Tokenizer->ReadToken(); Kind != tkNone && Identifiers.Count() < Limit;
         Kind = Tokenizer->ReadToken())
      if (Kind == tkIdent) Identifiers.Add(Tokenizer->Token());
  }
  Trace(QStringLiteral("SearchBox.DropDown #items = %1").arg(Identifiers.Count()));
  // Must be read before SetComboItems replaces the entries; this copy is what close-up and the
  // destructor put back.
  FSaveSearchHistory = ComboItems(FSearchBox);
  for (const QString& Entry : FSaveSearchHistory) Identifiers.Add(Entry);
  SetComboItems(FSearchBox, Identifiers.ToStringList(), FSaveSearchText);
  FListReplaced = true;
}

void TSearchBoxEnhancement::SearchBoxCloseUp(QObject*) {
  // Only a list this enhancement filled is put back: otherwise the box stays untouched.
  if (!FSearchBox || !FListReplaced) return;
  FListReplaced = false;
  // The index refers to the enlarged list, so it has to be turned into text before the history
  // comes back.
  const int Index = FSearchBox->currentIndex();
  Trace(QStringLiteral("SearchBox.CloseUp ItemIndex = %1 Text = \"%2\"").arg(Index).arg(FSearchBox->currentText()));
  const QString Text = Index >= 0 ? FSearchBox->itemText(Index) : FSearchBox->currentText();
  // A new text goes to the front: with the history Foo, Bar, choosing Baz gives Baz, Foo, Bar.
  // Choosing Bar leaves the order as it was.
  if (!Text.isEmpty() && !FSaveSearchHistory.contains(Text)) FSaveSearchHistory.insert(0, Text);
  // If nothing was chosen and the box is empty, the text from before the drop-down returns.
  SetComboItems(FSearchBox, FSaveSearchHistory, Text.isEmpty() ? FSaveSearchText : Text);
  if (Text.isEmpty()) return;
  {
    const QSignalBlocker Blocker(FSearchBox.data());
    // The text is in the restored history by now, so it is found. The case-sensitive flag matters
    // because a fixed-string match alone ignores case and could land on foo when Foo was chosen.
    FSearchBox->setCurrentIndex(FSearchBox->findText(Text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    FSearchBox->setEditText(Text);
  }
  TEditorDecoratorOptions* Options = EditorDecoratorOptions();
  // An unchanged text starts no search, so opening the list and closing it again leaves the editor
  // where it is.
  if (Text == FSaveSearchText || Options == nullptr || !Options->SearchOnCloseUp()) return;
  // Enter or Escape closed the list: the box runs its own search (or none).
  if (IDEServicesExist())
    if (const auto Platform = IDEService<ota::IKyxHostPlatform>())
      if (Platform->IsKeyDown(Qt::Key_Return) || Platform->IsKeyDown(Qt::Key_Enter) || Platform->IsKeyDown(Qt::Key_Escape))
        return;
  // The search waits for the timer, so it starts after this close-up handler has returned.
  FInvokeSearchTimer->SetEnabled(true);
}

void TSearchBoxEnhancement::InvokeSearchTimerTick() {
  // If the focus has left the box during the delay, the search is dropped. Otherwise the IDE's own
  // search-down button is clicked, so the IDE does the searching.
  if (!FSearchBox || !FEditorWindow || !FSearchBox->hasFocus()) return;
  auto* Button = FEditorWindow->findChild<QAbstractButton*>(QStringLiteral("SearchDnButton"));
  KYX_ASSERT(Button != nullptr, "The edit window has no SearchDnButton");
  Button->click();
}

// --- the decorator -------------------------------------------------------------------------

TKyxDelphiEditorDecorator::TKyxDelphiEditorDecorator(QWidget* AEditorWindow)
    : QObject(AEditorWindow), FEditorWindow(AEditorWindow) {
  // CheckEditorWindow recognises a decorated window by this name.
  setObjectName(QLatin1String(TEditorDecoratorInstances::DecoratorName));
  if (TEditorDecoratorInstances* List = EditorDecoratorInstances()) List->Register(this);
  FRealignTimer = new TOneShotTimer(this);
  FRealignTimer->SetInterval(RealignDelay);
  FRealignTimer->OnTimer = [this](TTimerPoolComponent*) { GuardedCall([this] { RealignTimerTick(); }); };
}

TKyxDelphiEditorDecorator::~TKyxDelphiEditorDecorator() {
  FDestroying = true;
  // While the list itself is being destroyed its slot answers null and it has already taken this
  // decorator out, so the call is skipped.
  if (TEditorDecoratorInstances* List = EditorDecoratorInstances()) List->Unregister(this);
  // These parts have widgets of the editor window as parents and may be gone already; their
  // pointers are then null and delete does nothing. The insight host goes before the frame,
  // because it works on a toolbar of that frame.
  delete FSearchBoxEnhancement.data();
  delete FCustomizePopup.data();
  delete FEntityInsight.data();
  delete FToolsFrame.data();
}

void TKyxDelphiEditorDecorator::Initialize() {
  if (!FEditorWindow) return;
  // Dock zones: the strip at the top of the code panel.
  auto* CodePanel = FEditorWindow->findChild<QWidget*>(QStringLiteral("CodePanel"));
  // Without the code panel no bar, menu or insight host is built, which is why other methods test
  // these pointers.
  if (CodePanel == nullptr) return;
  FToolsFrame = TBaseFrame::Create<TEditorToolsFrame>(CodePanel);
  FToolsFrame->Initialize();
  FToolsFrame->hide();
  if (auto* Layout = qobject_cast<QVBoxLayout*>(CodePanel->layout()))
    Layout->insertWidget(0, FToolsFrame);
  else
    FToolsFrame->move(0, 0);
  CreateContextMenu();
  CreateEntityInsight();
  CreateStandardTools();
  Trace(QStringLiteral("DECORATOR: LOADING DOCKSTATE"));
  // Needs FToolbars filled, so it follows the two calls that create the bars.
  OptionsChange();
  FToolsFrame->KyxStyleChanged();
}

void TKyxDelphiEditorDecorator::CreateContextMenu() {
  FCustomizePopup = new TPopupActionBar(FEditorWindow);
  FCustomizePopup->setObjectName(QStringLiteral("EditorToolbarsPopup"));
  FCustomizeItem = FCustomizePopup->addAction(QStringLiteral("Customize..."));
  FCustomizeItem->setObjectName(QStringLiteral("CustomizeItem"));
  connect(FCustomizeItem, &QAction::triggered, this, GuardedSlot([this] { CustomizeClick(); }));
  FHideItem = FCustomizePopup->addAction(QStringLiteral("Hide"));
  FHideItem->setObjectName(QStringLiteral("HideItem"));
  connect(FHideItem, &QAction::triggered, this, GuardedSlot([this] { HideClick(); }));
  auto* Toolbars = new QMenu(QStringLiteral("Tool bars"), FCustomizePopup);
  Toolbars->setObjectName(QStringLiteral("ToolbarsMenu"));
  FToolbarsItem = FCustomizePopup->addMenu(Toolbars);
  FToolbarsItem->setObjectName(QStringLiteral("ToolbarsItem"));
  for (const TEditorToolbarKind Kind : EditorToolbarKinds) {
    QAction* Item = Toolbars->addAction(EditorToolbarCaption(Kind));
    Item->setCheckable(true);
    Item->setData(int(Kind));
    connect(Item, &QAction::triggered, this, GuardedSlot([this, Kind] { ToolbarItemClick(Kind); }));
    FToolbarItems[Kind] = Item;
  }
  // The check marks are set anew at each opening, since the options may have changed through
  // another window or the Hide item.
  connect(Toolbars, &QMenu::aboutToShow, this, GuardedSlot([this] { ToolbarsPopup(); }));
  FCustomizePopup->addSeparator();
  // Closes the menu and does nothing else.
  FCancelItem = FCustomizePopup->addAction(CancelButtonCaption());
  FCancelItem->setObjectName(QStringLiteral("CancelItem"));
  connect(FCustomizePopup, &QMenu::aboutToShow, this, GuardedSlot([this] { CustomizePopupPopup(); }));
  // The menu hides before the chosen action is triggered, and HideClick still reads FPopupToolbar
  // then. Clearing it here directly would make Hide do nothing, so that waits for the next turn of
  // the event loop.
  connect(FCustomizePopup, &QMenu::aboutToHide, this, [this] {
    // The bar is forgotten once the menu and its chosen item are done.
    QTimer::singleShot(0, this, [this] {
      // If the menu has been opened again meanwhile, FPopupToolbar already names the new bar and
      // must stay.
      if (FCustomizePopup && !FCustomizePopup->isVisible()) FPopupToolbar = nullptr;
    });
  });
}

void TKyxDelphiEditorDecorator::CreateEntityInsight() {
  TToolBar* Bar = FToolsFrame->tlbEntityInsight;
  FEntityInsight = new TEntityInsightHost(FEditorWindow);
  FEntityInsight->setObjectName(QStringLiteral("EntityInsightHost"));
  FEntityInsight->SetCompactMode(false);
  FEntityInsight->SetToolbar(Bar);
  // This entry ties the bar to its option: OptionsChange shows or hides it by its kind, and
  // HideClick finds the kind from the bar.
  FToolbars[etkEntityInsightbar] = Bar;
  Bar->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Bar, &QWidget::customContextMenuRequested, this,
          [this, Bar](const QPoint& P) { GuardedCall([&] { PopupCustomizeMenu(Bar, Bar->mapToGlobal(P)); }); });
  FEntityInsight->Initialize();
}

void TKyxDelphiEditorDecorator::CreateStandardTools() {
  TToolBar* Bar = FToolsFrame->tlbStandardTools;
  // Automatic sizing is off while the buttons are added, and comes back at the end only if the bar
  // has a button.
  Bar->SetAutoSize(false);
  Bar->setWindowTitle(QStringLiteral("Kyx standard commands"));
  FStandardTools = Bar;
  FToolbars[etkStandardTools] = Bar;
  const auto Builder = TBaseToolbarBuilder::Create<TEditorToolbarBuilder>(FToolsFrame->Pool());
  FSearchEdit = Builder->InsertMemberSearchBar();
  Builder->InsertDebugItem([](TObject*) {
    if (TKyxMessageServer* Server = KyxMessageServer()) Server->EmitTestMessages();
  });
  // Without the data module the bar still gets the member search and the debug item.
  if (TEditorToolsDataModule* Module = EditorToolsDataModule(); Module != nullptr && Module->KyxActions != nullptr)
    Builder->BuildTools(Module->KyxActions, FToolsFrame->TemplateImages());
  Bar->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Bar, &QWidget::customContextMenuRequested, this,
          [this, Bar](const QPoint& P) { GuardedCall([&] { PopupCustomizeMenu(Bar, Bar->mapToGlobal(P)); }); });
  ToolbarStorage().InitializeToolbar(FToolsFrame->Pool(), 1, QStringLiteral("KyxStandardEditorToolbar"));
  if (Bar->ButtonCount() > 0) Bar->SetAutoSize(true);
}

// Brings the bars, the strip and the search box in line with the options; it can be called again
// at any time, as it compares with what exists.
void TKyxDelphiEditorDecorator::OptionsChange() {
  TEditorDecoratorOptions* Options = EditorDecoratorOptions();
  if (Options == nullptr) return;
  for (const TEditorToolbarKind Kind : EditorToolbarKinds)
    if (TToolBar* Bar = FToolbars[Kind]) Bar->setVisible(Options->VisibleToolbars().Contains(Kind));
  if (FToolsFrame) {
    FToolsFrame->RecalcSize();
    // While the window shows no code the strip stays hidden.
    if (!FDockZonesVisible) FToolsFrame->hide();
  }
  if (!FEditorWindow || !TEditorDecoratorOptions::CanEnhanceSearchBox()) return;
  // The pointer turns null when the enhancement is deleted, so switching the option off and on
  // again builds a new one. Deleting it gives the box back its list and handlers.
  if (Options->EnhanceIDESearch() && !FSearchBoxEnhancement)
    FSearchBoxEnhancement = new TSearchBoxEnhancement(FEditorWindow);
  else if (!Options->EnhanceIDESearch() && FSearchBoxEnhancement)
    delete FSearchBoxEnhancement.data();
}

void TKyxDelphiEditorDecorator::UpdateDockZonesVisible() {
  if (!FEditorWindow) return;
  // Only the code editor gets the strip. Comparing with the last state keeps the frequent idle
  // calls from redoing the layout.
  const bool Visible = WindowControlKind(FEditorWindow) == ewcCodeEditor;
  if (Visible != FDockZonesVisible) SetDockZonesVisible(Visible);
}

// The state is recorded even when no bar is visible; the strip then stays hidden, but
// OptionsChange can bring it up once a bar is switched on.
void TKyxDelphiEditorDecorator::SetDockZonesVisible(bool Value) {
  FDockZonesVisible = Value;
  TEditorDecoratorOptions* Options = EditorDecoratorOptions();
  const bool AnyToolbar = Options != nullptr && !Options->VisibleToolbars().IsEmpty();
  if (FToolsFrame) {
    if (Value && AnyToolbar)
      FToolsFrame->RecalcSize();
    else
      FToolsFrame->hide();
  }
  // Tells whether there was an EditorPanel to lay out; without one the delayed second pass below
  // is pointless.
  const bool Realigned = [this] {
    if (FDestroying || !FEditorWindow) return false;
    auto* Panel = FEditorWindow->findChild<QWidget*>(QStringLiteral("EditorPanel"));
    if (Panel == nullptr) return false;
    RealignEditorPanel();
    return true;
  }();
  if (!Value && Realigned) {
    const TEditorWindowControlKind Kind = WindowControlKind(FEditorWindow);
    // After hiding, a window that shows neither code, a form designer nor the history is laid out
    // a second time, after RealignDelay.
    if (Kind != ewcCodeEditor && Kind != ewcFormDesigner && Kind != ewcHistory && FRealignTimer)
      FRealignTimer->SetEnabled(true);
  }
}

void TKyxDelphiEditorDecorator::RealignEditorPanel() {
  if (FDestroying || !FEditorWindow) return;
  auto* Panel = FEditorWindow->findChild<QWidget*>(QStringLiteral("EditorPanel"));
  if (Panel == nullptr) return;
  if (QWidget* Parent = Panel->parentWidget(); Parent != nullptr && Parent->layout() != nullptr) {
    // Activating alone does nothing for a layout that believes it is up to date, hence the
    // invalidation. The parent comes first, so that the panel has its new size before its own
    // layout runs.
    Parent->layout()->invalidate();
    Parent->layout()->activate();
  }
  Panel->updateGeometry();
  if (Panel->layout() != nullptr) Panel->layout()->activate();
}

void TKyxDelphiEditorDecorator::RealignTimerTick() { RealignEditorPanel(); }

void TKyxDelphiEditorDecorator::FocusMemberSearch() {
  // A search box on a hidden bar is not visible to the window and gets no focus.
  if (FSearchEdit && FSearchEdit->isVisibleTo(FEditorWindow)) FSearchEdit->setFocus(Qt::ShortcutFocusReason);
}

void TKyxDelphiEditorDecorator::AutoToggleObjectInspector() {
  if (!FEditorWindow) return;
  // Bringing another window forward can move the focus, so it is given back at the end, provided
  // the widget still exists.
  const QPointer<QWidget> Focused = QApplication::focusWidget();
  switch (WindowControlKind(FEditorWindow)) {
    case ewcCodeEditor:
      // Brings an existing explorer window forward; it never makes one.
      if (ForceExplorerVisible) ForceExplorerVisible();
      break;
    case ewcFormDesigner:
      if (IDEServicesExist()) ToolsAPIUtils().ShowObjectInspector();
      break;
    default:
      // Nothing was brought forward here, so the focus is left alone.
      return;
  }
  if (Focused) Focused->setFocus(Qt::OtherFocusReason);
}

// --- the context menu ----------------------------------------------------------------------

void TKyxDelphiEditorDecorator::PopupCustomizeMenu(TToolBar* On, const QPoint& Pos) {
  if (!FCustomizePopup) return;
  // Must be set before the menu pops up, because CustomizePopupPopup enables the items by it.
  FPopupToolbar = On;
  FCustomizePopup->popup(Pos);
}

void TKyxDelphiEditorDecorator::CustomizePopupPopup() {
  // Customize works on the standard bar alone, while Hide is open to whichever bar was clicked.
  FCustomizeItem->setEnabled(FPopupToolbar != nullptr && FPopupToolbar == FStandardTools);
  FHideItem->setEnabled(FPopupToolbar != nullptr);
}

void TKyxDelphiEditorDecorator::ToolbarsPopup() {
  TEditorDecoratorOptions* Options = EditorDecoratorOptions();
  for (const TEditorToolbarKind Kind : EditorToolbarKinds) {
    QAction* Item = FToolbarItems[Kind];
    if (Item == nullptr) continue;
    Item->setChecked(Options != nullptr && Options->VisibleToolbars().Contains(Kind));
    Item->setEnabled(FToolbars[Kind] != nullptr);
  }
}

void TKyxDelphiEditorDecorator::CustomizeClick() {
  if (!FStandardTools || !FToolsFrame) return;
  TToolbarConfigForm::Execute(FStandardTools, FToolsFrame->Pool());
  // The frame is tested again, since its window may have been closed while the dialog was open.
  if (FToolsFrame) FToolsFrame->RecalcSize();
}

void TKyxDelphiEditorDecorator::HideClick() {
  TEditorDecoratorOptions* Options = EditorDecoratorOptions();
  if (Options == nullptr || !FPopupToolbar) return;
  for (const TEditorToolbarKind Kind : EditorToolbarKinds)
    if (FToolbars[Kind] == FPopupToolbar) {
      // The change goes through the shared options, so it reaches all decorated windows: hiding
      // the standard bar in one turns the set of both bars into the insight bar alone for each of
      // them. A changed copy is passed because the setter ignores a value equal to its own.
      TEditorToolbarKinds Visible = Options->VisibleToolbars();
      Visible.Exclude(Kind);
      Options->SetVisibleToolbars(Visible);
    }
}

void TKyxDelphiEditorDecorator::ToolbarItemClick(TEditorToolbarKind Kind) {
  TEditorDecoratorOptions* Options = EditorDecoratorOptions();
  if (Options == nullptr) return;
  TEditorToolbarKinds Visible = Options->VisibleToolbars();
  // The option decides, not the item's check mark, which Qt has already flipped when the click
  // arrives.
  if (Visible.Contains(Kind))
    Visible.Exclude(Kind);
  else
    Visible.Include(Kind);
  Options->SetVisibleToolbars(Visible);
}

// --- start-up ------------------------------------------------------------------------------

TEditorDecoratorOptions* EditorDecoratorOptions() { return OptionsSlot().get(); }

// Null before start-up and after shutdown, and also while the list is being constructed or
// destroyed, so callers test the result.
TEditorDecoratorInstances* EditorDecoratorInstances() { return InstancesSlot().get(); }

void InitializeEditorDecorators() {
  // A second call changes nothing; after FinalizeEditorDecorators the set can be built again.
  if (InstancesSlot()) return;
  GAutoHideDockZones = true;
  OptionsSlot() = std::make_unique<TEditorDecoratorOptions>();
  InstancesSlot() = std::make_unique<TEditorDecoratorInstances>();
  ControllerRef() = TEntityInsightControllerPtr(InstancesSlot().get(), [](IEntityInsightController*) {});
  SetEntityInsightController(ControllerRef());
}

void FinalizeEditorDecorators() {
  // The registry is cleared only if it still holds this controller, so one that was set later
  // survives. Since the shared pointer does not keep the list alive, both references must go
  // before the slot deletes it.
  if (ControllerRef() && EntityInsightController() == ControllerRef()) SetEntityInsightController(nullptr);
  ControllerRef().reset();
  InstancesSlot().reset();
  OptionsSlot().reset();
}

}  // namespace kyx
