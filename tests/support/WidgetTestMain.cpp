// Entry point of the widget test programs (kyx_add_test_folder WIDGETS): a QApplication, on the
// offscreen platform unless QT_QPA_PLATFORM names another, with the programs' icon theme.
#include "Platform/Vcl/ThemeImages.h"
#include "Platform/Vcl/Themes.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

int main(int argc, char** argv) {
  // KYX_TEST_SCREEN=<width>x<height>: the offscreen platform's one screen has that size, and its
  // windows have frames (the screen tests run their program once per size).
  const QRegularExpressionMatch screen =
      QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(qEnvironmentVariable("KYX_TEST_SCREEN"));
  static QString config;
  if (screen.hasMatch()) {
    config = QDir::temp().filePath(QStringLiteral("kyx-test-screen-%1-%2.json")
                                                     .arg(screen.captured(0)).arg(QCoreApplication::applicationPid()));
    QFile file(config);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      file.write(QStringLiteral("{\"windowFrameMargins\": true, \"screens\": [{\"name\": \"TestScreen\", \"x\": 0, "
                                "\"y\": 0, \"width\": %1, \"height\": %2, \"logicalDpi\": 96}]}\n")
                     .arg(screen.captured(1), screen.captured(2)).toUtf8());
      file.close();
      qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(config));
    }
  }
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  return kyx::test::RunAllTests(argc, argv, [](int& Argc, char** Argv) -> std::unique_ptr<QCoreApplication> {
    auto App = std::make_unique<QApplication>(Argc, Argv);
    // The platform read its configuration.
    if (!config.isEmpty()) QFile::remove(config);
    // The icon theme the programs use, so that screenshots show their real pictures.
    kyx::TThemeImages::Install();
    // The grey hints as the programs and kyx-host make them.
    kyx::MakeApplicationHintTextReadable();
    return App;
  });
}
