// Rearranging the routines of a unit and the members of a class, moving global routines
// between the sections, the Pascal routing of the item commands and marking lines.
#include "Editing/EditResults.h"
#include "Editing/EditingHooks.h"
#include "Editing/KyxHistories.h"
#include "Editing/PascalModuleChildren.h"
#include "Editing/TextHost/Scripting.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "World/Editable.h"

#include "Engine/ClassItems.h"
#include "Engine/CodeModelTestSupport.h"
#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "World/DebugLog.h"
#include "World/IntLists32.h"
#include "World/ClassEx.h"
#include "World/Kyx.Exceptions.h"

#include "support/FpcCompile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>

namespace kyx::test {
namespace {

// Collects what goes to the debug log while it lives.
class TDebugLogLines {
public:
  // The hook captures this object, so it has to be removed before the object dies; the destructor
  // does that. It sets an empty hook and does not restore an earlier one, so two collectors must
  // not overlap.
  TDebugLogLines() {
    SetDebugLogHook([this](const QString& Msg) { Lines << Msg; });
  }
  ~TDebugLogLines() { SetDebugLogHook({}); }
  QStringList Lines;
};

// Swapping from both ends stops in the middle, and an empty list or a list of one is left as it
// is. Options is replaced as a whole, so just the implementations are rewritten, and true tells
// Rearrange to go ahead.
bool ReverseImplementations(TCodeItem*, TList&, TList& Impl, TRearrangeOptions& Options) {
  for (int i = 0, j = Impl.Count() - 1; i < j; ++i, --j) Impl.Exchange(i, j);
  Options = TRearrangeOptions{reImplementation};
  return true;
}

class PascalRearrangeTest : public PascalModuleChildrenTest {
protected:
  // The cast is to a reference, so an editor of another kind throws std::bad_cast here instead of
  // leading to a null pointer later.
  TPascalModuleEditor& Pascal(TTextModuleLink& L) { return dynamic_cast<TPascalModuleEditor&>(*L.Editor()); }

  // X has to be a routine: the result of the cast is used without a check. The predicate suits
  // names that belong to routines, such as Hidden and Plain in the visibility fixture.
  static bool IsForward(TCodeItem* X) { return dynamic_cast<TProcItem*>(X)->Directive(pdForward); }
  static bool IsInterfaceDecl(TCodeItem* X) { return X->IsPublic(); }

  // Sort is captured by value because the command runs after this method has returned. The module
  // is fetched from the link inside the command, when the unit has been linked.
  TGoldenCase Rearranging(const QString& CaseName, TRearrangeSortProc Sort) {
    TGoldenCase golden;
    golden.Name = CaseName;
    golden.Command = [this, Sort](TTextModuleLink& L) {
      Pascal(L).Rearrange(L.Module().get(), Sort);
    };
    return golden;
  }

