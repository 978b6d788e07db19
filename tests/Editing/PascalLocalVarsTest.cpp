// Local declarations of a routine implementation: the add-local-variable command with its
// dialog scripts, local sections, and the local identifiers of a routine.
#include "Editing/PascalEditorsTestSupport.h"
#include "Editing/TextHost/TextEditorInterfaces.h"

#include "Engine/CodeItems.h"
#include "Engine/ProcItems.h"
#include "World/DataTyp.h"
#include "World/Dictionaries.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace kyx::test {
namespace {

// Drives the Pascal module editor's commands for local declarations against two Pascal sources and
// checks the resulting text or the values proposed to the user. A test queues a scripted dialog
// answer in TEditorScripts before it calls the command, and the script receives the proposed
// TLocalVarData, may change it and returns whether the dialog was accepted. Larger edits go
// through RunGolden, while small ones link a source, run the command and compare single lines.
// Line numbers count from 0 throughout and are tied to the sources, so inserting a line there
// shifts the expectations here.
const QString NoVar = QStringLiteral("locals/no_var.pas");
const QString Sections = QStringLiteral("locals/sections.pas");

class PascalLocalVarsTest : public PascalTypeLookupTest {
protected:
  static TPascalModuleEditor& Pascal(TTextModuleLink& Link) { return dynamic_cast<TPascalModuleEditor&>(*Link.Editor()); }
  // Looks the routine up by name and moves on from a declaration to its implementation when Impl()
  // is set; otherwise the item found is returned as it is. The result is null if nothing of that
  // name exists or the item is not a routine.
  TProcItem* Implementation(const QString& Name) {
    TProcItem* proc = dynamic_cast<TProcItem*>(FindItem(Name));
    if (proc && proc->Impl()) proc = proc->Impl();
    return proc;
  }
  void Cursor(int Line, int Column) { CurrentLink()->EditorInterface()->SetCursor(Line, Column); }
};

// Builds the case shared by the golden tests of this command. The script is queued from the
// golden's Script hook, and without one no dialog answer is prepared. Script is captured by value
// because the hook runs after this function has returned.
TGoldenCase AddVarCase(const QString& Name, TLocalVarScript Script = nullptr) {
  TGoldenCase golden;
  golden.Name = Name;
  // Completing the uses clause is the uses-clause tests' business; here no module cache runs.
  golden.Options = [](TModuleEditorOptions& Options) { Options.SetAutoCompleteUsedUnits(false); };
  if (Script) golden.Script = [Script](TScriptedAnswerer&) { TEditorScripts::AddLocalVar(Script); };
  golden.Command = [](TTextModuleLink& Link) { dynamic_cast<TPascalModuleEditor&>(*Link.Editor()).AddLocalVar(); };
  return golden;
}

// --- adding a local variable at the cursor --------------------------------------------------------

TEST_F(PascalLocalVarsTest, WithoutVarSectionTheSectionGoesBeforeBeginAfterTheNestedRoutine) {
  TLocalVarData proposed;
  TGoldenCase golden = AddVarCase(QStringLiteral("addvar"), [&proposed](TLocalVarData& Data) {
    // The copy is taken before anything is changed, so it holds what the command proposed and not
    // what the user entered. Capturing by reference works because RunGolden calls the script while
    // this test's locals are alive.
    proposed = Data;
    return true;
  });
  EXPECT_TRUE(RunGolden(NoVar, golden));
  EXPECT_EQ(proposed.Name, QStringLiteral("N")) << "the undeclared left side is proposed";
  EXPECT_EQ(proposed.DataName, QStringLiteral("TStrings")) << "with the right side's type";
  EXPECT_TRUE(proposed.Options.Contains(lvoSelectType));
  EXPECT_TRUE(proposed.Options.Contains(lvoInitializer));
  EXPECT_EQ(proposed.EditMode, lemAddVar);
}

TEST_F(PascalLocalVarsTest, TheInitializerFollowsTheBeginLineMovedByTheNewVarLines) {
  EXPECT_TRUE(RunGolden(NoVar, AddVarCase(QStringLiteral("init"), [](TLocalVarData& Data) {
                          // Only the initializer is replaced here; name and type stay as proposed,
                          // so the declaration and the statement come from different sources.
                          Data.Initializer = QStringLiteral("N := TStringList.Create;");
                          return true;
                        })));
}

TEST_F(PascalLocalVarsTest, AnInlineVarWithInitializerIsWrittenWithoutTypeBeforeTheCursorLine) {
  EXPECT_TRUE(RunGolden(NoVar, AddVarCase(QStringLiteral("inline"), [](TLocalVarData& Data) {
                          Data.Scope = TLocalVarEditScope::InlineVar;
                          Data.Initializer = QStringLiteral("N := Items;");
                          return true;
                        })));
}

TEST_F(PascalLocalVarsTest, InlineDeclarationsWithoutInitializerCarryNameAndType) {
  struct TCase {
    TLocalVarEditScope Scope;
    const char* Line;
  };
  for (const TCase& c : {TCase{TLocalVarEditScope::InlineVar, "  var N: TStrings;"},
                         TCase{TLocalVarEditScope::InlineConst, "  const N: TStrings;"}}) {
    // Linking again for each scope starts from the unmodified source, otherwise the second pass
    // would meet the declaration written by the first.
    Link(NoVar);
    Editor().Options()->SetAutoCompleteUsedUnits(false);
    TEditorScripts::AddLocalVar([&c](TLocalVarData& Data) {
      Data.Scope = c.Scope;
      return true;
    });
    Editor().AddLocalVar();
    const QStringList lines = Lines();
    EXPECT_EQ(lines.value(19), QString::fromUtf8(c.Line)) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines.value(20), QStringLiteral("    N := Items;"));
  }
}

