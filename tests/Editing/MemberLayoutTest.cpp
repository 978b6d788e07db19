// The member commands keep what a type's members mean. The instance fields of a record or an
// object keep their order, which is the type's memory layout: a new visibility goes around a
// field where it stands, and an automatic sort leaves the fields in their order (the user's own
// order, by hand, stays the user's). A property stays below the fields its accessors name,
// indexed or not. The attributes in front of a member stay on that member whatever command
// moves, re-writes, copies or deletes it. A routine whose implementation holds two bodies under
// conditions moves with both. Results are judged by a re-parse and, where the unit compiles
// with it, by Free Pascal.
#include "Editing/RealCodeFixture.h"
#include "support/FpcCompile.h"
#include "Editing/DisplCache.h"
#include "Editing/TextHost/Scripting.h"
#include "Engine/ClassItems.h"
#include "Engine/CodeItemSort.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/SortingOpts.h"
#include "Wizards/KyxSorters.h"
#include "World/Editable.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace kyx::test {
namespace member_layout {

// The sort commands as the user reaches them: the default sort of the class at the cursor (by
// name), a sort that reverses the declarations, and a sort by name that writes the declarations
// anew.
bool Reversed(TCodeItem*, TList& Intf, TList& Impl, TRearrangeOptions& Options) {
  // The two indices close in from both ends and stop when they meet, so three entries need one
  // swap (0 with 2) and the middle one stays. An empty list starts with j at -1 and the loop body
  // does not run.
  for (int i = 0, j = Intf.Count() - 1; i < j; ++i, --j) Intf.Exchange(i, j);
  for (int i = 0, j = Impl.Count() - 1; i < j; ++i, --j) Impl.Exchange(i, j);
  // The whole option set is assigned here, so whatever the caller had in it is replaced. Both
  // halves are named because both lists were reordered.
  Options = TRearrangeOptions{reInterface, reImplementation};
  return true;
}

// Sorts both lists by name and, unlike Reversed, adds reReformatIntf, so the declarations are
// written anew instead of being moved as they stand. On a type already in name order this still
// runs the rewriting, and the text must then come out as it was.
bool ByNameReformatted(TCodeItem*, TList& Intf, TList& Impl, TRearrangeOptions& Options) {
  Intf.Sort(CodeItemNameSort);
  Impl.Sort(CodeItemNameSort);
  Options = TRearrangeOptions{reInterface, reImplementation, reReformatIntf};
  return true;
}

// The order the rearrange dialog hands back when the user reversed the list by hand.
bool ReversedByTheUser(TCodeItem* Parent, TList& Intf, TList& Impl, TRearrangeOptions& Options) {
  // Reversed has to run first: it assigns Options as a whole and would wipe out a reUserOrder that
  // was included before it. That one flag is the difference between an automatic sort and an order
  // made by hand.
  Reversed(Parent, Intf, Impl, Options);
  Options.Include(reUserOrder);
  return true;
}

// Fixture for the member commands. It pins the Pascal sort modes to "by name" for the length of a
// test, and its helpers look types and members up by name in the newest parse, run a command on
// them, and read the result back from the parse or the text.
class MemberLayoutTest : public RealCodeFixture {
protected:
  // The sort modes are kept in options that outlive the test, so they are read into the two fields
  // before being overwritten. Setting both to moName makes the result of the default sort
  // independent of what was configured before.
  void SetUp() override {
    RealCodeFixture::SetUp();
    InitializeKyxSorters();
    FIntfMode = SortingOptions(lanPascal)->ClassIntfSortMode();
    FImplMode = SortingOptions(lanPascal)->ClassImplSortMode();
    SortingOptions(lanPascal)->SetClassIntfSortMode(moName);
    SortingOptions(lanPascal)->SetClassImplSortMode(moName);
  }
  // Undoes SetUp in reverse: the saved sort modes go back first, then the sorters are finalized,
  // and the base fixture is torn down last. Without the restore, moName would leak into whichever
  // test runs next.
  void TearDown() override {
    SortingOptions(lanPascal)->SetClassIntfSortMode(FIntfMode);
    SortingOptions(lanPascal)->SetClassImplSortMode(FImplMode);
    FinalizeKyxSorters();
    RealCodeFixture::TearDown();
  }


  // The type Name of the newest parse.
  TCodeItem* Type(const QString& Name) const {
    // The module is fetched on every call, so the item returned belongs to the parse that is
    // current at that moment. Tests therefore call Type again after a command instead of holding
    // on to an earlier pointer. With no module the loop does not run and the result is null.
    TModuleItem* module = CurrentLink()->Module().get();
    for (int i = 0; module && i < module->ChildCount(); ++i)
      if (module->Children(i)->Name() == Name) return module->Children(i);
    // Null also covers a name that is not among the module's direct children, so callers check the
    // result before using it.
    return nullptr;
  }
  // The members of the type of the kinds Kinds, by line: "name" or, with their visibility,
  // "name:visibility" (the default visibility written "default").
  QStringList Members(const QString& TypeName, TCodeItems Kinds, bool WithVisibility = false) const {
    // Collects the matching children, puts them in line order and formats their names, so a test
    // can compare a plain list of strings with what a reader of the source would see from top to
    // bottom.
    QStringList result;
    const TCodeItem* type = Type(TypeName);
    // A missing type gives a one-entry list with a readable text. An empty list would look the
    // same as a type that has no members of these kinds.
    if (!type) return {QStringLiteral("<no type %1>").arg(TypeName)};
    std::vector<const TCodeItem*> members;
    for (int i = 0; i < type->ChildCount(); ++i)
      if (Kinds.Contains(type->Children(i)->Kind()) && type->Children(i)->LineNr() >= 0) members.push_back(type->Children(i));
    // The children are sorted by line because the order in the text is what the tests are about.
    // The sort is stable, so members that share a line, as in "A: integer; B: integer;", keep the
    // order in which the type lists them.
    std::stable_sort(members.begin(), members.end(),
                     [](const TCodeItem* A, const TCodeItem* B) { return A->LineNr() < B->LineNr(); });
    // The table is indexed by the numeric value of TVisibility, so its entries must follow the
    // order of that enumeration. Its eight entries match the bound of 8 checked below; a value
    // outside that range is written as "?".
    static const char* const names[] = {"default", "strict private", "private", "strict protected", "protected",
                                        "public", "published", "automated"};
    for (const TCodeItem* x : members) {
      QString text = x->Name();
      if (WithVisibility) {
        const int v = static_cast<int>(x->Visibility());
        text += u':' + QString::fromUtf8(v >= 0 && v < 8 ? names[v] : "?");
      }
      result << text;
    }
    return result;
  }
  QStringList Fields(const QString& TypeName, bool WithVisibility = false) const {
    return Members(TypeName, TCodeItems{ckField}, WithVisibility);
  }

