// Copying global routines, types and nested routines of a unit into a copy buffer, and
// pasting buffers of routines, uses clauses, class members and nested routines into a module.
#include "Caches/ModuleCacheTestSupport.h"
#include "Editing/EditResults.h"
#include "Editing/PascalModuleChildren.h"
#include "Editing/PascalEntityCopier.h"

#include "Engine/ClassItems.h"
#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "World/Kyx.Exceptions.h"
#include "World/TextStrm.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

// These tests move code items between a linked module and a plain text buffer, in both directions,
// and compare the resulting lines. The first line of a buffer is a signature such as
// "//KvWIN:MODULECOPY" or "//KvWIN:PROCEDURECOPY", which tells the paste what kind of content
// follows; text without one is refused. The fixture's Copy and Paste turn names and lines into the
// lists the editor takes, and golden files hold the larger results. Selections with nested
// routines are normalized first, so that a routine is not taken twice. The last test fetches a
// type from a file other than the linked one, through the module cache.
QStringList Names(const TList& List) {
  QStringList result;
  for (int i = 0; i < List.Count(); ++i) result << static_cast<TCodeItem*>(List.Get(i))->Name();
  return result;
}

// Adds the steps from names to items and from lines to a buffer, so that a test states just what
// is selected and what text is expected. Module text must be linked before Copy or Paste is
// called.
class PascalCopyPasteTest : public PascalModuleChildrenTest {
protected:
  // The buffer that copying the named items writes.
  QStringList Copy(const QStringList& ItemNames, TCodeItemMask Mask = cimNameSpaceMembers) {
    TList items;
    for (const QString& name : ItemNames) {
      TCodeItem* item = FindItem(name);
      // EXPECT rather than ASSERT, since ASSERT needs a function that returns void. A name that is
      // not found is reported and left out, so no null reaches the item list.
      EXPECT_NE(item, nullptr) << name.toStdString();
      if (item) items.Add(item);
    }
    TStringList buffer;
    Editor().CopyItemsToStrings(Mask, CurrentLink()->Module().get(), &items, buffer);
    return buffer.ToStringList();
  }
  // Pastes Buffer into the current link with Parent and Container (nil: the module).
  void Paste(const QStringList& Buffer, TCodeItem* Parent = nullptr, TCodeItem* Container = nullptr) {
    TStringList strings;
    for (const QString& line : Buffer) strings.Add(line);
    TCodeItem* module = CurrentLink()->Module().get();
    // Parent and Container fall back to the module independently: nested routines for a global
    // routine pass a Parent alone, those for a method pass the method and its class.
    Editor().PasteItemsFromStrings(Parent ? Parent : module, Container ? Container : module, strings, nullptr);
  }
  static QStringList Fixture(const QString& Path) { return ReadFixture(Path).Lines; }
  // Returns the message as a value, so that a refusal can be compared in one line. An exception of
  // an unrelated type is not caught and fails the test by itself; an action that succeeds yields a
  // text that matches no expected message.
  static QString MessageOf(const std::function<void()>& Action) {
    try {
      Action();
    } catch (const EKvToolsException& E) {
      return E.Message();
    }
    return QStringLiteral("(no exception)");
  }
};

// --- copying ----------------------------------------------------------------------------------------

TEST_F(PascalCopyPasteTest, APublicAndAPrivateRoutineGiveTheExactBuffer) {
  Link(QStringLiteral("rearrange/copy/two_routines.pas"));
  EXPECT_TRUE(SameLines(Fixture(QStringLiteral("rearrange/copy/two_routines.copy.txt")),
                        Copy({QStringLiteral("Pub"), QStringLiteral("Priv")})));

  // The copier on its own: both halves of Pub selected once, no method implementations.
  TList items;
  // The items are added in another order than the result has, and Pub twice. The selection must
  // come out as Pub, Priv, Pub: the repeated entry adds nothing, while the two halves of Pub are
  // separate entries.
  items.Add(FindItem(QStringLiteral("Priv")));
  items.Add(FindItem(QStringLiteral("Pub")));
  items.Add(FindItem(QStringLiteral("Pub")));
  TStringList out;
  TStringsText output(&out, false);
  TPascalEntityCopier copier(&output, CurrentLink()->Buffer());
  copier.CopyEntities(items, cimNameSpaceMembers);
  EXPECT_EQ(Names(copier.Selection()), (QStringList{"Pub", "Priv", "Pub"}));
  // This list is for the implementations of methods, and neither selected item is a class or a
  // method.
  EXPECT_EQ(copier.Implementations().Count(), 0);
  // The same fixture as for the editor's command above, which ties the copier's own output to the
  // complete buffer.
  EXPECT_TRUE(SameLines(Fixture(QStringLiteral("rearrange/copy/two_routines.copy.txt")), out));
}

