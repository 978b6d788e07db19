// The "String conversion" page (its properties copied by name, the live preview, the validation
// in order, the external unit created after the user's OK, the file history) and the "String
// scanner" page (its values copied by hand into the options and their scan filter, the
// expressions tried before they are taken, the comment tags, the syntax document link).
#include "IDEExplorer/Options/KvStringScanOptionsFrm.h"
#include "IDEExplorer/Options/ResStrOptionsFrm.h"

#include "Controls/Kyx.Spin.h"
#include "Engine/ResStrUtils.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "IDEExplorer/Options/OptionPageRoundTrip.h"
#include "IDEExplorer/Options/OptionsDialogTestSupport.h"
#include "Platform/Rtl/RegularExpressions.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Dialogs.h"
#include "World/FileUtil.h"
#include "World/Kyx.Exceptions.h"
#include "support/ShellOpenRecorder.h"
#include "support/TempDir.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace kyx {
namespace {

// Fresh resource-string options and the source languages while a test runs.
class StringPagesTest : public ::testing::Test {
protected:
  // Languages are created only when PascalLanguage is still null, and FOwnLanguages records that
  // this fixture did it, so TearDown never finalizes languages that someone else set up.
  void SetUp() override {
    if (!PascalLanguage) {
      InitializeSourceLanguages();
      FOwnLanguages = true;
    }
    // The saved settings file has to go before the options are created, otherwise values applied
    // by an earlier test could turn up here as if they were defaults.
    QFile::remove(TResStrOptions::SharedSettingsFileName());
    InitializeResStrUtils();
  }
  void TearDown() override {
    // Teardown runs in the reverse order of SetUp: the string options go first, then the languages
    // if this fixture created them.
    FinalizeResStrUtils();
    if (FOwnLanguages) FinalizeSourceLanguages();
  }
  // Takes a page through creation, Initialize and LoadSettings, so it shows the current contents
  // of the options. Tests call it again after ApplySettings to see whether the applied values come
  // back in a new page.
  template <typename T>
  std::unique_ptr<T> MakePage() {
    std::unique_ptr<T> page(TBaseFrame::Create<T>());
    page->Initialize();
    page->LoadSettings();
    return page;
  }
  // Validate's EKvToolsException message; empty when it passes.
  template <typename T>
  static QString ValidationError(T& Page) {
    // A Validate that returns false without throwing is reported as a failure here, since
    // otherwise the empty result would look like a pass. Exceptions of other types are not caught
    // and reach the caller, which is how an abort differs from a validation message.
    try {
      EXPECT_TRUE(Page.Validate());
    } catch (const EKvToolsException& e) {
      return e.Message();
    }
    return {};
  }

private:
  // GoogleTest builds a new fixture object for each test, so this starts out false every time.
  bool FOwnLanguages = false;
};

using StringConversionPage = StringPagesTest;

TEST_F(StringConversionPage, IsATopLevelPage) {
  TOptionsFrameClass pageClass = TResStrOptionsForm::Class();
  EXPECT_EQ(pageClass->ClassName(), "TResStrOptionsForm");
  EXPECT_EQ(pageClass->Description(), "String conversion");
  EXPECT_EQ(pageClass->OptionsID(), "ResourceStringWizard");
  EXPECT_EQ(pageClass->OptionsParent(), QString());
  // The published names are the contract of the copy by name. A property added to the page has to
  // be added here and to the value table of CopiesEveryPropertyByName, which covers the same
  // eleven names.
  EXPECT_EQ(test::PublishedNames(&TResStrOptionsForm::staticMetaObject),
            (QStringList{"ConstPrefix", "DefaultStringFile", "DefaultStringScope", "IdentCase", "IdentPrefix",
                         "MarkSection", "MaxIdentLength", "ModuleConcatStr", "PrefixModuleName", "WordConcatStr",
                         "WrapWidth"}));
}

TEST_F(StringConversionPage, CopiesEveryPropertyByName) {
  // Values are given as text, enumerations and booleans by their names. Each must differ from the
  // default, because a property that was never copied would otherwise still compare equal.
  const std::vector<test::TPageValueCase> cases = {
      {"ConstPrefix", "C"},          {"DefaultStringFile", "/tmp/Strings.pas"}, {"DefaultStringScope", "risLocal"},
      {"IdentCase", "icUppercase"},  {"IdentPrefix", "Res"},                    {"MarkSection", "False"},
      {"MaxIdentLength", "48"},      {"ModuleConcatStr", "__"},                 {"PrefixModuleName", "True"},
      {"WordConcatStr", "_"},        {"WrapWidth", "120"}};
  auto page = MakePage<TResStrOptionsForm>();
  test::SetNonDefaultValues(page.get(), cases);
  page->ApplySettings();
  // The two checks cover both directions. This one proves that ApplySettings wrote page to
  // options, and the second page below proves that LoadSettings reads options to page.
  test::ExpectValues(&ResStrOptions(), cases);
  auto loaded = MakePage<TResStrOptionsForm>();
  test::ExpectValues(loaded.get(), cases);
}

TEST_F(StringConversionPage, ThePreviewFollowsTheRules) {
  auto page = MakePage<TResStrOptionsForm>();
  // With the default rules the preview is the prefix S followed by the sample words Hello and
  // World with nothing between them.
  EXPECT_EQ(page->PreviewEdit()->text(), "SHelloWorld");
  // Both separators are set, but only the word separator appears in SHello_World. The module
  // separator has no place until a module name is part of the identifier.
  page->WordConcatEdit()->setText(QStringLiteral("_"));
  page->ModuleConcatEdit()->setText(QStringLiteral("_"));
  EXPECT_EQ(page->PreviewEdit()->text(), "SHello_World");
  // The name is now S + ModuleName + _ + Hello + _ + World, with the module part between the
  // prefix and the words.
  page->PrefixModuleNameBox()->setChecked(true);
  EXPECT_EQ(page->PreviewEdit()->text(), "SModuleName_Hello_World");
  page->IdentCaseCombo()->setCurrentIndex(icUppercase);
  EXPECT_EQ(page->PreviewEdit()->text(), "SMODULENAME_HELLO_WORLD");
  // Lower case shows that the case rule leaves the prefix alone: Res keeps its capital while
  // modulename_hello_world is converted. The upper case step could not show this, because S is a
  // capital already.
  page->IdentCaseCombo()->setCurrentIndex(icLowercase);
  page->IdentPrefixEdit()->setText(QStringLiteral("Res"));
  EXPECT_EQ(page->PreviewEdit()->text(), "Resmodulename_hello_world");
}

// Validation stops at the first bad field. In the fifth row all three fields are wrong and only
// the prefix is reported. Empty fields are valid, so an identifier may have no prefix and no
// separators.
TEST_F(StringConversionPage, ValidationChecksInOrder) {
  const struct {
    const char* Prefix;
    const char* ModuleConcat;
    const char* WordConcat;
    // An empty text means that the row must pass, matching what ValidationError returns when
    // nothing is thrown.
    const char* Error;
  } cases[] = {
      {"1x", "", "", "1x is not a valid identifier prefix"},
      {"", "", "", ""},
      {"S", "-", "", "- is not a valid module concatenation string"},
      {"S", "_", "x y", "\"x y\" is not a valid word concatenation string"},
      {"1x", "-", "x y", "1x is not a valid identifier prefix"},
      {"S", "_", "_", ""},
  };
  auto page = MakePage<TResStrOptionsForm>();
  // One page serves all rows, so each row sets all three fields and leaves nothing over from the
  // row before. It also shows that a failed validation does not block a later good one, as in the
  // last row.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Prefix);
    page->IdentPrefixEdit()->setText(QString::fromLatin1(c.Prefix));
    page->ModuleConcatEdit()->setText(QString::fromLatin1(c.ModuleConcat));
    page->WordConcatEdit()->setText(QString::fromLatin1(c.WordConcat));
    EXPECT_EQ(ValidationError(*page), QString::fromLatin1(c.Error));
  }
}

