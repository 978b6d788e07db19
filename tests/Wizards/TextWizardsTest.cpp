// The text wizards through the headless host: reserved words re-cased in each style (strings
// and comments left alone), tabs expanded and re-filled, white space trimmed, selected lines
// turned into string literals; the refusals (no selection, a read-only buffer, a cancelled
// options dialog), one undo per change, the lines of a multi-line string left as they are,
// the registration and the options in the registry.

#include "Editing/GoldenTextRunner.h"
#include "Editing/ModuleEditors.h"
#include "Editing/TextHost/Scripting.h"
#include "Editing/TextHost/TextBufferSynchronizers.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Editing/TextHost/TextModuleLinks.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Windows/Registry.h"
#include "Wizards/SampleWizards.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

namespace kyx {
namespace {

using namespace kyx::test;

// Wizards are run by name in two ways. Golden cases pair a fixture file with a named case and go
// through RunGolden, with scripts answering the options dialog; direct cases link lines into a
// buffer, run the wizard and compare the buffer afterwards. A few tests call the wizard functions,
// the registration or the options without an editor. All of them rely on the fixture class, which
// registers the wizards before a test and removes them after it.
const QString TextDir = QStringLiteral("../wizards/text/");

// The object behind ResWordFmtOptions() is shared by the wizards and goes away with
// FinalizeSampleWizards. Tests may therefore change it without restoring it: the next set-up
// begins with fresh options.
class TextWizardsTest : public ModuleEditorTest {
protected:
  void SetUp() override {
    ModuleEditorTest::SetUp();
    InitializeSampleWizards();
  }
  void TearDown() override {
    // Tear-down runs in the reverse order of set-up, so the wizards go while the base fixture is
    // still in place.
    FinalizeSampleWizards();
    ModuleEditorTest::TearDown();
  }

  // The tab wizards take the block indent as the width of a tab, so it is fixed here rather than
  // left to a default.
  static void BlockIndentTwo(TModuleEditorOptions& Options) { Options.SetBlockIndention(2); }

  // A case that runs WizardName with a block indent of 2.
  static TGoldenCase WizardCase(const QString& Name, const QString& WizardName) {
    TGoldenCase golden;
    golden.Name = Name;
    golden.Options = BlockIndentTwo;
    // The name is captured by value because the command runs only after this function has
    // returned.
    golden.Command = [WizardName](TTextModuleLink& L) { L.Editor()->RunWizard(WizardName); };
    return golden;
  }

