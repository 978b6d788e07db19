// The "About" option page: the version texts, the document links and what a click on each
// link opens, and the messages of documents that cannot be opened.
#include "Common/ProductInfo.h"
#include "IDEExplorer/Options/KyxAboutFrm.h"
#include "IDEExplorer/Options/OptionsDialogTestSupport.h"
#include "Options/Kyx.Options.Form.h"
#include "Platform/Vcl/Dialogs.h"
#include "Platform/Windows/ShellApi.h"
#include "World/FileUtil.h"
#include "World/Kyx.Exceptions.h"
#include "World/VersRes.h"
#include "support/ShellOpenRecorder.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <functional>
#include <memory>

namespace kyx {
namespace {

// Checks the About page against a fake version record and a replaceable shell opener, so the
// expected texts do not depend on the program's own version resource. The fixture installs the
// version source before a test and clears it afterwards; a test that uses Page has to call
// CreatePage first. The link tests emit a label's signal or call an Open method and then read the
// recorded targets. The failure test hands the targets to the default opener instead and inspects
// the exceptions that come back.
TVersionInfoBlock Record(uint16_t Maj, uint16_t Min, uint16_t Rel, uint16_t Bld) {
  TVersionInfoBlock b;
  b.HasFixedInfo = true;
  // Each half packs two 16-bit numbers, the first in the high word: 15.1 gives 0x000F0001 here,
  // and 4 with build 2812 gives 0x00040AFC in the line below.
  b.FileVersionMS = (uint32_t{Maj} << 16) | Min;
  b.FileVersionLS = (uint32_t{Rel} << 16) | Bld;
  b.FileFlagsMask = 0x3F;
  return b;
}

class AboutPage : public ::testing::Test {
protected:
  void SetUp() override { UseVersion(true); }
  void TearDown() override {
    Page.reset();
    // The source is global state, so it is emptied here, after the page is gone, to keep the fake
    // record out of other tests.
    SetVersionInfoSource({});
  }
  // Every file has the record 15.1.4 build 2812, or none has a record.
  static void UseVersion(bool Present) {
    // The return value tells whether a record was found; Block is left as it came when there is
    // none.
    SetVersionInfoSource([Present](const QString&, TVersionInfoBlock& Block) {
      if (Present) Block = Record(15, 1, 4, 2812);
      return Present;
    });
  }
  void CreatePage() {
    Page.reset(TBaseFrame::Create<TKyxAboutForm>());
    Page->Initialize();
  }