TEST_F(StringConversionPage, TheExternalModuleNeedsAFile) {
  auto page = MakePage<TResStrOptionsForm>();
  page->ScopeRadio(risFile)->setChecked(true);
  // Blanks and tabs count as no name, so a name made only of white space fails just like an empty
  // one.
  for (const char* name : {"", "   ", "\t "}) {
    page->FileCombo()->setCurrentText(QString::fromLatin1(name));
    EXPECT_EQ(ValidationError(*page), "No external file defined");
  }
  // Another scope does not look at the file.
  page->ScopeRadio(risLocal)->setChecked(true);
  // The combo still holds the last blank name of the loop, so a pass here shows that the scope
  // decides whether the file is examined.
  EXPECT_EQ(ValidationError(*page), QString());
}

TEST_F(StringConversionPage, AMissingFileIsCreatedOnOkAndCancelAbortsSilently) {
  test::TempDir dir;
  const QString file = dir.File(QStringLiteral("MyStrings.pas"));
  auto page = MakePage<TResStrOptionsForm>();
  page->ScopeRadio(risFile)->setChecked(true);
  page->FileCombo()->setCurrentText(file);
  QString message;
  // Builds the driver for the message box: it keeps the last label text that is not empty in
  // message, then clicks the wanted button, which closes the box and lets the blocked Validate go
  // on.
  auto answer = [&message](TMsgDlgBtn Button) {
    return [&message, Button](QWidget* Dialog) {
      for (QLabel* label : Dialog->findChildren<QLabel*>())
        if (!label->text().isEmpty()) message = label->text();
      MessageDialogButton(qobject_cast<QDialog*>(Dialog), Button)->click();
    };
  };
  bool aborted = false;
  // Validate blocks inside the message box, so it runs as the first callable while the second
  // answers the box. The exception is caught inside the callable, so RunModal itself returns
  // normally and its result still tells whether a dialog came up.
  EXPECT_TRUE(test::RunModal(
      [&] {
        try {
          page->Validate();
        } catch (const EAbort&) {
          aborted = true;
        }
      },
      answer(mbCancel)));
  // EAbort is the VCL's silent exception. Cancel therefore stops the OK of the options dialog
  // without a second message, unlike the EKvToolsException of the other checks.
  EXPECT_TRUE(aborted);
  EXPECT_TRUE(message.contains(QStringLiteral("External string File %1 not found").arg(file))) << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("Create now?")));
  EXPECT_FALSE(QFile::exists(file));

  bool passed = false;
  // The same page is validated again with the other answer. OK creates the file and Validate then
  // returns true, so the options dialog can go on in one pass.
  EXPECT_TRUE(test::RunModal([&] { passed = page->Validate(); }, answer(mbOK)));
  EXPECT_TRUE(passed);
  // The unit name is the file name without path and extension, MyStrings.pas giving MyStrings. The
  // text is compared byte by byte, including the CRLF line ends and the final line break.
  EXPECT_EQ(dir.Read(QStringLiteral("MyStrings.pas")),
            "unit MyStrings;\r\n\r\ninterface\r\n\r\nuses\r\n  SysUtils, Classes;\r\n\r\nimplementation\r\n\r\nend.\r\n");
  // Now it exists: no question.
  EXPECT_TRUE(page->Validate());
}

