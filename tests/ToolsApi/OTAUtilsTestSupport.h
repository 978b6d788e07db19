// A stand-in IDE whose root is the add-in's services root for the test, with the utilities'
// start-up before and shut-down after it.
#pragma once

#include "PlatformToolsAPI/HostTestSupport.h"
#include "ToolsApi/Kyx.ToolsApiHelper.h"
#include "ToolsApi/OTAUtils.h"

namespace kyx::test {

class OTAUtilsTest : public THostTest {
 protected:
  void SetUp() override {
    THostTest::SetUp();
    BorlandIDEServices = Host.Services();
    OTAUtilsStartUp();
  }
  void TearDown() override {
    OTAUtilsShutDown();
    BorlandIDEServices.reset();
    THostTest::TearDown();
  }
  static TToolsAPIUtils& Utils() { return ToolsAPIUtils(); }
  // The host's leftovers that are notifiers of the notifier hub's kinds (the utilities' theming
  // registration is the fixture's).
  QStringList NotifierLeftovers() const {
    QStringList Result;
    for (const QString& Line : Host.Leftovers())
      if (Line.startsWith(QStringLiteral("IDE notifier ")) || Line.startsWith(QStringLiteral("editor notifier ")) ||
          Line.startsWith(QStringLiteral("module notifier ")))
        Result << Line;
    return Result;
  }
};

}  // namespace kyx::test
