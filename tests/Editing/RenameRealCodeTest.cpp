// Renames and deletions on declarations as real units write them: several declarations on one
// line, fields declared together ("FX, FY: Integer"), calls of a renamed method's name that are
// qualified by an object of another type, parameter renames under the rename options, and new
// names that are no identifiers.
#include "Editing/EditResults.h"
#include "Editing/EditingOptions.h"
#include "Editing/JarnexEditors.h"
#include "Editing/JarnexTestSupport.h"
#include "Editing/TextHost/TextBufferSynchronizers.h"
#include "Engine/ClassItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "World/BitArrays.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

#include <optional>

namespace kyx::test {
namespace rename_real_code {

// Links small Pascal units held as string lists, runs one rename or deletion on them through the
// editor and compares the whole buffer with the source after the expected lines are replaced. A
// test links its text, looks an item up in the parsed model, queues the answer where a dialog is
// expected, runs the command and then reads the buffer. Order matters: answers have to be queued
// before the command that asks, and items looked up after the link they belong to. Tests of
// refused commands compare the message and then check that the text is still the source.
class RenameRealCodeTest : public JarnexMemberEditorTest {
protected:
  using JarnexMemberEditorTest::Member;
  // The member Name of class ClassName (the class for an empty Name) in the newest parse.
  TCodeItem* Member(const QString& ClassName, const QString& Name) const {
    // Resolves to the base class's overload that takes the link. The using declaration above is
    // what keeps it visible, since a member function declared here under the same name would
    // otherwise hide it.
    return Member(*CurrentLink(), ClassName, Name);
  }

  // The next rename-scope dialog answers Yes with Scope.
  static void AnswerScope(TPascalMemberRenameScope Scope) {
    // Only queues the script, so it has to be called before the rename that opens the dialog.
    // Scope is captured by value because the script runs after this function has returned.
    TEditorScripts::Add(etRenameScopeData, [=](TEditable& Part) {
      dynamic_cast<TRenameScopeData&>(Part).SetRenameScope(Scope);
      return true;
    });
  }