TEST_F(PascalLocalVarsTest, ACancelledDialogWritesNothing) {
  Link(NoVar);
  const QStringList before = Lines();
  // Returning false stands for closing the dialog without accepting it.
  TEditorScripts::AddLocalVar([](TLocalVarData&) { return false; });
  Editor().AddLocalVar();
  EXPECT_EQ(Lines(), before);
}

TEST_F(PascalLocalVarsTest, OutsideABodyTheCommandIsRefused) {
  Link(Sections);
  for (const int line : {4, 8, 10}) {  // the declaration, the heading, the var section
    Cursor(line, 2);
    // The explicit try block lets the message be checked along with the exception type.
    // ADD_FAILURE does not leave the loop, so the remaining lines are still tried after one was
    // accepted.
    try {
      Editor().AddLocalVar();
      ADD_FAILURE() << "line " << line << " was accepted";
    } catch (const EKvToolsException& E) {
      EXPECT_EQ(E.Message(), QStringLiteral("Operation only allowed on procedure and method implementations"));
    }
  }
  // No script has run, which shows that the command refuses before it opens its dialog.
  EXPECT_EQ(TEditorScripts::Runs().size(), 0u);
}

TEST_F(PascalLocalVarsTest, AStatementWithoutAssignmentProposesACounter) {
  Link(Sections);
  Cursor(17, 0);  // "begin" of Bare
  TLocalVarData proposed;
  TEditorScripts::AddLocalVar([&proposed](TLocalVarData& Data) {
    proposed = Data;
    // Cancelling is enough, since only the proposal matters here.
    return false;
  });
  Editor().AddLocalVar();
  EXPECT_EQ(proposed.Name, QStringLiteral("I"));
  EXPECT_EQ(proposed.DataName, QStringLiteral("Integer"));
}

// --- the duplicate question --------------------------------------------------------------------

struct TDuplicateCase {
  TModalResult Answer;
  bool Written;     // whether a var line for "A" was written
};

class PascalDuplicateVar : public PascalLocalVarsTest, public ::testing::WithParamInterface<TDuplicateCase> {};

