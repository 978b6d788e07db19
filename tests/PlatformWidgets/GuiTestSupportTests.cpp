/*
 * Tests the helpers that the widget tests lean on: where SaveScreenshot puts its file, and how
 * RunModal drives a blocking call or gives up on it. RunModal reports trouble as a test failure,
 * so those cases are wrapped in EXPECT_NONFATAL_FAILURE, which passes only if the failure occurs
 * with the given text.
 */
#include "support/gui/GuiTestSupport.h"

#include "support/TempDir.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QDialog>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QLabel>

using namespace kyx::test;

namespace {

TEST(GuiTestSupport, ScreenshotsGoWhereTheEnvironmentSays) {
  TempDir dir;
  const QByteArray old = qgetenv("KYX_SCREENSHOT_DIR");
  qputenv("KYX_SCREENSHOT_DIR", dir.File(QStringLiteral("shots")).toUtf8());
  QLabel label(QStringLiteral("Screenshot"));
  const QString file = SaveScreenshot(&label, QStringLiteral("QLabel-plain"));
  // The variable is restored before any check. An empty old value is treated like an unset one.
  if (old.isEmpty())
    qunsetenv("KYX_SCREENSHOT_DIR");
  else
    qputenv("KYX_SCREENSHOT_DIR", old);
  EXPECT_EQ(file, dir.File(QStringLiteral("shots")) + QStringLiteral("/QLabel-plain.png"));
  const QImage image(file);
  EXPECT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), label.size());
}

TEST(GuiTestSupport, RunModalDrivesTheModalWindow) {
  QDialog dialog;
  int result = -1;
  QWidget* seen = nullptr;
  EXPECT_TRUE(RunModal([&] { result = dialog.exec(); },
                       [&](QWidget* Dialog) {
                         seen = Dialog;
                         // exec() is blocked while this callback runs, and accept() is what lets
                         // it return.
                         static_cast<QDialog*>(Dialog)->accept();
                       }));
  EXPECT_EQ(seen, &dialog);
  EXPECT_EQ(result, QDialog::Accepted);
}

TEST(GuiTestSupport, RunModalFailsWithoutHanging) {
  // Nothing modal shown.
  EXPECT_NONFATAL_FAILURE(RunModal([] {}, [](QWidget*) {}), "no modal window appeared");
  // A modal window that the driver leaves open is closed.
  QDialog dialog;
  // The driver does nothing, so exec() returns only because RunModal closes the dialog.
  EXPECT_NONFATAL_FAILURE(RunModal([&] { dialog.exec(); }, [](QWidget*) {}), "left open");
  EXPECT_FALSE(dialog.isVisible());
  // A wait that no modal window ends: the open windows are closed when the time is up.
  QDialog modeless;
  EXPECT_NONFATAL_FAILURE(RunModal(
                              [&] {
                                QEventLoop loop;
                                // Closing the modeless dialog emits finished, which ends the loop.
                                // Without this link, closing it after 200 ms would leave the call
                                // blocked.
                                QObject::connect(&modeless, &QDialog::finished, &loop, &QEventLoop::quit);
                                modeless.show();
                                loop.exec();
                              },
                              [](QWidget*) {}, QString(), 200),
                          "no modal window appeared within 200 ms");
  EXPECT_FALSE(modeless.isVisible());
}

}  // namespace
