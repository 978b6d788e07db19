// The dependency analyzer frame on the sample project and small fixtures: the module list's
// filters and order, project files and recent projects, the row-change delay, settings and
// desktop state, the host services, the popup menu and the busy guard.
#include "UnitDepsWidgets/Kyx.Depgraf.Frame.h"

#include "Common/Kyx.StyleSupport.h"
#include "Controls/ComCtrlsEx.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "Controls/Txtdsfrm.h"
#include "Platform/Vcl/Clipbrd.h"
#include "Platform/Rtl/IniFiles.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "Platform/Vcl/Themes.h"
#include "Platform/Windows/Registry.h"
#include "UnitDepsWidgets/DSMGrids.h"
#include "UnitDepsWidgets/Kyx.Depgraf.DetailsTree.h"
#include "World/ConfigStore.h"
#include "World/Kyx.Messaging.h"
#include "World/Timers.h"
#include "World/AppExceptions.h"
#include "support/SpecialFiles.h"
#include "support/TempDir.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

namespace kyx {
namespace {

// The path keeps its "../.." parts, because absoluteFilePath does not resolve them. Tests compare
// ProjectFileName() and the stored settings with this very string, so the frame has to keep the
// name as it was given.
QString SampleProject() {
  return QDir(test::TestDataDir()).absoluteFilePath(QStringLiteral("../../samples/deps/SampleApp.kvdep"));
}

// One round may run a handler that posts more work, so several rounds are made. It does not wait
// for time to pass: a test that depends on a delay has to wait or call the handler itself.
void ProcessEvents() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// A host that counts its calls and records the files it was asked to open.
class TRecordingServices : public IDependencyAnalyzerServices {
public:
  void OpenFile(const QString& FileName) override { Opened << FileName; }
  // The namespace is a marker: a test that reads "Preset" back from the project context knows that
  // the preset reached the context the analyzer works with, not just that the call was made.
  void PresetNewProject(TProjectContext* Context) override {
    ++Presets;
    Context->SetDefaultNamespace(QStringLiteral("Preset"));
  }
  QStringList Opened;
  int Presets = 0;
};

// A window that holds the frame and asks it before closing, as the program's window does.
class THostWindow : public QWidget {
public:
  // The frame becomes a child of the window and is destroyed with it, so a pointer to the frame is
  // valid only as long as its window lives.
  THostWindow() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Frame = TBaseFrame::Create<TDepgrafFrame>(this);
    layout->addWidget(Frame);
    resize(900, 500);
  }
  TDepgrafFrame* Frame;
  // Counts refused requests as well as granted ones, so a close that is refused once and then
  // repeated gives 2.
  int CloseRequests = 0;

protected:
  // The request is counted before the frame is asked, so a test can tell a refused close from one
  // that never arrived.
  void closeEvent(QCloseEvent* Event) override {
    ++CloseRequests;
    if (Frame->CanClose())
      Event->accept();
    else
      Event->ignore();
  }
};

// Answers the save question.
class TSaveAnswer {
public:
  // The handler captures this, so the object has to stay where it is until the destructor has
  // unsubscribed. Asked and Question let a test check that the question came, how often and with
  // which words.
  explicit TSaveAnswer(TYesNoCancel Answer) {
    FId = TConfirmCancelDialogMessage::Subscribe([this, Answer](TObject*, TMessageBase& M) {
      ++Asked;
      Question = static_cast<TConfirmCancelDialogMessage&>(M).MessageText();
      static_cast<TConfirmCancelDialogMessage&>(M).SetAnswer(Answer);
    });
  }
  ~TSaveAnswer() { TConfirmCancelDialogMessage::Unsubscribe(FId, true); }
  int Asked = 0;
  QString Question;

private:
  // The subscription's number, needed to remove exactly this handler again.
  int FId;
};

class DepgrafFrame : public ::testing::Test {
protected:
  // An empty file name stands for a cancelled save dialog. With this default, a save that a test
  // did not expect ends as cancelled and no real dialog opens; tests that want a file replace the
  // handler.
  void SetUp() override {
    // The window is created but not shown. Tests that depend on focus, exposure or real geometry
    // show it themselves.
    FWindow = std::make_unique<THostWindow>();
    F = FWindow->Frame;
    F->OnSaveDialog = [](const QString&, const QString&) { return QString(); };
  }
  void OpenSample() {
    F->Reopen(SampleProject());
    ProcessEvents();  // the posted analysis
  }
  // Reads the frame's own filtered list in its sort order, not the rows of the list control. Tests
  // that care about the control check its item count separately.
  QStringList ShownUnits() const {
    QStringList names;
    for (const TDependencyModule* m : F->FilteredModules()) names << m->ModuleIdent();
    return names;
  }

