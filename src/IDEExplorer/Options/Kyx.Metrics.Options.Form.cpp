/*
 * Builds the metrics page and moves its values to and from the live metrics options.
 * CopyProperties matches the page's published properties with the options by name, inwards in
 * LoadSettings and outwards in ApplySettings. A ticked metric box means its hints are on, while
 * the property holds the metrics that are off, so its getter and setter invert the boxes. The
 * reparse box is no published property, so it takes no part in the copying and is handled by hand.
 * The set type of that metrics property is registered by both the constructor and Class(),
 * whichever runs first.
 */
#include "IDEExplorer/Options/Kyx.Metrics.Options.Form.h"

#include "Caches/ModuleCaches.h"
#include "Controls/Kyx.Spin.h"
#include "IDEExplorer/Options/OptionPageControls.h"
#include "World/PropInfo.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <mutex>

namespace kyx {

namespace {

// Both callers may come here many times; the once flag lets the registration happen a single time,
// even with calls from several threads.
void RegisterMetricsPageTypes() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterSetType<TKyxMetric, 16>(&KyxMetricTypeInfo()); });
}

class TMetricsOptionsClass : public TOptionsFrameClassOf<TKyxMetricsOptionsForm> {
public:
  TMetricsOptionsClass()
      : TOptionsFrameClassOf(QStringLiteral("TKyxMetricsOptionsForm"), QStringLiteral("Ruvi Zizozez"),
                             QStringLiteral("LiveMetrics")) {}
  QString OptionsParent() const override { return QStringLiteral("General"); }
};

// Indexed by the ordinal of TKyxMetric, so the order must follow the enum. A metric added at the
// end without a caption here still compiles and leaves a null pointer in its place. An ampersand
// marks the shortcut letter of the box.
const char* const MetricCaptions[TKyxMetricsOptionsForm::MetricCount] = {
    "Emit hints for methods having more lines than",
    "Emit hints for methods having more parameters than",
    "Emit hints for methods having more nested procedures than",
    "Emit hints for lines longer than",
    "Emit hints for magic numbers in methods ",
    "Emit hints for hard coded strings in methods ",
    "Emit hints for &TODO items in code",
    "Emit hints for wrapped &Declarations",
    "Emit hints for void class interface sections",
    "Emit hints for &unwired event handler methods",
    "Emit hints for \"with\" statement use",
    "Emit hints for anon&ymous methods",
};

}  // namespace

TKyxMetricsOptionsForm::TKyxMetricsOptionsForm(QWidget* AParent) : TOptionsFrame(AParent) {
  RegisterMetricsPageTypes();
  // The box's index is the metric's ordinal, which the getter, the setter and the layout all rely
  // on. The object name is taken from the enum's type information, so it follows the enum without
  // a second list.
  for (int metric = 0; metric < MetricCount; ++metric) {
    const QString name = KyxMetricTypeInfo().NameOf(metric);
    FMetricBoxes[metric] = NewOptionCheck(this, name.toLatin1().constData(), QString::fromLatin1(MetricCaptions[metric]));
  }
  FForceVisible = NewOptionCheck(this, "ForceVisible", QStringLiteral("Ruvi Zizozez node always visible"));
  FReparse = NewOptionCheck(this, "Reparse", QStringLiteral("&Force all modules to be reparsed"));
  FLongMethod = NewOptionSpin(this, "LongMethod", 1, 99999, 1, 50, 5);
  FLongLine = NewOptionSpin(this, "LongLine", 1, 99999, 8, 128, 5);
  FLongParams = NewOptionSpin(this, "LongParams", 1, 99999, 1, 6, 5);
  FNestedProcs = NewOptionSpin(this, "NestedProcs", 1, 99999, 1, 3, 5);
  BuildLayout();
}

TKyxMetricsOptionsForm::~TKyxMetricsOptionsForm() = default;

