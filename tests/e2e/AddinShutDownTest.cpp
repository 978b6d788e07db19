// kyx-host's window, as a user runs it (its questions shown), with the real add-in unloaded
// and loaded again, and with a damaged registry file: quitting with a modified unit always
// asks about the unit, and the program ends without a crash.
#include "e2e/AddinTestSupport.h"
#include "AddinModule.h"
#include "KyxHostWindow.h"

#include "Platform/ToolsAPI/Host/HostEditWindow.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "Platform/ToolsAPI/Host/ToolsAPIHost.h"
#include "support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QDir>
#include <QMainWindow>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

using kyx::kyxhost::TKyxHostWindow;

const QByteArray UnitText = "unit Unit1;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nend.\r\n";

class AddinShutDownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseUserFoldersIn(Dir);
    // Every message box that shows is noted and answered: a unit's question with Answer,
    // any other with its default button.
    QObject::connect(&Answerer, &QTimer::timeout, [this] {
      QWidget* Modal = QApplication::activeModalWidget();
      if (Modal == nullptr || Modal->windowHandle() == nullptr || !Modal->windowHandle()->isExposed()) return;
      auto* Box = qobject_cast<QMessageBox*>(Modal);
      if (auto* Dialog = qobject_cast<QDialog*>(Modal); Dialog && Box == nullptr) {
        // The add-in's error dialog: its text noted, then closed.
        QStringList Texts;
        for (const QLabel* Label : Dialog->findChildren<QLabel*>())
          if (!Label->text().isEmpty()) Texts << Label->text();
        for (const QPlainTextEdit* Memo : Dialog->findChildren<QPlainTextEdit*>()) Texts << Memo->toPlainText();
        for (const QTextEdit* Memo : Dialog->findChildren<QTextEdit*>()) Texts << Memo->toPlainText();
        Errors << Dialog->windowTitle() + QStringLiteral(": ") + Texts.join(u' ');
        Dialog->reject();
        return;
      }
      if (Box == nullptr || Box->windowHandle() == nullptr || !Box->windowHandle()->isExposed()) return;
      Shown << Box->text();
      QAbstractButton* Button = Box->button(Answer);
      if (Button == nullptr) Button = Box->defaultButton();
      if (Button == nullptr && !Box->buttons().isEmpty()) Button = Box->buttons().first();
      if (Button != nullptr) QTest::mouseClick(Button, Qt::LeftButton);
    });
    Answerer.start(20);
  }
  void TearDown() override {
    Answerer.stop();
    Host.ShutDown();
  }
  QString Registry() const { return Dir.File(QStringLiteral("config/registry.kvreg")); }
  QString OpenModified(TKyxHostWindow& Window, const QString& Name) {
    const QString File = Dir.Write(Name, UnitText);
    EXPECT_TRUE(Window.OpenFile(File)) << Window.LastError().toStdString();
    QTest::keyClicks(Host.Ui().EditWindow()->EditControl(), QStringLiteral("abc"));
    return File;
  }
  // Quits as File, Exit does, in the application's loop; its exit code (7 from the watchdog).
  int Quit(TKyxHostWindow& Window) {
    QTimer::singleShot(0, [&] { Window.MainWindow()->close(); });
    QTimer Watchdog;
    Watchdog.setSingleShot(true);
    QObject::connect(&Watchdog, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    Watchdog.start(60000);
    return QApplication::exec();
  }

  TempDir Dir;
  TToolsAPIHost Host;
  QTimer Answerer;
  QMessageBox::StandardButton Answer = QMessageBox::Discard;
  QStringList Shown;
  QStringList Errors;  // the error dialogs shown: title and text
};

TEST_F(AddinShutDownTest, AfterUnloadAndLoadAgainQuittingWithAModifiedUnitAsksAboutIt) {
  int Result = -1;
  {
    TKyxHostWindow Window(Host, /*Interactive=*/true);
    Window.MainWindow()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.MainWindow()));
    ASSERT_TRUE(Window.LoadAddin(AddinModuleFile())) << Window.LastError().toStdString();
    ASSERT_TRUE(Window.UnloadAddin()) << Window.LastError().toStdString();
    // Unloaded: a modified unit's question shows (and Cancel keeps it open).
    OpenModified(Window, QStringLiteral("Unit1.pas"));
    Answer = QMessageBox::Cancel;
    EXPECT_FALSE(Window.CloseCurrent());
    EXPECT_EQ(Shown, QStringList{QStringLiteral("Save changes to Unit1.pas?")});
    // Loaded again: a file opened, the program quit.
    ASSERT_TRUE(Window.LoadAddin(AddinModuleFile())) << Window.LastError().toStdString();
    OpenModified(Window, QStringLiteral("Unit2.pas"));
    Shown.clear();
    Answer = QMessageBox::Discard;
    Result = Quit(Window);
  }
  EXPECT_EQ(Shown, (QStringList{QStringLiteral("Save changes to Unit1.pas?"), QStringLiteral("Save changes to Unit2.pas?")}));
  EXPECT_EQ(Result, 0) << "the watchdog ended the loop";
  EXPECT_EQ(Dir.Read(QStringLiteral("Unit1.pas")), UnitText);
  EXPECT_EQ(Errors, QStringList());
}

TEST_F(AddinShutDownTest, ADamagedRegistryFileIsKeptAndQuitAsksAndEnds) {
  const QByteArray Damaged = QByteArray("KVREG\x01\x00\xff\xfe", 9) + QByteArray(300, '\x07');
  QStringList AtStart;
  Dir.Write(QStringLiteral("config/registry.kvreg"), Damaged);
  int Result = -1;
  {
    TKyxHostWindow Window(Host, /*Interactive=*/true);
    Window.MainWindow()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.MainWindow()));
    ASSERT_TRUE(Window.LoadAddin(AddinModuleFile())) << Window.LastError().toStdString();
    AtStart = Errors;
    Errors.clear();
    OpenModified(Window, QStringLiteral("Unit1.pas"));
    Result = Quit(Window);
  }
  EXPECT_EQ(Shown, QStringList{QStringLiteral("Save changes to Unit1.pas?")});
  // The damaged file is reported when the add-in starts, and the settings that could not be
  // saved at its end once more, with the file and its problem.
  const QString Problem =
      QStringLiteral("Error: The registry file \"%1\" is not changed: line 1: the line is not valid UTF-8").arg(Registry());
  EXPECT_EQ(AtStart, QStringList{Problem});
  EXPECT_EQ(Errors, QStringList{Problem}) << Errors.join(u'|').toStdString();
  EXPECT_EQ(Result, 0) << "the watchdog ended the loop";
  EXPECT_EQ(Dir.Read(QStringLiteral("config/registry.kvreg")), Damaged) << "the damaged file is kept";
  EXPECT_EQ(Dir.Read(QStringLiteral("Unit1.pas")), UnitText);
}

}  // namespace
}  // namespace kyx::test