  // Owns the window and, through it, the frame.
  std::unique_ptr<THostWindow> FWindow;
  // Borrowed from FWindow. A test that resets or replaces the window has to set this again before
  // using it.
  TDepgrafFrame* F = nullptr;
};

// A long root file name is shown on one line, elided to the panel's width, and does not make
// the window wider; the whole name is in the tool tip.
TEST_F(DepgrafFrame, ALongRootFileIsElidedOnOneLine) {
  test::TempDir dir;
  // The root file exists (a project whose root file is gone is refused).
  QString root = dir.Path();
  while (root.size() < 600) root += QStringLiteral("/a-rather-long-folder-name");
  // The loop adds 26 characters at a time and stops at the first length of 600 or more. From a
  // short temporary path that gives a folder name of 600 to 625 characters, far wider than the 900
  // pixel window.
  ASSERT_TRUE(QDir().mkpath(root));
  root += QStringLiteral("/Root.dpr");
  {
    // The inner block closes the file, and so writes its contents out, before the project is
    // opened.
    QFile file(root);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("program Root;\r\nbegin\r\nend.\r\n");
  }
  const QString project = dir.Write(QStringLiteral("long.kvdep"), "[Project]\r\nRootFile=" + root.toUtf8() + "\r\n");
  FWindow->resize(900, 500);
  FWindow->show();
  F->Reopen(project);
  ProcessEvents();
  const QString full = QStringLiteral("Analyzed file: ") + root;
  EXPECT_EQ(F->StatusText(2), full);
  QLabel* panel = nullptr;
  // The panel is recognised by its tool tip, which holds the whole name; its visible text is
  // shortened and cannot be searched for.
  for (QLabel* label : F->findChild<QWidget*>(QStringLiteral("sbMain"))->findChildren<QLabel*>())
    if (label->toolTip() == full) panel = label;
  ASSERT_NE(panel, nullptr);
  // The start of the path and the file name at the end both survive, so the ellipsis has to be
  // somewhere in between.
  EXPECT_TRUE(panel->text().startsWith(QStringLiteral("Analyzed file: ") + dir.Path().left(5))) << panel->text().toStdString();
  EXPECT_TRUE(panel->text().contains(QChar(0x2026))) << "elided";
  EXPECT_TRUE(panel->text().endsWith(QStringLiteral("/Root.dpr")));
  // The text has to fit the label's inner width as measured in its own font; having an ellipsis
  // alone would not prove that nothing is cut off.
  EXPECT_LE(panel->fontMetrics().horizontalAdvance(panel->text()), panel->contentsRect().width());
  // Less than two text lines high means that the name was not wrapped.
  EXPECT_LT(panel->height(), 2 * panel->fontMetrics().height());
  EXPECT_LE(panel->geometry().right(), F->width());
  // A label that asked for the width of its full text would raise the window's minimum width and
  // force the window open beyond 900.
  EXPECT_LT(FWindow->minimumSizeHint().width(), 900);
  EXPECT_EQ(FWindow->width(), 900);
  test::SaveScreenshot(FWindow.get(), QStringLiteral("TDepgrafFrame-long-root-file"));
  // Wider, the panel shows more of the name.
  const int shown = panel->text().size();
  // The text is shortened anew for each width, so 500 more pixels have to show more characters
  // than before.
  FWindow->resize(1400, 500);
  ProcessEvents();
  EXPECT_GT(panel->text().size(), shown);
}

// A project named in the open dialog that is no regular file is refused with a message; a
// project saved over a FIFO fails with a message and leaves the FIFO; the frame goes on.
TEST_F(DepgrafFrame, ProjectFilesThatAreNoRegularFilesAreRefused) {
  test::TempDir dir;
  const QString fifo = dir.File(QStringLiteral("project.kvdep"));
  // A plain open of a FIFO waits until the other end is opened too, so the frame has to look at
  // the kind of file before it opens it; otherwise the program would hang here.
  ASSERT_TRUE(test::MakeFifo(fifo));
  const test::TFifoWatch watch({fifo});
  QStringList errors;
  // The handler collects the messages instead of letting them be shown. It refers to the local
  // list, so the previous handler has to be back before that list goes away.
  const TExceptionEvent previous =
      SetApplicationExceptionHandler([&](const std::exception& E) { errors << ExceptionMessage(E); });
  OpenSample();
  F->OnOpenDialog = [&] { return fifo; };
  F->actOpen->trigger();
  ProcessEvents();
  // Comparing with the whole list also proves that there was exactly one message.
  EXPECT_EQ(errors, QStringList{QStringLiteral("Cannot open file \"%1\". Not a regular file").arg(fifo)});
  EXPECT_EQ(F->ProjectFileName(), SampleProject()) << "the open project stays";

  // The same FIFO is now the target of a save, which takes another path and has another message:
  // "create" instead of "open".
  F->OnSaveDialog = [&](const QString&, const QString&) { return fifo; };
  F->actSaveAs->trigger();
  ProcessEvents();
  // Stops the test if the second message is absent, since errors[1] is read next.
  ASSERT_EQ(errors.size(), 2);
  EXPECT_EQ(errors[1], QStringLiteral("Cannot create file \"%1\". Not a regular file").arg(fifo));
  SetApplicationExceptionHandler(previous);
  EXPECT_EQ(test::KindOf(fifo), test::TFileKind::Fifo);
  EXPECT_FALSE(watch.ReaderSeen());
  // The FIFO is the folder's only entry, so the failed save left no temporary or partial file
  // beside it.
  EXPECT_EQ(test::FolderEntries(dir.Path()), QStringList{QStringLiteral("project.kvdep")});
}

// A file that is no dependency project, or a project whose root file is gone, is refused with
// a message naming it; the project open before stays, and a new window loads none.
TEST_F(DepgrafFrame, FilesThatAreNoUsableProjectsAreRefused) {
  test::TempDir dir;
  const QString binary = dir.File(QStringLiteral("image.kvdep"));
  const QString text = dir.File(QStringLiteral("notes.kvdep"));
  const QString noRoot = dir.File(QStringLiteral("gone.kvdep"));
  {
    QFile file(binary);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The length is given because the data contains zero bytes; without it the array would end at
    // the first one, after 8 bytes.
    file.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0", 20));
  }
  {
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Shopping list\nmilk\n");
  }
  {
    QFile file(noRoot);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The root file is a relative name. The expected message shows it joined to the project's own
    // folder, not to the current directory.
    file.write("[Project]\nRootFile=Missing.dpr\n");
  }
  struct {
    QString File;
    QString Error;
  } const cases[] = {
      {binary, QStringLiteral("\"%1\" is not a dependency project file").arg(binary)},
      {text, QStringLiteral("\"%1\" is not a dependency project file").arg(text)},
      {noRoot, QStringLiteral("The root file \"%1\" of the dependency project \"%2\" does not exist")
                   .arg(QDir(dir.Path()).filePath(QStringLiteral("Missing.dpr")), noRoot)},
  };
  // The first round runs with the sample open, to show that a refused file does not disturb it.
  // The second runs with no project, to show that nothing of the refused file is taken over.
  for (const bool withProject : {true, false}) {
    if (withProject) OpenSample();
    // Taken before the cases run: a refused file must leave the analyzer's units as they were, not
    // only the project name.
    const int units = F->Analyzer()->UnitCount();
    for (const auto& c : cases) {
      QStringList errors;
      // Set and put back within each case, because the handler refers to this case's errors list,
      // which is destroyed at the end of the loop body.
      const TExceptionEvent previous =
          SetApplicationExceptionHandler([&](const std::exception& E) { errors << ExceptionMessage(E); });
      F->OnOpenDialog = [&] { return c.File; };
      F->actOpen->trigger();
      ProcessEvents();
      SetApplicationExceptionHandler(previous);
      EXPECT_EQ(errors, QStringList{c.Error}) << c.File.toStdString();
      EXPECT_EQ(F->ProjectFileName(), withProject ? SampleProject() : QString()) << c.File.toStdString();
      EXPECT_EQ(F->Analyzer()->UnitCount(), units) << c.File.toStdString();
    }
    if (withProject) {
      // Drops the sample, so that the second round starts with an empty project name.
      F->NewProject(false);
      ProcessEvents();
    }
  }
}

// Long dotted unit names are shown whole where the list has room; in a narrow window the column
// stays within the list.
TEST_F(DepgrafFrame, TheNameColumnFitsTheLongestUnitNameWithinTheWindow) {
  test::TempDir dir;
  const QString longName = QStringLiteral("Vendor.Collections.Lists.SortedDictionaries");
  // The long unit name appears only as a used unit, so the analysis has to find its file for it to
  // pass the default filter.
  dir.Write(QStringLiteral("Main.dpr"), "program Main;\r\nuses " + longName.toUtf8() + ", Short;\r\nbegin\r\nend.\r\n");
  dir.Write(longName + QStringLiteral(".pas"), "unit " + longName.toUtf8() + ";\r\ninterface\r\nimplementation\r\nend.\r\n");
  dir.Write(QStringLiteral("Short.pas"), "unit Short;\r\ninterface\r\nimplementation\r\nend.\r\n");
  const QString project = dir.Write(QStringLiteral("long.kvdep"), "[Project]\r\nRootFile=Main.dpr\r\n");
  for (const int windowWidth : {1200, 420}) {
    SCOPED_TRACE(windowWidth);
    // Both rounds start from the same width. Without this the narrow round would inherit the wide
    // column of the first, and the comparison with 140 below would prove nothing.
    F->lvModules->Columns()[0]->SetWidth(140);
    FWindow->resize(windowWidth, 500);
    FWindow->show();
    // Lets the new window size reach the list before the project opens, because the column's width
    // is limited by the list's.
    ProcessEvents();
    F->Reopen(project);
    ProcessEvents();
    ASSERT_TRUE(ShownUnits().contains(longName)) << ShownUnits().join(u',').toStdString();
    // The name is measured in the list's own font. The column has to be wider than the bare text,
    // since a cell needs some margin as well.
    const int nameWidth = F->lvModules->View()->fontMetrics().horizontalAdvance(longName);
    const int column = F->lvModules->Columns()[0]->Width();
    if (windowWidth == 1200) {
      EXPECT_GT(column, nameWidth);
      test::SaveScreenshot(FWindow.get(), QStringLiteral("TDepgrafFrame-long-unit-names"));
    } else {
      EXPECT_LT(column, F->lvModules->width()) << "within the list";
      EXPECT_GT(column, 140) << "as wide as the list allows";
    }
  }
}

TEST_F(DepgrafFrame, OpeningAProjectAnalysesItAndShowsTheDefaultFilter) {
  OpenSample();
  EXPECT_EQ(F->ProjectFileName(), SampleProject());
  EXPECT_FALSE(F->ProjectModified());
  EXPECT_EQ(F->FrameCaption(), QStringLiteral("Unit Dependency Analyzer - ") + SampleProject());
  // Found units and units with errors; the not-found ones (SysUtils, Windows) are filtered.
  EXPECT_EQ(ShownUnits(), (QStringList{"Customers", "Logging", "MainForm", "Orders", "SampleApp", "Storage"}));
  EXPECT_EQ(F->lvModules->Items().Count(), 6);
  // The totals count every unit, whatever the filter shows: the 6 in the list and the 2 that were
  // not found make 8.
  EXPECT_EQ(F->StatusText(1), QStringLiteral("Units: 8 - Not found: 2 - Errors: 0"));
  EXPECT_TRUE(F->StatusText(2).startsWith(QStringLiteral("Analyzed file: ")));
  EXPECT_TRUE(F->StatusText(0).isEmpty());
}

TEST_F(DepgrafFrame, TypeFiltersSelectTheShownUnits) {
  OpenSample();
  // The filter is a set of bits and a unit is shown when its type is in the set. The 2 not found
  // and the 6 found add up to 8 when both bits are set, and the empty set shows nothing.
  struct {
    TModuleFilter Filter;
    int Count;
  } const cases[] = {
      {0, 0},
      {ModuleFilterBit(mfNotFound), 2},
      {ModuleFilterBit(mfFound), 6},
      {TModuleFilter(ModuleFilterBit(mfFound) | ModuleFilterBit(mfNotFound)), 8},
  };
  for (const auto& c : cases) {
    F->SetScannedModulesFilter(c.Filter);
    EXPECT_EQ(int(F->FilteredModules().size()), c.Count) << ModuleFilterToString(c.Filter).toStdString();
    EXPECT_EQ(F->lvModules->Items().Count(), c.Count);
  }
  // An empty result is not left blank: the list has a text to draw in place of rows.
  F->SetScannedModulesFilter(0);
  EXPECT_EQ(F->lvModules->EmptyListText(), QStringLiteral("No units analyzed or all filtered"));
  EXPECT_TRUE(F->lvModules->NeedsEmptyListDrawn());
}

TEST_F(DepgrafFrame, CyclicFilterExtractsCyclesWithProgressThenShowsOnlyCyclicUnits) {
  OpenSample();
  // Opening a project does not extract the cycles. The filter has to start that itself, which is
  // why progress can be observed below.
  ASSERT_FALSE(F->Analyzer()->CyclesAnalyzed());
  QStringList progress;
  TNotifyEvent frameHandler = F->Analyzer()->OnScannedChange;
  // The frame's own handler runs first, so the status text is already updated when it is read.
  // Replacing the handler without calling it would leave the old text in the panel.
  F->Analyzer()->OnScannedChange = [&](TObject* Sender) {
    frameHandler(Sender);
    progress << F->StatusText(1);
  };
  F->actShowCycles->trigger();
  // Stops here if no progress came, because first() needs a non-empty list.
  ASSERT_FALSE(progress.isEmpty());
  EXPECT_TRUE(progress.first().startsWith(QStringLiteral("Extracting cycles for unit: "))) << progress.first().toStdString();
  // The total is all 8 units, including the two that the default filter hides.
  EXPECT_TRUE(progress.first().endsWith(QStringLiteral(" of 8")));
  EXPECT_EQ(ShownUnits(), (QStringList{"Customers", "Orders"}));
  EXPECT_TRUE(F->actShowCycles->isChecked());
}

TEST_F(DepgrafFrame, SortingIsStableAndClickingTheSortColumnTogglesTheDirection) {
  OpenSample();
  F->SetScannedModulesFilter(ModuleFilterBit(mfFound) | ModuleFilterBit(mfNotFound));
  F->SetSortOnPath(true);
  // Units without a path sort first, in unit-name order.
  QStringList names = ShownUnits();
  // SysUtils and Windows were not found and so have empty paths, which compare lower than any real
  // path.
  EXPECT_EQ(names.mid(0, 2), (QStringList{"SysUtils", "Windows"}));
  // Column 1 is the path column. It is already the sort column, so the click reverses the
  // direction instead of choosing a new order.
  F->lvModules->OnColumnClick(nullptr, 1);
  EXPECT_TRUE(F->SortDescending());
  names = ShownUnits();
  // Descending: still unit-name order among the equal (empty) paths.
  EXPECT_EQ(names.mid(6, 2), (QStringList{"SysUtils", "Windows"}));
  // A click on the other column makes it the sort column and starts ascending again, even though
  // the list was descending.
  F->lvModules->OnColumnClick(nullptr, 0);
  EXPECT_FALSE(F->SortOnPath());
  EXPECT_FALSE(F->SortDescending());
  EXPECT_EQ(ShownUnits().first(), QStringLiteral("Customers"));
  EXPECT_EQ(F->lvModules->SortColumn(), 0);
}

TEST_F(DepgrafFrame, TabsSelectTheViews) {
  const TDetailsView views[] = {dvUses, dvUsedBy, dvCycles, dvCycleDSM, dvErrors};
  const char* const captions[] = {"&Uses", "Used &by", "&Cycles", "Cycles &DSM", "&Errors"};
  OpenSample();
  // The views describe the current unit, so one that is part of a cycle is chosen first.
  F->ExploreUnit(QStringLiteral("Customers"));
  for (int tab = 0; tab < 5; ++tab) {
    F->tabDetails->setCurrentIndex(tab);
    EXPECT_EQ(F->tabDetails->tabText(tab), QString::fromLatin1(captions[tab]));
    EXPECT_EQ(F->DetailsView(), views[tab]);
    // The window is not shown, so isVisible() would be false for both controls. isVisibleTo tells
    // whether each would appear if the frame did, and exactly one of the two has to.
    EXPECT_EQ(F->FCycleGrid->isVisibleTo(F), views[tab] == dvCycleDSM);
    EXPECT_EQ(F->tvDetails->isVisibleTo(F), views[tab] != dvCycleDSM);
  }
  F->SetDetailsView(dvCycleDSM);
  // Customers and Orders form the matrix.
  EXPECT_EQ(F->FCycleGrid->RowCount(), 3);
  F->SetDetailsView(dvUses);
  EXPECT_TRUE(F->lblCaption->text().startsWith(QStringLiteral("  ")));
  EXPECT_GT(F->tvDetails->Items().Count(), 0);
}

TEST_F(DepgrafFrame, SaveAsProposesTheRootFilesFolderAndName) {
  test::TempDir dir;
  // Only the path is set; the file is not created. The proposal is worked out from the name alone:
  // p/App.dpr gives p/App.kvdep.
  F->Analyzer()->ProjectContext()->SetRootFile(dir.File(QStringLiteral("p/App.dpr")));
  QString proposed;
  F->OnSaveDialog = [&](const QString& Title, const QString& File) {
    EXPECT_EQ(Title, QStringLiteral("Save Dependency Project"));
    proposed = File;
    // Differs from the proposal on purpose: the file written has to be the one the dialog
    // returned.
    return dir.File(QStringLiteral("Saved.kvdep"));
  };
  F->SetProjectModified(true);
  EXPECT_EQ(F->StatusText(0), QStringLiteral("Modified"));
  // The project has no file name yet, so a plain save has to ask for one.
  EXPECT_TRUE(F->SaveProject());
  EXPECT_EQ(proposed, dir.File(QStringLiteral("p/App.kvdep")));
  EXPECT_TRUE(QFileInfo(dir.File(QStringLiteral("Saved.kvdep"))).isFile());
  EXPECT_FALSE(F->ProjectModified());
  EXPECT_TRUE(F->StatusText(0).isEmpty());
}

TEST_F(DepgrafFrame, RecentProjectsKeepEachOnceMostRecentFirstAtMostTwenty) {
  test::TempDir dir;
  QStringList files;
  // One file more than the list holds. They are real files because missing ones are left out of
  // the menu later in the test.
  for (int i = 0; i < 21; ++i) files << dir.Write(QStringLiteral("p%1.kvdep").arg(i), "[Project]\r\n");
  F->SetProjectFileName(files[0]);
  F->SetProjectFileName(files[1]);
  // Naming the first project again moves its entry to the front. The sequence 0, 1, 0 therefore
  // leaves two entries, not three.
  F->SetProjectFileName(files[0]);
  EXPECT_EQ(F->MRUList().Count(), 2);
  EXPECT_EQ(F->MRUList()[0], files[0]);
  // Names projects 1 to 20 in turn; project 1 is already in the list and only moves up. That makes
  // 21 different names, so the one used longest ago, project 0, drops out.
  for (int i = 1; i < 21; ++i) F->SetProjectFileName(files[i]);
  EXPECT_EQ(F->MRUList().Count(), 20);
  EXPECT_EQ(F->MRUList()[0], files[20]);
  EXPECT_EQ(F->MRUList().IndexOf(files[0]), -1);
  // A project deleted from disk is not offered: 19 of the 20 remain, and the menu is built from
  // the same selection.
  QFile::remove(files[5]);
  const QStringList offered = F->ExistingRecentProjects();
  EXPECT_EQ(offered.size(), 19);
  EXPECT_FALSE(offered.contains(files[5]));
  F->RebuildRecentMenu();
  EXPECT_EQ(F->pmRecent->actions().size(), 19);
}

TEST_F(DepgrafFrame, RowChangesRestartTheDelayAndItsFiringRebuildsTheDetailsOnce) {
  OpenSample();
  FWindow->show();
  // Focus needs a window that is really on screen, and the row changes below come from key presses
  // sent to the focused list.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));
  F->lvModules->View()->setFocus();
  F->lvModules->SetItemFocused(F->lvModules->Items().Item(0));
  ProcessEvents();
  // Selecting the first row may have started the delay. It is stopped so that the loop begins at
  // rest and a running timer can only come from the key presses.
  F->tmrModules->SetEnabled(false);
  const int before = F->DetailsRebuildCount();
  for (int i = 0; i < 5; ++i) {
    // Five steps down from row 0 end on row 5, the sixth unit of the default list: Storage.
    QTest::keyClick(F->lvModules->View(), Qt::Key_Down);
    EXPECT_TRUE(F->tmrModules->Enabled()) << i;
  }
  EXPECT_EQ(F->DetailsRebuildCount(), before);
  // Called directly in place of waiting for the timer, so the test does not depend on the length
  // of the delay.
  F->ModulesDelayElapsed();
  // Five row changes cost a single rebuild, and it is made for the row reached last.
  EXPECT_EQ(F->DetailsRebuildCount(), before + 1);
  EXPECT_FALSE(F->tmrModules->Enabled());
  ASSERT_NE(F->CurrentModule(), nullptr);
  EXPECT_EQ(F->CurrentModule()->ModuleIdent(), QStringLiteral("Storage"));
  EXPECT_EQ(F->NavigationStack().Last(), QStringLiteral("Storage"));
}

TEST_F(DepgrafFrame, SettingsWithAMissingProjectStartANewPresetProjectAndOpenTheOptions) {
  test::TempDir dir;
  auto store = TConfigStore::CreateFile(dir.File(QStringLiteral("settings.ini")));
  // The store names a project file that is never created, so loading the settings cannot reopen
  // it.
  store->WriteString(QStringLiteral("MainWindow"), QStringLiteral("Project"), dir.File(QStringLiteral("gone.kvdep")));
  auto services = std::make_shared<TRecordingServices>();
  F->SetServices(services);
  bool optionsShown = false;
  // The first function starts the action; the second receives the dialog that opens and has to
  // close it, or the run would not end.
  const bool driven = test::RunModal(
      [&] {
        F->LoadSettings(store.get());
        // The options dialog is posted: it opens from the event loop.
        for (int i = 0; i < 50 && !optionsShown; ++i) QTest::qWait(20);
      },
      [&](QWidget* Dialog) {
        // The dialog is recognised by its class name, namespace included, through Qt's type
        // information.
        optionsShown = Dialog->inherits("kyx::TDependencyOptionsForm");
        // Calls the dialog's slot by name because only a QWidget pointer is at hand. The options
        // are dismissed without being accepted.
        QMetaObject::invokeMethod(Dialog, "reject");
      });
  EXPECT_TRUE(driven);
  EXPECT_TRUE(optionsShown);
  EXPECT_TRUE(F->SettingsLoaded());
  EXPECT_TRUE(F->ProjectFileName().isEmpty());
  // The host is asked once, though a missing project leads through both loading the settings and
  // starting a new project.
  EXPECT_EQ(services->Presets, 1);
  EXPECT_EQ(F->Analyzer()->ProjectContext()->DefaultNamespace(), QStringLiteral("Preset"));
  EXPECT_EQ(F->StatusText(2), QStringLiteral("No root source file defined"));
}

TEST_F(DepgrafFrame, SettingsRoundTripThroughTheStore) {
  test::TempDir dir;
  auto store = TConfigStore::CreateFile(dir.File(QStringLiteral("settings.ini")));
  F->SetServices(std::make_shared<TRecordingServices>());
  // Has to come before the sample is opened, because initialising the settings starts a new, empty
  // project.
  F->InitSettings();
  OpenSample();
  F->SetScannedModulesFilter(ModuleFilterBit(mfNotFound));
  F->SetSortOnPath(true);
  F->SetDetailsView(dvCycles);
  F->SaveSettings(store.get());
  EXPECT_EQ(store->ReadString(QStringLiteral("MainWindow"), QStringLiteral("ModuleFilter"), {}),
            QStringLiteral("[mfNotFound]"));
  // H0 is the first entry of the stored list, which is the most recent project.
  EXPECT_EQ(store->ReadString(QStringLiteral("Recent Projects"), QStringLiteral("H0"), {}), SampleProject());

  // A second window starts from the defaults, so whatever it shows of the first window's choices
  // can only have come from the store.
  THostWindow other;
  other.Frame->LoadSettings(store.get());
  ProcessEvents();
  EXPECT_EQ(other.Frame->ScannedModulesFilter(), ModuleFilterBit(mfNotFound));
  EXPECT_TRUE(other.Frame->SortOnPath());
  EXPECT_EQ(other.Frame->DetailsView(), dvCycles);
  EXPECT_EQ(other.Frame->ProjectFileName(), SampleProject());
  // Opening the stored project adds it to the recent list again, but it is already there and stays
  // a single entry.
  EXPECT_EQ(other.Frame->MRUList().Count(), 1);
}

TEST_F(DepgrafFrame, DesktopStateRoundTripRestoresTheFilterAsStored) {
  OpenSample();
  F->SetScannedModulesFilter(ModuleFilterBit(mfNotFound) | ModuleFilterBit(mfError));
  test::TempDir dir;
  // The desktop file is kept in memory; both windows are given the same object, so nothing has to
  // be written to disk.
  TMemIniFile desktop(dir.File(QStringLiteral("desk.dst")));
  F->SaveWindowState(desktop, QStringLiteral("Deps"), true);
  EXPECT_EQ(desktop.ReadString(QStringLiteral("Deps"), QStringLiteral("ModuleFilter"), {}),
            QStringLiteral("[mfNotFound,mfError]"));
  const int split = desktop.ReadString(QStringLiteral("Deps"), QStringLiteral("ModulesSplit"), {}).toInt();
  EXPECT_GT(split, 0);
  // 10000 would be the whole width and 2500 a quarter. Storing a share instead of pixels lets the
  // state be applied to a frame of another size.
  EXPECT_LT(split, 10000);  // hundredths of a percent of the frame's width

  // A frame with the default filter (found units shown) takes the stored set as it is.
  THostWindow other;
  other.Frame->LoadWindowState(desktop, QStringLiteral("Deps"));
  EXPECT_EQ(other.Frame->ScannedModulesFilter(), TModuleFilter(ModuleFilterBit(mfNotFound) | ModuleFilterBit(mfError)));
  EXPECT_FALSE(other.Frame->FilterFound());
  EXPECT_EQ(other.Frame->ReopenName(), SampleProject());
  EXPECT_TRUE(other.Frame->SettingsLoaded());

  // Unknown member names are ignored.
  desktop.WriteString(QStringLiteral("Deps"), QStringLiteral("ModuleFilter"), QStringLiteral("[mfFound,mfBogus]"));
  // Loaded into the frame that still has the two earlier types set. Only mfFound remains, so the
  // stored set replaces the old one even when one of its names is skipped.
  other.Frame->LoadWindowState(desktop, QStringLiteral("Deps"));
  EXPECT_EQ(other.Frame->ScannedModulesFilter(), ModuleFilterBit(mfFound));
}

TEST_F(DepgrafFrame, OpenInIDEFollowsTheFocusedControl) {
  auto services = std::make_shared<TRecordingServices>();
  F->SetServices(services);
  OpenSample();
  FWindow->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));
  F->lvModules->View()->setFocus();
  F->ExploreUnit(QStringLiteral("Orders"));
  ProcessEvents();
  // The hint and the enabled state of the actions are brought up to date here by an explicit call,
  // so the test does not rely on when the program next does it.
  F->UpdateActions();
  ASSERT_TRUE(F->FocusedFileName().endsWith(QStringLiteral("src/Orders.pas"))) << F->FocusedFileName().toStdString();
  EXPECT_TRUE(F->actOpenInIDE->Hint().startsWith(QStringLiteral("@Open in IDE|File to open:\n")));
  EXPECT_TRUE(F->actOpenInIDE->isEnabled());
  F->actOpenInIDE->trigger();
  // The size is checked with an assertion because the entry is read right after.
  ASSERT_EQ(services->Opened.size(), 1);
  EXPECT_EQ(services->Opened[0], F->FocusedFileName());

  // The matrix: Ctrl+click explores, Ctrl+Shift+click opens the unit of the current row.
  F->SetDetailsView(dvCycleDSM);
  ASSERT_EQ(F->FCycleGrid->RowCount(), 3);
  F->FCycleGrid->SetCurrentCell(1, 1);
  // The name is kept before the clicks, since exploring a unit changes what the frame shows.
  const QString rowUnit = F->FCycleGrid->SelectedNode()->Name();
  // The handler is called with the modifiers directly, so no mouse position has to be worked out.
  // Both keys together open the file instead of exploring the unit.
  F->CycleGridClick(Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(services->Opened.size(), 2);
  EXPECT_TRUE(services->Opened[1].endsWith(rowUnit + QStringLiteral(".pas")));
  // A plain click opens nothing: the count stays at 2.
  F->CycleGridClick(Qt::NoModifier);
  EXPECT_EQ(services->Opened.size(), 2);
  F->CycleGridClick(Qt::ControlModifier);
  EXPECT_EQ(F->NavigationStack().Last(), rowUnit);
  // The file name follows the keyboard focus. With the matrix focused it comes from the matrix's
  // current row and no longer from the module list.
  F->FCycleGrid->setFocus();
  ProcessEvents();
  EXPECT_TRUE(F->FocusedFileName().endsWith(rowUnit + QStringLiteral(".pas")));

  // Nothing focused that names a file.
  F->tabDetails->setFocus();
  ProcessEvents();
  F->UpdateActions();
  EXPECT_EQ(F->actOpenInIDE->Hint(), QStringLiteral("@Open in IDE|No file selected"));
  EXPECT_FALSE(F->actOpenInIDE->isEnabled());
}

