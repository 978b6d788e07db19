// Extract Method and Extract Property: the new method or routine with the parameters and locals
// the selection needs, the call in the old place in every extract mode, the comment forms that
// the selected text cannot end early, and the refusals that leave the text as it was.
#include "Editing/EditorInterfaces.h"
#include "Editing/EventInfos.h"
#include "Editing/JarnexTestSupport.h"
#include "Editing/ModuleEditors.h"
#include "Editing/TextHost/Scripting.h"
#include "Engine/MemberItems.h"
#include "Engine/ProcItems.h"
#include "World/Editable.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kyx::test {
namespace jarnex_extract {

const QString ExtractFixture = QStringLiteral("extract/extract.pas");

class JarnexExtractTest : public JarnexMemberEditorTest {
protected:
  // Selects from the first occurrence of From to the end of the first occurrence of To after
  // it (To empty: to the end of From); the cursor goes to the selection's end.
  static void SelectText(TTextModuleLink& L, const QString& From, const QString& To = QString()) {
    TStrings* lines = L.Buffer();
    for (int i = 0; i < lines->Count(); ++i) {
      const qsizetype start = lines->Strings(i).indexOf(From);
      if (start < 0) continue;
      const QString last = To.isEmpty() ? From : To;
      for (int j = i; j < lines->Count(); ++j) {
        const qsizetype from = j == i ? start : 0;
        const qsizetype end = lines->Strings(j).indexOf(last, from);
        if (end < 0) continue;
        TRect r;
        r.Left = static_cast<int>(start);
        r.Top = i;
        r.Right = static_cast<int>(end + last.size());
        r.Bottom = j;
        L.EditorInterface()->SetSelRect(r);
        return;
      }
    }
    ADD_FAILURE() << "no text " << From.toStdString();
  }

