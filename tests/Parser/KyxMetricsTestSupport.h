// Test support of the live metrics: the Delphi explorer fixture with the resource-string
// options and the metrics started, parsing through the installed handler and reading its
// hints as "category|line|column|text" lines.
#pragma once

#include "DelphiExplorerTestSupport.h"

#include "Engine/ResStrUtils.h"
#include "Parser/KyxMetrics.h"

#include <QFile>
#include <string>
#include <vector>

namespace kyx::test {

class KyxMetricsTest : public DelphiExplorerTest {
protected:
  void SetUp() override {
    DelphiExplorerTest::SetUp();
    QFile::remove(TResStrOptions::SharedSettingsFileName());
    InitializeResStrUtils();
    InitializeKyxMetrics();
  }
  void TearDown() override {
    Explorer.reset();
    FinalizeKyxMetrics();
    FinalizeResStrUtils();
    QFile::remove(TResStrOptions::SharedSettingsFileName());
    DelphiExplorerTest::TearDown();
  }

  static TKyxLiveMetricsOptions& Options() { return *KyxMetricsOptions(); }

  // Changes the live options the way the option page does.
  template <class F>
  static void EditOptions(F&& Edit) {
    TKyxMetricsOptionsUpdate update(Options());
    Edit(Options());
  }
  // Only Metric enabled.
  static void EnableOnly(TKyxMetric Metric) {
    EditOptions([&](TKyxMetricsOptions& O) { O.SetDisabledMetrics(AllKyxMetrics - Metric); });
  }

  using THints = std::vector<std::string>;

  // The hints of the last parse, "category|line|column|text" each.
  THints Hints() const {
    THints result;
    const TMessagesItem* hints = Explorer->MetricsHandler()->MetricsHints();
    for (int i = 0; i < hints->MsgCount(); ++i) {
      const TMessageDetails* h = hints->Messages(i);
      result.push_back(QStringLiteral("%1|%2|%3|%4")
                           .arg(h->Category())
                           .arg(h->LineNumber())
                           .arg(h->Column())
                           .arg(h->Message())
                           .toStdString());
    }
    return result;
  }
  // The texts of the hints of one category.
  THints HintTexts(TKyxMetric Metric) const {
    THints result;
    const TMessagesItem* hints = Explorer->MetricsHandler()->MetricsHints();
    for (int i = 0; i < hints->MsgCount(); ++i)
      if (hints->Messages(i)->Category() == KyxMetricCategory(Metric))
        result.push_back(hints->Messages(i)->Message().toStdString());
    return result;
  }
};

// A unit with Body as its implementation section.
inline QString UnitWithImplementation(const QString& Body) {
  return QStringLiteral("unit U;\ninterface\nimplementation\n") + Body + QStringLiteral("\nend.\n");
}

}  // namespace kyx::test