  std::unique_ptr<TKyxAboutForm> Page;
};

TEST_F(AboutPage, VersionTexts) {
  CreatePage();
  EXPECT_EQ(Page->dspAppName()->text(), "Kyx Quillion");
  EXPECT_EQ(Page->dspVersion()->text(), "Version 15.1.4 build 2812");
  EXPECT_EQ(JarnexVersionStr(), "Kyx 15.1.4 build 2812");
  EXPECT_EQ(TKyxAboutForm::Class()->Description(), "About");
  EXPECT_EQ(TKyxAboutForm::Class()->OptionsID(), "About");
  EXPECT_TRUE(TKyxAboutForm::Class()->OptionsParent().isEmpty());

  // The same call now gives the text without a version, so the string has to be built from the
  // current source and not kept from the first call.
  UseVersion(false);
  EXPECT_EQ(JarnexVersionStr(), "Kyx - no version info");
}

TEST_F(AboutPage, TheSupportMailCarriesTheVersionInItsBody) {
  CreatePage();
  test::TShellOpenRecorder shell;
  // The link text passed with the signal is deliberately useless: the expected target shows that
  // the page uses its own address and not the argument.
  Q_EMIT Page->lblSupport()->linkActivated(QStringLiteral("ignored"));
  ASSERT_EQ(shell.Targets().size(), 1);
  // %0D%0A is an encoded line break, so the body starts with two of them, which leaves room above
  // the version block for the user's own text.
  EXPECT_EQ(shell.Targets()[0],
            "mailto:support@torvelsoftware.example?body=%0D%0A%0D%0A======================%0D%0A"
            "Kyx 15.1.4 build 2812%0D%0A======================%0D%0A");
  Q_EMIT Page->lblWebSite()->linkActivated(QStringLiteral("ignored"));
  ASSERT_EQ(shell.Targets().size(), 2);
  EXPECT_EQ(shell.Targets()[1], KyxWebSiteURL.toString());
  EXPECT_EQ(Page->lblSupport()->text(),
            "<a href=\"mailto:support@torvelsoftware.example\">support@torvelsoftware.example</a>");
}

TEST_F(AboutPage, DocumentLinksNameTheFilesBesideTheModule) {
  CreatePage();
  struct TCase {
    QLabel* Label;
    QString Title;
    QString FileName;
    std::function<void()> Open;
  };
  const QString dir = GetModulePath();
  // The expected paths are put together by hand from the module path, which therefore has to end
  // with a separator, and not taken from the file name functions.
  const TCase cases[] = {
      {Page->lblUserManual(), QStringLiteral("User Manual"), dir + QStringLiteral("kyxmanual.pdf"),
       [this] { Page->OpenUserManual(); }},
      {Page->lblFeatureJumpStart(), QStringLiteral("Features Jumpstart"), dir + QStringLiteral("kyx_featurestart.htm"),
       [this] { Page->OpenFeatureJumpStart(); }},
      {Page->lblJumpStart(), QStringLiteral("Jumpstart"), dir + QStringLiteral("KyxJumpStart.html"),
       [this] { Page->OpenJumpStart(); }},
  };
  test::TShellOpenRecorder shell;
  for (const TCase& c : cases) {
    // The two-argument arg() fills both places in one pass, so a percent sign and digit in the
    // path are not replaced again. The path is escaped inside the link but stands unescaped in the
    // tooltip.
    EXPECT_EQ(c.Label->text(), QStringLiteral("<a href=\"%1\">%2</a>").arg(c.FileName.toHtmlEscaped(), c.Title));
    EXPECT_EQ(c.Label->toolTip(), "Go to: " + c.FileName);
    c.Open();
    EXPECT_EQ(shell.Targets().last(), c.FileName);
  }
  // Three targets for three documents: each Open method hands over its file exactly once.
  EXPECT_EQ(shell.Targets().size(), 3);
}

TEST_F(AboutPage, DocumentsThatCannotBeOpenedRaiseTheirMessages) {
  CreatePage();
  // The desktop hand-over itself: the manual and the feature page are not shipped, so neither
  // exists. (The build puts the jump-start page beside the add-in libraries and this program.)
  EXPECT_TRUE(FileExists(JumpStartFileName()));
  const TShellOpenProc previous = SetShellOpenProc([](const QString& Target) { return DefaultShellOpen(Target); });
  struct TCase {
    const char* Name;
    std::function<void()> Open;
    QString FileName;
    const char* Ending;
  };
  const TCase cases[] = {
      {"manual", [this] { Page->OpenUserManual(); }, UserManualFileName(),
       "Do you have a PDF reader (like Acrobat Reader) installed?"},
      {"features", [this] { Page->OpenFeatureJumpStart(); }, FeatureJumpStartFileName(),
       "or no application is installed that opens the document."},
  };
  for (const TCase& c : cases) {
    // The expected exception depends on the file being absent, so a file that does exist stops the
    // test here.
    ASSERT_FALSE(FileExists(c.FileName)) << c.Name;
    try {
      c.Open();
      // Reached when no exception came; the failure is recorded without leaving the loop, so the
      // other document is still tried.
      ADD_FAILURE() << c.Name << " opened";
    } catch (const EKvToolsException& E) {
      EXPECT_TRUE(E.Message().startsWith("Unable to open \"" + c.FileName + "\".\n")) << E.Message().toStdString();
      EXPECT_TRUE(E.Message().endsWith(QString::fromLatin1(c.Ending))) << E.Message().toStdString();
      // Compared as strings, since comparing the char pointers would compare addresses. The
      // connection hint is expected for the feature page and not looked for in the manual's
      // message.
      if (QString::fromLatin1(c.Name) != "manual") {
        EXPECT_TRUE(E.Message().contains("an unavailable internet connection")) << c.Name;
      }
    }
  }
  SetShellOpenProc(previous);

  // A link the desktop refuses names it and gives the reason.
  test::TShellOpenRecorder refusing(SE_ERR_NOASSOC);
  try {
    Page->OpenSupportMail();
    ADD_FAILURE() << "the mail link opened";
  } catch (const EKvToolsException& E) {
    // SE_ERR_NOASSOC has the value 31, so both sides speak of the same error. The message names
    // the bare address, without the mailto prefix and the body.
    EXPECT_EQ(E.Message(), "Unable to open \"support@torvelsoftware.example\".\n" + ShellExecuteErrorMsg(31));
  }
}

TEST_F(AboutPage, ShownInTheOptionsDialog) {
  test::TShownOptionsDialog shown(TKyxAboutForm::Class(), QStringLiteral("About"), QSize(800, 500));
  ASSERT_NE(shown.Page<TKyxAboutForm>(), nullptr);
  test::SaveScreenshot(shown.Dialog(), QStringLiteral("TKyxAboutForm-version"));
}

}  // namespace
}  // namespace kyx