  // The attributes of every member of every type in the newest parse, read from the text: the
  // bracketed lists between the member's prolog line and its own start ("TNode.FOwner" ->
  // "[weak]"). Comments are passed over.
  std::map<QString, QString> AttributesOfMembers() const {
    // Keys are "Type.Member", and members without attributes get no entry. An attribute that was
    // lost thus shows up as a missing key, and one that slid onto a neighbour as a key that was
    // not expected.
    std::map<QString, QString> result;
    const QStringList lines = Lines();
    TModuleItem* module = CurrentLink()->Module().get();
    for (int k = 0; module && k < module->ChildCount(); ++k) {
      const TCodeItem* type = module->Children(k);
      if (!ClassKinds.Contains(type->Kind())) continue;
      for (int i = 0; i < type->ChildCount(); ++i) {
        const TCodeItem* x = type->Children(i);
        // Besides filtering the kinds, this keeps the line number inside the text before it is
        // used as an index below.
        if (!MemberKinds.Contains(x->Kind()) || x->LineNr() < 0 || x->LineNr() >= lines.size()) continue;
        QString text;
        // Attributes may stand on lines of their own above the member, as "[Stored(False)]" does
        // above FTag, so the whole lines from the member's start line down to its own line are
        // taken first.
        for (int line = std::max(x->StartLine(), 0); line < x->LineNr(); ++line) text += lines[line] + u'\n';
        // Then comes the part of the member's own line in front of it. The position counts from 1:
        // in "    [weak] FOwner: IInterface;" FOwner begins at 12, so the 11 characters before it
        // are kept, which include "[weak]".
        text += lines[x->LineNr()].left(std::max(0, x->ItemStartPos() - 1));
        const QString attributes = BracketedLists(text);
        if (!attributes.isEmpty()) result[type->Name() + u'.' + x->Name()] = attributes;
      }
    }
    return result;
  }
  // Scans the text once with a bracket depth and returns the outermost bracketed lists joined by a
  // space, so "[A]" and "[B]" on two lines give "[A] [B]". Comments are skipped only outside
  // brackets; within a list every character is kept.
  static QString BracketedLists(const QString& Text) {
    QStringList lists;
    QString current;
    int depth = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
      const QChar c = Text[i];
      if (depth == 0 && c == u'/' && Text.mid(i, 2) == QStringLiteral("//")) {
        // The index is set on the line break and the loop's own increment steps past it. A comment
        // without a line break after it runs to the end of the text, so the scan stops there.
        i = Text.indexOf(u'\n', i);
        if (i < 0) break;
        continue;
      }
      if (depth == 0 && c == u'{') {
        // Braces are passed over in the same way, which also covers compiler directives such as
        // {$ifdef}. A bracket inside them is not taken for an attribute.
        i = Text.indexOf(u'}', i);
        if (i < 0) break;
        continue;
      }
      // The depth goes up before the character is added and down after it, so both the opening and
      // the closing bracket end up in the list. A nested pair raises the depth to 2 and does not
      // end the list early.
      if (c == u'[') ++depth;
      if (depth > 0) current += c;
      if (c == u']' && --depth == 0) {
        // Simplifying turns line breaks and runs of spaces into single spaces, so a list that a
        // command wrapped or indented differently still compares equal.
        lists << current.simplified();
        current.clear();
      }
    }
    return lists.join(u' ');
  }

  // Runs Command on a selection of one member for Change Visibility.
  void ChangeVisibilityOf(const QString& TypeName, const QStringList& Names, TVisibility Vis) {
    // The selection is filled in the order of Names, which need not be the order in the text. The
    // test cases use this to pass neighbouring fields the wrong way round.
    TList selection;
    for (const QString& name : Names) {
      TCodeItem* x = Member(TypeName, name);
      // A failed ASSERT leaves this helper and not the test that called it, so the test goes on
      // with the failure recorded. The helper must return void for the macro to compile, which
      // also holds for DefaultSort and Rearrange.
      ASSERT_NE(x, nullptr) << name.toStdString();
      selection.Add(x);
    }
    EntityInsightModuleEditor(CurrentLink()->Editor())->ChangeVisibility(&selection, Vis);
  }
  void DefaultSort(const QString& TypeName) {
    const TCodeItem* type = Type(TypeName);
    ASSERT_NE(type, nullptr);
    // The command takes no type as an argument but works on the class at the cursor, so the cursor
    // has to be placed on the type's line first.
    CurrentLink()->EditorInterface()->SetCursor(type->LineNr(), 4);
    Jarnex().DefaultSortSelectedClass();
  }
  // Runs the rearrange command with Sort in the place of the dialog: the procedure gets the two
  // member lists, reorders them and fills in the options.
  void Rearrange(const QString& TypeName, const TRearrangeSortProc& Sort) {
    TCodeItem* type = Type(TypeName);
    ASSERT_NE(type, nullptr);
    Jarnex().Rearrange(type, Sort);
  }

private:
  // These start values are placeholders; SetUp replaces them with the configured modes before a
  // test body runs, and TearDown writes them back.
  TMemberOrder FIntfMode = moCode;
  TMemberOrder FImplMode = moCode;
};

// --- the layout of records and objects ------------------------------------------------------------

