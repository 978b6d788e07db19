// Surrounding with templates over the headless text host: the three styles, the cursor mark,
// the named wizards, the template pop-up's context and the silent ends.

#include "EditingTestSupport.h"
#include "TextCommandTestSupport.h"

#include "Editing/EditingHooks.h"
#include "Editing/EditingOptions.h"
#include "Editing/ModuleEditors.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Editing/TextHost/TextModuleLinks.h"
#include "Engine/ModuleItems.h"
#include "Engine/Surrounds.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace kyx {
namespace {

using namespace kyx::test;

const QString SurroundFixture = QStringLiteral("text/surround.pas");

TSurroundTemplateData Template(const QString& Prefix, const QString& Postfix, int IndentLevel = 1,
                               TSurroundTemplateStyle Style = stsDefault) {
  TSurroundTemplateData data;
  InitSurroundTemplateData(data);
  data.Prefix = Prefix;
  data.Postfix = Postfix;
  data.IndentLevel = IndentLevel;
  data.Style = Style;
  return data;
}

class SurroundWithTest : public TextCommandTestBase {
protected:
  void Load(const TFixture& Fixture) {
    LinkText(Fixture.Lines, QStringLiteral("Surround.pas"));
    ApplyMarks(Fixture, View());
  }
  // The template pop-up chooses Data and remembers the context it was shown with.
  void Choose(const TSurroundTemplateData& Data) {
    EditingHooks().SurroundWithHandler = [this, Data](TSurroundTemplateContext& Context, TSurroundTemplateData& Chosen) {
      Shown.emplace();
      Shown->Macros = Context.Macros()->ToStringList();
      Shown->StoreKind = Context.StoreKind();
      Shown->Language = Context.Language();
      Chosen = Data;
      return true;
    };
  }
  // Runs a golden case of the fixture: the selection (or, when empty, the cursor) set, the
  // preparation, then SurroundWith with the wizard name.
  ::testing::AssertionResult RunCase(const QString& Name, const TRect& Selection, const std::function<void()>& Prepare,
                                     const QString& Wizard = QString()) {
    TGoldenCase golden;
    golden.Name = Name;
    golden.Command = [&](TTextModuleLink& L) {
      PlaceCursorOrSelection(*L.EditorInterface(), Selection);
      if (Prepare) Prepare();
      L.Editor()->SurroundWith(nullptr, Wizard);
    };
    return RunGolden(SurroundFixture, golden);
  }