TEST_F(DepgrafFrame, PopupMenuShowsTheItemsOfThePlaceItOpenedOver) {
  // A small menu with each kind of item: plain actions and two submenus. CustomizePopupMenu works
  // on whatever menu it is given.
  QMenu menu;
  menu.addAction(F->actBackward);
  menu.addAction(F->actSortName);
  QMenu* show = menu.addMenu(QStringLiteral("&Show"));
  show->addAction(F->actShowUnits);
  QMenu* view = menu.addMenu(QStringLiteral("View"));
  view->addAction(F->actFullExpand);
  view->addAction(F->actViewList);
  menu.addAction(F->actNew);
  // Over the tree the menu offers going back and expanding; over the module list it offers
  // sorting, the filters and the list view. Over neither, only the items that suit every place
  // remain, here New.
  struct {
    bool OverTree, OverModules;
    bool Back, Sort, Show, View, FullExpand, List, New;
  } const cases[] = {
      {true, false, true, false, false, true, true, false, true},
      {false, true, false, true, true, true, false, true, true},
      {false, false, false, false, false, false, false, false, true},
  };
  for (const auto& c : cases) {
    F->CustomizePopupMenu(&menu, c.OverTree, c.OverModules);
    EXPECT_EQ(F->actBackward->isVisible(), c.Back);
    EXPECT_EQ(F->actSortName->isVisible(), c.Sort);
    EXPECT_EQ(show->menuAction()->isVisible(), c.Show);
    EXPECT_EQ(view->menuAction()->isVisible(), c.View);
    // When the View submenu itself is hidden its items cannot be reached, so their own state is
    // left unchecked.
    if (c.View) {
      EXPECT_EQ(F->actFullExpand->isVisible(), c.FullExpand);
      EXPECT_EQ(F->actViewList->isVisible(), c.List);
    }
    EXPECT_EQ(F->actNew->isVisible(), c.New);
  }
}

