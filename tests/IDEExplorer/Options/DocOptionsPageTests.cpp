// The "Documentation" option page and its Pascal profile frame: round trips, the signature
// rules and checks, and the font size check.
#include "IDEExplorer/Options/Kyx.Doc.Options.Form.h"
#include "IDEExplorer/Options/Kyx.Doc.Profile.Frame.h"
#include "IDEExplorer/Options/OptionsDialogTestSupport.h"
#include "Options/Kyx.Options.Form.h"
#include "OptionsModel/JarnexOpts.h"
#include "World/Kyx.Exceptions.h"
#include "World/PropInfo.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <memory>

namespace kyx {
namespace {

// Drives the documentation page together with the Pascal profile frame inside it. The page's own
// values live in KyxDocOptions() and those of the frame in its Pascal profile, so a round trip
// needs two tables, although one load and one apply serve both. Validate trims and checks the
// signatures and the font size, and throws EKvToolsException with the message for the user when
// one is wrong. The fixture drops the options around each test, and a page has to be loaded after
// the options are changed.
struct TDocValueCase {
  const char* Name;
  const char* Value;  // differs from the default
};

// Serves the options, the profile and the page alike, as all three can be passed as a published
// object.
QString Get(TPublishedRef Obj, const char* Name) {
  QString text;
  EXPECT_TRUE(GetPropValue(Obj, QString::fromLatin1(Name), text)) << Name;
  return text;
}

class DocOptionsPage : public ::testing::Test {
protected:
  // The page is left unloaded, because most tests change the options before they call
  // LoadSettings.
  void SetUp() override {
    FinalizeJarnexOpts();
    Page.reset(TBaseFrame::Create<TKyxDocOptionsForm>());
    Page->Initialize();
  }
  void TearDown() override {
    Page.reset();
    FinalizeJarnexOpts();
  }
  // Looked up at each call instead of being kept, so that a call after FinalizeJarnexOpts works on
  // the profile of the options then in force.
  TKyxDocProfile& Pascal() { return KyxDocOptions()->Profiles(lanPascal); }
  // Loads the profile with the two signatures and the mode, then validates the page.
  QString ValidateWith(const QString& Doc, const QString& OneLiner, TOneLinerMode Mode = olmBeforeDoc) {
    // Loading again puts back the stored profile, so nothing typed for one table row reaches the
    // next. The result is the word ok or the message of the exception, which lets a table hold
    // both outcomes in one column.
    Page->LoadSettings();
    Page->PascalProfile()->SetDocSignature(Doc);
    Page->PascalProfile()->SetOneLinerSignature(OneLiner);
    Page->PascalProfile()->SetOneLinerMode(Mode);
    try {
      EXPECT_TRUE(Page->Validate());
      return QStringLiteral("ok");
    } catch (const EKvToolsException& E) {
      return E.Message();
    }
  }
  std::unique_ptr<TKyxDocOptionsForm> Page;
};

TEST_F(DocOptionsPage, NonDefaultValuesRoundTripWithOneDocPaneNotification) {
  const std::vector<TDocValueCase> page{{"ApplyWrapped", "False"}, {"DefaultFont", "False"},
                                     {"DocPaneOneLinerMode", "dolEnabled"}, {"ShowDocPane", "False"},
                                     {"Unwrap", "False"}, {"WordWrap", "True"}, {"WrapWidth", "132"}};
  const std::vector<TDocValueCase> profile{{"CompactDocumentation", "True"}, {"CompactOneLiner", "True"},
                                        {"DocSignature", "{:"}, {"OneLinerMode", "olmAfterDoc"},
                                        {"OneLinerSignature", "{1"}, {"PickupAnyComment", "False"}};
  const QString font = QFontDatabase::families().value(0);
  for (const TDocValueCase& c : page) {
    ASSERT_NE(Get(KyxDocOptions(), c.Name), QString::fromLatin1(c.Value)) << c.Name;
    ASSERT_TRUE(SetPropValue(KyxDocOptions(), QString::fromLatin1(c.Name), QString::fromLatin1(c.Value)));
  }
  for (const TDocValueCase& c : profile) {
    ASSERT_NE(Get(&Pascal(), c.Name), QString::fromLatin1(c.Value)) << c.Name;
    ASSERT_TRUE(SetPropValue(&Pascal(), QString::fromLatin1(c.Name), QString::fromLatin1(c.Value)));
  }
  KyxDocOptions()->SetFontName(font);
  KyxDocOptions()->SetFontSize(12);
  Page->LoadSettings();
  EXPECT_EQ(Get(Page.get(), "CustomFormState"), "0");
  EXPECT_EQ(Page->FontSizeCombo()->currentText(), "12");

  // The page now holds the only copy of the changed values. The new options start from the
  // defaults, so each value compared below must have been carried over by apply.
  FinalizeJarnexOpts();
  TJarnexOptionsObserver observer;
  // Keeps the content of each notification, not just their number: there must be a single one, and
  // it must name the documentation pane and nothing else.
  QList<TJarnexOptChanges> heard;
  observer.OnChange = [&heard](TJarnexOptChanges Changes) { heard << Changes; };
  ASSERT_TRUE(Page->Validate());
  Page->ApplySettings();
  for (const TDocValueCase& c : page) EXPECT_EQ(Get(KyxDocOptions(), c.Name), QString::fromLatin1(c.Value)) << c.Name;
  for (const TDocValueCase& c : profile) EXPECT_EQ(Get(&Pascal(), c.Name), QString::fromLatin1(c.Value)) << c.Name;
  EXPECT_EQ(KyxDocOptions()->FontName(), font);
  EXPECT_EQ(KyxDocOptions()->FontSize(), 12);
  ASSERT_EQ(heard.size(), 1);
  EXPECT_EQ(heard[0], TJarnexOptChanges{mcDocPane});
}

TEST_F(DocOptionsPage, SignatureChecks) {
  struct TCase {
    const char* Doc;
    const char* OneLiner;
    TOneLinerMode Mode;
    const char* Result;
  };
  // The one-liner signature may not be the beginning of the documentation signature: // is refused
  // beside ///, while //1 passes because its third character differs. With the mode olmDisabled
  // the one-liner is not checked at all, so the same // and even the invalid -- are accepted.
  // Blanks around a signature do no harm, as the third row shows.
  const TCase cases[] = {
      {"--", "//1", olmBeforeDoc, "Invalid (documentation) comment signature \"--\""},
      {"{:", "//1", olmBeforeDoc, "ok"},
      {"  (** ", "{1", olmBeforeDoc, "ok"},
      {"///", "//", olmBeforeDoc, "One Liner signature cannot be (partly) identical to documentation signature"},
      {"///", "//1", olmBeforeDoc, "ok"},
      {"///", "--", olmAfterDoc, "Invalid (documentation) comment signature \"--\""},
      {"///", "--", olmDisabled, "ok"},
      {"///", "//", olmDisabled, "ok"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ValidateWith(QString::fromLatin1(c.Doc), QString::fromLatin1(c.OneLiner), c.Mode), c.Result)
        << c.Doc << " / " << c.OneLiner;
  // The result does not matter here; the call is made for what it leaves in the frame.
  ValidateWith(QStringLiteral("  {{ "), QStringLiteral("{1"));
  EXPECT_EQ(Page->PascalProfile()->DocSignature(), "{{");  // trimmed in place
}

TEST_F(DocOptionsPage, CompactBoxesFollowTheSignaturesAndTheMode) {
  Page->LoadSettings();
  // The pointer stays in use after the second LoadSettings below, so loading has to refill this
  // frame and not replace it.
  TKyxDocProfileFrame* frame = Page->PascalProfile();
  EXPECT_EQ(frame->DocSignatureCombo()->count(), 3);
  EXPECT_EQ(frame->OneLinerSignatureCombo()->count(), 2);
  EXPECT_FALSE(frame->CompactDocumentationBox()->isEnabled());  // "///"
  // findText returns -1 for a text that is not in the list, which would clear the selection
  // instead of choosing the signature.
  frame->DocSignatureCombo()->setCurrentIndex(frame->DocSignatureCombo()->findText(QStringLiteral("{{")));
  EXPECT_TRUE(frame->CompactDocumentationBox()->isEnabled());
  // Each compact box depends on its own signature: a brace comment can be made compact, a line
  // comment cannot. The one-liner is still a line comment, so its box stays disabled.
  EXPECT_FALSE(frame->CompactOneLinerBox()->isEnabled());  // "//1"
  frame->SetOneLinerSignature(QStringLiteral("{1"));
  EXPECT_TRUE(frame->CompactOneLinerBox()->isEnabled());
  // The mode is used as the index, so the entries of the combo box must stand in the order of the
  // enumeration.
  frame->OneLinerModeCombo()->setCurrentIndex(int(olmDisabled));
  EXPECT_FALSE(frame->OneLinerSignatureCombo()->isEnabled());
  // The signature is still {1, which alone would allow the box; the disabled mode takes
  // precedence.
  EXPECT_FALSE(frame->CompactOneLinerBox()->isEnabled());

  // The same rules are now checked for values that come from the options, where no click or choice
  // by the user updates the boxes.
  Pascal().SetOneLinerMode(olmDisabled);
  Pascal().SetDocSignature(QStringLiteral("{:"));
  Page->LoadSettings();
  EXPECT_FALSE(frame->OneLinerSignatureCombo()->isEnabled());
  EXPECT_TRUE(frame->CompactDocumentationBox()->isEnabled());
}

TEST_F(DocOptionsPage, ACustomFontSizeOfZeroFails) {
  KyxDocOptions()->SetDefaultFont(false);
  Page->LoadSettings();
  Page->FontSizeCombo()->setEditText(QStringLiteral("0"));
  try {
    Page->Validate();
    ADD_FAILURE() << "size 0 passed";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), "\"0\" is not a valid font size");
  }
  // The click gives up the custom font, so the size that has just failed no longer counts. Apply
  // then stores the default font as an empty name and size 8.
  Page->CustomFontBox()->click();
  EXPECT_TRUE(Page->Validate());
  Page->ApplySettings();
  EXPECT_EQ(KyxDocOptions()->FontName(), "");
  EXPECT_EQ(KyxDocOptions()->FontSize(), 8);
}

TEST_F(DocOptionsPage, ShownInTheOptionsDialog) {
  test::TShownOptionsDialog shown(TKyxDocOptionsForm::Class(), QStringLiteral("Documentation"), QSize(820, 640));
  ASSERT_NE(shown.Page<TKyxDocOptionsForm>(), nullptr);
  test::SaveScreenshot(shown.Dialog(), QStringLiteral("TKyxDocOptionsForm-defaults"));
}

}  // namespace
}  // namespace kyx
