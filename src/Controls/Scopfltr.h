// The visibility filter: one toggle button per visibility of a source language and a show-all
// button. For Pascal the strict visibilities have no button of their own: they follow
// private and protected.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Controls/FilterButtonPanel.h"
#include "Platform/Vcl/ImgList.h"

#include <QPointer>
#include <array>

namespace kyx {

class TCustomImageList;
class TFilterButton;
class TSourceLanguage;

enum TScopeFilterStyle : uint8_t { sfsHorizontal, sfsVertical };

// The one picture of the show-all button, "FILTER_ALL_SCOPES" (made on first use, freed with
// the application).
TCustomImageList* AllBtnImages();

class TScopeFilter : public TFilterButtonPanel {
  Q_OBJECT
public:
  explicit TScopeFilter(QWidget* Parent = nullptr);
  ~TScopeFilter() override;

  // The pressed buttons, every visibility whose button is not among VisibleButtons, and the
  // compressed visibilities as their partners are.
  TVisibilities Visibilities() const;
  // Presses exactly the buttons of Value (completed): one notification; nothing when equal.
  void SetVisibilities(TVisibilities Value);
  TVisibilities VisibleButtons() const { return Complete(FVisibleButtons); }
  void SetVisibleButtons(TVisibilities Value);
  TVisibilities EnabledVisibilities() const { return FEnabledVisibilities; }
  void SetEnabledVisibilities(TVisibilities Value);
  // Images AImages (when given) from AImageIndex; scDefault..scPublished shown, pressed and
  // enabled.
  void ApplyDefaultPreset(int AImageIndex, TCustomImageList* AImages);

  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  TCustomImageList* ImageList() const { return FImageList; }
  void SetImageList(TCustomImageList* Value);
  TScopeFilterStyle Style() const { return Vertical() ? sfsVertical : sfsHorizontal; }
  void SetStyle(TScopeFilterStyle Value) { SetVertical(Value == sfsVertical); }
  // Places the buttons from scAutomated down to scDefault.
  bool Reversed() const { return FReversed; }
  void SetReversed(bool Value);
  bool IsThemed() const { return FIsThemed; }
  void SetIsThemed(bool Value);
  bool ShowAllBtn() const { return ShowAllVisible(); }
  void SetShowAllBtn(bool Value) { SetShowAllVisible(Value); }
  QString ShowAllHint() const;
  // The language whose visibilities are shown (not owned; nullptr: the default language).
  TSourceLanguage* Language() const { return FLanguage; }
  void SetLanguage(TSourceLanguage* Value);
  void SetEnabled(bool Value);
  TFilterButton* Buttons(TVisibility Visibility) const { return FButtons[Visibility]; }
  // While the panel is being read from a form nothing notifies.
  void SetLoading(bool Value) { SetNotifyBlocked(Value); }

  // Whether a visibility has no button of its own (the strict ones, for Pascal).
  bool IsCompressed(TVisibility Visibility) const;
  // Value with each strict visibility and its partner implying each other (Pascal).
  TVisibilities Complete(TVisibilities Value) const;

protected:
  int ShownCount() const override;
  void PlaceFilterButtons(int& Offset) override;
  void CollectChoice() override;

private:
  bool IsPascalLike() const;
  TVisibilities ShownButtons() const;
  void CreateButtons();
  void UpdateHints();
  void ApplyEnabled();

  std::array<TFilterButton*, 8> FButtons{};
  TVisibilities FEnabledVisibilities;
  int FImageIndex = 0;
  QPointer<TCustomImageList> FImageList;
  bool FIsThemed = true;
  TSourceLanguage* FLanguage;
  bool FReversed = false;
  TVisibilities FVisibilities;
  TVisibilities FVisibleButtons = AllVisibilities;
};

}  // namespace kyx