TEST_F(DepgrafFrame, CloseQuestionFollowsTheAnswer) {
  test::TempDir dir;
  // Yes closes only if the save succeeds: a dialog cancelled during the save keeps the window
  // open, so the changes are not lost. No closes without saving, and Cancel stays.
  struct {
    TYesNoCancel Answer;
    bool SaveSucceeds;
    bool Closes;
  } const cases[] = {
      {TYesNoCancel::Yes, true, true},
      {TYesNoCancel::Yes, false, false},
      {TYesNoCancel::No, false, true},
      {TYesNoCancel::Cancel, false, false},
  };
  for (const auto& c : cases) {
    F->SetProjectModified(true);
    F->OnSaveDialog = [&](const QString&, const QString&) {
      return c.SaveSucceeds ? dir.File(QStringLiteral("x.kvdep")) : QString();
    };
    // Lives for one round only. If it stayed subscribed, the next round's question would reach two
    // handlers and the counts would be wrong.
    TSaveAnswer answer(c.Answer);
    EXPECT_EQ(F->CanClose(), c.Closes);
    EXPECT_EQ(answer.Asked, 1);
    EXPECT_EQ(answer.Question, QStringLiteral("Dependency project changed, save changes?"));
    // The first round gives the project a file name. Clearing it makes the next Yes ask for a name
    // again, which the failing save depends on.
    F->SetProjectFileName(QString());
  }
  F->SetProjectModified(false);
  // The answer is set to Cancel so that a question asked by mistake would show at once: CanClose
  // would return false.
  TSaveAnswer answer(TYesNoCancel::Cancel);
  EXPECT_TRUE(F->CanClose());
  EXPECT_EQ(answer.Asked, 0);
}

