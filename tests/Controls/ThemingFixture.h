// What the tests of forms and frames share: the IDE's theming services stand-in, the style
// and the form options put back after each test.
#pragma once

#include "Common/Kyx.StyleSupport.h"
#include "Controls/IDEThemingServices.h"
#include "Controls/Kyx.Base.Form.h"
#include "Platform/Vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>

namespace kyx::test {

class ThemingFixture : public ::testing::Test {
protected:
  void SetUp() override {
    TKyxStyle::SetCurrentStyle(nullptr);
    Services = std::make_unique<TIDEThemingServices>();
  }
  void TearDown() override {
    Services.reset();
    TKyxStyle::SetCurrentStyle(nullptr);
    TBaseForm::SetFormsFollowIDE(false);
    TBaseForm::SetSnapToDefaultButton(false);
    Application().SetMainForm(nullptr);
  }
  // The IDE's theming on or off, as the host hands it over.
  static void UseIDEStyle(bool On) { TIDEThemingServices::UpdateCurrentStyle(On); }

  std::unique_ptr<TIDEThemingServices> Services;
};

}  // namespace kyx::test