  // A routine can be in the model twice under one name, as declaration and as implementation.
  // Which tells Child the one to take, so that a test can hand over either of the two.
  TGoldenCase Visibility(const QString& CaseName, QStringList Names, TVisibility To,
                         std::function<bool(TCodeItem*)> Which) {
    TGoldenCase golden;
    golden.Name = CaseName;
    golden.Command = [this, Names, To, Which](TTextModuleLink& L) {
      TList items;
      for (const QString& name : Names) {
        TCodeItem* item = Child(name, Which);
        // A missing routine leaves the command here, before ChangeVisibility runs with an
        // incomplete list.
        ASSERT_NE(item, nullptr) << name.toStdString();
        items.Add(item);
      }
      Pascal(L).ChangeVisibility(L.Module().get(), &items, To);
    };
    return golden;
  }
};

// --- rearranging a unit ---------------------------------------------------------------------------

TEST_F(PascalRearrangeTest, ReversedImplementationsComeOutWholeOneBlankLineApartAndTheRegionStays) {
  TGoldenCase golden = Rearranging(QStringLiteral("reversed"), ReverseImplementations);
  golden.Verify = [](TTextModuleLink& L) {
    // A rearrangement moves routines to other lines, so member lines from before would point to
    // the wrong places. The result holds none.
    EXPECT_EQ(L.Editor()->EditResult()->MemberLines()->Count(), 0) << "the members are cleared";
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("rearrange/unit_routines.pas"), golden));
}

// The order of the interface is applied to the bodies. Routines without a declaration there, such
// as Local and Helper, have no position to take over and stay where they are.
TEST_F(PascalRearrangeTest, ImplementationsLikeTheInterfaceMoveOnlyRoutinesWithADeclaration) {
  EXPECT_TRUE(RunGolden(QStringLiteral("rearrange/unit_routines.pas"),
                        Rearranging(QStringLiteral("likeintf"), SortImplementationLikeInterfaceProc)));
}

// The sort procedure is the last point at which nothing has been changed yet. It gets both lists
// filled, and returning false leaves the text alone even if it has already changed the lists.
TEST_F(PascalRearrangeTest, TheSortProcedureSeesTheCollectedListsAndMayCancel) {
  Link(QStringLiteral("rearrange/unit_routines.pas"));
  const QStringList before = Lines();
  QStringList intfNames;
  QStringList implNames;
  // Capturing by reference is fine here because Rearrange calls the lambda before it returns.
  Editor().Rearrange(CurrentLink()->Module().get(), [&](TCodeItem*, TList& Intf, TList& Impl, TRearrangeOptions&) {
    for (int i = 0; i < Intf.Count(); ++i) intfNames << static_cast<TCodeItem*>(Intf.Get(i))->Name();
    for (int i = 0; i < Impl.Count(); ++i) implNames << static_cast<TCodeItem*>(Impl.Get(i))->Name();
    return false;
  });
  // The interface order differs from the order of the bodies, so this fixture can show whether the
  // two lists are mixed up.
  EXPECT_EQ(intfNames, (QStringList{"Gamma", "Alpha", "Beta"}));
  EXPECT_EQ(implNames, (QStringList{"Alpha", "InRegion", "Beta", "Local", "Helper", "Gamma"}))
      << "implementations by line, the forward declaration left out";
  EXPECT_EQ(Lines(), before) << "a cancelled sort changes nothing";
}

// The sort procedure reverses the list A, C, B to B, C, A, but A can't cross the forward
// declaration. What remains of the new order is applied on each side: A alone above, and B before
// C below.
TEST_F(PascalRearrangeTest, AForwardDeclarationSeparatesTheBodiesAroundIt) {
  LinkText({"unit U;", "", "interface", "", "implementation", "", "procedure A;", "begin", "  B;", "end;", "",
            "procedure B; forward;", "", "procedure C;", "begin", "end;", "", "procedure B;", "begin", "end;", "",
            "end."});
  Editor().Rearrange(CurrentLink()->Module().get(), ReverseImplementations);
  // The forward declaration is a declaration between the bodies: A stays above it, C and B
  // change places below it.
  EXPECT_EQ(Lines(), (QStringList{"unit U;", "", "interface", "", "implementation", "", "procedure A;", "begin",
                                  "  B;", "end;", "", "procedure B; forward;", "", "procedure B;", "begin", "end;", "",
                                  "procedure C;", "begin", "end;", "", "end."}));
}

// Setting reInterface alone rewrites the declarations and leaves the bodies out of it. Gamma,
// Alpha, Beta become Alpha, Beta, Gamma with a blank line between them, and the implementation
// keyword stays at index 10.
TEST_F(PascalRearrangeTest, TheInterfaceDeclarationsAreRewrittenInTheirNewOrder) {
  Link(QStringLiteral("rearrange/unit_routines.pas"));
  Editor().Rearrange(CurrentLink()->Module().get(), [](TCodeItem*, TList& Intf, TList&, TRearrangeOptions& Options) {
    Intf.Sort(CodeItemNameSort);
    Options = TRearrangeOptions{reInterface};
    return true;
  });
  const QStringList lines = Lines();
  EXPECT_EQ(lines.mid(4, 5), (QStringList{"procedure Alpha;", "", "function Beta(A: Integer): Integer;", "",
                                          "procedure Gamma;"}))
      << lines.join(u'|').toStdString();
  EXPECT_EQ(lines.mid(9, 2), (QStringList{"", "implementation"}));
}

// The bookmark is there to find the routine again after it has moved: it names the item the cursor
// was in before the rearrangement, not the item that stands at that line afterwards.
TEST_F(PascalRearrangeTest, AfterARearrangementTheEditResultHoldsABookmarkOfTheItemAtTheCursor) {
  Link(QStringLiteral("rearrange/unit_routines.pas"));
  // The cursor has to be set before Rearrange, which captures the bookmark from it.
  CurrentLink()->EditorInterface()->SetCursor(16, 2);  // in Alpha's body
  TDebugLogLines log;
  // The temporary lists live until the end of the full expression and so outlast the call. As both
  // are empty there is nothing to rewrite, and the call returns without capturing a bookmark.
  Editor().RearrangeItems(CurrentLink()->Module().get(), *std::make_unique<TList>(), *std::make_unique<TList>(),
                          TRearrangeOptions{reImplementation});
  EXPECT_EQ(Editor().EditResult()->Bookmark(), nullptr) << "nothing to rewrite: nothing happens";

  Editor().Rearrange(CurrentLink()->Module().get(), ReverseImplementations);
  // The result hands the bookmark out under a more general type, so the cast also checks that a
  // history item was stored. Its caption carries the routine's name and parameter list.
  auto* bookmark = dynamic_cast<TKyxHistoryItem*>(Editor().EditResult()->Bookmark());
  ASSERT_NE(bookmark, nullptr);
  EXPECT_EQ(bookmark->Caption(), QStringLiteral("Alpha( )"));
  EXPECT_TRUE(log.Lines.contains(QStringLiteral("CaptureEditResultBookmark")));
  EXPECT_TRUE(log.Lines.contains(QStringLiteral("Bookmark captured: Alpha( )"))) << log.Lines.join(u'|').toStdString();
}

// Without a cursor no item can be bookmarked, but the rearrangement itself still runs. The log
// line tells this null apart from the one in the test above, where no capture took place.
TEST_F(PascalRearrangeTest, WithoutACursorTheBookmarkIsNil) {
  Link(QStringLiteral("rearrange/unit_routines.pas"));
  TDebugLogLines log;
  Editor().Rearrange(CurrentLink()->Module().get(), ReverseImplementations);
  EXPECT_EQ(Editor().EditResult()->Bookmark(), nullptr);
  EXPECT_TRUE(log.Lines.contains(QStringLiteral("NIL bookmark captured")));
}

// A null parent and a routine as parent are both ignored silently, without an exception. The
// procedure would return true, so if it were called, both the counter and the text could show it.
TEST_F(PascalRearrangeTest, NothingIsRearrangedForNoParentOrAParentThatIsNoContainer) {
  Link(QStringLiteral("rearrange/unit_routines.pas"));
  const QStringList before = Lines();
  int calls = 0;
  const TRearrangeSortProc counting = [&](TCodeItem*, TList&, TList&, TRearrangeOptions&) { return ++calls > 0; };
  Editor().Rearrange(nullptr, counting);
  Editor().Rearrange(Child(QStringLiteral("Alpha")), counting);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Lines(), before);
}