TEST_F(DepgrafFrame, LDPExportAsksForAFileOnceAndMarksTheProjectModified) {
  test::TempDir dir;
  OpenSample();
  QString proposed;
  F->OnSaveDialog = [&](const QString& Title, const QString& File) {
    EXPECT_EQ(Title, QStringLiteral("LDP Export file"));
    proposed = File;
    return dir.File(QStringLiteral("out.ldp"));
  };
  ASSERT_TRUE(F->LDPExport());
  // The proposal is the project's folder and base name with the extension changed to ldp.
  EXPECT_EQ(proposed, QFileInfo(SampleProject()).absoluteDir().filePath(QStringLiteral("SampleApp.ldp")));
  EXPECT_TRUE(F->ProjectModified());
  // The chosen file becomes part of the project's data, which is why the project counts as
  // modified after the export.
  EXPECT_EQ(F->Analyzer()->ProjectContext()->LDPFile(), dir.File(QStringLiteral("out.ldp")));
  const QByteArray bytes = dir.Read(QStringLiteral("out.ldp"));
  EXPECT_TRUE(bytes.startsWith("<?xml")) << bytes.left(40).toStdString();
  // A second export writes to the same file without asking.
  proposed.clear();
  // Fails the test if it is called at all, since the name remembered in the project has to be used
  // now.
  F->OnSaveDialog = [&](const QString&, const QString&) {
    ADD_FAILURE() << "asked again";
    return QString();
  };
  EXPECT_TRUE(F->LDPExport());
}

