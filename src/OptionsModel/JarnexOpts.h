// The add-in's general options: the explorer's display and synchronisation settings, editor
// bookmarks, designer restrictions, colours and fonts (TJarnexOptions); the documentation pane
// settings with one documentation comment profile per source language
// (TKyxDocumentationOptions); and the base of the IDE integration options.
//
// Changes are announced to observers as a set of change kinds; changes made between Lock and
// the outermost UnLock are announced once. Persistence is by published properties, one
// registry value per property; which key is used is decided by the caller.
//
// The singletons are made on first use and freed by FinalizeJarnexOpts. Main thread only.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Engine/CodeItemSort.h"
#include "Engine/SortingOpts.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/Sets.h"
#include "Platform/Rtl/TypInfo.h"
#include "Platform/Vcl/Graphics.h"
#include "World/DataTyp.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kyx {

class TRegistry;
enum TDocKind : uint8_t;

// --- change kinds ----------------------------------------------------------------------------

enum TJarnexOptChange : uint8_t {
  mcContDispMode,
  mcContDispOpts,
  mcRebuildContents,
  mcToolbars,
  mcDocPane,
  mcDetSorting,
  mcDetDispOpts,
  mcMemberFilter,
  mcDesignerRestrictions,
  mcRefreshGUI,
  mcLayout,
  mcFont,
  mcImageStyle,
  mcSynchronization
};
// Held in 16 bits: kinds above 15 are not collected.
using TJarnexOptChanges = TSet<TJarnexOptChange, 16>;

// --- option types ----------------------------------------------------------------------------

enum TContentsDisplayMode : uint8_t { dmCode, dmSorted, dmHierarchy };
enum TContentsDisplayOption : uint8_t {
  cdShowModuleName,
  cdShowLocation,
  cdDefaultFont,
  cdShowType,
  cdQualifyNestedClasses
};
using TContentsDisplayOptions = TSet<TContentsDisplayOption, 8>;
enum TDetailsDisplayOption : uint8_t {
  ddShowType,
  ddShowVisibility,
  ddShowInfo,
  ddShowProcVisibility,
  ddShowParams
};
using TDetailsDisplayOptions = TSet<TDetailsDisplayOption, 8>;
enum TDesignerRestriction : uint8_t {
  drDeleteMethod,
  drEditMethod,
  drSelectComponent,
  drDeleteComponent,
  drSelectClass
};
using TDesignerRestrictions = TSet<TDesignerRestriction, 8>;
enum TKyxToolbar : uint8_t { mtContentsTools, mtMemberTools, mtMemberFilters, mtEntityInsight };
using TKyxToolbars = TSet<TKyxToolbar, 8>;
inline constexpr TKyxToolbars AllKyxToolbars{mtContentsTools, mtMemberTools, mtMemberFilters, mtEntityInsight};
enum TSearchBarSource : uint8_t { sbsContents, sbsDetails, sbsEditor };
using TSearchBarSources = TSet<TSearchBarSource, 8>;
enum TDocPaneOneLinerMode : uint8_t { dolAuto, dolDisabled, dolEnabled };
enum TOneLinerMode : uint8_t { olmDisabled, olmBeforeDoc, olmAfterDoc };
enum TAutoUnElideMode : uint8_t { aueDisabled, aueModule, aueCursor };
// A font's character set; 1 is the default character set.
using TFontCharset = int;
inline constexpr TFontCharset DEFAULT_CHARSET = 1;

// The members of the enumerations as the settings store writes them.
const TEnumInfo& JarnexOptChangeTypeInfo();
const TEnumInfo& ContentsDisplayModeTypeInfo();
const TEnumInfo& ContentsDisplayOptionTypeInfo();
const TEnumInfo& DetailsDisplayOptionTypeInfo();
const TEnumInfo& DesignerRestrictionTypeInfo();
const TEnumInfo& KyxToolbarTypeInfo();
const TEnumInfo& SearchBarSourceTypeInfo();
const TEnumInfo& DocPaneOneLinerModeTypeInfo();
const TEnumInfo& OneLinerModeTypeInfo();
const TEnumInfo& AutoUnElideModeTypeInfo();