// The first script enters A, which is already a parameter of Run, and that triggers the question.
// Yes writes "  A: Word;" regardless, No reopens the dialog, and Cancel gives up without writing.
TEST_P(PascalDuplicateVar, AnExistingParameterNameAsksWhetherToAddItAnyway) {
  const TDuplicateCase& c = GetParam();
  Link(Sections);
  Cursor(13, 4);  // "  Count := A;"
  QStringList seen;
  TEditorScripts::AddLocalVar([](TLocalVarData& Data) {
    Data.Name = QStringLiteral("A");
    Data.DataName = QStringLiteral("Word");
    return true;
  });
  // A second dialog run happens only after No, so only then is a second script queued. It records
  // the values it is given before renaming the variable to B, which is free and gets written
  // without another question.
  if (c.Answer == mrNo)
    TEditorScripts::AddLocalVar([&seen](TLocalVarData& Data) {
      seen << Data.Name << Data.DataName;  // the dialog comes back with the entered values
      Data.Name = QStringLiteral("B");
      return true;
    });
  Answerer().Answer(QStringLiteral("A variable or parameter named A already exists."), c.Answer);
  Editor().AddLocalVar();
  const QStringList lines = Lines();
  EXPECT_EQ(lines.contains(QStringLiteral("  A: Word;")), c.Written) << lines.join(u'|').toStdString();
  if (c.Answer == mrNo) {
    EXPECT_EQ(seen, (QStringList{QStringLiteral("A"), QStringLiteral("Word")}));
    EXPECT_EQ(lines.value(12), QStringLiteral("  B: Word;")) << lines.join(u'|').toStdString();
  }
  if (c.Answer == mrCancel) {
    EXPECT_EQ(lines.size(), 21);
  }
  EXPECT_TRUE(Answerer().Messages().value(0).contains(QStringLiteral("Add new var A anyway?")))
      << Answerer().Messages().join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Answers, PascalDuplicateVar,
                         ::testing::Values(TDuplicateCase{mrYes, true}, TDuplicateCase{mrNo, false},
                                           TDuplicateCase{mrCancel, false}));

// --- local sections ----------------------------------------------------------------------------

TEST_F(PascalLocalVarsTest, AConstSectionGoesUnderTheHeadingAboveTheVarSection) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("const");
  golden.Command = [this](TTextModuleLink& Link) {
    Pascal(Link).AddToLocalSection(Implementation(QStringLiteral("Run")), cskConst, QStringLiteral("Max = 10;"));
  };
  EXPECT_TRUE(RunGolden(Sections, golden));
}

TEST_F(PascalLocalVarsTest, AVariableGoesBehindTheLastVarLine) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("var");
  golden.Command = [this](TTextModuleLink& Link) {
    // The declaration is added inside an explicit edit batch, unlike the AddToLocalSection call in
    // the test above.
    TModuleEditBatch batch(Pascal(Link));
    Pascal(Link).AddLocalVarDeclaration(Implementation(QStringLiteral("Run")), QStringLiteral("Stamp"),
                                        QStringLiteral("TDateTime"));
  };
  EXPECT_TRUE(RunGolden(Sections, golden));
}

// The item is deliberately not passed through Implementation(). The asserts make sure that it
// really is a declaration with a separate implementation, so the exception cannot come from a
// failed lookup.
TEST_F(PascalLocalVarsTest, ADeclarationIsRefusedForARoutineDeclaration) {
  Link(Sections);
  auto* decl = dynamic_cast<TProcItem*>(FindItem(QStringLiteral("Run")));
  ASSERT_NE(decl, nullptr);
  ASSERT_NE(decl->Impl(), nullptr);
  EXPECT_THROW(Editor().AddToLocalSection(decl, cskConst, QStringLiteral("Max = 1;")), EKvToolsException);
}

// Expected insert line for one kind of section in one routine. NeedsSection is true when the
// routine has no section of that kind yet, so that its keyword has to be written as well.
struct TInsPosCase {
  const char* Routine;
  TCodeSectionKind Kind;
  int InsPos;
  bool NeedsSection;
};