TEST_F(DepgrafFrame, UsesReportGoesThroughTheTextOutputDialog) {
  OpenSample();
  // Empties the clipboard first, so that the text found afterwards has to come from this report.
  Clipboard().Clear();
  const bool driven = test::RunModal([&] { F->actUsesReport->trigger(); },
                                     [](QWidget* Dialog) {
                                       auto* form = qobject_cast<TTextDestinationForm*>(Dialog);
                                       // Inside the lambda a failed assertion leaves only the
                                       // lambda, not the test; the checks after the dialog still
                                       // run.
                                       ASSERT_NE(form, nullptr);
                                       form->ClipboardRadio()->click();
                                       form->OKBtn()->click();
                                     });
  EXPECT_TRUE(driven);
  const QStringList lines = Clipboard().GetText().split(QRegularExpression(QStringLiteral("\\r?\\n")), Qt::SkipEmptyParts);
  // The report lists all 8 units although the default filter shows 6. The two that were not found
  // have no path, so they appear by name, at the end.
  ASSERT_EQ(lines.size(), 8) << Clipboard().GetText().toStdString();
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral("lib/Logging.pas")));
  EXPECT_EQ(lines[6], QStringLiteral("SysUtils"));
  EXPECT_EQ(lines[7], QStringLiteral("Windows"));
  // Cancelled: nothing written.
  Clipboard().Clear();
  // Cancelling has to leave the clipboard empty, which is why it was cleared again just before.
  test::RunModal([&] { F->actCyclesReport->trigger(); },
                 [](QWidget* Dialog) { qobject_cast<TTextDestinationForm*>(Dialog)->CancelBtn()->click(); });
  EXPECT_FALSE(Clipboard().HasText());
}

