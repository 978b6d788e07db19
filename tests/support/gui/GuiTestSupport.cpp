/*
 * Lets widget tests run at several screen sizes, take pictures and operate modal windows. For the
 * sizes, the test program starts itself again with KYX_TEST_SCREEN set and judges the child by its
 * exit code and output. Pictures end in SaveScreenshot, which writes them as PNG files to
 * ScreenshotDir. RunModal uses a timer to act inside the event loop of a modal window while the
 * call that opened it is still blocked.
 */
#include "support/gui/GuiTestSupport.h"
#include "support/BuildPaths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace kyx::test {

QString TestScreen() { return qEnvironmentVariable("KYX_TEST_SCREEN"); }

// The sizes run one after the other, each in a new process. Filter should not select the calling
// test unless that test checks TestScreen() first, as the child would start children of its own.
void RunAtScreenSizes(const QString& Filter, const QStringList& Sizes, int TimeoutMs) {
  for (const QString& size : Sizes) {
    SCOPED_TRACE(size.toStdString());
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KYX_TEST_SCREEN"), size);
    // The run chooses its platform from the screen size.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    run.setProcessEnvironment(environment);
    // One channel keeps error output among the test runner's lines, so a single read gets both.
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + Filter});
    if (!run.waitForStarted()) {
      ADD_FAILURE() << "cannot start " << QCoreApplication::applicationFilePath().toStdString();
      // Without a process there is no output to judge; the next size still gets its run.
      continue;
    }
    if (!run.waitForFinished(TimeoutMs)) {
      run.kill();
      // No return here: the output collected so far is still read, and the killed run also fails
      // the exit check below, which prints it.
      run.waitForFinished();
      ADD_FAILURE() << "the run at " << size.toStdString() << " did not end";
    }
    const QString output = QString::fromLocal8Bit(run.readAll());
    QStringList failures;
    // A failure's own lines run from its "Failure" line to the next line of the test runner.
    bool inFailure = false;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
      if (line.startsWith(QLatin1Char('['))) inFailure = false;
      if (line.contains(QLatin1String("Failure"))) inFailure = true;
      // Indented lines are kept even outside a failure block. When nothing matches, as after a
      // crash without a message, the whole output is shown instead.
      if (inFailure || line.contains(QLatin1String("[  FAILED  ]")) || line.startsWith(QLatin1String("  ")) ||
          line.contains(QLatin1String("ERROR")))
        failures << line;
    }
    EXPECT_TRUE(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0)
        << "the run at " << size.toStdString() << " failed:\n"
        << (failures.isEmpty() ? output : failures.join(QLatin1Char('\n'))).toStdString();
    // The run's own count, so that a filter that matches nothing does not pass unnoticed.
    EXPECT_FALSE(output.contains(QLatin1String("[  PASSED  ] 0 tests")) || output.contains(QLatin1String("0 tests from 0 test")))
        << "no test ran at " << size.toStdString();
  }
}

QString ScreenshotDir() {
  QString dir = qEnvironmentVariable("KYX_SCREENSHOT_DIR");
  if (dir.isEmpty()) dir = QString::fromUtf8(paths::ScreenshotDefaultDir);
  QDir().mkpath(dir);
  return dir;
}

QPixmap ContactSheet(const QList<QIcon>& Images, const QList<QString>& Names, int Columns) {
  constexpr int CellWidth = 150;
  constexpr int CellHeight = 58;
  // Rounds up, so that a partly filled last row counts: 13 images in 6 columns give (13 + 5) / 6 =
  // 3 rows. Columns must be at least 1.
  const int rows = (int(Images.size()) + Columns - 1) / Columns;
  // An empty list still gets one blank row, since a pixmap of no height would be null and
  // SaveScreenshot would report it.
  QPixmap sheet(Columns * CellWidth, std::max(1, rows) * CellHeight);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(10);
  painter.setFont(font);
  const QFontMetrics metrics(font);
  for (int i = 0; i < Images.size(); ++i) {
    // Cells fill row by row: with 6 columns, image 7 stands at x = 150, y = 58.
    const int x = (i % Columns) * CellWidth;
    const int y = (i / Columns) * CellHeight;
    painter.setPen(QColor(0xdd, 0xdd, 0xdd));
    // The outline is drawn one pixel beyond the given width and height, so one less keeps it
    // inside the cell.
    painter.drawRect(x, y, CellWidth - 1, CellHeight - 1);
    Images[i].paint(&painter, QRect(x + 6, y + 6, 16, 16));
    Images[i].paint(&painter, QRect(x + 30, y + 4, 32, 32));
    // The third picture shows the disabled look beside the two normal sizes.
    Images[i].paint(&painter, QRect(x + 70, y + 6, 16, 16), Qt::AlignCenter, QIcon::Disabled);
    painter.setPen(Qt::black);
    // Names may be shorter than Images; the cell then shows just its number.
    const QString name = i < Names.size() ? Names[i] : QString();
    painter.drawText(QRect(x + 4, y + 38, CellWidth - 8, 18), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(QString::number(i) + QStringLiteral(" ") + name, Qt::ElideRight, CellWidth - 8));
  }
  painter.end();
  return sheet;
}

QString SaveScreenshot(const QPixmap& Picture, const QString& Name) {
  // The extension is added here, so Name comes without it; an existing picture of that name is
  // overwritten.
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
    // Exposure belongs to the top-level window, so a child widget waits for the window it lies in.
    // A timeout is reported, but the picture is still taken.
    if (!QTest::qWaitForWindowExposed(Widget->window())) ADD_FAILURE() << "the window was not exposed";
  }
  QApplication::processEvents();  // pending layouts and paints
  return SaveScreenshot(Widget->grab(), Name);
}

namespace {

// Closes every visible top-level window: modal ones first, so that their loops end.
void CloseOpenWindows() {
  // Asks again after each window, because closing one modal window can bring the one beneath it to
  // the front.
  while (QWidget* modal = QApplication::activeModalWidget()) {
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
    // A window may refuse to close. Hiding it takes it out of the modal state; otherwise this loop
    // would meet the same window again and again.
    if (QApplication::activeModalWidget() == modal) modal->hide();
  }
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) w->close();
}

}  // namespace

// Show is expected to block in a modal event loop, and the timer's ticks reach Drive from within
// that loop. The result tells whether Drive was called, not whether it went well: a window left
// open is a test failure but still gives true.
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
      // TimeoutMs limits the wait for a modal window to appear, not the time Drive takes. Closing
      // the open windows gives a Show that waits on one of them the chance to return.
      if (clock.elapsed() > TimeoutMs) {
        poll.stop();
        timedOut = true;
        CloseOpenWindows();
      }
      return;
    }
    // Stopped before any further events run: the wait below and Drive may process events, and
    // another tick would then drive the window a second time. Only the first modal window is
    // therefore driven.
    poll.stop();
    // Drive may cause the window to be deleted; the QPointer then turns null, where the plain
    // pointer would dangle in the check after it.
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
  // Tells apart a Show that kept waiting until the limit and one that returned by itself without a
  // modal window being caught.
  if (timedOut) ADD_FAILURE() << "no modal window appeared within " << TimeoutMs << " ms";
  else if (!driven) ADD_FAILURE() << "no modal window appeared";
  return driven;
}

}  // namespace kyx::test