TEST_F(StringConversionPage, AnUnwritableFileIsReported) {
  test::TempDir dir;
  // The parent directories do not exist, so the file cannot be opened for writing. The failure
  // must arrive as EKvToolsException, the type that carries a message for the user.
  EXPECT_THROW(TResStrOptionsForm::CreateExternalUnit(dir.Path() + QStringLiteral("/no/such/dir/S.pas")),
               EKvToolsException);
}

TEST_F(StringConversionPage, BrowsingStartsAtTheFileAndAChoiceSelectsTheExternalModule) {
  test::TempDir dir;
  const QString file = dir.Write(QStringLiteral("Chosen.pas"), "unit Chosen;\r\n");
  auto page = MakePage<TResStrOptionsForm>();
  // The scope starts on something other than risFile, so that both the unchanged state after a
  // cancel and the switch after a choice can be seen.
  page->ScopeRadio(risModuleInterface)->setChecked(true);
  page->FileCombo()->setCurrentText(file);
  EXPECT_TRUE(test::RunModal([&] { page->BrowseFile(); },
                             [&](QWidget* Dialog) {
                               auto* dialog = qobject_cast<QFileDialog*>(Dialog);
                               ASSERT_NE(dialog, nullptr);
                               EXPECT_EQ(dialog->defaultSuffix(), "pas");
                               EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
                               // Both sides are made canonical because the temporary directory may
                               // be reached through a symbolic link, and the plain paths could
                               // then differ for the same directory.
                               EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(dir.Path()).canonicalPath());
                               dialog->reject();
                             }));
  // Cancel changes nothing.
  EXPECT_TRUE(page->ScopeRadio(risModuleInterface)->isChecked());
  // The choice is passed directly to FileChosen, so the file dialog need not be operated. Choosing
  // a file implies the external module: the scope moves to risFile along with the text.
  page->FileChosen(file);
  EXPECT_TRUE(page->ScopeRadio(risFile)->isChecked());
  EXPECT_EQ(page->FileCombo()->currentText(), file);
}