  // The message of the exception of class E the command raises; empty when none.
  template <class E>
  static QString ExtractRefusal(const std::function<void()>& Command) {
    try {
      Command();
    } catch (const E& Error) {
      return Error.Message();
    }
    return {};
  }
};

TGoldenCase ExtractMethodCase(const QString& Name, TExtractMethodMode Mode,
                              std::function<void(TTextModuleLink&)> Select = nullptr) {
  TGoldenCase golden;
  golden.Name = Name;
  golden.Options = [Mode](TModuleEditorOptions& Options) { Options.SetExtractMethodMode(Mode); };
  golden.Command = [Select](TTextModuleLink& L) {
    if (Select) Select(L);
    RefactoringModuleEditor(L.Editor())->ExtractMethod();
  };
  return golden;
}

TEST_F(JarnexExtractTest, TwoStatementsBecomeAMethodWithTheLocalUsedAfterThemAsVarParameter) {
  TGoldenCase golden = ExtractMethodCase(QStringLiteral("remove"), exmRemove);
  golden.Verify = [](TTextModuleLink& L) {
    // Bookmark 8 where the code was, 9 two lines below the new implementation's heading.
    int line = -1;
    int column = -1;
    ASSERT_TRUE(L.EditorInterface()->GetBookmark(8, line, column));
    EXPECT_EQ(L.Buffer()->Strings(line), QStringLiteral("  NewMethod(I, A);"));
    EXPECT_EQ(column, 2);
    ASSERT_TRUE(L.EditorInterface()->GetBookmark(9, line, column));
    EXPECT_EQ(L.Buffer()->Strings(line - 2), QStringLiteral("procedure TFoo.NewMethod(var I: Integer; A: Integer);"));
    EXPECT_EQ(column, 0);
  };
  EXPECT_TRUE(RunGolden(ExtractFixture, golden));
}

TEST_F(JarnexExtractTest, EveryExtractModeOfOneStatementKeepsTheUnitMeaningTheSame) {
  struct TCase {
    const char* Name;
    TExtractMethodMode Mode;
  };
  for (const TCase& c : {TCase{"todo", exmTODOComment}, TCase{"leave", exmLeave}, TCase{"comment", exmComment}}) {
    SCOPED_TRACE(c.Name);
    EXPECT_TRUE(RunGolden(ExtractFixture, ExtractMethodCase(QString::fromUtf8(c.Name), c.Mode, [](TTextModuleLink& L) {
                            SelectText(L, QStringLiteral("T := A * 2;"));
                          })));
  }
}

TEST_F(JarnexExtractTest, FromAUnitRoutineANewRoutineGoesRightBeforeIt) {
  EXPECT_TRUE(RunGolden(ExtractFixture, ExtractMethodCase(QStringLiteral("helper"), exmRemove, [](TTextModuleLink& L) {
                          SelectText(L, QStringLiteral("Y := X + 1;"));
                        })));
}

TEST_F(JarnexExtractTest, AnExpressionBecomesAnArrayPropertyWithAGetter) {
  // Removed, or commented out inside its line with the call behind the comment.
  for (const TExtractMethodMode mode : {exmRemove, exmTODOComment}) {
    TGoldenCase golden;
    golden.Name = mode == exmRemove ? QStringLiteral("property") : QStringLiteral("property_todo");
    golden.Options = [mode](TModuleEditorOptions& Options) { Options.SetExtractMethodMode(mode); };
    golden.Script = [](TScriptedAnswerer&) {
      TEditorScripts::Add(etPropertyItem, [](TEditable& Part) {
        dynamic_cast<TPropertyItem&>(Part).SetDataName(QStringLiteral("Integer"));
        return true;
      });
    };
    golden.Command = [](TTextModuleLink& L) {
      SelectText(L, QStringLiteral("FList[Index] * 2"));
      RefactoringModuleEditor(L.Editor())->ExtractProperty();
    };
    EXPECT_TRUE(RunGolden(ExtractFixture, golden));
  }
}

TEST_F(JarnexExtractTest, ASelectionEndingAtTheStartOfALineEndsWithTheLineBefore) {
  // The same text as the one-statement case in the to-do mode.
  EXPECT_TRUE(RunGolden(ExtractFixture, ExtractMethodCase(QStringLiteral("todo"), exmTODOComment, [](TTextModuleLink& L) {
                          SelectText(L, QStringLiteral("T := A * 2;"));
                          TRect r;
                          ASSERT_TRUE(L.EditorInterface()->GetSelRect(r));
                          r.Bottom += 1;
                          r.Right = 0;
                          L.EditorInterface()->SetSelRect(r);
                        })));
}

TEST_F(JarnexExtractTest, AFunctionReturnsAnExtractedExpressionAndMarksExtractedStatements) {
  struct TCase {
    const char* Name;
    const char* Selected;
    bool RenameA;
  };
  // The dialog renames A to Value: the body uses the new name, the call the old one.
  for (const TCase& c : {TCase{"function", "A * 2", true}, TCase{"statements", "I := I + T;", false}}) {
    SCOPED_TRACE(c.Name);
    TGoldenCase golden = ExtractMethodCase(QString::fromUtf8(c.Name), exmRemove, [&c](TTextModuleLink& L) {
      SelectText(L, QString::fromUtf8(c.Selected));
    });
    golden.Script = [&c](TScriptedAnswerer&) {
      TEditorScripts::Add(etMethodItem, [&c](TEditable& Part) {
        auto& method = dynamic_cast<TMethodInfoItem&>(Part);
        EXPECT_EQ(method.EditMode(), memExtractMethod);
        EXPECT_EQ(method.Visibility(), scPrivate);
        method.SetMethodKind(mkFunction);
        method.SetDataName(QStringLiteral("Integer"));
        if (c.RenameA) {
          EXPECT_EQ(method.Parameters(), QStringLiteral("A: Integer"));
          method.SetParameters(QStringLiteral("Value: Integer"));
          method.RenamedParams()->AddNameValue(QStringLiteral("A"), QStringLiteral("Value"));
        }
        return true;
      });
    };
    EXPECT_TRUE(RunGolden(ExtractFixture, golden));
  }
}

TEST_F(JarnexExtractTest, ACancelledDialogWritesNothing) {
  for (const bool property : {false, true}) {
    SCOPED_TRACE(property ? "property" : "method");
    TTextModuleLink& link = Link(ExtractFixture);
    const QStringList before = link.Buffer()->ToStringList();
    SelectText(link, property ? QStringLiteral("FList[Index] * 2") : QStringLiteral("T := A * 2;"));
    TEditorScripts::Add(property ? etPropertyItem : etMethodItem, [](TEditable&) { return false; });
    if (property)
      RefactoringModuleEditor(link.Editor())->ExtractProperty();
    else
      RefactoringModuleEditor(link.Editor())->ExtractMethod();
    EXPECT_EQ(link.Buffer()->ToStringList(), before);
  }
}

const QString ExtractMore = QStringLiteral("extract/more.pas");

TEST_F(JarnexExtractTest, ANestedRoutineOffersItsOwnAndTheEnclosingParameters) {
  EXPECT_TRUE(RunGolden(ExtractMore, ExtractMethodCase(QStringLiteral("nested"), exmRemove, [](TTextModuleLink& L) {
                          SelectText(L, QStringLiteral("C := A + B;"));
                        })));
}

TEST_F(JarnexExtractTest, LocalsBecomeParametersPassedAsTheirTypesNeed) {
  // A record by reference, a class by value, a type the model does not know as const. R is used
  // after the selection only through a field ("R.X"): it is passed all the same.
  CacheFixtureUnits({QStringLiteral("extract/kinds.pas")});
  EXPECT_TRUE(RunGolden(QStringLiteral("extract/kinds.pas"),
                        ExtractMethodCase(QStringLiteral("params"), exmRemove, [](TTextModuleLink& L) {
                          SelectText(L, QStringLiteral("R.X := 1;"), QStringLiteral("Writeln(E = nil);"));
                        })));
}

TEST_F(JarnexExtractTest, AnExtractedPropertyIsPassedTheLocalsItsExpressionReads) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("local_property");
  golden.Options = [](TModuleEditorOptions& Options) { Options.SetExtractMethodMode(exmRemove); };
  golden.Script = [](TScriptedAnswerer&) {
    TEditorScripts::Add(etPropertyItem, [](TEditable& Part) {
      auto& property = dynamic_cast<TPropertyItem&>(Part);
      EXPECT_EQ(property.ArrayStr(), QStringLiteral("L: Integer"));
      property.SetDataName(QStringLiteral("Integer"));
      return true;
    });
  };
  golden.Command = [](TTextModuleLink& L) {
    SelectText(L, QStringLiteral("L * 2"));
    RefactoringModuleEditor(L.Editor())->ExtractProperty();
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("extract/kinds.pas"), golden));
}