// The explorer's default font: the first of "Verdana", "Tahoma", "Arial", "MS Sans Serif"
// among the installed font families when a GUI application runs; else empty.
QString DefaultExplorerFontName();

class TJarnexOptionsObserver;

// --- the general options -----------------------------------------------------------------------

class TJarnexOptions : public TPersistent, public IPublished {
public:
  TJarnexOptions();
  ~TJarnexOptions() override;
  TJarnexOptions(const TJarnexOptions&) = delete;
  TJarnexOptions& operator=(const TJarnexOptions&) = delete;
  const char* ClassName() const override { return "TJarnexOptions"; }
  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  // Batching: the first Lock forgets the kinds collected so far; the outermost UnLock
  // announces what was collected, once. An UnLock without a Lock does nothing.
  void Lock();
  void UnLock();
  bool Locked() const { return FLockCnt > 0; }
  // Announces Kind: collected while locked, else told to the observers at once.
  void Change(TJarnexOptChange Kind);

  // No duplicates; observers hear in registration order. The list does not own them.
  void RegisterObserver(TJarnexOptionsObserver* Observer);
  void UnregisterObserver(TJarnexOptionsObserver* Observer);

  void HideToolbar(TKyxToolbar Toolbar);
  void ShowToolbar(TKyxToolbar Toolbar);
  bool IsExplorerInsightLinked() const { return FHiddenToolbars.Contains(mtEntityInsight); }

  // Every published option from R's open key, inside Lock and UnLock (one notification).
  void LoadFromRegistry(TRegistry& R);
  // Every published option to R's open key.
  void SaveToRegistry(TRegistry& R);

