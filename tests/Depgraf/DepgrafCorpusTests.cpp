// The Depgraf window over a large real project: the Free Pascal compiler. Its reports and its
// LDI export are the ones the command-line reporter writes for the same project file.
#include "Depgraf.Form.h"
#include "support/BuildPaths.h"
#include "Depgraf.Startup.h"

#include "Controls/ComCtrlsEx.h"
#include "Controls/Txtdsfrm.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Windows/Registry.h"
#include "UnitDepsWidgets/Kyx.Depgraf.Frame.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/gui/GuiTestSupport.h"
#include "../UnitDeps/UnitDepsTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <memory>

namespace kyx {
namespace {

QStringList TextLines(const QByteArray& Bytes) {
  return QString::fromUtf8(Bytes).split(QRegularExpression(QStringLiteral("\\r?\\n")), Qt::SkipEmptyParts);
}

// Chooses FileName in the open file dialog Files and accepts it.
void ChooseFile(QFileDialog* Files, const QString& FileName) {
  // Typed into the name box, as a user does.
  auto* name = Files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  name->setText(FileName);
  QTest::keyClick(name, Qt::Key_Return);
  EXPECT_FALSE(Files->isVisible()) << FileName.toStdString();
}

// What Qvt_UDA writes for Project as ReportType (to "<ReportType>.out" in Dir).
QByteArray QvtUdaOutput(const test::TempDir& Dir, const QString& Project, const QString& ReportType) {
  const QString out = Dir.File(ReportType.mid(1) + QStringLiteral(".out"));
  const test::TProgramOutput run = test::RunProgramIn(Dir, QString::fromUtf8(test::paths::QvtUdaExe), {Project, ReportType, out});
  EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
  QFile file(out);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << out.toStdString();
  return file.readAll();
}

TEST(CorpusDepgrafWindow, CompilerProjectAnalysedExploredReportedAndExported) {
  test::TempDir dir;
  TProjectContext context;
  if (!test::SetUpFpcCompiler(context)) GTEST_SKIP() << "fpc-source-3.2.2 is not installed";
  const QString project = dir.File(QStringLiteral("pp.kvdep"));
  context.SaveToFile(project);
  ASSERT_TRUE(QFileInfo(project).isFile());

  TRegistry().DeleteKey(TDepgrafFrame::RegistryRootKey());
  auto app = std::make_unique<TDepgrafApplication>();
  TDepgrafForm* form = app->MainForm();
  TDepgrafFrame* frame = form->Frame();
  // The first start's options dialog of a new project is dismissed.
  test::RunModal(
      [&] {
        form->show();
        for (int i = 0; i < 50 && !QApplication::activeModalWidget(); ++i) QTest::qWait(20);
      },
      [](QWidget* Dialog) { QMetaObject::invokeMethod(Dialog, "reject"); });

  // Opening analyses the project.
  frame->Reopen(project);
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame->Analyzer()->UnitCount() > 0 && !frame->IsBusy(); }, 600000));
  EXPECT_EQ(QFileInfo(frame->ProjectFileName()).canonicalFilePath(), QFileInfo(project).canonicalFilePath());
  const size_t allShown = frame->FilteredModules().size();
  ASSERT_GT(allShown, 100u);

  // The cyclic filter: only units in cycles, symdef among them.
  frame->actShowCycles->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(frame->FilterCycles());
  EXPECT_LT(frame->FilteredModules().size(), allShown);
  bool symdefShown = false;
  for (const TDependencyModule* module : frame->FilteredModules()) {
    EXPECT_TRUE(module->IsCyclic()) << module->ModuleIdent().toStdString();
    symdefShown = symdefShown || module->ModuleIdent() == QStringLiteral("symdef");
  }
  EXPECT_TRUE(symdefShown);

  frame->lvModules->View()->setFocus();
  frame->ExploreUnit(QStringLiteral("symdef"));
  QApplication::processEvents();
  ASSERT_NE(frame->CurrentModule(), nullptr);
  EXPECT_EQ(frame->CurrentModule()->ModuleIdent(), QStringLiteral("symdef"));
  const char* const names[] = {"Uses", "UsedBy", "Cycles", "CyclesDSM", "Errors"};
  for (int tab = 0; tab < 5; ++tab) {
    frame->tabDetails->setCurrentIndex(tab);
    QApplication::processEvents();
    test::SaveScreenshot(form, QStringLiteral("TDepgrafForm-Compiler-") + QString::fromLatin1(names[tab]));
  }
  frame->tabDetails->setCurrentIndex(0);

  // The uses report to a file through the text output dialog and its file dialog.
  const QString usesFile = dir.File(QStringLiteral("uses-report.txt"));
  const bool driven = test::RunModal([&] { frame->actUsesReport->trigger(); },
                                     [&](QWidget* Dialog) {
                                       auto* destination = qobject_cast<TTextDestinationForm*>(Dialog);
                                       ASSERT_NE(destination, nullptr);
                                       destination->FileRadio()->click();
                                       test::RunModal([&] { destination->OKBtn()->click(); },
                                                      [&](QWidget* FileDialog) {
                                                        auto* files = qobject_cast<QFileDialog*>(FileDialog);
                                                        ASSERT_NE(files, nullptr);
                                                        ChooseFile(files, usesFile);
                                                      });
                                     });
  EXPECT_TRUE(driven);
  QFile written(usesFile);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << usesFile.toStdString();
  const QStringList reportLines = TextLines(written.readAll());
  EXPECT_GT(reportLines.size(), 100);
  EXPECT_EQ(reportLines, TextLines(QvtUdaOutput(dir, project, QStringLiteral("-uses"))));

  // The LDI export without a stored file: the save dialog proposes the root's folder and
  // "pp.ldp"; the chosen file becomes the project's, which is then modified.
  EXPECT_TRUE(frame->Analyzer()->ProjectContext()->LDPFile().isEmpty());
  EXPECT_FALSE(frame->ProjectModified());
  frame->OnSaveDialog = nullptr;
  const QString ldpFile = dir.File(QStringLiteral("export/pp.ldp"));
  QDir(dir.Path()).mkpath(QStringLiteral("export"));
  bool exported = false;
  test::RunModal([&] { exported = frame->LDPExport(); },
                 [&](QWidget* Dialog) {
                   auto* files = qobject_cast<QFileDialog*>(Dialog);
                   ASSERT_NE(files, nullptr);
                   EXPECT_EQ(files->windowTitle(), QStringLiteral("LDP Export file"));
                   EXPECT_EQ(QDir(files->directory()).canonicalPath(), QDir(test::FpcCompiler).canonicalPath());
                   ASSERT_EQ(files->selectedFiles().size(), 1);
                   EXPECT_EQ(QFileInfo(files->selectedFiles()[0]).fileName(), QStringLiteral("pp.ldp"));
                   ChooseFile(files, ldpFile);
                 });
  EXPECT_TRUE(exported);
  EXPECT_TRUE(frame->ProjectModified());
  EXPECT_EQ(frame->Analyzer()->ProjectContext()->LDPFile(), ldpFile);
  QFile ldp(ldpFile);
  ASSERT_TRUE(ldp.open(QIODevice::ReadOnly)) << ldpFile.toStdString();
  const QByteArray ldpBytes = ldp.readAll();
  EXPECT_GT(ldpBytes.size(), 1000);
  EXPECT_TRUE(ldpBytes == QvtUdaOutput(dir, project, QStringLiteral("-ldp")));

  // Closed without the question.
  frame->SetProjectModified(false);
  app.reset();
}

}  // namespace
}  // namespace kyx