// An empty unit is a valid container, so unlike the case above it is reported. The exception has a
// type of its own, which lets a caller tell "nothing to do" from a real failure.
TEST_F(PascalRearrangeTest, AUnitWithoutRoutinesHasNothingToRearrange) {
  LinkText({"unit U;", "", "interface", "", "implementation", "", "end."});
  try {
    Editor().Rearrange(CurrentLink()->Module().get(), ReverseImplementations);
    FAIL() << "no exception";
  } catch (const ENothingToArrange& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Nothing to rearrange"));
  }
}

// --- rearranging a class --------------------------------------------------------------------------

class PascalRearrangeClassTest : public PascalRearrangeTest {
protected:
  // The base class has to be set up first, because Link needs the environment it prepares.
  void SetUp() override {
    PascalRearrangeTest::SetUp();
    Link(QStringLiteral("rearrange/classes.pas"));
  }
  // The result is null for an unknown name and also for an item that is not a class.
  TClassItem* Class(const QString& Name) const { return dynamic_cast<TClassItem*>(FindItem(Name)); }
  // The counterpart of ReverseImplementations for the member list. With reInterface alone the
  // class body is rewritten and the method bodies stay. It assigns Options as a whole, so further
  // options have to be included after the call.
  static bool ReverseMembers(TCodeItem*, TList& Intf, TList&, TRearrangeOptions& Options) {
    for (int i = 0, j = Intf.Count() - 1; i < j; ++i, --j) Intf.Exchange(i, j);
    Options = TRearrangeOptions{reInterface};
    return true;
  }
  // One entry for each call of a sorter, for example "plain TFoo:Y,Z,FA,FB": the kind of sorter,
  // the class and the members in the order in which they arrived.
  QStringList SorterCalls;
  // A sorter hook that records what it was given and answers a fixed body.
  void InstallRecordingSorter(bool Reformatting) {
    // The reference matters: the lambda is assigned to the hook itself, whereas a copy would leave
    // the installed hooks unchanged.
    auto& hook = Reformatting ? EditingHooks().ReformattingPascalSorter : EditingHooks().PascalSorter;
    hook = [this, Reformatting](TCodeItem* Container, TList& Members, QString& Text, TModuleEditor* Editor) {
      QStringList names;
      for (int i = 0; i < Members.Count(); ++i) names << static_cast<TCodeItem*>(Members.Get(i))->Name();
      // A missing editor is added to the entry, so a test that compares the whole string also
      // proves that an editor was passed.
      SorterCalls << (Reformatting ? QStringLiteral("reformatting ") : QStringLiteral("plain ")) + Container->Name() +
                         u':' + names.join(u',') + (Editor ? QString() : QStringLiteral(" (no editor)"));
      // The answer doesn't depend on the members, so a test can tell the sorter's text from
      // anything the editor writes itself. It ends without a line break.
      Text = QStringLiteral("  public\r\n    procedure Y;\r\n    procedure Z;");
    };
  }
};

