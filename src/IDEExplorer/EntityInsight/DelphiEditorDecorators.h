// The decorations of the IDE's source editor windows.
//
// Every edit window ("TEditWindow") gets a strip above its code (a TEditorToolsFrame at the
// top of "CodePanel") with the entity insight bar and the standard tools bar (the member
// search bar, a "Debug" button and the add-in's command buttons). The strip hides while the
// window shows something other than code, a context menu shows, hides and customises the two
// bars, the window's search box ("SearchTextBox") lists the identifiers of the current unit,
// and the IDE's Toggle Form/Unit action brings the Object Inspector or the explorer forward.
//
// TEditorDecoratorInstances is the list of the live decorators and the one entity insight
// controller: only the bar of the window the user works in shows entities. The list and the
// options (EditorDecoratorOptions) are made by InitializeEditorDecorators and freed by
// FinalizeEditorDecorators, which first unregisters the controller and then takes every
// decoration out of its edit window and puts back the IDE's handlers.
//
// Everything runs on the main thread.
#pragma once

#include "IDEExplorer/EntityInsight/EntityInsightAPI.h"
#include "IDEExplorer/EntityInsight/Kyx.EditorTools.Frame.h"
#include "IDEExplorer/EntityInsight/Kyx.EntityInsight.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/Sets.h"
#include "Platform/ToolsAPI/NTAServices.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "World/Timers.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

class QAction;
class QComboBox;
class QMenu;

namespace kyx {

class TKyxDelphiEditorDecorator;

// The category bit of the decorations' debug lines.
inline constexpr uint32_t EditorDecoratorTrace = 16384;

enum TEditorToolbarKind : uint8_t { etkStandardTools, etkEntityInsightbar };
using TEditorToolbarKinds = TSet<TEditorToolbarKind, 8>;
inline constexpr TEditorToolbarKind EditorToolbarKinds[] = {etkStandardTools, etkEntityInsightbar};

// "Standard tool bar", "Vadudo Zadiruv bar".
QString EditorToolbarCaption(TEditorToolbarKind Kind);

// The decorations' settings, persisted by their published properties (in this order, also
// the order of the registry values).
class TEditorDecoratorOptions : public QObject, public TPersistent {
  Q_OBJECT
  Q_CLASSINFO("Unit", "DelphiEditorDecorators")
  Q_PROPERTY(bool AutoHideDockZones READ AutoHideDockZones WRITE SetAutoHideDockZones)
  Q_PROPERTY(bool AutoToggleObjectInspector READ AutoToggleObjectInspector WRITE SetAutoToggleObjectInspector)
  Q_PROPERTY(bool ConfirmFormatSource READ ConfirmFormatSource WRITE SetConfirmFormatSource)
  Q_PROPERTY(bool EnhanceIDESearch READ EnhanceIDESearch WRITE SetEnhanceIDESearch)
  Q_PROPERTY(bool EntityInsightBar READ EntityInsightBar WRITE SetEntityInsightBar)
  Q_PROPERTY(int IDESearchIdentLimit READ IDESearchIdentLimit WRITE SetIDESearchIdentLimit)
  Q_PROPERTY(bool SearchOnCloseUp READ SearchOnCloseUp WRITE SetSearchOnCloseUp)
  Q_PROPERTY(bool StandardTools READ StandardTools WRITE SetStandardTools)
  Q_PROPERTY(kyx::TEditorToolbarKinds VisibleToolbars READ VisibleToolbars WRITE SetVisibleToolbars)

public:
  TEditorDecoratorOptions();
  ~TEditorDecoratorOptions() override;
  const char* ClassName() const override { return "TEditorDecoratorOptions"; }

