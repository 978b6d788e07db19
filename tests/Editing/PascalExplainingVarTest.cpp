// Introduce explaining variable, the identifier lists of extract method, and the block and
// try-finally wizards of surround-with.
#include "Editing/EditingHooks.h"
#include "Editing/ExtractIdents.h"
#include "Editing/PascalEditors.ExplainingVar.h"
#include "Editing/PascalEditorsTestSupport.h"
#include "Editing/TextHost/TextEditorInterfaces.h"

#include "Engine/Surrounds.h"
#include "Platform/Rtl/Classes.h"
#include "World/DataTyp.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

// Built on the lookup fixture because the tests expect a proposed name and type, such as "Value:
// Integer" for "Count * 2".
class PascalExplainingVarTest : public PascalTypeLookupTest {
protected:
  TTextEditorInterface& View() const { return *CurrentLink()->EditorInterface(); }
};

// Bundles a golden run of the refactoring with the automatic completion of used units switched
// off; tests that do not use this helper set that option themselves. A script, if given, plays the
// dialog for the new variable, and returning false from it cancels.
TGoldenCase ExplainCase(const QString& Name, TLocalVarScript Script = nullptr) {
  TGoldenCase golden;
  golden.Name = Name;
  golden.Options = [](TModuleEditorOptions& Options) { Options.SetAutoCompleteUsedUnits(false); };
  if (Script) golden.Script = [Script](TScriptedAnswerer&) { TEditorScripts::AddLocalVar(Script); };
  golden.Command = [](TTextModuleLink& Link) { Link.Editor()->AddExplainingVar(); };
  return golden;
}

// --- the refactoring ----------------------------------------------------------------------

TEST_F(PascalExplainingVarTest, TheAssignmentGoesRightAboveTheStatementAtItsIndentation) {
  // Receives a copy of what the dialog was offered. It is filled while RunGolden runs, so the
  // checks on it have to come afterwards.
  TLocalVarData proposed;
  EXPECT_TRUE(RunGolden(QStringLiteral("locals/explain.pas"), ExplainCase(QStringLiteral("local"), [&](TLocalVarData& Data) {
                          proposed = Data;
                          return true;
                        })));
  EXPECT_EQ(proposed.Name, QStringLiteral("Value"));
  EXPECT_EQ(proposed.DataName, QStringLiteral("Integer"));
  EXPECT_EQ(proposed.EditMode, lemExplainingVar);
  EXPECT_TRUE(proposed.Options.Contains(lvoReplaceExpressions));
  EXPECT_EQ(proposed.ExpressionCount, 1);
}

TEST_F(PascalExplainingVarTest, ReplaceAllSkipsTheOccurrenceThatIsAssignedTo) {
  QStringList viewLines;
  bool shown = false;
  TLocalVarData proposed;
  TGoldenCase golden = ExplainCase(QStringLiteral("replaceall"), [&proposed](TLocalVarData& Data) {
    proposed = Data;
    Data.Name = QStringLiteral("Item");
    Data.ReplaceAllExpressions = true;
    return true;
  });
  // The script made by ExplainCase is copied out first, since the assignment below replaces it.
  // The new one calls the copy and then installs the hooks, which write to locals of this test by
  // reference.
  const auto script = golden.Script;
  golden.Script = [&, script](TScriptedAnswerer& Answerer) {
    script(Answerer);
    EditingHooks().AddMessage = [&viewLines](const QString& FileName, const QString& Text, int Column, int Line) {
      viewLines << QStringLiteral("%1(%2,%3): %4").arg(FileName).arg(Line).arg(Column).arg(Text);
    };
    EditingHooks().ShowMessages = [&shown] { shown = true; };
  };
  golden.Verify = [&](TTextModuleLink& Link) {
    EXPECT_EQ(viewLines, QStringList{QStringLiteral("explain_all.pas(15,5): Skipped assignment to expression")});
    EXPECT_TRUE(shown);
    EXPECT_TRUE(Answerer().Messages().contains(QStringLiteral(
        "Info: Skipped cases (1) where the selected expression is assigned to, to avoid changing semantics")))
        << Answerer().Messages().join(u'|').toStdString();
    EXPECT_TRUE(Link.Editor()->Options()->ReplaceAllExpressions()) << "the choice is written back";
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("locals/explain_all.pas"), golden));
  // The count covers all matches, including the one that is assigned to. With that one skipped,
  // two are left to be replaced.
  EXPECT_EQ(proposed.ExpressionCount, 3);
  EXPECT_FALSE(proposed.ReplaceAllExpressions) << "preset from the option, off by default";
}

