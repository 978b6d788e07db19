/*
 * Keeps a group of checkable actions, one per entry of VisibilityMap, in step with a set of
 * visibilities, and calls OnFilterChange when that set may have changed. The checked actions are
 * the state that Visibilities() reads back, combined with the kinds that have no visible button.
 * For Pascal, the strict kinds have no action of their own on show: they are folded into private
 * and protected on the way to the actions and added again on the way out. Changes made under a
 * lock are reported once, when the last lock goes.
 */
#include "IDEExplorer/Explorer/VisibilityFilters.h"

#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"

namespace kyx {

namespace {

QString VisibilityKeyword(TVisibility V, TSourceLanguageKind Language) {
  TSourceLanguage* L = TSourceLanguage::Instance(Language);
  return L ? L->VisibilityStr(V) : QString();
}

}  // namespace

TVisibilityFilterController::TVisibilityFilterController(QObject* AOwner) : QObject(AOwner) {
  if (TSourceLanguage* L = TSourceLanguage::Instance(FLanguage)) FVisibleButtons = Expanded(L->SupportedVisibilities());
}

void TVisibilityFilterController::SetActions(const std::array<TCustomAction*, ActionCount>& Value) {
  FActions = Value;
  UpdateHints();
  UpdateImages();
  // New actions take over the current enabled and visible state here, because SetEnabled() and
  // SetVisibleButtons() return early when their value is unchanged.
  for (int I = 0; I < ActionCount; ++I) {
    if (!FActions[size_t(I)]) continue;
    FActions[size_t(I)]->setCheckable(true);
    FActions[size_t(I)]->SetEnabled(FEnabled);
    FActions[size_t(I)]->SetVisible((FVisibleButtons - CompressedVisibilities()).Contains(VisibilityMap[size_t(I)]));
  }
}

void TVisibilityFilterController::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  for (TCustomAction* A : FActions)
    if (A) A->SetEnabled(Value);
}

void TVisibilityFilterController::SetLanguage(TSourceLanguageKind Value) {
  if (Value == FLanguage) return;
  // Read before FLanguage changes, since the folding of strict kinds depends on the language the
  // actions were checked under.
  const TVisibilities Current = Visibilities();
  FLanguage = Value;
  UpdateHints();
  UpdateImages();
  SetVisibilities(Current);
}

TVisibilities TVisibilityFilterController::CompressedVisibilities() const {
  return IsPascal() ? TVisibilities{scStrictPrivate, scStrictProtected} : TVisibilities{};
}

// Makes each strict kind and its plain partner appear together: {scPrivate} becomes {scPrivate,
// scStrictPrivate}, and so does {scStrictPrivate}. Other languages must go through Expanded(),
// which leaves their sets unchanged.
void TVisibilityFilterController::ExpandVisibilities(TVisibilities& Value) const {
  KYX_ASSERT(IsPascal(), "Visibilities can only be expanded for Pascal");
  TVisibilities Result = Value;
  if (Value.Contains(scPrivate)) Result += scStrictPrivate;
  if (Value.Contains(scStrictPrivate)) Result += scPrivate;
  if (Value.Contains(scProtected)) Result += scStrictProtected;
  if (Value.Contains(scStrictProtected)) Result += scProtected;
  Value = Result;
}

TVisibilities TVisibilityFilterController::Expanded(TVisibilities Value) const {
  if (IsPascal()) ExpandVisibilities(Value);
  return Value;
}

TVisibilities TVisibilityFilterController::Visibilities() const {
  TVisibilities Result;
  for (int I = 0; I < ActionCount; ++I)
    if (FActions[size_t(I)] && FActions[size_t(I)]->Checked()) Result += VisibilityMap[size_t(I)];
  // A kind without a button counts as shown, as the user would have no way to switch it on.
  for (TVisibility V : VisibilityMap)
    if (!FVisibleButtons.Contains(V)) Result += V;
  // The plain kind decides for its strict partner. In Pascal, with all buttons visible and only
  // private checked, {scPrivate} expands to {scPrivate, scStrictPrivate}.
  Result = Expanded(Result - CompressedVisibilities());
  Result += scAutomated;
  return Result;
}

void TVisibilityFilterController::SetVisibilities(TVisibilities Value) {
  // Expanding before removing the strict kinds keeps a request for a strict kind alone: in Pascal
  // {scStrictPrivate} becomes both, then {scPrivate}, so the private action is checked.
  TVisibilities V = Expanded(Value) - CompressedVisibilities();
  V += scAutomated;
  if (V == Visibilities()) return;
  FVisibilities = V;
  // The lock holds back FilterChange() while the actions are set one by one, so listeners never
  // see a half-applied set.
  Lock();
  for (int I = 0; I < ActionCount; ++I)
    if (FActions[size_t(I)]) FActions[size_t(I)]->SetChecked(V.Contains(VisibilityMap[size_t(I)]));
  UnLock();
}

TVisibilities TVisibilityFilterController::VisibleButtons() const { return Expanded(FVisibleButtons); }

void TVisibilityFilterController::SetVisibleButtons(TVisibilities Value) {
  const TVisibilities V = Expanded(Value);
  if (V == FVisibleButtons) return;
  FVisibleButtons = V;
  const TVisibilities Shown = V - CompressedVisibilities();
  for (int I = 0; I < ActionCount; ++I)
    if (FActions[size_t(I)]) FActions[size_t(I)]->SetVisible(Shown.Contains(VisibilityMap[size_t(I)]));
}

void TVisibilityFilterController::UnLock() {
  // An UnLock() without a lock is ignored. With two locks held, the first call leaves 1 and
  // reports nothing, and the second reaches 0 and reports.
  if (FLockCnt <= 0) return;
  if (--FLockCnt == 0) FilterChange();
}

void TVisibilityFilterController::FilterChange() {
  if (Locked()) return;
  if (OnFilterChange) OnFilterChange(this);
}

void TVisibilityFilterController::ActionExecute(TCustomAction*) {
  if (!Locked()) FilterChange();
}

QString TVisibilityFilterController::ActionHint(TVisibility V, TSourceLanguageKind Language) {
  const QString Keyword = VisibilityKeyword(V, Language);
  // The single arg() call fills both %1 places. Without a language instance the keyword is empty.
  return QStringLiteral("@Show %1 visibility|Show %1 visibility or Ctrl+Shift+Click to show all visibilities.\\N\\N"
                        "Popup menu contains all visibility filters\\NFilter bar can be customized to show all filters.")
      .arg(Keyword);
}

QString TVisibilityFilterController::ActionCaption(TVisibility V, TSourceLanguageKind Language) {
  return QStringLiteral("Show %1 visibility").arg(VisibilityKeyword(V, Language));
}

void TVisibilityFilterController::UpdateHints() {
  for (int I = 0; I < ActionCount; ++I) {
    TCustomAction* A = FActions[size_t(I)];
    if (!A) continue;
    A->SetHint(ActionHint(VisibilityMap[size_t(I)], FLanguage));
    A->SetCaption(ActionCaption(VisibilityMap[size_t(I)], FLanguage));
  }
}

void TVisibilityFilterController::UpdateImages() {
  for (int I = 0; I < ActionCount; ++I)
    if (FActions[size_t(I)]) FActions[size_t(I)]->SetImageIndex(ActionImage(VisibilityMap[size_t(I)]));
}

}  // namespace kyx