TEST_F(PascalCopyPasteTest, WithoutAnItemListTheModulesRoutinesAreCopied) {
  Link(QStringLiteral("rearrange/copy/two_routines.pas"));
  TStringList buffer;
  // Null in place of a list stands for the whole module, and the mask decides which kind of
  // members that means.
  Editor().CopyItemsToStrings(cimNameSpaceMembers, CurrentLink()->Module().get(), nullptr, buffer);
  EXPECT_TRUE(SameLines(Fixture(QStringLiteral("rearrange/copy/two_routines.copy.txt")), buffer));
  // Emptied so that the count of 0 below proves that the second call wrote nothing.
  buffer.Clear();
  Editor().CopyItemsToStrings(cimClassMembers, CurrentLink()->Module().get(), nullptr, buffer);
  EXPECT_EQ(buffer.Count(), 0) << "class members are the class member editor's";
}

TEST_F(PascalCopyPasteTest, RunsOfTypesGetOneTypeLineEach) {
  Link(QStringLiteral("rearrange/copy/types.pas"));
  const QStringList adjacent = Copy({QStringLiteral("TFirst"), QStringLiteral("TSecond")});
  // The comparison starts behind the first four lines of the buffer, the header. Two adjacent
  // types share one "type" line and are separated by a blank line.
  EXPECT_EQ(adjacent.mid(4, 6), (QStringList{"", "type", "  TFirst = Integer;", "", "  TSecond = (seOne, seTwo);", ""}))
      << adjacent.join(u'|').toStdString();
  EXPECT_EQ(adjacent.count(QStringLiteral("type")), 1);

  // The routine Between ends the first run of types. TThird therefore needs a "type" line of its
  // own, as a type declaration cannot follow a procedure heading without one.
  const QStringList split = Copy({QStringLiteral("TSecond"), QStringLiteral("Between"), QStringLiteral("TThird")});
  EXPECT_EQ(split.mid(4, 10), (QStringList{"", "type", "  TSecond = (seOne, seTwo);", "", "procedure Between;", "",
                                           "type", "  TThird = procedure of object;", "", ""}))
      << split.join(u'|').toStdString();
}

TEST_F(PascalCopyPasteTest, AClassBringsItsMethodImplementations) {
  Link(QStringLiteral("rearrange/classes.pas"));
  const QStringList buffer = Copy({QStringLiteral("TFoo")}, cimClass);
  // Asserted because first() must not be called on an empty list.
  ASSERT_FALSE(buffer.isEmpty());
  EXPECT_EQ(buffer.first(), QStringLiteral("//KvWIN:CLASSCOPY"));
  const qsizetype impl = buffer.indexOf(QStringLiteral("implementation"));
  // Copy was given the class alone. The bodies of its methods, with their qualified headings, are
  // added behind "implementation" by the copier.
  EXPECT_EQ(buffer.mid(impl, 12), (QStringList{"implementation", "", "", "procedure TFoo.Z;", "begin", "end;", "",
                                               "procedure TFoo.Y;", "begin", "end;", "", "end."}))
      << buffer.join(u'|').toStdString();
}