  // Held by the decorator list (true while there is none).
  bool AutoHideDockZones() const;
  void SetAutoHideDockZones(bool Value);
  // After Toggle Form/Unit, bring the Object Inspector or the explorer forward.
  bool AutoToggleObjectInspector() const { return FAutoToggleObjectInspector; }
  void SetAutoToggleObjectInspector(bool Value) { FAutoToggleObjectInspector = Value; }
  // Persisted and edited on the options page only.
  bool ConfirmFormatSource() const { return FConfirmFormatSource; }
  void SetConfirmFormatSource(bool Value) { FConfirmFormatSource = Value; }
  // Enhance the IDE's search box; a change notifies the decorators.
  bool EnhanceIDESearch() const { return FEnhanceIDESearch; }
  void SetEnhanceIDESearch(bool Value);
  // Persisted only; the bars' visibility comes from VisibleToolbars.
  bool EntityInsightBar() const { return FEntityInsightBar; }
  void SetEntityInsightBar(bool Value) { FEntityInsightBar = Value; }
  // The most identifiers added to the search box's list; below 0 becomes 0 (off).
  int IDESearchIdentLimit() const { return FIDESearchIdentLimit; }
  void SetIDESearchIdentLimit(int Value) { FIDESearchIdentLimit = Value < 0 ? 0 : Value; }
  // Choosing an entry of the search box's list starts the search.
  bool SearchOnCloseUp() const { return FSearchOnCloseUp; }
  void SetSearchOnCloseUp(bool Value) { FSearchOnCloseUp = Value; }
  // Persisted only.
  bool StandardTools() const { return FStandardTools; }
  void SetStandardTools(bool Value) { FStandardTools = Value; }
  // Which bars show; a change notifies the decorators.
  TEditorToolbarKinds VisibleToolbars() const { return FVisibleToolbars; }
  void SetVisibleToolbars(TEditorToolbarKinds Value);

  static bool CanEnhanceSearchBox() { return true; }

private:
  bool FAutoToggleObjectInspector = true;
  bool FConfirmFormatSource = true;
  bool FEnhanceIDESearch = true;
  bool FEntityInsightBar = true;
  int FIDESearchIdentLimit = 5000;
  bool FSearchOnCloseUp = true;
  bool FStandardTools = true;
  TEditorToolbarKinds FVisibleToolbars{etkStandardTools, etkEntityInsightbar};
};

// The live decorators and the entity insight controller.
class TEditorDecoratorInstances : public QObject, public IEntityInsightController {
  Q_OBJECT
public:
  // The component name that marks a decorated window.
  static constexpr const char* DecoratorName = "TEditorDecoratorInstances";
  // The Toggle Form/Unit hook's retries: 250 ms until 10 s have passed, then every 5 s.
  static constexpr int HookInterval = 250;
  static constexpr int HookSlowInterval = 5000;
  static constexpr int HookFastPeriod = 10000;

  // Switches the dock zones' automatic hiding on and starts the hook timer.
  TEditorDecoratorInstances();
  // Frees every decorator (each takes its decorations out of its window) and puts the IDE
  // action's own handler back.
  ~TEditorDecoratorInstances() override;

  // Decorates AEditorWindow once: a window that owns a component named "TEditorDecoratorInstances"
  // is left alone.
  void CheckEditorWindow(QWidget* AEditorWindow);
  // The options from RegPath + "\Options" (only when the key exists) and the cursor
  // indicator's settings from RegPath + "\CursorIndicator". Loading while decorators exist is
  // an internal error (EAssertionFailed).
  void LoadConfiguration(const QString& RegPath);
  // The same keys, created when missing.
  void SaveConfiguration(const QString& RegPath);
  // Focuses the member search edit of the top decorator.
  void FocusMemberSearch();
  // Every decorator's OptionsChange.
  void OptionsChange();
  // The top decorator's AutoToggleObjectInspector.
  void AutoToggleObjectInspector();
  // The decorator of the IDE's current edit window; nullptr when none.
  TKyxDelphiEditorDecorator* TopDecorator() const;

  int Count() const { return int(FInstances.size()); }
  TKyxDelphiEditorDecorator* Items(int Index) const { return FInstances.at(Index); }

