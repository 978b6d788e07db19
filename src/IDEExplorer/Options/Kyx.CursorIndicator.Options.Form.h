// The "Delphi Editor" page: the cursor position indicator in the editor gutter (shown at all or
// also while the editor is focused, its horizontal position with presets, the line height
// correction or its measurement at start-up), the editor tool bars, the enhancement of the IDE's
// search box and two IDE integration switches. Its published properties carry the names of the
// cursor indicator services and of the editor decorator options and are copied by name.
#pragma once


#include "IDEExplorer/EntityInsight/DelphiEditorDecorators.h"
#include "Options/Kyx.Options.Frame.h"

class QCheckBox;
class QComboBox;

namespace kyx {

class TKyxSpinEdit;

class TKyxCursorIndicatorOptionsForm : public TOptionsFrame {
  Q_OBJECT
  Q_PROPERTY(bool AutoCalibrate READ AutoCalibrate WRITE SetAutoCalibrate)
  Q_PROPERTY(bool AutoHideDockZones READ AutoHideDockZones WRITE SetAutoHideDockZones)
  Q_PROPERTY(bool AutoToggleObjectInspector READ AutoToggleObjectInspector WRITE SetAutoToggleObjectInspector)
  Q_PROPERTY(bool ConfirmFormatSource READ ConfirmFormatSource WRITE SetConfirmFormatSource)
  Q_PROPERTY(bool EnhanceIDESearch READ EnhanceIDESearch WRITE SetEnhanceIDESearch)
  Q_PROPERTY(int IDESearchIdentLimit READ IDESearchIdentLimit WRITE SetIDESearchIdentLimit)
  Q_PROPERTY(int LeftOffset READ LeftOffset WRITE SetLeftOffset)
  Q_PROPERTY(int LineHeightCorrection READ LineHeightCorrection WRITE SetLineHeightCorrection)
  Q_PROPERTY(bool SearchOnCloseUp READ SearchOnCloseUp WRITE SetSearchOnCloseUp)
  Q_PROPERTY(bool ShowIndicator READ ShowIndicator WRITE SetShowIndicator)
  Q_PROPERTY(bool ShowFocusedIndicator READ ShowFocusedIndicator WRITE SetShowFocusedIndicator)
  Q_PROPERTY(kyx::TEditorToolbarKinds VisibleToolbars READ VisibleToolbars WRITE SetVisibleToolbars)

public:
  explicit TKyxCursorIndicatorOptionsForm(QWidget* AParent = nullptr);
  ~TKyxCursorIndicatorOptionsForm() override;

  // The class object of the page ("Delphi Editor", "IDEEditor" below "General").
  static TOptionsFrameClass Class();

  // "<Select preset>"; the indicator's services, then the decorator options; the two IDE
  // switches enabled, the format-source box disabled; the search rule.
  void LoadSettings() override;
  // The page into the indicator's services, then into the decorator options.
  void ApplySettings() override;

  // Row Index of the preset combo chosen: a preset sets the horizontal position to its value and
  // the combo shows "<Select preset>" again.
  void PresetChosen(int Index);

  bool AutoCalibrate() const;
  void SetAutoCalibrate(bool Value);
  bool AutoHideDockZones() const;
  void SetAutoHideDockZones(bool Value);
  bool AutoToggleObjectInspector() const;
  void SetAutoToggleObjectInspector(bool Value);
  bool ConfirmFormatSource() const;
  void SetConfirmFormatSource(bool Value);
  bool EnhanceIDESearch() const;
  void SetEnhanceIDESearch(bool Value);
  int IDESearchIdentLimit() const;
  void SetIDESearchIdentLimit(int Value);
  int LeftOffset() const;
  void SetLeftOffset(int Value);
  int LineHeightCorrection() const;
  void SetLineHeightCorrection(int Value);
  bool SearchOnCloseUp() const;
  void SetSearchOnCloseUp(bool Value);
  bool ShowIndicator() const;
  void SetShowIndicator(bool Value);
  bool ShowFocusedIndicator() const;
  void SetShowFocusedIndicator(bool Value);
  TEditorToolbarKinds VisibleToolbars() const;
  void SetVisibleToolbars(TEditorToolbarKinds Value);

  QCheckBox* AutoCalibrateBox() const { return FAutoCalibrate; }
  QCheckBox* EnhanceIDESearchBox() const { return FEnhanceIDESearch; }
  QCheckBox* SearchOnCloseUpBox() const { return FSearchOnCloseUp; }
  QCheckBox* ConfirmFormatSourceBox() const { return FConfirmFormatSource; }
  QCheckBox* ToolbarBox(TEditorToolbarKind Kind) const { return FToolbars[Kind]; }
  TKyxSpinEdit* IdentLimitEdit() const { return FIDESearchIdentLimit; }
  TKyxSpinEdit* LeftOffsetEdit() const { return FLeftOffset; }
  TKyxSpinEdit* LineHeightCorrectionEdit() const { return FLineHeightCorrection; }
  QComboBox* PresetCombo() const { return FPresets; }

private:
  void BuildLayout();
  // The correction edit is enabled exactly while the line height is not measured.
  void CalibrationRule();
  // The enhancement box follows whether the search box can be enhanced; the close-up box and
  // the identifier limit also need the enhancement checked.
  void SearchRule();

  QCheckBox* FAutoCalibrate = nullptr;
  QCheckBox* FAutoHideDockZones = nullptr;
  QCheckBox* FAutoToggleObjectInspector = nullptr;
  QCheckBox* FConfirmFormatSource = nullptr;
  QCheckBox* FEnhanceIDESearch = nullptr;
  TKyxSpinEdit* FIDESearchIdentLimit = nullptr;
  TKyxSpinEdit* FLeftOffset = nullptr;
  TKyxSpinEdit* FLineHeightCorrection = nullptr;
  QCheckBox* FSearchOnCloseUp = nullptr;
  QCheckBox* FShowIndicator = nullptr;
  QCheckBox* FShowFocusedIndicator = nullptr;
  QCheckBox* FToolbars[2] = {};
  QComboBox* FPresets = nullptr;
};

}  // namespace kyx