  // --- published options, in declaration order ---
  int AddMethodBookmark() const { return FAddMethodBookmark; }
  void SetAddMethodBookmark(int Value) { FAddMethodBookmark = Value; }
  TSearchBarSources AutoClearSearchBar() const { return FAutoClearSearchBar; }
  void SetAutoClearSearchBar(TSearchBarSources Value) { FAutoClearSearchBar = Value; }
  bool AutoModuleSearch() const { return FAutoModuleSearch; }
  void SetAutoModuleSearch(bool Value) { FAutoModuleSearch = Value; }
  bool AutoSyncExplorer() const { return FAutoSyncExplorer; }
  void SetAutoSyncExplorer(bool Value) { SetNotifying(FAutoSyncExplorer, Value, mcSynchronization); }
  TContentsDisplayOptions ClassesDisplayOptions() const { return FClassesDisplayOptions; }
  // cdShowType is always added.
  void SetClassesDisplayOptions(TContentsDisplayOptions Value);
  TColor ContainerColor() const { return FContainerColor; }
  void SetContainerColor(TColor Value) { SetNotifying(FContainerColor, Value, mcDetDispOpts); }
  TContentsDisplayMode ContentsDisplayMode() const { return FContentsDisplayMode; }
  void SetContentsDisplayMode(TContentsDisplayMode Value) { SetNotifying(FContentsDisplayMode, Value, mcContDispMode); }
  bool DefaultFont() const { return FDefaultFont; }
  void SetDefaultFont(bool Value) { SetNotifying(FDefaultFont, Value, mcFont); }
  TDesignerRestrictions DesignerRestrictions() const { return FDesignerRestrictions; }
  // Only the five restrictions are kept.
  void SetDesignerRestrictions(TDesignerRestrictions Value);
  TDetailsDisplayOptions DetailsDisplayOptions() const { return FDetailsDisplayOptions; }
  // Also sets the code model's DisplayProcParams to (ddShowParams in Value).
  void SetDetailsDisplayOptions(TDetailsDisplayOptions Value);
  TMemberOrder DetailsSortMode() const { return FDetailsSortMode; }
  void SetDetailsSortMode(TMemberOrder Value) { SetNotifying(FDetailsSortMode, Value, mcDetSorting); }
  int EntityTrackInterval() const { return FEntityTrackInterval; }
  // At most 10 gives 10; 2000 or more gives 2000.
  void SetEntityTrackInterval(int Value);
  bool EscapeFocussesEditor() const { return FEscapeFocussesEditor; }
  void SetEscapeFocussesEditor(bool Value) { FEscapeFocussesEditor = Value; }
  bool ExclusiveAccessFilter() const { return FExclusiveAccessFilter; }
  void SetExclusiveAccessFilter(bool Value) { SetNotifying(FExclusiveAccessFilter, Value, mcDetSorting); }
  int ExtractMethodBookmark() const { return FExtractMethodBookmark; }
  void SetExtractMethodBookmark(int Value) { FExtractMethodBookmark = Value; }
  TColor FavoriteColor() const { return FFavoriteColor; }
  void SetFavoriteColor(TColor Value) { SetNotifying(FFavoriteColor, Value, mcDetDispOpts); }
  bool FavoritesToTop() const { return FFavoritesToTop; }
  void SetFavoritesToTop(bool Value) { SetNotifying(FFavoritesToTop, Value, mcDetSorting); }
  QString FontName() const { return FFontName; }
  void SetFontName(const QString& Value) { SetNotifying(FFontName, Value, mcFont); }
  int FontSize() const { return FFontSize; }
  void SetFontSize(int Value) { SetNotifying(FFontSize, Value, mcFont); }
  bool FormsFollowIDE() const { return FFormsFollowIDE; }
  void SetFormsFollowIDE(bool Value) { FFormsFollowIDE = Value; }
  int GeneralSyncDelay() const { return FGeneralSyncDelay; }
  // At most 10 gives 10; more than 9999 gives 10000.
  void SetGeneralSyncDelay(int Value);
  TKyxToolbars HiddenToolbars() const { return FHiddenToolbars; }
  void SetHiddenToolbars(TKyxToolbars Value) { SetNotifying(FHiddenToolbars, Value, mcToolbars); }
  int Layout() const { return FLayout; }
  void SetLayout(int Value) { SetNotifying(FLayout, Value, mcLayout); }
  // The four options held by the file module cache: read from and written to the cache's
  // published property of the same name when the cache has one; the copy serves otherwise.
  bool LoadEditorFiles() const { return CacheBool(u"LoadEditorFiles", FLoadEditorFiles); }
  void SetLoadEditorFiles(bool Value) { SetCacheBool(u"LoadEditorFiles", FLoadEditorFiles, Value); }
  bool LoadProjectFiles() const { return CacheBool(u"LoadProjectFiles", FLoadProjectFiles); }
  void SetLoadProjectFiles(bool Value) { SetCacheBool(u"LoadProjectFiles", FLoadProjectFiles, Value); }
  TDetailsSortOptions MemberSortOptions() const { return FMemberSortOptions; }
  // dsoGroupAccess removes dsoAccessLast.
  void SetMemberSortOptions(TDetailsSortOptions Value);
  int ModifiedSyncDelay() const { return FModifiedSyncDelay; }
  // At most 10 gives 10; more than 9999 gives 10000.
  void SetModifiedSyncDelay(int Value);
  TCodeItems ModuleSubItems() const { return FModuleSubItems; }
  // Only ckModuleSection and ckUses are kept.
  void SetModuleSubItems(TCodeItems Value);
  int OriginalPositionBookmark() const { return FOriginalPositionBookmark; }
  void SetOriginalPositionBookmark(int Value) { FOriginalPositionBookmark = Value; }
  // The file module cache's field when a file module cache exists; else the copy.
  bool PersistentModuleInfo() const;
  void SetPersistentModuleInfo(bool Value);
  int ProjectOpenDelay() const;
  void SetProjectOpenDelay(int Value);
  TColor RearrangeColor() const { return FRearrangeColor; }
  void SetRearrangeColor(TColor Value) { SetNotifying(FRearrangeColor, Value, mcDetDispOpts); }
  TColor RearrangeImplColor() const { return FRearrangeImplColor; }
  void SetRearrangeImplColor(TColor Value) { SetNotifying(FRearrangeImplColor, Value, mcDetDispOpts); }
  int ResultPositionBookmark() const { return FResultPositionBookmark; }
  void SetResultPositionBookmark(int Value) { FResultPositionBookmark = Value; }
  bool ScrollToDoc() const { return FScrollToDoc; }
  void SetScrollToDoc(bool Value) { FScrollToDoc = Value; }
  bool SelectDefaultClass() const { return FSelectDefaultClass; }
  void SetSelectDefaultClass(bool Value) { FSelectDefaultClass = Value; }
  TColor SelectedFavoriteColor() const { return FSelectedFavoriteColor; }
  void SetSelectedFavoriteColor(TColor Value) { SetNotifying(FSelectedFavoriteColor, Value, mcDetDispOpts); }
  bool ShowNestingLevel() const { return FShowNestingLevel; }
  void SetShowNestingLevel(bool Value) { SetNotifying(FShowNestingLevel, Value, mcDetSorting); }
  bool SnapToDefaultButton() const { return FSnapToDefaultButton; }
  void SetSnapToDefaultButton(bool Value) { FSnapToDefaultButton = Value; }
  bool SplitControls() const { return FSplitControls; }
  void SetSplitControls(bool Value) { SetNotifying(FSplitControls, Value, mcMemberFilter); }
  bool SplitEventHandlers() const { return FSplitEventHandlers; }
  void SetSplitEventHandlers(bool Value) { SetNotifying(FSplitEventHandlers, Value, mcMemberFilter); }
  bool SplitOnCreateHandler() const { return FSplitOnCreateHandler; }
  void SetSplitOnCreateHandler(bool Value) { SetNotifying(FSplitOnCreateHandler, Value, mcMemberFilter); }
  int SurroundMRUSize() const { return FSurroundMRUSize; }
  // At most 0 gives 0; more than 8 gives 9.
  void SetSurroundMRUSize(int Value);
  TColor UnfocusedSelectionColor() const { return FUnfocusedSelectionColor; }
  void SetUnfocusedSelectionColor(TColor Value) { SetNotifying(FUnfocusedSelectionColor, Value, mcDetDispOpts); }
  bool UsePackageInfo() const { return CacheBool(u"UsePackageInfo", FUsePackageInfo); }
  void SetUsePackageInfo(bool Value) { SetCacheBool(u"UsePackageInfo", FUsePackageInfo, Value); }
  bool UseVSImages() const { return FUseVSImages; }
  void SetUseVSImages(bool Value) { SetNotifying(FUseVSImages, Value, mcImageStyle); }
  TKyxToolbars WrappedToolbars() const { return FWrappedToolbars; }
  void SetWrappedToolbars(TKyxToolbars Value) { SetNotifying(FWrappedToolbars, Value, mcToolbars); }