TEST_F(StringConversionPage, ApplyingTheExternalModuleKeepsItInTheHistory) {
  test::TempDir dir;
  const QString file = dir.Write(QStringLiteral("Res.pas"), "unit Res;\r\n");
  auto page = MakePage<TResStrOptionsForm>();
  page->ScopeRadio(risFile)->setChecked(true);
  page->FileCombo()->setCurrentText(file);
  page->ApplySettings();
  auto next = MakePage<TResStrOptionsForm>();
  // An editable combo can show a text that is not in its list, so the list entry and the current
  // text are checked separately.
  EXPECT_GE(next->FileCombo()->findText(file), 0);
  EXPECT_EQ(next->FileCombo()->currentText(), file);
  EXPECT_TRUE(next->ScopeRadio(risFile)->isChecked());
}

TEST_F(StringConversionPage, InTheOptionsDialog) {
  // Declared before the dialog, so the images exist while the page is built and are destroyed only
  // after the dialog.
  TJarnexImagesDM images;
  test::TShownOptionsDialog shown(TResStrOptionsForm::Class(), QStringLiteral("ResourceStringWizard"), QSize(960, 600));
  auto* page = shown.Page<TResStrOptionsForm>();
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->BrowseButton()->icon().isNull());
  EXPECT_EQ(page->BrowseButton()->height(), page->FileCombo()->height());
  page->WordConcatEdit()->setText(QStringLiteral("_"));
  test::SaveScreenshot(shown.Dialog(), QStringLiteral("TResStrOptionsForm"));
  // Closing with mrOk applies the page, which is why the separator typed above is expected in the
  // options afterwards.
  shown.Close(mrOk);
  EXPECT_EQ(ResStrOptions().WordConcatStr(), "_");
}

// --- the scanner page --------------------------------------------------------------------------

using StringScannerPage = StringPagesTest;

TEST_F(StringScannerPage, IsBelowTheConversionPage) {
  TOptionsFrameClass pageClass = TKvStringScanOptionsForm::Class();
  EXPECT_EQ(pageClass->Description(), "String scanner");
  EXPECT_EQ(pageClass->OptionsID(), "StringScanFilterOptions");
  EXPECT_EQ(pageClass->OptionsParent(), "ResourceStringWizard");
}