  // The message of the EKvToolsException the action raises; empty when it raises none.
  static QString Refusal(const std::function<void()>& Action) {
    // Catches just this one exception type; another kind leaves the helper and fails the test
    // instead of passing for a refusal.
    try {
      Action();
    } catch (const EKvToolsException& E) {
      return E.Message();
    }
    return {};
  }
};

// --- several declarations on one line ------------------------------------------------------------

QStringList OneLineUnit(const QString& Line) {
  // Line lands at index 5, the index the tests use for their expected text. FE below it keeps the
  // class from becoming empty when the whole line is removed.
  return {"unit oneline;",
          "interface",
          "type",
          "  TFoo = class",
          "  public",
          Line,
          "    FE: Integer;",
          "  end;",
          "implementation",
          "end."};
}

// Each case deletes one declaration from a shared line and checks that indention, section keyword,
// directives and trailing comment end up with the declaration that stays.
TEST_F(RenameRealCodeTest, RemovingADeclarationKeepsTheOthersOnItsLine) {
  struct TCase {
    const char* Line;
    const char* Removed;
    const char* Expected;  // the line as it stays; nullptr: the line goes
  };
  // What follows the last declaration belongs to the line as long as something is left on it: "//
  // both" survives the removal of FC, while "// the count" goes with FC, which stood there alone.
  const TCase cases[] = {
      {"    FC: Integer; FD: Integer;", "FC", "    FD: Integer;"},
      {"    FC: Integer; FD: Integer;", "FD", "    FC: Integer;"},
      {"    FC: Integer;  FD: Integer; // both", "FC", "    FD: Integer; // both"},
      // A comment closed between them belongs to the first.
      {"    FC: Integer; { the count } FD: Integer;", "FC", "    FD: Integer;"},
      {"    FC: Integer; // the count", "FC", nullptr},
      // A directive after the declaration is no part of it.
      {"    FC: Integer; {$ifdef X} FD: Integer; {$endif}", "FC", "    {$ifdef X} FD: Integer; {$endif}"},
      // The section keyword stays with the declaration after it.
      {"    class var FC: Integer; FD: Integer;", "FC", "    class var FD: Integer;"},
      {"    procedure A; procedure B;", "A", "    procedure B;"},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Line);
    const QStringList source = OneLineUnit(QString::fromUtf8(tc.Line));
    // Linked anew for each case, so that a deletion in one case cannot shift the columns or lines
    // of the next.
    LinkText(source);
    TCodeItem* removed = Member("TFoo", QString::fromUtf8(tc.Removed));
    ASSERT_NE(removed, nullptr);
    Jarnex().DoDeleteItem(removed);
    QStringList expected = source;
    // With nullptr the line itself has to disappear. A blank line left at index 5 would fail the
    // comparison, because FE is expected to move up to that index.
    if (tc.Expected)
      expected[5] = QString::fromUtf8(tc.Expected);
    else
      expected.removeAt(5);
    EXPECT_TRUE(SameLines(expected, *CurrentLink()->Buffer()));
  }
}

// Looks at the model twice: inside the batch, where the item's columns have to be adjusted by the
// removal itself, and after it, where they come from a new parse.
TEST_F(RenameRealCodeTest, TheDeclarationLeftOnTheLineKeepsItsKindAndItsPlaceInTheModel) {
  LinkText(OneLineUnit("    class var FC: Integer; FD: Integer;"));
  auto* fd = dynamic_cast<TFieldItem*>(Member("TFoo", "FD"));
  ASSERT_NE(fd, nullptr);
  {
    // The batch holds the re-parse back until the end of this block, so fd still points to the
    // item of the first parse while its columns are checked.
    TModuleEditBatch batch(Jarnex());
    // Leaves "    class var FD: Integer;". FD then begins at index 14 and its semicolon is at
    // index 25; the model counts columns from 1, so ItemStartPos has to be 15 and EndPos 26, hence
    // the "- 1" in both checks.
    Jarnex().RemoveItem(Member("TFoo", "FC"), nullptr, false);
    // Before the re-parse: FD's columns followed its text.
    EXPECT_EQ(CurrentLink()->Buffer()->Strings(5).mid(fd->ItemStartPos() - 1, 2), "FD");
    EXPECT_EQ(CurrentLink()->Buffer()->Strings(5).at(fd->EndPos() - 1), u';');
  }
  // Looked up again because the end of the batch re-parses the unit, and the checks below are
  // about the new model.
  fd = dynamic_cast<TFieldItem*>(Member("TFoo", "FD"));
  ASSERT_NE(fd, nullptr);
  // Proves that "class var" was kept in the text: had it gone with FC, the new parse would see FD
  // as an ordinary instance field.
  EXPECT_EQ(fd->FieldKind(), fkStatic);
  EXPECT_EQ(FindItem("FC"), nullptr);
}

// Removing the two one after the other must end with no line at all, not with an empty one that
// only held the indention.
TEST_F(RenameRealCodeTest, RemovingAllDeclarationsOfALineRemovesTheLine) {
  const QStringList source = OneLineUnit("    FC: Integer; FD: Integer;");
  LinkText(source);
  TList items;
  // Both items are collected from the same parse before anything is removed. The batch below keeps
  // that parse in use until both are gone, so the second removal works on columns that the first
  // one has changed.
  items.Add(Member("TFoo", "FC"));
  items.Add(Member("TFoo", "FD"));
  {
    TModuleEditBatch batch(Jarnex());
    Jarnex().RemoveItems(items, false);
  }
  QStringList expected = source;
  expected.removeAt(5);
  EXPECT_TRUE(SameLines(expected, *CurrentLink()->Buffer()));
}

// --- fields declared together --------------------------------------------------------------------

const QStringList GroupedUnit = {
    "unit grouped;",            // 0
    "interface",                // 1
    "type",                     // 2
    "  TFoo = class",           // 3
    "  private",                // 4
    "    FX, FY: Integer;",     // 5
    "    procedure Reset;",     // 6
    "  end;",                   // 7
    "implementation",           // 8
    "procedure TFoo.Reset;",    // 9
    "begin",                    // 10
    "  FX := 1;",               // 11
    "  FY := FX;",              // 12
    "end;",                     // 13
    "end.",                     // 14
};

// The model holds "FX, FY: Integer" as a single item, so the old name passed to the rename tells
// which of its fields is meant.
TEST_F(RenameRealCodeTest, RenamingOneNameOfGroupedFieldsLeavesTheOtherAsItWas) {
  struct TCase {
    const char* OldName;
    const char* NewName;
    const char* Declaration;
    const char* Line11;
    const char* Line12;
  };
  const TCase cases[] = {
      {"FX", "FZ", "    FZ, FY: Integer;", "  FZ := 1;", "  FY := FZ;"},
      {"FY", "FW", "    FX, FW: Integer;", "  FX := 1;", "  FW := FX;"},
      // All names given: the changed one is renamed.
      {"FX, FY", "FX, FW", "    FX, FW: Integer;", "  FX := 1;", "  FW := FX;"},
      {"FX, FY", "FA, FB", "    FA, FB: Integer;", "  FA := 1;", "  FB := FA;"},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.OldName + std::string(" -> ") + tc.NewName);
    LinkText(GroupedUnit);
    // A grouped declaration is found under its joined name, with the comma and the space; the item
    // is the same whichever field the case renames.
    TCodeItem* field = Member("TFoo", "FX, FY");
    ASSERT_NE(field, nullptr);
    Jarnex().RenameItem(field, QString::fromUtf8(tc.OldName), QString::fromUtf8(tc.NewName));
    QStringList expected = GroupedUnit;
    expected[5] = QString::fromUtf8(tc.Declaration);
    expected[11] = QString::fromUtf8(tc.Line11);
    expected[12] = QString::fromUtf8(tc.Line12);
    EXPECT_TRUE(SameLines(expected, *CurrentLink()->Buffer()));
  }
}

