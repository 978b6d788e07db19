/*
 * Holds the sorting options, describes them as published properties for the settings store and
 * tells observers when certain ones change. A notifying setter calls Change, which either marks
 * the options as modified while they are locked or passes the language to the dispatcher, which
 * calls each enabled observer. LoadFromRegistry uses the same lock to gather its changes into one
 * announcement. InitializeSortingOptions must run before observers are created if they are to
 * register themselves, because their constructor looks for the dispatcher only once.
 */
#include "Engine/SortingOpts.h"

#include "Platform/Windows/Registry.h"
#include "World/PropInfo.h"

#include <algorithm>
#include <memory>

namespace kyx {

TSortingOptionsEventDispatcher* SortingEventDispatcher = nullptr;
TPascalSortingOptions* PascalSortingOptions = nullptr;

const TEnumInfo& MemberOrderTypeInfo() {
  static const TEnumInfo info(QStringLiteral("TMemberOrder"),
                              {QStringLiteral("moCode"), QStringLiteral("moName"), QStringLiteral("moVisibility"),
                               QStringLiteral("moKind"), QStringLiteral("moVisibilityKind"),
                               QStringLiteral("moKindVisibility")});
  return info;
}

// The names stand in the same order as the enumerators in the header; a new option has to be added
// in both places at the same position.
const TEnumInfo& DetailsSortOptionTypeInfo() {
  static const TEnumInfo info(QStringLiteral("TDetailsSortOption"),
                              {QStringLiteral("dsoGroupAccess"), QStringLiteral("dsoAccessLast"),
                               QStringLiteral("dsoMsgHandlersLast"), QStringLiteral("dsoGroupClassMembers"),
                               QStringLiteral("dsoGroupDispatchMethods")});
  return info;
}

const TEnumInfo& SortingHintTypeInfo() {
  static const TEnumInfo info(QStringLiteral("TKyxSortingHint"),
                              {QStringLiteral("shShowHints"), QStringLiteral("shDesignerClass"),
                               QStringLiteral("shDirectiveClass"), QStringLiteral("shRecords"),
                               QStringLiteral("shModule")});
  return info;
}

const TEnumInfo& RegionSortPositionTypeInfo() {
  static const TEnumInfo info(QStringLiteral("TRegionSortPosition"),
                              {QStringLiteral("rspRegionsTop"), QStringLiteral("rspRegionsBottom")});
  return info;
}

const TEnumInfo& LocalVarSortModeTypeInfo() {
  static const TEnumInfo info(QStringLiteral("TLocalVarSortMode"),
                              {QStringLiteral("vsmUnsorted"), QStringLiteral("vsmVarName"),
                               QStringLiteral("vsmTypeName")});
  return info;
}

const TEnumInfo& LocalVarNormalizeModeTypeInfo() {
  static const TEnumInfo info(QStringLiteral("TLocalVarNormalizeMode"),
                              {QStringLiteral("vnmUnchangedVars"), QStringLiteral("vnmSplitVars"),
                               QStringLiteral("vnmCombineVars")});
  return info;
}

// --- TSortingOptionsBase ---

const TPublishedClass& TSortingOptionsBase::PublishedTable() {
  // Built once, on the first call, and kept until the process ends, so references to the table
  // stay valid.
  static const std::unique_ptr<TPublishedClass> table = [] {
    using T = TSortingOptionsBase;
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TSortingOptionsBase"), QStringLiteral("SortingOpts"));
    t->Add(PublishedProperty(QStringLiteral("RegionPosition"), &T::RegionPosition, &T::SetRegionPosition,
                             &RegionSortPositionTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("SortInRegions"), &T::SortInRegions, &T::SetSortInRegions));
    return t;
  }();
  return *table;
}

// Only the outermost lock clears the mark. A nested lock must leave it alone, or changes made
// before it under the outer lock would go unannounced.
void TSortingOptionsBase::Lock() {
  if (FLockCnt == 0) FModified = false;
  ++FLockCnt;
}

void TSortingOptionsBase::Unlock() {
  if (FLockCnt <= 0) return;  // an unbalanced unlock changes nothing
  --FLockCnt;
  // The count is already 0 here, so Change notifies instead of marking again. With two locks and
  // two changed options, the first Unlock leaves the count at 1 and stays silent; the second
  // announces both changes with one call.
  if (FLockCnt == 0 && FModified) Change();
}

void TSortingOptionsBase::Change() {
  if (IsLocked()) {
    FModified = true;
    return;
  }
  // Cleared before the observers run, so a change that one of them makes under its own lock is
  // tracked afresh.
  FModified = false;
  // Without a dispatcher the new value stays stored, but nobody is told and the announcement is
  // not made up later.
  if (SortingEventDispatcher) SortingEventDispatcher->IterateObservers(FLanguage);
}

void TSortingOptionsBase::SetRegionPosition(TRegionSortPosition Value) { SetNotifying(FRegionPosition, Value); }

// --- TPascalSortingOptions ---

const TPublishedClass& TPascalSortingOptions::PublishedTable() {
  // The base class's table is passed in as the parent, so RegionPosition and SortInRegions are not
  // added again here.
  static const std::unique_ptr<TPublishedClass> table = [] {
    using T = TPascalSortingOptions;
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TPascalSortingOptions"), QStringLiteral("SortingOpts"),
                                               &TSortingOptionsBase::PublishedTable());
    t->Add(PublishedProperty(QStringLiteral("AlignVarsInColumns"), &T::AlignVarsInColumns, &T::SetAlignVarsInColumns));
    t->Add(PublishedProperty(QStringLiteral("ClassImplSortMode"), &T::ClassImplSortMode, &T::SetClassImplSortMode,
                             &MemberOrderTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("ClassImplSortOptions"), &T::ClassImplSortOptions,
                             &T::SetClassImplSortOptions, &DetailsSortOptionTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("ClassIntfSortMode"), &T::ClassIntfSortMode, &T::SetClassIntfSortMode,
                             &MemberOrderTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("ClassIntfSortOptions"), &T::ClassIntfSortOptions,
                             &T::SetClassIntfSortOptions, &DetailsSortOptionTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("CustomUsesWrapWidth"), &T::CustomUsesWrapWidth,
                             &T::SetCustomUsesWrapWidth));
    t->Add(PublishedProperty(QStringLiteral("ForceSingleLineUses"), &T::ForceSingleLineUses,
                             &T::SetForceSingleLineUses));
    t->Add(PublishedProperty(QStringLiteral("GroupAndSortUsesClause"), &T::GroupAndSortUsesClause,
                             &T::SetGroupAndSortUsesClause));
    t->Add(PublishedProperty(QStringLiteral("ModuleImplSortMode"), &T::ModuleImplSortMode, &T::SetModuleImplSortMode,
                             &MemberOrderTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("ModuleIntfSortMode"), &T::ModuleIntfSortMode, &T::SetModuleIntfSortMode,
                             &MemberOrderTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("SortingHints"), &T::SortingHints, &T::SetSortingHints,
                             &SortingHintTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("UsesWrapWidth"), &T::UsesWrapWidth, &T::SetUsesWrapWidth));
    t->Add(PublishedProperty(QStringLiteral("VarNormalizeMode"), &T::VarNormalizeMode, &T::SetVarNormalizeMode,
                             &LocalVarNormalizeModeTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("VarSortMode"), &T::VarSortMode, &T::SetVarSortMode,
                             &LocalVarSortModeTypeInfo()));
    return t;
  }();
  return *table;
}