TEST_F(MemberLayoutTest, ChangeVisibilityGivesARecordOrObjectFieldItsVisibilityWhereItStands) {
  // Because a field may not move, a change in the middle of a section needs two keywords: the new
  // one above the field and the old one below it for the fields that follow. Giving Flags public
  // visibility yields private Kind, public Flags, private Count. The first field of a section
  // replaces the section's keyword instead of leaving an empty section above itself.
  const struct {
    const char* Type;
    QStringList Names;
    TVisibility Vis;
    QStringList Fields;    // name:visibility in line order afterwards
    QStringList Body;      // the type's body lines afterwards, trimmed (empty: not compared)
  } cases[] = {
      {"TVarData", {"Kind"}, scPublic, {"Kind:public", "Flags:private", "Count:private"},
       {"public", "Kind: word;", "private", "Flags: word;", "Count: integer;", "public", "function IsEmpty: boolean;"}},
      {"TVarData", {"Flags"}, scPublic, {"Kind:private", "Flags:public", "Count:private"},
       {"private", "Kind: word;", "public", "Flags: word;", "private", "Count: integer;", "public",
        "function IsEmpty: boolean;"}},
      // The last field of its section: the section after it opens with its own keyword.
      {"TVarData", {"Count"}, scPublic, {"Kind:private", "Flags:private", "Count:public"},
       {"private", "Kind: word;", "Flags: word;", "public", "Count: integer;", "public", "function IsEmpty: boolean;"}},
      // Neighbours go together, whatever the order of the selection.
      {"TVarData", {"Flags", "Kind"}, scPublic, {"Kind:public", "Flags:public", "Count:private"},
       {"public", "Kind: word;", "Flags: word;", "private", "Count: integer;", "public", "function IsEmpty: boolean;"}},
      {"TVarData", {"Kind", "Count"}, scPublic, {"Kind:public", "Flags:private", "Count:public"}, {}},
      // An object knows the default visibility and private; its default is public.
      {"TTimer", {"FStop"}, scDefault, {"FStart:private", "FStop:public"},
       {"private", "FStart: int64;", "public", "FStop: int64;", "public", "procedure Start;"}},
      {"TTimer", {"FStart"}, scDefault, {"FStart:public", "FStop:private"},
       {"public", "FStart: int64;", "private", "FStop: int64;", "public", "procedure Start;"}},
      {"TVarData", {"Flags"}, scStrictPrivate, {"Kind:private", "Flags:strict private", "Count:private"},
       {"private", "Kind: word;", "strict private", "Flags: word;", "private", "Count: integer;", "public",
        "function IsEmpty: boolean;"}},
  };
  // Every case links the unit afresh, so the cases do not build on each other's edits and can be
  // reordered or removed freely.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Type) + " " + c.Names.join(u',').toStdString());
    LinkRealCode(QStringLiteral("reclay.pas"));
    // Names alone are recorded here, since the visibility is what the command is meant to change.
    // The list with visibilities is compared separately with the case's own expectation.
    const QStringList before = Fields(QString::fromUtf8(c.Type));
    EXPECT_EQ(Refusal([&] { ChangeVisibilityOf(QString::fromUtf8(c.Type), c.Names, c.Vis); }), QString());
    EXPECT_EQ(Fields(QString::fromUtf8(c.Type)), before) << "the fields keep their order";
    EXPECT_EQ(Fields(QString::fromUtf8(c.Type), true), c.Fields);
    if (!c.Body.isEmpty()) {
      // The type is looked up again because its line numbers must come from the text as the
      // command left it.
      const TCodeItem* type = Type(QString::fromUtf8(c.Type));
      ASSERT_NE(type, nullptr);
      QStringList body;
      // The body runs from the line after the header to the line before the closing "end".
      // Trimming leaves indentation out of the comparison.
      for (int line = type->HeaderEndLine() + 1; line < type->EndLine(); ++line) body << Lines()[line].trimmed();
      EXPECT_EQ(body, c.Body);
    }
    EXPECT_TRUE(Compiles(QStringLiteral("reclay.pas")));
  }
}

// The counterpart to the record cases: in a class the field's own line is carried to the public
// section, so FName must end up below that keyword, with no keyword lines put around it at its old
// place.
TEST_F(MemberLayoutTest, AClassFieldStillMovesIntoTheSectionOfItsNewVisibility) {
  LinkRealCode(QStringLiteral("weak.pas"));
  EXPECT_EQ(Refusal([&] { ChangeVisibilityOf(QStringLiteral("TNode"), {QStringLiteral("FName")}, scPublic); }), QString());
  EXPECT_EQ(Fields(QStringLiteral("TNode"), true), (QStringList{"FOwner:private", "FName:public"}));
  const QStringList lines = Lines();
  EXPECT_GT(LineOf(lines, QStringLiteral("FName: string;")), LineOf(lines, QStringLiteral("public")));
}

