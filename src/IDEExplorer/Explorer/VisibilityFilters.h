// The explorer's visibility filter: five toggle actions (default, private, protected, public,
// published) whose checked states make the set of visibilities the member list admits.
//
// Pascal's strict visibilities have no buttons of their own: they are "compressed" into their
// plain partners, so checking Private also admits strict private members. Automated members
// are always admitted. A visibility whose button is hidden is admitted too.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Platform/Rtl/Classes.h"
#include "World/DataTyp.h"

#include <QObject>
#include <QPointer>
#include <array>

namespace kyx {

class TCustomAction;

class TVisibilityFilterController : public QObject, public TObject {
public:
  static constexpr int ActionCount = 5;
  // The visibility of each action, in action order.
  static constexpr std::array<TVisibility, ActionCount> VisibilityMap = {scDefault, scPrivate, scProtected, scPublic,
                                                                         scPublished};

  // Enabled, in the default language, with that language's visibilities as visible buttons.
  explicit TVisibilityFilterController(QObject* AOwner = nullptr);

  // The five actions in map order (not owned); their hints, captions and images are set.
  void SetActions(const std::array<TCustomAction*, ActionCount>& Value);
  TCustomAction* Actions(int Index) const { return FActions.at(size_t(Index)); }

  bool Enabled() const { return FEnabled; }
  // Enables or disables the five actions when it changes.
  void SetEnabled(bool Value);
  TSourceLanguageKind Language() const { return FLanguage; }
  // Keeps the admitted visibilities across the switch; renews hints and images.
  void SetLanguage(TSourceLanguageKind Value);

  // The checked actions' visibilities and those of hidden buttons, compressed visibilities
  // expanded, and scAutomated.
  TVisibilities Visibilities() const;
  // Checks each action exactly when its visibility is in the expanded Value (under the lock:
  // the change fires once), when that differs from the current reading.
  void SetVisibilities(TVisibilities Value);
  // The stored set of visibilities whose buttons are shown, expanded for Pascal.
  TVisibilities VisibleButtons() const;
  // Shows each action exactly when its visibility is in the expanded set; nothing when
  // unchanged.
  void SetVisibleButtons(TVisibilities Value);

  // Pascal's strict visibilities; none for other languages.
  TVisibilities CompressedVisibilities() const;
  // Adds the strict partner of a present private or protected visibility and the plain partner
  // of a present strict one. Pascal only: for another language an assertion, Value unchanged.
  void ExpandVisibilities(TVisibilities& Value) const;

  // Nesting; the last UnLock fires the change.
  void Lock() { ++FLockCnt; }
  void UnLock();
  bool Locked() const { return FLockCnt > 0; }
  // Calls OnFilterChange unless locked.
  void FilterChange();
  // An action was executed (it has toggled itself): the change fires unless locked.
  void ActionExecute(TCustomAction* Action);
  void UpdateHints();
  void UpdateImages();

  TNotifyEvent OnFilterChange;

  // The hint and caption of the action of visibility V in Language.
  static QString ActionHint(TVisibility V, TSourceLanguageKind Language);
  static QString ActionCaption(TVisibility V, TSourceLanguageKind Language);
  static int ActionImage(TVisibility V) { return 128 + int(V); }

private:
  bool IsPascal() const { return FLanguage == lanPascal; }
  TVisibilities Expanded(TVisibilities Value) const;

  std::array<TCustomAction*, ActionCount> FActions{};
  bool FEnabled = true;
  TSourceLanguageKind FLanguage = DefaultLanguageKind;
  int FLockCnt = 0;
  TVisibilities FVisibilities;
  TVisibilities FVisibleButtons;
};

}  // namespace kyx