TEST_F(StringScannerPage, ShowsTheOptionsAndAFilterNotUsedAsEmpty) {
  TStringScanFilter& filter = ResStrOptions().ScanFilter();
  // These two assertions fix the starting state the test relies on: the line filter is in use and
  // the string filter is not. The memos below must show exactly that difference.
  ASSERT_TRUE(filter.UseLineFilter());
  ASSERT_FALSE(filter.UseStringFilter());
  // Has to be set before the page is made, because the page takes its values while loading. The
  // combo then shows this conversion as "do not localize".
  ResStrOptions().SetDefaultConversion(stUnlocalized);
  auto page = MakePage<TKvStringScanOptionsForm>();
  // The option keeps CRLF line ends while a QPlainTextEdit returns its text with plain line feeds,
  // so the expected text is converted before the comparison.
  EXPECT_EQ(page->LineFilterMemo()->toPlainText(), QString(filter.LineFilter()).replace("\r\n", "\n"));
  EXPECT_EQ(page->StringFilterMemo()->toPlainText(), QString());
  EXPECT_EQ(page->MinStringLengthEdit()->Value(), 2);
  EXPECT_EQ(page->UnlocalizedEdit()->text(), ResStrOptions().UnlocalizedComment());
  EXPECT_EQ(page->DefaultConversionCombo()->count(), 4);
  EXPECT_EQ(page->DefaultConversionCombo()->currentText(), "do not localize");
  EXPECT_EQ(page->ScrollOffsetEdit()->Value(), 2);
}

// Blanks before the slashes are accepted, and two slashes alone are enough. Slashes after other
// text, a single slash, another comment style and an empty tag are refused, so unlike the
// identifier parts of the conversion page a tag may not be empty.
TEST_F(StringScannerPage, CommentTagsMustStartWithTwoSlashes) {
  const struct {
    const char* Unlocalized;
    const char* CustomMark;
    const char* Error;
  } cases[] = {
      {"   // do not localize", " // TODO : check", ""},
      {"// x", "//", ""},
      {"x // do not localize", "//", "Invalid unlocalized comment tag"},
      {"/ do not localize", "//", "Invalid unlocalized comment tag"},
      {"//", "{ TODO }", "Invalid custom mark comment tag"},
      {"", "//", "Invalid unlocalized comment tag"},
  };
  auto page = MakePage<TKvStringScanOptionsForm>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Unlocalized);
    page->UnlocalizedEdit()->setText(QString::fromLatin1(c.Unlocalized));
    page->CustomMarkEdit()->setText(QString::fromLatin1(c.CustomMark));
    EXPECT_EQ(ValidationError(*page), QString::fromLatin1(c.Error));
  }
}

TEST_F(StringScannerPage, AnInvalidExpressionFailsWithTheEnginesMessage) {
  auto page = MakePage<TKvStringScanOptionsForm>();
  page->LineFilterMemo()->setPlainText(QStringLiteral("(assert"));
  QString expected;
  try {
    // The expected message is taken from the engine itself, using the same unclosed group. The
    // test thus asks that Validate passes the engine's text on unchanged, without fixing its
    // wording.
    TRegEx(QStringLiteral("(assert"), {}).IsMatch(u"abc");
  } catch (const Exception& e) {
    expected = e.Message();
  }
  // Without this the comparison below would have nothing to compare if the engine accepted the
  // expression.
  ASSERT_FALSE(expected.isEmpty());
  try {
    page->Validate();
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), expected);
  }
  // A memo of blanks is emptied and passes.
  page->LineFilterMemo()->setPlainText(QStringLiteral("  \n  "));
  page->StringFilterMemo()->setPlainText(QStringLiteral("\\{[0-9A-F-]+\\}"));
  EXPECT_TRUE(page->Validate());
  // Validate also edits the page: a memo holding only blanks and line breaks is cleared, so that
  // ApplySettings later sees it as a filter not in use.
  EXPECT_EQ(page->LineFilterMemo()->toPlainText(), QString());
}

