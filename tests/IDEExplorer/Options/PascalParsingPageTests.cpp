// The Pascal parsing page: every parser option round-trips, the language modes and their
// ordinals, the comment association rule, the signature label and check, the extension list
// and the global delegates file.
#include "IDEExplorer/Options/Kyx.Pascal.Options.Form.h"
#include "IDEExplorer/Options/OptionPageRoundTrip.h"
#include "IDEExplorer/Options/OptionsDialogTestSupport.h"
#include "Parser/DelphiExplorerOptions.h"
#include "Parser/PascalExplorers.h"
#include "World/Kyx.Exceptions.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <memory>

namespace kyx {
namespace {

using test::TPageValueCase;

// Tests the Pascal parsing page against the explorer options it edits, using one table of property
// names with a non-default value for each. The table is also the expected list of published
// properties, so its order matters and a new property needs a row here. Options are changed first
// and then loaded into the page, or the page is changed and then applied; creating a page does not
// load it. The fixture rebuilds the explorers for each test but has to save and restore the
// language mode itself.
const std::vector<TPageValueCase>& ParsingNonDefaultValues() {
  static const std::vector<TPageValueCase> cases{
      {"CommentAssociationMode", "camSignUnassociate"},
      {"CommentSignature", "=="},
      {"CompressParams", "False"},
      {"DetailedMetaDataHints", "False"},
      {"EmptyLineUnassociatesComment", "True"},
      {"FileExtensions", "pas;pp;lpr"},
      {"FixEvents", "False"},
      {"LanguageMode", "dlmDelphi10_2Win32"},
      {"ParserEvaluatesConditions", "False"},
  };
  return cases;
}

class PascalParsingPage : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeModuleExplorers();
    InitializePascalExplorers();
    // The mode is read through a temporary object, so it is shared by all instances and outlasts
    // the explorers; it has to be put back at the end.
    FOldMode = TDelphiExplorerOptions().LanguageMode();
    // A fixed start value that differs from the table's dlmDelphi10_2Win32, as SetNonDefaultValues
    // requires.
    TDelphiExplorerOptions().SetLanguageMode(dlmDelphi12Win32);
  }
  void TearDown() override {
    Page.reset();
    FinalizePascalExplorers();
    FinalizeModuleExplorers();
    TDelphiExplorerOptions().SetLanguageMode(FOldMode);
  }
  TModuleExplorerOptions* Options() { return TKyxPascalOptionsForm::ExplorerOptions(); }
  // The cast is not checked at run time; it relies on this page's explorer options being the
  // Delphi ones.
  TDelphiExplorerOptions* DelphiOptions() { return static_cast<TDelphiExplorerOptions*>(Options()); }
  // Leaves out LoadSettings, so that a test can set options before the page reads them.
  void MakePage() {
    Page.reset(TBaseFrame::Create<TKyxPascalOptionsForm>());
    Page->Initialize();
  }
  // Fresh options with their defaults.
  void RenewOptions() {
    // Pointers taken from Options() earlier are no longer valid after this. The language mode is
    // set again below because it does not return to a default with the new explorers.
    FinalizePascalExplorers();
    FinalizeModuleExplorers();
    InitializeModuleExplorers();
    InitializePascalExplorers();
    TDelphiExplorerOptions().SetLanguageMode(dlmDelphi12Win32);
  }
  // Validate reports a bad signature by throwing, so both outcomes are checked against Valid. With
  // camSignOnly and an empty signature it throws, and the handler expects Valid to be false; with
  // "--" it returns true, and the line after it expects Valid to be true.
  void ExpectValidation(TCommentAssociationMode Mode, const QString& Signature, bool Valid) {
    Page->SetCommentAssociationMode(Mode);
    Page->SetCommentSignature(Signature);
    try {
      EXPECT_TRUE(Page->Validate());
      EXPECT_TRUE(Valid) << int(Mode) << " " << Signature.toStdString();
    } catch (const EKvToolsException& E) {
      EXPECT_FALSE(Valid) << int(Mode) << " " << Signature.toStdString();
      EXPECT_EQ(E.Message(), "Comment Signature cannot be empty string or white space only");
    }
  }
  std::unique_ptr<TKyxPascalOptionsForm> Page;
  TDelphiLanguageMode FOldMode = dlmDelphi12Win32;
};

TEST_F(PascalParsingPage, PublishesExactlyTheTableInOrderUnderPascal) {
  MakePage();
  EXPECT_EQ(test::PublishedNames(Page->metaObject()), test::CaseNames(ParsingNonDefaultValues()));
  EXPECT_EQ(TKyxPascalOptionsForm::Class()->OptionsID(), "PascalLanguage");
  EXPECT_EQ(TKyxPascalOptionsForm::Class()->OptionsParent(), "Pascal");
}

TEST_F(PascalParsingPage, NonDefaultValuesRoundTrip) {
  // Also fails if a table value equals the current one, since such a row would prove nothing.
  test::SetNonDefaultValues(Options(), ParsingNonDefaultValues());
  MakePage();
  Page->LoadSettings();
  test::ExpectValues(Page.get(), ParsingNonDefaultValues());
  // Puts the defaults back while the page keeps the loaded values, so the final comparison can
  // only succeed if ApplySettings wrote every property.
  RenewOptions();
  ASSERT_TRUE(Page->Validate());
  Page->ApplySettings();
  test::ExpectValues(Options(), ParsingNonDefaultValues());
}

