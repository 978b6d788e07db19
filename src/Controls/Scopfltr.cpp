/*
 * Implements a filter with one toggle button per visibility and a button for all of them. The
 * buttons hold the choice: Visibilities reads it from their down states, and SetVisibilities
 * writes it back to them. In Pascal-like languages the two strict visibilities show no button and
 * are derived through ExpandStrictVisibilities, so incoming sets are completed the same way before
 * they are compared or stored. Which buttons are shown, which are enabled and which are pressed
 * are three separate sets.
 */
#include "Controls/Scopfltr.h"

#include "Controls/ImgButtons.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Vcl/ImgList.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>

namespace kyx {

namespace {

// What ApplyDefaultPreset shows, presses and enables.
constexpr TVisibilities PresetVisibilities = TVisibilities::Range(scDefault, scPublished);

// Three bars of falling width, the colours of the visibilities from public to private: all
// visibilities at once.
QIcon AllScopesPicture() {
  QPixmap picture(16, 16);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  const QColor colours[] = {QColor(0x2e, 0x9e, 0x3a), QColor(0xd9, 0x9a, 0x1c), QColor(0xc8, 0x32, 0x2a)};
  for (int i = 0; i < 3; ++i) {
    // The bars are 12, 9 and 6 wide and start at y 2, 6 and 10. The outline below is one less in
    // width and height, because a one-pixel pen paints one pixel beyond the rectangle's size.
    painter.fillRect(QRect(2, 2 + i * 4, 12 - i * 3, 3), colours[i]);
    painter.setPen(colours[i].darker(140));
    painter.drawRect(QRect(2, 2 + i * 4, 12 - i * 3 - 1, 2));
  }
  painter.setPen(QColor(0x30, 0x30, 0x30));
  painter.drawLine(2, 14, 13, 14);
  return QIcon(picture);
}

}  // namespace

// One list shared by all filters, built at the first call and owned by the application object. The
// QPointer turns null when that object deletes the list, so no stale pointer is returned.
TCustomImageList* AllBtnImages() {
  static QPointer<TVirtualImageList> images;
  if (!images) {
    images = new TVirtualImageList(QCoreApplication::instance());
    images->AddNamed(QStringLiteral("FILTER_ALL_SCOPES"), AllScopesPicture());
  }
  return images;
}

TScopeFilter::TScopeFilter(QWidget* Parent) : TFilterButtonPanel(Parent, 21), FLanguage(DefaultLanguage) {
  FEnabledVisibilities = FLanguage ? FLanguage->GetSupportedVisibilities() : AllVisibilities;
  FVisibilities = FEnabledVisibilities;
  CreateButtons();
}

TScopeFilter::~TScopeFilter() = default;

// No language and an undefined one both count as Pascal.
bool TScopeFilter::IsPascalLike() const {
  return !FLanguage || FLanguage->IsPascal() || FLanguage->LanguageKind() == lanUndefined;
}

bool TScopeFilter::IsCompressed(TVisibility Visibility) const {
  return IsPascalLike() && (Visibility == scStrictPrivate || Visibility == scStrictProtected);
}

// Sets must pass through here before a comparison with a stored set, or equal choices could look
// different.
TVisibilities TScopeFilter::Complete(TVisibilities Value) const {
  return IsPascalLike() ? ExpandStrictVisibilities(Value) : Value;
}

// VisibleButtons also holds the strict visibilities of a Pascal-like language. Counting and
// placing both use this reduced set and therefore agree.
TVisibilities TScopeFilter::ShownButtons() const {
  TVisibilities shown;
  VisibleButtons().ForEach([&](TVisibility v) {
    if (!IsCompressed(v)) shown.Include(v);
  });
  return shown;
}

// The index of a button is the ordinal of its visibility. Tag, picture, hint and the casts to
// TVisibility throughout the class rest on that.
void TScopeFilter::CreateButtons() {
  for (int i = 0; i < 8; ++i) {
    auto* button = new TFilterButton(this);
    FButtons[size_t(i)] = button;
    button->SetGroupIndex(FilterGroup);
    button->SetImages(FImageList);
    button->SetImageIndex(FImageIndex + i);
    button->OnFilterChange = [this](TObject* Sender) { BtnFilterChange(Sender); };
    button->SetTag(i);
    button->SetDown(true);
    button->setEnabled(isEnabled());
  }
  FButtons[scDefault]->SetGroupDown(true);
  auto* showAll = new TImageSpeedButton(this);
  showAll->SetImages(AllBtnImages());
  showAll->SetImageIndex(0);
  showAll->OnClick = [this](TObject*) { FilterToggleClick(FButtons[scDefault]); };
  showAll->SetHint(QStringLiteral("@Show all visibilities|Show all visibilities or Ctrl+Click to invert filter"));
  showAll->SetFlat(Flat());
  showAll->setEnabled(isEnabled());
  showAll->SetAllowEmbedded(false);
  SetShowAllButton(showAll);
  UpdateHints();
  FVisibleButtons = {};  // so that the supported visibilities count as a change
  SetVisibleButtons(FLanguage ? FLanguage->GetSupportedVisibilities() : AllVisibilities);
}

void TScopeFilter::UpdateHints() {
  for (int i = 0; i < 8; ++i) {
    // Without a language the hints carry an empty name.
    const QString name = FLanguage ? FLanguage->VisibilityStr(TVisibility(i)) : QString();
    FButtons[size_t(i)]->SetHint(
        Format(u"@Show %s visibility|Show %s visibility or Ctrl+Shift+Click to show all visibilities", {name, name}));
  }
}

QString TScopeFilter::ShowAllHint() const { return ShowAllButton() ? ShowAllButton()->Hint() : QString(); }

// A visibility without a visible button cannot be switched off by the user, so it counts as
// chosen; the others count when their button is down.
TVisibilities TScopeFilter::Visibilities() const {
  TVisibilities result = AllVisibilities - VisibleButtons();
  for (int i = 0; i < 8; ++i)
    if (!IsCompressed(TVisibility(i)) && FButtons[size_t(i)]->Down()) result.Include(TVisibility(i));
  if (IsPascalLike()) {
    // The strict visibilities may have entered above merely for not being visible. They are
    // dropped first, so that they follow from the remaining ones alone.
    result -= TVisibilities{scStrictPrivate, scStrictProtected};
    result = ExpandStrictVisibilities(result);
  }
  return result;
}

// Has no effect before the buttons exist. Both early returns stand before Lock, so each Lock meets
// its UnLock.
void TScopeFilter::SetVisibilities(TVisibilities Value) {
  if (!ButtonsCreated()) return;
  TVisibilities pressed = Complete(Value);
  if (pressed == Visibilities()) return;
  pressed.ForEach([&](TVisibility v) {
    if (IsCompressed(v)) pressed.Exclude(v);
  });
  Lock();
  FVisibilities = pressed;
  for (int i = 0; i < 8; ++i) FButtons[size_t(i)]->SetDown(pressed.Contains(TVisibility(i)));
  UnLock();
}

void TScopeFilter::SetVisibleButtons(TVisibilities Value) {
  Value = Complete(Value);
  if (Value == FVisibleButtons) return;
  FVisibleButtons = Value;
  AlignButtons();
}

void TScopeFilter::SetEnabledVisibilities(TVisibilities Value) {
  Value = Complete(Value);
  if (Value == FEnabledVisibilities) return;
  FEnabledVisibilities = Value;
  ApplyEnabled();
}

// A button needs both the filter and its own visibility enabled. Re-enabling the filter thus
// brings back only the buttons in FEnabledVisibilities.
void TScopeFilter::ApplyEnabled() {
  for (int i = 0; i < 8; ++i)
    FButtons[size_t(i)]->setEnabled(isEnabled() && FEnabledVisibilities.Contains(TVisibility(i)));
}

void TScopeFilter::SetEnabled(bool Value) {
  // Must come before ApplyEnabled, which reads isEnabled().
  setEnabled(Value);
  if (ShowAllButton()) ShowAllButton()->setEnabled(Value);
  ApplyEnabled();
}

// A null AImages keeps the current list. The visible buttons are set before the choice, because
// SetVisibilities compares with Visibilities(), which depends on them.
void TScopeFilter::ApplyDefaultPreset(int AImageIndex, TCustomImageList* AImages) {
  if (AImages) SetImageList(AImages);
  SetImageIndex(AImageIndex);
  SetVisibleButtons(PresetVisibilities);
  SetVisibilities(PresetVisibilities);
  SetEnabledVisibilities(PresetVisibilities);
  AlignButtons();
}

// The list must hold eight consecutive pictures in the order of the visibilities: with Value 10,
// the button of ordinal 3 shows picture 13.
void TScopeFilter::SetImageIndex(int Value) {
  FImageIndex = Value;
  for (int i = 0; i < 8; ++i) FButtons[size_t(i)]->SetImageIndex(Value + i);
}

void TScopeFilter::SetImageList(TCustomImageList* Value) {
  FImageList = Value;
  for (TFilterButton* button : FButtons) button->SetImages(Value);
}

void TScopeFilter::SetReversed(bool Value) {
  if (FReversed == Value) return;
  FReversed = Value;
  AlignButtons();
}

void TScopeFilter::SetIsThemed(bool Value) {
  if (FIsThemed == Value) return;
  FIsThemed = Value;
  update();
}

void TScopeFilter::SetLanguage(TSourceLanguage* Value) {
  FLanguage = Value;
  UpdateHints();
}

int TScopeFilter::ShownCount() const { return ShownButtons().Size(); }

// Reversed order maps n to 7 - n, so the last visibility comes first. Buttons not shown are hidden
// explicitly and leave Offset as it is.
void TScopeFilter::PlaceFilterButtons(int& Offset) {
  const TVisibilities shown = ShownButtons();
  for (int n = 0; n < 8; ++n) {
    const auto v = TVisibility(FReversed ? 7 - n : n);
    if (shown.Contains(v))
      PlaceButton(FButtons[v], Offset);
    else
      FButtons[v]->setVisible(false);
  }
}

// Stores the plain down states of all eight buttons, hidden ones included; the completed set comes
// from Visibilities().
void TScopeFilter::CollectChoice() {
  TVisibilities pressed;
  for (int i = 0; i < 8; ++i)
    if (FButtons[size_t(i)]->Down()) pressed.Include(TVisibility(i));
  FVisibilities = pressed;
}

}  // namespace kyx