  // --- public views, not stored ---
  TContentsDisplayOptions ContentsDisplayOptions() const { return FClassesDisplayOptions; }
  void SetContentsDisplayOptions(TContentsDisplayOptions Value) { SetClassesDisplayOptions(Value); }
  TDetailsSortOptions DetailsSortOptions() const { return FMemberSortOptions; }
  void SetDetailsSortOptions(TDetailsSortOptions Value) { SetMemberSortOptions(Value); }
  bool QualifyNestedClasses() const { return FClassesDisplayOptions.Contains(cdQualifyNestedClasses); }
  TKyxToolbars VisibleToolbars() const { return AllKyxToolbars - FHiddenToolbars; }

private:
  template <typename V>
  void SetNotifying(V& Field, const V& Value, TJarnexOptChange Kind) {
    if (Field == Value) return;
    Field = Value;
    Change(Kind);
  }
  bool CacheBool(QStringView Name, bool& Copy) const;
  void SetCacheBool(QStringView Name, bool& Copy, bool Value);
  void Notify(TJarnexOptChanges Changes);

  std::vector<TJarnexOptionsObserver*> FObservers;
  int FLockCnt = 0;
  TJarnexOptChanges FChanges;

  int FAddMethodBookmark = 9;
  TSearchBarSources FAutoClearSearchBar{sbsContents, sbsEditor};
  bool FAutoModuleSearch = true;
  bool FAutoSyncExplorer = true;
  TContentsDisplayOptions FClassesDisplayOptions{cdDefaultFont, cdShowType, cdQualifyNestedClasses};
  TColor FContainerColor = RGB(235, 235, 250);
  TContentsDisplayMode FContentsDisplayMode = dmHierarchy;
  bool FDefaultFont = true;
  TDesignerRestrictions FDesignerRestrictions{drSelectComponent, drDeleteComponent, drSelectClass};
  TDetailsDisplayOptions FDetailsDisplayOptions{ddShowType, ddShowVisibility, ddShowInfo, ddShowProcVisibility,
                                                ddShowParams};
  TMemberOrder FDetailsSortMode = moVisibilityKind;
  int FEntityTrackInterval = 200;
  bool FEscapeFocussesEditor = true;
  bool FExclusiveAccessFilter = false;
  int FExtractMethodBookmark = 8;
  TColor FFavoriteColor = RGB(255, 255, 170);
  bool FFavoritesToTop = true;
  QString FFontName;
  int FFontSize = 10;
  bool FFormsFollowIDE = false;
  int FGeneralSyncDelay = 200;
  TKyxToolbars FHiddenToolbars{mtEntityInsight};
  int FLayout = 0;
  mutable bool FLoadEditorFiles = true;
  mutable bool FLoadProjectFiles = false;
  TDetailsSortOptions FMemberSortOptions{dsoGroupAccess, dsoGroupClassMembers, dsoGroupDispatchMethods};
  int FModifiedSyncDelay = 2500;
  TCodeItems FModuleSubItems{ckModuleSection, ckUses};
  int FOriginalPositionBookmark = 7;
  bool FPersistentModuleInfo = false;
  mutable int FProjectOpenDelay = 0;
  TColor FRearrangeColor = RGB(166, 202, 240);
  TColor FRearrangeImplColor = RGB(247, 247, 174);
  int FResultPositionBookmark = 9;
  bool FScrollToDoc = true;
  bool FSelectDefaultClass = false;
  TColor FSelectedFavoriteColor = RGB(224, 224, 96);
  bool FShowNestingLevel = true;
  bool FSnapToDefaultButton = false;
  bool FSplitControls = true;
  bool FSplitEventHandlers = true;
  bool FSplitOnCreateHandler = true;
  int FSurroundMRUSize = 3;
  TColor FUnfocusedSelectionColor = clBtnFace;
  mutable bool FUsePackageInfo = true;
  bool FUseVSImages = true;
  TKyxToolbars FWrappedToolbars{mtContentsTools, mtMemberFilters, mtEntityInsight};
};

