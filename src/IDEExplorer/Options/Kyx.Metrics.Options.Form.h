// The "Ruvi Zizozez" page: which code metrics raise hints in the explorer's live metrics node,
// their thresholds, whether the node is always shown, and a one-time request that every cached
// module be parsed again. Its published properties carry the names of the live metrics options
// and are copied by name, under the options' update (the parsing lock).
#pragma once

#include "Options/Kyx.Options.Frame.h"
#include "Parser/KyxMetrics.h"

class QCheckBox;

namespace kyx {

class TKyxSpinEdit;

class TKyxMetricsOptionsForm : public TOptionsFrame {
  Q_OBJECT
  Q_PROPERTY(kyx::TKyxMetrics DisabledMetrics READ DisabledMetrics WRITE SetDisabledMetrics)
  Q_PROPERTY(bool ForceVisible READ ForceVisible WRITE SetForceVisible)
  Q_PROPERTY(int LongMethod READ LongMethod WRITE SetLongMethod)
  Q_PROPERTY(int LongLine READ LongLine WRITE SetLongLine)
  Q_PROPERTY(int LongParams READ LongParams WRITE SetLongParams)
  Q_PROPERTY(int NestedProcs READ NestedProcs WRITE SetNestedProcs)

public:
  static constexpr int MetricCount = mtAnonymousMethods + 1;

  explicit TKyxMetricsOptionsForm(QWidget* AParent = nullptr);
  ~TKyxMetricsOptionsForm() override;

  // The class object of the page ("Ruvi Zizozez", "LiveMetrics" below "General").
  static TOptionsFrameClass Class();

  // The four thresholds: 1 to 99999, at most five digits.
  void Initialize() override;
  // The options into the page; the reparse box unchecked.
  void LoadSettings() override;
  // The page into the options under their update; with the reparse box checked, every cached
  // module is marked modified and the box unchecked.
  void ApplySettings() override;

  // The metrics whose boxes are unchecked.
  TKyxMetrics DisabledMetrics() const;
  void SetDisabledMetrics(TKyxMetrics Value);
  bool ForceVisible() const;
  void SetForceVisible(bool Value);
  int LongMethod() const;
  void SetLongMethod(int Value);
  int LongLine() const;
  void SetLongLine(int Value);
  int LongParams() const;
  void SetLongParams(int Value);
  int NestedProcs() const;
  void SetNestedProcs(int Value);

  QCheckBox* MetricBox(TKyxMetric Metric) const { return FMetricBoxes[Metric]; }
  QCheckBox* ReparseBox() const { return FReparse; }
  QCheckBox* ForceVisibleBox() const { return FForceVisible; }
  TKyxSpinEdit* LongMethodEdit() const { return FLongMethod; }

private:
  void BuildLayout();

  QCheckBox* FMetricBoxes[MetricCount] = {};
  QCheckBox* FForceVisible = nullptr;
  QCheckBox* FReparse = nullptr;
  TKyxSpinEdit* FLongMethod = nullptr;
  TKyxSpinEdit* FLongLine = nullptr;
  TKyxSpinEdit* FLongParams = nullptr;
  TKyxSpinEdit* FNestedProcs = nullptr;
};

}  // namespace kyx
