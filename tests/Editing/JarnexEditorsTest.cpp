// The class member editor: "Add Method" and "Add Field" end to end on plain text, and the
// positions of new members and the sections written for them.
#include "Editing/EditResults.h"
#include "Editing/EditingOptions.h"
#include "Editing/TextHost/TextBufferSynchronizers.h"
#include "Editing/EventInfos.h"
#include "Editing/JarnexEditors.h"
#include "Editing/PascalEditorsTestSupport.h"
#include "Engine/ClassItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "OptionsModel/JarnexOpts.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

const QString Sections = QStringLiteral("members/class_sections.pas");

class JarnexEditorTest : public PascalEditorTest {
protected:
  void SetUp() override {
    PascalEditorTest::SetUp();
    InitializeJarnexEditors();
    ResetEditingOptions();
    ModuleEditorFactory() = [](TModuleItem* Module, TEditSynchronizer* Synchronizer) -> std::unique_ptr<TModuleEditor> {
      return std::make_unique<TJarnexEditor>(Module, Synchronizer);
    };
  }
  void TearDown() override {
    PascalEditorTest::TearDown();
    FinalizeJarnexEditors();
  }

  static TJarnexEditor& Jarnex(TTextModuleLink& L) { return dynamic_cast<TJarnexEditor&>(*L.Editor()); }

  // Puts the cursor on the first line of the link's buffer holding Text.
  // LineDelta moves it to a line below, column 2.
  static void Cursor(TTextModuleLink& L, const QString& Text, int LineDelta = 0) {
    for (int i = 0; i < L.Buffer()->Count(); ++i)
      if (const qsizetype column = L.Buffer()->Strings(i).indexOf(Text); column >= 0) {
        L.EditorInterface()->SetCursor(i + LineDelta, LineDelta == 0 ? static_cast<int>(column) : 2);
        return;
      }
    ADD_FAILURE() << "no line holds " << Text.toStdString();
  }

  static int Bookmark(TTextModuleLink& L, int Id) {
    int line = -1;
    int column = -1;
    return L.EditorInterface()->GetBookmark(Id, line, column) ? line : -1;
  }

  // "Add Method" with the cursor on the line holding At; Script fills the dialog.
  static TGoldenCase AddMethodCase(const QString& Name, const QString& At, std::function<void(TMethodItem&)> Script) {
    TGoldenCase golden;
    golden.Name = Name;
    golden.Script = [Script](TScriptedAnswerer&) {
      TEditorScripts::Add(etMethodItem, [Script](TEditable& Part) {
        Script(dynamic_cast<TMethodItem&>(Part));
        return true;
      });
    };
    golden.Command = [At](TTextModuleLink& L) {
      Cursor(L, At);
      L.Editor()->AddMemberAtCurLine(ckMethod);
    };
    return golden;
  }

  static TGoldenCase AddFieldCase(const QString& Name, const QString& At, std::function<void(TFieldItem&)> Script,
                                  int LineDelta = 0) {
    TGoldenCase golden;
    golden.Name = Name;
    if (Script)
      golden.Script = [Script](TScriptedAnswerer&) {
        TEditorScripts::Add(etFieldItem, [Script](TEditable& Part) {
          Script(dynamic_cast<TFieldItem&>(Part));
          return true;
        });
      };
    golden.Command = [At, LineDelta](TTextModuleLink& L) {
      Cursor(L, At, LineDelta);
      L.Editor()->AddMemberAtCurLine(ckField);
    };
    return golden;
  }
};

// --- "Add Method" ---------------------------------------------------------------------------------

TEST_F(JarnexEditorTest, AddMethodPutsDeclarationAndImplementationBetweenTheirNeighbours) {
  TGoldenCase golden = AddMethodCase(QStringLiteral("beta"), QStringLiteral("procedure Alpha;"),
                                     [](TMethodItem& M) { M.SetName(QStringLiteral("Beta")); });
  golden.Verify = [](TTextModuleLink& L) {
    const int todo = L.Buffer()->IndexOf(QStringLiteral("  // TODO -cKv: TFoo.Beta default body inserted"));
    ASSERT_GE(todo, 0);
    EXPECT_EQ(Bookmark(L, 9), todo) << "bookmark 9 on the first statement line";
    EXPECT_EQ(L.Editor()->EditResult()->GetFirstMemberLine(), 11) << "the member is the declaration";
  };
  EXPECT_TRUE(RunGolden(Sections, golden));
}

TEST_F(JarnexEditorTest, AddMethodWritesAMissingVisibilityAboveTheGreaterOne) {
  TGoldenCase golden = AddMethodCase(QStringLiteral("delta"), QStringLiteral("TPub = class"), [](TMethodItem& M) {
    M.SetName(QStringLiteral("Delta"));
    M.SetVisibility(scPrivate);
  });
  EXPECT_TRUE(RunGolden(Sections, golden));
}