TEST_F(JarnexExtractTest, CodeHoldingACommentEndIsCommentedOutInAFormItCannotEndEarly) {
  struct TCase {
    const char* Name;
    const char* From;
    const char* To;
    TExtractMethodMode Mode;
  };
  const TCase cases[] = {
      // "*)" but no "}": braces.
      {"brace", "(* old *) S := S + 'y';", "", exmComment},
      // Both, on whole lines: a line comment on each line.
      {"linecomments", "(* old *)", "Writeln(P = nil);", exmTODOComment},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_TRUE(RunGolden(ExtractMore, ExtractMethodCase(QString::fromUtf8(c.Name), c.Mode, [&c](TTextModuleLink& L) {
                            SelectText(L, QString::fromUtf8(c.From), QString::fromUtf8(c.To));
                          })));
  }
  // Both, and code after the selection on its last line: no form fits, nothing is written.
  for (const TExtractMethodMode mode : {exmComment, exmTODOComment}) {
    TTextModuleLink& link = Link(ExtractMore);
    const QStringList before = link.Buffer()->ToStringList();
    link.Editor()->Options()->SetExtractMethodMode(mode);
    SelectText(link, QStringLiteral("(* old *)"), QStringLiteral("{ note }"));
    EXPECT_EQ(ExtractRefusal<EKvToolsException>([&] { RefactoringModuleEditor(link.Editor())->ExtractMethod(); }),
              QStringLiteral("The selected code holds \"*)\" and \"}\" and does not cover whole lines: it cannot be "
                             "commented out.\r\nSelect whole lines or choose another extract mode."));
    EXPECT_EQ(link.Buffer()->ToStringList(), before);
  }
  // The mode that removes the code needs no comment; the call ends the statements it replaces
  // although code follows them on the line.
  TTextModuleLink& link = Link(ExtractMore);
  link.Editor()->Options()->SetExtractMethodMode(exmRemove);
  SelectText(link, QStringLiteral("(* old *)"), QStringLiteral("{ note }"));
  RefactoringModuleEditor(link.Editor())->ExtractMethod();
  EXPECT_TRUE(link.Buffer()->ToStringList().contains(QStringLiteral("  NewMethod(S); Writeln(P = nil);")));
}

TEST_F(JarnexExtractTest, AClassThatCannotTakeTheNewMethodIsRefusedBeforeTheCallIsWritten) {
  const QStringList GenericUnit{QStringLiteral("unit gen;"), QStringLiteral("{$mode objfpc}"), QStringLiteral("interface"),
                                QStringLiteral("type"), QStringLiteral("  generic TBox<T> = class"),
                                QStringLiteral("  public"), QStringLiteral("    function Add(const Item: T): Integer;"),
                                QStringLiteral("  end;"), QStringLiteral("implementation"),
                                QStringLiteral("function TBox.Add(const Item: T): Integer;"), QStringLiteral("var"),
                                QStringLiteral("  N: Integer;"), QStringLiteral("begin"), QStringLiteral("  N := 1;"),
                                QStringLiteral("  Result := N;"), QStringLiteral("end;"), QStringLiteral("end.")};
  TTextModuleLink& link = LinkText(GenericUnit);
  SelectText(link, QStringLiteral("N := 1;"));
  EXPECT_EQ(ExtractRefusal<EKvToolsException>([&] { RefactoringModuleEditor(link.Editor())->ExtractMethod(); }),
            QStringLiteral("Cannot perform operation on bad formatted item TBox"));
  EXPECT_EQ(link.Buffer()->ToStringList(), GenericUnit);
}