TEST_F(PascalCopyPasteTest, NestedRoutinesInASelection) {
  Link(QStringLiteral("rearrange/copy/nested.pas"));
  // With its enclosing routine only the enclosing routine is copied.
  const QStringList withOuter = Copy({QStringLiteral("Outer"), QStringLiteral("InnerA")});
  EXPECT_EQ(withOuter.first(), QStringLiteral("//KvWIN:MODULECOPY"));
  // InnerA is part of Outer's text. Were it also copied as an item of its own, its heading would
  // be counted twice.
  EXPECT_EQ(withOuter.count(QStringLiteral("procedure Outer;")), 1);
  EXPECT_EQ(withOuter.count(QStringLiteral("  procedure InnerA;")), 1) << withOuter.join(u'|').toStdString();

  // Two nested routines of one routine are copied as nested routines.
  const QStringList nested = Copy({QStringLiteral("InnerA"), QStringLiteral("InnerB")});
  // This kind of buffer has no unit frame around it: the routines follow the signature directly
  // and keep their indentation. Deepest was not selected and comes along as part of InnerB.
  EXPECT_EQ(nested, (QStringList{"//KvWIN:PROCEDURECOPY", "  procedure InnerA;", "  begin", "  end;", "",
                                 "  procedure InnerB;", "", "    procedure Deepest;", "    begin", "    end;", "",
                                 "  begin", "    Deepest;", "  end;", ""}));
}

TEST_F(PascalCopyPasteTest, NormalizingNestedRoutines) {
  Link(QStringLiteral("rearrange/copy/nested.pas"));
  struct TCase {
    QStringList Selection;
    // The mask is passed by reference and may be changed by the call: a selection made up of
    // nested routines turns it into cimNestedProcedures, which leads to the other kind of buffer.
    TCodeItemMask MaskAfter;
    QStringList Kept;
  };
  // Deepest lies in InnerB, so selecting both keeps InnerB. Beside InnerA it is kept, since
  // neither encloses the other, and the order of the selection stays. Outer encloses Deepest
  // across two levels, which is still enough to drop it.
  for (const TCase& c : {TCase{{"InnerB", "Deepest"}, cimNestedProcedures, {"InnerB"}},
                         TCase{{"Deepest", "InnerA"}, cimNestedProcedures, {"Deepest", "InnerA"}},
                         TCase{{"Outer", "Deepest"}, cimNameSpaceMembers, {"Outer"}},
                         // A routine without declaration stands for its nested routine.
                         TCase{{"Deepest"}, cimNestedProcedures, {"Deepest"}}}) {
    SCOPED_TRACE(c.Selection.join(u',').toStdString());
    TList list;
    for (const QString& name : c.Selection) list.Add(FindItem(name));
    TCodeItemMask mask = cimNameSpaceMembers;
    TPascalModuleEditor::NormalizeNestedProcs(&list, mask);
    EXPECT_EQ(mask, c.MaskAfter);
    EXPECT_EQ(Names(list), c.Kept);
  }
  // A mixed selection: N is nested in P, while Q is global. The two cannot share a buffer of
  // nested routines, so N is replaced by its enclosing routine P.
  LinkText({"unit U;", "", "interface", "", "procedure P;", "", "implementation", "", "procedure P;", "",
            "  procedure N;", "  begin", "  end;", "", "begin", "end;", "", "procedure Q;", "begin", "end;", "", "end."});
  TList list;
  list.Add(FindItem(QStringLiteral("N")));
  list.Add(FindItem(QStringLiteral("Q")));
  TCodeItemMask mask = cimNameSpaceMembers;
  TPascalModuleEditor::NormalizeNestedProcs(&list, mask);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(static_cast<TCodeItem*>(list.Get(1))->LineNr(), 4) << "the enclosing routine's declaration";
  EXPECT_EQ(mask, cimNameSpaceMembers);
}

