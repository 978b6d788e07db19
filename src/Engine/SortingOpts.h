// The process-wide sorting options: which member order the user chose for each place (class
// interface and implementation, module interface and implementation), the layout choices for
// uses clauses and local variables, the sorting hints, and the change notification that tells
// open views to re-sort.
#pragma once

#include "Engine/CodeItemSort.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/Sets.h"
#include "Platform/Rtl/TypInfo.h"
#include "World/DataTyp.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace kyx {

class TRegistry;

// Refinements of a member order: accessors with their property, accessors last, message
// handlers last, class members together, dispatch methods together.
enum TDetailsSortOption : uint8_t {
  dsoGroupAccess,
  dsoAccessLast,
  dsoMsgHandlersLast,
  dsoGroupClassMembers,
  dsoGroupDispatchMethods
};
using TDetailsSortOptions = TSet<TDetailsSortOption, 8>;

enum TKyxSortingHint : uint8_t { shShowHints, shDesignerClass, shDirectiveClass, shRecords, shModule };
using TKyxSortingHints = TSet<TKyxSortingHint, 8>;

enum TRegionSortPosition : uint8_t { rspRegionsTop, rspRegionsBottom };
enum TLocalVarSortMode : uint8_t { vsmUnsorted, vsmVarName, vsmTypeName };
enum TLocalVarNormalizeMode : uint8_t { vnmUnchangedVars, vnmSplitVars, vnmCombineVars };

// The members of the enumerations as the settings store writes them.
const TEnumInfo& MemberOrderTypeInfo();
const TEnumInfo& DetailsSortOptionTypeInfo();
const TEnumInfo& SortingHintTypeInfo();
const TEnumInfo& RegionSortPositionTypeInfo();
const TEnumInfo& LocalVarSortModeTypeInfo();
const TEnumInfo& LocalVarNormalizeModeTypeInfo();

// The options of one language with lock counting: changes made while locked are announced
// once, when the last lock is released.
class TSortingOptionsBase : public TPersistent, public IPublished {
public:
  TSortingOptionsBase() = default;
  const char* ClassName() const override { return "TSortingOptionsBase"; }
  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  // Raises the lock count; the first lock clears the modified flag.
  void Lock();
  // Lowers the lock count; back at 0 with the modified flag set, Change.
  void Unlock();
  bool IsLocked() const { return FLockCnt > 0; }
  // While locked only marks the options modified; otherwise tells the observers of the
  // options' language through the dispatcher.
  void Change();

  TSourceLanguageKind Language() const { return FLanguage; }
  TRegionSortPosition RegionPosition() const { return FRegionPosition; }
  void SetRegionPosition(TRegionSortPosition Value);
  bool SortInRegions() const { return FSortInRegions; }
  void SetSortInRegions(bool Value) { FSortInRegions = Value; }

protected:
  // Stores Value in Field and calls Change when it differs.
  template <typename V>
  void SetNotifying(V& Field, const V& Value) {
    if (Field == Value) return;
    Field = Value;
    Change();
  }

private:
  TSourceLanguageKind FLanguage = lanPascal;
  int32_t FLockCnt = 0;
  bool FModified = false;
  TRegionSortPosition FRegionPosition = rspRegionsTop;
  bool FSortInRegions = false;
};

class TPascalSortingOptions : public TSortingOptionsBase {
public:
  TPascalSortingOptions() = default;
  const char* ClassName() const override { return "TPascalSortingOptions"; }
  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  // Reads all published properties from R's open key inside Lock and Unlock, so observers
  // hear of at most one change.
  void LoadFromRegistry(TRegistry& R);
  void SaveToRegistry(TRegistry& R);

