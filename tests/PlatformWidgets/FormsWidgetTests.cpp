/*
 * Compares the global Screen() and Application() objects and DefaultShellOpen with what Qt itself
 * sees: the override cursor, the life of a widget, and the URLs passed to QDesktopServices. All of
 * this is state of the whole process, so the cursor tests end on crDefault and the shell test
 * removes its URL handlers. The moc include at the end is needed because TUrlCatcher declares
 * Q_OBJECT in a source file.
 */
#include "Platform/Vcl/Forms.h"
#include "Platform/Windows/ShellApi.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QDesktopServices>
#include <QDialog>
#include <QGuiApplication>
#include <QPixmap>
#include <QUrl>
#include <QWidget>

#include <memory>

using namespace kyx;
using namespace kyx::test;

namespace {

// The shape of the application's override cursor; -1 when there is none.
int OverrideShape() {
  const QCursor* c = QGuiApplication::overrideCursor();
  return c ? int(c->shape()) : -1;
}

TEST(Screen, TheWaitCursorNestsAndRestores) {
  // A cursor left over from elsewhere would falsify every check below, so the test stops unless it
  // starts clean.
  ASSERT_EQ(Screen().Cursor(), crDefault);
  ASSERT_EQ(OverrideShape(), -1);
  {
    // The guard sets the hourglass when constructed and undoes it when destroyed. The nested
    // blocks fix that order, inner before outer.
    TWaitCursorGuard outer;
    EXPECT_EQ(Screen().Cursor(), crHourGlass);
    EXPECT_EQ(OverrideShape(), int(Qt::WaitCursor));
    {
      TWaitCursorGuard inner;
      EXPECT_EQ(OverrideShape(), int(Qt::WaitCursor));
    }
    EXPECT_EQ(Screen().Cursor(), crHourGlass) << "the outer guard still holds";
    EXPECT_EQ(OverrideShape(), int(Qt::WaitCursor));
  }
  EXPECT_EQ(Screen().Cursor(), crDefault);
  EXPECT_EQ(OverrideShape(), -1) << "nothing of ours left on the override stack";

  // The second round starts from a cursor other than the default, to show that the guard restores
  // the previous one and does not simply reset to crDefault.
  Screen().SetCursor(crHandPoint);
  EXPECT_EQ(OverrideShape(), int(Qt::PointingHandCursor));
  {
    TWaitCursorGuard guard;
    EXPECT_EQ(OverrideShape(), int(Qt::WaitCursor));
  }
  EXPECT_EQ(Screen().Cursor(), crHandPoint) << "the previous cursor comes back";
  EXPECT_EQ(OverrideShape(), int(Qt::PointingHandCursor));
  Screen().SetCursor(crDefault);
  EXPECT_EQ(OverrideShape(), -1);
}

TEST(Screen, TheCursorTable) {
  struct Case {
    TCursor Number;
    Qt::CursorShape Shape;
  };
  // 77 has no entry and falls back to the arrow. crDefault also reads as the arrow here, but
  // selecting it removes the override cursor altogether.
  const Case cases[] = {{crDefault, Qt::ArrowCursor},       {crArrow, Qt::ArrowCursor},
                        {crHourGlass, Qt::WaitCursor},      {crSizeWE, Qt::SizeHorCursor},
                        {crSizeNS, Qt::SizeVerCursor},      {crNoDrop, Qt::ForbiddenCursor},
                        {crHSplit, Qt::SplitHCursor},       {crVSplit, Qt::SplitVCursor},
                        {crHandPoint, Qt::PointingHandCursor}, {crIBeam, Qt::IBeamCursor},
                        {crSizeAll, Qt::SizeAllCursor},     {crNone, Qt::BlankCursor},
                        {crDrag, Qt::DragMoveCursor},       {crMultiDrag, Qt::DragCopyCursor},
                        {crAppStart, Qt::BusyCursor},       {crHelp, Qt::WhatsThisCursor},
                        {77, Qt::ArrowCursor}};
  for (const Case& c : cases) EXPECT_EQ(Screen().Cursors(c.Number).shape(), c.Shape) << c.Number;

  // A program adds its own cursors, pictures included.
  QPixmap picture(16, 16);
  picture.fill(Qt::red);
  // The hot spot lies on the left edge, halfway down the 16-pixel picture.
  Screen().SetCursors(40, QCursor(picture, 0, 8));
  Screen().SetCursors(41, QCursor(Qt::SplitHCursor));
  // Qt reports BitmapCursor for every cursor made from a pixmap.
  EXPECT_EQ(Screen().Cursors(40).shape(), Qt::BitmapCursor);
  EXPECT_EQ(Screen().Cursors(41).shape(), Qt::SplitHCursor);
  Screen().SetCursor(41);
  EXPECT_EQ(OverrideShape(), int(Qt::SplitHCursor));
  // Cursor 41 is on show at this moment, so the new one must appear without another SetCursor
  // call.
  Screen().SetCursors(41, QCursor(Qt::SplitVCursor));
  EXPECT_EQ(OverrideShape(), int(Qt::SplitVCursor)) << "replacing the cursor shown shows the new one";
  Screen().SetCursor(crDefault);
  EXPECT_EQ(OverrideShape(), -1);
}

TEST(Application, MainFormAndClassReferences) {
  auto form = std::make_unique<QWidget>();
  Application().SetMainForm(form.get());
  EXPECT_EQ(Application().MainForm(), form.get());
  // The window is destroyed without telling Application(), which must notice by itself or it would
  // return a dangling pointer.
  form.reset();
  EXPECT_EQ(Application().MainForm(), nullptr) << "a destroyed main window is never handed out";

  EXPECT_TRUE(InheritsFromClass(&QDialog::staticMetaObject, &QWidget::staticMetaObject));
  // A class counts as inheriting from itself, while null on either side answers false.
  EXPECT_TRUE(InheritsFromClass(&QDialog::staticMetaObject, &QDialog::staticMetaObject));
  EXPECT_FALSE(InheritsFromClass(&QWidget::staticMetaObject, &QDialog::staticMetaObject));
  EXPECT_FALSE(InheritsFromClass(nullptr, &QWidget::staticMetaObject));
  EXPECT_FALSE(InheritsFromClass(&QWidget::staticMetaObject, nullptr));
}

// Records URLs where the desktop would open them. QDesktopServices calls its handler by name, so
// Open must remain a slot of a Q_OBJECT class.
class TUrlCatcher : public QObject {
  Q_OBJECT
public:
  QList<QUrl> FUrls;
public Q_SLOTS:
  void Open(const QUrl& Url) { FUrls.append(Url); }
};

TEST(ShellOpenUnderAGuiApplication, TheDesktopServicesOpen) {
  TempDir dir;
  const QString file = dir.Write(QStringLiteral("doc.txt"), "text");
  TUrlCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
  // As with ShellExecute, a value above 32 means success and smaller ones are error codes.
  EXPECT_GT(DefaultShellOpen(file), 32);
  EXPECT_GT(DefaultShellOpen(QStringLiteral("https://example.com/x")), 32);
  EXPECT_EQ(DefaultShellOpen(dir.Path() + QStringLiteral("/missing.txt")), SE_ERR_FNF);
  // A scheme nothing handles (the offscreen platform opens nothing itself).
  EXPECT_EQ(DefaultShellOpen(QStringLiteral("kyxtest:item")), SE_ERR_NOASSOC);
  // The handlers point to the local catcher, so they must go before it does.
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  // Exactly two URLs, in call order: the missing file was turned down before it reached a handler.
  EXPECT_EQ(catcher.FUrls, (QList<QUrl>{QUrl::fromLocalFile(file), QUrl(QStringLiteral("https://example.com/x"))}));
}

}  // namespace

#include "FormsWidgetTests.moc"
