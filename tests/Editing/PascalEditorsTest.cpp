#include "Editing/GoldenTextRunner.h"
#include "Editing/PascalEditors.h"

#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Platform/Rtl/RtlExceptions.h"
#include "Platform/Rtl/TypInfo.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

std::unique_ptr<TModuleEditor> MakePascalEditor(TModuleItem* Module, TEditSynchronizer* Synchronizer) {
  return std::make_unique<TPascalModuleEditor>(Module, Synchronizer);
}

class PascalEditorTest : public ModuleEditorTest {
protected:
  void SetUp() override {
    ModuleEditorTest::SetUp();
    // Tests of other classes may have replaced the start-up registration.
    RegisterModuleEditorOptions(ModuleEditorOptionsClassOf<TPascalEditorOptions>());
    ModuleEditorFactory() = MakePascalEditor;
  }

  TPascalModuleEditor& Open(const QString& FixtureName) {
    Link(QStringLiteral("procs/") + FixtureName);
    return Editor();
  }
  TPascalModuleEditor& Editor() const { return dynamic_cast<TPascalModuleEditor&>(*CurrentLink()->Editor()); }
};

// --- positions ---------------------------------------------------------------------------------------

struct TPositionCase {
  const char* Fixture;
  int DeclPublic;
  int DeclPrivate;
  int Impl;
  int UsesPublic;
  int UsesPrivate;
  int DFMLine;
};

class PascalEditorPositions : public PascalEditorTest, public ::testing::WithParamInterface<TPositionCase> {};

TEST_P(PascalEditorPositions, FollowTheLayoutOfTheUnit) {
  const TPositionCase& c = GetParam();
  TPascalModuleEditor& editor = Open(QString::fromUtf8(c.Fixture));
  TModuleEditBatch batch(editor);
  EXPECT_EQ(editor.DefDeclInsPos(nullptr, true), c.DeclPublic) << "public declaration";
  EXPECT_EQ(editor.DefDeclInsPos(nullptr, false), c.DeclPrivate) << "private declaration";
  EXPECT_EQ(editor.DefImplInsPos(nullptr), c.Impl) << "implementation";
  EXPECT_EQ(editor.DefUsesInsPos(true), c.UsesPublic) << "interface uses clause";
  EXPECT_EQ(editor.DefUsesInsPos(false), c.UsesPrivate) << "implementation uses clause";
  EXPECT_EQ(editor.GetDFMLineNr(), c.DFMLine);
}

INSTANTIATE_TEST_SUITE_P(
    Units, PascalEditorPositions,
    ::testing::Values(
        // The interface ends with a type: public declarations go right after its last line;
        // implementations after the last routine; private declarations before the first one.
        TPositionCase{"unit_types.pas", 8, 11, 18, 3, 10, -1},
        // A form unit without routines: nothing goes above the resource directive.
        // The form variable is no entity of the model: public declarations follow the class.
        TPositionCase{"form_unit.pas", 10, 17, 17, 3, 15, 16}));