// The sorter delivers the complete text between the class heading and its end. The test checks the
// lines on both sides too, since a range that is off by one would swallow the end or the blank
// line below it.
TEST_F(PascalRearrangeClassTest, TheSorterTextReplacesExactlyTheClassBody) {
  for (const bool reformatting : {false, true}) {
    SCOPED_TRACE(reformatting ? "reformatting sorter" : "plain sorter");
    // The first round has rewritten the class, so the fixture is linked afresh. The hooks are
    // reset as well: otherwise the plain sorter would still be installed in the second round.
    Link(QStringLiteral("rearrange/classes.pas"));
    SorterCalls.clear();
    ResetEditingHooks();
    InstallRecordingSorter(reformatting);
    Editor().Rearrange(Class(QStringLiteral("TFoo")), [&](TCodeItem* P, TList& Intf, TList& Impl, TRearrangeOptions& O) {
      ReverseMembers(P, Intf, Impl, O);
      // The option has to be added after ReverseMembers, which replaces the whole set. It selects
      // the reformatting sorter over the plain one.
      if (reformatting) O.Include(reReformatIntf);
      return true;
    });
    // In the fixture the members stand as FB, FA, Z, Y; the sorter has to receive them in the
    // reversed order, so the sort procedure runs before the hook.
    const QString expected = (reformatting ? QStringLiteral("reformatting") : QStringLiteral("plain")) +
                             QStringLiteral(" TFoo:Y,Z,FA,FB");
    EXPECT_EQ(SorterCalls, QStringList{expected});
    const QStringList lines = Lines();
    // Index 4 is the type keyword and index 9 the end of TFoo. The three lines between them are
    // the sorter's text, split at its line breaks.
    EXPECT_EQ(lines.mid(4, 6), (QStringList{"type", "  TFoo = class", "  public", "    procedure Y;",
                                            "    procedure Z;", "  end;"}))
        << lines.join(u'|').toStdString();
    EXPECT_EQ(lines.at(10), QString());
    EXPECT_EQ(lines.at(11), QStringLiteral("  TDirective = class"));
  }
}

// The body is replaced by whole lines. Here heading, fields and end share one line, so replacing
// it would destroy the heading as well, and the class is refused.
TEST_F(PascalRearrangeClassTest, AClassOnOneLineIsRefusedAndLeftAlone) {
  LinkText({"unit U;", "", "interface", "", "type", "  TA = class FB, FA: Integer; end;", "", "implementation", "",
            "end."});
  // A sorter is installed so that the refusal can't come from a missing one, which would have a
  // message of its own.
  InstallRecordingSorter(false);
  const QStringList before = Lines();
  try {
    Editor().Rearrange(Class(QStringLiteral("TA")), ReverseMembers);
    ADD_FAILURE() << "no exception";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Cannot perform operation on bad formatted item TA"));
  }
  EXPECT_EQ(Lines(), before);
}

// The editor has no way of its own to write a class body. Without a hook it throws; the method
// bodies don't need the sorter, as the next test shows.
TEST_F(PascalRearrangeClassTest, WithoutASorterTheClassBodyCannotBeRewritten) {
  try {
    Editor().Rearrange(Class(QStringLiteral("TFoo")), ReverseMembers);
    FAIL() << "no exception";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("PascalSorter is not implemented"));
  }
}

TEST_F(PascalRearrangeClassTest, MethodImplementationsAreRearrangedToo) {
  const QStringList before = Lines();
  QStringList implNames;
  // No sorter is installed and none is needed, because ReverseImplementations asks for
  // reImplementation alone.
  Editor().Rearrange(Class(QStringLiteral("TFoo")), [&](TCodeItem* P, TList& Intf, TList& Impl, TRearrangeOptions& O) {
    for (int i = 0; i < Impl.Count(); ++i) implNames << static_cast<TCodeItem*>(Impl.Get(i))->Name();
    ReverseImplementations(P, Intf, Impl, O);
    return true;
  });
  EXPECT_EQ(implNames, (QStringList{"Z", "Y"}));
  const QStringList lines = Lines();
  const qsizetype y = lines.indexOf(QStringLiteral("procedure TFoo.Y;"));
  const qsizetype z = lines.indexOf(QStringLiteral("procedure TFoo.Z;"));
  // indexOf gives -1 for a missing line. The condition therefore fails when either heading is gone
  // and not just when the order is wrong.
  EXPECT_TRUE(y > 0 && z > y) << lines.join(u'|').toStdString();
  const qsizetype implementation = before.indexOf(QStringLiteral("implementation"));
  // The comparison runs up to and including the implementation keyword, so it covers the
  // declarations of all classes in the unit.
  EXPECT_EQ(lines.mid(0, implementation + 1), before.mid(0, implementation + 1)) << "the class bodies stay";
}

// The sorter gets a list of members, and compiler directives are not in it, so they would be lost.
// The user is asked before the sorter runs, and cancelling leaves both the text and the sorter
// untouched.
TEST_F(PascalRearrangeClassTest, AClassWithACompilerDirectiveAsksFirstAndCancelKeepsTheText) {
  // This secures the premise: if the fixture lost its directive, no question would come up and the
  // rest would test nothing.
  ASSERT_TRUE(Class(QStringLiteral("TDirective"))->ContainsDirectives());
  InstallRecordingSorter(false);
  const QStringList before = Lines();
  Answerer().Answer(QStringLiteral("Class TDirective contains compiler directives."), mrCancel);
  Editor().Rearrange(Class(QStringLiteral("TDirective")), ReverseMembers);
  EXPECT_EQ(Lines(), before);
  EXPECT_TRUE(SorterCalls.isEmpty());
  EXPECT_TRUE(Answerer().Messages().contains(
      QStringLiteral("Question: Class TDirective contains compiler directives.\r\nSorting will erase these. Continue anyway?")))
      << Answerer().Messages().join(u'|').toStdString();

  // The cancelled attempt must not leave anything behind that blocks a second one. With OK the
  // sorter is called once and gets FX and FY in reversed order.
  Answerer().Answer(QStringLiteral("Class TDirective contains compiler directives."), mrOk);
  Editor().Rearrange(Class(QStringLiteral("TDirective")), ReverseMembers);
  EXPECT_EQ(SorterCalls, QStringList{QStringLiteral("plain TDirective:FY,FX")});
}