TEST_F(PascalCopyPasteTest, CuttingANestedRoutineWithItsRoutineRemovesTheRoutine) {
  Link(QStringLiteral("rearrange/copy/nested.pas"));
  TList items;
  // The nested routine comes first in the list on purpose: the result must not depend on meeting
  // the enclosing routine before it.
  items.Add(FindItem(QStringLiteral("InnerA")));
  items.Add(FindItem(QStringLiteral("Outer")));
  TStringList buffer;
  Editor().CutItemsToStrings(cimNameSpaceMembers, CurrentLink()->Module().get(), &items, buffer);
  // Outer disappears together with its nested routines, and a single blank line remains between
  // the sections.
  EXPECT_EQ(Lines(), (QStringList{"unit Nested;", "", "interface", "", "implementation", "", "end."}));
  EXPECT_EQ(buffer.ToStringList().count(QStringLiteral("procedure Outer;")), 1);
}

TEST_F(PascalCopyPasteTest, AMultipleDeleteKeepsTheEnclosingRoutineOnly) {
  Link(QStringLiteral("rearrange/copy/nested.pas"));
  TList selection;
  selection.Add(FindItem(QStringLiteral("InnerA")));
  selection.Add(FindItem(QStringLiteral("Outer")));
  // Changes the list in place. InnerA has to go from it because deleting Outer already removes its
  // text.
  Editor().PrepareMultipleDelete(&selection);
  EXPECT_EQ(Names(selection), QStringList{QStringLiteral("Outer")});
}

// --- pasting ----------------------------------------------------------------------------------------

TEST_F(PascalCopyPasteTest, RoutinesAndUsesClausesGoToTheirDefaultPlaces) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("routines");
  // The command runs inside RunGolden on the module it has linked, which is why Paste can work on
  // the current link.
  golden.Command = [this](TTextModuleLink&) { Paste(Fixture(QStringLiteral("paste/routines_buffer.txt"))); };
  golden.Verify = [](TTextModuleLink& L) {
    TEditResult* result = L.Editor()->EditResult();
    // The edit result tells the caller what to show afterwards: here the module is to be selected,
    // and the lines of the inserted members are listed.
    EXPECT_TRUE(result->Mask().Contains(rsSelectModule));
    QList<int> members;
    for (int i = 0; i < result->MemberLines()->Count(); ++i) members << result->MemberLines()->Values(i);
    // The lines come in the order of insertion and not sorted, so a consumer must not expect them
    // to ascend.
    EXPECT_EQ(members, (QList<int>{9, 20, 4, 13}))
        << "the declaration of Pub, the routine Priv, then the two uses clauses";
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("paste/target.pas"), golden));
}

TEST_F(PascalCopyPasteTest, RoutinesIntoAProgramGetNoInterfaceDeclarations) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("routines");
  // The same buffer as in the test before, pasted into a program. A program has no interface
  // section, so there is no place for separate declarations.
  golden.Command = [this](TTextModuleLink&) { Paste(Fixture(QStringLiteral("paste/routines_buffer.txt"))); };
  EXPECT_TRUE(RunGolden(QStringLiteral("paste/target_program.pas"), golden));
}

TEST_F(PascalCopyPasteTest, ClassMembersIntoAProgramWriteImplementationsOnly) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("members");
  // The buffer holds a class with methods, which are converted to global routines when the module
  // itself is the target.
  golden.Command = [this](TTextModuleLink&) { Paste(Fixture(QStringLiteral("paste/members_buffer.txt"))); };
  EXPECT_TRUE(RunGolden(QStringLiteral("paste/target_program.pas"), golden));
}

TEST_F(PascalCopyPasteTest, ClassMembersIntoAUnitAlsoWriteTheDeclarations) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("members");
  golden.Command = [this](TTextModuleLink&) { Paste(Fixture(QStringLiteral("paste/members_buffer.txt"))); };
  golden.Verify = [](TTextModuleLink& L) {
    const TIntList* members = L.Editor()->EditResult()->MemberLines();
    ASSERT_EQ(members->Count(), 3);
    EXPECT_EQ(members->Values(0), 9);
    EXPECT_EQ(L.Editor()->EditResult()->EditorFocusLine(), 21) << "the first implementation heading";
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("paste/target.pas"), golden));
}

