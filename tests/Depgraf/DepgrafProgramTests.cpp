// The Depgraf program's windows through its start-up routine: the compiler version it runs
// with, the close question, the window state, the options dialog class, the about box, and the
// five detail views of the sample project in the main window.
#include "Depgraf.About.Form.h"
#include "Depgraf.Form.h"
#include "Depgraf.Images.DM.h"
#include "Depgraf.Options.Form.h"
#include "Depgraf.Startup.h"

#include "Controls/ComCtrlsEx.h"
#include "Controls/ComCtrlsEx.TreeView.h"
#include "Controls/FormEx.h"
#include "Controls/Kyx.Base.Form.h"
#include "Controls/Kyx.Base.Frame.h"
#include "Engine/Kyx.PascalPreprocessors.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/Clipbrd.h"
#include "Platform/Vcl/Dialogs.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/ThemeImages.h"
#include "Platform/Windows/Registry.h"
#include "UnitDepsWidgets/Kyx.Depgraf.DetailsTree.h"
#include "UnitDepsWidgets/Kyx.Depgraf.Frame.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.Dialogs.h"
#include "World/QtClipbrd.h"
#include "World/TextStrm.h"
#include "World/Timers.h"
#include "World/VersRes.h"
#include "support/TempDir.h"
#include "support/gui/GuiTestSupport.h"
#include "support/gui/ThemeImagesTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <memory>

namespace kyx {
namespace {

// Builds the name from the test data folder. absoluteFilePath leaves the ".." parts in the string,
// and the command-line test compares the frame's project file name with exactly this spelling.
QString SampleProject() {
  return QDir(test::TestDataDir()).absoluteFilePath(QStringLiteral("../../samples/deps/SampleApp.kvdep"));
}

// Handling one round of events can queue more, such as a layout after a resize, hence several
// rounds. This doesn't let time pass, so whatever hangs on a timer that isn't due yet needs
// QTest::qWait instead.
void ProcessEvents() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Each test gets an application of its own. FApp is the only owner here: Form and Frame point into
// what it made, so a test that replaces FApp has to fetch both again before it uses them or
// returns to TearDown.
class DepgrafProgram : public ::testing::Test {
protected:
  void SetUp() override {
    // A clean registry key per test: no stored project, no window state.
    TRegistry reg;
    // Comes before the application is made, so that nothing an earlier test stored is there to be
    // read at start-up.
    reg.DeleteKey(TDepgrafFrame::RegistryRootKey());
    FApp = std::make_unique<TDepgrafApplication>();
    Form = FApp->MainForm();
    Frame = Form->Frame();
    // An empty name stands for a save dialog that was cancelled. Tests that want a file saved put
    // their own handler here.
    Frame->OnSaveDialog = [](const QString&, const QString&) { return QString(); };
  }
  void TearDown() override {
    // A window still open is closed without questions.
    Frame->SetProjectModified(false);
    // Form and Frame dangle from here on, which is why the modified flag is cleared first.
    FApp.reset();
  }
  // Shows the window and dismisses the options dialog that a new project opens.
  void ShowWindow() {
    // The first function brings the dialog up and the second one answers it. Tests that examine
    // the options dialog itself call RunModal directly instead of this method.
    test::RunModal(
        [&] {
          Form->show();
          // The dialog isn't expected to be up when show() returns. The loop ends once it sees a
          // modal widget, and gives up after 50 waits of 20 ms, about a second, so a missing
          // dialog can't hang the test.
          for (int i = 0; i < 50 && !QApplication::activeModalWidget(); ++i) QTest::qWait(20);
        },
        [](QWidget* Dialog) { QMetaObject::invokeMethod(Dialog, "reject"); });
    ProcessEvents();
  }

