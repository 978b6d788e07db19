// The parameter wizard's commands on Pascal routines: adding a parameter with the type the
// statement at the cursor suggests, renaming parameters through the wizard's result.
#include "Editing/PascalEditorsTestSupport.h"
#include "Editing/TextHost/TextEditorInterfaces.h"

#include "Engine/CodeItems.h"
#include "Engine/ProcItems.h"
#include "World/DataTyp.h"
#include "World/Dictionaries.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

// Runs the two parameter commands of the Pascal module editor with a scripted wizard, and tests on
// its own the detection of a new parameter's type. ScriptWizard queues the wizard's answer and
// keeps a snapshot of what the command passed in, so a test can check both the proposal and the
// resulting text. It has to be called before the command that opens the wizard. The type detection
// works on wizard data directly and needs no script.
const QString ParamFixture = QStringLiteral("locals/param_wizard.pas");

class PascalParamsTest : public PascalTypeLookupTest {
protected:
  // The wizard's next run: records what it was given, then applies Change.
  void ScriptWizard(std::function<bool(TParamWizardData&)> Change) {
    // Change is copied into the queued script, which runs only after this method has returned. The
    // snapshot is taken before Change is applied, so FSeen keeps the command's proposal even
    // though the script overwrites the same data.
    TEditorScripts::Add(etParameterWizard, [this, Change](TEditable& Part) {
      auto& data = dynamic_cast<TParamWizardData&>(Part);
      FSeen = {data.Operation, data.Params, data.NewParam, data.NewParamType, data.SelectType};
      return Change(data);
    });
  }
  // What the wizard was given on its latest run. If it never ran, Operation is still pwoInvoke,
  // and a test that expects adding or renaming fails.
  struct TSeen {
    TParamWizardOperation Operation = pwoInvoke;
    QString Params;
    QString NewParam;
    QString NewParamType;
    bool SelectType = false;
  } FSeen;
};

TEST_F(PascalParamsTest, AddParameterProposesTheAssignedVariableWithTheTypeOfItsValue) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("add");
  golden.Command = [this](TTextModuleLink& Link) {
    // Cursor and script are set inside the command because RunGolden is what links the source.
    // Offset 1 puts the cursor inside the word Title.
    CursorAt(QStringLiteral("Title := 'Items'"), 1);
    ScriptWizard([](TParamWizardData& Data) {
      Data.Params = QStringLiteral("Items: TStrings; const Title: string");
      return true;
    });
    dynamic_cast<TPascalModuleEditor&>(*Link.Editor()).AddParameter();
  };
  EXPECT_TRUE(RunGolden(ParamFixture, golden));
  EXPECT_EQ(FSeen.Operation, pwoAddParam);
  // The proposed parameter is kept apart from the existing list, and the script above is what
  // joins the two.
  EXPECT_EQ(FSeen.Params, QStringLiteral("Items: TStrings"));
  EXPECT_EQ(FSeen.NewParam, QStringLiteral("Title"));
  EXPECT_EQ(FSeen.NewParamType, QStringLiteral("string"));
  EXPECT_TRUE(FSeen.SelectType);
}

TEST_F(PascalParamsTest, RenamedParametersAreReplacedInCodeAndPrologs) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("rename");
  golden.Command = [this](TTextModuleLink& Link) {
    // "Result := " is ten characters long, so offset 10 puts the cursor on the first letter of
    // Items, the parameter to be renamed.
    CursorAt(QStringLiteral("Result := Items"), 10);
    ScriptWizard([](TParamWizardData& Data) {
      Data.Params = QStringLiteral("List: TStrings");
      // The wizard returns the new parameter list and, separately, a pair of old and new name,
      // here Items=List.
      Data.Renamed()->AddNameValue(QStringLiteral("Items"), QStringLiteral("List"));
      return true;
    });
    dynamic_cast<TPascalModuleEditor&>(*Link.Editor()).RenameParamAtCurLine();
  };
  EXPECT_TRUE(RunGolden(ParamFixture, golden));
  EXPECT_EQ(FSeen.Operation, pwoRenameParam);
  EXPECT_EQ(FSeen.NewParam, QStringLiteral("Items")) << "the identifier at the cursor";
}