// The old and new names have to pair up, the old one has to be in the declaration and the new one
// must not be there yet.
TEST_F(RenameRealCodeTest, AGroupedFieldRenameThatNamesNoSingleFieldIsRefusedAndChangesNothing) {
  struct TCase {
    const char* OldName;
    const char* NewName;
    const char* Message;
  };
  // In turn: two old names against one new name, a name the declaration does not have, a new name
  // that would declare FY twice, and a list whose first name is unchanged but whose second is a
  // reserved word.
  const TCase cases[] = {
      {"FX, FY", "FZ", "Cannot rename FX, FY to FZ: the declaration names the fields FX, FY; rename one of them at a time"},
      {"FQ", "FZ", "Cannot rename FQ to FZ: the declaration names the fields FX, FY; rename one of them at a time"},
      {"FX", "FY", "Cannot rename FX to FY: the declaration names FY already"},
      {"FX, FY", "FX, begin", "\"begin\" is a reserved word and cannot be a name"},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.OldName + std::string(" -> ") + tc.NewName);
    LinkText(GroupedUnit);
    TCodeItem* field = Member("TFoo", "FX, FY");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(Refusal([&] {
                Jarnex().RenameItem(field, QString::fromUtf8(tc.OldName), QString::fromUtf8(tc.NewName));
              }),
              QString::fromUtf8(tc.Message));
    // The refusal has to come before the first edit; a declaration changed without its uses in
    // Reset would show up here.
    EXPECT_TRUE(SameLines(GroupedUnit, *CurrentLink()->Buffer()));
  }
}