TEST(DepgrafNullServices, PresetsTheNewestInstalledIDE) {
  TProjectContext context;
  // Starts from a version that differs from the one expected at the end, so both "unchanged" and
  // "changed" can be seen.
  context.CompilerContext()->SetCompilerVersion(dcmpDelphi10_4Win32);
  TINullAnalyzerServices services;
  services.PresetNewProject(&context);  // no IDE in the test's registry: unchanged
  EXPECT_EQ(context.CompilerContext()->CompilerVersion(), dcmpDelphi10_4Win32);
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  {
    // The second argument creates the key if it is absent. The newer version, 22.0, is created
    // before 19.0, so the expected result cannot come from simply taking the key that was added
    // last.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Embarcadero\\BDS\\22.0"), true));
    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Embarcadero\\BDS\\19.0"), true));
  }
  services.PresetNewProject(&context);
  EXPECT_EQ(context.CompilerContext()->CompilerVersion(), dcmpDelphi11Win32);
  reg.CloseKey();
  // The keys are removed again so that tests running later in this process find no IDE installed.
  reg.DeleteKey(QStringLiteral("Software\\Embarcadero\\BDS\\22.0"));
  reg.DeleteKey(QStringLiteral("Software\\Embarcadero\\BDS\\19.0"));
}

// --- the busy guard -------------------------------------------------------------------------------

// A project of a chain of units: Root uses U1, U1 uses U2, ...: the scan reports progress
// several times.
QString WriteChainProject(const test::TempDir& Dir, int Count) {
  // Gives Count + 1 source files: the root and the units U1 to UCount. Each one is known only from
  // the uses clause of the one before, so the scan has to read them in sequence.
  QByteArray root = "program Root;\r\nuses U1;\r\nbegin\r\nend.\r\n";
  Dir.Write(QStringLiteral("Root.dpr"), root);
  for (int i = 1; i <= Count; ++i) {
    QByteArray unit = "unit U" + QByteArray::number(i) + ";\r\ninterface\r\n";
    // The last unit uses nothing, which ends the chain without a unit that cannot be found.
    if (i < Count) unit += "uses U" + QByteArray::number(i + 1) + ";\r\n";
    unit += "implementation\r\nend.\r\n";
    Dir.Write(QStringLiteral("U%1.pas").arg(i), unit);
  }
  const QString project = QStringLiteral("[Project]\r\nRootFile=%1\r\n").arg(Dir.File(QStringLiteral("Root.dpr")));
  return Dir.Write(QStringLiteral("chain.kvdep"), project.toUtf8());
}

TEST_F(DepgrafFrame, CloseRequestedDuringAScanAbortsItAndClosesAfterwards) {
  test::TempDir dir;
  const QString project = WriteChainProject(dir, 40);
  FWindow->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));
  F->Reopen(project);
  // An unmodified project raises no save question, so the only reason left to refuse the close is
  // the running scan.
  F->SetProjectModified(false);
  bool posted = false;
  bool closedDuringScan = false;
  int unitsRead = 0;
  // The analyzer asks the bus for each file's unsaved text; a handler posts a close request,
  // which the progress handler delivers while the scan is on the stack.
  const int id = TProvideCodeMessage::Subscribe([&](TObject*, TMessageBase&) {
    ++unitsRead;
    // Only the first file read posts a request; otherwise each further file would ask again and
    // the count of requests would mean nothing.
    if (!posted) {
      posted = true;
      // Queued, so the window is not closed from inside this handler but when the frame next
      // processes events.
      QMetaObject::invokeMethod(FWindow.get(), [&] { FWindow->close(); }, Qt::QueuedConnection);
    }
    // Looked at on each file read: if the window is gone while the scan still reads files, the
    // close was not held back.
    if (!FWindow->isVisible()) closedDuringScan = true;
  });
  // Runs the scan to its end before returning, so the checks below see the state right after it.
  F->actAnalyze->trigger();
  // The handler refers to local variables, so it has to be removed before the test returns.
  TProvideCodeMessage::Unsubscribe(id, true);
  EXPECT_TRUE(posted);
  EXPECT_GE(FWindow->CloseRequests, 1);
  EXPECT_FALSE(closedDuringScan);
  // Aborted: not every unit of the chain was read.
  EXPECT_LT(unitsRead, 41);
  EXPECT_FALSE(F->IsBusy());
  // The scan is over but the window is still there: the close is carried out from the event loop,
  // which runs in the next step.
  EXPECT_TRUE(FWindow->isVisible());
  ProcessEvents();
  EXPECT_FALSE(FWindow->isVisible());
  // The first request is refused during the scan and the second, made after it, goes through.
  EXPECT_EQ(FWindow->CloseRequests, 2);
}