// The refusals are tested one after another on the same editor, so each has to leave it usable:
// the text is unchanged and no batch is left open after the exception.
TEST_F(PascalRearrangeClassTest, ClassesThatCannotBeRearrangedAreRefused) {
  struct TCase {
    QString ClassName;
    QString Message;
  };
  for (const TCase& c : {TCase{"TVariant", "Variant Records cannot be rearranged"},
                         TCase{"TNested", "Cannot sort/rearrange class containing nested types."},
                         TCase{"TEmpty", "Nothing to rearrange"}}) {
    SCOPED_TRACE(c.ClassName.toStdString());
    TClassItem* item = Class(c.ClassName);
    ASSERT_NE(item, nullptr);
    const QStringList before = Lines();
    try {
      Editor().Rearrange(item, ReverseMembers);
      ADD_FAILURE() << "no exception";
    } catch (const EKvToolsException& E) {
      EXPECT_EQ(E.Message(), c.Message);
      // Both sides are booleans, so this reads both ways: the empty class must throw
      // ENothingToArrange, and the other two must not. The catch above takes all three since
      // ENothingToArrange derives from EKvToolsException.
      EXPECT_EQ(c.ClassName == QStringLiteral("TEmpty"), dynamic_cast<const ENothingToArrange*>(&E) != nullptr);
    }
    EXPECT_EQ(Lines(), before);
    EXPECT_FALSE(Editor().Editing()) << "the batch is closed";
  }
  TList intf;
  // The list must not be empty, because RearrangeItems does nothing at all for empty lists. With a
  // member in it the call reaches the check for variant records, which therefore holds for direct
  // callers too.
  intf.Add(Class(QStringLiteral("TVariant"))->Children(0));
  TList impl;
  EXPECT_THROW(Editor().RearrangeItems(Class(QStringLiteral("TVariant")), intf, impl, TRearrangeOptions{reInterface}),
               EKvToolsException);
}

// --- implementation bodies move only among their neighbours ----------------------------------------

bool ImplementationsByName(TCodeItem*, TList&, TList& Impl, TRearrangeOptions& Options) {
  // Sorting by name asks for an order regardless of what lies between the bodies. How much of it
  // can be carried out is up to Rearrange.
  Impl.Sort(CodeItemNameSort);
  Options = TRearrangeOptions{reImplementation};
  return true;
}