// Limits the width at both ends: 5 becomes 20, 1200 becomes 999 and 80 stays as it is.
void TPascalSortingOptions::SetUsesWrapWidth(int Value) {
  if (Value <= 20)
    Value = 20;
  else if (Value >= 999)
    Value = 999;
  FUsesWrapWidth = Value;
}

void TPascalSortingOptions::LoadFromRegistry(TRegistry& R) {
  Lock();
  try {
    LoadInstanceFromRegistry(static_cast<IPublished*>(this), R);
  } catch (...) {
    // Without this unlock a failed load would leave the count above 0, and later changes would
    // only be marked, never announced. Options already changed before the failure are announced
    // here.
    Unlock();
    throw;
  }
  Unlock();
}

void TPascalSortingOptions::SaveToRegistry(TRegistry& R) { SaveInstanceToRegistry(static_cast<IPublished*>(this), R); }

// --- observers ---

TSortingOptionsObserver::TSortingOptionsObserver() {
  if (SortingEventDispatcher) SortingEventDispatcher->RegisterObserver(this);
}

TSortingOptionsObserver::~TSortingOptionsObserver() {
  // Leaves the dispatcher's list before the object goes, so no pointer to it remains there. After
  // shutdown the dispatcher is null and there is nothing to leave.
  if (SortingEventDispatcher) SortingEventDispatcher->UnregisterObserver(this);
}

void TSortingOptionsObserver::Change(TSourceLanguageKind Language) {
  if (OnChange) OnChange(Language);
}

void TSortingOptionsEventDispatcher::RegisterObserver(TSortingOptionsObserver* Observer) {
  if (!Observer) return;
  // An observer listed twice would be told twice of each change.
  if (std::find(FObservers.begin(), FObservers.end(), Observer) == FObservers.end()) FObservers.push_back(Observer);
}

void TSortingOptionsEventDispatcher::UnregisterObserver(TSortingOptionsObserver* Observer) {
  FObservers.erase(std::remove(FObservers.begin(), FObservers.end(), Observer), FObservers.end());
}

void TSortingOptionsEventDispatcher::IterateObservers(TSourceLanguageKind Language) {
  // An observer may register or unregister others (or itself) while it is told: walk a copy
  // and skip those that left in the meantime.
  const std::vector<TSortingOptionsObserver*> snapshot = FObservers;
  for (TSortingOptionsObserver* observer : snapshot) {
    // This compares addresses only, so an observer destroyed during the walk is skipped without
    // being touched. One registered during the walk is not in the copy and first hears of the next
    // change.
    if (std::find(FObservers.begin(), FObservers.end(), observer) == FObservers.end()) continue;
    // Enabled is read when the observer's turn comes, so an earlier observer can still switch a
    // later one off.
    if (observer->Enabled()) observer->Change(Language);
  }
}

// A repeated call keeps the existing objects and their observers.
void InitializeSortingOptions() {
  if (!SortingEventDispatcher) SortingEventDispatcher = new TSortingOptionsEventDispatcher;
  if (!PascalSortingOptions) PascalSortingOptions = new TPascalSortingOptions;
}

void FinalizeSortingOptions() {
  delete PascalSortingOptions;
  PascalSortingOptions = nullptr;
  delete SortingEventDispatcher;
  // Observers destroyed after this find the null pointer and skip unregistering. The dispatcher
  // does not own its observers, so deleting it leaves them alive.
  SortingEventDispatcher = nullptr;
}

// The result is null before InitializeSortingOptions and after FinalizeSortingOptions, so callers
// at those times must check it.
TPascalSortingOptions* SortingOptions(TSourceLanguageKind /*Language*/) { return PascalSortingOptions; }

}  // namespace kyx