TEST_F(JarnexExtractTest, RefusalsLeaveTheTextAsItWas) {
  struct TCase {
    const char* Name;
    std::function<void(TTextModuleLink&)> Select;
    bool Property;
    const char* Message;
  };
  const TCase cases[] = {
      {"no selection", [](TTextModuleLink& L) { PutCursor(L, QStringLiteral("I := A;")); }, false,
       "No text selected to extract"},
      {"outside a routine", [](TTextModuleLink& L) { SelectText(L, QStringLiteral("FCount: Integer;")); }, false,
       "No method implementation selected"},
      {"from one routine into the next",
       [](TTextModuleLink& L) { SelectText(L, QStringLiteral("Result := I;"), QStringLiteral("FCount := 0;")); }, false,
       "No method implementation selected"},
      {"declarations of a routine", [](TTextModuleLink& L) { SelectText(L, QStringLiteral("I, T: Integer;")); }, false,
       "No method implementation selected"},
      {"property in an object type", [](TTextModuleLink& L) { SelectText(L, QStringLiteral("X * 2")); }, true,
       "Cannot extract method for this type"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTextModuleLink& link = Link(ExtractFixture);
    const QStringList before = link.Buffer()->ToStringList();
    link.EditorInterface()->ClearSelection();
    c.Select(link);
    IRefactoringModuleEditor* refactoring = RefactoringModuleEditor(link.Editor());
    const std::function<void()> command = [&] {
      if (c.Property)
        refactoring->ExtractProperty();
      else
        refactoring->ExtractMethod();
    };
    const QString message = QString::fromUtf8(c.Message) == QStringLiteral("No text selected to extract")
                                ? ExtractRefusal<EKyxNothingSelectedOrFound>(command)
                                : ExtractRefusal<EKvToolsException>(command);
    EXPECT_EQ(message, QString::fromUtf8(c.Message));
    EXPECT_EQ(link.Buffer()->ToStringList(), before);
  }
}

TEST_F(JarnexExtractTest, ALocalTheSelectionAssignsIsPassedByReference) {
  // Assigned locals are var parameters, out ones when the selection assigns them before any
  // read that it could skip; a write through a pointer or to a field of an object reads the
  // variable only, and those keep the kind their type gives them.
  struct TCase {
    const char* Name;
    const char* From;
    const char* To;
    const char* Heading;
  };
  const TCase cases[] = {
      {"assigned first", "P := nil;", "P^ := 1;", "procedure TNode.NewMethod(out P: PInfo);"},
      {"written through", "P^ := 2;", "", "procedure TNode.NewMethod(const P: PInfo);"},
      {"read by its own assignment", "N := N.Next;", "", "procedure TNode.NewMethod(var N: TNode);"},
      {"assigned under a condition", "if Next = nil then", "N := nil;", "procedure TNode.NewMethod(var N: TNode);"},
      {"a field of the object assigned", "N.Next := nil;", "", "procedure TNode.NewMethod(N: TNode);"},
      {"an element assigned", "A[0] := 1;", "", "procedure TNode.NewMethod(var A: TArr);"},
      {"stepped by Inc", "Inc(P);", "", "procedure TNode.NewMethod(var P: PInfo);"},
  };
  // The model knows TNode as a class.
  CacheFixtureUnits({QStringLiteral("extract/assigned.pas")});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTextModuleLink& link = Link(QStringLiteral("extract/assigned.pas"));
    SelectText(link, QString::fromUtf8(c.From), QString::fromUtf8(c.To));
    RefactoringModuleEditor(link.Editor())->ExtractMethod();
    const QStringList lines = link.Buffer()->ToStringList();
    const auto heading = std::find_if(lines.begin(), lines.end(), [](const QString& Line) {
      return Line.startsWith(QStringLiteral("procedure TNode.NewMethod"));
    });
    ASSERT_NE(heading, lines.end());
    EXPECT_EQ(*heading, QString::fromUtf8(c.Heading));
  }
}

TEST_F(JarnexExtractTest, TheWholeBodyTakesItsPointerAlongAsALocal) {
  // The pointer is assigned, then written through, and not used after the selection: it is a
  // local of the new method, no parameter.
  TGoldenCase golden = ExtractMethodCase(QStringLiteral("extract"), exmRemove, [](TTextModuleLink& L) {
    SelectText(L, QStringLiteral("info := nil;"), QStringLiteral("info^ := 1;"));
  });
  EXPECT_TRUE(RunGolden(QStringLiteral("../editing-real-code/ext.pas"), golden));
}

}  // namespace jarnex_extract
}  // namespace kyx::test