// Moving a body across a directive or a declaration it depends on could change the meaning of the
// unit or break it. Such bodies keep their place, and an order that would put a routine above
// something it uses is refused.
TEST_F(PascalRearrangeTest, ImplementationBodiesMoveOnlyWithinRunsThatNoDirectiveOrDeclarationSeparates) {
  struct TCase {
    const char* Name;
    QStringList Text;            // empty: the fixture file Name
    const char* ClassName;       // nullptr: the unit's routines
    QStringList Expected;        // empty: unchanged
    // Rows that don't name a sort procedure are sorted by name; the last row replaces this with
    // the reversed order.
    TRearrangeSortProc Sort = ImplementationsByName;
  };
  // Zeta is followed by two blank lines and Beta by one. After sorting, the two blank lines still
  // follow the first body, now Alpha, so the gaps belong to the places and not to the routines.
  const QStringList shape{"unit Shapes;", "", "interface", "", "type", "  TShape = class", "    procedure Zeta;",
                          "    procedure Beta;", "    procedure Alpha;", "  end;", "", "implementation", "",
                          "{ TShape }", "procedure TShape.Zeta;", "begin", "end;", "", "",
                          "procedure TShape.Beta;", "begin", "end;", "", "procedure TShape.Alpha;", "begin", "end;",
                          "", "end."};
  const QStringList shapeBlank{"unit Shapes;", "", "interface", "", "type", "  TShape = class", "    procedure Zeta;",
                               "    procedure Beta;", "    procedure Alpha;", "  end;", "", "implementation", "",
                               "{ TShape }", "", "procedure TShape.Zeta;", "begin", "end;", "",
                               "procedure TShape.Beta;", "begin", "end;", "", "procedure TShape.Alpha;", "begin",
                               "end;", "", "end."};
  // Helper has no declaration in the interface, so Run can use it only from below. Reversing the
  // two would leave Helper unknown at the point of the call.
  const QStringList routines{"unit Calls;", "", "interface", "", "procedure Run;", "", "implementation", "",
                             "function Helper: Integer;", "begin", "  Result := 1;", "end;", "",
                             "procedure Run;", "begin", "  Helper;", "end;", "", "end."};
  const TCase cases[] = {
      // The active {$else} body of Merge stays in its conditional block.
      {"../editing-real-code/sortif.pas", {}, "TPoller", {}},
      // Alpha stays below the constant and the routine it uses.
      {"../editing-real-code/sortuse.pas", {}, "TUser", {}},
      // One run: sorted in place, the separator comment stays on top of the class's bodies and
      // the blank lines between the bodies stay where they were.
      {"shape", shape, "TShape",
       {"unit Shapes;", "", "interface", "", "type", "  TShape = class", "    procedure Zeta;", "    procedure Beta;",
        "    procedure Alpha;", "  end;", "", "implementation", "", "{ TShape }", "procedure TShape.Alpha;", "begin",
        "end;", "", "", "procedure TShape.Beta;", "begin", "end;", "", "procedure TShape.Zeta;", "begin", "end;", "",
        "end."}},
      // The separator with a blank line below it stays on top with the blank line.
      {"shape, separator and blank line", shapeBlank, "TShape",
       {"unit Shapes;", "", "interface", "", "type", "  TShape = class", "    procedure Zeta;", "    procedure Beta;",
        "    procedure Alpha;", "  end;", "", "implementation", "", "{ TShape }", "", "procedure TShape.Alpha;",
        "begin", "end;", "", "procedure TShape.Beta;", "begin", "end;", "", "procedure TShape.Zeta;", "begin",
        "end;", "", "end."}},
      // Routines in reverse order: Run would stand above Helper, which only its body declares.
      {"routines", routines, nullptr, {}, ReverseImplementations},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Text.isEmpty())
      Link(QString::fromUtf8(c.Name));
    else
      LinkText(c.Text);
    const QStringList before = Lines();
    TCodeItem* parent = c.ClassName ? FindItem(QString::fromUtf8(c.ClassName)) : CurrentLink()->Module().get();
    ASSERT_NE(parent, nullptr);
    // The string stays empty when nothing is thrown, so one comparison below covers both a missing
    // and an unexpected refusal.
    QString refusal;
    try {
      Editor().Rearrange(parent, c.Sort);
    } catch (const EKvToolsException& E) {
      refusal = E.Message();
    }
    // The row without a class is the one that has to be refused; the message names both the user
    // and the routine it uses.
    if (!c.ClassName) {
      EXPECT_EQ(refusal, QStringLiteral("Cannot rearrange: Run uses Helper, which has no declaration above it"));
    } else {
      EXPECT_EQ(refusal, QString());
    }
    // An empty expectation stands for "as before". This also checks that the refused row left no
    // partial change in the text.
    EXPECT_EQ(Lines(), c.Expected.isEmpty() ? before : c.Expected) << Lines().join(u'|').toStdString();
    // The unit name is cut from the first line: "unit Shapes;" without its first five characters
    // and the last one gives "Shapes". The compiler's verdict counts just where Free Pascal is
    // installed, so the test also passes on machines without it.
    const TFpcResult compiled = CompileWithFpc(Lines().at(0).mid(5).chopped(1), Lines());
    if (FpcAvailable()) {
      EXPECT_TRUE(compiled.Compiled) << compiled.Output.toStdString();
    }
  }
}

// --- visibility -----------------------------------------------------------------------------------

TEST_F(PascalRearrangeTest, APrivateRoutineMadePublicGetsADeclarationAtTheEndOfTheInterface) {
  // Hidden has a forward declaration and a body. The condition on Decl() takes the item that has
  // no declaration of its own: the forward declaration for Hidden and the body for Plain.
  TGoldenCase golden = Visibility(QStringLiteral("public"), {"Hidden", "Plain"}, scPublic,
                                  [](TCodeItem* X) { return !X->IsPublic() && dynamic_cast<TProcItem*>(X)->Decl() == nullptr; });
  golden.Verify = [](TTextModuleLink& L) {
    const TIntList* members = L.Editor()->EditResult()->MemberLines();
    ASSERT_EQ(members->Count(), 2);
    EXPECT_EQ(members->Values(0), 9);
    EXPECT_EQ(members->Values(1), 11);
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("rearrange/visibility.pas"), golden));
}

// Bodies that an include file holds carry that file's lines: rearranging a class leaves them
// (and the unit's own lines at those numbers) alone.
TEST_F(PascalRearrangeTest, BodiesReadFromAnIncludeFileStayWhereTheyAre) {
  // The text is linked under the absolute path of the fixture, so that the include file next to it
  // can be found and its bodies end up in the model.
  const QString path = QDir(TestDataDir() + QStringLiteral("/editing/rearrange")).absoluteFilePath(QStringLiteral("incbodies.pas"));
  TStringList read;
  read.SetText(LoadStringFromFile(path));
  const QStringList text = read.ToStringList();
  LinkText(text, path);
  TCodeItem* parent = FindItem(QStringLiteral("TInc"));
  ASSERT_NE(parent, nullptr);
  // The sort procedure accepts and asks for a new order, so the bodies stay because of where they
  // come from and not because of a cancelled sort. It is no error either.
  EXPECT_NO_THROW(Editor().Rearrange(parent, ReverseImplementations));
  EXPECT_EQ(Lines(), text);
}

