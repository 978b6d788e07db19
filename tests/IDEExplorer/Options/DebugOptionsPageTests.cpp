// The "Kyx Debugging" option page: the two log switches under the debug key, the log folder
// link and the tools link.
#include "Common/CodeSiteInit.h"
#include "Common/JarnexLog.h"
#include "Common/RegUtils.h"
#include "IDEExplorer/Options/Kyx.Debug.Options.Frame.h"
#include "IDEExplorer/Options/OptionsDialogTestSupport.h"
#include "Options/Kyx.Options.Form.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/Dialogs.h"
#include "Platform/Windows/Registry.h"
#include "support/ShellOpenRecorder.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <memory>
#include <optional>

namespace kyx {
namespace {

// Runs the debug option page against the registry, where its two log switches are kept under the
// debug key. A test writes switches with WriteSwitch, builds the page with CreatePage, works its
// boxes, applies and reads the result back with StoredSwitch. Values must be written before
// CreatePage, because that call also loads them. The page depends on the log destination as well:
// its folder label is built from it, so SetUp starts logging before a page exists. The last test
// takes the same page through the options dialog and its OK.
class DebugOptionsPage : public ::testing::Test {
protected:
  // Deleting the key makes both switches missing, so a test that writes nothing sees the page's
  // own defaults. The table test also calls this by hand between its rows.
  void SetUp() override {
    TRegistry reg;
    reg.DeleteKey(TDebugOptions::RegKeyName());
    InitCodeSiteLogging();
  }
  // Undoes the setup in reverse: the page goes while the log destination it was built with still
  // exists.
  void TearDown() override {
    Page.reset();
    FinalizeCodeSiteLogging();
  }
  // The page has no parent widget, so the unique_ptr owns it, and a second call deletes the page
  // before. LoadSettings comes after Initialize and reads the registry as it is at this moment.
  void CreatePage() {
    Page.reset(TBaseFrame::Create<TKyxDebugOptionsFrame>());
    Page->Initialize();
    Page->LoadSettings();
  }
  // The key is created even when Value is empty, which is how a test gets a key that exists
  // without the value in it.
  static void WriteSwitch(const QString& Name, std::optional<int> Value) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(TDebugOptions::RegKeyName(), true));
    if (Value) reg.WriteInteger(Name, *Value);
  }
  // The stored switch: its integer, or nothing when the value is missing.
  static std::optional<int> StoredSwitch(const QString& Name) {
    TRegistry reg;
    // A missing key and a missing value both come back as nullopt, so a comparison with 0 fails if
    // apply wrote nothing.
    if (!reg.OpenKeyReadOnly(TDebugOptions::RegKeyName()) || !reg.ValueExists(Name)) return std::nullopt;
    // A value of another type is reported here, but does not stop the read that follows.
    EXPECT_EQ(reg.GetDataType(Name), rdInteger) << Name.toStdString();
    return reg.ReadInteger(Name);
  }

  std::unique_ptr<TKyxDebugOptionsFrame> Page;
};

TEST_F(DebugOptionsPage, WithoutTheDebugKeyBothSwitchesAreOffAndApplyWritesBoth) {
  CreatePage();
  EXPECT_FALSE(Page->LogToViewer());
  EXPECT_FALSE(Page->LogToFile());
  EXPECT_FALSE(Page->LogToViewerBox()->isChecked());
  EXPECT_FALSE(Page->LogToFileBox()->isChecked());
  Page->ApplySettings();
  // The optional must hold 0: a switch that is off has to be written out, not left missing.
  EXPECT_EQ(StoredSwitch(CSUseLogViewerValue.toString()), 0);
  EXPECT_EQ(StoredSwitch(CSUseLogFileValue.toString()), 0);
}