TEST_F(PascalParsingPage, TheModesFromSeattleOnAreOfferedByOrdinal) {
  MakePage();
  QComboBox* modes = Page->LanguageModeCombo();
  ASSERT_EQ(modes->count(), 7);
  EXPECT_EQ(modes->itemText(0), "Delphi 10 Seattle");
  EXPECT_EQ(modes->maxVisibleItems(), 16);
  Page->LoadSettings();
  modes->setCurrentIndex(modes->findText(QStringLiteral("Delphi 12 Athens")));
  // Moves the option away from the selected mode, so that ApplySettings has to write it.
  DelphiOptions()->SetLanguageMode(dlmDelphi7Win32);
  Page->ApplySettings();
  // The combo has 7 entries with indexes 0 to 6, so 19 shows that the mode's ordinal is stored and
  // not its position in the list.
  EXPECT_EQ(int(DelphiOptions()->LanguageMode()), 19);

  // A mode the combo does not offer is kept.
  DelphiOptions()->SetLanguageMode(dlmDelphiXE2Win32);
  Page->LoadSettings();
  // Nothing is selected for such a mode, and applying with no selection must not overwrite the
  // option.
  EXPECT_EQ(modes->currentIndex(), -1);
  Page->ApplySettings();
  EXPECT_EQ(DelphiOptions()->LanguageMode(), dlmDelphiXE2Win32);
}

// A signature of blanks counts as empty. The other two modes do not use the signature, so they
// accept an empty one.
TEST_F(PascalParsingPage, OnlySignatureRulesNeedASignature) {
  MakePage();
  Page->LoadSettings();
  ExpectValidation(camSignOnly, QString(), false);
  ExpectValidation(camSignUnassociate, QStringLiteral("   "), false);
  ExpectValidation(camSignOnly, QStringLiteral("--"), true);
  ExpectValidation(camEnabled, QString(), true);
  ExpectValidation(camDisabled, QString(), true);
}

TEST_F(PascalParsingPage, TheSignatureComboFollowsTheAssociationMode) {
  Options()->SetCommentAssociationMode(camSignOnly);
  MakePage();
  Page->LoadSettings();
  EXPECT_TRUE(Page->SignatureCombo()->isEnabled());
  // Uses click and not a setter, so that the combo follows the user's action.
  Page->AssociationRadio(camEnabled)->click();
  EXPECT_FALSE(Page->SignatureCombo()->isEnabled());
  Page->AssociationRadio(camSignUnassociate)->click();
  EXPECT_TRUE(Page->SignatureCombo()->isEnabled());
  Page->AssociationRadio(camDisabled)->click();
  EXPECT_FALSE(Page->SignatureCombo()->isEnabled());
}

TEST_F(PascalParsingPage, TheSignatureIsTrimmedAndItsCommentsShown) {
  MakePage();
  Page->LoadSettings();
  Page->AssociationRadio(camSignOnly)->click();
  Page->SignatureCombo()->setEditText(QStringLiteral(" -- "));
  // The blanks around "--" are dropped, and the label joins the signature to each of the three
  // comment openings.
  EXPECT_EQ(Page->SignatureLabel()->text(), "Defines comments:  {--   (*--   //--");
  Page->ApplySettings();
  EXPECT_EQ(Options()->CommentSignature(), "--");
  EXPECT_EQ(Options()->CommentAssociationMode(), camSignOnly);
}

TEST_F(PascalParsingPage, ExtensionsWithCommasAndStarsAreAccepted) {
  MakePage();
  EXPECT_EQ(Page->FileExtensionsLabel()->text(), "Object Pascal Source Module t&ypes");
  Page->LoadSettings();
  EXPECT_EQ(Page->FileExtensionsCombo()->currentText(), "pas;dpr;dpk;inc");
  // Commas separate like semicolons; the star, the dots and the blank are stripped and the empty
  // entry between the two commas is dropped, which leaves pas;dpr;inc.
  Page->FileExtensionsCombo()->setEditText(QStringLiteral("*.pas, .dpr,,inc"));
  Page->ApplySettings();
  EXPECT_EQ(Options()->FileExtensions(), "pas;dpr;inc");
  EXPECT_TRUE(Options()->IsAssociatedFileExt(QStringLiteral(".dpr")));
}

TEST_F(PascalParsingPage, AMissingDelegatesFileIsReported) {
  // The result is ignored, because the file may not exist in the first place.
  QFile::remove(GlobalDelegatesFileName());
  MakePage();
  try {
    Page->EditDelegates();
    ADD_FAILURE() << "no error for a missing file";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Global Delegate Definition file not found:\r\n") + GlobalDelegatesFileName());
  }
}

TEST_F(PascalParsingPage, ShownInTheOptionsDialog) {
  // Set before the dialog is built, so that the page loads them and the signature combo is enabled
  // in the screenshot.
  Options()->SetCommentAssociationMode(camSignOnly);
  Options()->SetCommentSignature(QStringLiteral("--"));
  test::TShownOptionsDialog shown(TKyxPascalOptionsForm::Class(), QStringLiteral("PascalLanguage"), QSize(980, 560));
  ASSERT_NE(shown.Page<TKyxPascalOptionsForm>(), nullptr);
  test::SaveScreenshot(shown.Dialog(), QStringLiteral("TKyxPascalOptionsForm-signatureOnly"));
  shown.Page<TKyxPascalOptionsForm>()->SetFixEvents(false);
  // OK applies the page and frees the dialog, so FixEvents is read from the options afterwards.
  shown.Close(mrOk);
  EXPECT_FALSE(DelphiOptions()->FixEvents());
}

}  // namespace
}  // namespace kyx