TEST_F(MemberLayoutTest, AFieldThatCannotTakeKeywordLinesAroundItIsRefusedUnchanged) {
  // One field for each situation: A and B share a line, so a keyword line cannot go between them;
  // the type of C is split over a conditional block; D has a line to itself and can be changed.
  const QStringList unit = {
      QStringLiteral("unit recshare;"),
      QStringLiteral("interface"),
      QStringLiteral("type"),
      QStringLiteral("  TPair = record"),
      QStringLiteral("  private"),
      QStringLiteral("    A: integer; B: integer;"),
      QStringLiteral("    C:"),
      QStringLiteral("{$ifdef CPU64}"),
      QStringLiteral("      int64;"),
      QStringLiteral("{$else}"),
      QStringLiteral("      integer;"),
      QStringLiteral("{$endif}"),
      QStringLiteral("    D: integer;"),
      QStringLiteral("  end;"),
      QStringLiteral("implementation"),
      QStringLiteral("end."),
  };
  const struct {
    const char* Name;
    const char* Refusal;
  } cases[] = {
      {"A", "Cannot change the visibility of A: its declaration shares a line with other code"},
      {"B", "Cannot change the visibility of B: its declaration shares a line with other code"},
      {"C", "Cannot change the visibility of C: its lines hold only a part of a conditional compilation block"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    LinkText(unit, QStringLiteral("recshare.pas"));
    // The unit must compile before the command runs, so that a refusal is known to come from the
    // layout of the field and not from a broken unit.
    ASSERT_TRUE(Compiles(QStringLiteral("recshare.pas")));
    EXPECT_EQ(Refusal([&] { ChangeVisibilityOf(QStringLiteral("TPair"), {QString::fromUtf8(c.Name)}, scPublic); }),
              QString::fromUtf8(c.Refusal));
    // The text is compared whole: a refusal must come before the first edit, not after half of
    // one.
    EXPECT_EQ(Lines(), unit);
  }
  // A record without visibility sections in a unit that does not switch advanced records on
  // would read "private" as a field's name.
  for (const char* mode : {"{$mode objfpc}", "{$mode delphi}", "{$mode objfpc}{$modeswitch advancedrecords}"}) {
    // Plain objfpc mode has no advanced records, Delphi mode includes them, and the third entry
    // switches them on explicitly. The same record is thus refused once and accepted twice.
    SCOPED_TRACE(mode);
    const QStringList plain = {
        QStringLiteral("unit plainrec;"),
        QString::fromUtf8(mode),
        QStringLiteral("interface"),
        QStringLiteral("type"),
        QStringLiteral("  TPos = record"),
        QStringLiteral("    Byte: PtrUInt;"),
        QStringLiteral("    Bit: cardinal;"),
        QStringLiteral("  end;"),
        QStringLiteral("implementation"),
        QStringLiteral("end."),
    };
    LinkText(plain, QStringLiteral("plainrec.pas"));
    // The expectation is read off the mode string itself, so a mode added to the list must contain
    // one of these two words if it allows visibility sections.
    const bool advanced = QString::fromUtf8(mode).contains(QStringLiteral("delphi")) ||
                          QString::fromUtf8(mode).contains(QStringLiteral("advancedrecords"));
    EXPECT_EQ(Refusal([&] { ChangeVisibilityOf(QStringLiteral("TPos"), {QStringLiteral("Byte")}, scPrivate); }),
              advanced ? QString()
                       : QStringLiteral("Cannot change visibility in TPos: a record takes visibility sections only with "
                                        "advanced records switched on"));
    if (advanced) {
      // Byte becomes private where it stands, and Bit must still read as public, the visibility it
      // had in a record without sections. That takes a public keyword between the two.
      EXPECT_EQ(Fields(QStringLiteral("TPos"), true), (QStringList{"Byte:private", "Bit:public"}));
      EXPECT_TRUE(Compiles(QStringLiteral("plainrec.pas")));
    } else {
      EXPECT_EQ(Lines(), plain);
    }
  }
  // D, below them, has lines of its own.
  LinkText(unit, QStringLiteral("recshare.pas"));
  // Shows that the refusals are tied to the field and not to the type: in the same record D is
  // accepted, while the three fields above it stay private.
  EXPECT_EQ(Refusal([&] { ChangeVisibilityOf(QStringLiteral("TPair"), {QStringLiteral("D")}, scPublic); }), QString());
  EXPECT_EQ(Fields(QStringLiteral("TPair"), true), (QStringList{"A:private", "B:private", "C:private", "D:public"}));
  EXPECT_TRUE(Compiles(QStringLiteral("recshare.pas")));
}

TEST_F(MemberLayoutTest, EditingARecordFieldsVisibilityKeepsItInPlace) {
  LinkRealCode(QStringLiteral("reclay.pas"));
  // The script takes the place of the user in the field editor and has to be registered before
  // EditItem runs. The cast is to a reference, so an item of another kind would throw instead of
  // being passed over silently.
  TEditorScripts::Add(etFieldItem, [](TEditable& Part) {
    dynamic_cast<TFieldItem&>(Part).SetVisibility(scPublic);
    return true;
  });
  EXPECT_EQ(Refusal([&] { Jarnex().EditItem(Member(QStringLiteral("TVarData"), QStringLiteral("Kind"))); }), QString());
  EXPECT_EQ(Fields(QStringLiteral("TVarData"), true), (QStringList{"Kind:public", "Flags:private", "Count:private"}));
  EXPECT_TRUE(Compiles(QStringLiteral("reclay.pas")));
}

TEST_F(MemberLayoutTest, AutomaticSortsKeepTheFieldsOfRecordsAndObjectsInTheirOrder) {
  // The three sorts are wrapped in one signature that takes the type name, so each can be run on
  // both the record and the object.
  const struct {
    const char* Name;
    std::function<void(const QString&)> Sort;
  } sorts[] = {
      {"default sort", [this](const QString& Type) { DefaultSort(Type); }},
      {"reversed", [this](const QString& Type) { Rearrange(Type, Reversed); }},
      {"by name, reformatted", [this](const QString& Type) { Rearrange(Type, ByNameReformatted); }},
  };
  for (const auto& sort : sorts)
    for (const char* type : {"TVarData", "TTimer"}) {
      SCOPED_TRACE(std::string(sort.Name) + " " + type);
      LinkRealCode(QStringLiteral("reclay.pas"));
      // Visibilities are included here, unlike in the tests that change them: a sort must leave
      // each field in its section as well as in its place.
      const QStringList before = Fields(QString::fromUtf8(type), true);
      EXPECT_EQ(Refusal([&] { sort.Sort(QString::fromUtf8(type)); }), QString());
      EXPECT_EQ(Fields(QString::fromUtf8(type), true), before);
      EXPECT_TRUE(Compiles(QStringLiteral("reclay.pas")));
    }
}

TEST_F(MemberLayoutTest, SortsStillOrderTheMethodsOfARecordAndTheFieldsOfAClass) {
  // Fields and methods are both declared against the alphabet, Zeta before Alpha and Two before
  // One, so an order that was kept can be told from one that was sorted.
  const QStringList unit = {
      QStringLiteral("unit sorted;"),
      QStringLiteral("interface"),
      QStringLiteral("type"),
      QStringLiteral("  TRec = record"),
      QStringLiteral("    Zeta: integer;"),
      QStringLiteral("    Alpha: integer;"),
      QStringLiteral("    procedure Two;"),
      QStringLiteral("    procedure One;"),
      QStringLiteral("  end;"),
      QStringLiteral("  TCls = class"),
      QStringLiteral("  private"),
      QStringLiteral("    FZeta: integer;"),
      QStringLiteral("    FAlpha: integer;"),
      QStringLiteral("  end;"),
      QStringLiteral("implementation"),
      QStringLiteral("procedure TRec.Two;"),
      QStringLiteral("begin"),
      QStringLiteral("end;"),
      QStringLiteral(""),
      QStringLiteral("procedure TRec.One;"),
      QStringLiteral("begin"),
      QStringLiteral("end;"),
      QStringLiteral(""),
      QStringLiteral("end."),
  };
  LinkText(unit, QStringLiteral("sorted.pas"));
  // One command, two outcomes: the record's methods come out by name as One, Two, while its fields
  // stay Zeta, Alpha.
  EXPECT_EQ(Refusal([&] { Rearrange(QStringLiteral("TRec"), ByNameReformatted); }), QString());
  EXPECT_EQ(Fields(QStringLiteral("TRec")), (QStringList{"Zeta", "Alpha"}));
  EXPECT_EQ(Members(QStringLiteral("TRec"), TCodeItems{ckMethod}), (QStringList{"One", "Two"}));
  EXPECT_TRUE(Compiles(QStringLiteral("sorted.pas")));
  // This runs on the text left by the first command, without linking anew. The class fields are
  // sorted, which shows that the protection of field order does not extend to classes.
  EXPECT_EQ(Refusal([&] { DefaultSort(QStringLiteral("TCls")); }), QString());
  EXPECT_EQ(Fields(QStringLiteral("TCls")), (QStringList{"FAlpha", "FZeta"}));
  EXPECT_TRUE(Compiles(QStringLiteral("sorted.pas")));
}

TEST_F(MemberLayoutTest, AnOrderTheUserMakesByHandIsKept) {
  // The rearrange dialog's order, and Move Member.
  LinkRealCode(QStringLiteral("reclay.pas"));
  // The same reversal leaves the fields alone when it comes from an automatic sort. With
  // reUserOrder set it is carried out, and Kind, Flags, Count becomes Count, Flags, Kind.
  EXPECT_EQ(Refusal([&] { Rearrange(QStringLiteral("TVarData"), ReversedByTheUser); }), QString());
  EXPECT_EQ(Fields(QStringLiteral("TVarData")), (QStringList{"Count", "Flags", "Kind"}));
  EXPECT_TRUE(Compiles(QStringLiteral("reclay.pas")));
  LinkRealCode(QStringLiteral("reclay.pas"));
  // Moving a member is also a choice made by hand, so Kind trades places with Flags, the field
  // directly below it, and Count is untouched.
  EXPECT_EQ(Refusal([&] { CurrentLink()->Editor()->MoveItemDown(Member(QStringLiteral("TVarData"), QStringLiteral("Kind"))); }),
            QString());
  EXPECT_EQ(Fields(QStringLiteral("TVarData")), (QStringList{"Flags", "Kind", "Count"}));
  EXPECT_TRUE(Compiles(QStringLiteral("reclay.pas")));
}

// --- accessors ----------------------------------------------------------------------------------------

TEST_F(MemberLayoutTest, APropertyStaysBelowTheFieldsItsAccessorsName) {
  // Free Pascal needs a field declared before a property can name it. The three properties cover
  // an indexed accessor, one that goes through a record and a plain one; in the first two the
  // field is the part before the bracket or the dot.
  for (const char* kind : {"record", "class"}) {
    const QStringList unit = {
        QStringLiteral("unit idx;"),
        QStringLiteral("interface"),
        QStringLiteral("type"),
        QStringLiteral("  TBag = %1").arg(QString::fromUtf8(kind)),
        QStringLiteral("  private"),
        QStringLiteral("    fArr: array[0..3] of integer;"),
        QStringLiteral("    fRec: record X: integer; end;"),
        QStringLiteral("    fCount: integer;"),
        QStringLiteral("  public"),
        QStringLiteral("    property Alpha: integer read fArr[0];"),
        QStringLiteral("    property Beta: integer read fRec.X write fRec.X;"),
        QStringLiteral("    property Count: integer read fCount;"),
        QStringLiteral("  end;"),
        QStringLiteral("implementation"),
        QStringLiteral("end."),
    };
    // Both sorts give the properties a reason to rise: the reversal turns the list over, and by
    // name Alpha and Beta come ahead of fArr and fRec.
    for (const auto& sort : {Reversed, ByNameReformatted}) {
      SCOPED_TRACE(kind);
      LinkText(unit, QStringLiteral("idx.pas"));
      ASSERT_TRUE(Compiles(QStringLiteral("idx.pas")));
      EXPECT_EQ(Refusal([&] { Rearrange(QStringLiteral("TBag"), sort); }), QString());
      const QStringList lines = Lines();
      // Finds the first line that begins with the given text once trimmed. Matching the beginning
      // matters: "fArr:" hits the declaration and not the property line that reads fArr[0].
      const auto at = [&lines](const char* Start) {
        for (int i = 0; i < lines.size(); ++i)
          if (lines[i].trimmed().startsWith(QString::fromUtf8(Start))) return i;
        return -1;
      };
      EXPECT_LT(at("fArr:"), at("property Alpha")) << lines.join(u'\n').toStdString();
      EXPECT_LT(at("fRec:"), at("property Beta"));
      EXPECT_LT(at("fCount:"), at("property Count"));
      // Field order is checked for the record alone, since a sort may reorder the fields of a
      // class as long as each stays above its property.
      if (QString::fromUtf8(kind) == u"record") {
        EXPECT_EQ(Fields(QStringLiteral("TBag")), (QStringList{"fArr", "fRec", "fCount"}));
      }
      EXPECT_TRUE(Compiles(QStringLiteral("idx.pas")));
    }
  }
}

// --- attributes ---------------------------------------------------------------------------------------

const QStringList AttributeUnit = {
    QStringLiteral("unit attrs;"),
    QStringLiteral("interface"),
    QStringLiteral("type"),
    QStringLiteral("  TNode = class"),
    QStringLiteral("  private"),
    QStringLiteral("    [weak] FOwner: IInterface;"),
    QStringLiteral("    FName: string;"),
    QStringLiteral("    [Stored(False)]"),
    QStringLiteral("    FTag: integer;"),
    QStringLiteral("  public"),
    QStringLiteral("    [Test] procedure Run;"),
    QStringLiteral("    procedure SetName(const Value: string);"),
    QStringLiteral("    property Name: string read FName write SetName;"),
    QStringLiteral("  end;"),
    QStringLiteral(""),
    QStringLiteral("  TOther = class"),
    QStringLiteral("  private"),
    QStringLiteral("    FCount: integer;"),
    QStringLiteral("  end;"),
    QStringLiteral(""),
    QStringLiteral("  TRec = record"),
    QStringLiteral("  private"),
    QStringLiteral("    [Align(8)] A: integer;"),
    QStringLiteral("    B: integer;"),
    QStringLiteral("  public"),
    QStringLiteral("    procedure Clear;"),
    QStringLiteral("  end;"),
    QStringLiteral(""),
    QStringLiteral("implementation"),
    QStringLiteral(""),
    QStringLiteral("procedure TNode.Run;"),
    QStringLiteral("begin"),
    QStringLiteral("end;"),
    QStringLiteral(""),
    QStringLiteral("procedure TNode.SetName(const Value: string);"),
    QStringLiteral("begin"),
    QStringLiteral("  FName := Value;"),
    QStringLiteral("end;"),
    QStringLiteral(""),
    QStringLiteral("procedure TRec.Clear;"),
    QStringLiteral("begin"),
    QStringLiteral("  A := 0;"),
    QStringLiteral("end;"),
    QStringLiteral(""),
    QStringLiteral("end."),
};

TEST_F(MemberLayoutTest, EveryCommandThatMovesRewritesCopiesOrDeletesAMemberKeepsItsAttributesOnIt) {
  // The cast goes to the common item type because the script serves both fields and methods. Vis
  // is captured by value, as the registered script runs after this lambda has returned.
  const auto scriptVisibility = [](uint16_t EditorType, TVisibility Vis) {
    TEditorScripts::Add(EditorType, [Vis](TEditable& Part) {
      dynamic_cast<TCodeItem&>(Part).SetVisibility(Vis);
      return true;
    });
  };
  // The commands are stored as functions so that Member and Type are evaluated when a case runs,
  // on the parse of the text linked for that case. Pointers taken while the table is built would
  // not belong to it.
  const struct {
    const char* Name;
    std::function<void()> Command;
    const char* Gone;   // the member the command deletes
    const char* Added;  // "Type.Member=attributes" the command adds
    bool Changes = true;
  } cases[] = {
      {"visibility of FOwner", [&] { ChangeVisibilityOf("TNode", {"FOwner"}, scPublic); }, "", ""},
      {"visibility of FTag", [&] { ChangeVisibilityOf("TNode", {"FTag"}, scProtected); }, "", ""},
      {"visibility of Run", [&] { ChangeVisibilityOf("TNode", {"Run"}, scProtected); }, "", ""},
      {"visibility of FOwner, FName and Run", [&] { ChangeVisibilityOf("TNode", {"FOwner", "FName", "Run"}, scPublic); }, "",
       ""},
      {"visibility of TRec.A", [&] { ChangeVisibilityOf("TRec", {"A"}, scPublic); }, "", ""},
      {"move FOwner down", [&] { CurrentLink()->Editor()->MoveItemDown(Member("TNode", "FOwner")); }, "", ""},
      {"move FName up", [&] { CurrentLink()->Editor()->MoveItemUp(Member("TNode", "FName")); }, "", ""},
      {"move Run down", [&] { CurrentLink()->Editor()->MoveItemDown(Member("TNode", "Run")); }, "", ""},
      {"default sort", [&] { DefaultSort("TNode"); }, "", ""},
      {"reversed", [&] { Rearrange("TNode", Reversed); }, "", ""},
      {"reformatted", [&] { Rearrange("TNode", ByNameReformatted); }, "", ""},
      // In its order already: the declarations are written anew as they were.
      {"record reformatted", [&] { Rearrange("TRec", ByNameReformatted); }, "", "", false},
      {"edit FOwner's visibility",
       [&] {
         scriptVisibility(etFieldItem, scPublic);
         Jarnex().EditItem(Member("TNode", "FOwner"));
       },
       "", ""},
      {"edit FOwner's type",
       [&] {
         // Changing the type makes the editor write the declaration anew, so "[weak]" has to be
         // carried over into text that did not come from the old line.
         TEditorScripts::Add(etFieldItem, [](TEditable& Part) {
           dynamic_cast<TFieldItem&>(Part).SetDataName(QStringLiteral("IUnknown"));
           return true;
         });
         Jarnex().EditItem(Member("TNode", "FOwner"));
       },
       "", ""},
      {"edit Run's visibility",
       [&] {
         scriptVisibility(etMethodItem, scProtected);
         Jarnex().EditItem(Member("TNode", "Run"));
       },
       "", ""},
      {"edit TRec.A's visibility",
       [&] {
         scriptVisibility(etFieldItem, scPublic);
         Jarnex().EditItem(Member("TRec", "A"));
       },
       "", ""},
      {"delete FName",
       [&] {
         // The answer has to be waiting before DeleteItem asks its question. Below FName stands
         // "[Stored(False)]", which belongs to FTag and must survive the deletion.
         Answerer().Answer(QStringLiteral("FName"), mrOk);
         CurrentLink()->Editor()->DeleteItem(Member("TNode", "FName"));
       },
       "TNode.FName", ""},
      {"delete FOwner",
       [&] {
         // The attribute has to go together with its field. Left behind, "[weak]" would stand in
         // front of FName, the next member, and the comparison would show it as TNode.FName.
         Answerer().Answer(QStringLiteral("FOwner"), mrOk);
         CurrentLink()->Editor()->DeleteItem(Member("TNode", "FOwner"));
       },
       "TNode.FOwner", ""},
      {"copy FOwner into TOther",
       [&] {
         // The copy must bring "[weak]" along while the original keeps its own, so the expected
         // map gains an entry and loses none.
         TList items;
         items.Add(Member("TNode", "FOwner"));
         CurrentLink()->Editor()->CopyItemsToTarget(Type("TNode"), Type("TOther"), &items, false, true, nullptr);
       },
       "", "TOther.FOwner=[weak]"},
  };
  // (Pasting asks the module cache about the types the members use.)
  CacheFixtureUnits({});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    LinkText(AttributeUnit, QStringLiteral("attrs.pas"));
    std::map<QString, QString> expected = AttributesOfMembers();
    // The four are TNode.FOwner, TNode.FTag, TNode.Run and TRec.A. The check stops the test if the
    // helper finds fewer, since comparing two empty maps would prove nothing.
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_EQ(Refusal(c.Command), QString());
    // Guards against a command that quietly does nothing and so keeps the attributes without
    // effort. The record that is already in name order is the one case expected to leave the text
    // alone.
    EXPECT_EQ(Lines() != AttributeUnit, c.Changes);
    // Gone and Added are empty strings when a case has nothing to delete or add, so testing the
    // first character is enough.
    if (*c.Gone) expected.erase(QString::fromUtf8(c.Gone));
    if (*c.Added) {
      const QString added = QString::fromUtf8(c.Added);
      // The entry is split at the first equals sign: "TOther.FOwner=[weak]" gives the key
      // "TOther.FOwner" and the value "[weak]". The second call takes everything after that sign,
      // so an attribute holding another one would stay whole.
      expected[added.section(u'=', 0, 0)] = added.section(u'=', 1);
    }
    EXPECT_EQ(AttributesOfMembers(), expected) << Lines().join(u'\n').toStdString();
  }
}

