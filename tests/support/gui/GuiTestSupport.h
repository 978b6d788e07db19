// Support of the widget test programs: screenshots and the test routine of modal windows.
#pragma once

#include <QList>
#include <QString>
#include <functional>

class QIcon;
class QPixmap;
class QWidget;

namespace kyx::test {

// The windows on screen: every visible top-level widget, in the application's order.
QList<QWidget*> VisibleTopLevelWindows();

// The folder screenshots go to: KYX_SCREENSHOT_DIR when set, else build/test/screenshots
// of the build the test program belongs to. Created when missing.
QString ScreenshotDir();

// Writes Widget, as it is drawn now, to "<Name>.png" in ScreenshotDir() and returns the file
// name. A widget that is not visible yet is shown (and laid out) first. Name is the class or
// routine shown, a dash and the state: "TScopeFilter-vertical". A failure to write fails the
// test and returns "".
QString SaveScreenshot(QWidget* Widget, const QString& Name);
// The same for a picture the test drew itself.
QString SaveScreenshot(const QPixmap& Picture, const QString& Name);

// A contact sheet of an image space: every image in a grid, at 16 and at 32 pixels, under
// its number and name, on white.
QPixmap ContactSheet(const QList<QIcon>& Images, const QList<QString>& Names, int Columns = 8);

// Runs Show, which opens a modal window and returns when it is closed (exec(), a message
// box function), and drives that window: once it is the active modal widget, it is grabbed
// as "<ScreenshotName>.png" (when a name is given) and handed to Drive, which should close it
// (accept(), reject(), a click on a button). A window that Drive leaves open is closed. When
// no modal window appears within TimeoutMs, the test fails and every window open then is
// closed, so that no test hangs; the same when Show returns without having shown one.
// Returns whether Drive ran.
bool RunModal(const std::function<void()>& Show, const std::function<void(QWidget* Dialog)>& Drive,
              const QString& ScreenshotName = {}, int TimeoutMs = 5000);

// The size of the offscreen screen this program runs on, as KYX_TEST_SCREEN names it
// ("1366x768"); empty on the platform's default screen.
QString TestScreen();

// Runs this test program again once per screen size of Sizes ("1366x768"), with KYX_TEST_SCREEN
// set and only the tests Filter names (a --gtest_filter value); each run must end with success.
// A failed run fails the calling test with the run's failure lines.
void RunAtScreenSizes(const QString& Filter, const QStringList& Sizes, int TimeoutMs = 1800000);

}  // namespace kyx::test