TEST_F(JarnexEditorTest, AddMethodOverrideCallsTheInheritedFunction) {
  TGoldenCase golden = AddMethodCase(QStringLiteral("override"), QStringLiteral("TDerived = class"), [](TMethodItem& M) {
    M.SetName(QStringLiteral("Foo"));
    M.SetMethodKind(mkFunction);
    M.SetParameters(QStringLiteral("A: Integer"));
    M.SetDataName(QStringLiteral("Integer"));
    M.SetBindingKind(bkOverride);
  });
  golden.Verify = [](TTextModuleLink& L) {
    for (int i = 0; i < L.Buffer()->Count(); ++i)
      EXPECT_FALSE(L.Buffer()->Strings(i).contains(u'\r')) << "line " << i << " holds a carriage return";
    EXPECT_EQ(Bookmark(L, 9), L.Buffer()->IndexOf(QStringLiteral("  Result := inherited Foo(A);")));
  };
  EXPECT_TRUE(RunGolden(Sections, golden));
}

TEST_F(JarnexEditorTest, AddMethodToAnInterfaceWritesNoImplementationNorBookmark) {
  TGoldenCase golden = AddMethodCase(QStringLiteral("interface"), QStringLiteral("procedure Stop;"),
                                     [](TMethodItem& M) { M.SetName(QStringLiteral("Run")); });
  golden.Verify = [](TTextModuleLink& L) { EXPECT_EQ(Bookmark(L, 9), -1); };
  EXPECT_TRUE(RunGolden(Sections, golden));
}

TEST_F(JarnexEditorTest, AddAbstractMethodWritesNoImplementationNorBookmark) {
  TGoldenCase golden = AddMethodCase(QStringLiteral("abstract"), QStringLiteral("function Foo(A: Integer)"),
                                     [](TMethodItem& M) {
                                       M.SetName(QStringLiteral("Bar"));
                                       M.SetIsAbstract(true);
                                     });
  golden.Verify = [](TTextModuleLink& L) { EXPECT_EQ(Bookmark(L, 9), -1); };
  EXPECT_TRUE(RunGolden(Sections, golden));
}

TEST_F(JarnexEditorTest, AddMethodNamedLikeTheClassBecomesNewMethodThenNewMethod1) {
  Link(Sections);
  QStringList proposed;
  for (int run = 0; run < 2; ++run) {
    TEditorScripts::Add(etMethodItem, [&proposed](TEditable& Part) {
      proposed << dynamic_cast<TMethodItem&>(Part).Name();
      return true;
    });
    auto* c = dynamic_cast<TClassItem*>(FindItem(QStringLiteral("TFoo")));
    ASSERT_NE(c, nullptr);
    Jarnex(*CurrentLink()).AddMember(c, ckMethod, QStringLiteral("tfoo"));
  }
  EXPECT_EQ(proposed, (QStringList{QStringLiteral("NewMethod"), QStringLiteral("NewMethod1")}));
}

TEST_F(JarnexEditorTest, AddMethodStoresTheChosenVisibilityForClassesOnly) {
  Link(Sections);
  Cursor(*CurrentLink(), QStringLiteral("TEmpty = class"));
  TEditorScripts::Add(etMethodItem, [](TEditable& Part) {
    dynamic_cast<TMethodItem&>(Part).SetVisibility(scPrivate);
    return true;
  });
  CurrentLink()->Editor()->AddMemberAtCurLine(ckMethod);
  EXPECT_EQ(CurrentLink()->Editor()->Options()->AddMethodVisibility(), scPrivate);
}

TEST_F(JarnexEditorTest, CancelledMethodDialogWritesNothing) {
  Link(Sections);
  const QStringList before = Lines();
  Cursor(*CurrentLink(), QStringLiteral("procedure Alpha;"));
  TEditorScripts::Add(etMethodItem, [](TEditable&) { return false; });
  CurrentLink()->Editor()->AddMemberAtCurLine(ckMethod);
  EXPECT_EQ(Lines(), before);
  EXPECT_FALSE(CurrentLink()->Synchronizer()->Editing()) << "the batch closed";
}

// --- "Add Field" ----------------------------------------------------------------------------------

TEST_F(JarnexEditorTest, AddFieldToAnEmptyClassWritesItsPrivateSection) {
  EXPECT_TRUE(RunGolden(Sections, AddFieldCase(QStringLiteral("field"), QStringLiteral("TEmpty = class"), {}, 1)));
}

TEST_F(JarnexEditorTest, AddClassVariableWritesItsSectionKeyword) {
  EXPECT_TRUE(RunGolden(Sections, AddFieldCase(QStringLiteral("classvar"), QStringLiteral("TEmpty = class"),
                                               [](TFieldItem& F) { F.SetFieldKind(fkStatic); })));
}

TEST_F(JarnexEditorTest, AddFieldProposesTheAssignedUndeclaredIdentifier) {
  EXPECT_TRUE(RunGolden(Sections, AddFieldCase(QStringLiteral("total"), QStringLiteral("Total :="), {})));
}

TEST_F(JarnexEditorTest, AddFieldLeavesTheNameOfAnExistingMember) {
  Link(Sections);
  QStringList proposed;
  for (int run = 0; run < 2; ++run) {
    TEditorScripts::Add(etFieldItem, [&proposed](TEditable& Part) {
      proposed << dynamic_cast<TFieldItem&>(Part).Name();
      return true;
    });
    Cursor(*CurrentLink(), QStringLiteral("Total :="));
    CurrentLink()->Editor()->AddMemberAtCurLine(ckField);
  }
  // The second time the statement names a member: the name is not taken from it, and the
  // identifier at the cursor (the host's selected text) is made unique.
  EXPECT_EQ(proposed, (QStringList{QStringLiteral("Total"), QStringLiteral("Total1")}));
}

}  // namespace
}  // namespace kyx::test