TEST_F(DepgrafFrame, NewProjectAskedForDuringAScanWaitsForItsEnd) {
  test::TempDir dir;
  const QString project = WriteChainProject(dir, 40);
  F->Reopen(project);
  bool requested = false;
  bool resetDuringScan = false;
  const int id = TProvideCodeMessage::Subscribe([&](TObject*, TMessageBase&) {
    if (!requested) {
      requested = true;
      // Called with the scan still on the stack. Clearing the analyzer's data now would pull it
      // away from under the scan, so the request has to be put off.
      F->NewProject(false);
      // The root file still being set shows that the reset has not happened yet.
      resetDuringScan = F->Analyzer()->ProjectContext()->RootFile().isEmpty();
    }
  });
  F->actAnalyze->trigger();
  TProvideCodeMessage::Unsubscribe(id, true);
  EXPECT_TRUE(requested);
  EXPECT_FALSE(resetDuringScan);
  // No events are processed in between: the request that was put off has been carried out by the
  // time the trigger returns.
  EXPECT_TRUE(F->Analyzer()->ProjectContext()->RootFile().isEmpty());
  EXPECT_TRUE(F->ProjectFileName().isEmpty());
  EXPECT_EQ(F->Analyzer()->UnitCount(), 0);
}

TEST_F(DepgrafFrame, ReopenAskedForDuringAScanRunsAfterItWithTheProjectActionsDisabledMeanwhile) {
  test::TempDir dir;
  const QString project = WriteChainProject(dir, 40);
  F->Reopen(project);
  bool requested = false;
  // Starts as true, so the check below fails if the handler never runs.
  bool actionsEnabled = true;
  const int id = TProvideCodeMessage::Subscribe([&](TObject*, TMessageBase&) {
    if (requested) return;
    requested = true;
    // The three stand for the actions that would replace, write or read the project. One of them
    // still enabled is enough to fail.
    actionsEnabled = F->actNew->isEnabled() || F->actSave->isEnabled() || F->actUsesReport->isEnabled();
    EXPECT_TRUE(F->actAbort->isEnabled());
    F->Reopen(SampleProject());
    // The old project is still the current one right after the call, so the reopening was only
    // noted.
    EXPECT_EQ(F->ProjectFileName(), project);
  });
  F->actAnalyze->trigger();
  TProvideCodeMessage::Unsubscribe(id, true);
  EXPECT_TRUE(requested);
  EXPECT_FALSE(actionsEnabled);
  EXPECT_EQ(F->ProjectFileName(), SampleProject());
  // The end of the scan has to reverse both changes: project actions enabled again, Abort
  // disabled.
  EXPECT_TRUE(F->actNew->isEnabled());
  EXPECT_FALSE(F->actAbort->isEnabled());
}

TEST_F(DepgrafFrame, InitSettingsAskedForDuringAScanRunsAfterIt) {
  test::TempDir dir;
  const QString project = WriteChainProject(dir, 40);
  auto services = std::make_shared<TRecordingServices>();
  F->SetServices(services);
  F->Reopen(project);
  bool requested = false;
  bool resetDuringScan = false;
  // Starts at -1, a value the counter cannot have, so that 0 means the handler ran and the host
  // had not been asked.
  int presetsDuringScan = -1;
  const int id = TProvideCodeMessage::Subscribe([&](TObject*, TMessageBase&) {
    if (requested) return;
    requested = true;
    F->InitSettings();
    resetDuringScan = F->Analyzer()->ProjectContext()->RootFile().isEmpty();
    presetsDuringScan = services->Presets;
  });
  F->actAnalyze->trigger();
  TProvideCodeMessage::Unsubscribe(id, true);
  EXPECT_TRUE(requested);
  EXPECT_FALSE(resetDuringScan);
  EXPECT_EQ(presetsDuringScan, 0);
  // After the scan: a new project, preset by the host.
  EXPECT_EQ(services->Presets, 1);
  EXPECT_TRUE(F->SettingsLoaded());
  EXPECT_TRUE(F->ProjectFileName().isEmpty());
  EXPECT_TRUE(F->Analyzer()->ProjectContext()->RootFile().isEmpty());
  EXPECT_EQ(F->Analyzer()->ProjectContext()->DefaultNamespace(), QStringLiteral("Preset"));
}

TEST_F(DepgrafFrame, TheIDEStyleColoursTheSplitterAndItsPanesAgainOnEveryChange) {
  // The window made by SetUp was built under the default style. It is replaced so that the frame
  // is created with the IDE style already in force.
  FWindow.reset();
  TKyxStyle::SetCurrentStyle(IDEStyleServices());
  FWindow = std::make_unique<THostWindow>();
  F = FWindow->Frame;
  const QColor face = ColorToQColor(TKyxStyle::GetStyleColor(scButtonNormal));
  const QList<QWidget*> painted{F->splMain, F->splMain->widget(0), F->splMain->widget(1)};
  for (QWidget* w : painted) {
    EXPECT_EQ(w->palette().color(QPalette::Window), face);
    EXPECT_TRUE(w->autoFillBackground());
    QPalette palette = w->palette();
    // Spoils the colour on purpose: afterwards only a fresh application of the style can bring the
    // expected one back.
    palette.setColor(QPalette::Window, Qt::red);
    w->setPalette(palette);
  }
  TKyxStyle::StyleChanged();
  for (QWidget* w : painted) EXPECT_EQ(w->palette().color(QPalette::Window), face);
  // The window goes first, so no frame is left to follow the change when the style is cleared. The
  // style is shared by the whole program, and later tests expect none to be set.
  FWindow.reset();
  TKyxStyle::SetCurrentStyle(nullptr);
}

TEST_F(DepgrafFrame, AScreenChangeResizesTheToolBarsButtonsToTheImages) {
  FWindow.reset();
  // The image lists have to exist before the frame is built, because the tool bars are expected to
  // have their images right after creation.
  TJarnexImagesDM images;
  FWindow = std::make_unique<THostWindow>();
  F = FWindow->Frame;
  const QList<TToolBar*> bars{F->tlbMain, F->tlbModules, F->tlbTreeMode};
  for (TToolBar* bar : bars) {
    ASSERT_NE(bar->Images(), nullptr);
    // Any size other than the expected one will do; it shows that the event really sets the
    // buttons and that they were not right already.
    bar->SetButtonWidth(40);
    bar->SetButtonHeight(40);
  }
  QEvent screenChange(QEvent::ScreenChangeInternal);
  // sendEvent delivers at once, so the sizes can be checked without processing events.
  QApplication::sendEvent(F, &screenChange);
  for (TToolBar* bar : bars) {
    EXPECT_EQ(bar->ButtonWidth(), 23) << bar->Name().toStdString();
    EXPECT_EQ(bar->ButtonHeight(), 22) << bar->Name().toStdString();
  }
  // The frame's tool bars use the images, and the local images object is destroyed when the test
  // returns, before the fixture. The window therefore has to go first.
  FWindow.reset();
}

}  // namespace
}  // namespace kyx