  struct TShown {
    QStringList Macros;
    TSurroundStoreKind StoreKind;
    TSourceLanguageKind Language;
  };
  std::optional<TShown> Shown;
};

TEST_F(SurroundWithTest, ParenthesesWizardWrapsTheSelectedExpression) {
  EXPECT_TRUE(RunCase(QStringLiteral("parens"), TRect{7, 8, 12, 8}, nullptr, QStringLiteral("ParenthesesWizard")));
  EXPECT_FALSE(Shown.has_value());  // a named wizard needs no pop-up
}

TEST_F(SurroundWithTest, ParenthesesWizardWithoutSelectionInsertsAPairAtTheCursor) {
  Load(ReadFixture(SurroundFixture));
  View().SetCursor(10, 7);
  Editor().SurroundWith(nullptr, QStringLiteral("ParenthesesWizard"));
  EXPECT_EQ(Lines()[10], QStringLiteral("  Call(()X);"));
  EXPECT_TRUE(CursorAt(10, 9));
}

TEST_F(SurroundWithTest, BlockStyleCases) {
  const struct {
    const char* Case;
    TRect Selection;  // empty: the cursor at Left, Top
    TSurroundTemplateData Data;
  } cases[] = {
      // Prefix and postfix at the lines' indentation, the lines one block indention deeper.
      {"block", TRect{0, 10, 10, 11}, Template(QStringLiteral("begin"), QStringLiteral("end;"))},
      // Ending at column 0 of the next line: only the lines before it.
      {"col0", TRect{0, 10, 0, 11}, Template(QStringLiteral("begin"), QStringLiteral("end;"))},
      // A blank line without indentation takes the indentation of the line above.
      {"blank", TRect{0, 12, 0, 12}, Template(QStringLiteral("begin"), QStringLiteral("end;"), 0)},
      // The mark in a prefix line sets the cursor.
      {"mark", TRect{0, 10, 10, 11}, Template(QStringLiteral("if >|< then\r\nbegin"), QStringLiteral("end;"))},
      // Level -1 lowers the indentation by one block indention.
      {"outdent", TRect{0, 10, 10, 11}, Template(QStringLiteral("try"), QStringLiteral("finally\nend;"), -1)},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(RunCase(QString::fromUtf8(c.Case), c.Selection, [&] { Choose(c.Data); })) << c.Case;
}

TEST_F(SurroundWithTest, CursorInSelectionPutsTheCursorOnTheFirstSurroundedLine) {
  Load(ReadFixture(SurroundFixture));
  View().SetSelRect(TRect{0, 10, 10, 11});
  TSurroundTemplateData data = Template(QStringLiteral("begin"), QStringLiteral(">|<end;"));
  data.CursorInSelection = true;
  Choose(data);
  Editor().SurroundWith(nullptr, QString());
  EXPECT_TRUE(CursorAt(11, 4));
}

TEST_F(SurroundWithTest, SingleLineStylePutsTheTextsAtTheSelectionsEnds) {
  EXPECT_TRUE(RunCase(QStringLiteral("single"), TRect{7, 11, 8, 11},
                      [&] { Choose(Template(QStringLiteral("IntToStr("), QStringLiteral(")"), 0, stsSingleLine)); }));
}

TEST_F(SurroundWithTest, SingleLineStyleOverSeveralLines) {
  Load(ReadFixture(SurroundFixture));
  // From "A" on line 8 to behind "Call(X)" on line 10; line breaks in the texts become blanks.
  View().SetSelRect(TRect{7, 8, 9, 10});
  Choose(Template(QStringLiteral("{\r\n"), QStringLiteral("\n}>|<"), 0, stsSingleLine));
  Editor().SurroundWith(nullptr, QString());
  EXPECT_TRUE(SameLines({"  X := { A + B;", "  { It's }", "  Call(X) };"}, Lines().mid(8, 3)));
  EXPECT_TRUE(CursorAt(10, 11));
}

TEST_F(SurroundWithTest, SingleLineStyleWithTheMarkInThePrefix) {
  LinkText({QStringLiteral("  X := A;")});
  View().SetSelRect(TRect{7, 0, 8, 0});
  Choose(Template(QStringLiteral("Max(>|<, "), QStringLiteral(")"), 0, stsSingleLine));
  Editor().SurroundWith(nullptr, QString());
  EXPECT_EQ(Lines()[0], QStringLiteral("  X := Max(, A);"));
  EXPECT_TRUE(CursorAt(0, 11));
}

TEST_F(SurroundWithTest, SingleLineStylePadsAShortLine) {
  Load(ReadFixture(SurroundFixture));
  View().SetCursor(12, 4);  // behind the end of the blank line
  Choose(Template(QStringLiteral("<"), QStringLiteral(">"), 0, stsSingleLine));
  Editor().SurroundWith(nullptr, QString());
  EXPECT_EQ(Lines()[12], QStringLiteral("    <>"));
}

TEST_F(SurroundWithTest, SingleLineStyleWithWordSelectTakesTheTokenAtTheCursor) {
  TSurroundTemplateData data = Template(QStringLiteral("("), QStringLiteral(")>|<"), 0, stsSingleLine);
  data.WordSelect = true;
  EXPECT_TRUE(RunCase(QStringLiteral("word"), TRect{7, 10, 7, 10}, [&] { Choose(data); }));
}

TEST_F(SurroundWithTest, MultiLineWizardDecoratesEveryLine) {
  const auto dialog = [](TSurroundTemplateData& Data) {
    EXPECT_EQ(Data.Style, stsMultiLine);
    Data.Prefix = QStringLiteral("Log('");
    Data.Postfix = QStringLiteral("');");
    Data.CorrectQuotes = true;
    return true;
  };
  EXPECT_TRUE(RunCase(QStringLiteral("multi"), TRect{0, 9, 0, 10},
                      [&] { EditingHooks().MultiLineSurroundDialog = dialog; }, QStringLiteral("MultiLineWizard")));
}

TEST_F(SurroundWithTest, MultiLineStyleKeepsQuotesWithoutCorrection) {
  Load(ReadFixture(SurroundFixture));
  View().SetSelRect(TRect{0, 9, 10, 10});
  Choose(Template(QStringLiteral("// "), QStringLiteral(" //"), 0, stsMultiLine));
  Editor().SurroundWith(nullptr, QString());
  EXPECT_TRUE(SameLines({"  // { It's } //", "  // Call(X); //"}, Lines().mid(9, 2)));
}

TEST_F(SurroundWithTest, CancelledOrUnchosenTemplatesChangeNothing) {
  const TFixture fixture = ReadFixture(SurroundFixture);
  Load(fixture);
  View().SetSelRect(TRect{0, 9, 0, 10});
  // The multi-line dialog is cancelled by default: the silent abort.
  EXPECT_THROW(Editor().SurroundWith(nullptr, QStringLiteral("MultiLineWizard")), EAbort);
  EXPECT_TRUE(SameLines(fixture.Lines, Lines()));
  // The pop-up chooses nothing by default: the command just ends.
  EXPECT_NO_THROW(Editor().SurroundWith(nullptr, QString()));
  EXPECT_TRUE(SameLines(fixture.Lines, Lines()));
  // Without a cursor there is nothing to surround.
  View().ClearSelection();
  View().ClearCursor();
  Choose(Template(QStringLiteral("begin"), QStringLiteral("end;")));
  EXPECT_THROW(Editor().SurroundWith(nullptr, QString()), EAbort);
  EXPECT_TRUE(SameLines(fixture.Lines, Lines()));
}

TEST_F(SurroundWithTest, SelectEntityNeedsARoutineBody) {
  Load(ReadFixture(SurroundFixture));
  View().SetCursor(10, 3);
  TSurroundTemplateData data = Template(QStringLiteral("try"), QStringLiteral("finally\nend;"));
  data.SelectEntity = true;
  Choose(data);
  ExpectRefusal([&] { Editor().SurroundWith(nullptr, QString()); },
                QStringLiteral("Cannot expand template: no method body at cursor position"));
  EXPECT_TRUE(SameLines(ReadFixture(SurroundFixture).Lines, Lines()));
}

TEST_F(SurroundWithTest, ThePopUpGetsTheMacrosOfThePosition) {
  Load(ParseFixture(QStringLiteral("unit Fav;\n\ninterface\n\ntype\n  TFoo = class\n  public\n"
                                   "    procedure Run;\n  end;\n\nimplementation\n\nprocedure TFoo.Run;\n"
                                   "begin\n  ⟦Go⟧;\nend;\n\nend.")));
  Choose(Template(QStringLiteral("begin"), QStringLiteral("end;")));
  Editor().SurroundWith(nullptr, QString());
  ASSERT_TRUE(Shown.has_value());
  EXPECT_EQ(Shown->StoreKind, sskDefault);
  EXPECT_EQ(Shown->Language, lanPascal);
  EXPECT_EQ(Shown->Macros, (QStringList{"classname=TFoo", "membername=Run", "token=Go"}));
  // Given macros replace the computed ones; the token is always the editor's.
  Load(ParseFixture(QStringLiteral("unit U;\n⟦X⟧\nend.")));
  TStringList given;
  given.Add(QStringLiteral("classname=TGiven"));
  Editor().SurroundWith(&given, QString());
  EXPECT_EQ(Shown->Macros, (QStringList{"classname=TGiven", "token=X"}));
}

TEST_F(SurroundWithTest, OtherWizardNamesLetTheUserChoose) {
  Load(ReadFixture(SurroundFixture));
  TSurroundTemplateData data;
  InitSurroundTemplateData(data);
  EXPECT_FALSE(Editor().HandleSurroundWizard(QStringLiteral("BlockWizard"), nullptr, data, TRect{}));
  EXPECT_TRUE(data.Prefix.isEmpty());
  EXPECT_TRUE(Editor().HandleSurroundWizard(QStringLiteral("ParenthesesWizard"), nullptr, data, TRect{}));
  EXPECT_EQ(data.Prefix, QStringLiteral("("));
  EXPECT_EQ(data.Postfix, QStringLiteral(")>|<"));
  EXPECT_EQ(data.Style, stsSingleLine);
  EXPECT_TRUE(data.CursorInSelection);
  EXPECT_FALSE(data.WordSelect);
}

}  // namespace
}  // namespace kyx