  // The reserved-word options dialog answers with Style (or is cancelled).
  static void ScriptStyle(TReservedWordStyle Style, bool Accept = true) {
    // The style is set even when Accept is false, so a cancelled dialog still carries a changed
    // style that must not reach the text. The cast to a reference throws if another kind of part
    // is being edited.
    TEditorScripts::Add(etResWordFmtOptions, [Style, Accept](TEditable& Part) {
      auto& options = dynamic_cast<TResWordFmtOptions&>(Part);
      options.SetReservedWordStyle(Style);
      return Accept;
    });
  }
};

TEST_F(TextWizardsTest, FormatReservedWordsRecasesOnlyTheReservedWordTokens) {
  const struct {
    const char* Name;
    TReservedWordStyle Style;
  } cases[] = {{"first", rwsFirstCapital}, {"upper", rwsUpper}, {"lower", rwsLower}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TGoldenCase golden = WizardCase(QString::fromUtf8(c.Name), FormatResWordsWizardName);
    // A lambda cannot capture a member of c by name, and the script runs later, inside RunGolden;
    // it gets a copy of its own.
    const TReservedWordStyle style = c.Style;
    golden.Script = [style](TScriptedAnswerer&) { ScriptStyle(style); };
    EXPECT_TRUE(RunGolden(TextDir + QStringLiteral("words.pas"), golden));
    EXPECT_EQ(ResWordFmtOptions()->ReservedWordStyle(), style) << "the dialog's choice is kept";
  }
}

TEST_F(TextWizardsTest, FormatReservedWordsWithDontAskMeAgainUsesTheStoredStyle) {
  ResWordFmtOptions()->SetDontAskMeAgain(true);
  // The case name is the same "upper" as in the dialog test above, so the stored style has to give
  // the same text as the chosen one.
  ResWordFmtOptions()->SetReservedWordStyle(rwsUpper);
  // No script: a dialog run would be an unscripted editor and change nothing.
  EXPECT_TRUE(RunGolden(TextDir + QStringLiteral("words.pas"), WizardCase(QStringLiteral("upper"), FormatResWordsWizardName)));
}

TEST_F(TextWizardsTest, CancellingTheOptionsDialogChangesNothing) {
  TGoldenCase golden = WizardCase(QString(), FormatResWordsWizardName);
  golden.Script = [](TScriptedAnswerer&) { ScriptStyle(rwsUpper, false); };
  // The cancel is expected to arrive as an abort of the command, not as a normal return.
  golden.ExpectAbort = true;
  EXPECT_TRUE(RunGolden(TextDir + QStringLiteral("words.pas"), golden));
}

TEST_F(TextWizardsTest, TheLineWizardsRewriteLeadingAndTrailingWhiteSpace) {
  const struct {
    const char* Fixture;
    const char* Case;
    const QString& Wizard;
  } cases[] = {
      {"tabs.pas", "expand", ExpandTabsWizardName},
      {"trim.pas", "trim", WhiteSpaceWizardName},
      {"fill.pas", "fill", OptimalFillTabsWizardName},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Fixture);
    EXPECT_TRUE(RunGolden(TextDir + QString::fromUtf8(c.Fixture), WizardCase(QString::fromUtf8(c.Case), c.Wizard)));
  }
}

TEST_F(TextWizardsTest, TheLinesOfAMultiLineStringStayAsTheyAre) {
  const struct {
    const char* Case;
    const QString& Wizard;
  } cases[] = {
      {"expand", ExpandTabsWizardName},
      {"trim", WhiteSpaceWizardName},
      {"fill", OptimalFillTabsWizardName},
      {"first", FormatResWordsWizardName},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    TGoldenCase golden = WizardCase(QString::fromUtf8(c.Case), c.Wizard);
    // Of these wizards only this one asks for options, and DontAskMeAgain is not set here, so its
    // dialog needs an answer.
    if (c.Wizard == FormatResWordsWizardName) golden.Script = [](TScriptedAnswerer&) { ScriptStyle(rwsFirstCapital); };
    EXPECT_TRUE(RunGolden(TextDir + QStringLiteral("multiline.pas"), golden));
  }
}

// WizardCase selects nothing and this wizard refuses to run without a selection, so the selection
// has to come with the fixture.
TEST_F(TextWizardsTest, CodeToStringTurnsTheSelectedLinesIntoLiterals) {
  EXPECT_TRUE(RunGolden(TextDir + QStringLiteral("tostring.pas"), WizardCase(QStringLiteral("string"), CodeToStringWizardName)));
}

TEST_F(TextWizardsTest, CodeToStringWithoutASelectionIsRefused) {
  TTextModuleLink& link = LinkText({QStringLiteral("unit U;"), QStringLiteral("end.")});
  const QStringList before = link.Buffer()->ToStringList();
  try {
    link.Editor()->RunWizard(CodeToStringWizardName);
    // Reached only when nothing was thrown. It records the failure without leaving the test, so
    // the buffer is still compared below.
    ADD_FAILURE() << "no refusal";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Nothing selected"));
  }
  EXPECT_EQ(link.Buffer()->ToStringList(), before);
}

TEST_F(TextWizardsTest, CodeLineToStringBreaksLongLinesAndDoublesQuotes) {
  // A piece holds at most 255 source characters, counted before quotes are doubled. In the last
  // case 254 letters and the first quote make 255, although they are written as 256; the second
  // quote starts the next piece and is written as ''''. With 253 letters the break falls at the
  // end of the line, so the second piece is the empty literal ''.
  const QString a255(255, u'a');
  const struct {
    QString Line;
    int Number;
    // The form is an opening quote, the text with each quote doubled, a closing quote, then #13#10
    // + // and Number. So a 'b' ends in three quotes: two for its own last quote and one that
    // closes the literal.
    QString Expected;
  } cases[] = {
      {QStringLiteral("'"), 0, QStringLiteral("''''#13#10 + //0")},
      {QString(), 4, QStringLiteral("''#13#10 + //4")},
      {QStringLiteral("a 'b'"), 1, QStringLiteral("'a ''b'''#13#10 + //1")},
      // 300 characters: the first 255, a break, the other 45.
      {QString(300, u'a'), 0, u'\'' + a255 + QStringLiteral("' + \r\n'") + QString(45, u'a') + QStringLiteral("'#13#10 + //0")},
      // 252 characters fit; 253 and more close the piece after the last one.
      {QString(252, u'a'), 2, u'\'' + QString(252, u'a') + QStringLiteral("'#13#10 + //2")},
      {QString(253, u'a'), 2, u'\'' + QString(253, u'a') + QStringLiteral("' + \r\n''#13#10 + //2")},
      // A doubled quote does not count towards the 255.
      {QString(254, u'a') + QStringLiteral("''"), 0,
       u'\'' + QString(254, u'a') + QStringLiteral("''") + QStringLiteral("' + \r\n'''") + QStringLiteral("'#13#10 + //0")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line.left(20).toStdString());
    EXPECT_EQ(CodeLineToString(c.Line, c.Number), c.Expected);
  }
}

TEST_F(TextWizardsTest, AReadOnlyBufferIsRefusedBeforeAnythingChanges) {
  const QString wizards[] = {FormatResWordsWizardName, ExpandTabsWizardName, WhiteSpaceWizardName,
                             CodeToStringWizardName, OptimalFillTabsWizardName};
  for (const QString& wizard : wizards) {
    SCOPED_TRACE(wizard.toStdString());
    const TFixture fixture = ReadFixture(TextDir + QStringLiteral("trim.pas"));
    TTextModuleLink& link = LinkText(fixture.Lines);
    link.EditorInterface()->SetSelRect(TRect{0, 0, 4, 2});
    link.Synchronizer()->SetReadOnly(true);
    // Keeps the reserved-word wizard from opening its dialog, which has no script here.
    ResWordFmtOptions()->SetDontAskMeAgain(true);
    // Declining to make the buffer writable refuses the edit.
    Answerer().Answer(QStringLiteral("read only"), mrCancel);
    EXPECT_THROW(link.Editor()->RunWizard(wizard), EAbort);
    EXPECT_EQ(link.Buffer()->ToStringList(), fixture.Lines);
    // An answer still waiting would mean that the EAbort came from something other than the
    // read-only question.
    EXPECT_EQ(Answerer().PendingAnswers(), 0) << "the buffer was asked about";
  }
}

TEST_F(TextWizardsTest, OneUndoTakesTheWholeChangeBack) {
  const QString wizards[] = {FormatResWordsWizardName, ExpandTabsWizardName, WhiteSpaceWizardName,
                             CodeToStringWizardName, OptimalFillTabsWizardName};
  ResWordFmtOptions()->SetDontAskMeAgain(true);
  // Upper case is chosen so that the reserved-word wizard has something to change in the fixture.
  ResWordFmtOptions()->SetReservedWordStyle(rwsUpper);
  for (const QString& wizard : wizards) {
    SCOPED_TRACE(wizard.toStdString());
    const TFixture fixture = ReadFixture(TextDir + QStringLiteral("multiline.pas"));
    TTextModuleLink& link = LinkText(fixture.Lines);
    link.EditorInterface()->SetSelRect(TRect{0, 0, 4, 1});
    link.Editor()->RunWizard(wizard);
    // Without a change the comparison after the undo would pass and prove nothing.
    EXPECT_NE(link.Buffer()->ToStringList(), fixture.Lines);
    // Ends the test, with the wizards still to come, rather than undoing when there is nothing to
    // undo.
    ASSERT_TRUE(link.Synchronizer()->CanUndoLastOperation());
    link.Synchronizer()->UndoLastOperation();
    EXPECT_EQ(link.Buffer()->ToStringList(), fixture.Lines);
  }
}

TEST_F(TextWizardsTest, FormatReservedWordsKeepsEveryOtherCharacter) {
  // The unclosed string shows where an error token stops: BEGIN on its line stays, while END on
  // the next line is code again and becomes end.
  const struct {
    const char* Text;
    TReservedWordStyle Style;
    const char* Expected;
  } cases[] = {
      // Line breaks of every kind, and no final one.
      {"BEGIN\r\nend\rEnd\nbegin", rwsFirstCapital, "Begin\r\nEnd\rEnd\nBegin"},
      // An escaped identifier is not a reserved word; a directive is not re-cased.
      {"&Begin := 1; {$IFDEF Begin}", rwsLower, "&Begin := 1; {$IFDEF Begin}"},
      // An unclosed string is an error token: the text after it stays too.
      {"x := 'BEGIN\nEND", rwsLower, "x := 'BEGIN\nend"},
      // Non-reserved identifiers keep their case.
      {"Writeln(Result) OR Xor", rwsLower, "Writeln(Result) or xor"},
      // A multi-line string is one token.
      {"s := '''\n  Begin and END\n  ''';\nEND", rwsLower, "s := '''\n  Begin and END\n  ''';\nend"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    // A static call with the style as an argument: neither an editor nor the stored options play a
    // part.
    EXPECT_EQ(TFormatReservedWordsWizard::FormatReservedWords(QString::fromUtf8(c.Text), c.Style),
              QString::fromUtf8(c.Expected));
  }
}

TEST_F(TextWizardsTest, TheWizardsAreRegisteredInOrderWithTheirLanguages) {
  const struct {
    const QString& Name;
    TSourceLanguages Languages;
  } cases[] = {
      {FormatResWordsWizardName, {lanPascal}},
      {ExpandTabsWizardName, {lanUndefined, lanPascal}},
      {WhiteSpaceWizardName, {lanUndefined, lanPascal}},
      {CodeToStringWizardName, {lanUndefined, lanPascal}},
      {OptimalFillTabsWizardName, {lanUndefined, lanPascal}},
  };
  int previous = -1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name.toStdString());
    int index = -1;
    ASSERT_TRUE(FindModuleEditorWizard(c.Name, index));
    // Only the relative order counts, so other wizards may be registered in between. Starting
    // previous at -1 lets the first one sit at index 0.
    EXPECT_GT(index, previous);
    previous = index;
    EXPECT_EQ(ModuleEditorWizards(index)->ClassName(), c.Name);
    EXPECT_EQ(ModuleEditorWizards(index)->SupportedLanguages(), c.Languages);
  }
  // Finalizing must take out each of the five wizards and the shared options too.
  FinalizeSampleWizards();
  EXPECT_EQ(ResWordFmtOptions(), nullptr);
  for (const auto& c : cases) {
    int index = -1;
    EXPECT_FALSE(FindModuleEditorWizard(c.Name, index)) << c.Name.toStdString();
  }
  // Registers them again so that the finalizing in TearDown has something to remove, as after any
  // other test.
  InitializeSampleWizards();
}