TEST_F(PascalEditorTest, NestedScopesGoInsideTheParentRoutine) {
  TPascalModuleEditor& editor = Open(QStringLiteral("unit_types.pas"));
  TModuleEditBatch batch(editor);
  TCodeItem* first = FindItem(QStringLiteral("First"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(editor.DefImplInsPos(first), 12) << "before the parent's begin";
  EXPECT_EQ(editor.DefDeclInsPos(first, false), 12) << "after the parent's heading";
}

TEST_F(PascalEditorTest, AProgramTakesItsUsesClauseBelowTheHeading) {
  TPascalModuleEditor& editor = Open(QStringLiteral("program.pas"));
  TModuleEditBatch batch(editor);
  EXPECT_EQ(editor.DefUsesInsPos(true), 1);
  EXPECT_EQ(editor.DefUsesInsPos(false), 1);
}

TEST_F(PascalEditorTest, AUnitWithoutImplementationRefusesPositionsInIt) {
  TPascalModuleEditor& editor = Open(QStringLiteral("no_impl.pas"));
  const QStringList before = CurrentLink()->Buffer()->ToStringList();
  {
    TModuleEditBatch batch(editor);
    const std::vector<std::function<int()>> refused{
        [&] { return editor.DefDeclInsPos(nullptr, true); },
        [&] { return editor.DefDeclInsPos(nullptr, false); },
        [&] { return editor.DefImplInsPos(nullptr); },
        [&] { return editor.DefUsesInsPos(false); },
    };
    for (std::size_t i = 0; i < refused.size(); ++i) {
      try {
        const int pos = refused[i]();
        ADD_FAILURE() << "position " << i << " answered " << pos;
      } catch (const EKvToolsException& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("The unit has no implementation section")) << i;
      }
    }
    EXPECT_EQ(editor.DefUsesInsPos(true), 3) << "the interface uses clause still has its place";
  }
  EXPECT_EQ(CurrentLink()->Buffer()->ToStringList(), before);
}

// --- generated text ----------------------------------------------------------------------------------

struct TBodyCase {
  TMethodKind Kind;
  bool ToDo;
  const char* Expected;
};

class PascalEditorBodies : public PascalEditorTest, public ::testing::WithParamInterface<TBodyCase> {};

TEST_P(PascalEditorBodies, HoldTheResultAndTheTodoItem) {
  const TBodyCase& c = GetParam();
  TPascalModuleEditor& editor = Open(QStringLiteral("unit_types.pas"));
  editor.Options()->SetAddToDoItem(c.ToDo);
  TProcData proc;
  proc.SetName(QStringLiteral("Calc"));
  proc.SetMethodKind(c.Kind);
  EXPECT_EQ(editor.DefaultProcBody(&proc), QString::fromUtf8(c.Expected));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PascalEditorBodies,
    ::testing::Values(TBodyCase{mkProcedure, false, ""}, TBodyCase{mkMethod, false, ""},
                      TBodyCase{mkFunction, false, "Result := ;"}, TBodyCase{mkOperator, false, "Result := ;"},
                      TBodyCase{mkProcedure, true, "// TODO -cKv: Calc default body inserted"},
                      TBodyCase{mkFunction, true, "// TODO -cKv: Calc default body inserted\r\nResult := ;"}));

// --- interface, options, tools -----------------------------------------------------------------------

TEST_F(PascalEditorTest, OnlyPascalEditorsAnswerThePascalInterface) {
  EXPECT_TRUE(PascalModuleEditor(nullptr)->IsNull());
  EXPECT_THROW(PascalModuleEditor(nullptr)->AddProcedureAtCurLine(), EKvToolsException);
  TModuleEditor plain(nullptr, nullptr);
  EXPECT_TRUE(PascalModuleEditor(&plain)->IsNull());
  EXPECT_EQ(PascalModuleEditor(&plain), PascalModuleEditor(nullptr)) << "one null object";

  TPascalModuleEditor& editor = Open(QStringLiteral("unit_types.pas"));
  EXPECT_FALSE(PascalModuleEditor(&editor)->IsNull());
  EXPECT_EQ(editor.LanguageKind(), lanPascal);
  EXPECT_EQ(editor.DefaultProcRenameScope(), rsModule);

  TPascalEditorTool tool(&editor);
  EXPECT_EQ(tool.PascalEditor(), &editor);
  TPascalEditorWizard wizard(&plain);
  EXPECT_THROW(wizard.PascalEditor(), EInvalidCast);
}

TEST_F(PascalEditorTest, PascalOptionsPublishRemoveModuleFromImplUses) {
  auto* options = dynamic_cast<TPascalEditorOptions*>(TModuleEditorOptions::Instance(lanPascal));
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->RemoveModuleFromImplUses(), afmConfirm);
  const TPropInfo* found = nullptr;
  for (const TPropInfo* prop : options->PublishedClass().Properties())
    if (prop->Name() == QStringLiteral("RemoveModuleFromImplUses")) found = prop;
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(options->PublishedClass().Properties().size(),
            TModuleEditorOptions::PublishedTable().Properties().size() + 1)
      << "the module editor options are published too";
}

}  // namespace
}  // namespace kyx::test
