// The import dialog offscreen: its properties, both file dialogs, the checks of OK, Execute.
#include "AssemblyImportSupport.h"
#include "support/gui/GuiTestSupport.h"

#include "IDEExplorer/AssemblyImport/AssemblyImportFrm.h"
#include "IDEExplorer/AssemblyImport/DotNetVersions.h"
#include "World/AppExceptions.h"
#include "World/Kyx.Exceptions.h"
#include "World/PropInfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace kyx {
namespace {

using test::RunModal;
using test::TempDir;

// Create returns a bare pointer; the unique_ptr takes the form over and deletes it when the test
// ends.
std::unique_ptr<TAssemblyImportForm> NewForm() {
  return std::unique_ptr<TAssemblyImportForm>(TBaseForm::Create<TAssemblyImportForm>());
}

// Answers the file dialog that Browse opens with FileName.
void AnswerFileDialog(QWidget* Dialog, const QString& FileName) {
  // ASSERT_ leaves only this helper and not the test that called it, so a dialog of another kind
  // is recorded as a failure while the caller runs on.
  auto* FileDialog = qobject_cast<QFileDialog*>(Dialog);
  ASSERT_NE(FileDialog, nullptr);
  // Typed into the name box, as a user does.
  auto* NameEdit = FileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  // fileNameEdit is the name box inside Qt's own file dialog. A native dialog has no such child,
  // so this works only while the form's dialogs are not native.
  ASSERT_NE(NameEdit, nullptr);
  NameEdit->setText(FileName);
  QTest::keyClick(NameEdit, Qt::Key_Return);
}

// The framework list is shared by the process and read from the registry, so the root is cleared
// on both sides of a test: before it, for a start without frameworks, and after it, so that no
// later test reads a temporary folder that is gone.
struct AssemblyImportForm : ::testing::Test {
  void SetUp() override { test::SetFrameworkInstallRoot({}); }
  void TearDown() override { test::SetFrameworkInstallRoot({}); }
};

TEST_F(AssemblyImportForm, ControlsAndDefaults) {
  auto Form = NewForm();
  EXPECT_EQ(Form->windowTitle(), "Extract Class definitions from Assembly");
  EXPECT_TRUE(Form->AssemblyEdit()->isReadOnly());
  EXPECT_TRUE(Form->SourceEdit()->isReadOnly());
  // Both versions are listed although SetUp left no framework installed: the entries do not depend
  // on the registry.
  EXPECT_EQ(Form->FrameworkCombo()->count(), 2);
  EXPECT_EQ(Form->FrameworkCombo()->itemText(0), ".NET Framework version 1.1");
  EXPECT_EQ(Form->FrameworkCombo()->itemText(1), ".NET Framework version 2.0");
  EXPECT_EQ(Form->LanguageCombo()->count(), 1);
  EXPECT_EQ(Form->LanguageCombo()->itemText(0), SourceLanguageName(lanPascal));
  EXPECT_EQ(Form->Language(), lanPascal);
  EXPECT_EQ(Form->AssemblyDialog()->windowTitle(), "Assembly File to Import");
  EXPECT_EQ(Form->SourceDialog()->windowTitle(), "Select Source File Name");
  EXPECT_EQ(Form->SourceDialog()->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(Form->AssemblyDialog()->fileMode(), QFileDialog::ExistingFile);
  test::SaveScreenshot(Form.get(), QStringLiteral("TAssemblyImportForm-empty"));
}

TEST_F(AssemblyImportForm, FrameworkVersionIsClamped) {
  auto Form = NewForm();
  // Versions are held within 1 and 2: 4 and 3 read as 2, 0 and -3 as 1. The combo index is the
  // version less one, so version 2 sits at index 1.
  const struct {
    int Value, Read;
  } Cases[] = {{1, 1}, {2, 2}, {4, 2}, {0, 1}, {-3, 1}, {3, 2}};
  for (const auto& C : Cases) {
    Form->SetFrameworkVersion(C.Value);
    EXPECT_EQ(Form->FrameworkVersion(), C.Read) << C.Value;
    EXPECT_EQ(Form->FrameworkCombo()->currentIndex(), C.Read - 1) << C.Value;
  }
  // By the rule of the loop, index -1 would mean version 0; no selection reads as version 1
  // instead.
  Form->FrameworkCombo()->setCurrentIndex(-1);
  EXPECT_EQ(Form->FrameworkVersion(), 1);
}

TEST_F(AssemblyImportForm, SourceFileSetsPascalAndItsFilter) {
  auto Form = NewForm();
  // Starts from the undefined language, whose filter is "All Files (*)", so that the change made
  // by SetSourceFile shows in the language, the published property and the filter alike.
  Form->SetLanguage(lanUndefined);
  EXPECT_EQ(Form->Language(), lanUndefined);
  EXPECT_EQ(Form->SourceDialog()->selectedNameFilter(), "All Files (*)");
  QString Published;
  ASSERT_TRUE(GetPropValue(Form.get(), QStringLiteral("Language"), Published));
  EXPECT_EQ(Published, "lanUndefined");
  Form->SetSourceFile(QStringLiteral("/tmp/Unit1.pas"));
  EXPECT_EQ(Form->Language(), lanPascal);
  ASSERT_TRUE(GetPropValue(Form.get(), QStringLiteral("Language"), Published));
  EXPECT_EQ(Published, "lanPascal");
  EXPECT_EQ(Form->SourceDialog()->selectedNameFilter(), "Pascal Source Files (*.pas)");
}

TEST_F(AssemblyImportForm, BrowsingForTheTargetAddsPas) {
  TempDir Dir;
  auto Form = NewForm();
  Form->SetSourceFile(Dir.File(QStringLiteral("Old.pas")));
  // A name without an extension gets ".pas", while one that has its own, such as "Unit2.inc", is
  // kept.
  const struct {
    const char* Typed;
    const char* Expected;
  } Cases[] = {{"Unit1", "Unit1.pas"}, {"Unit2.inc", "Unit2.inc"}};
  for (const auto& C : Cases) {
    // In the second round the target is the Unit1.pas of the first. It still lies in Dir, so the
    // start folder checked inside the dialog is the same.
    EXPECT_TRUE(RunModal([&] { Form->BrowseSource(); },
                         [&](QWidget* D) {
                           // The dialog starts in the folder of the current target.
                           EXPECT_EQ(Form->SourceDialog()->directory().absolutePath(), Dir.Path());
                           AnswerFileDialog(D, QString::fromLatin1(C.Typed));
                         },
                         QStringLiteral("TAssemblyImportForm-SourceDialog")));
    EXPECT_EQ(Form->SourceFile(), Dir.File(QString::fromLatin1(C.Expected)));
  }
}

TEST_F(AssemblyImportForm, BrowsingForTheAssemblySetsIt) {
  TempDir Dir;
  const QString Assembly = Dir.Write(QStringLiteral("Lib.dll"), "MZ");
  auto Form = NewForm();
  // No framework installed and no assembly: no start folder.
  EXPECT_EQ(Form->AssemblyBrowseFolder(), "");
  // AssemblyBrowseFolder gives no folder yet, so the dialog is pointed at one by hand.
  Form->AssemblyDialog()->setDirectory(Dir.Path());
  EXPECT_TRUE(RunModal([&] { Form->BrowseAssembly(); }, [&](QWidget* D) { AnswerFileDialog(D, Assembly); },
                       QStringLiteral("TAssemblyImportForm-AssemblyDialog")));
  EXPECT_EQ(Form->AssemblyName(), Assembly);
  // The folder taken from the chosen assembly ends in a slash, unlike the framework folders in the
  // next test.
  EXPECT_EQ(Form->AssemblyBrowseFolder(), Dir.Path() + u'/');
  // Nothing detected without frameworks.
  Form->SetFrameworkVersion(2);
  // The same assembly is set again after the version was changed to 2; a folder that belongs to no
  // framework must leave that choice alone.
  Form->SetAssemblyName(Assembly);
  EXPECT_EQ(Form->FrameworkVersion(), 2);
}

TEST_F(AssemblyImportForm, FrameworkFolderOfTheAssemblySelectsTheVersion) {
  TempDir Root;
  // One folder for each of the major versions 1, 2 and 4. The combo has no entry for 4, which the
  // steps below use.
  for (const char* Folder : {"v1.1.4322", "v2.0.50727", "v4.0.30319"})
    QDir(Root.Path()).mkpath(QString::fromLatin1(Folder));
  // Must come before the lookups below: it writes the root and makes the shared list read it
  // again.
  test::SetFrameworkInstallRoot(Root.Path());
  auto Form = NewForm();
  // Browsing starts in the newest folder of the selected version.
  Form->SetFrameworkVersion(2);
  EXPECT_EQ(Form->AssemblyBrowseFolder(), Root.Path() + "/v2.0.50727");
  Form->SetFrameworkVersion(1);
  EXPECT_EQ(Form->AssemblyBrowseFolder(), Root.Path() + "/v1.1.4322");

  // The folder gives major version 4, which the form holds at 2. Version 1 was selected just
  // before, so the change is seen to come from the assembly.
  Form->SetAssemblyName(Root.Path() + "/v4.0.30319/System.dll");
  EXPECT_EQ(Form->FrameworkCombo()->currentText(), ".NET Framework version 2.0");
  // The path goes up and down again with "..", so it matches the version folder only after it has
  // been resolved and not as plain text.
  Form->SetAssemblyName(Root.Path() + "/v1.1.4322/../v1.1.4322/mscorlib.dll");
  EXPECT_EQ(Form->FrameworkVersion(), 1);
  // A folder below a version folder is no match.
  Form->SetAssemblyName(Root.Path() + "/v2.0.50727/sub/Lib.dll");
  // Had the sub folder counted as part of v2.0.50727, this would read 2; the 1 of the step before
  // stays.
  EXPECT_EQ(Form->FrameworkVersion(), 1);
}

// Each accept() gets one step further: no assembly, an assembly that does not exist, an existing
// one without a target, and then both. A refused OK reports through the application's exception
// handler and leaves the form open.
TEST_F(AssemblyImportForm, OkChecksAssemblyAndTarget) {
  TempDir Dir;
  auto Form = NewForm();
  QStringList Reported;
  // The handler keeps a reference to the local Reported, so the previous one has to be put back
  // before this test returns.
  const TExceptionEvent Previous =
      SetApplicationExceptionHandler([&](const std::exception& E) { Reported << QString::fromUtf8(E.what()); });
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  Form->accept();
  EXPECT_TRUE(Form->isVisible());
  Form->SetAssemblyName(Dir.File(QStringLiteral("Missing.dll")));
  Form->accept();
  EXPECT_TRUE(Form->isVisible());
  // Two bytes of content are enough here: OK asks for an existing file and accepts this one.
  Form->SetAssemblyName(Dir.Write(QStringLiteral("Lib.dll"), "MZ"));
  Form->accept();
  EXPECT_TRUE(Form->isVisible());
  test::SaveScreenshot(Form.get(), QStringLiteral("TAssemblyImportForm-noTarget"));
  // The target does not exist yet, and OK accepts it all the same, since the import is what
  // creates it.
  Form->SetSourceFile(Dir.File(QStringLiteral("Lib.pas")));
  Form->accept();
  EXPECT_FALSE(Form->isVisible());
  EXPECT_EQ(Form->result(), QDialog::Accepted);
  SetApplicationExceptionHandler(Previous);
  // Three entries for four calls: a missing file gives the same message as no file, and the last
  // accept() reports nothing.
  EXPECT_EQ(Reported, (QStringList{"No assembly file selected", "No assembly file selected",
                                   "No target source file selected"}));
}

// Members are built in the order they are declared, so ImporterDir has to stand before Guard,
// which takes its path. They go in reverse order, so the environment variable is restored before
// the folder goes.
struct AssemblyImportExecute : AssemblyImportForm {
  TempDir ImporterDir;
  TempDir Work;
  test::TImporterDirGuard Guard{ImporterDir.Path()};
  TAssemblyImportOptions Options;
  void SetUp() override {
    AssemblyImportForm::SetUp();
    // Only the importer of version 2 is written. Options ask for version 2 to match, and the error
    // test below relies on version 1 having none.
    test::WriteRecordingImporter(ImporterDir, QStringLiteral("KvAssemblyImporter2.exe"));
    Options.SetAssemblyName(Work.Write(QStringLiteral("Lib.dll"), "MZ"));
    Options.SetSourceFile(Work.File(QStringLiteral("Lib.pas")));
    Options.SetFrameworkVersion(2);
    Options.SetAsPascal(true);
  }
};

TEST_F(AssemblyImportExecute, OkCopiesBackAndImports) {
  bool Result = false;
  EXPECT_TRUE(RunModal([&] { Result = TAssemblyImportForm::Execute(&Options); },
                       [&](QWidget* D) {
                         auto* Form = qobject_cast<TAssemblyImportForm*>(D);
                         ASSERT_NE(Form, nullptr);
                         EXPECT_EQ(Form->AssemblyName(), Options.AssemblyName());
                         EXPECT_EQ(Form->SourceFile(), Options.SourceFile());
                         EXPECT_EQ(Form->FrameworkVersion(), 2);
                         EXPECT_TRUE(Form->PublicClassesOnly());
                         // Changed in the dialog only. Options has to receive it on OK, and the
                         // importer has to be run with the new value.
                         Form->PublicClassesBox()->setChecked(false);
                         Form->accept();
                       },
                       QStringLiteral("TAssemblyImportForm-filled")));
  EXPECT_TRUE(Result);
  EXPECT_FALSE(Options.PublicClassesOnly());
  // The cleared box leaves out "-publicclasses", so "-pascal" is the one switch after the two
  // paths.
  EXPECT_EQ(test::RecordedArguments(ImporterDir),
            (QStringList{Options.AssemblyName(), Options.SourceFile(), "-pascal"}));
  EXPECT_TRUE(QFile::exists(Options.SourceFile()));
}

TEST_F(AssemblyImportExecute, CancelAndEscapeRunNothing) {
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "Cancel");
    // Starts as true so that the false checked below must come from Execute.
    bool Result = true;
    EXPECT_TRUE(RunModal([&] { Result = TAssemblyImportForm::Execute(&Options); },
                         [&](QWidget* D) {
                           auto* Form = qobject_cast<TAssemblyImportForm*>(D);
                           ASSERT_NE(Form, nullptr);
                           // A change that has to be thrown away: Options still says true after
                           // both ways out.
                           Form->PublicClassesBox()->setChecked(false);
                           if (!escape) {
                             Form->reject();
                             return;
                           }
                           QWidget* focus = QApplication::focusWidget();
                           // A real key press goes to the widget with the focus and climbs to the
                           // dialog from there. Without a focused widget in this form, the key is
                           // sent to the form itself.
                           QTest::keyClick(focus && focus->window() == Form ? focus : Form, Qt::Key_Escape);
                           EXPECT_FALSE(Form->isVisible());
                         }));
    EXPECT_FALSE(Result);
    EXPECT_TRUE(Options.PublicClassesOnly());
    // No args.txt was written, which shows that the importer did not run.
    EXPECT_TRUE(test::RecordedArguments(ImporterDir).isEmpty());
  }
}

TEST_F(AssemblyImportExecute, ImportErrorReachesTheCallerAfterTheDialog) {
  Options.SetFrameworkVersion(1);  // no importer of version 1 in the folder
  QString Message;
  // OK itself succeeds, as assembly and target are both set. The import starts after the dialog
  // has closed, and its exception passes through Execute to the code that called it.
  RunModal(
      [&] {
        try {
          TAssemblyImportForm::Execute(&Options);
        } catch (const EKyxException& E) {
          Message = E.Message();
        }
      },
      [](QWidget* D) { qobject_cast<QDialog*>(D)->accept(); });
  // The path of the importer that was looked for follows the line break, so only the start is
  // compared.
  EXPECT_TRUE(Message.startsWith("Unable to locate .NET Assembly importer:\r\n")) << Message.toStdString();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace kyx