TEST_F(PascalExplainingVarTest, TheReplaceAllChoiceIsPresetFromTheOptionAndWrittenBack) {
  Link(QStringLiteral("locals/explain_all.pas"));
  Editor().Options()->SetAutoCompleteUsedUnits(false);
  Editor().Options()->SetReplaceAllExpressions(true);
  bool preset = false;
  // The dialog starts with the option's value true and leaves with false, so the two directions
  // can be told apart: the preset is checked through the local, the write-back through the option.
  TEditorScripts::AddLocalVar([&preset](TLocalVarData& Data) {
    preset = Data.ReplaceAllExpressions;
    Data.ReplaceAllExpressions = false;
    return true;
  });
  Editor().AddExplainingVar();
  EXPECT_TRUE(preset);
  EXPECT_FALSE(Editor().Options()->ReplaceAllExpressions());
  // Only the selection was replaced.
  EXPECT_EQ(Lines().value(15), QStringLiteral("    Data.Sum := Value + 1;"));
  EXPECT_EQ(Lines().value(17), QStringLiteral("    Writeln(Data.Items[I]);"));
}

TEST_F(PascalExplainingVarTest, AnEarlierOccurrenceAskedAndCancelledChangesNothing) {
  TGoldenCase golden = ExplainCase(QStringLiteral("unused"));
  // Cancelling the question raises EAbort, which the golden run is told to expect. The script set
  // next replaces the empty one of ExplainCase and answers the question instead of a dialog.
  golden.ExpectAbort = true;
  golden.Script = [](TScriptedAnswerer& Answerer) {
    Answerer.Answer(QStringLiteral("Selected expression also occurs before determined variable initializaton line."),
                    mrCancel);
  };
  golden.Command = [this](TTextModuleLink& Link) {
    try {
      Link.Editor()->AddExplainingVar();
    } catch (const EAbort&) {
      int line = -1;
      int column = -1;
      EXPECT_TRUE(View().GetCursorPos(line, column));
      EXPECT_EQ(line, 8);
      EXPECT_EQ(column, 5) << "on the earlier occurrence";
      throw;
    }
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("locals/explain_above.pas"), golden));
  EXPECT_EQ(TEditorScripts::Runs().size(), 0u) << "the dialog was not shown";
}

TEST_F(PascalExplainingVarTest, AnEarlierOccurrenceAcceptedGoesOn) {
  Link(QStringLiteral("locals/explain_above.pas"));
  Editor().Options()->SetAutoCompleteUsedUnits(false);
  Answerer().Answer(QStringLiteral("Continue anyway?"), mrOk);
  Editor().AddExplainingVar();
  // The earlier occurrence in the condition keeps its text, as it runs before Value is assigned.
  // Only the use below the assignment is replaced.
  EXPECT_EQ(Lines().mid(6, 7), (QStringList{QStringLiteral("procedure Check(Count: Integer);"), QStringLiteral("var"),
                                            QStringLiteral("  Value: Integer;"), QStringLiteral("begin"),
                                            QStringLiteral("  if Count * 2 > 10 then"), QStringLiteral("    Exit;"),
                                            QStringLiteral("  Value := Count * 2;")}));
  EXPECT_EQ(Lines().value(13), QStringLiteral("  Writeln(Value);"));
}

TEST_F(PascalExplainingVarTest, AnInlineVariableGoesBeforeTheWholeStatement) {
  EXPECT_TRUE(RunGolden(QStringLiteral("locals/explain_inline.pas"), ExplainCase(QStringLiteral("inline"), [](TLocalVarData& Data) {
                          Data.Name = QStringLiteral("Doubled");
                          // With an inline scope the declaration and the first value form one
                          // statement in the body, so no var section is written.
                          Data.Scope = TLocalVarEditScope::InlineVar;
                          return true;
                        })));
}

TEST_F(PascalExplainingVarTest, AnInlineConstantCarriesItsKeyword) {
  Link(QStringLiteral("locals/explain.pas"));
  TEditorScripts::AddLocalVar([](TLocalVarData& Data) {
    Data.Scope = TLocalVarEditScope::InlineConst;
    return true;
  });
  Editor().Options()->SetAutoCompleteUsedUnits(false);
  Editor().AddExplainingVar();
  EXPECT_EQ(Lines().mid(9, 4), (QStringList{QStringLiteral("begin"), QStringLiteral("  Writeln(Count);"),
                                            QStringLiteral("  const Value := Count * 2;"),
                                            QStringLiteral("  Writeln(Value + 1);")}));
}