// The cursor's column decides what is deleted: a field's name means that field alone, the type
// means the whole declaration.
TEST_F(RenameRealCodeTest, DeletingOneNameOfGroupedFieldsAtTheCursorKeepsTheOther) {
  struct TCase {
    const char* Cursor;  // the text the cursor is put on
    const char* Question;
    const char* Declaration;
  };
  const TCase cases[] = {
      {"FX, FY", "Delete Field FX?", "    FY: Integer;"},
      {"FY: Integer", "Delete Field FY?", "    FX: Integer;"},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Cursor);
    LinkText(GroupedUnit);
    PutCursor(*CurrentLink(), QString::fromUtf8(tc.Cursor));
    // The expected question is part of the check, as it names the field that the command found at
    // the cursor.
    Answerer().Answer(QString::fromUtf8(tc.Question), mrOk);
    Jarnex().DeleteItemAtCurLine();
    QStringList expected = GroupedUnit;
    expected[5] = QString::fromUtf8(tc.Declaration);
    EXPECT_TRUE(SameLines(expected, *CurrentLink()->Buffer()));
    // An answer still waiting would mean that the command never asked this question.
    EXPECT_EQ(Answerer().PendingAnswers(), 0);
  }
  // On the type the command means the whole declaration.
  LinkText(GroupedUnit);
  // "Integer;" occurs once in the unit, behind both names, so the cursor is on neither field and
  // the question has to name both.
  PutCursor(*CurrentLink(), "Integer;");
  Answerer().Answer("Delete Field FX, FY?", mrOk);
  Jarnex().DeleteItemAtCurLine();
  QStringList expected = GroupedUnit;
  expected.removeAt(5);
  EXPECT_TRUE(SameLines(expected, *CurrentLink()->Buffer()));
}

// The declaration is split after the comma but is still one item named "FX, FY". Cutting out the
// line of FY would leave "FX," without a type.
TEST_F(RenameRealCodeTest, ANameOfGroupedFieldsOnAnotherLineIsRefusedAlone) {
  QStringList source = GroupedUnit;
  source[5] = "    FX,";
  source.insert(6, "    FY: Integer;");
  LinkText(source);
  TCodeItem* field = Member("TFoo", "FX, FY");
  ASSERT_NE(field, nullptr);
  // Called directly instead of through the cursor command, so no question has to be answered
  // first.
  EXPECT_EQ(Refusal([&] { Jarnex().DeleteFieldName(field, "FY"); }),
            "Cannot delete FY alone from the declaration of FX, FY");
  EXPECT_TRUE(SameLines(source, *CurrentLink()->Buffer()));
}

// --- qualified calls -----------------------------------------------------------------------------

const QStringList StreamUnit = {
    "unit logs;",                                   // 0
    "interface",                                    // 1
    "uses Classes;",                                // 2
    "type",                                         // 3
    "  TOther = class",                             // 4
    "    procedure Write(const S: string);",        // 5
    "  end;",                                       // 6
    "  TLog = class",                               // 7
    "  private",                                    // 8
    "    FStream: TStream;",                        // 9
    "    FNext: TLog;",                             // 10
    "    FOther: TOther;",                          // 11
    "  public",                                     // 12
    "    procedure Write(const S: string);",        // 13
    "    procedure Copy(Source: TLog; Sink: TOther);",  // 14
    "  end;",                                       // 15
    "  TFileLog = class(TLog)",                     // 16
    "  end;",                                       // 17
    "implementation",                               // 18
    "procedure TOther.Write(const S: string);",     // 19
    "begin",                                        // 20
    "  System.Write(S);",                           // 21
    "end;",                                         // 22
    "procedure TLog.Write(const S: string);",       // 23
    "begin",                                        // 24
    "  FStream.Write(S[1], Length(S));",            // 25
    "  System.Write(S);",                           // 26
    "  if FNext <> nil then FNext.Write(S);",       // 27
    "  FOther.Write(S);",                           // 28
    "end;",                                         // 29
    "procedure TLog.Copy(Source: TLog; Sink: TOther);",  // 30
    "var",                                          // 31
    "  Log: TFileLog;",                             // 32
    "  Other, Spare: TOther;",                      // 33
    "begin",                                        // 34
    "  Write('');",                                 // 35
    "  Self.Write('');",                            // 36
    "  Source.Write(''); Sink.Write('');",          // 37
    "  Log.Write(''); Other.Write(''); Spare.Write('');",  // 38
    "  Owner().Write(''); Source.FOther.Write('');",  // 39
    "  TLog(Source).Write('');",                    // 40
    "end;",                                         // 41
    "procedure Run(L: TLog; O: TOther);",           // 42
    "begin",                                        // 43
    "  L.Write(''); O.Write('');",                  // 44
    "end;",                                         // 45
    "end.",                                         // 46
};