TEST_F(PascalParamsTest, ACancelledWizardChangesNothing) {
  Link(ParamFixture);
  const QStringList before = Lines();
  CursorAt(QStringLiteral("Title := 'Items'"), 1);
  ScriptWizard([](TParamWizardData& Data) {
    // The data is changed even though the wizard is cancelled, which shows that the return value
    // decides and not the edited content.
    Data.Params = QStringLiteral("X: Integer");
    return false;
  });
  Editor().AddParameter();
  EXPECT_EQ(Lines(), before);
}

TEST_F(PascalParamsTest, TheWizardNeedsARoutine) {
  Link(ParamFixture);
  CursorAt(QStringLiteral("Classes;"));
  // The lambdas have different types, so both are wrapped in std::function to fit into one list.
  for (const auto& command : {std::function<void()>([this] { Editor().AddParameter(); }),
                              std::function<void()>([this] { Editor().RenameParamAtCurLine(); })}) {
    try {
      command();
      ADD_FAILURE() << "accepted";
    } catch (const EKvToolsException& E) {
      EXPECT_EQ(E.Message(), QStringLiteral("Operation only allowed on method implementations"));
    }
  }
  // Both commands fail before the wizard is opened.
  EXPECT_TRUE(TEditorScripts::Runs().empty());
}

// --- the new parameter's type ------------------------------------------------------------------

struct TDetectCase {
  const char* Cursor;  // text the cursor goes to (its first character)
  const char* NewParam;
  const char* Type;    // expected; empty: left as it was
};

class PascalNewParamSignature : public PascalParamsTest, public ::testing::WithParamInterface<TDetectCase> {};

// An assignment at the cursor decides first. Without one the name is looked up in the list of
// known variables, and after that by its prefix.
TEST_P(PascalNewParamSignature, FollowsTheAssignmentAtTheCursorElseTheName) {
  const TDetectCase& c = GetParam();
  Link(ParamFixture);
  CursorAt(QString::fromUtf8(c.Cursor));
  HungarianLookups(lanPascal).Add(QStringLiteral("s=string"));
  TStrings& names = LocalVarLookUp(lanPascal);
  // This entry competes with the prefix entry "s=string" for the name sCaption, and it is removed
  // again below because the list is reached by reference and outlives the test case.
  names.Add(QStringLiteral("sCaption=TCaption"));
  TParamWizardData data(QString(), lanPascal);
  data.NewParam = QString::fromUtf8(c.NewParam);
  data.NewParamType = QStringLiteral("unchanged");
  {
    // The inner block ends the edit batch before the results are checked.
    TModuleEditBatch batch(Editor());
    Editor().DetectNewParamSignature(data);
  }
  names.Delete(names.IndexOfName(QStringLiteral("sCaption")));
  // An empty expected type means that the placeholder set above must still be there.
  const QString expected = *c.Type ? QString::fromUtf8(c.Type) : QStringLiteral("unchanged");
  EXPECT_EQ(data.NewParamType, expected) << c.Cursor << " / " << c.NewParam;
}

// In the first row the cursor is on the assigned variable, so Caption gets the type of the
// literal, string. In the second it is on the value, so N gets Integer from the variable on the
// left. On "Classes;" there is no assignment: sName becomes string through its prefix, sCaption
// becomes TCaption through the list, and an empty name changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Statements, PascalNewParamSignature,
    ::testing::Values(TDetectCase{"Title := 'Items'", "Caption", "string"},  // left side: the value's type
                      TDetectCase{"Items.Count;", "N", "Integer"},            // right side: the variable's type
                      TDetectCase{"Title := 'Items'", "", "string"},
                      TDetectCase{"Classes;", "sName", "string"},             // outside a body: the prefix
                      TDetectCase{"Classes;", "sCaption", "TCaption"},        // a listed name before its prefix
                      TDetectCase{"Title := 'Items'", "sName", "string"},     // not the default type: kept
                      TDetectCase{"Classes;", "", ""}));                      // nothing to go by

}  // namespace
}  // namespace kyx::test
