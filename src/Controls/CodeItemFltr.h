// The code item filter: one toggle button per filterable code item kind and a show-all
// button, left to right or top to bottom; the owner reads the chosen kinds on each change.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Controls/FilterButtonPanel.h"
#include "Platform/Vcl/ImgList.h"

#include <QPointer>
#include <array>

namespace kyx {

class TCustomImageList;
class TFilterButton;

enum TCodeItemFilterStyle : uint8_t { cifsHorizontal, cifsVertical };

// The kinds that have a button.
inline constexpr TCodeItems FilterableCodeItems{
    ckDelegate, ckFunctionPointer, ckNameSpace, ckEnum,   ckUnhandledType, ckProcedure,
    ckClass,    ckInterface,       ckRecord,    ckObject, ckDispInterface, ckHelper,
    ckRecordHelper, ckField,       ckMethod,    ckProperty, ckEvent,       ckResClause};

// Display position to kind: the identity, except that the runs ckClass..ckRecordHelper
// (positions 4 to 10) and ckModuleSection..ckVar (positions 18 to 24) change places.
const std::array<TCodeItemKind, 32>& ItemOrderMap();

class TCodeItemFilter : public TFilterButtonPanel {
  Q_OBJECT
public:
  // The gap between the type kinds and the others, in pixels.
  static constexpr int SeparatorGap = 4;
  // The display position after which the gap goes.
  static constexpr int SeparatorAfterPosition = 24;

  explicit TCodeItemFilter(QWidget* Parent = nullptr);
  ~TCodeItemFilter() override;

  // The kinds whose buttons are down, limited to VisibleItems.
  TCodeItems Items() const;
  // Presses exactly the buttons of Value: one notification.
  void SetItems(TCodeItems Value);
  TCodeItems VisibleItems() const { return FVisibleItems; }
  void SetVisibleItems(TCodeItems Value);
  TCodeItems EnabledItems() const { return FEnabledItems; }
  void SetEnabledItems(TCodeItems Value);
  TCodeItemFilterStyle Style() const { return Vertical() ? cifsVertical : cifsHorizontal; }
  void SetStyle(TCodeItemFilterStyle Value) { SetVertical(Value == cifsVertical); }
  // The list of every button; KyxImages while none is set.
  TCustomImageList* ImageList() const;
  void SetImageList(TCustomImageList* Value);
  // The picture of the show-all button in KyxImages.
  static int ShowAllIndex();
  TFilterButton* Buttons(TCodeItemKind Kind) const { return FButtons[Kind]; }
  // Also enables the show-all button and re-applies EnabledItems.
  void SetEnabled(bool Value);
  // Takes its images from the first image provider among its parents (a copy of KyxImages
  // at 16 pixels); done whenever the panel gets a parent.
  void LinkImages();

  // Whether the gap among the shown buttons exists.
  bool HasSeparator() const;

protected:
  int ShownCount() const override;
  int SeparatorWidth() const override { return HasSeparator() ? SeparatorGap : 0; }
  void PlaceFilterButtons(int& Offset) override;
  void CollectChoice() override;
  bool event(QEvent* Event) override;

private:
  void CreateButtons();
  void ApplyEnabledItems();
  void ShowAllClick();

  std::array<TFilterButton*, 32> FButtons{};
  TCodeItems FEnabledItems;
  QPointer<TCustomImageList> FImageList;
  QPointer<TCustomImageList> FLinkedImages;  // the copy LinkImages made (owned by the panel)
  TCodeItems FItems;
  TCodeItems FVisibleItems;
};

}  // namespace kyx