TEST_F(MemberLayoutTest, AWeakReferenceStaysWeak) {
  // weak.pas: "[weak] FOwner: IInterface;".
  const struct {
    const char* Name;
    std::function<void()> Command;
  } cases[] = {
      {"visibility of FOwner", [&] { ChangeVisibilityOf("TNode", {"FOwner"}, scPublic); }},
      {"by name, reformatted", [&] { Rearrange("TNode", ByNameReformatted); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    LinkRealCode(QStringLiteral("weak.pas"));
    EXPECT_EQ(Refusal(c.Command), QString());
    // The text must differ from the original, otherwise the attribute check below would pass
    // without the command having touched the declaration.
    EXPECT_NE(Lines(), RealCodeLines(QStringLiteral("weak.pas")));
    // Comparing the whole map also rules out that "[weak]" turns up on a second member.
    EXPECT_EQ(AttributesOfMembers(), (std::map<QString, QString>{{QStringLiteral("TNode.FOwner"), QStringLiteral("[weak]")}}))
        << Lines().join(u'\n').toStdString();
  }
}

// --- routines with conditional bodies ----------------------------------------------------------------

TEST_F(MemberLayoutTest, ARoutineWithTwoBodiesUnderConditionsMovesAndChangesVisibility) {
  // condimpl.pas: SMALL is not defined; GetItem's implementation holds both bodies.
  const auto impl = [this](const char* Name) { return Member(QStringLiteral("TKv"), QString::fromUtf8(Name))->LinkedImplementation(); };
  // The last two cases move the implementations, and the declarations must not follow: they stay
  // GetItem, GetCount, while the first three cases turn that order round.
  const struct {
    const char* Name;
    std::function<void()> Command;
    QStringList Methods;  // the declarations' order afterwards
  } cases[] = {
      {"move GetItem down", [this] { CurrentLink()->Editor()->MoveItemDown(Member(QStringLiteral("TKv"), QStringLiteral("GetItem"))); },
       {"GetCount", "GetItem"}},
      {"move GetCount up", [this] { CurrentLink()->Editor()->MoveItemUp(Member(QStringLiteral("TKv"), QStringLiteral("GetCount"))); },
       {"GetCount", "GetItem"}},
      {"change GetItem to protected",
       [this] { ChangeVisibilityOf(QStringLiteral("TKv"), {QStringLiteral("GetItem")}, scProtected); },
       {"GetCount", "GetItem"}},
      {"move GetItem's implementation down", [&] { CurrentLink()->Editor()->MoveItemDown(impl("GetItem")); },
       {"GetItem", "GetCount"}},
      {"move GetCount's implementation up", [&] { CurrentLink()->Editor()->MoveItemUp(impl("GetCount")); },
       {"GetItem", "GetCount"}},
  };
  const QStringList original = RealCodeLines(QStringLiteral("condimpl.pas"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    LinkRealCode(QStringLiteral("condimpl.pas"));
    EXPECT_EQ(Refusal(c.Command), QString());
    EXPECT_NE(Lines(), original);
    EXPECT_EQ(Members(QStringLiteral("TKv"), TCodeItems{ckMethod}), c.Methods);
    // Both bodies and the directives around them are there once, in their order.
    const QString text = Lines().join(u'\n');
    // The heading stands once in front of both bodies, so it marks the beginning of the block
    // wherever the command has put it.
    const qsizetype heading = text.indexOf(QStringLiteral("function TKv.GetItem(i: integer): integer;"));
    ASSERT_GE(heading, 0);
    // The block is cut at the first closing directive, which the split drops and which is
    // therefore added again. It must equal the 13 lines from index 17 of the original, so adding
    // or removing lines above or inside that part of condimpl.pas means adjusting these two
    // numbers.
    EXPECT_EQ(text.mid(heading).section(QStringLiteral("{$endif SMALL}"), 0, 0) + QStringLiteral("{$endif SMALL}"),
              original.mid(17, 13).join(u'\n'));
    EXPECT_EQ(text.count(QStringLiteral("{$ifdef SMALL}")), 1);
    EXPECT_TRUE(Compiles(QStringLiteral("condimpl.pas")));
    // Under the other condition too.
    if (FpcAvailable()) {
      // The compile above reads the branch without SMALL. Defining it on the command line makes
      // the compiler read the other body, so an error in either one is found.
      const TFpcResult small = FpcCompile(Lines(), QStringLiteral("condimpl.pas"), {}, {QStringLiteral("-dSMALL")});
      EXPECT_TRUE(small.Compiled) << small.Output.toStdString();
    }
  }
  // Deleting GetItem takes both bodies.
  LinkRealCode(QStringLiteral("condimpl.pas"));
  // The answer is queued first because the deletion asks for confirmation, and it is matched by
  // the member's name.
  Answerer().Answer(QStringLiteral("GetItem"), mrOk);
  EXPECT_EQ(Refusal([this] { CurrentLink()->Editor()->DeleteItem(Member(QStringLiteral("TKv"), QStringLiteral("GetItem"))); }),
            QString());
  const QString text = Lines().join(u'\n');
  EXPECT_FALSE(text.contains(QStringLiteral("{$ifdef SMALL}")));
  EXPECT_FALSE(text.contains(QStringLiteral("{$endif SMALL}")));
  EXPECT_FALSE(text.contains(QStringLiteral("{$else}")));
  // The implementation is written "TKv.GetItem" and the declaration "function GetItem". Neither
  // search would find the other form, so both are needed.
  EXPECT_FALSE(text.contains(QStringLiteral("TKv.GetItem")));
  EXPECT_FALSE(text.contains(QStringLiteral("function GetItem")));
}

// --- real units ----------------------------------------------------------------------------------------

// Units of the Free Pascal and Lazarus sources with records and objects that have methods and
// visibility sections (some with include files and conditional blocks), each compiling on its
// own. On each record and object type: Change Visibility of its first instance field and the
// three sorts. Each either leaves a unit that still compiles, with the fields in their order,
// or refuses and changes nothing.
TEST_F(MemberLayoutTest, RecordsAndObjectsOfRealUnitsKeepTheirLayoutAndCompile) {
  if (!FpcAvailable()) GTEST_SKIP() << "Free Pascal (fpc) is not installed: the results cannot be compiled";
  const QString fpc = QStringLiteral("/usr/share/fpcsrc/3.2.2/packages/");
  const QString laz = QStringLiteral("/usr/lib/lazarus/2.2.6/components/lazutils/");
  const QStringList units = {
      fpc + QStringLiteral("fv/src/timeddlg.pas"),       fpc + QStringLiteral("fv/src/asciitab.pas"),
      fpc + QStringLiteral("fv/src/tabs.pas"),           fpc + QStringLiteral("fv/src/statuses.pas"),
      fpc + QStringLiteral("fcl-stl/src/glinkedlist.pp"), fpc + QStringLiteral("fcl-image/src/fpimggauss.pp"),
      laz + QStringLiteral("lazcollections.pas"),        laz + QStringLiteral("lazmethodlist.pas"),
      laz + QStringLiteral("laz2_xmlcfg.pas"),           laz + QStringLiteral("graphtype.pp"),
  };
  // Units that are not installed or do not compile on their own are passed over without a failure.
  // The two counters make sure at the end that something was really tested.
  int types = 0;
  int compiled = 0;
  for (const QString& path : units) {
    SCOPED_TRACE(path.toStdString());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;  // (sources not installed)
    // Latin-1 turns each byte into one character, so reading cannot fail on a source in another
    // encoding.
    QStringList unit = QString::fromLatin1(file.readAll()).split(u'\n');
    for (QString& line : unit)
      if (line.endsWith(u'\r')) line.chop(1);
    // A file that ends in a line break splits into one empty entry too many: "a", "b" and "" for
    // two lines. It is dropped so that the list can be compared with the editor's lines.
    if (!unit.isEmpty() && unit.back().isEmpty()) unit.removeLast();
    const QString folder = path.section(u'/', 0, -2);
    const QString name = path.section(u'/', -1);
    // The unit's own folder is searched for include files (-Fi) and for used units (-Fu), because
    // the text is compiled from the lines in memory and not at its original path.
    const QStringList args{QStringLiteral("-Fi") + folder, QStringLiteral("-Fu") + folder};
    // (Written back as UTF-8: a unit with other characters outside ASCII reads otherwise.)
    if (!FpcCompile(unit, name, {}, args).Compiled) continue;
    // The record and object types that have instance fields.
    LinkText(unit, path);
    QStringList names;
    TModuleItem* module = CurrentLink()->Module().get();
    for (int i = 0; i < module->ChildCount(); ++i) {
      const TCodeItem* c = module->Children(i);
      // A name is taken once, since Type returns the first match and a second entry would test the
      // same type again. Names are kept instead of pointers because the unit is linked anew for
      // each command.
      if ((c->Kind() == ckRecord || c->Kind() == ckObject) && !Fields(c->Name()).isEmpty() && !names.contains(c->Name()))
        names << c->Name();
    }
    for (const QString& type : names) {
      const struct {
        const char* Name;
        std::function<void()> Command;
      } commands[] = {
          {"visibility of the first field",
           [&] {
             const TCodeItem* first = Member(type, Fields(type).value(0));
             ASSERT_NE(first, nullptr);
             // The target is chosen so that it differs from the current visibility: a private
             // field goes to the default, others become private. For a record the next line turns
             // the default into public, so a private record field is changed to public and a
             // private object field to the default.
             const TVisibility to = first->Visibility() == scPrivate ? scDefault : scPrivate;
             ChangeVisibilityOf(type, {first->Name()}, to == scDefault && Type(type)->Kind() == ckRecord ? scPublic : to);
           }},
          {"default sort", [&] { DefaultSort(type); }},
          {"reversed", [&] { Rearrange(type, Reversed); }},
          {"by name, reformatted", [&] { Rearrange(type, ByNameReformatted); }},
      };
      ++types;
      for (const auto& c : commands) {
        SCOPED_TRACE(type.toStdString() + ": " + c.Name);
        // Each command starts from the untouched unit, so the comparison with it further down
        // tells whether this one command changed anything.
        LinkText(unit, path);
        // A sort asks before it rearranges a type with compiler directives.
        if (const auto* t = dynamic_cast<const TClassItem*>(Type(type)); t && t->ContainsDirectives() && *c.Name != 'v')
          Answerer().Answer(QStringLiteral("contains compiler directives"), mrOk);
        const QStringList before = Fields(type);
        QString refusal;
        // Refusing is an accepted outcome here, so both kinds of exception are turned into a text
        // instead of failing the test. The text then decides which of the two sets of checks
        // applies.
        try {
          c.Command();
        } catch (const EKvToolsException& E) {
          refusal = E.Message();
        } catch (const EAbort&) {
          refusal = QStringLiteral("(aborted)");
        }
        if (!refusal.isEmpty()) {
          // A command that refuses must not have edited anything, so the lines have to equal the
          // unit as it was linked.
          EXPECT_EQ(Lines(), unit) << refusal.toStdString();
          continue;
        }
        EXPECT_EQ(Fields(type), before);
        // Unchanged text has been compiled already when the unit was chosen, so it is not compiled
        // again and not counted in compiled.
        if (Lines() == unit) continue;
        const TFpcResult r = FpcCompile(Lines(), name, {}, args);
        EXPECT_TRUE(r.Compiled) << r.Output.toStdString();
        ++compiled;
      }
    }
  }
  // Both must be above zero: at least one type was found, and at least one command changed a unit
  // and had the result compiled. A machine with Free Pascal but without these sources fails here
  // instead of passing with nothing checked.
  EXPECT_GT(types, 0);
  EXPECT_GT(compiled, 0);
}

}  // namespace member_layout
}  // namespace kyx::test
