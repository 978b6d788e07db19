// The explorer window's frame: the containers of the module in the top editor as a tree, the
// members of the selected one as a list, the command and filter bars around them, and the
// rebuild chain that keeps both views in step with the module's code model.
//
// The frame holds the module's tree it shows (the pin) from one contents rebuild to the next,
// so a re-parse that swaps a new tree into the cache never frees the items the views, tips
// and timers still read; parse errors and metrics hints are copied into the frame's own
// message items for the same reason. Every contents rebuild counts a generation: queued work
// that names a node carries it and is dropped once it moved.
//
// The implementation is split: ExplorerFrm.cpp (structure, start-up and shut-down, layout,
// options), ExplorerFrm.Rebuild.cpp (the rebuild chain, selection, locating), ExplorerFrm.Details.cpp
// (the member list: rows, drawing, tips, type-ahead, sort order, selection), ExplorerFrm.Filters.cpp
// (filters), ExplorerFrm.Actions.cpp (enabling, language, module access), ExplorerFrm.Navigation.cpp
// (editor and explorer in step: cursor following, the location panel, edit results) and
// ExplorerFrm.State.cpp (view settings, shortcuts, desktop and per-module state),
// ExplorerFrm.Goto.cpp (the go-to commands, opening modules, dropped files, related classes) and
// ExplorerFrm.DragDrop.cpp (drag and drop in and between the views, in-place rename).
// ExplorerFrm.Refactor.cpp holds conversion, copy and move, extraction, sorting and the rearrange modes.
#pragma once

#include "Common/Kyx.Explorer.Types.h"
#include "Common/KyxDragIntf.h"
#include "Controls/Kyx.Base.Frame.h"
#include "Editing/DisplCache.h"
#include "Editing/EditorInterfaces.h"
#include "Editing/Kyx.Explorer.CustomItems.h"
#include "Editing/Kyx.Explorer.Filter.h"
#include "IDEExplorer/EntityInsight/EntityInsightAPI.h"
#include "IDEExplorer/Explorer/ClassTreeBuilders.h"
#include "IDEExplorer/Explorer/ExplorerActions.h"
#include "IDEExplorer/Explorer/ExplorerDragDrop.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/Vcl/Menus.h"

#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QMenu;
class QEvent;
class QFontMetrics;
class QSplitter;
class QAction;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;