void TKyxMetricsOptionsForm::BuildLayout() {
  auto* hints = new QGroupBox(QStringLiteral("Ruvi Zizozez hints"), this);
  auto* grid = new QGridLayout(hints);
  auto* note = new QLabel(QStringLiteral("Changing the metrics below are effective after reparsing a module"), hints);
  grid->addWidget(note, 0, 0, 1, 2);
  // Holds the thresholds by metric ordinal; the entries after the first four are null, so those
  // metrics get a row with just the check box. FLongLine at index 3, for example, lands in grid
  // row 4 beside "Emit hints for lines longer than", because row 0 belongs to the note.
  const TKyxSpinEdit* thresholds[MetricCount] = {FLongMethod, FLongParams, FNestedProcs, FLongLine};
  for (int metric = 0; metric < MetricCount; ++metric) {
    grid->addWidget(FMetricBoxes[metric], metric + 1, 0);
    if (thresholds[metric]) grid->addWidget(const_cast<TKyxSpinEdit*>(thresholds[metric]), metric + 1, 1, Qt::AlignLeft);
  }
  auto* sortingNote =
      new QLabel(QStringLiteral("Ruvi Zizozez sorting hints are controlled on [Language] | Sorting Options."), hints);
  grid->addWidget(sortingNote, MetricCount + 1, 0, 1, 2);
  // Column 2 holds no widget and takes the spare width, which keeps the thresholds close to their
  // captions.
  grid->setColumnStretch(2, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(hints);
  layout->addWidget(NewOptionGroup(this, QStringLiteral("Ruvi Zizozez options"), {FForceVisible, FReparse}));
  layout->addStretch(1);
}

TOptionsFrameClass TKyxMetricsOptionsForm::Class() {
  // The page's published properties are listed with their types known.
  RegisterMetricsPageTypes();
  static const TMetricsOptionsClass instance;
  return &instance;
}

void TKyxMetricsOptionsForm::Initialize() {
  for (TKyxSpinEdit* edit : {FLongMethod, FLongLine, FLongParams, FNestedProcs}) {
    edit->SetMinValue(1);
    edit->SetMaxValue(99999);
    // Five characters are just enough for the largest value, 99999.
    edit->setMaxLength(5);
  }
}

void TKyxMetricsOptionsForm::LoadSettings() {
  // Without an options object the controls keep the values they have.
  if (TKyxLiveMetricsOptions* options = KyxMetricsOptions()) CopyProperties(options, this, StandardPropFilter);
  FReparse->setChecked(false);
}

void TKyxMetricsOptionsForm::ApplySettings() {
  if (TKyxLiveMetricsOptions* options = KyxMetricsOptions()) {
    options->BeginUpdate();
    // Ends the update even when the copying throws. The guard runs at the end of this block, so
    // the modules below are marked after the new options are in place and the update is over.
    const auto endUpdate = qScopeGuard([options] { options->EndUpdate(); });
    CopyProperties(this, options, StandardPropFilter);
  }
  // Independent of the options object above. Clearing the box makes the request count once: a
  // second apply does not mark the modules again. Without a module cache there is nothing to mark
  // and the request is simply dropped.
  if (FReparse->isChecked()) {
    if (TModuleCache* cache = ModuleCacheIfExists()) cache->MarkModulesModified();
    FReparse->setChecked(false);
  }
}

// --- published properties ---------------------------------------------------------------------

TKyxMetrics TKyxMetricsOptionsForm::DisabledMetrics() const {
  TKyxMetrics result;
  for (int metric = 0; metric < MetricCount; ++metric)
    if (!FMetricBoxes[metric]->isChecked()) result.Include(static_cast<TKyxMetric>(metric));
  return result;
}

void TKyxMetricsOptionsForm::SetDisabledMetrics(TKyxMetrics Value) {
  // Every box is set, so nothing of the former state remains: an empty set ticks them all.
  for (int metric = 0; metric < MetricCount; ++metric)
    FMetricBoxes[metric]->setChecked(!Value.Contains(static_cast<TKyxMetric>(metric)));
}

bool TKyxMetricsOptionsForm::ForceVisible() const { return FForceVisible->isChecked(); }
void TKyxMetricsOptionsForm::SetForceVisible(bool Value) { FForceVisible->setChecked(Value); }
int TKyxMetricsOptionsForm::LongMethod() const { return FLongMethod->Value(); }
void TKyxMetricsOptionsForm::SetLongMethod(int Value) { FLongMethod->SetValue(Value); }
int TKyxMetricsOptionsForm::LongLine() const { return FLongLine->Value(); }
void TKyxMetricsOptionsForm::SetLongLine(int Value) { FLongLine->SetValue(Value); }
int TKyxMetricsOptionsForm::LongParams() const { return FLongParams->Value(); }
void TKyxMetricsOptionsForm::SetLongParams(int Value) { FLongParams->SetValue(Value); }
int TKyxMetricsOptionsForm::NestedProcs() const { return FNestedProcs->Value(); }
void TKyxMetricsOptionsForm::SetNestedProcs(int Value) { FNestedProcs->SetValue(Value); }

}  // namespace kyx
