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
};

}  // namespace kyx::test