// Which calls are renamed depends on the type of the object before the dot: TLog and its
// descendant TFileLog count as the class, TOther, TStream and the System unit do not.
TEST_F(RenameRealCodeTest, AMethodRenameLeavesCallsQualifiedByAnObjectOfAnotherType) {
  struct TCase {
    const char* Name;
    TPascalMemberRenameScope Scope;
  };
  // Both scopes share one expected text, since the unit contains no use that only one of them
  // should reach.
  for (const TCase& tc : {TCase{"class", mrsClass}, TCase{"module", mrsModule}}) {
    SCOPED_TRACE(tc.Name);
    LinkText(StreamUnit);
    AnswerScope(tc.Scope);
    TCodeItem* write = Member("TLog", "Write");
    ASSERT_NE(write, nullptr);
    Jarnex().RenameItem(write, "Write", "Emit");
    QStringList expected = StreamUnit;
    expected[13] = "    procedure Emit(const S: string);";
    expected[23] = "procedure TLog.Emit(const S: string);";
    expected[27] = "  if FNext <> nil then FNext.Emit(S);";
    expected[35] = "  Emit('');";
    expected[36] = "  Self.Emit('');";
    // Two calls on one line are decided separately: the parameter Source is a TLog, Sink a TOther.
    expected[37] = "  Source.Emit(''); Sink.Write('');";
    // Log is a TFileLog, which inherits Write from TLog, so its call has to follow. Other and
    // Spare are declared together, and the type has to be found for both names.
    expected[38] = "  Log.Emit(''); Other.Write(''); Spare.Write('');";
    // A cast to the class is the class.
    expected[40] = "  TLog(Source).Emit('');";
    // Either scope reaches the unit routine's parameter of the class (a call left behind
    // would not compile); TOther's own declaration and implementation stay as they are.
    expected[44] = "  L.Emit(''); O.Write('');";
    EXPECT_TRUE(SameLines(expected, *CurrentLink()->Buffer()));
  }
}

// Comparing the text alone would not notice a line that is deleted and inserted again with new
// content, so the test counts the synchronizer's notifications and watches a bookmark.
TEST_F(RenameRealCodeTest, ARenameChangesLinesInPlaceSoThatNoLineMoves) {
  LinkText(StreamUnit);
  TTextModuleLink& link = *CurrentLink();
  int moves = 0;
  // The handlers already set are kept and called from the counting ones, so that the notifications
  // still have their usual effect during the rename.
  auto deleted = link.Synchronizer()->OnLinesDeleted;
  auto inserted = link.Synchronizer()->OnLinesInserted;
  link.Synchronizer()->OnLinesDeleted = [&moves, deleted](int StartPos, int Count) {
    ++moves;
    deleted(StartPos, Count);
  };
  link.Synchronizer()->OnLinesInserted = [&moves, inserted](int InsPos, int Count) {
    ++moves;
    inserted(InsPos, Count);
  };
  link.EditorInterface()->DropBookmark(35, 2, 1);
  AnswerScope(mrsClass);
  Jarnex().RenameItem(Member("TLog", "Write"), "Write", "Emit");
  EXPECT_EQ(moves, 0);
  int line = -1;
  int column = -1;
  ASSERT_TRUE(link.EditorInterface()->GetBookmark(1, line, column));
  EXPECT_EQ(line, 35) << "the bookmark stays on the renamed call's line";
  EXPECT_EQ(link.Buffer()->Strings(35), "  Emit('');");
}