TEST_F(TextWizardsTest, TheOptionsGoToTheRegistryByName) {
  const QString key = QStringLiteral("\\Software\\KyxTests\\ReservedWordsWizard");
  // Clears what an earlier run may have left: a failed ASSERT below returns before the delete at
  // the end.
  TRegistry().DeleteKey(key);
  {
    // Fresh: the defaults.
    TRegistry registry;
    // The key was just deleted, so it has to be created here; the true asks for that.
    ASSERT_TRUE(registry.OpenKey(key, true));
    // Loading and saving need no editor, hence the nullptr. The temporary wizard works on the
    // shared options, which is why the results are read from ResWordFmtOptions().
    TFormatReservedWordsWizard(nullptr).LoadOptions(registry);
    EXPECT_FALSE(ResWordFmtOptions()->DontAskMeAgain());
    EXPECT_EQ(ResWordFmtOptions()->ReservedWordStyle(), rwsLower);
    ResWordFmtOptions()->SetDontAskMeAgain(true);
    ResWordFmtOptions()->SetReservedWordStyle(rwsFirstCapital);
    TFormatReservedWordsWizard(nullptr).SaveOptions(registry);
    // The style is stored as the name of its enumerator, not as a number.
    EXPECT_EQ(registry.ReadString(QStringLiteral("ReservedWordStyle")), QStringLiteral("rwsFirstCapital"));
    EXPECT_TRUE(registry.ValueExists(QStringLiteral("DontAskMeAgain")));
  }
  FinalizeSampleWizards();
  InitializeSampleWizards();
  // Shows that the re-registration dropped the values set above, so the ones found after the next
  // load can only come from the registry.
  EXPECT_EQ(ResWordFmtOptions()->ReservedWordStyle(), rwsLower);
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(key));
    TFormatReservedWordsWizard(nullptr).LoadOptions(registry);
  }
  EXPECT_TRUE(ResWordFmtOptions()->DontAskMeAgain());
  EXPECT_EQ(ResWordFmtOptions()->ReservedWordStyle(), rwsFirstCapital);
  TRegistry().DeleteKey(key);
}

}  // namespace
}  // namespace kyx