// The condition picks the body of Hidden this time, not its forward declaration. The case has the
// same name as the one above, so both choices have to give the same result.
TEST_F(PascalRearrangeTest, TheImplementationOfAForwardRoutineStandsForItsForwardDeclaration) {
  TGoldenCase golden = Visibility(QStringLiteral("public"), {"Hidden", "Plain"}, scPublic,
                                  [](TCodeItem* X) { return !X->IsPublic() && !IsForward(X); });
  EXPECT_TRUE(RunGolden(QStringLiteral("rearrange/visibility.pas"), golden));
}

// Calc has a body in the implementation, so its declaration can go and the heading of the body is
// enough. Ext is external and has no body: its declaration is the whole routine and has to move.
TEST_F(PascalRearrangeTest, APublicRoutineMadePrivateLosesItsDeclarationAndAnExternalOneMovesWhole) {
  TGoldenCase golden = Visibility(QStringLiteral("private"), {"Calc", "Ext"}, scPrivate, IsInterfaceDecl);
  golden.Verify = [this](TTextModuleLink& L) {
    EXPECT_TRUE(Answerer().Messages().contains(
        QStringLiteral("Info: Declaration(s) removed. Left Comments or Attributes in interface")));
    QList<int> members;
    for (int i = 0; i < L.Editor()->EditResult()->MemberLines()->Count(); ++i)
      members << L.Editor()->EditResult()->MemberLines()->Values(i);
    // The lines are sorted first, so that the test depends on which lines are members and not on
    // the order in which they were recorded.
    std::sort(members.begin(), members.end());
    EXPECT_EQ(members, (QList<int>{15, 28})) << "the rewritten implementation and the moved routine";
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("rearrange/visibility.pas"), golden));
}

// Asking for the section a routine is already in changes nothing and produces no message. The list
// may therefore hold a mix of routines, and those already in place are passed over.
TEST_F(PascalRearrangeTest, VisibilityChangesOnlyTouchRoutinesOfTheOtherSection) {
  Link(QStringLiteral("rearrange/visibility.pas"));
  const QStringList before = Lines();
  TList items;
  items.Add(Child(QStringLiteral("Shown"), IsInterfaceDecl));
  Editor().ChangeVisibility(CurrentLink()->Module().get(), &items, scPublic);
  EXPECT_EQ(Lines(), before) << "already public";
  // The list is reused, so the first routine has to be taken out, or it would be made private by
  // the second call.
  items.Clear();
  items.Add(Child(QStringLiteral("Plain")));
  Editor().ChangeVisibility(CurrentLink()->Module().get(), &items, scPrivate);
  EXPECT_EQ(Lines(), before) << "already private";
  EXPECT_TRUE(Answerer().Messages().isEmpty());
}

// A parent that is no module, or null, is an error even with an empty list. A program is a module
// but has no interface to move routines to, so there the call returns quietly with the text
// unchanged.
TEST_F(PascalRearrangeTest, VisibilityOfAClassOrOutsideAUnit) {
  Link(QStringLiteral("rearrange/classes.pas"));
  TList items;
  EXPECT_THROW(Editor().ChangeVisibility(FindItem(QStringLiteral("TFoo")), &items, scPublic), EKvToolsException);
  EXPECT_THROW(Editor().ChangeVisibility(nullptr, &items, scPublic), EKvToolsException);
  LinkText({"program P;", "", "procedure A;", "begin", "end;", "", "begin", "end."});
  const QStringList before = Lines();
  items.Add(FindItem(QStringLiteral("A")));
  Editor().ChangeVisibility(CurrentLink()->Module().get(), &items, scPublic);
  EXPECT_EQ(Lines(), before);
}

// --- dispatch and marking -------------------------------------------------------------------------

TEST_F(PascalRearrangeTest, TheItemCommandsReachThePascalOperations) {
  Link(QStringLiteral("rearrange/unit_routines.pas"));
  // The item is one half of the routine, yet both halves go. Alpha stays, which shows that the
  // deletion ends at the right line.
  Editor().DeleteItem(Child(QStringLiteral("Beta")));
  const QStringList lines = Lines();
  EXPECT_FALSE(lines.contains(QStringLiteral("function Beta(A: Integer): Integer;")))
      << "declaration and implementation go: " << lines.join(u'|').toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("procedure Alpha;")));

  LinkText({"unit U;", "", "interface", "", "uses", "  A, B;", "",
            "implementation", "", "uses", "  C;", "", "end."});
  // These items are built for the test and belong to no module. That is enough here, because the
  // answer depends on the kind of the item.
  TTestItem enumeration(ckEnum, QStringLiteral("TE"));
  TTestItem value(ckEnumValue, QStringLiteral("eOne"));
  EXPECT_FALSE(Editor().AllowRename(&enumeration));
  EXPECT_FALSE(Editor().AllowRename(&value));
  EXPECT_TRUE(Editor().AllowRename(CurrentLink()->Module().get()));
  // Line and column count from zero: index 5 is the line "  A, B;" and column 5 is the letter B.
  CurrentLink()->EditorInterface()->SetCursor(5, 5);  // on "B"
  Editor().MoveItemDownAtCurLine();
  EXPECT_EQ(Lines().join(u'|'), QStringLiteral("unit U;||interface||uses|  A;||implementation||uses|  C, B;||end."))
      << "the unit at the cursor moves to the implementation clause";

  // The call is harmless for Pascal: it shows a note and throws nothing.
  Editor().DefaultSortSelectedMembers();
  EXPECT_TRUE(Answerer().Messages().contains(QStringLiteral("Info: Sorting selected members is only available for C#")));
}