// Covers the same rule for fields, with an object whose class, TObjectList, is not declared in the
// unit.
TEST_F(RenameRealCodeTest, AFieldRenameLeavesFieldsOfOtherObjects) {
  const QStringList source = {
      "unit fields;",
      "interface",
      "type",
      "  TNode = class",
      "    FCount: Integer;",
      "    FPeer: TNode;",
      "    procedure Take(Other: TObjectList);",
      "  end;",
      "implementation",
      "procedure TNode.Take(Other: TObjectList);",
      "begin",
      "  FCount := Other.FCount + FPeer.FCount;",
      "end;",
      "end.",
  };
  LinkText(source);
  TCodeItem* count = Member("TNode", "FCount");
  ASSERT_NE(count, nullptr);
  Jarnex().RenameItem(count, "FCount", "FSize");
  QStringList expected = source;
  expected[4] = "    FSize: Integer;";
  // One line holds three uses: the bare FCount belongs to the class of the method, FPeer is a
  // TNode and follows, while Other is a TObjectList and keeps its FCount.
  expected[11] = "  FSize := Other.FCount + FPeer.FSize;";
  EXPECT_TRUE(SameLines(expected, *CurrentLink()->Buffer()));
}

// --- parameter renames ---------------------------------------------------------------------------

TEST_F(RenameRealCodeTest, AParameterRenameChangesTextOnlyAsTheOptionsSayAndOnlyInItsRoutine) {
  const QStringList source = {
      "unit params;",                                 // 0
      "interface",                                    // 1
      "type",                                         // 2
      "  TGauge = class",                             // 3
      "    // Sets the gauge to Value.",              // 4
      "    procedure SetTo(Value: Integer);",         // 5
      "  end;",                                       // 6
      "implementation",                               // 7
      "// Value is clamped.",                         // 8
      "procedure TGauge.SetTo(Value: Integer);",      // 9
      "begin",                                        // 10
      "  Writeln('Value', Value); // Value",          // 11
      "end;",                                         // 12
      "// Value of the unit.",                        // 13
      "procedure Other(Value: Integer);",             // 14
      "begin",                                        // 15
      "  Writeln(Value); // Value",                   // 16
      "end;",                                         // 17
      "end.",                                         // 18
  };
  // The two options and the three lines that depend on them; the remaining changes are the same in
  // all cases.
  struct TCase {
    bool PlainText;
    bool IncludeProlog;
    const char* Line4;
    const char* Line8;
    const char* Line11;
  };
  // PlainText alone reaches the string and the comment inside the body. The comments above the
  // declaration and the implementation need both options, so IncludeProlog without PlainText gives
  // the same text as no option at all.
  const TCase cases[] = {
      {false, false, "    // Sets the gauge to Value.", "// Value is clamped.", "  Writeln('Value', Amount); // Value"},
      {false, true, "    // Sets the gauge to Value.", "// Value is clamped.", "  Writeln('Value', Amount); // Value"},
      {true, false, "    // Sets the gauge to Value.", "// Value is clamped.", "  Writeln('Amount', Amount); // Amount"},
      {true, true, "    // Sets the gauge to Amount.", "// Amount is clamped.", "  Writeln('Amount', Amount); // Amount"},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(testing::Message() << "PlainText " << tc.PlainText << " IncludeProlog " << tc.IncludeProlog);
    LinkText(source);
    auto* method = dynamic_cast<TProcItem*>(Member("TGauge", "SetTo"));
    ASSERT_NE(method, nullptr);
    // The parameter is given by its index, 0, as well as by its old name.
    Jarnex().RenameParameter(method, 0, "Value", "Amount", tc.IncludeProlog, tc.PlainText);
    QStringList expected = source;
    expected[4] = QString::fromUtf8(tc.Line4);
    expected[5] = "    procedure SetTo(Amount: Integer);";
    expected[8] = QString::fromUtf8(tc.Line8);
    expected[9] = "procedure TGauge.SetTo(Amount: Integer);";
    expected[11] = QString::fromUtf8(tc.Line11);
    EXPECT_TRUE(SameLines(expected, *CurrentLink()->Buffer()));
  }
}

