#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace kyx::test {

QString ScreenshotDir() {
  QString dir = qEnvironmentVariable("KYX_SCREENSHOT_DIR");
  if (dir.isEmpty()) dir = QStringLiteral(KYX_SCREENSHOT_DEFAULT_DIR);
  QDir().mkpath(dir);
  return dir;
}

QString SaveScreenshot(const QPixmap& Picture, const QString& Name) {
  const QString fileName = QDir(ScreenshotDir()).filePath(Name + QStringLiteral(".png"));
  if (Picture.isNull() || !Picture.save(fileName, "PNG")) {
    ADD_FAILURE() << "cannot write the screenshot " << fileName.toStdString();
    return {};
  }
  return fileName;
}

QList<QWidget*> VisibleTopLevelWindows() {
  QList<QWidget*> shown;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible()) shown << widget;
  return shown;
}

QString SaveScreenshot(QWidget* Widget, const QString& Name) {
  if (!Widget) {
    ADD_FAILURE() << "no widget for the screenshot " << Name.toStdString();
    return {};
  }
  if (!Widget->isVisible()) {
    Widget->show();
    if (!QTest::qWaitForWindowExposed(Widget->window())) ADD_FAILURE() << "the window was not exposed";
  }
  QApplication::processEvents();  // pending layouts and paints
  return SaveScreenshot(Widget->grab(), Name);
}

namespace {

// Closes every visible top-level window: modal ones first, so that their loops end.
void CloseOpenWindows() {
  while (QWidget* modal = QApplication::activeModalWidget()) {
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
    if (QApplication::activeModalWidget() == modal) modal->hide();
  }
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) w->close();
}

}  // namespace

bool RunModal(const std::function<void()>& Show, const std::function<void(QWidget* Dialog)>& Drive,
              const QString& ScreenshotName, int TimeoutMs) {
  bool driven = false;
  bool timedOut = false;
  QElapsedTimer clock;
  clock.start();
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
      if (clock.elapsed() > TimeoutMs) {
        poll.stop();
        timedOut = true;
        CloseOpenWindows();
      }
      return;
    }
    poll.stop();
    QPointer<QWidget> dialog(modal);
    if (!QTest::qWaitForWindowExposed(modal)) ADD_FAILURE() << "the modal window was not exposed";
    if (!ScreenshotName.isEmpty()) SaveScreenshot(modal, ScreenshotName);
    driven = true;
    Drive(modal);
    // What Drive left open is closed here, so that Show returns.
    if (dialog && dialog->isVisible() && QApplication::activeModalWidget() == dialog) {
      ADD_FAILURE() << "the modal window was left open";
      CloseOpenWindows();
    }
  });
  poll.start();
  Show();
  poll.stop();
  if (timedOut) ADD_FAILURE() << "no modal window appeared within " << TimeoutMs << " ms";
  else if (!driven) ADD_FAILURE() << "no modal window appeared";
  return driven;
}

}  // namespace kyx::test