TEST_F(PascalCopyPasteTest, NestedRoutinesGoBeforeTheBeginOfTheRoutine) {
  Link(QStringLiteral("paste/target.pas"));
  // No Container is given, so Paste uses the module. The empty last line of the buffer is pasted
  // too and ends up as the blank line before "begin".
  Paste({"//KvWIN:PROCEDURECOPY", "  procedure Inner;", "  begin", "  end;", ""}, Child(QStringLiteral("Existing")));
  EXPECT_EQ(Lines().mid(11, 7), (QStringList{"procedure Existing;", "  procedure Inner;", "  begin", "  end;", "",
                                             "begin", "end;"}))
      << Lines().join(u'|').toStdString();
}

TEST_F(PascalCopyPasteTest, NestedRoutinesGoIntoTheImplementationOfAMethod) {
  LinkText({"unit U;", "", "interface", "", "type", "  TA = class", "    procedure Go;", "  end;", "", "implementation",
            "", "procedure TA.Go;", "begin", "end;", "", "end."});
  Paste({"//KvWIN:PROCEDURECOPY", "  procedure Inner;", "  begin", "  end;"}, FindItem(QStringLiteral("Go")),
        FindItem(QStringLiteral("TA")));
  EXPECT_EQ(Lines().mid(11, 6), (QStringList{"procedure TA.Go;", "  procedure Inner;", "  begin", "  end;", "begin",
                                             "end;"}))
      << Lines().join(u'|').toStdString();
  EXPECT_EQ(Editor().EditResult()->EditorTopLine(), 11);
  EXPECT_EQ(Editor().EditResult()->EditorFocusLine(), 12);
}

TEST_F(PascalCopyPasteTest, AMethodNamedLikeARoutineOfTheTargetGetsAFreeName) {
  Link(QStringLiteral("paste/target_program.pas"));
  // The target already has a routine Existing, so the converted method is renamed to Existing1.
  // "class" and "static" are dropped from the heading, as they have no meaning on a global
  // routine.
  Paste({"//KvWIN:MEMBERSCOPY", "unit _Kv_Copy_Buffer_;", "interface", "type", "  TB = class",
         "    class procedure Existing(A: Integer); static;", "  end;", "implementation", "end."});
  EXPECT_TRUE(Lines().contains(QStringLiteral("procedure Existing1(A: Integer);"))) << Lines().join(u'|').toStdString();
  // The routine that was there before keeps its name and its heading.
  EXPECT_EQ(Lines().count(QStringLiteral("procedure Existing;")), 1);
}

TEST_F(PascalCopyPasteTest, Refusals) {
  LinkText({"unit U;", "", "interface", "", "type", "  TA = class", "    procedure Run; virtual; abstract;", "  end;",
            "", "implementation", "", "end."});
  TCodeItem* classItem = FindItem(QStringLiteral("TA"));
  TCodeItem* run = FindItem(QStringLiteral("Run"));
  // Without this check a missing Run would reach Paste as null and be replaced by the module, so
  // the first refusal would test another target.
  ASSERT_NE(run, nullptr);
  // Taken once before the refusals and compared after the last of them, so a change made by one of
  // the attempts shows up at the end.
  const QStringList before = Lines();
  // Run is abstract and has no implementation, so there is no body in front of which a local
  // routine could stand.
  EXPECT_EQ(MessageOf([&] { Paste({"//KvWIN:PROCEDURECOPY", "  procedure Inner;", "  begin", "  end;"}, run, classItem); }),
            QStringLiteral("Cannot paste local procedures in Run"));
  EXPECT_EQ(MessageOf([&] {
              Paste({"//KvWIN:MODULECOPY", "unit _Kv_Copy_Buffer_;", "", "interface", "", "implementation", "", "end."});
            }),
            QStringLiteral("Nothing found to insert"));
  // Three ways to have no method: a class with just a field, an empty class and no class at all.
  // They share one message.
  for (const QStringList& members :
       {QStringList{"//KvWIN:MEMBERSCOPY", "unit _Kv_Copy_Buffer_;", "interface", "type", "  TB = class", "    FA: Integer;",
                    "  end;", "implementation", "end."},
        QStringList{"//KvWIN:MEMBERSCOPY", "unit _Kv_Copy_Buffer_;", "interface", "type", "  TB = class", "  end;",
                    "implementation", "end."},
        QStringList{"//KvWIN:MEMBERSCOPY", "unit _Kv_Copy_Buffer_;", "interface", "implementation", "end."}})
    EXPECT_EQ(MessageOf([&] { Paste(members); }), QStringLiteral("No methods found to convert to procedures"));
  EXPECT_EQ(MessageOf([&] { Paste({"procedure X;"}); }), QStringLiteral("Cannot paste: copy buffer signature not found."));
  // Here the signature and the routine are fine and the target is what does not fit: global
  // routines into a class.
  EXPECT_EQ(MessageOf([&] {
              Paste({"//KvWIN:MODULECOPY", "unit _Kv_Copy_Buffer_;", "interface", "procedure P;", "implementation",
                     "procedure P;", "begin", "end;", "end."},
                    classItem, classItem);
            }),
            QStringLiteral("PasteProcsAsMethods is not implemented"));
  EXPECT_EQ(Lines(), before);
  // A refusal must also end the edit it interrupted; an editor still in editing state would affect
  // the commands that follow.
  EXPECT_FALSE(Editor().Editing());
}