TEST_F(DebugOptionsPage, SwitchesLoadToggleAndApply) {
  struct TCase {
    const char* Name;
    std::optional<int> Viewer, File;
    bool ViewerOn, FileOn;
  };
  // Anything but zero counts as on and a missing value as off. The third row loads a missing
  // viewer switch and a file switch of 7 as off and on; after both clicks apply stores 1 and 0, so
  // the 7 is not kept.
  const TCase cases[] = {
      {"both on", 1, 1, true, true},
      {"viewer only", 1, 0, true, false},
      {"file only, viewer missing", std::nullopt, 7, false, true},
      {"key without values", std::nullopt, std::nullopt, false, false},
  };
  for (const TCase& c : cases) {
    // Clears what the row before has applied. Without it the last row would find the viewer switch
    // at 1, stored by the third row, instead of a key without values. The test framework runs
    // SetUp and TearDown around the whole loop too, so starting and finalizing the logging must
    // bear being repeated.
    SetUp();
    WriteSwitch(CSUseLogViewerValue.toString(), c.Viewer);
    WriteSwitch(CSUseLogFileValue.toString(), c.File);
    CreatePage();
    EXPECT_EQ(Page->LogToViewer(), c.ViewerOn) << c.Name;
    EXPECT_EQ(Page->LogToFile(), c.FileOn) << c.Name;
    // The action and the check box are two views of one switch. Before the clicks the viewer is
    // checked through its action and the file through its box, afterwards the other way round.
    EXPECT_EQ(Page->actLogToViewer()->Checked(), c.ViewerOn) << c.Name;
    EXPECT_EQ(Page->LogToFileBox()->isChecked(), c.FileOn) << c.Name;

    // A click on each box flips its switch; apply stores the flipped values.
    Page->LogToViewerBox()->click();
    Page->LogToFileBox()->click();
    EXPECT_EQ(Page->LogToViewer(), !c.ViewerOn) << c.Name;
    EXPECT_EQ(Page->LogToViewerBox()->isChecked(), !c.ViewerOn) << c.Name;
    EXPECT_EQ(Page->actLogToFile()->Checked(), !c.FileOn) << c.Name;
    Page->ApplySettings();
    EXPECT_EQ(StoredSwitch(CSUseLogViewerValue.toString()), c.ViewerOn ? 0 : 1) << c.Name;
    EXPECT_EQ(StoredSwitch(CSUseLogFileValue.toString()), c.FileOn ? 0 : 1) << c.Name;
    TearDown();
  }
}

TEST_F(DebugOptionsPage, ASwitchOfAnotherKindReadsOff) {
  {
    // The block ends the life of this registry object before the page opens the same key.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(TDebugOptions::RegKeyName(), true));
    // A string where an integer is expected must neither turn the switch on nor disturb the
    // loading of its neighbour, which is why the file switch is stored properly and checked too.
    reg.WriteString(CSUseLogViewerValue.toString(), QStringLiteral("yes"));
    reg.WriteInteger(CSUseLogFileValue.toString(), 1);
  }
  CreatePage();
  EXPECT_FALSE(Page->LogToViewer());
  EXPECT_TRUE(Page->LogToFile());
}

TEST_F(DebugOptionsPage, TheLinksOpenTheLogFolderAndTheToolsPage) {
  CreatePage();
  // The destination is the one InitCodeSiteLogging made in SetUp; the label, the helper and the
  // opened target are all compared with this one path.
  const QString folder = CodeSiteDestination()->LogFilePath;
  ASSERT_TRUE(folder.endsWith("My CodeSite Files/Logs/"));
  EXPECT_EQ(TLogFileDestinationHelper(*CodeSiteDestination()).FullFilePath(), folder);
  EXPECT_EQ(Page->lblLogFilePath()->text(), QStringLiteral("Folder: <a href=\"%1\">%1</a>").arg(folder.toHtmlEscaped()));
  test::TShellOpenRecorder shell;
  // The signals are emitted directly, so no mouse position in the label matters. The recorder has
  // to exist before them to collect the targets. The second link is given a meaningless argument,
  // and the expected target shows that its handler opens the fixed address instead.
  Q_EMIT Page->lblLogFilePath()->linkActivated(folder);
  Q_EMIT Page->lblToolsInfo()->linkActivated(QStringLiteral("ignored"));
  EXPECT_EQ(shell.Targets(), QStringList({folder, QString::fromUtf16(KCodeSiteToolsURL)}));
}

TEST_F(DebugOptionsPage, WithoutALogDestinationTheFolderLabelKeepsItsText) {
  // Logging must end before the page is built, since the label gets its text while the page is set
  // up. TearDown then finalizes a second time.
  FinalizeCodeSiteLogging();
  CreatePage();
  EXPECT_EQ(Page->lblLogFilePath()->text(), "Folder:");
  EXPECT_TRUE(Page->RunFileName().isEmpty());
}

TEST_F(DebugOptionsPage, ShownInTheOptionsDialogAndAppliedByOK) {
  WriteSwitch(CSUseLogFileValue.toString(), 1);
  test::TShownOptionsDialog shown(TKyxDebugOptionsFrame::Class(), QStringLiteral("KyxDebugging"), QSize(800, 500));
  auto* page = shown.Page<TKyxDebugOptionsFrame>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(shown.Dialog()->PageCaption(shown.Dialog()->PageIndex()), "Kyx Debugging");
  EXPECT_TRUE(page->LogToFileBox()->isChecked());
  test::SaveScreenshot(shown.Dialog(), QStringLiteral("TKyxDebugOptionsFrame-logToFile"));
  // Just the viewer box is clicked. The stored 1 for the file switch therefore shows that OK
  // writes back a loaded value unchanged, while the viewer goes from missing to 1.
  page->LogToViewerBox()->click();
  shown.Close(mrOk);
  EXPECT_EQ(StoredSwitch(CSUseLogViewerValue.toString()), 1);
  EXPECT_EQ(StoredSwitch(CSUseLogFileValue.toString()), 1);
}

}  // namespace
}  // namespace kyx
