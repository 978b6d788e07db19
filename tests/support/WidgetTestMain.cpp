// Entry point of the widget test programs (kyx_add_test_folder WIDGETS): a QApplication, on the
// offscreen platform unless QT_QPA_PLATFORM names another, with the programs' icon theme.
#include "Platform/Vcl/ThemeImages.h"
#include "support/TestEnvironment.h"

#include <QApplication>

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  return kyx::test::RunAllTests(argc, argv, [](int& Argc, char** Argv) -> std::unique_ptr<QCoreApplication> {
    auto App = std::make_unique<QApplication>(Argc, Argv);
    // The icon theme the programs use, so that screenshots show their real pictures.
    kyx::TThemeImages::Install();
    return App;
  });
}