TEST_F(StringScannerPage, ClearingTheLineMemoTurnsTheFilterOffAndKeepsTheExpression) {
  // A reference into the options, so the checks after ApplySettings see the new values. The
  // expression is copied before the page can touch it.
  TStringScanFilter& filter = ResStrOptions().ScanFilter();
  const QString expression = filter.LineFilter();
  auto page = MakePage<TKvStringScanOptionsForm>();
  page->LineFilterMemo()->clear();
  page->StringFilterMemo()->setPlainText(QStringLiteral("^x$"));
  page->MinStringLengthEdit()->SetValue(4);
  page->CaseSensitiveBox()->setChecked(true);
  page->CustomMarkEdit()->setText(QStringLiteral("// CHECK"));
  // The enumeration value serves directly as the combo index, so the order of the combo entries
  // has to follow the order of the enumeration.
  page->DefaultConversionCombo()->setCurrentIndex(stConst);
  page->ScrollOffsetEdit()->SetValue(7);
  page->UnlocalizedEdit()->setText(QStringLiteral(" // nl"));
  ASSERT_TRUE(page->Validate());
  page->ApplySettings();
  // An empty memo clears only the use flag and leaves the stored expression. A filled memo sets
  // both, as the string filter shows with ^x$.
  EXPECT_FALSE(filter.UseLineFilter());
  EXPECT_EQ(filter.LineFilter(), expression);
  EXPECT_TRUE(filter.UseStringFilter());
  EXPECT_EQ(filter.StringFilter(), "^x$");
  EXPECT_EQ(filter.MinStringLength(), 4);
  EXPECT_TRUE(filter.CaseSensitive());
  EXPECT_EQ(ResStrOptions().CustomMarkComment(), "// CHECK");
  EXPECT_EQ(ResStrOptions().DefaultConversion(), stConst);
  EXPECT_EQ(ResStrOptions().ScrollOffset(), 7);
  // The blank before the slashes is stored too: validation tolerates leading blanks and does not
  // trim them away.
  EXPECT_EQ(ResStrOptions().UnlocalizedComment(), " // nl");
  // Used again, the old expression returns.
  auto next = MakePage<TKvStringScanOptionsForm>();
  EXPECT_EQ(next->LineFilterMemo()->toPlainText(), QString());
  // Only the flag is switched on and the page loaded again. The memo fills with the old
  // expression, which shows that turning the filter off had lost nothing.
  filter.SetUseLineFilter(true);
  next->LoadSettings();
  EXPECT_EQ(next->LineFilterMemo()->toPlainText(), QString(expression).replace("\r\n", "\n"));
}

TEST_F(StringScannerPage, TheLinkOpensTheSyntaxDocument) {
  auto page = MakePage<TKvStringScanOptionsForm>();
  test::TShellOpenRecorder shell;
  page->OpenSyntaxDocument();
  EXPECT_EQ(shell.Targets(), QStringList{GetModulePath() + QStringLiteral("kv_regexp_syntax.htm")});
  // From here the recorder answers 2, which the page has to treat as a failed opening and turn
  // into its own message.
  shell.SetAnswer(2);
  try {
    page->OpenSyntaxDocument();
    ADD_FAILURE() << "no exception";
  } catch (const EKvToolsException& e) {
    EXPECT_EQ(e.Message(), "Cannot open syntax document");
  }
  EXPECT_EQ(page->SyntaxLink()->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(StringScannerPage, InTheOptionsDialog) {
  // The scanner page names the conversion page as its parent, so the parent is registered before
  // the dialog is built. It is removed again after the dialog's block has ended, leaving the
  // registry as it was for later tests.
  EnvOptionsRegistry().RegisterFrame(TResStrOptionsForm::Class());
  {
    test::TShownOptionsDialog shown(TKvStringScanOptionsForm::Class(), QStringLiteral("StringScanFilterOptions"),
                                    QSize(960, 640));
    auto* page = shown.Page<TKvStringScanOptionsForm>();
    ASSERT_NE(page, nullptr);
    test::SaveScreenshot(shown.Dialog(), QStringLiteral("TKvStringScanOptionsForm"));
    page->ScrollOffsetEdit()->SetValue(5);
    shown.Close(mrOk);
  }
  EnvOptionsRegistry().UnregisterFrame(TResStrOptionsForm::Class());
  EXPECT_EQ(ResStrOptions().ScrollOffset(), 5);
}

}  // namespace
}  // namespace kyx