class PascalLocalSectionPos : public PascalLocalVarsTest, public ::testing::WithParamInterface<TInsPosCase> {};

TEST_P(PascalLocalSectionPos, FollowsTheSectionOrItsPlaceInTheRoutine) {
  const TInsPosCase& c = GetParam();
  Link(Sections);
  TModuleEditBatch batch(Editor());
  // No case expects -1, so a call that leaves the position unset is noticed.
  int insPos = -1;
  bool needsSection = false;
  Editor().GetLocalSectionInsPos(Implementation(QString::fromUtf8(c.Routine)), c.Kind, insPos, needsSection);
  EXPECT_EQ(insPos, c.InsPos);
  EXPECT_EQ(needsSection, c.NeedsSection);
}

INSTANTIATE_TEST_SUITE_P(Sections, PascalLocalSectionPos,
                         ::testing::Values(TInsPosCase{"Run", cskVar, 12, false},
                                           TInsPosCase{"Run", cskConst, 9, true},
                                           TInsPosCase{"Run", cskResourceString, 12, true},
                                           TInsPosCase{"Bare", cskVar, 17, true},
                                           TInsPosCase{"Bare", cskConst, 17, true}));

// --- local identifiers -------------------------------------------------------------------------

TEST_F(PascalLocalVarsTest, TheLocalCodeOfARoutineIsParsedOnce) {
  Link(Sections);
  TModuleEditBatch batch(Editor());
  // The stub is a separate item owned by this test, and it receives the local declarations as
  // children while the implementation in the module tree stays without them.
  const std::unique_ptr<TProcItem> stub = Editor().CreateLocalRefreshedStub(Implementation(QStringLiteral("Run")));
  EXPECT_TRUE(stub->LocalAnalyzed());
  const int children = stub->ChildCount();
  EXPECT_GT(children, 0);
  // The stub is already marked as analyzed, so a second refresh must not add the same children
  // again.
  Editor().RefreshLocalCode(stub.get());
  EXPECT_EQ(stub->ChildCount(), children);
  EXPECT_EQ(Implementation(QStringLiteral("Run"))->ChildCount(), 0) << "the parsed tree keeps no local items";
}

TEST_F(PascalLocalVarsTest, ExtractVarNamesSplitsNameListsAndKeepsTheirType) {
  Link(Sections);
  TModuleEditBatch batch(Editor());
  TDictionary names;
  Editor().ExtractVarNames(Implementation(QStringLiteral("Run")), &names);
  // Each variable of a shared declaration gets its own entry with the common type, as Count and
  // Total do. Trimming drops the final line break, and splitting on whitespace makes the check
  // independent of the line-ending style. Parameter A is not in the list, although IsLocalIdent
  // accepts it.
  EXPECT_EQ(names.Text().trimmed().split(QRegularExpression(QStringLiteral("\\s+"))),
            (QStringList{QStringLiteral("Count=Integer"), QStringLiteral("Total=Integer"),
                         QStringLiteral("Name=string")}));
}

TEST_F(PascalLocalVarsTest, LocalIdentsAreVariablesAndParametersWithoutCase) {
  Link(Sections);
  TProcItem* run = Implementation(QStringLiteral("Run"));
  // The spellings differ in case on purpose, and "a" is a parameter rather than a variable.
  for (const char* name : {"Count", "total", "NAME", "a"}) EXPECT_TRUE(Editor().IsLocalIdent(run, QString::fromUtf8(name))) << name;
  EXPECT_FALSE(Editor().IsLocalIdent(run, QStringLiteral("Max")));
  // Count belongs to Run, so it is unknown in Bare. A null routine is allowed and has no local
  // identifiers.
  EXPECT_FALSE(Editor().IsLocalIdent(Implementation(QStringLiteral("Bare")), QStringLiteral("Count")));
  EXPECT_FALSE(Editor().IsLocalIdent(nullptr, QStringLiteral("Count")));
}

}  // namespace
}  // namespace kyx::test