// The general options, made on first use.
TJarnexOptions* JarnexOptions();
// The general options when they exist; nullptr otherwise (before first use, after shutdown).
TJarnexOptions* JarnexOptionsIfExists();

// Hears of the general options' changes. Registers itself with JarnexOptions() when made and
// unregisters when destroyed, while the options still exist.
class TJarnexOptionsObserver : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)

public:
  explicit TJarnexOptionsObserver(QObject* AOwner = nullptr);
  ~TJarnexOptionsObserver() override;

  // Only enabled observers are told; missed changes are not replayed.
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  std::function<void(TJarnexOptChanges Changes)> OnChange;

private:
  bool FEnabled = true;
};

// --- documentation options ---------------------------------------------------------------------

// The documentation comment conventions of one source language.
class TKyxDocProfile : public TPersistent, public IPublished {
public:
  explicit TKyxDocProfile(TSourceLanguageKind ALanguage);
  const char* ClassName() const override { return "TKyxDocProfile"; }
  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  TSourceLanguageKind Language() const { return FLanguage; }

  bool CompactDocumentation() const { return FCompactDocumentation; }
  void SetCompactDocumentation(bool Value) { FCompactDocumentation = Value; }
  bool CompactOneLiner() const { return FCompactOneLiner; }
  void SetCompactOneLiner(bool Value) { FCompactOneLiner = Value; }
  QString DocSignature() const { return FDocSignature; }
  // Trimmed; empty becomes "///".
  void SetDocSignature(const QString& Value);
  TOneLinerMode OneLinerMode() const { return FOneLinerMode; }
  // A real change fires OnChange.
  void SetOneLinerMode(TOneLinerMode Value);
  QString OneLinerSignature() const { return FOneLinerSignature; }
  // Trimmed; empty becomes "//1".
  void SetOneLinerSignature(const QString& Value);
  bool PickupAnyComment() const { return FPickupAnyComment; }
  void SetPickupAnyComment(bool Value) { FPickupAnyComment = Value; }