  std::unique_ptr<TDepgrafApplication> FApp;
  TDepgrafForm* Form = nullptr;
  TDepgrafFrame* Frame = nullptr;
};

// What the program's start-up makes and installs, by name: present or not.
QStringList LiveDepgrafUnits() {
  // The names come out in the order of the note calls. The start-up test compares the whole list
  // with its own, so a new entry has to go into both at the same position.
  QStringList live;
  const auto note = [&](const char* Name, bool Present) {
    if (Present) live << QString::fromLatin1(Name);
  };
  note("version record", VersionResource().FileDescription() == QString::fromUtf16(SDepgrafDescription));
  note("timer pool", TimerPool() != nullptr);
  note("dialog answers", DialogMessagingHandler() != nullptr);
  note("stream factory", bool(TTextStream::CreateStreamFunc()));
  note("system clipboard", dynamic_cast<TQtClipboard*>(&Clipboard()) != nullptr);
  note("options dialog class", TDependencyOptionsForm::GetEffectiveFormClass() ==
                                   DependencyOptionsFormClassOf<TUnitDependencyOptionsForm>());
  // One images module has to serve both base classes: the forms and the frames must each have the
  // global DepgrafImagesDM as their provider, or the entry is left out.
  note("images", DepgrafImagesDM != nullptr && TBaseForm::ImageProvider() == DepgrafImagesDM &&
                     TBaseFrame::ImageProvider() == DepgrafImagesDM);
  return live;
}

TEST(DepgrafImages, ThemeIconsWhereTheThemeIsAndTilesWhereItIsNot) {
  // Taken before the test touches the icon theme, because further down the search paths are
  // emptied for the whole process.
  test::TIconThemeGuard guard;
  TThemeImages::Install();
  ASSERT_TRUE(TThemeImages::Available()) << "the icon theme is installed by the install step";
  {
    TDepgrafImagesDM images;
    QObject owner;
    // The owner is declared after the images module and so is destroyed before it, in this block
    // and again below.
    TCustomImageList* list = images.GetImageList(16, &owner);
    QList<QIcon> icons;
    QStringList names;
    for (int i = 0; i < list->Count(); ++i) {
      // Icons and names grow in step with the list, so an index from IndexOfName can be used on
      // icons below.
      icons << list->Icon(i);
      names << list->GetName(i);
      EXPECT_FALSE(test::ShowsTile(icons.last(), names.last())) << names.last().toStdString();
    }
    EXPECT_FALSE(test::SaveScreenshot(test::ContactSheet(icons, names), QStringLiteral("TDepgrafImagesDM-sheet")).isEmpty());
    // The unit states of the tree stand apart.
    const QStringList states{"Unit Found", "Unit with Errors", "Unit Not Found", "Cyclic Dependent Unit",
                             "Public Used", "Private Used"};
    // Compares each pair once: six states give 5 + 4 + 3 + 2 + 1 = 15 comparisons of their
    // 16-pixel pictures.
    for (int i = 0; i < states.size(); ++i)
      for (int j = i + 1; j < states.size(); ++j)
        EXPECT_NE(test::Picture16(icons[list->IndexOfName(states[i])]), test::Picture16(icons[list->IndexOfName(states[j])]))
            << states[i].toStdString() << " and " << states[j].toStdString();
  }
  // With no search path left, theme icons can't be found. The module and list are made anew after
  // this, so no icon from the themed half is looked at again.
  QIcon::setThemeSearchPaths({});
  TDepgrafImagesDM images;
  QObject owner;
  TCustomImageList* list = images.GetImageList(16, &owner);
  for (int i = 0; i < list->Count(); ++i)
    EXPECT_TRUE(test::ShowsTile(list->Icon(i), list->GetName(i))) << list->GetName(i).toStdString();
}

TEST(DepgrafStartup, StartUpRegistersItsUnitsAndShutDownTakesThemBack) {
  // The same names in the same order as LiveDepgrafUnits notes them, since QStringList equality
  // depends on order.
  const QStringList Everything{"version record",   "timer pool",           "dialog answers", "stream factory",
                               "system clipboard", "options dialog class", "images"};
  {
    TDepgrafApplication app;
    EXPECT_EQ(LiveDepgrafUnits(), Everything);
    // The frame's images are the window's list over the program's own collection.
    TDepgrafForm* form = app.MainForm();
    ASSERT_NE(form->imgMain, nullptr);
    EXPECT_EQ(form->Frame()->ImageList(), form->imgMain);
    // The equal count together with the index check below shows that the list holds the program's
    // names in their order and nothing besides.
    EXPECT_EQ(form->imgMain->Count(), int(DepgrafImageNames.size()));
    for (size_t i = 0; i < DepgrafImageNames.size(); ++i)
      EXPECT_EQ(form->imgMain->IndexOfName(DepgrafImageNames[i].toString()), int(i));
    EXPECT_EQ(form->Frame()->actNew->ImageIndex(), form->imgMain->IndexOfName(QStringLiteral("New")));
    EXPECT_EQ(form->Frame()->actAnalyze->ImageIndex(), form->imgMain->IndexOfName(QStringLiteral("Analyze")));
    EXPECT_EQ(form->Frame()->actOpenInIDE->ImageIndex(), form->imgMain->IndexOfName(QStringLiteral("Open-View Unit")));
  }
  // The application went out of scope with the block above, so each name still in the list was
  // left behind by its destructor. The message prints those names.
  EXPECT_TRUE(LiveDepgrafUnits().isEmpty()) << LiveDepgrafUnits().join(", ").toStdString();
  EXPECT_FALSE(FormExShortCutFilterInstalled());
  // A second start after a shut-down makes everything again.
  {
    TDepgrafApplication app;
    EXPECT_EQ(LiveDepgrafUnits(), Everything);
  }
  EXPECT_TRUE(LiveDepgrafUnits().isEmpty()) << LiveDepgrafUnits().join(", ").toStdString();
}

TEST_F(DepgrafProgram, RunsWithItsOwnCompilerVersion) {
  // The version is checked at three levels: the build's own value, a compiler context made with
  // defaults, and the context of the project the frame's analyzer holds.
  EXPECT_EQ(BuildCompilerVersion(), dcmpDelphi10_4Win32);
  TCompilerContext context;
  EXPECT_EQ(context.CompilerVersion(), dcmpDelphi10_4Win32);
  // A new project (no IDE installed here) keeps it.
  Frame->NewProject(false);
  EXPECT_EQ(Frame->Analyzer()->ProjectContext()->CompilerContext()->CompilerVersion(), dcmpDelphi10_4Win32);
}

TEST_F(DepgrafProgram, StartsWithANewProjectAndTheOptionsDialog) {
  // Set only inside the dialog handler, so it stays false if no dialog turns up or another class
  // of dialog does.
  bool optionsShown = false;
  test::RunModal(
      [&] {
        Form->show();
        for (int i = 0; i < 50 && !QApplication::activeModalWidget(); ++i) QTest::qWait(20);
      },
      [&](QWidget* Dialog) {
        optionsShown = qobject_cast<TUnitDependencyOptionsForm*>(Dialog) != nullptr;
        test::SaveScreenshot(Dialog, QStringLiteral("TUnitDependencyOptionsForm-Project"));
        auto* form = static_cast<TUnitDependencyOptionsForm*>(Dialog);
        EXPECT_TRUE(form->ProjectHeader()->font().bold());
        EXPECT_FALSE(form->windowIcon().isNull());
        // Dialog is a plain QWidget pointer here, so QDialog's reject slot is called by its name.
        QMetaObject::invokeMethod(Dialog, "reject");
      });
  EXPECT_TRUE(optionsShown);
  ProcessEvents();
  // The dismissed options dialog must be gone from the screen as well, or the list would hold two
  // windows.
  EXPECT_EQ(test::VisibleTopLevelWindows(), QList<QWidget*>{Form}) << "one window once started";
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("Kyx Unit Dependency Analyzer"));
  EXPECT_TRUE(Frame->ProjectFileName().isEmpty());
}

TEST_F(DepgrafProgram, MenusRunTheFramesActionsWithTheirShortcuts) {
  EXPECT_EQ(Frame->actSave->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
  EXPECT_EQ(Frame->actOpenInIDE->shortcut(), QKeySequence(Qt::Key_F10));
  EXPECT_EQ(Frame->actOptions->shortcut(), QKeySequence(Qt::Key_F11));
  EXPECT_EQ(Frame->actAnalyze->shortcut(), QKeySequence(Qt::Key_F5));
  QStringList menus;
  // The texts keep the ampersand that marks the mnemonic letter, so a changed mnemonic fails the
  // comparison just as a changed order does.
  for (QAction* menu : Form->menuBar()->actions()) menus << menu->text();
  EXPECT_EQ(menus, (QStringList{"&File", "&Project", "&Report", "&Details", "&Help"}));
}

TEST_F(DepgrafProgram, CloseQuestionFollowsTheAnswer) {
  ShowWindow();
  test::TempDir dir;
  // Each row pairs an answer with its outcome. Yes closes the window only if the save gets a file
  // name, No closes it without saving, and Cancel keeps it open.
  struct {
    TMsgDlgBtn Button;
    // Decides what the save dialog handler returns: a file name in the temporary folder, or an
    // empty string.
    bool SaveSucceeds;
    bool Closes;
  } const cases[] = {
      {mbYes, true, true},
      {mbYes, false, false},
      {mbNo, false, true},
      {mbCancel, false, false},
  };
  for (const auto& c : cases) {
    // A row that closed the window leaves it hidden, so it is shown again for the next one.
    Form->show();
    ProcessEvents();
    // The first row saves under a name. Clearing it makes every row start as a project without a
    // file, for which a save has to ask through OnSaveDialog.
    Frame->SetProjectFileName(QString());
    Frame->SetProjectModified(true);
    // The handler holds references to this row and to dir, so each pass installs a new one.
    Frame->OnSaveDialog = [&](const QString&, const QString&) {
      return c.SaveSucceeds ? dir.File(QStringLiteral("saved.kvdep")) : QString();
    };
    const bool driven = test::RunModal([&] { Form->close(); },
                                       [&](QWidget* Dialog) {
                                         QStringList texts;
                                         for (const QLabel* label : Dialog->findChildren<QLabel*>()) texts << label->text();
                                         EXPECT_TRUE(texts.contains(QStringLiteral("Dependency project changed, save changes?")))
                                             << texts.join(u'|').toStdString();
                                         MessageDialogButton(static_cast<QDialog*>(Dialog), c.Button)->click();
                                       });
    EXPECT_TRUE(driven);
    ProcessEvents();
    // Closed means hidden here: the form object lives on in the application and is used again by
    // the next row.
    EXPECT_EQ(!Form->isVisible(), c.Closes) << int(c.Button);
  }
}

TEST_F(DepgrafProgram, WindowStateIsKeptUnderTheFormsKey) {
  ShowWindow();
  Form->setGeometry(120, 90, 777, 555);
  ProcessEvents();
  Form->close();
  ProcessEvents();
  TRegistry reg;
  EXPECT_TRUE(reg.KeyExists(TDepgrafForm::FormsRegistryKey()));
  // Reset on its own line on purpose: a plain assignment would build the second application while
  // the first still existed, and only then destroy the first.
  FApp.reset();
  FApp = std::make_unique<TDepgrafApplication>();
  Form = FApp->MainForm();
  Frame = Form->Frame();
  // Only the size is compared; the position set above isn't part of the check.
  EXPECT_EQ(Form->size(), QSize(777, 555));
}

// Escape, pressed where the focus is, closes each of the window's dialogs with Cancel.
TEST_F(DepgrafProgram, EscapeClosesEveryDialogWithCancel) {
  ShowWindow();
  struct Case {
    const char* Name;
    QAction* Action;
  };
  for (const Case& c : {Case{"options", Frame->actOptions}, Case{"about", Form->actAbout}}) {
    SCOPED_TRACE(c.Name);
    ASSERT_NE(c.Action, nullptr);
    // Neither start value satisfies the checks below, so a handler that never ran can't pass for a
    // cancelled dialog.
    int result = -1;
    bool closed = false;
    const bool driven = test::RunModal([&] { c.Action->trigger(); },
                                       [&](QWidget* Dialog) {
                                         // The key goes to the focused widget if that lies in this
                                         // dialog, otherwise to the dialog itself. Starting at the
                                         // focused child also catches a child that keeps Escape
                                         // for itself.
                                         QWidget* focus = QApplication::focusWidget();
                                         QTest::keyClick(focus && focus->window() == Dialog ? focus : Dialog,
                                                         Qt::Key_Escape);
                                         // Visibility and result are read inside the handler,
                                         // because the dialog may no longer exist once RunModal
                                         // has returned.
                                         closed = !Dialog->isVisible();
                                         result = static_cast<QDialog*>(Dialog)->result();
                                       });
    EXPECT_TRUE(driven);
    EXPECT_TRUE(closed);
    EXPECT_EQ(result, mrCancel);
  }
  EXPECT_FALSE(Frame->ProjectModified()) << "nothing changed";
}

TEST_F(DepgrafProgram, AboutBoxShowsTheVersionRecord) {
  // The pointer deletes the box at the end of the test body, before TearDown destroys the main
  // form it was created with.
  std::unique_ptr<TVornAboutForm> about(TBaseForm::Create<TVornAboutForm>(Form));
  EXPECT_EQ(about->windowTitle(), QStringLiteral("About Dependency Analyzer"));
  // Only the start and the " build " part are compared, so the numbers after them may change from
  // build to build.
  EXPECT_TRUE(about->lblVersion->text().startsWith(QStringLiteral("Version 15.1.")));
  EXPECT_TRUE(about->lblVersion->text().contains(QStringLiteral(" build ")));
  EXPECT_EQ(about->lblCopyright->text(),
            QStringLiteral("Copyright: ") + QString::fromUtf16(SDepgrafCopyright));
  EXPECT_EQ(VersionResource().FileDescription(), QStringLiteral("Kyx Unit Dependency Analyzer"));
  EXPECT_EQ(VersionResource().VersionInfo(QStringLiteral("ProductName")), QStringLiteral("Kyx Quillion"));
  about->show();
  ProcessEvents();
  test::SaveScreenshot(about.get(), QStringLiteral("TVornAboutForm"));
  // The test run's shell opens nothing.
  try {
    // The next line is reached only if the call returns normally, so a missing exception counts as
    // a failure.
    about->OpenWebLink();
    ADD_FAILURE() << "no error";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(),
              QStringLiteral("Unable to reach web.\r\nUse your web-browser to reach:\r\n") + TVornAboutForm::WebAddress());
  }
}

TEST_F(DepgrafProgram, ClipboardServiceReachesTheSystemClipboard) {
  // Written through the program's Clipboard() and read back through Qt's own clipboard, so a
  // clipboard kept only inside the process would not pass.
  Clipboard().SetText(QStringLiteral("uses report"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("uses report"));
}

// In the Uses tree a unit whose source was not found looks other than a found one of the same
// use: MainForm's interface uses WinTypes, an alias of Windows (not in the sources), and Orders.
TEST_F(DepgrafProgram, TheUsesTreeMarksMissingAndFoundUnitsApart) {
  ShowWindow();
  Frame->Reopen(SampleProject());
  ProcessEvents();
  // Missing units listed too.
  Frame->SetFoundUnitsOnly(false);
  Frame->ExploreUnit(QStringLiteral("MainForm"));
  Frame->tabDetails->setCurrentIndex(0);
  ProcessEvents();
  // Returns the icon of the first node below the top level whose text is the unit's name. The walk
  // follows visible nodes only, so a node inside a collapsed branch isn't found. With no match it
  // records a failure listing the texts it saw and returns a null image.
  const auto picture = [&](const QString& Unit) {
    for (TTreeNode* Node = Frame->tvDetails->Items().GetFirstNode(); Node; Node = Node->GetNextVisible())
      if (Node->Parent() && Node->Text() == Unit)
        return Node->data(0, Qt::DecorationRole).value<QIcon>().pixmap(QSize(32, 16)).toImage();
    QStringList texts;
    for (TTreeNode* Node = Frame->tvDetails->Items().GetFirstNode(); Node; Node = Node->GetNextVisible()) texts << Node->Text();
    ADD_FAILURE() << "no node " << Unit.toStdString() << " among " << texts.join(QStringLiteral(", ")).toStdString();
    return QImage();
  };
  const QImage missing = picture(QStringLiteral("Windows"));
  const QImage found = picture(QStringLiteral("Orders"));
  // Both null checks come before the comparison: a null image differs from a real one, so
  // EXPECT_NE alone would pass if one node were missing.
  ASSERT_FALSE(missing.isNull());
  ASSERT_FALSE(found.isNull());
  EXPECT_NE(missing, found);
  test::SaveScreenshot(Form, QStringLiteral("TDepgrafForm-UsesMissingAndFound"));
}

TEST_F(DepgrafProgram, SampleProjectInEachTab) {
  ShowWindow();
  Frame->Reopen(SampleProject());
  ProcessEvents();
  ASSERT_GT(Frame->Analyzer()->UnitCount(), 0);
  Frame->actShowCycles->trigger();
  Frame->lvModules->View()->setFocus();
  Frame->ExploreUnit(QStringLiteral("Customers"));
  ProcessEvents();
  // In the order of the tabs, and used only to name the screenshots. A further tab needs a name
  // here and a higher limit in the loop below.
  const char* const names[] = {"Uses", "UsedBy", "Cycles", "CyclesDSM", "Errors"};
  for (int tab = 0; tab < 5; ++tab) {
    Frame->tabDetails->setCurrentIndex(tab);
    ProcessEvents();
    test::SaveScreenshot(Form, QStringLiteral("TDepgrafForm-") + QString::fromLatin1(names[tab]));
  }
  Frame->tabDetails->setCurrentIndex(0);
  // Going through the tabs must not have moved the frame away from the explored unit.
  EXPECT_EQ(Frame->CurrentModule()->ModuleIdent(), QStringLiteral("Customers"));
}

// A project named on the command line opens in place of the one open last; without one, the
// last one opens again.
TEST_F(DepgrafProgram, AProjectNamedOnTheCommandLineOpensInPlaceOfTheLastOne) {
  ShowWindow();
  Frame->Reopen(SampleProject());
  ProcessEvents();
  ASSERT_EQ(Frame->ProjectFileName(), SampleProject());
  // Without the flag set, the close below raises no question that nobody would answer.
  Frame->SetProjectModified(false);
  ASSERT_TRUE(Form->close());
  // Ends the running application and starts another, as a user would between two sessions. It
  // updates the fixture's pointers, so the test and TearDown go on with the new window.
  const auto Restart = [&](const QString& StartProject) {
    FApp.reset();
    FApp = std::make_unique<TDepgrafApplication>();
    Form = FApp->MainForm();
    Frame = Form->Frame();
    Frame->OnSaveDialog = [](const QString&, const QString&) { return QString(); };
    Frame->SetStartProject(StartProject);
    Form->show();
    // The project is opened some time after show(), so this waits until the frame has a file name,
    // for about a second at most.
    for (int i = 0; i < 50 && Frame->ProjectFileName().isEmpty(); ++i) QTest::qWait(20);
    ProcessEvents();
  };
  // Another project: the sample's folder copied, its project file under another name.
  test::TempDir Dir;
  const QDir From = QFileInfo(SampleProject()).dir();
  // The iterator yields only files, from the subfolders too; writing each under its relative path
  // keeps the folder layout of the sample.
  QDirIterator Files(From.path(), QDir::Files, QDirIterator::Subdirectories);
  while (Files.hasNext()) {
    QFile File(Files.next());
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    Dir.Write(From.relativeFilePath(File.fileName()), File.readAll());
  }
  const QString Other = Dir.File(QStringLiteral("Other.kvdep"));
  // After the rename the copy has no SampleApp.kvdep any more, so the names of the two projects
  // differ in folder and in file.
  ASSERT_TRUE(QFile::rename(Dir.File(QStringLiteral("SampleApp.kvdep")), Other));
  Restart(Other);
  EXPECT_EQ(Frame->ProjectFileName(), Other);
  Frame->SetProjectModified(false);
  ASSERT_TRUE(Form->close());
  // The next start without a name: the project open last, the one named before.
  Restart(QString());
  // SampleApp was the last project before Other was named, so this also shows that a project from
  // the command line is remembered as the last one.
  EXPECT_EQ(Frame->ProjectFileName(), Other);
}

}  // namespace
}  // namespace kyx