// --- new names -----------------------------------------------------------------------------------

TEST_F(RenameRealCodeTest, ANewNameThatIsNoIdentifierIsRefusedAndChangesNothing) {
  struct TCase {
    const char* ClassName;
    const char* Member;  // empty: the class
    const char* NewName;
    const char* Message;
  };
  // A name is checked exactly as typed, so a leading space is refused and not trimmed. For a
  // generic name the brackets have to be closed and the type parameters are checked too, which is
  // why "TGauge<array>" is refused for "array" and not for the class name.
  const TCase cases[] = {
      {"TGauge", "SetTo", "begin", "\"begin\" is a reserved word and cannot be a name"},
      {"TGauge", "SetTo", "Set To", "\"Set To\" is not a valid identifier"},
      {"TGauge", "SetTo", "1st", "\"1st\" is not a valid identifier"},
      {"TGauge", "SetTo", "", "\"\" is not a valid identifier"},
      {"TGauge", "SetTo", " SetFrom", "\" SetFrom\" is not a valid identifier"},
      {"TGauge", "FValue", "FValue;", "\"FValue;\" is not a valid identifier"},
      {"TGauge", "FValue", "end", "\"end\" is a reserved word and cannot be a name"},
      {"TGauge", "Value", "Val-ue", "\"Val-ue\" is not a valid identifier"},
      {"TGauge", "", "class", "\"class\" is a reserved word and cannot be a name"},
      {"TGauge", "", "TGauge<T", "\"TGauge<T\" is not a valid identifier"},
      {"TGauge", "", "TGauge<array>", "\"array\" is a reserved word and cannot be a name"},
  };
  const QStringList source = {
      "unit names;",
      "interface",
      "type",
      "  TGauge = class",
      "    FValue: Integer;",
      "    procedure SetTo(AValue: Integer);",
      "    property Value: Integer read FValue;",
      "  end;",
      "implementation",
      "procedure TGauge.SetTo(AValue: Integer);",
      "begin",
      "  FValue := AValue;",
      "end;",
      "end.",
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.NewName);
    LinkText(source);
    // An empty member name yields the class item itself, which the last three cases rename.
    TCodeItem* item = Member(QString::fromUtf8(tc.ClassName), QString::fromUtf8(tc.Member));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Refusal([&] { Jarnex().RenameItem(item, item->Name(), QString::fromUtf8(tc.NewName)); }),
              QString::fromUtf8(tc.Message));
    EXPECT_TRUE(SameLines(source, *CurrentLink()->Buffer()));
  }
  // Valid names pass: an escaped reserved word and a generic class.
  LinkText(source);
  // The ampersand makes the reserved word usable as an identifier in Pascal, so the name passes
  // where plain "begin" was refused.
  Jarnex().RenameItem(Member("TGauge", "SetTo"), "SetTo", "&Begin");
  EXPECT_EQ(CurrentLink()->Buffer()->Strings(5), "    procedure &Begin(AValue: Integer);");
  // Runs on the text the previous rename left, with the class looked up again after that change.
  Jarnex().RenameItem(Member("TGauge", ""), "TGauge", "TMeter<T>");
  EXPECT_TRUE(CurrentLink()->Buffer()->Strings(3).contains("TMeter<T>"));
  // Type parameters with constraints, as the model names such a class.
  EXPECT_NO_THROW(TPascalModuleEditor::CheckNewItemName(nullptr, "TMap<TKey, TAlt; TData: TObject>"));
  // Semicolons separate groups of type parameters and a colon starts a constraint. TKey passes,
  // then "type" stands where a parameter name is expected and is refused.
  EXPECT_EQ(Refusal([] { TPascalModuleEditor::CheckNewItemName(nullptr, "TMap<TKey; type: TObject>"); }),
            "\"type\" is a reserved word and cannot be a name");
}

}  // namespace rename_real_code
}  // namespace kyx::test
