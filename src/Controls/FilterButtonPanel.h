// What the code item filter and the visibility filter share: a panel of filter buttons of
// group 1 placed one after the other with a show-all button last, sized to fit them exactly,
// and a nestable lock of its change notification.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/IntErrors.h"

#include <QSize>
#include <QWidget>

namespace kyx {

class TImageSpeedButton;

class TFilterButtonPanel : public QWidget, public TObject {
  Q_OBJECT
public:
  // The group index every filter button of a panel shares.
  static constexpr int FilterGroup = 1;
  // Buttons are at least this wide and high.
  static constexpr int MinButtonSize = 20;

  int ButtonWidth() const { return FButtonWidth; }
  // Values below 20 become 20; a size whose panel would overflow raises EIntOverflow and keeps
  // the old value.
  void SetButtonWidth(int Value);
  int ButtonHeight() const { return FButtonHeight; }
  void SetButtonHeight(int Value);
  bool Flat() const { return FFlat; }
  // Applies to every button of the panel.
  void SetFlat(bool Value);
  bool ShowAllVisible() const { return FShowAllVisible; }
  void SetShowAllVisible(bool Value);
  TImageSpeedButton* ShowAllButton() const { return FShowAllBtn; }

  // Nestable; while locked no notification is sent; the outermost UnLock sends one.
  void Lock() { ++FLockCnt; }
  void UnLock();
  bool Locked() const { return FLockCnt > 0; }

  // The panel's size for its shown buttons (raises EIntOverflow when it does not fit).
  QSize CalcSize() const;

  TNotifyEvent OnFilterChange;

protected:
  TFilterButtonPanel(QWidget* Parent, int AButtonHeight);

  bool Vertical() const { return FVertical; }
  void SetVertical(bool Value);
  bool ButtonsCreated() const { return FShowAllBtn != nullptr; }
  // The show-all button, created by the panel: last of the buttons.
  void SetShowAllButton(TImageSpeedButton* Button);

  // The number of shown filter buttons, without the show-all button.
  virtual int ShownCount() const = 0;
  // The width of the gap among the shown buttons (0 for none).
  virtual int SeparatorWidth() const { return 0; }
  // Places the shown filter buttons through PlaceButton, in display order, and hides the others.
  virtual void PlaceFilterButtons(int& Offset) = 0;
  // Collects the choice of the buttons after a change.
  virtual void CollectChoice() = 0;

  // Sizes the panel and places the buttons, the show-all button last.
  void AlignButtons();
  // Puts Button at Offset along the panel and moves Offset past it.
  void PlaceButton(QWidget* Button, int& Offset) const;
  // The handler of every filter button's change: collects and notifies unless locked.
  void BtnFilterChange(TObject* Sender);
  // While set (the panel is being read from a form), nothing notifies.
  void SetNotifyBlocked(bool Value) { FNotifyBlocked = Value; }

  void resizeEvent(QResizeEvent* Event) override;

private:
  void SetButtonSize(int& Field, int Value);

  int FButtonWidth = MinButtonSize;
  int FButtonHeight;
  bool FFlat = true;
  bool FVertical = false;
  bool FShowAllVisible = true;
  bool FNotifyBlocked = false;
  int FLockCnt = 0;
  TImageSpeedButton* FShowAllBtn = nullptr;
};

}  // namespace kyx