  bool AlignVarsInColumns() const { return FAlignVarsInColumns; }
  void SetAlignVarsInColumns(bool Value) { FAlignVarsInColumns = Value; }
  TMemberOrder ClassImplSortMode() const { return FClassImplSortMode; }
  void SetClassImplSortMode(TMemberOrder Value) { SetNotifying(FClassImplSortMode, Value); }
  TDetailsSortOptions ClassImplSortOptions() const { return FClassImplSortOptions; }
  void SetClassImplSortOptions(TDetailsSortOptions Value) { SetNotifying(FClassImplSortOptions, Value); }
  TMemberOrder ClassIntfSortMode() const { return FClassIntfSortMode; }
  void SetClassIntfSortMode(TMemberOrder Value) { SetNotifying(FClassIntfSortMode, Value); }
  TDetailsSortOptions ClassIntfSortOptions() const { return FClassIntfSortOptions; }
  void SetClassIntfSortOptions(TDetailsSortOptions Value) { SetNotifying(FClassIntfSortOptions, Value); }
  bool CustomUsesWrapWidth() const { return FCustomUsesWrapWidth; }
  void SetCustomUsesWrapWidth(bool Value) { FCustomUsesWrapWidth = Value; }
  bool ForceSingleLineUses() const { return FForceSingleLineUses; }
  void SetForceSingleLineUses(bool Value) { FForceSingleLineUses = Value; }
  bool GroupAndSortUsesClause() const { return FGroupAndSortUsesClause; }
  void SetGroupAndSortUsesClause(bool Value) { FGroupAndSortUsesClause = Value; }
  TMemberOrder ModuleImplSortMode() const { return FModuleImplSortMode; }
  void SetModuleImplSortMode(TMemberOrder Value) { SetNotifying(FModuleImplSortMode, Value); }
  TMemberOrder ModuleIntfSortMode() const { return FModuleIntfSortMode; }
  void SetModuleIntfSortMode(TMemberOrder Value) { SetNotifying(FModuleIntfSortMode, Value); }
  TKyxSortingHints SortingHints() const { return FSortingHints; }
  void SetSortingHints(TKyxSortingHints Value) { SetNotifying(FSortingHints, Value); }
  int UsesWrapWidth() const { return FUsesWrapWidth; }
  // Clamped to 20..999; no notification.
  void SetUsesWrapWidth(int Value);
  TLocalVarNormalizeMode VarNormalizeMode() const { return FVarNormalizeMode; }
  void SetVarNormalizeMode(TLocalVarNormalizeMode Value) { FVarNormalizeMode = Value; }
  TLocalVarSortMode VarSortMode() const { return FVarSortMode; }
  void SetVarSortMode(TLocalVarSortMode Value) { FVarSortMode = Value; }

  bool ShowSortingHints() const { return FSortingHints.Contains(shShowHints); }
  bool ShowDesignerClassHints() const { return FSortingHints.Contains(shDesignerClass); }
  bool ShowDirectiveClassHints() const { return FSortingHints.Contains(shDirectiveClass); }
  bool ShowRecordHints() const { return FSortingHints.Contains(shRecords); }

private:
  bool FAlignVarsInColumns = false;
  TMemberOrder FClassImplSortMode = moKind;
  TDetailsSortOptions FClassImplSortOptions;
  TMemberOrder FClassIntfSortMode = moVisibilityKind;
  TDetailsSortOptions FClassIntfSortOptions;
  bool FCustomUsesWrapWidth = false;
  bool FForceSingleLineUses = false;
  bool FGroupAndSortUsesClause = false;
  TMemberOrder FModuleImplSortMode = moCode;
  TMemberOrder FModuleIntfSortMode = moName;
  TKyxSortingHints FSortingHints{shShowHints};
  int32_t FUsesWrapWidth = 80;
  TLocalVarNormalizeMode FVarNormalizeMode = vnmSplitVars;
  TLocalVarSortMode FVarSortMode = vsmVarName;
};

// Hears of changes of the sorting options; registers itself with the dispatcher while it
// lives.
class TSortingOptionsObserver : public TObject {
public:
  TSortingOptionsObserver();
  ~TSortingOptionsObserver() override;
  TSortingOptionsObserver(const TSortingOptionsObserver&) = delete;
  TSortingOptionsObserver& operator=(const TSortingOptionsObserver&) = delete;

  // Fires OnChange(Language) when assigned.
  void Change(TSourceLanguageKind Language);

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  std::function<void(TSourceLanguageKind Language)> OnChange;

private:
  bool FEnabled = true;
};

class TSortingOptionsEventDispatcher : public TObject {
public:
  // No duplicates.
  void RegisterObserver(TSortingOptionsObserver* Observer);
  void UnregisterObserver(TSortingOptionsObserver* Observer);
  // Change(Language) of every enabled observer, in registration order.
  void IterateObservers(TSourceLanguageKind Language);

private:
  std::vector<TSortingOptionsObserver*> FObservers;
};

// The process-wide dispatcher and options; nullptr outside the start-up/shutdown bracket.
extern TSortingOptionsEventDispatcher* SortingEventDispatcher;
extern TPascalSortingOptions* PascalSortingOptions;
// Creates the dispatcher, then the options (start-up); frees them in reverse (shutdown).
void InitializeSortingOptions();
void FinalizeSortingOptions();

// The options of a language: always PascalSortingOptions.
TPascalSortingOptions* SortingOptions(TSourceLanguageKind Language);

}  // namespace kyx