  // By documentation kind: documentation gives CompactDocumentation and DocSignature, the
  // one-liner CompactOneLiner and OneLinerSignature.
  bool Compact(TDocKind Kind) const;
  QString Signature(TDocKind Kind) const;
  bool UseOneLiner() const { return FOneLinerMode != olmDisabled; }

  TNotifyEvent OnChange;

private:
  TSourceLanguageKind FLanguage;
  bool FCompactDocumentation = false;
  bool FCompactOneLiner = false;
  QString FDocSignature = QStringLiteral("///");
  TOneLinerMode FOneLinerMode = olmBeforeDoc;
  QString FOneLinerSignature = QStringLiteral("//1");
  bool FPickupAnyComment = true;
};

// The documentation pane's settings and the profiles; changes reach the general observers as
// mcDocPane.
class TKyxDocumentationOptions : public TPersistent, public IPublished {
public:
  TKyxDocumentationOptions();
  ~TKyxDocumentationOptions() override;
  TKyxDocumentationOptions(const TKyxDocumentationOptions&) = delete;
  TKyxDocumentationOptions& operator=(const TKyxDocumentationOptions&) = delete;
  const char* ClassName() const override { return "TKyxDocumentationOptions"; }
  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  // Batching: the outermost UnLock announces mcDocPane once when anything notifying changed.
  void Lock();
  void UnLock();
  bool Locked() const { return FLockCnt > 0; }
  // While locked only marks the options modified; else JarnexOptions()->Change(mcDocPane).
  void Change();

  // The published options from R's open key, then the Pascal profile from the subkey
  // "Profiles\Pascal" when it exists (opened read-only); all inside Lock and UnLock. R's
  // key is closed afterwards.
  void LoadFromRegistry(TRegistry& R);
  // The published options to R's open key, then the Pascal profile to the subkey
  // "Profiles\Pascal" (created when missing). R's key is closed afterwards.
  void SaveToRegistry(TRegistry& R);

  // The profile of a language (lanUndefined: the profile of no language).
  TKyxDocProfile& Profiles(TSourceLanguageKind Language) const;