TEST_F(PascalRearrangeTest, EditAndRenameOfAGlobalRoutineReachTheProcedureOperations) {
  Link(QStringLiteral("rearrange/unit_routines.pas"));
  QStringList edited;
  TEditorScripts::Add(etProcData, [&](TEditable& P) {
    edited << dynamic_cast<TProcData&>(P).Name();
    // Recording the name proves that the general item command arrived at the routine dialog.
    // Returning false cancels it, so the text is unchanged for the rename that follows.
    return false;
  });
  Editor().EditItem(Child(QStringLiteral("Beta")));
  EXPECT_EQ(edited, QStringList{QStringLiteral("Beta")}) << "the procedure dialog ran";

  Editor().RenameItem(Child(QStringLiteral("Gamma")), QStringLiteral("Gamma"), QStringLiteral("Delta"));
  const QStringList lines = Lines();
  // Two matches mean that the general rename command changed the declaration and the body's
  // heading together, as RenameProc does.
  EXPECT_EQ(lines.count(QStringLiteral("procedure Delta;")), 2) << lines.join(u'|').toStdString();
  EXPECT_FALSE(lines.contains(QStringLiteral("procedure Gamma;")));
}

// The section is an item without a name to search for, so it is found by its kind among the
// children of the record. Deleting it has to remove all of its lines but not the end, which closes
// the record as well.
TEST_F(PascalRearrangeTest, DeletingAVariantSectionTakesItsLines) {
  Link(QStringLiteral("rearrange/classes.pas"));
  TCodeItem* record = FindItem(QStringLiteral("TVariant"));
  ASSERT_NE(record, nullptr);
  TCodeItem* section = nullptr;
  for (int i = 0; i < record->ChildCount(); ++i)
    if (record->Children(i)->Kind() == ckVariantSection) section = record->Children(i);
  ASSERT_NE(section, nullptr);
  Editor().DeleteItem(section);
  const QStringList lines = Lines();
  const qsizetype at = lines.indexOf(QStringLiteral("  TVariant = record"));
  EXPECT_EQ(lines.mid(at, 3), (QStringList{"  TVariant = record", "    N: Integer;", "  end;"}))
      << lines.join(u'|').toStdString();
}

// With reReformatIntf the declarations are not moved as text but written anew. B's heading
// therefore comes out on one line although it was split over two, while the comment above A still
// travels with A.
TEST_F(PascalRearrangeTest, ReformattedDeclarationsAreWrittenFromTheModel) {
  LinkText({"unit U;", "", "interface", "", "procedure B(X: Integer;", "  Y: Integer);", "// A's comment",
            "procedure A;", "", "implementation", "", "procedure A;", "begin", "end;", "", "procedure B(X: Integer;",
            "  Y: Integer);", "begin", "end;", "", "end."});
  Editor().Rearrange(CurrentLink()->Module().get(), [](TCodeItem*, TList& Intf, TList&, TRearrangeOptions& Options) {
    Intf.Sort(CodeItemNameSort);
    Options = TRearrangeOptions{reInterface, reReformatIntf};
    return true;
  });
  // The first eleven lines cover the interface and the implementation keyword with the blank line
  // below it.
  EXPECT_EQ(Lines().mid(0, 11), (QStringList{"unit U;", "", "interface", "", "// A's comment", "procedure A;", "",
                                             "procedure B(X: Integer; Y: Integer);", "", "implementation", ""}))
      << Lines().join(u'|').toStdString();
}

TEST_F(PascalRearrangeTest, MarkUnlocalizedAppendsTheCommentToTheListedLinesOfTheCode) {
  LinkText({"unit U;", "", "interface", "", "const", "  A = 'a';", "  B = 'b';", "", "implementation", "", "end."});
  TIntList lines;
  // Duplicates have to be accepted explicitly, so that the second 6 really gets into the list and
  // the test covers a repeated line.
  lines.SetDuplicates(TDuplicates::dupAccept);
  for (int line : {6, 5, 99, -1, 6}) lines.Add(line);
  Editor().MarkUnlocalized(lines, QStringLiteral(" // Do not localize"));
  EXPECT_EQ(Lines().mid(5, 3), (QStringList{"  A = 'a'; // Do not localize", "  B = 'b'; // Do not localize", ""}));
  // The text had eleven lines before. The same count shows that the entries out of range did not
  // add any.
  EXPECT_EQ(Lines().count(), 11);
}

}  // namespace
}  // namespace kyx::test