// --- a type of another file ----------------------------------------------------------------------

class PascalRefTypeTest : public PascalCopyPasteTest {
protected:
  void SetUp() override {
    PascalCopyPasteTest::SetUp();
    // Options and cache class are set before the test body runs, because the cache is created
    // through this factory when it is needed. With threads and application events off, parsing
    // does not depend on a message loop.
    DebugOptions().SetCreateThread(false);
    DebugOptions().SetAppEvents(false);
    TModuleCache::DefineModuleCacheClass([]() -> std::unique_ptr<TModuleCache> {
      return std::make_unique<TTextModuleCache>();
    });
  }
  void TearDown() override {
    // The caches are released before the options go back to their defaults, and the base class
    // comes last, in the reverse order of SetUp.
    FinalizeModuleCaches();
    DebugOptions().SetCreateThread(true);
    DebugOptions().SetAppEvents(true);
    PascalCopyPasteTest::TearDown();
  }
};

TEST_F(PascalRefTypeTest, ATypeOfAnotherFileComesAsTheBufferOfItsMembers) {
  Link(QStringLiteral("paste/target.pas"));
  TStringList buffer;
  // Old content that the call has to replace. A leftover line would show up before the signature
  // or behind "end.", and both ends of the buffer are checked.
  for (int i = 0; i < 100; ++i) buffer.Add(QStringLiteral("old text"));
  Editor().GetRefTypeAsCode(QStringLiteral("data/editing/rearrange/classes.pas"), QStringLiteral("TFoo"), ClassKinds,
                            &buffer);
  const QStringList lines = buffer.ToStringList();
  ASSERT_GT(lines.size(), 8);
  // The buffer is marked as class members, not as a class copy, so it can be given to Paste to
  // turn the methods into routines.
  EXPECT_EQ(lines.mid(0, 7), (QStringList{"//KvWIN:MEMBERSCOPY", "unit _Kv_Copy_Buffer_;", "", "interface", "", "type",
                                          "  TFoo = class"}));
  EXPECT_TRUE(lines.contains(QStringLiteral("procedure TFoo.Y;")));
  EXPECT_EQ(lines.last(), QStringLiteral("end."));
  TStringList none;
  none.Add(QStringLiteral("left alone"));
  // The list may be cleared just after the type has been found: for TMissing the call ends with
  // EAbort, and the caller's text must still be there.
  EXPECT_THROW(Editor().GetRefTypeAsCode(QStringLiteral("data/editing/rearrange/classes.pas"), QStringLiteral("TMissing"),
                                         ClassKinds, &none),
               EAbort);
  EXPECT_EQ(none.ToStringList(), QStringList{QStringLiteral("left alone")}) << "nothing written for a missing type";
}

}  // namespace
}  // namespace kyx::test