  bool ApplyWrapped() const { return FApplyWrapped; }
  void SetApplyWrapped(bool Value) { FApplyWrapped = Value; }
  bool DefaultFont() const { return FDefaultFont; }
  void SetDefaultFont(bool Value) { SetNotifying(FDefaultFont, Value); }
  TColor DocPaneColor() const { return FDocPaneColor; }
  void SetDocPaneColor(TColor Value) { FDocPaneColor = Value; }
  TDocPaneOneLinerMode DocPaneOneLinerMode() const { return FDocPaneOneLinerMode; }
  void SetDocPaneOneLinerMode(TDocPaneOneLinerMode Value) { SetNotifying(FDocPaneOneLinerMode, Value); }
  TFontCharset FontCharSet() const { return FFontCharSet; }
  void SetFontCharSet(TFontCharset Value) { SetNotifying(FFontCharSet, Value); }
  QString FontName() const { return FFontName; }
  void SetFontName(const QString& Value) { SetNotifying(FFontName, Value); }
  int FontSize() const { return FFontSize; }
  void SetFontSize(int Value) { SetNotifying(FFontSize, Value); }
  bool ShowDocPane() const { return FShowDocPane; }
  void SetShowDocPane(bool Value) { SetNotifying(FShowDocPane, Value); }
  bool Unwrap() const { return FUnwrap; }
  void SetUnwrap(bool Value) { FUnwrap = Value; }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value) { SetNotifying(FWordWrap, Value); }
  int WrapWidth() const { return FWrapWidth; }
  // At most 20 gives 20; 1024 or more gives 1024.
  void SetWrapWidth(int Value);

private:
  template <typename V>
  void SetNotifying(V& Field, const V& Value) {
    if (Field == Value) return;
    Field = Value;
    Change();
  }

  std::array<std::unique_ptr<TKyxDocProfile>, 2> FProfiles;
  int FLockCnt = 0;
  bool FModified = false;

  bool FApplyWrapped = true;
  bool FDefaultFont = true;
  TColor FDocPaneColor = clWindow;
  TDocPaneOneLinerMode FDocPaneOneLinerMode = dolAuto;
  TFontCharset FFontCharSet = DEFAULT_CHARSET;
  QString FFontName;
  int FFontSize = 10;
  bool FShowDocPane = true;
  bool FUnwrap = true;
  bool FWordWrap = false;
  int FWrapWidth = 80;
};

// The documentation options, made on first use.
TKyxDocumentationOptions* KyxDocOptions();

// --- IDE integration ---------------------------------------------------------------------------

// The IDE integration options; the IDE adapter installs its subclass.
class TIDEIntegrationOptions : public TPersistent, public IPublished {
public:
  TIDEIntegrationOptions() = default;
  const char* ClassName() const override { return "TIDEIntegrationOptions"; }
  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  // aueDisabled here; setting does nothing here.
  virtual TAutoUnElideMode GetUnElideMode() const;
  virtual void SetUnElideMode(TAutoUnElideMode Value);
};

// The installed IDE integration options; a base object is made on first use.
TIDEIntegrationOptions* IDEIntegrationOptions();
// The installed object, or nullptr while none was made or installed.
TIDEIntegrationOptions* IDEIntegrationOptionsIfExists();
// Replaces (and frees) the installed object.
void SetIDEIntegrationOptions(std::unique_ptr<TIDEIntegrationOptions> Value);

// The options object of the method property page; no options of its own.
class TWin32MethodPropertyOptions : public TPersistent, public IPublished {
public:
  const char* ClassName() const override { return "TWin32MethodPropertyOptions"; }
  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();
};

// The method property options of the designer's event-property mapper, which owns them and
// installs them at its start-up (nullptr clears them at its shutdown); nullptr until then.
TWin32MethodPropertyOptions* Win32MethodPropertyOptions();
void SetWin32MethodPropertyOptions(TWin32MethodPropertyOptions* Value);

// Frees the documentation options, the general options and the IDE integration options; the
// next use makes them afresh with their defaults.
void FinalizeJarnexOpts();

}  // namespace kyx
