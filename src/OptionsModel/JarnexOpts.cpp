/*
 * Holds the add-in's option objects and carries their values between memory, the registry and the
 * observers. JarnexOptions, KyxDocOptions and IDEIntegrationOptions create their object on demand,
 * and static tables pair option names with getters and setters for the registry routines. A
 * notifying setter compares, stores and calls Change, which collects the kind while a lock is held
 * and otherwise tells the observers at once. Documentation changes join the same route as
 * mcDocPane. Some options are passed through to the file module cache when one exists.
 */
#include "OptionsModel/JarnexOpts.h"

#include "Caches/FileModuleCaches.h"
#include "Engine/CodeItems.h"
#include "Engine/CodeModelTypeInfo.h"
#include "Engine/ProcItems.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Windows/Registry.h"
#include "World/KvStrUtils.h"
#include "World/PropInfo.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <algorithm>

namespace kyx {

namespace {

// These three pointers are null until first use or installation, and FinalizeJarnexOpts sets them
// back to null.
TJarnexOptions* GJarnexOptions = nullptr;
TKyxDocumentationOptions* GKyxDocOptions = nullptr;
TIDEIntegrationOptions* GIDEIntegrationOptions = nullptr;

// The mask for SetDesignerRestrictions: a restriction that is not listed here is dropped by that
// setter.
constexpr TDesignerRestrictions AllDesignerRestrictions{drDeleteMethod, drEditMethod, drSelectComponent,
                                                        drDeleteComponent, drSelectClass};
// The mask for SetModuleSubItems, which discards every other code item kind.
constexpr TCodeItems ModuleSubItemKinds{ckModuleSection, ckUses};

// The subkey of a profile below the documentation options' key.
const QString SProfileKey = QStringLiteral("\\Profiles\\%1");
// The profiles that are stored: the Pascal profile only.
const QString SPascalProfileName = QStringLiteral("Pascal");

// The module cache when it exists and is a file module cache; the options never make it.
TFileModuleCache* ExistingFileModuleCache() { return dynamic_cast<TFileModuleCache*>(ModuleCacheIfExists()); }

// The file module cache as an object with published properties; null when there is no cache or
// its class publishes nothing.
TPublishedRef FileModuleCacheRef() {
  // The result is looked up afresh on each call and not kept, because the cache may appear or go
  // away between calls.
  TFileModuleCache* cache = ExistingFileModuleCache();
  if (!cache) return nullptr;
  // The cache type itself need not publish properties, so its runtime class is probed, first as a
  // QObject and then as an IPublished.
  if (auto* obj = dynamic_cast<QObject*>(cache)) return obj;
  if (auto* published = dynamic_cast<IPublished*>(cache)) return published;
  return nullptr;
}

// Runs Action between Options.Lock and Options.UnLock; the UnLock (which may notify observers)
// also follows an exception, which then goes on.
template <typename T, typename F>
void WhileLocked(T& Options, F&& Action) {
  // Lock stands outside the try block, so the handler only undoes a lock that was really taken.
  Options.Lock();
  try {
    Action();
  } catch (...) {
    // Without this the lock count would stay raised after a failed load, and later changes would
    // be collected but never announced.
    Options.UnLock();
    throw;
  }
  Options.UnLock();
}

// No ordinals are passed, so a name's position is its only link to the enum value. Names must
// follow the declaration order exactly: in {"dmCode", "dmSorted", "dmHierarchy"}, "dmSorted"
// stands at index 1, the value of dmSorted.
TEnumInfo MakeEnumInfo(const char* TypeName, std::initializer_list<const char*> Names) {
  QStringList list;
  for (const char* n : Names) list << QString::fromLatin1(n);
  return TEnumInfo(QString::fromLatin1(TypeName), list);
}

}  // namespace

// --- type information --------------------------------------------------------------------------

const TEnumInfo& JarnexOptChangeTypeInfo() {
  // Static, because the function returns a reference; the published tables likewise take the
  // address of such objects, which must therefore outlive them.
  static const TEnumInfo info = MakeEnumInfo(
      "TJarnexOptChange", {"mcContDispMode", "mcContDispOpts", "mcRebuildContents", "mcToolbars", "mcDocPane",
                           "mcDetSorting", "mcDetDispOpts", "mcMemberFilter", "mcDesignerRestrictions",
                           "mcRefreshGUI", "mcLayout", "mcFont", "mcImageStyle", "mcSynchronization"});
  return info;
}

const TEnumInfo& ContentsDisplayModeTypeInfo() {
  static const TEnumInfo info = MakeEnumInfo("TContentsDisplayMode", {"dmCode", "dmSorted", "dmHierarchy"});
  return info;
}

const TEnumInfo& ContentsDisplayOptionTypeInfo() {
  static const TEnumInfo info =
      MakeEnumInfo("TContentsDisplayOption", {"cdShowModuleName", "cdShowLocation", "cdDefaultFont", "cdShowType",
                                              "cdQualifyNestedClasses"});
  return info;
}

const TEnumInfo& DetailsDisplayOptionTypeInfo() {
  static const TEnumInfo info = MakeEnumInfo(
      "TDetailsDisplayOption", {"ddShowType", "ddShowVisibility", "ddShowInfo", "ddShowProcVisibility", "ddShowParams"});
  return info;
}

const TEnumInfo& DesignerRestrictionTypeInfo() {
  static const TEnumInfo info = MakeEnumInfo(
      "TDesignerRestriction", {"drDeleteMethod", "drEditMethod", "drSelectComponent", "drDeleteComponent", "drSelectClass"});
  return info;
}

const TEnumInfo& KyxToolbarTypeInfo() {
  static const TEnumInfo info =
      MakeEnumInfo("TKyxToolbar", {"mtContentsTools", "mtMemberTools", "mtMemberFilters", "mtEntityInsight"});
  return info;
}

const TEnumInfo& SearchBarSourceTypeInfo() {
  static const TEnumInfo info = MakeEnumInfo("TSearchBarSource", {"sbsContents", "sbsDetails", "sbsEditor"});
  return info;
}

const TEnumInfo& DocPaneOneLinerModeTypeInfo() {
  static const TEnumInfo info = MakeEnumInfo("TDocPaneOneLinerMode", {"dolAuto", "dolDisabled", "dolEnabled"});
  return info;
}

const TEnumInfo& OneLinerModeTypeInfo() {
  static const TEnumInfo info = MakeEnumInfo("TOneLinerMode", {"olmDisabled", "olmBeforeDoc", "olmAfterDoc"});
  return info;
}

const TEnumInfo& AutoUnElideModeTypeInfo() {
  static const TEnumInfo info = MakeEnumInfo("TAutoUnElideMode", {"aueDisabled", "aueModule", "aueCursor"});
  return info;
}

QString DefaultExplorerFontName() {
  // QFontDatabase needs a running GUI application; qobject_cast also gives null when there is no
  // application object at all.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return QString();
  const QStringList families = QFontDatabase::families();
  // The candidate order decides, not the order of the installed families: with Arial and Tahoma
  // installed the result is "Tahoma". The name is returned as spelled here, even if the installed
  // family differs in case.
  for (const char* candidate : {"Verdana", "Tahoma", "Arial", "MS Sans Serif"}) {
    const QString name = QString::fromLatin1(candidate);
    for (const QString& family : families)
      if (SameText(family, name)) return name;
  }
  return QString();
}

// --- TJarnexOptions ----------------------------------------------------------------------------

TJarnexOptions::TJarnexOptions() : FFontName(DefaultExplorerFontName()) {
  // Field initialisers bypass SetDetailsDisplayOptions, so the shared DisplayProcParams flag is
  // brought into line here. The default set contains ddShowParams, which makes it true.
  DisplayProcParams = FDetailsDisplayOptions.Contains(ddShowParams);
}

TJarnexOptions::~TJarnexOptions() = default;

const TPublishedClass& TJarnexOptions::PublishedTable() {
  // Built once, on the first call, and shared by every instance. The quoted names identify the
  // options in the settings store, so renaming one separates it from values already saved. Set and
  // enum options also pass their type information, which supplies the member names.
  static const std::unique_ptr<TPublishedClass> table = [] {
    using T = TJarnexOptions;
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TJarnexOptions"), QStringLiteral("JarnexOpts"));
    t->Add(PublishedProperty(QStringLiteral("AddMethodBookmark"), &T::AddMethodBookmark, &T::SetAddMethodBookmark));
    t->Add(PublishedProperty(QStringLiteral("AutoClearSearchBar"), &T::AutoClearSearchBar, &T::SetAutoClearSearchBar,
                             &SearchBarSourceTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("AutoModuleSearch"), &T::AutoModuleSearch, &T::SetAutoModuleSearch));
    t->Add(PublishedProperty(QStringLiteral("AutoSyncExplorer"), &T::AutoSyncExplorer, &T::SetAutoSyncExplorer));
    t->Add(PublishedProperty(QStringLiteral("ClassesDisplayOptions"), &T::ClassesDisplayOptions,
                             &T::SetClassesDisplayOptions, &ContentsDisplayOptionTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("ContainerColor"), &T::ContainerColor, &T::SetContainerColor));
    t->Add(PublishedProperty(QStringLiteral("ContentsDisplayMode"), &T::ContentsDisplayMode,
                             &T::SetContentsDisplayMode, &ContentsDisplayModeTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("DefaultFont"), &T::DefaultFont, &T::SetDefaultFont));
    t->Add(PublishedProperty(QStringLiteral("DesignerRestrictions"), &T::DesignerRestrictions,
                             &T::SetDesignerRestrictions, &DesignerRestrictionTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("DetailsDisplayOptions"), &T::DetailsDisplayOptions,
                             &T::SetDetailsDisplayOptions, &DetailsDisplayOptionTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("DetailsSortMode"), &T::DetailsSortMode, &T::SetDetailsSortMode,
                             &MemberOrderTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("EntityTrackInterval"), &T::EntityTrackInterval,
                             &T::SetEntityTrackInterval));
    t->Add(PublishedProperty(QStringLiteral("EscapeFocussesEditor"), &T::EscapeFocussesEditor,
                             &T::SetEscapeFocussesEditor));
    t->Add(PublishedProperty(QStringLiteral("ExclusiveAccessFilter"), &T::ExclusiveAccessFilter,
                             &T::SetExclusiveAccessFilter));
    t->Add(PublishedProperty(QStringLiteral("ExtractMethodBookmark"), &T::ExtractMethodBookmark,
                             &T::SetExtractMethodBookmark));
    t->Add(PublishedProperty(QStringLiteral("FavoriteColor"), &T::FavoriteColor, &T::SetFavoriteColor));
    t->Add(PublishedProperty(QStringLiteral("FavoritesToTop"), &T::FavoritesToTop, &T::SetFavoritesToTop));
    t->Add(PublishedProperty(QStringLiteral("FontName"), &T::FontName, &T::SetFontName));
    t->Add(PublishedProperty(QStringLiteral("FontSize"), &T::FontSize, &T::SetFontSize));
    t->Add(PublishedProperty(QStringLiteral("FormsFollowIDE"), &T::FormsFollowIDE, &T::SetFormsFollowIDE));
    t->Add(PublishedProperty(QStringLiteral("GeneralSyncDelay"), &T::GeneralSyncDelay, &T::SetGeneralSyncDelay));
    t->Add(PublishedProperty(QStringLiteral("HiddenToolbars"), &T::HiddenToolbars, &T::SetHiddenToolbars,
                             &KyxToolbarTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("Layout"), &T::Layout, &T::SetLayout));
    // This getter and setter go through the file module cache, so loading the option also hands
    // the value to an existing cache. The same holds for LoadProjectFiles, PersistentModuleInfo,
    // ProjectOpenDelay and UsePackageInfo.
    t->Add(PublishedProperty(QStringLiteral("LoadEditorFiles"), &T::LoadEditorFiles, &T::SetLoadEditorFiles));
    t->Add(PublishedProperty(QStringLiteral("LoadProjectFiles"), &T::LoadProjectFiles, &T::SetLoadProjectFiles));
    t->Add(PublishedProperty(QStringLiteral("MemberSortOptions"), &T::MemberSortOptions, &T::SetMemberSortOptions,
                             &DetailsSortOptionTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("ModifiedSyncDelay"), &T::ModifiedSyncDelay, &T::SetModifiedSyncDelay));
    t->Add(PublishedProperty(QStringLiteral("ModuleSubItems"), &T::ModuleSubItems, &T::SetModuleSubItems,
                             &CodeItemKindTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("OriginalPositionBookmark"), &T::OriginalPositionBookmark,
                             &T::SetOriginalPositionBookmark));
    t->Add(PublishedProperty(QStringLiteral("PersistentModuleInfo"), &T::PersistentModuleInfo,
                             &T::SetPersistentModuleInfo));
    t->Add(PublishedProperty(QStringLiteral("ProjectOpenDelay"), &T::ProjectOpenDelay, &T::SetProjectOpenDelay));
    t->Add(PublishedProperty(QStringLiteral("RearrangeColor"), &T::RearrangeColor, &T::SetRearrangeColor));
    t->Add(PublishedProperty(QStringLiteral("RearrangeImplColor"), &T::RearrangeImplColor, &T::SetRearrangeImplColor));
    t->Add(PublishedProperty(QStringLiteral("ResultPositionBookmark"), &T::ResultPositionBookmark,
                             &T::SetResultPositionBookmark));
    t->Add(PublishedProperty(QStringLiteral("ScrollToDoc"), &T::ScrollToDoc, &T::SetScrollToDoc));
    t->Add(PublishedProperty(QStringLiteral("SelectDefaultClass"), &T::SelectDefaultClass, &T::SetSelectDefaultClass));
    t->Add(PublishedProperty(QStringLiteral("SelectedFavoriteColor"), &T::SelectedFavoriteColor,
                             &T::SetSelectedFavoriteColor));
    t->Add(PublishedProperty(QStringLiteral("ShowNestingLevel"), &T::ShowNestingLevel, &T::SetShowNestingLevel));
    t->Add(PublishedProperty(QStringLiteral("SnapToDefaultButton"), &T::SnapToDefaultButton,
                             &T::SetSnapToDefaultButton));
    t->Add(PublishedProperty(QStringLiteral("SplitControls"), &T::SplitControls, &T::SetSplitControls));
    t->Add(PublishedProperty(QStringLiteral("SplitEventHandlers"), &T::SplitEventHandlers, &T::SetSplitEventHandlers));
    t->Add(PublishedProperty(QStringLiteral("SplitOnCreateHandler"), &T::SplitOnCreateHandler,
                             &T::SetSplitOnCreateHandler));
    t->Add(PublishedProperty(QStringLiteral("SurroundMRUSize"), &T::SurroundMRUSize, &T::SetSurroundMRUSize));
    t->Add(PublishedProperty(QStringLiteral("UnfocusedSelectionColor"), &T::UnfocusedSelectionColor,
                             &T::SetUnfocusedSelectionColor));
    t->Add(PublishedProperty(QStringLiteral("UsePackageInfo"), &T::UsePackageInfo, &T::SetUsePackageInfo));
    t->Add(PublishedProperty(QStringLiteral("UseVSImages"), &T::UseVSImages, &T::SetUseVSImages));
    t->Add(PublishedProperty(QStringLiteral("WrappedToolbars"), &T::WrappedToolbars, &T::SetWrappedToolbars,
                             &KyxToolbarTypeInfo()));
    return t;
  }();
  return *table;
}

void TJarnexOptions::Lock() {
  // Only the outermost Lock clears the set; clearing it in a nested one would lose the kinds the
  // outer batch has already collected.
  if (FLockCnt == 0) FChanges = TJarnexOptChanges();
  ++FLockCnt;
}

void TJarnexOptions::UnLock() {
  if (FLockCnt <= 0) return;  // an unbalanced unlock changes nothing
  // Inner unlocks only count down. With Lock, Lock, Change(mcFont), the first UnLock goes from 2
  // to 1 and stays silent; the second reaches 0 and announces {mcFont}.
  if (--FLockCnt > 0) return;
  // The set is copied and emptied before anyone is told, because an observer may itself lock or
  // change options and must start from a clean state.
  const TJarnexOptChanges changes = FChanges;
  FChanges = TJarnexOptChanges();
  if (!changes.IsEmpty()) Notify(changes);
}

void TJarnexOptions::Change(TJarnexOptChange Kind) {
  if (Locked()) {
    FChanges.Include(Kind);  // kinds above 15 are not held
    return;
  }
  // Outside a lock the single kind is wrapped in a set, so observers handle both cases with the
  // same signature.
  Notify(TJarnexOptChanges{Kind});
}

void TJarnexOptions::Notify(TJarnexOptChanges Changes) {
  // An observer may unregister others (or itself) while being told: each observer is told only
  // while it is still registered.
  const std::vector<TJarnexOptionsObserver*> snapshot = FObservers;
  // Observers registered during this round are not in the snapshot and first hear of the next
  // change.
  for (TJarnexOptionsObserver* observer : snapshot) {
    // The search compares addresses only, so an observer destroyed earlier in the round is skipped
    // without being dereferenced.
    if (std::find(FObservers.begin(), FObservers.end(), observer) == FObservers.end()) continue;
    // Calling an empty std::function would throw, hence the second test. Enabled is read just
    // before the call, so an observer disabled earlier in the round is passed over.
    if (observer->Enabled() && observer->OnChange) observer->OnChange(Changes);
  }
}

void TJarnexOptions::RegisterObserver(TJarnexOptionsObserver* Observer) {
  // A null pointer is refused here because Notify dereferences its entries without checking them
  // again.
  if (!Observer || std::find(FObservers.begin(), FObservers.end(), Observer) != FObservers.end()) return;
  FObservers.push_back(Observer);
}

void TJarnexOptions::UnregisterObserver(TJarnexOptionsObserver* Observer) {
  // Removing an observer that is not in the list has no effect, and the others keep their order.
  FObservers.erase(std::remove(FObservers.begin(), FObservers.end(), Observer), FObservers.end());
}

// Going through the setter means that hiding a toolbar that is already hidden yields an equal set
// and no notification.
void TJarnexOptions::HideToolbar(TKyxToolbar Toolbar) { SetHiddenToolbars(FHiddenToolbars + Toolbar); }

void TJarnexOptions::ShowToolbar(TKyxToolbar Toolbar) { SetHiddenToolbars(FHiddenToolbars - Toolbar); }

void TJarnexOptions::LoadFromRegistry(TRegistry& R) {
  // Values arrive through the setters in the published table, so stored numbers are clamped and
  // stored sets filtered just as if a caller had set them.
  WhileLocked(*this, [&] { LoadInstanceFromRegistry(static_cast<IPublished*>(this), R); });
}

// Saving reads through the getters, so options backed by the file module cache are written with
// the cache's current value when it supplies one.
void TJarnexOptions::SaveToRegistry(TRegistry& R) { SaveInstanceToRegistry(static_cast<IPublished*>(this), R); }

void TJarnexOptions::SetClassesDisplayOptions(TContentsDisplayOptions Value) {
  // The addition comes before the comparison. Passing {cdDefaultFont, cdQualifyNestedClasses} over
  // the defaults gives the set already held, so nothing is announced.
  SetNotifying(FClassesDisplayOptions, Value + cdShowType, mcContDispOpts);
}

void TJarnexOptions::SetDesignerRestrictions(TDesignerRestrictions Value) {
  // The product is the intersection. The set type has room for eight members but only five are
  // defined, so stray bits 5 to 7 are removed before comparing and storing.
  SetNotifying(FDesignerRestrictions, Value * AllDesignerRestrictions, mcDesignerRestrictions);
}

void TJarnexOptions::SetDetailsDisplayOptions(TDetailsDisplayOptions Value) {
  // Set before the notification, so that observers redrawing in response already see the new flag.
  // It is assigned even when the option itself does not change.
  DisplayProcParams = Value.Contains(ddShowParams);
  SetNotifying(FDetailsDisplayOptions, Value, mcDetDispOpts);
}

void TJarnexOptions::SetEntityTrackInterval(int Value) {
  // The clamped value is what gets compared: 5 becomes 10, and a later 7 also becomes 10 and is
  // therefore no change.
  SetNotifying(FEntityTrackInterval, std::clamp(Value, 10, 2000), mcSynchronization);
}

void TJarnexOptions::SetGeneralSyncDelay(int Value) {
  // The upper limit is five times that of EntityTrackInterval: 20000 is stored as 10000.
  SetNotifying(FGeneralSyncDelay, std::clamp(Value, 10, 10000), mcSynchronization);
}

void TJarnexOptions::SetModifiedSyncDelay(int Value) {
  SetNotifying(FModifiedSyncDelay, std::clamp(Value, 10, 10000), mcSynchronization);
}

void TJarnexOptions::SetMemberSortOptions(TDetailsSortOptions Value) {
  // The two options exclude each other and grouping wins: {dsoGroupAccess, dsoAccessLast} is
  // stored as {dsoGroupAccess}. Value is a copy, so the caller's set is untouched.
  if (Value.Contains(dsoGroupAccess)) Value.Exclude(dsoAccessLast);
  SetNotifying(FMemberSortOptions, Value, mcDetSorting);
}

void TJarnexOptions::SetModuleSubItems(TCodeItems Value) {
  // Announced as mcContDispMode, the same kind as a change of ContentsDisplayMode. A set holding
  // none of the allowed kinds becomes empty.
  SetNotifying(FModuleSubItems, Value * ModuleSubItemKinds, mcContDispMode);
}

// Assigned directly, so observers hear nothing. For example, 12 is stored as 9 and -1 as 0.
void TJarnexOptions::SetSurroundMRUSize(int Value) { FSurroundMRUSize = std::clamp(Value, 0, 9); }

// Asks the cache first and refreshes Copy from its answer, so the last value read remains
// available once the cache is gone. That is why this const method may write: the copies passed to
// it are mutable fields.
bool TJarnexOptions::CacheBool(QStringView Name, bool& Copy) const {
  QString text;
  // The property value travels as text, found by the property's name. When the lookup fails, Copy
  // is returned unchanged.
  if (GetPropValue(FileModuleCacheRef(), Name.toString(), text)) {
    try {
      Copy = StrToBool(text);
    } catch (const EConvertError&) {
      // text that does not convert leaves the copy as it was
    }
  }
  return Copy;
}

// The copy is updated whether or not the cache took the value, so the option still holds without a
// cache. No change is announced.
void TJarnexOptions::SetCacheBool(QStringView Name, bool& Copy, bool Value) {
  SetPropValue(FileModuleCacheRef(), Name.toString(), BoolToStr(Value));
  Copy = Value;
}

int TJarnexOptions::ProjectOpenDelay() const {
  QString text;
  // The present copy is also the fallback for text that is not a number, so a bad value never
  // replaces a usable one.
  if (GetPropValue(FileModuleCacheRef(), QStringLiteral("ProjectOpenDelay"), text))
    FProjectOpenDelay = StrToIntDef(text, FProjectOpenDelay);
  return FProjectOpenDelay;
}

void TJarnexOptions::SetProjectOpenDelay(int Value) {
  // Written in the text form that ProjectOpenDelay reads back; the copy below keeps the value when
  // no cache accepts it.
  SetPropValue(FileModuleCacheRef(), QStringLiteral("ProjectOpenDelay"), IntToStr(Value));
  FProjectOpenDelay = Value;
}

bool TJarnexOptions::PersistentModuleInfo() const {
  // Uses the cache's own accessor instead of a property looked up by name. Unlike CacheBool,
  // reading does not refresh the copy, which holds the last value set through these options.
  if (TFileModuleCache* cache = ExistingFileModuleCache()) return cache->PersistentModuleInfo();
  return FPersistentModuleInfo;
}

void TJarnexOptions::SetPersistentModuleInfo(bool Value) {
  // The cache, when present, is what the getter reads, so it must be updated along with the copy.
  if (TFileModuleCache* cache = ExistingFileModuleCache()) cache->SetPersistentModuleInfo(Value);
  FPersistentModuleInfo = Value;
}

TJarnexOptions* JarnexOptions() {
  // Created without locking, which relies on the main-thread rule. Code that runs during shutdown
  // should call JarnexOptionsIfExists, since this function would create a new object.
  if (!GJarnexOptions) GJarnexOptions = new TJarnexOptions;
  return GJarnexOptions;
}

TJarnexOptions* JarnexOptionsIfExists() { return GJarnexOptions; }

// --- TJarnexOptionsObserver ----------------------------------------------------------------------

TJarnexOptionsObserver::TJarnexOptionsObserver(QObject* AOwner) : QObject(AOwner) {
  // Making an observer creates the general options if they do not exist yet.
  JarnexOptions()->RegisterObserver(this);
}

TJarnexOptionsObserver::~TJarnexOptionsObserver() {
  // Calling JarnexOptions() here would make a new options object whenever an observer outlives
  // FinalizeJarnexOpts.
  if (TJarnexOptions* options = JarnexOptionsIfExists()) options->UnregisterObserver(this);
}

// --- TKyxDocProfile ----------------------------------------------------------------------------

TKyxDocProfile::TKyxDocProfile(TSourceLanguageKind ALanguage) : FLanguage(ALanguage) {}

const TPublishedClass& TKyxDocProfile::PublishedTable() {
  // The language is not published: it is fixed by the constructor, and the registry subkey tells
  // which profile the values belong to.
  static const std::unique_ptr<TPublishedClass> table = [] {
    using T = TKyxDocProfile;
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TKyxDocProfile"), QStringLiteral("JarnexOpts"));
    t->Add(PublishedProperty(QStringLiteral("CompactDocumentation"), &T::CompactDocumentation,
                             &T::SetCompactDocumentation));
    t->Add(PublishedProperty(QStringLiteral("CompactOneLiner"), &T::CompactOneLiner, &T::SetCompactOneLiner));
    t->Add(PublishedProperty(QStringLiteral("DocSignature"), &T::DocSignature, &T::SetDocSignature));
    t->Add(PublishedProperty(QStringLiteral("OneLinerMode"), &T::OneLinerMode, &T::SetOneLinerMode,
                             &OneLinerModeTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("OneLinerSignature"), &T::OneLinerSignature, &T::SetOneLinerSignature));
    t->Add(PublishedProperty(QStringLiteral("PickupAnyComment"), &T::PickupAnyComment, &T::SetPickupAnyComment));
    return t;
  }();
  return *table;
}

void TKyxDocProfile::SetDocSignature(const QString& Value) {
  // Trimming comes first, so text made only of blanks also falls back to the default and the
  // signature is never left empty. OnChange is not called.
  FDocSignature = Trim(Value);
  if (FDocSignature.isEmpty()) FDocSignature = QStringLiteral("///");
}

void TKyxDocProfile::SetOneLinerMode(TOneLinerMode Value) {
  if (FOneLinerMode == Value) return;
  FOneLinerMode = Value;
  // Called after the new mode is stored, so the handler can read it. For profiles owned by the
  // documentation options it leads to their Change and on to mcDocPane.
  if (OnChange) OnChange(this);
}

void TKyxDocProfile::SetOneLinerSignature(const QString& Value) {
  // Handled like the documentation signature: "  //1 " is stored as "//1", and blanks alone give
  // the same result.
  FOneLinerSignature = Trim(Value);
  if (FOneLinerSignature.isEmpty()) FOneLinerSignature = QStringLiteral("//1");
}

bool TKyxDocProfile::Compact(TDocKind Kind) const {
  // Every kind other than dkDocumentation is treated as the one-liner, here and in Signature.
  return Kind == dkDocumentation ? FCompactDocumentation : FCompactOneLiner;
}

QString TKyxDocProfile::Signature(TDocKind Kind) const {
  return Kind == dkDocumentation ? FDocSignature : FOneLinerSignature;
}

// --- TKyxDocumentationOptions ------------------------------------------------------------------

TKyxDocumentationOptions::TKyxDocumentationOptions() : FFontName(DefaultExplorerFontName()) {
  // The language values serve directly as indices into an array of two, and each slot must be
  // filled before the loop below dereferences it.
  FProfiles[lanUndefined] = std::make_unique<TKyxDocProfile>(lanUndefined);
  FProfiles[lanPascal] = std::make_unique<TKyxDocProfile>(lanPascal);
  // Capturing this is sound because the options own the profiles and cannot be copied, so a
  // profile's handler points to its owner.
  for (auto& profile : FProfiles) profile->OnChange = [this](TObject*) { Change(); };
}

TKyxDocumentationOptions::~TKyxDocumentationOptions() = default;

const TPublishedClass& TKyxDocumentationOptions::PublishedTable() {
  // The profiles are absent from this table; LoadFromRegistry and SaveToRegistry handle the Pascal
  // profile separately.
  static const std::unique_ptr<TPublishedClass> table = [] {
    using T = TKyxDocumentationOptions;
    auto t =
        std::make_unique<TPublishedClass>(QStringLiteral("TKyxDocumentationOptions"), QStringLiteral("JarnexOpts"));
    t->Add(PublishedProperty(QStringLiteral("ApplyWrapped"), &T::ApplyWrapped, &T::SetApplyWrapped));
    t->Add(PublishedProperty(QStringLiteral("DefaultFont"), &T::DefaultFont, &T::SetDefaultFont));
    t->Add(PublishedProperty(QStringLiteral("DocPaneColor"), &T::DocPaneColor, &T::SetDocPaneColor));
    t->Add(PublishedProperty(QStringLiteral("DocPaneOneLinerMode"), &T::DocPaneOneLinerMode,
                             &T::SetDocPaneOneLinerMode, &DocPaneOneLinerModeTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("FontCharSet"), &T::FontCharSet, &T::SetFontCharSet));
    t->Add(PublishedProperty(QStringLiteral("FontName"), &T::FontName, &T::SetFontName));
    t->Add(PublishedProperty(QStringLiteral("FontSize"), &T::FontSize, &T::SetFontSize));
    t->Add(PublishedProperty(QStringLiteral("ShowDocPane"), &T::ShowDocPane, &T::SetShowDocPane));
    t->Add(PublishedProperty(QStringLiteral("Unwrap"), &T::Unwrap, &T::SetUnwrap));
    t->Add(PublishedProperty(QStringLiteral("WordWrap"), &T::WordWrap, &T::SetWordWrap));
    t->Add(PublishedProperty(QStringLiteral("WrapWidth"), &T::WrapWidth, &T::SetWrapWidth));
    return t;
  }();
  return *table;
}

// Nothing needs resetting here, because FModified is set only while locked and cleared by the
// outermost UnLock.
void TKyxDocumentationOptions::Lock() { ++FLockCnt; }

void TKyxDocumentationOptions::UnLock() {
  if (FLockCnt <= 0) return;  // an unbalanced unlock changes nothing
  if (--FLockCnt > 0) return;
  if (FModified) {
    // Cleared before announcing, so that a change made by an observer in response is not mistaken
    // for part of this batch.
    FModified = false;
    // If the general options are locked at this moment, mcDocPane is collected there and reaches
    // the observers with their own outermost UnLock.
    JarnexOptions()->Change(mcDocPane);
  }
}

void TKyxDocumentationOptions::Change() {
  // A flag is enough where the general options need a set, since everything here is announced as
  // the one kind mcDocPane.
  if (Locked()) {
    FModified = true;
    return;
  }
  JarnexOptions()->Change(mcDocPane);
}

TKyxDocProfile& TKyxDocumentationOptions::Profiles(TSourceLanguageKind Language) const {
  // The language is used as an index without conversion, so it must lie below the array size of 2.
  KYX_ASSERT(static_cast<size_t>(Language) < FProfiles.size(), "No documentation profile for that language");
  return *FProfiles[Language];
}

// Stored without a notification: 10 becomes 20 and 5000 becomes 1024.
void TKyxDocumentationOptions::SetWrapWidth(int Value) { FWrapWidth = std::clamp(Value, 20, 1024); }

void TKyxDocumentationOptions::LoadFromRegistry(TRegistry& R) {
  // One batch covers the options and the profile, so a load that alters both still leads to a
  // single mcDocPane.
  WhileLocked(*this, [&] {
    LoadInstanceFromRegistry(static_cast<IPublished*>(this), R);
    // The path must be taken before the key is closed, because the profile's key is built from it:
    // "A\B" gives "A\B\Profiles\Pascal".
    const QString path = R.CurrentPath();
    R.CloseKey();
    // If the subkey cannot be opened, the profile keeps the values it already has. Opening
    // read-only avoids creating it during a load.
    if (R.OpenKeyReadOnly(path + SProfileKey.arg(SPascalProfileName))) {
      LoadInstanceFromRegistry(static_cast<IPublished*>(&Profiles(lanPascal)), R);
      R.CloseKey();
    }
  });
}

void TKyxDocumentationOptions::SaveToRegistry(TRegistry& R) {
  // Written first, while the caller's key is still open; the steps below close that key and move
  // to the profile's subkey.
  SaveInstanceToRegistry(static_cast<IPublished*>(this), R);
  const QString path = R.CurrentPath();
  R.CloseKey();
  // If the subkey can be neither opened nor created, the profile is skipped without an error; the
  // options above are already written by then.
  if (R.OpenKey(path + SProfileKey.arg(SPascalProfileName), true)) {
    SaveInstanceToRegistry(static_cast<IPublished*>(&Profiles(lanPascal)), R);
    R.CloseKey();
  }
}

TKyxDocumentationOptions* KyxDocOptions() {
  if (!GKyxDocOptions) GKyxDocOptions = new TKyxDocumentationOptions;
  return GKyxDocOptions;
}

// --- IDE integration ---------------------------------------------------------------------------

const TPublishedClass& TIDEIntegrationOptions::PublishedTable() {
  static const std::unique_ptr<TPublishedClass> table = [] {
    using T = TIDEIntegrationOptions;
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TIDEIntegrationOptions"), QStringLiteral("JarnexOpts"));
    // Pointers to virtual members are dispatched at run time, so a subclass overriding this pair
    // is loaded and saved through the same table.
    t->Add(PublishedProperty(QStringLiteral("UnElideMode"), &T::GetUnElideMode, &T::SetUnElideMode,
                             &AutoUnElideModeTypeInfo()));
    return t;
  }();
  return *table;
}

TAutoUnElideMode TIDEIntegrationOptions::GetUnElideMode() const { return aueDisabled; }

void TIDEIntegrationOptions::SetUnElideMode(TAutoUnElideMode /*Value*/) {}

TIDEIntegrationOptions* IDEIntegrationOptions() {
  // A base object made here is only a placeholder that ignores the mode; SetIDEIntegrationOptions
  // frees it when a subclass is installed.
  if (!GIDEIntegrationOptions) GIDEIntegrationOptions = new TIDEIntegrationOptions;
  return GIDEIntegrationOptions;
}

TIDEIntegrationOptions* IDEIntegrationOptionsIfExists() { return GIDEIntegrationOptions; }

namespace {
// Not owned here, which is why FinalizeJarnexOpts leaves it alone.
TWin32MethodPropertyOptions* GWin32MethodPropertyOptions = nullptr;
}  // namespace

TWin32MethodPropertyOptions* Win32MethodPropertyOptions() { return GWin32MethodPropertyOptions; }

// The previous object is not deleted, in contrast to SetIDEIntegrationOptions, because ownership
// stays with the caller.
void SetWin32MethodPropertyOptions(TWin32MethodPropertyOptions* Value) { GWin32MethodPropertyOptions = Value; }

void SetIDEIntegrationOptions(std::unique_ptr<TIDEIntegrationOptions> Value) {
  // Pointers obtained earlier from IDEIntegrationOptions() become invalid here, so callers should
  // ask again rather than keep one. Deleting null is harmless when nothing was installed.
  delete GIDEIntegrationOptions;
  // Takes over ownership. An empty Value leaves the pointer null, and the next
  // IDEIntegrationOptions() makes a base object again.
  GIDEIntegrationOptions = Value.release();
}

const TPublishedClass& TWin32MethodPropertyOptions::PublishedTable() {
  // An empty table still gives the class a name for the published-property routines, although
  // there are no values to transfer.
  static const TPublishedClass table(QStringLiteral("TWin32MethodPropertyOptions"), QStringLiteral("JarnexOpts"));
  return table;
}

// --- shutdown ----------------------------------------------------------------------------------

void FinalizeJarnexOpts() {
  // The documentation options go first because their changes are forwarded to the general options.
  delete GKyxDocOptions;
  GKyxDocOptions = nullptr;
  // The observer list goes with the object but the observers do not, as it never owned them. Those
  // still alive are not carried over to an object made later.
  delete GJarnexOptions;
  GJarnexOptions = nullptr;
  delete GIDEIntegrationOptions;
  // Resetting each pointer makes repeated calls harmless and lets the next use create a new
  // object.
  GIDEIntegrationOptions = nullptr;
}

}  // namespace kyx