TEST_F(PascalExplainingVarTest, ACancelledDialogWritesNothing) {
  Link(QStringLiteral("locals/explain.pas"));
  const QStringList before = Lines();
  // Cancelling this dialog ends the command quietly, unlike cancelling the question about an
  // earlier occurrence, which raises EAbort.
  TEditorScripts::AddLocalVar([](TLocalVarData&) { return false; });
  Editor().AddExplainingVar();
  EXPECT_EQ(Lines(), before);
}

TEST_F(PascalExplainingVarTest, RefusalsAndNothingToDo) {
  Link(QStringLiteral("locals/explain.pas"));
  const QStringList before = Lines();
  struct TCase {
    const char* Where;
    TRect Selection;
    const char* Message;
  };
  const char* const outside = "Operation only allowed on procedure and method implementations";
  // A TRect holds left, top, right and bottom, that is start column, start line, end column and
  // end line. The same snapshot serves all cases, so no refusal may leave a trace in the text.
  for (const TCase& c : {TCase{"the routine's declaration", TRect{10, 4, 15, 4}, outside},
                         TCase{"the implementation's heading", TRect{24, 8, 31, 8}, outside},
                         TCase{"blanks only", TRect{0, 11, 2, 11}, "No text selected to extract"}}) {
    View().SetSelRect(c.Selection);
    try {
      Editor().AddExplainingVar();
      ADD_FAILURE() << c.Where << " was accepted";
    } catch (const EKvToolsException& E) {
      EXPECT_EQ(E.Message(), QString::fromUtf8(c.Message)) << c.Where;
    }
  }
  // No selection.
  View().ClearSelection();
  // With an empty selection the command returns without an exception, and the run count below
  // shows that no dialog was opened in any of these cases.
  Editor().AddExplainingVar();
  EXPECT_EQ(Lines(), before);
  EXPECT_EQ(TEditorScripts::Runs().size(), 0u);
}

TEST_F(PascalExplainingVarTest, MatchesAreTaggedWhereTheyAreAssignedTo) {
  Link(QStringLiteral("locals/explain_all.pas"));
  // Drives the steps of the refactoring one by one. The tokens of the routine and of the
  // expression have to be loaded before FindSimilarExpressions can compare them.
  TPascalExplainingVarRefactoring refactoring(&Editor());
  TModuleEditBatch batch(Editor());
  auto* proc = dynamic_cast<TProcItem*>(FindItem(QStringLiteral("Fill")));
  ASSERT_NE(proc, nullptr);
  int assignmentLine = -1;
  refactoring.LocateAssignmentLine(proc, TRect{16, 13, 29, 13}, assignmentLine);
  EXPECT_EQ(assignmentLine, 13) << "after the block's begin";
  refactoring.LoadCodeTokens(proc);
  ASSERT_GT(refactoring.CodeTokens().Count(), 0);
  EXPECT_EQ(refactoring.CodeTokens()[0]->Token(), QStringLiteral("BEGIN"));
  EXPECT_EQ(refactoring.CodeTokens()[refactoring.CodeTokens().Count() - 1]->Token(), QStringLiteral("END"));
  refactoring.LoadExpressionTokens(QStringLiteral("Data.Items[I]"));
  QPoint skipped;
  refactoring.FindSimilarExpressions(assignmentLine, skipped);
  EXPECT_EQ(skipped, QPoint(-1, -1));
  const TIntList& found = refactoring.ExpressionTokenIndices();
  ASSERT_EQ(found.Count(), 3);
  std::vector<bool> tagged;
  // The list holds indices into the code tokens, and the token at such an index carries the tag.
  // The second match is the one on the left of an assignment.
  for (int i = 0; i < found.Count(); ++i) tagged.push_back(refactoring.CodeTokens()[found[i]]->Tagged());
  EXPECT_EQ(tagged, (std::vector<bool>{false, true, false}));
  // Above the matches: they all lie below, none is skipped; from below, the first two are.
  refactoring.FindSimilarExpressions(15, skipped);
  EXPECT_EQ(skipped, QPoint(16, 13));
  EXPECT_EQ(refactoring.ExpressionTokenIndices().Count(), 1);
}

// --- identifier lists -------------------------------------------------------------------------

struct TIdentCase {
  const char* Text;
  const char* Idents;      // ExtractIdentList, joined by "|"
  const char* Normalized;  // after NormalizeIdents
};

// GoogleTest finds this overload through the namespace of the type and uses it to show the case in
// its output; without it the struct would be printed as raw bytes.
void PrintTo(const TIdentCase& Case, std::ostream* Os) { *Os << '"' << Case.Text << '"'; }