namespace kyx {

class IClassModuleEditor;
class IPascalModuleEditor;
class IRefactoringModuleEditor;
class TActionList;
class TActionListStatus;
class TAutoCompleteEdit;
class TAutoScrollListView;
class TAutoScrollTreeView;
class TCustomAction;
class TCustomImageList;
class TCurrentEntityObserver;
class TExplorerModuleState;
struct TCurrentEntityInfo;
namespace ota {
class IKyxDesktopFile;
}
class TEditorInterface;
class TEditResult;
class TEntityInsightHost;
class TExplorerTreeState;
class TIntervalTimer;
class TKvShutter;
class TKyxModuleLink;
class TListItem;
class TMessageDetails;
class TMessagesItem;
class TModuleEditor;
class TModuleItem;
class TOneShotTimer;
class TPopupActionBar;
class TSearchBarOptionsObserver;
class TSizingPanel;
class TSourceLanguage;
class TTipsWindowFrame;
class TToolBar;
class TToolButton;
class TToolButtonFilter;
class TTreeNode;
class TVisibilityFilterController;
struct TListItemCanvas;
struct TSearchBarMatchOptions;
class TSortingOptionsObserver;
struct TMemberConversionOptions;

enum TMouseButton : uint8_t;

// Which selected rows GetSelectedMembers takes.
enum TMemberSelectionMode : uint8_t { msmDefault, msmSingleParentMembers, msmAllEntities };

// The extent VerifySplitters gives the contents pane, with splitter minimum M, splitter
// thickness S, client extent C and the pane's current extent; nothing when M >= C.
std::optional<int> VerifiedSplitterExtent(int M, int S, int C, int Current);

// The "Convert to" sub-menu (ExplorerFrm.Refactor.cpp): its items in menu order, and what the
// opening shows and enables for a conversion Source (ckNone when none or not supported), the
// module editor's Options, the kinds the current content's classifier accepts as children and
// whether the current content is a class kind.
enum TConvertMenuItem : uint8_t { cmiField, cmiMethod, cmiProperty, cmiProcedure, cmiBreakupProperty };
struct TConvertItemState {
  bool Visible = true;
  bool Enabled = false;
};
using TConvertMenuStates = std::array<TConvertItemState, 5>;
TConvertMenuStates ConvertMenuStates(TCodeItemKind Source, const TMemberConversionOptions& Options, TCodeItems Accepted,
                                     bool ClassKindContent);
// The conversion source of the selected kinds: their kind when all share one, else ckNone.
TCodeItemKind CommonConversionSource(const std::vector<TCodeItemKind>& Kinds);

// The info tip of a member row: nothing when the row text fits and the declaration ends with
// the text (every "( )" removed, without case); else the declaration wrapped at 82 characters.
QString MemberInfoTip(const QString& RowText, bool TextFits, const QString& Declaration);
// The type-ahead: from Start on (wrapping to 0 when Wrap), the first of Names that starts with
// Text (without case); -1 after one full pass without a match.
int FindRowByPrefix(const QStringList& Names, const QString& Text, int Start, bool Wrap);

// Whether the focus is on W or inside it.
bool WidgetHasFocus(const QWidget* W);

// The link markup of the location label: "<a>" + Value + "</a>".
QString MakeSimpleLink(const QString& Value);
// FileName shortened to fit Width pixels in Metrics: folders are elided from the middle of the
// path ("..."), the file name always stays whole. The name itself when it fits.
QString ElideModuleName(const QString& FileName, const QFontMetrics& Metrics, int Width);
// The column an edit result's column -1 puts the cursor at on Line: after its leading white
// space (characters up to code 32); the line's length on a line of blanks only; -1 for an
// empty line (the cursor is not moved).
int ColumnAfterIndent(const QString& Line);
// The focus rank of a changed member in an edit result: its kind's ordinal, an event ranking
// like a property and a resolution clause as 24.
int EditResultFocusRank(TCodeItemKind Kind);
// The implementation of a routine when it has one, else the item.
TCodeItem* ImplementationOf(TCodeItem* Item);

// The effect names of the options reaction, in the order it runs them (for its table test).
using TOptionsEffectLog = std::function<void(const QString& Effect)>;

class TKvExplorerForm : public TBaseFrame,
                        public TObject,
                        public TExplorerReferenceHost,
                        public IEntityInsightProvider,
                        public IKyxDragInterface,
                        public IKyxExplorer {
  friend class TExplorerFormState;
  Q_OBJECT
public:
  // A frame over the top-module tracker's link: build it with Create<TKvExplorerForm>(Parent),
  // then InitSettings.
  explicit TKvExplorerForm(QWidget* AParent = nullptr);
  ~TKvExplorerForm() override;

  // --- life cycle ---------------------------------------------------------------------------
  void InitSettings();
  // Shuts the frame down (the destructor runs it when not run before).
  void Destroy();
  bool Destroying() const { return FDestroying; }
  TNotifyEvent OnDestroying;

  // --- rebuild chain ------------------------------------------------------------------------
  void ExplorerChange(TObject* Sender);
  void RebuildContents();
  void RebuildDetails(TCodeItem* ParentItem);
  void SetCurContent(TCodeItemKind Kind, TKyxCustomItemKind CustomKind);
  TCodeItemKind CurContent() const { return FCurContent; }
  TKyxCustomItemKind CurCustomKind() const { return FCurCustomKind; }

  void LockContents() { ++FContentsLock; }
  void UnLockContents();
  bool ContentsLocked() const { return FContentsLock > 0; }
  void LockDetails() { ++FDetailsLock; }
  void UnLockDetails();
  bool DetailsLocked() const { return FDetailsLock > 0; }

  // The tree the views show (the pin); the null module before the first rebuild.
  TModuleItem* GetModule() const;
  // The pin differs from the link's tree: a re-parse swapped a new one in.
  bool IsStale() const;
  // Runs ExplorerChange when the pin is stale; whether it did.
  bool RefreshWhenStale();
  // Contents rebuilds so far.
  int Generation() const { return FGeneration; }
  // Where the rebuilds so far spent their time, in nanoseconds: the contents tree (builder,
  // sections, errors, search results and the restored tree state), the message producers (the
  // inheritance check and the code hints) and the member list.
  struct TRebuildTimes {
    int64_t TreeNs = 0;
    int64_t ProducersNs = 0;
    int64_t DetailsNs = 0;
  };
  const TRebuildTimes& RebuildTimes() const { return FRebuildTimes; }
  void ResetRebuildTimes() { FRebuildTimes = {}; }
  void HookModuleLink();
  void UnhookModuleLink();
  TKyxModuleLink* GetModuleLink() const { return FModuleLink; }

  // --- selection ----------------------------------------------------------------------------
  static TCodeItem* NormalizeContentsItem(TTreeNode* Node);
  TCodeItem* GetSelectedContents() const;
  TCodeItem* GetClassAtNode(TTreeNode* Node) const;
  TCodeItem* GetSelectedClass() const;
  TMessagesItem* GetSelectedMessages() const;
  TCodeItem* GetFocusedMember() const;
  bool IsSearchResults() const { return FCurCustomKind == xckSearchResults; }
  void ContentsTreeChange(TTreeNode* Node);
  void DetailsListChange(TListItem* Item);

  // --- navigation ---------------------------------------------------------------------------
  void LocateItem(TCodeItem* Item, bool FindImpl, bool AddToHistory, bool FocusEditor);
  void LocateItemFocused(bool FindImpl, bool FocusEditor, bool AddToHistory);
  void LocateImplActionExecute();
  void LocateDeclActionExecute();
  bool SelectContainer(TCodeItem* Item);
  // The first node, in tree order, whose item's reference type name is RefTypeName (the
  // language's name comparison) and whose kind is in Kinds.
  bool SelectContainerOnName(const QString& RefTypeName, TCodeItems Kinds);
  void MakeNodeVisible(TTreeNode* Node);
  TCodeItem* GetSelectedContainer() const;
  // The container a newly shown module starts on: the designer's form class, else the first
  // class, interface, record, class kind or container; false while the link changes modules
  // or the tree is empty.
  bool SelectDefaultContainer();
  void LocateSelectedContents();
  // The top line to scroll to for Item: where its documentation starts with ScrollToDoc, else
  // its own line.
  int FindDocStartPos(TCodeItem* Item) const;
  void RestoreMembersBookmark();
  void SetTreeviewTopItem(const QString& Text);
  // The member bookmark kept across a member rebuild.
  void BookmarkMembers();
  bool HasMembersBookmark() const { return !FBookmarkedMembers.empty() || FBookmarkedFocus; }

  // --- editor sync (ExplorerFrm.Navigation.cpp) ---------------------------------------------
  // The item at (LineNr, Column) when Item is nil (else Item), a linked implementation taken
  // as its declaration, and its container (nullptr when it has none).
  void GetContainerAndItemPath(int LineNr, int Column, TCodeItem*& Item, TCodeItem*& Container) const;
  // Selects the container and the member at the editor cursor (CurrentItem when given).
  // Unless SyncOnly a member filtered out is let through the filters first.
  void LocateEditorPos(bool SyncOnly, TCodeItem* CurrentItem, bool ForceFocus);
  void LocateEditorPosForceFocus();
  void LocateEditorPosActionExecute();
  // Shows what the module editor's last batch changed (its edit result), once.
  void LocateEditResult();
  // The current-entity observer's report: location panel, navigation log, following.
  void CurrentEntityChange(const TCurrentEntityInfo& EntityInfo);
  void UpdateLocationPnl();
  void LocationLblClick();
  void LocationLblDblClick();
  // Switches the cursor following (the current-entity observer) on or off.
  void SetAllowLocationSync(bool Value);
  bool AllowLocationSync() const;
  void SelectModuleActionExecute();
  bool IsActiveControlChild() const;
  // True unless the mouse is grabbed by a window inside the frame.
  bool CheckAutoSyncMouseCapture() const;
  // A view scrolled: it takes the focus; at the end of the scroll (code 8) message 1030 is queued.
  void ControlScrollHandler(QWidget* Sender, int ScrollCode);
  // Escape in either view (the key-press and key-up parts): swallowed.
  void SuppressEscapeKeyPress(QChar& Key);
  void SuppressEscapeKeyUp(uint16_t& Key);
  void ContentsTreeKeyDown(uint16_t& Key, TShiftState Shift);
  void DetailsListKeyDown(uint16_t& Key, TShiftState Shift);
  // The queued end-of-scroll messages (1030) handled so far.
  int ControlScrollMessages() const { return FControlScrollMessages; }
  bool BlockSyncOnActivate() const { return FBlockSyncOnActivate; }
  TCurrentEntityObserver* EntityObserver() const { return FEntityObserver.get(); }

  // --- stored state (ExplorerFrm.State.cpp) -------------------------------------------------
  // The view settings and the four lists' shortcuts from the registry (under the filter lock,
  // so the filter runs once); SaveState writes the settings.
  void LoadState();
  void SaveState();
  void LoadWindowState(ota::IKyxDesktopFile& Desktop, const QString& Section);
  void SaveWindowState(ota::IKyxDesktopFile& Desktop, const QString& Section, bool IsProject);
  // The split of the last LoadWindowState, waiting for the next showing (0 when none).
  int LoadedSplit() const { return FLoadedSplit; }
  // The host shows the window: the waiting split is applied, once.
  void ApplyLoadedSplitState();
  // The top module changes: the tree state into State (SaveModuleState), and back from the
  // new module's state with the first showing's default container (LoadModuleState).
  void SaveModuleState(TExplorerModuleState* State);
  void LoadModuleState(TExplorerModuleState* State, const QString& ModuleName);
  const QString& DefaultSelectModule() const { return FDefaultSelectModule; }
  bool WarnExcludeModule() const { return FWarnExcludeModule; }
  bool ShowAutomatedFilter() const { return FShowAutomatedFilter; }
  int TipsHeight() const;
  void SetTipsHeight(int Value);

  // --- member list --------------------------------------------------------------------------
  TDisplayCache& Details() { return *FDetails; }
  void DetailsListData(TListItem* Item);
  void DrawDetailsItem(TListItem* Item, bool Selected, bool Focused, TListItemCanvas& Canvas);
  QString DetailsListInfoTip(int Row, bool TextFits) const;
  int DetailsListDataFind(const QString& Text, int Start, bool Wrap) const;
  void ChangeSortMode(TMemberOrder Order);
  void DetailsSortingItemClick();
  void SelectAllActionExecute();
  // The code items of the selected rows, in row order; see the member selection modes.
  std::vector<TCodeItem*> GetSelectedMembers(TMemberSelectionMode Mode, bool ExceptOnError) const;
  int VisibleImages() const { return FVisibleImages; }
  void UpdateVisibleImages();
  void UpdateDetailsImageLists();
  // The rows of the list as their texts (for tests and the bench).
  QStringList DetailsRows() const;

  // --- filters ------------------------------------------------------------------------------
  TCodeItems GetClassMemFilter() const;
  void SetClassMemFilter(TCodeItems Value);
  bool HideAccessors() const;
  bool HideComponents() const;
  bool HideControls() const;
  bool HideEventHandlers() const;
  bool HideRegions() const;
  bool ShowContainers() const;
  bool ShowTypes() const;
  bool ShowUnhandledTypes() const;
  bool ShowLocalProcs() const;
  bool ShowAncestors() const;
  bool ShowInterfaceSupport() const;
  bool ShowContainedRegions() const;
  bool IsDesignerClass() const { return FDesignerClassType != mctNoComponent; }
  TKvComponentType DesignerClassType() const { return FDesignerClassType; }
  void SetDesignerClassType(TKvComponentType Value);
  void LockFilter() { ++FFilterLock; }
  void UnLockFilter();
  bool FilterLocked() const { return FFilterLock > 0; }
  int FilterLockCount() const { return FFilterLock; }
  void FilterChange(TObject* Sender);
  // The filter re-runs so far (FilterChange calls that rebuilt the list).
  int FilterRuns() const { return FFilterRuns; }
  void UpdateFilterLayout();
  void UpdateMemberTypeFilter();
  void ReplicateMemberTypeFilter();
  void CreateVisibilityFilter();
  TVisibilities EffectiveVisFilter() const;
  TMembersFilter* GetCurrentFilter();
  void UpdateCurrentFilter();
  // "Show All Members"; Ctrl held inverts each visible filter.
  void actFilterAllMembersExecute(bool CtrlHeld);
  TVisibilityFilterController* VisibilityController() const { return FVisibilityController; }

  // --- enabling -----------------------------------------------------------------------------
  void UpdateContentsActions();
  void UpdateDetailsActions();
  // Goto module, Locate Editor Position, Close Module and the visible IDE commands are enabled
  // while the member list shows a module's content or search results.
  void UpdateMainActions();
  // Refresh is enabled only while the explorer is not synchronized.
  void SetSynchronized(bool Value);
  bool Synchronized() const { return FSynchronized; }
  TContentsRuleInput ContentsRuleInput() const;
  TDetailsRuleInput DetailsRuleInput() const;
  void SetInplaceEditing(bool Value);
  bool InplaceEditing() const { return FInplaceEditing; }

  // --- language and module access -----------------------------------------------------------
  TSourceLanguage* Language() const { return FLanguage; }
  void SetLanguage(TSourceLanguage* Value);
  // Raises the silent abort when the module's language is not the frame's.
  void CheckLanguage() const;
  void LanguageChange(TObject* Sender);
  TModuleEditor* GetModuleEditor() const;
  IClassModuleEditor* GetClassEditor() const;
  IRefactoringModuleEditor* GetRefactoringEditor() const;
  IPascalModuleEditor* GetAsPascalEditor() const;
  TEditorInterface* GetEditorInterface() const;
  TDesignerInterface* GetDsgnInterface() const;

  // --- entity insight, drag source, language commands (ExplorerFrm.Provider.cpp) -----------
  // The frame as the provider of the entity insight bars: its selected members.
  // Forces the module link's synchronisation.
  void BeforeEdit() override;
  // The link's entity insight editor (the null one without a link).
  IEntityInsightEditor* GetEditor() override;
  TInsightProviderType GetInsightProviderType() override { return iptExplorerMembers; }
  TKyxModuleLink* GetModuleLink() override { return FModuleLink; }
  // The module as selected container: its routines and class kinds; another container: its
  // methods.
  void GetNavigationContext(TList* List) override;
  // The silent abort for an empty selection. Each entry is found again, by the signature it had
  // when it was handed over, among the rows the list shows now (after a rebuild when the tree
  // was replaced); entries not shown are removed; none left: "Trapped invalid Vadudo Zadiruv
  // selection". Entries are never read before they are found again.
  void ValidateSelection(TList* Selection) override;
  // When the explorer insight is linked and the member list has the focus, the frame becomes
  // the controller's insight provider.
  void CheckEditorInsightProvider();
  // The frame as a provider handle (not owning; released when the frame goes).
  const TEntityInsightProviderPtr& InsightProviderRef() const { return FInsightProviderRef; }
  // The compact host on EntityInsightBar.
  TEntityInsightHost* EntityInsightHost() const { return FEntityInsightHost; }
  // The drag source: containers only (the module, namespaces, enumerations and class kinds),
  // from the tree or the member list, whichever has the focus.
  int GetDraggedEntityCount() override;
  bool GetDraggedEntity(int Index, QString& ModuleName, QString& Kind, QString& EntityPath) override;
  // The captions, hints and visible commands of the frame's language.
  void ApplyLanguageCommands();

  // --- code hint commands (ExplorerFrm.Hints.cpp) -------------------------------------------
  // Each acts only while a messages item of its category is selected (Repair Line breaks on any)
  // and clears the member list's selection before the module editor is called.
  void UnwrapDeclarationActionExecute();
  void ClassInterfaceHintsActionExecute();
  void SortingHintsActionExecute();
  // The classes of the selected rows (SelectedOnly) or of every row of "Unsorted classes".
  void SortUnsortedClasses(bool SelectedOnly);
  void UnwiredEventhandlersActionExecute();
  void ConvertWithActionExecute();
  // The cursor to the selected message, then the module editor runs the wizard.
  void InvokeStringWizard(const QString& WizardName);
  void MarkUnlocalizedActionExecute();
  void RepairLineBreaksActionExecute();

  // --- commands (ExplorerFrm.Commands.cpp) --------------------------------------------------
  // The members selected in single-parent mode and their parent: the selected contents item,
  // or on search results the first member's parent ("No (valid) members selected for this
  // operation" with ExceptOnError and no member).
  void GetImplicitParentAndMembers(TCodeItem*& Parent, std::vector<TCodeItem*>& Members, bool ExceptOnError) const;
  void EditMemberActionExecute();
  void EditClassActionExecute();
  void RenameMemberActionExecute();
  void RenameClassActionExecute();
  void DeleteMembersActionExecute();
  void DeleteClassActionExecute();
  void DoCutCopyMembers(bool DoCut);
  void CopyClassActionExecute();
  void CutClassActionExecute();
  void PasteMembersActionExecute();
  void PasteClassActionExecute();
  void PastePrototypeActionExecute();
  // The (full) names of the selected members, one a line, or of the focused member.
  void CopyMemberName(bool FullName);
  // The messages of the selected messages item as "[type]: text" lines (only the selected rows
  // with SelectedOnly).
  void CopyErrorsToClipboard(bool SelectedOnly);
  void AddMemberToSelectedClass(TCodeItemKind Kind);
  void AddClassOfKind(TClassKind Kind, bool WithDefaultAncestor);
  void AddDescendantActionExecute();
  void AddDelegateFromMethodActionExecute();
  void RebuildVisibilityMenu();
  void ChangeVisibility(QAction* Sender);
  void DetailsPopupPopup();
  void PrepareClassTemplateSubMenus();
  void ApplyTemplateHook(const QString& FileName);
  void OpenTemplateHook(const QString& FileName);
  void CreateClassTemplateActionExecute();
  // The attribute wizard on the items (nothing for none), inside one synchronizer edit.
  void RunAttributeWizard(const std::vector<TCodeItem*>& List);
  void AttributeWizardActionExecute();
  void SelectCodeActionExecute();
  void SelectClassCodeActionExecute();
  void ExploreContainerActionExecute();
  void RefreshActionExecute();
  void UndoLastActionExecute();
  void ExcludeModuleActionExecute();
  // The options page Properties opens for the selected node (empty: the dialog's default).
  QString PropertiesPageID() const;
  void PropertiesActionExecute();
  TCodeItem* IDEActionContext() const;
  QString IndexerSearchText() const;
  void InitializeIDEServicesActions();
  void InitializeSourceIndexerActions();
  // History and favorites.
  void HistoryPopupPopup();
  void ClassHistoryPopupPopup();
  void AddToHistory(TCodeItem* Item);
  void ToggleFavoriteActionExecute();
  void EraseFavorites(bool AllModules);
  void WireModuleEditor(TModuleEditor* Editor);
  void UnwireModuleEditor(TModuleEditor* Editor);
  void EditorFavoritesChanging();
  void EditorFavoritesChange();
  void ResetCurrentFavorites();
  QString CurrentModuleFileName() const;
  // The rows of Menu as text, one line per item, sub-menus indented ("-" for a separator).
  static QString MenuOutline(const QMenu* Menu);
  QMenu* ContentsPopup() const { return FContentsPopup; }
  QMenu* MainPopup() const { return FMainPopup; }
  QMenu* HistoryPopup() const { return FHistoryPopup; }
  QMenu* ClassHistoryPopup() const { return FClassHistoryPopup; }
  QMenu* VisibilityMenu() const { return FVisibilityMenu; }
  // Sub-menus of the pop-ups by their object name ("ContentsIDEItem", "DetailsIndexerItem",
  // "ApplyClassTemplateItem", ...); nullptr when none.
  QMenu* FindSubMenu(const QString& Name) const;

  // --- refactoring, conversion and ordering (ExplorerFrm.Refactor.cpp) ----------------------
  // The kind the selection converts from: with multiple selection the selected members' common
  // kind, else the focused member's kind; ckNone when none.
  TCodeItemKind GetConversionSource() const;
  // The opening of "Convert to": shows and enables its items.
  void ConvertItemClick();
  QMenu* ConvertToMenu() const { return FConvertToMenu; }
  // Converts the selected members (or the focused one) of the selected class to TargetKind.
  void ConvertMember(TCodeItemKind TargetKind);
  void BreakupPropertyItemClick();
  // Copy To... (Move To... with DoMove): the target picked in the select target dialog.
  void DoCopyTo(bool DoMove);
  // A new class of Kind holding copies of the selected members, through the class editor.
  void DoExtractClass(TClassKind Kind);
  // The selected contents item rearranged by SortProc (inside one synchronizer edit with
  // InOneEdit).
  void RearrangeSelected(const TRearrangeSortProc& SortProc, bool InOneEdit);
  void RearrangeActionExecute();
  void CheckSortingActionExecute();
  void NormalizeLocalsActionExecute();
  void NormalizeUsesClauseActionExecute();
  TExplorerRearrangeMode RearrangeMode() const { return FRearrangeMode; }
  void SetRearrangeMode(TExplorerRearrangeMode Value);
  void RearrangeModeActionExecute();
  void RearrangeImplModeActionExecute();
  // The focused member (its implementation in the implementation mode) one place up or down.
  void MoveEntity(bool Down);
  // Checks the item of the current member sort mode in the "Order Members View by" menus.
  void MembersOrderByPopupPopup();
  // The sorting options of Language changed: the contents are rebuilt for the frame's language.
  void SortOptionsChange(TSourceLanguageKind Language);
  TSortingOptionsObserver* SortOptionsObserver() const { return FSortOptionsObserver.get(); }

  // --- go-to commands (ExplorerFrm.Goto.cpp) ------------------------------------------------
  // "Goto Ancestor": the selected class's ancestor (the classifier's default one when it names
  // none), with the focused member's namesake selected there.
  void GotoAncestorActionExecute();
  void GotoInheritedMethodActionExecute();
  // The focused property's read (or write) member, located at its implementation.
  void LocateFocusedPropAccess(bool ReadMember);
  // Selects the type (and its member MemberName), opening the module that declares it when it
  // is not the current one.
  void NavigateToType(const QString& RefTypeName, TCodeItemKind Kind, const QString& MemberName);
  // The reference nodes' navigation: deferred to NavigateTimer (NavigateToGenericRefName).
  void NavigateToType(const QString& RefTypeName, TClassKind ClassKind) override;
  void NavigateToGenericRefName(const QString& RefTypeName, TClassKind ClassKind);
  void NavigateTimerTimer();
  // Raises the not-found message of Reference.
  [[noreturn]] static void CannotNavigateToReference(const QString& Reference);
  // Opens the module in the editor, parses it at once and switches the explorer to it; false
  // for an empty name or when the editor cannot open it.
  bool OpenModule(const QString& ModuleName);
  // An include file item's file opened; whether Item was one.
  bool HandleIncludeFile(TCodeItem* Item);
  // Every file opened in the editor; Handled is set.
  void FilesDropped(const QStringList& Files, int X, int Y, bool& Handled);
  // The drop of Data at Pos: the whole local path of each URL to FilesDropped; whether the drop
  // was taken.
  bool DropFiles(const QMimeData* Data, QPoint Pos);
  void ShowRelatedClasses();
  void NavigateToRelatedClass(const QString& ModuleName, const QString& RefTypeName, TCodeItemKind Kind);
  // A click on the tree with the modifiers held: Ctrl+Alt selects the class's declaration code;
  // otherwise the selected container is located, and with Alt alone its related classes show.
  void ContentsTreeClick(TShiftState Shift);
  // The queued "Goto Ancestor" of Backspace on a top-level class node.
  void WMGotoAncestor();
  // The queued "Goto Ancestor" calls handled so far.
  int GotoAncestorMessages() const { return FGotoAncestorMessages; }

  // --- member search bar (ExplorerFrm.SearchBar.cpp) ---------------------------------------
  // The search text of the bar (the members filter reads it while the bar's panel is visible).
  QString GetMemberSearchText() const;
  // The handlers of the bar's edit: text changed, focus in and out, a key down (a virtual key
  // code, set to 0 when the bar took it) and a key press (Enter and Escape become null).
  void MemberSearchEditChange();
  void MemberSearchEditEnter();
  void MemberSearchEditExit();
  void MemberSearchEditKeyDown(uint16_t& Key, TShiftState Shift);
  void MemberSearchEditKeyPress(QChar& Key);
  // A non-empty search text goes to the top of the bar's completion list (at most 30).
  void PushSearchHistory();
  // Clears a non-empty search text for Source: always for the frame itself, for the member
  // list with sbsDetails, for the contents tree with sbsContents unless the module search
  // node is selected.
  void AutoClearMemberSearchBar(QObject* Source);
  // A mouse button released over one of the views (Sender): a left click without modifiers
  // clears the bar for that view.
  void AutoClearMouseUpHandler(QObject* Sender, Qt::MouseButton Button, TShiftState Shift);
  // The clear timer runs exactly while sbsEditor is set and the search text is not empty.
  void UpdateClearMemberSearchTimer();
  void ClearMemberSearchTimerTimer();
  void SearchBarOptionsChanged();
  void FocusSearchBar();
  void FocusSearchBarActionExecute();
  // Selects the module search node and focuses the bar.
  void StartModuleSearch();
  // Selects the top-level module search node; false when there is none or it was selected.
  bool SelectSearchResults();
  bool IsSearchResultsSelected() const;
  // Whether Enter passes over the first row: at least two rows, and the first row's name
  // does not contain the search text (without case).
  bool IsFirstItemIgnored() const;
  // The match options the member builder gets: the shared search bar options, or their
  // defaults while those do not exist.
  TSearchBarMatchOptions MemberSearchOptions() const;
  // Test hook: the rearrange mode set as it is, without the mode command's other effects.
  void SetRearrangeModeDirect(TExplorerRearrangeMode Value) { FRearrangeMode = Value; }

  // --- drag and drop, in-place rename (ExplorerFrm.DragDrop.cpp) ----------------------------
  // The MIME type of the drags of the frame's own views; the data names the source view.
  static QString ExplorerDragMimeType();
  // A press in the tree (viewport coordinates) or the list (its own coordinates): selects the
  // node under the mouse; a click on the icon of a reference node runs its double-click action
  // (queued); otherwise readies a drag that starts once the mouse passes the drag threshold.
  void ContentsTreeMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  void DetailsListMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  // The view a press readied a drag of (nullptr when none).
  QObject* PendingDragSource() const { return FPendingDrag; }
  // Runs instead of the system drag when set (tests): the source view and the drag's data.
  std::function<void(QObject* Source, const QMimeData& Data)> OnStartDrag;
  // The drop rules for a drag of Source (the tree, the list or anything else) at X, Y: over the
  // tree in viewport coordinates, over the list in its own.
  TExplorerDropDecision ContentsTreeDragDecision(QObject* Source, int X, int Y, TShiftState Shift) const;
  TExplorerDropDecision DetailsListDragDecision(QObject* Source, int X, int Y) const;
  // The drag moves over a view: whether a drop is taken there; the tree's cursor follows.
  bool ContentsTreeDragOver(QObject* Source, int X, int Y, TShiftState Shift);
  bool DetailsListDragOver(QObject* Source, int X, int Y);
  // The drops: each runs one module editor operation (one undo step), or nothing.
  void ContentsTreeDragDrop(QObject* Source, int X, int Y, TShiftState Shift);
  void DetailsListDragDrop(QObject* Source, int X, int Y);
  // A drag ended (dropped, left the view or given up): the list's row and the tree's node
  // marked as drop target lose the mark, the tree its drag cursor.
  void DetailsListEndDrag();
  void ContentsTreeEndDrag();
  // The drag cursor the tree shows (crDefault before the first drag).
  TCursor TreeDragCursor() const { return FTreeDragCursor; }
  // How often the tree's cursor was assigned.
  int TreeCursorAssignments() const { return FTreeCursorAssignments; }
  // In-place rename of a tree node.
  void ContentsTreeEditing(TTreeNode* Node, bool& AllowEdit);
  void ContentsTreeChangeEditText(TTreeNode* Node, QString& Text);
  // Checks the new name S and posts the rename (message 1024); raises on an invalid name.
  void ContentsTreeEdited(TTreeNode* Node, QString& S);
  void ContentsTreeCancelEdit();
  // Message 1024, the posted rename: the node named by its key and index in the tree of
  // rebuild Generation gets its item renamed to its text; dropped once the tree was rebuilt.
  void WMTreeAction(int WParam, int Generation, const QString& NodeKey, int NodeIndex);
  // The posted renames handled so far, and those of them dropped as stale.
  int TreeActionMessages() const { return FTreeActionMessages; }
  int StaleTreeActions() const { return FStaleTreeActions; }
  // In-place rename of the focused member row.
  void DetailsListEditing(TListItem* Item, bool& AllowEdit);
  void DetailsListChangeEditText(TListItem* Item, QString& Text);
  void DetailsListEdited(TListItem* Item, QString& S);
  void DetailsListCancelEdit();

  // --- options, layout, looks ---------------------------------------------------------------
  void JarnexOptionsChanged(TJarnexOptChanges Changes);
  // Receives the effect names of the options reaction (tests).
  TOptionsEffectLog OnOptionsEffect;
  int Layout() const { return FLayout; }
  void SetLayout(int Value);
  void VerifySplitters();
  void FormResize();
  int GetSplit() const;
  void SetSplit(int Value);
  void SetBlockSplitterChecks(bool Value) { FBlockSplitterChecks = Value; }
  void UpdateVisibleToolbars();
  TToolBar* ToolbarOf(TKyxToolbar Toolbar) const;
  void UpdateImageLists();
  void StopTimers();
  void Hibernate();
  void WakeUp();
  bool Hibernating() const { return FHibernating; }
  bool IsEntityInsightChild() const;

  // --- the explorer for its window and the rest of the add-in (ExplorerFrm.Host.cpp) ---------
  // The frame is the IKyxExplorer that ShowExplorer answers: FocusSearchBar and
  // StartModuleSearch (the search bar), LocateEditorPosForceFocus (the navigation) and
  // SaveShortcuts (the operations).
  // The font options on Frame: with DefaultFont the frame follows its parent's font; otherwise
  // it keeps its own (no longer following the parent), with FontName when set and FontSize
  // when above 0.
  static void ApplyFontOptions(QWidget* Frame, const TJarnexOptions& Options);

  // --- usage counting and shortcuts (ExplorerFrm.Operations.cpp) ----------------------------
  // The execute hook of the main, contents and member lists: counts the action's use under
  // its name and the frame's language (the two in-place renames are not counted here);
  // Handled stays false, so the action's own handler runs.
  void LogActionExecute(TCustomAction* Action, bool& Handled);
  // The shortcuts of the four lists into the explorer's key: "\MainShortcutsEx",
  // "\ContentsShortcutsEx", "\DetailsShortcutsEx" and "\DocShortcutsEx" (a key that cannot be
  // opened is skipped).
  void SaveShortcuts();
  // The language index the usage log counts under (0 without a language).
  int UsageLanguageIndex() const;

  // --- toolbars, panes, documentation and tips (ExplorerFrm.Toolbars.cpp) ------------------
  // The toolbar pop-up: which of the four bars it opened on (false: none of them).
  bool GetCustomizePopupToolbarKind(TKyxToolbar& ToolbarKind) const;
  // The widget the toolbar pop-up opened on (a toolbar, the documentation frame's bar, ...).
  QWidget* CustomizePopupComponent() const { return FCustomizePopupComponent; }
  // Opens the toolbar pop-up for Bar at the screen point (the bars' context menu).
  void PopupCustomizeMenu(QWidget* Bar, const QPoint& ScreenPos);
  // Before the pop-up opens on Component: the filter items and "Customize..." by the bar.
  void CustomizePopupPopup(QWidget* Component);
  void CustomizeTBItemClick();
  void HideTBItemClick();
  void ToolbarsItemClick();
  void ToggleToolbar(QAction* Item);
  // The pop-up's items by their object names ("CustomizeTBItem", "HideTBItem",
  // "ShrinkModeItem", "ToolbarsItem", "TipOfTheDayItem", "CancelItem", ...).
  QAction* CustomizePopupItem(const QString& Name) const;
  QMenu* ToolbarsMenu() const { return FToolbarsMenu; }
  // "Toggle Layout".
  void LayoutActionExecute();
  bool GetContentsPaneClosed() const;
  void SetContentsPaneClosed(bool Value);
  // The documentation pane's shutter is shown (the pane option is on).
  bool DocShutterVisible() const;
  bool DocPaneClosed() const;
  void SetDocPaneClosed(bool Value);
  int DocSplit() const;
  void SetDocSplit(int Value);
  // The documentation pane after a documentation options change, and whether its frame follows
  // the editor's current entity (frame shown, pane option on, shutter open).
  void UpdateDocPaneOptions();
  void UpdateDocEditorTracking();
  void DocShutterCloseChange();
  // The documentation frame (nullptr when the wizard subsystem gave none) and its action list
  // (the subsystem's list without a frame).
  QWidget* DocEditor() const { return FDocEditor; }
  TActionList* GetDocEditorActions() const;
  // Whether the documentation frame follows the current entity (false without a frame).
  bool DocEditorTracking() const;
  // Tips: the store's tips of the member and contents actions, the window, the message view.
  void InitializeTips();
  static QString ReformatTip(const QString& Tip);
  void TipWindowActionExecute();
  void ShowTipWindow();
  void TipWindowResize();
  QSplitter* TipWindowSplitter() const { return FTipWindowSplitter; }
  // Repairs: the member list's pop-up set back; the contents pane shown again when its window
  // went invisible.
  void FixPopup();
  void PopupTimerTimer();
  void CheckContentsVisibility();
  // The member list's pop-up menu as the IDE may replace it (nullptr: the frame's own).
  QMenu* DetailsListPopup() const;
  void SetDetailsListPopup(QMenu* Menu);
  void SetBlockVerifySplitters(bool Value);
  bool BlockVerifySplitters() const { return FBlockSplitterChecks; }

  // --- the pieces, for the host and the tests -----------------------------------------------
  TAutoScrollTreeView* ContentsTree() const { return FContentsTree; }
  TAutoScrollListView* DetailsList() const { return FDetailsList; }
  TToolBar* ContentsToolbar() const { return FContentsToolbar; }
  TToolBar* MembersToolBar() const { return FMembersToolBar; }
  TToolBar* MembersFilterBar() const { return FMembersFilterBar; }
  TToolBar* EntityInsightBar() const { return FEntityInsightBar; }
  TKvShutter* VSplitter() const { return FVSplitter; }
  TKvShutter* HSplitter() const { return FHSplitter; }
  TKvShutter* DocShutter() const { return FDocShutter; }
  QWidget* ContentsPnl() const { return FContentsPnl; }
  QWidget* DetailsPnl() const { return FDetailsPnl; }
  QWidget* DocPanel() const { return FDocPanel; }
  TSizingPanel* MemberSearchPanel() const { return FMemberSearchPanel; }
  TAutoCompleteEdit* MemberSearchEdit() const { return FMemberSearchEdit; }
  TTipsWindowFrame* TipWindow() const { return FTipWindow; }
  QLabel* ModuleLbl() const { return FModuleLbl; }
  QLabel* LocationLbl() const { return FLocationLbl; }
  QMenu* MembersOrderByPopup() const { return FMembersOrderByPopup; }
  QMenu* DetailsPopup() const { return FDetailsPopup; }
  QMenu* CustomizePopup() const { return FCustomizePopup; }
  TActionList* ActionListOf(TExplorerActionList List) const;
  // The frame's action named Name, in any list; nullptr when none.
  TCustomAction* FindAction(const QString& Name) const;
  TExplorerTreeState* TreeState() const { return FTreeState.get(); }
  TOneShotTimer* EntityInsightTimer() const { return FEntityInsightTimer; }
  TOneShotTimer* NavigateTimer() const { return FNavigateTimer; }
  TIntervalTimer* PopupTimer() const { return FPopupTimer; }
  TIntervalTimer* ClearMemberSearchTimer() const { return FClearMemberSearchTimer; }
  TMessagesItem* DisplayErrors() const { return FDisplayErrors.get(); }
  TMessagesItem* LiveMetrics() const { return FLiveMetrics.get(); }
  // Test hook: runs inside RebuildContents after the tree is cleared (may raise).
  std::function<void()> OnRebuildContentsHook;
  // The entity insight hand-over (the timer's tick): how often it ran, and the members handed.
  int EntityInsightTicks() const { return FEntityInsightTicks; }
  // The tree's nodes as indented text, one line each ("  TFoo [121]").
  QString ContentsOutline() const;

protected:
  void InitImages() override;
  void KyxStyleChanged() override;
  void AfterChangeScale() override;
  void resizeEvent(QResizeEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dragMoveEvent(QDragMoveEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

private:
  // Structure (ExplorerFrm.cpp).
  void CreateControls();
  void CreateActions();
  void CreateToolbars();
  void CreateMenus();
  void CreateTimers();
  void CreateSearchEdit();
  void WireEvents();
  TToolButton* AddActionButton(TToolBar* Bar, const char* ActionName, bool Hidden = false);
  void AddSeparatorButton(TToolBar* Bar);
  TToolButton* AddDropDownButton(TToolBar* Bar, const QString& Caption, QMenu* Menu, int ImageIndex);
  void ApplyLayoutWidgets();
  void FitDetailsColumn();
  void Trace(const QString& Line) const;
  void Effect(const char* Name);
  // Rebuild (ExplorerFrm.Rebuild.cpp).
  void FillLiveMetrics(TModuleItem* Module, TDesignerInterface* Designer);
  TTreeNode* FindNodeOfItem(const TCodeItem* Item) const;
  // Details (ExplorerFrm.Details.cpp).
  void EntityInsightTimerTick();
  void SortOrderItemClicked(QAction* Item);
  // Filters.
  void FilterActionExecute(TCustomAction* Action);
  // Navigation (ExplorerFrm.Navigation.cpp).
  void CreateEntityObserver();
  void WireNavigationEvents();
  void SetModuleLblText(const QString& ModuleName);
  void SetLocationLinkLook(bool Link);
  void EscapeKeyDown(uint16_t& Key);
  bool LocateEditorMember(TCodeItem* Item);
  void ApplyEditResultLines(TEditResult& Result);
  void WMControlScrollHandler();
  // Commands (ExplorerFrm.Commands.cpp).
  void CreateCommandHandlers();
  // Entity insight and code hint commands (ExplorerFrm.Provider.cpp, ExplorerFrm.Hints.cpp).
  void CreateEntityInsightHost();
  void ReleaseEntityInsightProvider();
  void CreateHintCommandHandlers();
  // The rows of the selected messages item of Category (any with an empty one) that are
  // selected; false when no such item is selected.
  bool SelectedHintRows(const QString& Category, std::vector<const TMessageDetails*>& Rows, bool All = false) const;
  // The go-to commands' handlers and the drop target (ExplorerFrm.Goto.cpp).
  void CreateGotoHandlers();
  // The refactoring, conversion and ordering commands' handlers, hints and menu items, and the
  // sorting-options observer (ExplorerFrm.Refactor.cpp).
  void CreateRefactorHandlers();
  void CreateSortOptionsObserver();
  void SelectMemberOnName(const QString& MemberName);
  void CreatePopupMenus();
  void OpenIncludeFile(TCodeItem* Item);
  void SelectItemLines(TCodeItem* Item);
  // Starts the in-place rename of the focused row, or of the selected node.
  void StartMemberRename();
  void StartContainerRename();
  // Posts "Goto Ancestor" to run after the current key event (ExplorerFrm.Goto.cpp).
  void GotoAncestorFromTree();
  // The search bar (ExplorerFrm.SearchBar.cpp): the edit's events, its pop-up menu, the clear
  // timer, the mouse-ups of the views and the search bar options observer.
  void WireSearchBar();
  // The observer and the event handling go while the controls still exist.
  void ReleaseSearchBar();
  // Selects and focuses row Index alone; an index outside the list does nothing.
  void SelectListItem(int Index);
  // Typing in a rearrange mode ends it: the mode off, its commands reset, the list re-filtered.
  void SearchSwitchesRearrangeOff();
  TSearchBarOptionsObserver* FSearchBarObserver = nullptr;
  QObject* FSearchBarEvents = nullptr;
  // Drag and drop (ExplorerFrm.DragDrop.cpp).
  void WireDragDropEvents();
  // The drop description of a drag of Source at X, Y (the views' coordinates as above).
  TExplorerDropInput TreeDropInput(QObject* Source, int X, int Y, TShiftState Shift) const;
  TDropNodeFacts DropNodeFacts(TTreeNode* Node, bool AsSource) const;
  void SetTreeDragCursor(TCursor Value);
  // Starts the readied drag of Source: the system drag, or OnStartDrag.
  void StartDrag(QObject* Source);
  void DropTreeOnTree(TTreeNode* Target, TExplorerDropOperation Operation);
  void DropRowsOnTree(TTreeNode* Target, bool Move, bool Alt);
  // Counts a use of Operation (when the usage log knows it) in the frame's language.
  void CountUse(const QString& Operation) const;

  // Controls.
  QWidget* FLocationPnl = nullptr;
  QLabel* FModuleLbl = nullptr;
  QLabel* FLocationLbl = nullptr;
  QWidget* FDocPanel = nullptr;
  TKvShutter* FDocShutter = nullptr;
  QWidget* FExplorerPnl = nullptr;
  QWidget* FContentsPnl = nullptr;
  TToolBar* FContentsToolbar = nullptr;
  TAutoScrollTreeView* FContentsTree = nullptr;
  TKvShutter* FVSplitter = nullptr;
  TKvShutter* FHSplitter = nullptr;
  QWidget* FDetailsPnl = nullptr;
  TToolBar* FMembersToolBar = nullptr;
  TToolBar* FMembersFilterBar = nullptr;
  TSizingPanel* FMemberSearchPanel = nullptr;
  TAutoCompleteEdit* FMemberSearchEdit = nullptr;
  TToolBar* FEntityInsightBar = nullptr;
  QSplitter* FTipWindowSplitter = nullptr;
  TAutoScrollListView* FDetailsList = nullptr;
  TTipsWindowFrame* FTipWindow = nullptr;
  // Menus.
  QMenu* FSortPopup = nullptr;
  QMenu* FContentsPopup = nullptr;
  QMenu* FDetailsPopup = nullptr;
  // The member list menu's module string wizard item (no action of its own: its visibility is
  // that of the messages rules, its command the wizard action's).
  QAction* FModuleStringWizardItem = nullptr;
  QMenu* FMainPopup = nullptr;
  QMenu* FMembersOrderByPopup = nullptr;
  QMenu* FHistoryPopup = nullptr;
  QMenu* FClassHistoryPopup = nullptr;
  QMenu* FCustomizePopup = nullptr;
  QMenu* FContentsOrderByPopup = nullptr;
  QMenu* FMemberTypeFilterMenu = nullptr;
  QMenu* FMemberVisibilityFilterMenu = nullptr;
  QMenu* FCustomizeTypeFilterMenu = nullptr;
  QMenu* FCustomizeVisibilityFilterMenu = nullptr;
  QMenu* FVisibilityMenu = nullptr;
  QMenu* FApplyTemplateMenu = nullptr;
  QMenu* FOpenTemplateMenu = nullptr;
  QMenu* FUnregisterTemplateMenu = nullptr;
  QMenu* FConvertToMenu = nullptr;
  std::vector<QMenu*> FIDEMenus;
  std::vector<QMenu*> FIndexerMenus;
  TModuleEditor* FWiredEditor = nullptr;
  // The class template repository's hooks point to this frame (cleared when it goes).
  bool FTemplateHooksSet = false;
  // Actions.
  std::map<TExplorerActionList, TActionList*> FActionLists;
  QHash<QString, TCustomAction*> FActions;
  // Timers.
  TIntervalTimer* FPopupTimer = nullptr;
  TOneShotTimer* FNavigateTimer = nullptr;
  TIntervalTimer* FClearMemberSearchTimer = nullptr;
  TOneShotTimer* FEntityInsightTimer = nullptr;
  QObject* FTimerOwner = nullptr;

  // State.
  TKyxModuleLink* FModuleLink = nullptr;
  std::shared_ptr<TModuleItem> FPin;
  std::unique_ptr<TDisplayCache> FDetails;
  int FContentsLock = 0;
  int FDetailsLock = 0;
  int FFilterLock = 0;
  int FFilterRuns = 0;
  int FGeneration = 0;
  TRebuildTimes FRebuildTimes;
  TCodeItemKind FCurContent = ckNone;
  TKyxCustomItemKind FCurCustomKind = xckNone;
  TKvComponentType FDesignerClassType = mctNoComponent;
  TSourceLanguage* FLanguage = nullptr;
  int FLayout = -1;
  int FVisibleImages = 0;
  TExplorerRearrangeMode FRearrangeMode = xrmDisabled;
  bool FInplaceEditing = false;
  bool FSynchronized = false;
  bool FBlockSplitterChecks = true;
  bool FWarnExcludeModule = true;
  bool FShowAutomatedFilter = false;
  bool FBlockSyncOnActivate = false;
  bool FDestroying = false;
  bool FDestroyed = false;
  bool FHibernating = false;
  bool FInitialized = false;
  // The contents pane takes its third of the client once the frame has its size.
  bool FSplitPending = true;
  TReferenceList FReferenceItemList;
  std::unique_ptr<TMessagesItem> FDisplayErrors;
  std::unique_ptr<TMessagesItem> FLiveMetrics;
  std::unique_ptr<TMessagesItem> FParseErrors;
  std::unique_ptr<TExplorerTreeState> FTreeState;
  TVisibilityFilterController* FVisibilityController = nullptr;
  std::unique_ptr<TMembersFilter> FCurrentFilter;
  std::unique_ptr<TToolButtonFilter> FPropertyFilter;
  std::unique_ptr<TJarnexOptionsObserver> FOptionsObserver;
  std::vector<TCodeItem*> FBookmarkedMembers;
  TCodeItem* FBookmarkedFocus = nullptr;
  int FBookmarkRowCount = -1;
  QString FMetricsNode;
  int FLoadedSplit = 0;
  // The contents pane keeps a third of the panel through every resize until the user moves the
  // splitter or a stored split is loaded (a third of the first, small size was a tree of three rows).
  bool FSplitFollowsSize = true;
  std::unique_ptr<TCurrentEntityObserver> FEntityObserver;
  bool FAllowLocationSync = true;
  int FControlScrollMessages = 0;
  bool FDocPaneClosed = false;
  // Room for two lines of documentation and the pane's horizontal scroll bar.
  int FDocSplit = 88;
  int FTipsHeight = 100;
  QString FDefaultSelectModule;
  QString FLocationHint;
  QString FLastEditPosHint;
  TCustomImageList* FLocalImages = nullptr;
  int FEntityInsightTicks = 0;
  std::vector<std::pair<int, int>> FSavedToolbarHeights;
  // The shortcut snapshots of the action lists, taken while a node or row is renamed in place.
  std::vector<std::unique_ptr<TActionListStatus>> FListStates;
  std::vector<TToolButton*> FFilterButtons;
  // Toolbars, panes and tips (ExplorerFrm.Toolbars.cpp).
  void CreateCustomizePopup();
  void RegisterToolbars();
  void CreateDocEditor();
  QPointer<QWidget> FCustomizePopupComponent;
  QMenu* FToolbarsMenu = nullptr;
  QMenu* FShrinkModeMenu = nullptr;
  QPointer<QWidget> FDocEditor;
  QPointer<QObject> FDetailsListPopup;
  // Usage counting (ExplorerFrm.Operations.cpp).
  void InstallUsageLogging();
  // The deferred navigation of NavigateToGenericRefName.
  QString FNavigateRefTypeName;
  TClassKind FNavigateClassKind = clClass;
  int FGotoAncestorMessages = 0;
  // Entity insight (ExplorerFrm.Provider.cpp): the host, the frame as provider, and what the
  // last hand-over gave: each item with its signature, and the tree they belong to (held, so
  // that an entry coming back is never a freed item).
  TEntityInsightHost* FEntityInsightHost = nullptr;
  TEntityInsightProviderPtr FInsightProviderRef;
  std::vector<std::pair<TCodeItem*, QString>> FInsightHanded;
  std::shared_ptr<TModuleItem> FInsightTree;
  // The refactoring commands (ExplorerFrm.Refactor.cpp).
  std::unique_ptr<TSortingOptionsObserver> FSortOptionsObserver;
  // Drag and drop and in-place rename. The views' filter goes with the frame's members, before
  // the widget base deletes the views.
  std::unique_ptr<QObject> FDragFilter;
  QPointer<QObject> FPendingDrag;
  QPoint FDragStart;
  // While the system drag of a view runs: the drop that came, to run after it.
  bool FInSystemDrag = false;
  std::function<void()> FDropAfterDrag;
  TCursor FTreeDragCursor = crDefault;
  int FTreeCursorAssignments = 0;
  int FTreeActionMessages = 0;
  int FStaleTreeActions = 0;
};

// The frame while it lives; nullptr otherwise.
extern TKvExplorerForm* KvExplorerForm;

// The environment options dialog's caption: "%s properties" with the add-in's description.
void InitEnvOptions();
QString EnvOptionsCaption();

}  // namespace kyx