  bool AutoHideDockZones() const { return FAppEvents != nullptr; }
  void SetAutoHideDockZones(bool Value);
  // Every decorator's UpdateDockZonesVisible (the idle hook's work).
  void UpdateDockZones();

  // The hook timer; nullptr once the action is hooked.
  TOneShotTimer* HookTimer() const { return FHookTimer; }
  // How often the hook was tried without finding the action.
  int HookTries() const { return FHookTries; }
  bool ToggleFormHooked() const { return FToggleFormAction != nullptr; }
  // One try of the hook (the timer's work).
  void HookTimerTick();
  // The replacement of the IDE action's handler.
  void ToggleFormSource(QObject* Sender);

  // IEntityInsightController.
  TEntityInsightProviderPtr GetInsightProvider() override;
  bool IsActiveControlEntityInsight() override;
  void ReleaseInsightProvider(const TEntityInsightProviderPtr& Provider) override;
  void SetInsightProvider(const TEntityInsightProviderPtr& Value) override;
  void UpdateEntityInsight(const TEntityInsightProviderPtr& Provider, TList* Selection, bool Undetermined) override;

private:
  friend class TKyxDelphiEditorDecorator;
  void Register(TKyxDelphiEditorDecorator* Decorator);
  void Unregister(TKyxDelphiEditorDecorator* Decorator);
  void UnhookToggleForm();

  // The idle hook's context object: present while the dock zones hide automatically.
  std::unique_ptr<QObject> FAppEvents;
  TEntityInsightProviderPtr FEditorInsightProvider;
  QString FFormatSourceCaption = QStringLiteral("Format Source");
  QPointer<TOneShotTimer> FHookTimer;
  TEntityInsightProviderPtr FInsightProvider;
  QList<TKyxDelphiEditorDecorator*> FInstances;
  ota::TOTANotifyEvent FSaveToggleFormEvent;
  QPointer<QAction> FToggleFormAction;
  int FHookTries = 0;
  bool FDestroying = false;
};

// What the search box of one edit window gains: the identifiers of the current unit in its
// drop-down list, and a search started by choosing an entry.
class TSearchBoxEnhancement : public QObject {
  Q_OBJECT
public:
  // The delay of the search after an entry was chosen, in ms.
  static constexpr int InvokeSearchDelay = 10;
  // The drop-down count while enhanced.
  static constexpr int EnhancedDropDownCount = 32;

  // Takes over the search box "SearchTextBox" of AEditorWindow (owned by the window).
  explicit TSearchBoxEnhancement(QWidget* AEditorWindow);
  // Puts the box's drop-down count and handlers back.
  ~TSearchBoxEnhancement() override;

  QComboBox* SearchBox() const;
  TOneShotTimer* InvokeSearchTimer() const { return FInvokeSearchTimer; }
  // The box's own entries while the list is dropped down.
  const QStringList& SavedHistory() const { return FSaveSearchHistory; }
  // Whether the list holds the identifiers (between a drop-down and its close-up).
  bool ListReplaced() const { return FListReplaced; }

  // The box's handlers: entering (runs the kept enter handler), the drop-down (fills the list)
  // and the close-up (puts the box's own entries back, may start the search).
  void SearchBoxEnter(QObject* Sender);
  void SearchBoxDropDown(QObject* Sender);
  void SearchBoxCloseUp(QObject* Sender);
  // The timer's work: while the box has the focus, clicks the window's "SearchDnButton" (its
  // absence is an internal error).
  void InvokeSearchTimerTick();

private:
  QPointer<QWidget> FEditorWindow;
  QPointer<TOneShotTimer> FInvokeSearchTimer;
  int FSaveDropDownCount = -1;
  ota::TOTANotifyEvent FSaveOnEnter;
  QStringList FSaveSearchHistory;
  QString FSaveSearchText;
  QPointer<QComboBox> FSearchBox;
  bool FListReplaced = false;
};

// The decorations of one edit window.
class TKyxDelphiEditorDecorator : public QObject {
  Q_OBJECT
public:
  // The delay of the editor panel's second realignment, in ms.
  static constexpr int RealignDelay = 10;