class ExtractIdentsCases : public ::testing::TestWithParam<TIdentCase> {};

TEST_P(ExtractIdentsCases, ListsDottedPathsOnce) {
  const TIdentCase& c = GetParam();
  TStringList idents;
  ExtractIdentList(QString::fromUtf8(c.Text), &idents, lanPascal);
  EXPECT_EQ(idents.ToStringList().join(u'|'), QString::fromUtf8(c.Idents)) << c.Text;
  // Works on the same list in place, so the result of the extraction has to be checked before this
  // call.
  NormalizeIdents(&idents, lanPascal);
  EXPECT_EQ(idents.ToStringList().join(u'|'), QString::fromUtf8(c.Normalized)) << c.Text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ExtractIdentsCases,
    ::testing::Values(TIdentCase{"X := R.F.G + R.F.G;", "X|R.F.G", "X|R.F.G|R"},
                      TIdentCase{"Writeln('a.b', 12.5, Total) { Hidden } // Gone", "Writeln|Total", "Writeln|Total"},
                      TIdentCase{"A.B := a.b;", "A.B", "A.B|A"},
                      TIdentCase{"Self.Items[I].Name", "Self.Items|I|Name", "Self.Items|I|Name|Self"},
                      TIdentCase{"A..B", "A|B", "A|B"},
                      TIdentCase{"Call(P); ' open", "Call|P", "Call|P"},
                      TIdentCase{"", "", ""}));

struct TUsedParamsCase {
  const char* Code;
  const char* Params;
  const char* Used;
};

void PrintTo(const TUsedParamsCase& Case, std::ostream* Os) { *Os << '"' << Case.Params << '"'; }

class GetUsedParamsCases : public ::testing::TestWithParam<TUsedParamsCase> {};

// The result is cut from the parameter list and not rebuilt from the code, so order, spelling,
// types and modifiers such as const survive.
TEST_P(GetUsedParamsCases, KeepsTheUsedParametersInOrder) {
  const TUsedParamsCase& c = GetParam();
  EXPECT_EQ(GetUsedParams(QString::fromUtf8(c.Code), QString::fromUtf8(c.Params), lanPascal),
            QString::fromUtf8(c.Used));
}

// Names match regardless of case, so "a" uses A, and "R.Width" counts as a use of R. When no
// parameter is used, or the list is blank, the result is empty.
INSTANTIATE_TEST_SUITE_P(
    Params, GetUsedParamsCases,
    ::testing::Values(TUsedParamsCase{"Result := a + C;", "A: Integer; B: string; const C: Double", "A: Integer; const C: Double"},
                      TUsedParamsCase{"R.Width := 0;", "R: TRect; S: TSize", "R: TRect"},
                      TUsedParamsCase{"Nothing;", "A: Integer", ""},
                      TUsedParamsCase{"A := 1;", "  ", ""}));

// --- statement wizards -------------------------------------------------------------------------

class PascalStatementWizardTest : public PascalEditorTest {
protected:
  // The text has to be linked before the selection is set, as the selection refers to its lines.
  // The wizard is looked up by name; the tests show that its case does not matter.
  void Surround(const QStringList& Text, const TRect& Selection, const QString& Wizard) {
    LinkText(Text);
    CurrentLink()->EditorInterface()->SetSelRect(Selection);
    Editor().SurroundWith(nullptr, Wizard);
  }
};

// The selections below refer to these lines counted from 0: "if A then" is 6, its statement 7,
// "else" 8, the other statement 9 and "Writeln(3);" 10.
const QStringList IfElse{QStringLiteral("unit U;"), QStringLiteral("interface"), QStringLiteral("implementation"),
                         QStringLiteral("procedure P(A: Boolean);"), QStringLiteral("begin"),
                         QStringLiteral("  Writeln(0);"), QStringLiteral("  if A then"), QStringLiteral("    Writeln(1)"),
                         QStringLiteral("  else"), QStringLiteral("    Writeln(2);"), QStringLiteral("  Writeln(3);"),
                         QStringLiteral("end;"), QStringLiteral("end.")};

TEST_F(PascalStatementWizardTest, ABlockBeforeElseEndsWithoutSemicolon) {
  Surround(IfElse, TRect{0, 7, 0, 8}, QStringLiteral("BlockWizard"));
  EXPECT_EQ(Lines().mid(6, 6), (QStringList{QStringLiteral("  if A then"), QStringLiteral("  begin"),
                                            QStringLiteral("    Writeln(1)"), QStringLiteral("  end"),
                                            QStringLiteral("  else"), QStringLiteral("    Writeln(2);")}));
}

