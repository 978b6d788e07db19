/*
 * Keeps the values of an option page in its controls alone: the property getters read the check
 * boxes and spin edits, and the setters write them. Loading copies published properties from the
 * cursor indicator services and then from the editor decorator options into the page; applying
 * copies them back in the same order. Both objects are looked up at each call and skipped when
 * there is none, so the page also works without them. Two rules, one for the line height and one
 * for the search box, keep dependent controls enabled or disabled as the boxes change.
 */
#include "IDEExplorer/Options/Kyx.CursorIndicator.Options.Form.h"

#include "Controls/Kyx.Controls.Helper.h"
#include "Controls/Kyx.Spin.h"
#include "IDEExplorer/CursorIndicator/CursorIndicators.h"
#include "IDEExplorer/Options/OptionPageControls.h"
#include "World/AppExceptions.h"
#include "World/PropInfo.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <mutex>

namespace kyx {

namespace {

// Makes a throwaway options object once per process, just for the registration its construction
// brings. The once flag lets both the page's constructor and Class() ask for it, whichever comes
// first.
void RegisterEditorPageTypes() {
  static std::once_flag once;
  // The decorator options register their tool bar set when the first is made.
  std::call_once(once, [] { TEditorDecoratorOptions probe; });
}

// Needs its own class only for the override of the parent page; everything else comes from the
// shared template.
class TCursorIndicatorOptionsClass : public TOptionsFrameClassOf<TKyxCursorIndicatorOptionsForm> {
public:
  TCursorIndicatorOptionsClass()
      : TOptionsFrameClassOf(QStringLiteral("TKyxCursorIndicatorOptionsForm"), QStringLiteral("Delphi Editor"),
                             QStringLiteral("IDEEditor")) {}
  QString OptionsParent() const override { return QStringLiteral("General"); }
};

}  // namespace

// The order matters: controls first, then their signals, then the layout that takes the finished
// controls, and last the two rules that read them.
TKyxCursorIndicatorOptionsForm::TKyxCursorIndicatorOptionsForm(QWidget* AParent) : TOptionsFrame(AParent) {
  RegisterEditorPageTypes();
  FAutoCalibrate = NewOptionCheck(this, "AutoCalibrate", QStringLiteral("&Determine Line height at startup"));
  FAutoHideDockZones = NewOptionCheck(this, "AutoHideDockZones", QStringLiteral("&Auto hide toolbars"));
  FAutoToggleObjectInspector = NewOptionCheck(this, "AutoToggleObjectInspector",
                                              QStringLiteral("Auto toggle &Object Inspector and Quillion"));
  FConfirmFormatSource = NewOptionCheck(this, "ConfirmFormatSource",
                                        QStringLiteral("Ask confirmation for IDE command \"Format Source\""));
  FEnhanceIDESearch = NewOptionCheck(this, "EnhanceIDESearch", QStringLiteral("Enable IDE &Search Enhancement"));
  FIDESearchIdentLimit = NewOptionSpin(this, "IDESearchIdentLimit", 0, 100000000, 500, 5000, 8);
  // Ten digits of the current font plus 40 pixels: one digit more than the nine of the largest
  // limit, 100000000, so the edit does not stretch across its column.
  FIDESearchIdentLimit->setMaximumWidth(FIDESearchIdentLimit->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 40);
  FLeftOffset = NewOptionSpin(this, "LeftOffset", -2, 60, 1, 0);
  FLineHeightCorrection = NewOptionSpin(this, "LineHeightCorrection", -25, 25, 1, 1);
  FSearchOnCloseUp = NewOptionCheck(this, "SearchOnCloseUp", QStringLiteral("Combo Close Up starts search"));
  FShowIndicator = NewOptionCheck(this, "ShowIndicator", QStringLiteral("Display &cursor position indicator"));
  FShowFocusedIndicator =
      NewOptionCheck(this, "ShowFocusedIndicator", QStringLiteral("&Display indicator when editor is &Focused"));
  // The kind itself is the index, so both kinds must have values within the two elements of the
  // array.
  FToolbars[etkStandardTools] = NewOptionCheck(this, "StandardToolbar", QStringLiteral("Standard &Tool bar"));
  FToolbars[etkEntityInsightbar] = NewOptionCheck(this, "EntityInsightbar", QStringLiteral("&Vadudo Zadiruv bar"));
  // Row 0 is a prompt and no preset. Rows 1 to 4 must keep the order of TIndicatorOffsetPreset,
  // because PresetChosen turns a row into a preset by subtracting one.
  FPresets = NewOptionCombo(this, "Presets",
                            {QStringLiteral("<Select preset>"), QStringLiteral("Left aligned with gutter"),
                             QStringLiteral("Left most"), QStringLiteral("Right aligned with gutter"),
                             QStringLiteral("Right most")});
  // The drop-down list is as wide as its longest item.
  FPresets->view()->setMinimumWidth(FPresets->view()->sizeHintForColumn(0) + 24);
  FPresets->setCurrentIndex(0);
  // Disabling only stops the user. The property still reads and writes the check mark, so the
  // stored value passes through the page unchanged.
  FConfirmFormatSource->setEnabled(false);

  // The toggled signal also comes when code changes the box, so loading a different value runs the
  // rule as well.
  connect(FAutoCalibrate, &QCheckBox::toggled, this, [this] { CalibrationRule(); });
  connect(FEnhanceIDESearch, &QCheckBox::toggled, this, [this] { SearchRule(); });
  // The activated signal comes only from a choice by the user, so the reset to row 0 inside
  // PresetChosen does not call it again.
  connect(FPresets, &QComboBox::activated, this, GuardedSlot([this](int Index) { PresetChosen(Index); }));
  BuildLayout();
  // Nothing has been toggled since the connections were made, so both rules are run once by hand
  // to give the first enabled states.
  CalibrationRule();
  SearchRule();
}

TKyxCursorIndicatorOptionsForm::~TKyxCursorIndicatorOptionsForm() = default;

// Puts the finished controls into four groups, two by two. The position edit and the preset combo
// share one line, where the edit takes the spare width.
void TKyxCursorIndicatorOptionsForm::BuildLayout() {
  auto row = [this](const QString& Caption, QWidget* Control) { return NewCaptionedRow(this, Caption, Control); };
  auto* position = new QWidget(this);
  auto* positionLayout = new QHBoxLayout(position);
  positionLayout->setContentsMargins(0, 0, 0, 0);
  positionLayout->addWidget(row(QStringLiteral("&Horizontal position"), FLeftOffset), 1);
  positionLayout->addWidget(FPresets);
  QGroupBox* indicator = NewOptionGroup(
      this, QStringLiteral("Cursor position indicator"),
      {FShowIndicator, FShowFocusedIndicator, position, FAutoCalibrate,
       row(QStringLiteral("&Line height correction"), FLineHeightCorrection)});
  QGroupBox* toolbars = NewOptionGroup(this, QStringLiteral("Editor toolbars"),
                                       {FToolbars[etkStandardTools], FToolbars[etkEntityInsightbar], FAutoHideDockZones});
  QGroupBox* options = NewOptionGroup(this, QStringLiteral("Options"), {FAutoToggleObjectInspector, FConfirmFormatSource});
  QGroupBox* search = NewOptionGroup(
      this, QStringLiteral("IDE Search Enhancement"),
      {FEnhanceIDESearch, FSearchOnCloseUp, row(QStringLiteral("&Maximum number of additional identifiers"), FIDESearchIdentLimit)});
  auto* layout = new QGridLayout(this);
  layout->addWidget(indicator, 0, 0);
  layout->addWidget(toolbars, 0, 1);
  layout->addWidget(search, 1, 0);
  layout->addWidget(options, 1, 1);
  // Row 2 holds nothing and takes the spare height, which keeps the groups at the top.
  layout->setRowStretch(2, 1);
  layout->setColumnStretch(0, 1);
  layout->setColumnStretch(1, 1);
}

// The class object is a function static, made at the first call and kept until the program ends:
// callers may hold the pointer but must not delete it.
TOptionsFrameClass TKyxCursorIndicatorOptionsForm::Class() {
  // The page's published properties are listed with their types known.
  RegisterEditorPageTypes();
  static const TCursorIndicatorOptionsClass instance;
  return &instance;
}

// When one of the two objects does not exist, the controls it would have filled keep what they
// show.
void TKyxCursorIndicatorOptionsForm::LoadSettings() {
  FPresets->setCurrentIndex(0);
  if (TCursorIndicatorServices* services = CursorIndicatorServicesIfExists())
    CopyProperties(services, this, StandardPropFilter);
  if (TEditorDecoratorOptions* options = EditorDecoratorOptions()) CopyProperties(options, this, StandardPropFilter);
  FAutoHideDockZones->setEnabled(true);
  FAutoToggleObjectInspector->setEnabled(true);
  FConfirmFormatSource->setEnabled(false);
  // Run even if no box was toggled by the copying, since whether the search box can be enhanced is
  // asked anew here.
  SearchRule();
}

// Uses the same filter as LoadSettings. The values of disabled controls are read like those of the
// others.
void TKyxCursorIndicatorOptionsForm::ApplySettings() {
  if (TCursorIndicatorServices* services = CursorIndicatorServicesIfExists())
    CopyProperties(this, services, StandardPropFilter);
  if (TEditorDecoratorOptions* options = EditorDecoratorOptions()) CopyProperties(this, options, StandardPropFilter);
}

// Row 3, "Right aligned with gutter", is cast to the preset with value 2. Row 0 changes nothing,
// and without the services only the combo is reset. Just the spin edit gets the offset here; the
// services receive it with ApplySettings.
void TKyxCursorIndicatorOptionsForm::PresetChosen(int Index) {
  if (Index > 0) {
    if (TCursorIndicatorServices* services = CursorIndicatorServicesIfExists())
      FLeftOffset->SetValue(services->GetOffsetPresetValue(static_cast<TIndicatorOffsetPreset>(Index - 1)));
  }
  FPresets->setCurrentIndex(0);
}

// Reads the box rather than a signal's argument, so the constructor and the setter can call it
// too.
void TKyxCursorIndicatorOptionsForm::CalibrationRule() {
  EnableWinControl(FLineHeightCorrection, !FAutoCalibrate->isChecked());
}

// When the search box cannot be enhanced, all three controls are disabled even if the enhancement
// is checked. The check mark itself is left alone, so applying does not lose it.
void TKyxCursorIndicatorOptionsForm::SearchRule() {
  const bool can = TEditorDecoratorOptions::CanEnhanceSearchBox();
  EnableWinControl(FEnhanceIDESearch, can);
  const bool enhanced = can && FEnhanceIDESearch->isChecked();
  EnableWinControl(FSearchOnCloseUp, enhanced);
  EnableWinControl(FIDESearchIdentLimit, enhanced);
}

// --- published properties ---------------------------------------------------------------------

bool TKyxCursorIndicatorOptionsForm::AutoCalibrate() const { return FAutoCalibrate->isChecked(); }
void TKyxCursorIndicatorOptionsForm::SetAutoCalibrate(bool Value) {
  FAutoCalibrate->setChecked(Value);
  // The box signals only a change; this call makes the rule hold when Value equals the present
  // state too.
  CalibrationRule();
}
bool TKyxCursorIndicatorOptionsForm::AutoHideDockZones() const { return FAutoHideDockZones->isChecked(); }
void TKyxCursorIndicatorOptionsForm::SetAutoHideDockZones(bool Value) { FAutoHideDockZones->setChecked(Value); }
bool TKyxCursorIndicatorOptionsForm::AutoToggleObjectInspector() const { return FAutoToggleObjectInspector->isChecked(); }
void TKyxCursorIndicatorOptionsForm::SetAutoToggleObjectInspector(bool Value) {
  FAutoToggleObjectInspector->setChecked(Value);
}
bool TKyxCursorIndicatorOptionsForm::ConfirmFormatSource() const { return FConfirmFormatSource->isChecked(); }
void TKyxCursorIndicatorOptionsForm::SetConfirmFormatSource(bool Value) { FConfirmFormatSource->setChecked(Value); }
bool TKyxCursorIndicatorOptionsForm::EnhanceIDESearch() const { return FEnhanceIDESearch->isChecked(); }
// The search rule follows through the toggled signal when the value changes.
void TKyxCursorIndicatorOptionsForm::SetEnhanceIDESearch(bool Value) { FEnhanceIDESearch->setChecked(Value); }
int TKyxCursorIndicatorOptionsForm::IDESearchIdentLimit() const { return FIDESearchIdentLimit->Value(); }
void TKyxCursorIndicatorOptionsForm::SetIDESearchIdentLimit(int Value) { FIDESearchIdentLimit->SetValue(Value); }
int TKyxCursorIndicatorOptionsForm::LeftOffset() const { return FLeftOffset->Value(); }
void TKyxCursorIndicatorOptionsForm::SetLeftOffset(int Value) { FLeftOffset->SetValue(Value); }
int TKyxCursorIndicatorOptionsForm::LineHeightCorrection() const { return FLineHeightCorrection->Value(); }
void TKyxCursorIndicatorOptionsForm::SetLineHeightCorrection(int Value) { FLineHeightCorrection->SetValue(Value); }
bool TKyxCursorIndicatorOptionsForm::SearchOnCloseUp() const { return FSearchOnCloseUp->isChecked(); }
void TKyxCursorIndicatorOptionsForm::SetSearchOnCloseUp(bool Value) { FSearchOnCloseUp->setChecked(Value); }
bool TKyxCursorIndicatorOptionsForm::ShowIndicator() const { return FShowIndicator->isChecked(); }
void TKyxCursorIndicatorOptionsForm::SetShowIndicator(bool Value) { FShowIndicator->setChecked(Value); }
bool TKyxCursorIndicatorOptionsForm::ShowFocusedIndicator() const { return FShowFocusedIndicator->isChecked(); }
void TKyxCursorIndicatorOptionsForm::SetShowFocusedIndicator(bool Value) { FShowFocusedIndicator->setChecked(Value); }

// Starts from the empty set and adds the kinds whose box is checked; with no box checked the
// result stays empty.
TEditorToolbarKinds TKyxCursorIndicatorOptionsForm::VisibleToolbars() const {
  TEditorToolbarKinds result;
  for (TEditorToolbarKind kind : EditorToolbarKinds)
    if (FToolbars[kind]->isChecked()) result.Include(kind);
  return result;
}

// Writes the box of each listed kind, so one missing from Value is unchecked and not left as it
// was.
void TKyxCursorIndicatorOptionsForm::SetVisibleToolbars(TEditorToolbarKinds Value) {
  for (TEditorToolbarKind kind : EditorToolbarKinds) FToolbars[kind]->setChecked(Value.Contains(kind));
}

}  // namespace kyx