  // A decorator owned by AEditorWindow and registered with the list.
  explicit TKyxDelphiEditorDecorator(QWidget* AEditorWindow);
  // Unregisters and takes the frame, the host, the menu and the search box enhancement out of
  // the window.
  ~TKyxDelphiEditorDecorator() override;

  void Initialize();
  void OptionsChange();
  void UpdateDockZonesVisible();
  void SetDockZonesVisible(bool Value);
  void FocusMemberSearch();
  void AutoToggleObjectInspector();

  QWidget* EditorWindow() const { return FEditorWindow; }
  TEditorToolsFrame* ToolsFrame() const { return FToolsFrame; }
  TEntityInsightHost* EntityInsight() const { return FEntityInsight; }
  TPopupActionBar* CustomizePopup() const { return FCustomizePopup; }
  TSearchBoxEnhancement* SearchBoxEnhancement() const { return FSearchBoxEnhancement; }
  QWidget* SearchEdit() const { return FSearchEdit; }
  TToolBar* StandardTools() const { return FStandardTools; }
  TToolBar* Toolbars(TEditorToolbarKind Kind) const { return FToolbars[Kind]; }
  QAction* ToolbarItems(TEditorToolbarKind Kind) const { return FToolbarItems[Kind]; }
  bool DockZonesVisible() const { return FDockZonesVisible; }
  TOneShotTimer* RealignTimer() const { return FRealignTimer; }
  // The menu's items.
  QAction* CustomizeItem() const { return FCustomizeItem; }
  QAction* HideItem() const { return FHideItem; }
  QAction* ToolbarsItem() const { return FToolbarsItem; }
  QAction* CancelItem() const { return FCancelItem; }

  // Opens the context menu at the global position Pos for the bar On (what a right click on
  // it does): its pop-up step runs first.
  void PopupCustomizeMenu(TToolBar* On, const QPoint& Pos);
  // The bar the menu was last opened on.
  TToolBar* PopupToolbar() const { return FPopupToolbar; }
  // The pop-up steps of the menu and of "Tool bars".
  void CustomizePopupPopup();
  void ToolbarsPopup();
  // The items' clicks.
  void CustomizeClick();
  void HideClick();
  void ToolbarItemClick(TEditorToolbarKind Kind);

private:
  void CreateContextMenu();
  void CreateEntityInsight();
  void CreateStandardTools();
  void RealignEditorPanel();
  void RealignTimerTick();
  TToolBar* ToolbarOfKind(TEditorToolbarKind Kind) const { return FToolbars[Kind]; }

  QPointer<TPopupActionBar> FCustomizePopup;
  bool FDockZonesVisible = true;
  QPointer<QWidget> FEditorWindow;
  QPointer<TEntityInsightHost> FEntityInsight;
  QPointer<TOneShotTimer> FRealignTimer;
  QPointer<TSearchBoxEnhancement> FSearchBoxEnhancement;
  QPointer<QWidget> FSearchEdit;
  QPointer<TToolBar> FStandardTools;
  std::array<QPointer<QAction>, 2> FToolbarItems;
  std::array<QPointer<TToolBar>, 2> FToolbars;
  QPointer<TEditorToolsFrame> FToolsFrame;

  QPointer<QAction> FCustomizeItem;
  QPointer<QAction> FHideItem;
  QPointer<QAction> FToolbarsItem;
  QPointer<QAction> FCancelItem;
  QPointer<TToolBar> FPopupToolbar;
  bool FDestroying = false;
};

// The options and the list; nullptr outside start-up and shut-down.
TEditorDecoratorOptions* EditorDecoratorOptions();
TEditorDecoratorInstances* EditorDecoratorInstances();
// The add-in's start-up: the options, the list, its registration as the entity insight
// controller. The shut-down unregisters the controller first, then frees the list (every
// decoration leaves its window, the IDE's handlers are back) and the options.
void InitializeEditorDecorators();
void FinalizeEditorDecorators();

}  // namespace kyx