TEST_F(PascalStatementWizardTest, ABlockAtTheIndentationOfTheLineAboveIndentsTheStatements) {
  Surround(IfElse, TRect{0, 6, 0, 10}, QStringLiteral("blockwizard"));
  EXPECT_EQ(Lines().mid(5, 8), (QStringList{QStringLiteral("  Writeln(0);"), QStringLiteral("  begin"),
                                            QStringLiteral("    if A then"), QStringLiteral("      Writeln(1)"),
                                            QStringLiteral("    else"), QStringLiteral("      Writeln(2);"),
                                            QStringLiteral("  end;"), QStringLiteral("  Writeln(3);")}));
}

TEST_F(PascalStatementWizardTest, TheBlockWizardsTemplate) {
  struct TCase {
    TRect Selection;
    const char* Postfix;
    // With 1 the enclosed lines move one level in; with -1 they stay and begin and end go one
    // level out.
    int IndentLevel;
  };
  QStringList text = IfElse;
  text.insert(11, QString());
  text << QStringLiteral("  if A then Writeln(4) else Writeln(5);");
  LinkText(text);
  TModuleEditBatch batch(Editor());
  for (const TCase& c : {TCase{TRect{0, 9, 0, 10}, "end;", -1},      // the else branch's statement
                         TCase{TRect{0, 10, 13, 10}, "end;", -1},    // the last statement, up to its end
                         TCase{TRect{0, 11, 0, 11}, "end;", 1},      // a single blank line
                         TCase{TRect{0, 6, 0, 10}, "end;", 1},       // at the indentation of the line above
                         TCase{TRect{12, 14, 22, 14}, "end", -1}}) { // "else" on the same line
    TSurroundTemplateData data;
    InitSurroundTemplateData(data);
    EXPECT_TRUE(Editor().HandleDefaultBlockWizard(c.Selection, data));
    EXPECT_EQ(data.Prefix, QStringLiteral("begin"));
    EXPECT_EQ(data.Postfix, QString::fromUtf8(c.Postfix)) << "line " << c.Selection.Top;
    EXPECT_EQ(data.IndentLevel, c.IndentLevel) << "line " << c.Selection.Top;
    EXPECT_TRUE(data.CursorInSelection);
  }
}

TEST_F(PascalStatementWizardTest, TheTryFinallyWizardFillsTheTemplateOrCancels) {
  // No hook is installed yet, and then the wizard counts as cancelled and raises EAbort.
  EXPECT_THROW(Surround(IfElse, TRect{0, 10, 0, 11}, QStringLiteral("TryFinallyWizard")), EAbort);
  EXPECT_EQ(Lines(), IfElse) << "cancelled by default: nothing changes";

  TRect seen;
  // The hook sees the whole text and the unchanged selection, fills in the template and returns
  // true to go on. The line break in Postfix yields two lines, each placed at the level of the
  // original statement.
  EditingHooks().TryFinallyWizard = [&seen](const TStrings& Code, const TRect& Selection, TSurroundTemplateData& Data) {
    EXPECT_EQ(Code.Get(10), QStringLiteral("  Writeln(3);"));
    seen = Selection;
    Data.Prefix = QStringLiteral("try");
    Data.Postfix = QStringLiteral("finally\r\nend;");
    Data.IndentLevel = 1;
    return true;
  };
  Surround(IfElse, TRect{0, 10, 0, 11}, QStringLiteral("TryFinallyWizard"));
  EXPECT_EQ(seen, (TRect{0, 10, 0, 11}));
  EXPECT_EQ(Lines().mid(10, 4), (QStringList{QStringLiteral("  try"), QStringLiteral("    Writeln(3);"),
                                             QStringLiteral("  finally"), QStringLiteral("  end;")}));
}

TEST_F(PascalStatementWizardTest, TheParenthesesWizardAsksForTheSelectionWithoutOne) {
  int asked = 0;
  EditingHooks().ParenthesesSelectionWizard = [&asked](TModuleEditor& Editor) {
    ++asked;
    Editor.EditorInterface()->SetSelRect(TRect{10, 10, 11, 10});
  };
  LinkText(IfElse);
  CurrentLink()->EditorInterface()->SetCursor(10, 10);
  Editor().SurroundWith(nullptr, QStringLiteral("ParenthesesWizard"));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Lines().value(10), QStringLiteral("  Writeln((3));"));
}

}  // namespace
}  // namespace kyx::test
