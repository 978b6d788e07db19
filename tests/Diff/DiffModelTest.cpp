// The structured difference model: parts, part lists, bookmarks, the analyzer in both modes and
// the module code cleaner. Whole-module analyses of fixture pairs are checked as golden dumps
// (tests/data/diff, run through kyx-corpus diffdump); these tests cover the rest.
#include "Diff/DiffAnalyzers.h"
#include "Diff/DiffModel.h"
#include "Diff/ModuleCodeCleaners.h"

#include "Engine/ClassItems.h"
#include "Engine/CodePreferences.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "Parser/DelphiExplorers.h"
#include "Parser/ParserStartup.h"
#include "World/Kyx.Messaging.h"
#include "support/TestStrings.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>
#include <ostream>

namespace kyx::test {

namespace {

// Bit k of the result stands for the kind whose ordinal is k, so a set of the ordinals 6, 7 and 8
// gives 0x1C0. Only ordinals 0 to 31 are probed; a kind numbered higher would silently drop out of
// the mask.
uint32_t MaskOf(TCodeItems Kinds) {
  uint32_t mask = 0;
  for (int k = 0; k < 32; ++k)
    if (Kinds.Contains(static_cast<TCodeItemKind>(k))) mask |= uint32_t(1) << k;
  return mask;
}

QStringList Lines(const TStrings& Strings) { return Strings.ToStringList(); }

// Several tests edit this text with exact-string replace calls and count its lines, members and
// module children. A changed spelling turns a replace into a no-op, and a new member, body line or
// trailing routine shifts the expected counts and positions. FName and Draw occur in both classes
// on purpose, so lookups must be scoped to one class.
const char* const ShapesUnit = R"(unit Shapes;

interface

type
  TProc = procedure(A: Integer);

  TShape = class
  private
    FName: string;
    FItems: array of Integer;
  public
    { The area. }
    function Area: Double;
    procedure Draw(Canvas: TObject); overload;
    procedure Draw(Canvas: TObject; X: Integer); overload;
    property Name: string read FName write FName;
    property Items[Index: Integer]: Integer read GetItem; default;
    type
      TKind = (kOne, kTwo);
      TInner = class
        FValue: Integer;
      end;
  end;

  TOther = class
    FName: string;
    procedure Draw(Canvas: TObject);
  end;

procedure Free(const S: string); overload;
procedure Free(N: Integer); overload;

implementation

function TShape.Area: Double;
begin
  Result := 0;
end;

procedure TShape.Draw(Canvas: TObject);
begin
end;

procedure TShape.Draw(Canvas: TObject; X: Integer);
begin
end;

procedure TOther.Draw(Canvas: TObject);
begin
end;

procedure Free(const S: string);
begin
  Writeln(S);
end;

procedure Free(N: Integer);
begin
end;

end.
)";

}  // namespace

// Gives each test a running parser and a fresh analyzer. Tests either compare two texts through
// Analyze, or call Parse to get a module whose items they can search and bookmark.
class DiffModelTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The language mode is stored before the parser is initialized and the analyzer is made last,
    // so both start with the mode already in place.
    DelphiLanguageMode.store(dlmDelphi12Win32);
    InitializeParser();
    Analyzer = std::make_unique<TDiffAnalyzer>();
  }
  void TearDown() override {
    // The analyzer and the explorer go before the parser is finalized, the reverse of the order of
    // creation, so that nothing built on the parser outlives it.
    Analyzer.reset();
    Explorer.reset();
    FinalizeParser();
    FreePreferences();
  }

  // May be called repeatedly in one test, as both source texts are replaced and the analysis is
  // run again. Fetch the parts anew after each call instead of keeping pointers from the run
  // before.
  void Analyze(const QString& Left, const QString& Right) {
    Analyzer->LeftSource().SetText(Left);
    Analyzer->RightSource().SetText(Right);
    Analyzer->Analyze();
  }

  // The module stays tied to Explorer, and the next call replaces that explorer. A test that needs
  // two modules at once has to release the first explorer beforehand and put it back later.
  TModuleItem* Parse(const QString& Code) {
    Explorer = TDelphiModuleExplorer::Create();
    Explorer->Refresh(Code);
    return Explorer->Module();
  }

  // The first item below Item (depth first) of that kind and name.
  static TCodeItem* FindItem(TCodeItem* Item, TCodeItemKind Kind, const QString& Name) {
    // The item itself is tested before its children, so an outer match wins over a nested one.
    // Names are compared with case here, unlike in the status of a part. Searching the whole
    // module for FName ends at the one in TShape; the one in TOther needs a search that starts at
    // TOther.
    if (Item->Kind() == Kind && Item->Name() == Name) return Item;
    for (int i = 0; i < Item->ChildCount(); ++i)
      if (TCodeItem* found = FindItem(Item->Children(i), Kind, Name)) return found;
    return nullptr;
  }

  // Looks for the whole caption. A pair with different names is captioned "A | B" and is not found
  // under either name alone, and a nested class needs its dotted name, such as "TShape.TInner".
  TDiffClass* ClassPart(const QString& Caption) const {
    for (int i = 0; i < Analyzer->ClassCount(); ++i)
      if (Analyzer->Classes(i)->Caption() == Caption) return Analyzer->Classes(i);
    return nullptr;
  }

  // Occurrence picks among overloads, which share a caption, counting from 0. It is decremented
  // only when the caption matches, because && stops earlier otherwise: with "Draw" and 1, the
  // first Draw lowers it to 0 and the second is returned. Too few matches give null.
  static TDiffPart* Member(const TDiffClass* Part, const QString& Caption, int Occurrence = 0) {
    for (int i = 0; i < Part->Members().Count(); ++i)
      if (Part->Members().Parts(i)->Caption() == Caption && Occurrence-- == 0) return Part->Members().Parts(i);
    return nullptr;
  }

  std::unique_ptr<TDiffAnalyzer> Analyzer;
  // Null until a test calls Parse; the analyzer does not use it.
  std::unique_ptr<TDelphiModuleExplorer> Explorer;
};

// --- kinds, statuses, captions -------------------------------------------------------------

TEST(DiffKindSets, MasksAreTheDocumentedBits) {
  // These masks pin the ordinals of the kinds, so inserting or reordering a kind fails here. The
  // class kinds are bits 18 to 24 and the delegate kinds bits 6 to 8. The paired member mask
  // contains the delegate bits but no class bit, which is why a nested class becomes a class part
  // and not a member.
  EXPECT_EQ(MaskOf(DiffClassKinds), 0x01FC0000u);
  EXPECT_EQ(MaskOf(DiffDelegateKinds), 0x000001C0u);
  EXPECT_EQ(MaskOf(DiffPairedMemberKinds), 0x3A0051C0u);
  EXPECT_EQ(MaskOf(DiffCleanedKinds), 0x01FC0040u);
  // Methods are paired by the matcher in paired classes, but listed for one-sided ones.
  EXPECT_EQ(MaskOf(DiffOneSidedMemberKinds), 0x3A0051C0u | (1u << ckMethod));
  EXPECT_EQ(DiffStatusTypeInfo().NameOf(dsRightOnly), "dsRightOnly");
}

// The parts are built straight from items, without an analysis. A pair that differs only in case
// is identical and shows the left spelling, a one-sided part takes caption and kind from the side
// it has, and a part with no side at all counts as identical.
TEST_F(DiffModelTest, StatusAndCaptionFollowTheSides) {
  auto a = TCodeItem::NewItem<TClassItem>();
  a->SetName(QStringLiteral("TAlpha"));
  auto b = TCodeItem::NewItem<TClassItem>();
  b->SetName(QStringLiteral("TBeta"));
  auto c = TCodeItem::NewItem<TClassItem>();
  c->SetName(QStringLiteral("TALPHA"));
  struct TCase {
    TCodeItem* Left;
    TCodeItem* Right;
    TDiffStatus Status;
    QString Caption;
    TCodeItemKind Kind;
  } cases[] = {
      {a.get(), b.get(), dsChanged, "TAlpha | TBeta", ckClass},
      {a.get(), c.get(), dsIdentical, "TAlpha", ckClass},  // names compare without case
      {a.get(), nullptr, dsLeftOnly, "TAlpha", ckClass},
      {nullptr, b.get(), dsRightOnly, "TBeta", ckClass},
      {nullptr, nullptr, dsIdentical, "", ckNone},
  };
  for (const TCase& t : cases) {
    const auto part = TDiffPart::Make<TDiffClass>(t.Left, t.Right);
    EXPECT_EQ(part->Status(), t.Status) << t.Caption.toStdString();
    EXPECT_EQ(part->Caption(), t.Caption);
    EXPECT_EQ(part->Kind(), t.Kind);
  }
}

TEST_F(DiffModelTest, IdentityComparesVisibilityOneLinerAndDocumentation) {
  auto make = [](const QString& Name) {
    auto item = TCodeItem::NewItem<TClassItem>();
    item->SetName(Name);
    item->SetVisibility(scPublic);
    return item;
  };
  auto left = make(QStringLiteral("TA"));
  auto right = make(QStringLiteral("TA"));
  EXPECT_EQ(TDiffPart::Make<TDiffClass>(left.get(), right.get())->Status(), dsIdentical);
  // From here on one property is changed at a time and made equal again before the next, so that
  // each status can be traced to that property alone.
  right->SetVisibility(scPrivate);
  EXPECT_EQ(TDiffPart::Make<TDiffClass>(left.get(), right.get())->Status(), dsChanged);
  right->SetVisibility(scPublic);
  left->SetOneLiner(QStringLiteral("The Thing"));
  right->SetOneLiner(QStringLiteral("the thing"));
  EXPECT_EQ(TDiffPart::Make<TDiffClass>(left.get(), right.get())->Status(), dsIdentical);
  right->SetOneLiner(QStringLiteral("other"));
  EXPECT_EQ(TDiffPart::Make<TDiffClass>(left.get(), right.get())->Status(), dsChanged);
  right->SetOneLiner(QStringLiteral("The Thing"));
  // Documentation on one side only compares with an empty list.
  left->Documentation().Add(QStringLiteral("// about"));
  EXPECT_EQ(TDiffPart::Make<TDiffClass>(left.get(), right.get())->Status(), dsChanged);
  // Blanks before the comment are ignored but blanks inside it count: this line differs from "//
  // about" by the two extra blanks after the slashes, while the indented "   // about" below is
  // equal.
  right->Documentation().Add(QStringLiteral("   //   about"));
  EXPECT_EQ(TDiffPart::Make<TDiffClass>(left.get(), right.get())->Status(), dsChanged);
  // Without the clear the list would hold two lines against one on the left, and the final
  // comparison would fail for that reason.
  right->Documentation().Clear();
  right->Documentation().Add(QStringLiteral("   // about"));
  EXPECT_EQ(TDiffPart::Make<TDiffClass>(left.get(), right.get())->Status(), dsIdentical);
}

TEST_F(DiffModelTest, PartListSortsByCaptionThenOnKindFirst) {
  auto field = TCodeItem::NewItem<TFieldItem>();
  field->SetName(QStringLiteral("alpha"));
  auto cls = TCodeItem::NewItem<TClassItem>();
  cls->SetName(QStringLiteral("Beta"));
  auto other = TCodeItem::NewItem<TFieldItem>();
  other->SetName(QStringLiteral("Gamma"));
  TDiffPartList list;
  // Added in reverse order so that the list has to sort. Case must be ignored: by character code
  // the capitals would come first and give Beta, Gamma, alpha.
  list.AddPart(TDiffPart::Make<TDiffMember>(other.get(), nullptr));
  list.AddPart(TDiffPart::Make<TDiffMember>(cls.get(), nullptr));
  list.AddPart(TDiffPart::Make<TDiffMember>(field.get(), nullptr));
  const auto captions = [&list] {
    QStringList out;
    for (int i = 0; i < list.Count(); ++i) out << list.Parts(i)->Caption();
    return out;
  };
  EXPECT_EQ(captions(), (QStringList{"alpha", "Beta", "Gamma"}));
  // The switch also reorders parts that are already in the list. Within one kind the caption still
  // decides, so alpha stays ahead of Gamma.
  list.SetSortOnKind(true);
  EXPECT_EQ(captions(), (QStringList{"Beta", "alpha", "Gamma"}));  // ckClass before ckField
  list.SetSortOnKind(false);
  EXPECT_EQ(captions(), (QStringList{"alpha", "Beta", "Gamma"}));
}

// --- writing the sides -----------------------------------------------------------------------

TEST_F(DiffModelTest, SidesAreWrittenWithDeclarationDocumentationAndImplementation) {
  // The replaced statement occurs once, in the body of TShape.Area. Its declaration is equal on
  // both sides, so the changed status below shows that a method's implementation takes part in the
  // comparison.
  Analyze(ShapesUnit, QString(ShapesUnit).replace("Result := 0;", "Result := 1;"));
  TDiffClass* shape = ClassPart("TShape");
  ASSERT_NE(shape, nullptr);
  TDiffPart* area = Member(shape, "Area");
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->Status(), dsChanged);
  // Set only after the status has been checked, since a one-liner on one side is a difference of
  // its own. It still shows up in the output because the item is read at the time of writing.
  area->Left()->SetOneLiner(QStringLiteral("short"));
  TStringList left;
  area->WriteLeft(left);
  EXPECT_EQ(Lines(left), (QStringList{"visibility: public", area->Left()->GetDeclaration(), "//OneLiner: short",
                                      "{ Documentation:", "{ The area. }", "}", "{ implementation }",
                                      "function TShape.Area: Double;", "begin", "  Result := 0;", "end;"}));
  // A routine writes its implementation under a plain "implementation" line.
  ASSERT_EQ(Analyzer->ProcCount(), 2);
  // Both routine parts are named Free, so the test does not rely on their order and picks the one
  // whose parameters contain a capital S. The other overload has only "N: Integer". The cast needs
  // the right side to be present, which holds because both texts declare both routines.
  const int withS = static_cast<TProcItem*>(Analyzer->Procs(0)->Right())->Parameters().contains("S") ? 0 : 1;
  TStringList proc;
  Analyzer->Procs(withS)->WriteRight(proc);
  ASSERT_GE(proc.Count(), 4);
  EXPECT_EQ(proc.Get(2), "implementation");
  EXPECT_EQ(proc.Get(3), "procedure Free(const S: string);");
  // A missing side writes nothing.
  Analyze(ShapesUnit, "unit Shapes; interface implementation end.");
  TStringList none;
  ClassPart("TShape")->WriteRight(none);
  Analyzer->Procs(0)->WriteRight(none);
  EXPECT_EQ(none.Count(), 0);
}

// --- structured analysis ---------------------------------------------------------------------

TEST_F(DiffModelTest, ClassesMembersAndNestedTypesArePaired) {
  Analyze(ShapesUnit, ShapesUnit);
  QStringList captions;
  for (int i = 0; i < Analyzer->ClassCount(); ++i) captions << Analyzer->Classes(i)->Caption();
  // Captions come out sorted, and the nested class stands in this list as a part of its own under
  // its dotted name.
  EXPECT_EQ(captions, (QStringList{"TOther", "TShape", "TShape.TInner"}));
  TDiffClass* shape = ClassPart("TShape");
  // Fields, properties, the nested enumeration, and both overloads of Draw.
  QStringList members;
  for (int i = 0; i < shape->Members().Count(); ++i) members << shape->Members().Parts(i)->Caption();
  // The eight members leave out TInner, which is a class part. The two overloads of Draw remain
  // separate entries with the same caption.
  EXPECT_EQ(members, (QStringList{"Area", "Draw", "Draw", "FItems", "FName", "Items", "Name", "TKind"}));
  EXPECT_NE(dynamic_cast<TDiffMethod*>(Member(shape, "Draw")), nullptr);
  EXPECT_NE(dynamic_cast<TDiffMember*>(Member(shape, "TKind")), nullptr);
  EXPECT_EQ(dynamic_cast<TDiffMethod*>(Member(shape, "TKind")), nullptr);
  ASSERT_EQ(Analyzer->DelegateCount(), 1);
  EXPECT_EQ(Analyzer->Delegates(0)->Caption(), "TProc");
  for (int i = 0; i < Analyzer->ClassCount(); ++i) {
    EXPECT_EQ(Analyzer->Classes(i)->Status(), dsIdentical);
    for (int m = 0; m < Analyzer->Classes(i)->Members().Count(); ++m)
      EXPECT_EQ(Analyzer->Classes(i)->Members().Parts(m)->Status(), dsIdentical);
  }
  EXPECT_TRUE(Analyzer->RestIdentical());
  // Level 2 is the value without parse problems, the same one that Clear restores; an error on one
  // side is enough to bring it to 0.
  EXPECT_EQ(Analyzer->MessageLevel(), 2);
  // Mode 0 belongs to the comparison of whole modules; AnalyzeEntities leaves it at 1.
  EXPECT_EQ(Analyzer->Mode(), 0);
}

TEST_F(DiffModelTest, OneSidedClassListsEveryMemberWithMethods) {
  // The class and the heading of its method body are renamed together, so that the body still
  // belongs to the class. The two names do not match, which gives two one-sided parts and not a
  // single "TOther | TOther2".
  Analyze(ShapesUnit, QString(ShapesUnit).replace("TOther = class", "TOther2 = class").replace("TOther.Draw", "TOther2.Draw"));
  TDiffClass* left = ClassPart("TOther");
  TDiffClass* right = ClassPart("TOther2");
  ASSERT_TRUE(left && right);
  EXPECT_EQ(left->Status(), dsLeftOnly);
  EXPECT_EQ(right->Status(), dsRightOnly);
  ASSERT_EQ(left->Members().Count(), 2);
  EXPECT_EQ(Member(left, "Draw")->Status(), dsLeftOnly);
  EXPECT_EQ(Member(right, "FName")->Status(), dsRightOnly);
  // The method of the one-sided class carries its implementation.
  const auto* draw = dynamic_cast<TDiffMethod*>(Member(right, "Draw"));
  ASSERT_NE(draw, nullptr);
  // The three lines are the heading, begin and end.
  EXPECT_EQ(draw->RightImpl().Count(), 3);
  EXPECT_FALSE(Analyzer->RestIdentical());
}

TEST_F(DiffModelTest, RestIgnoresTrailingBlanksAndCaseButNotOtherText) {
  // The unit has no types or routines, so its whole text is the rest that is compared.
  const QString left = "unit U;\ninterface\nuses Classes;\nimplementation\nend.\n";
  Analyze(left, "UNIT U;   \ninterface\nUSES classes;\t\nimplementation\nend.\n");
  EXPECT_TRUE(Analyzer->RestIdentical());
  Analyze(left, "unit U;\ninterface\nuses  Classes;\nimplementation\nend.\n");
  EXPECT_FALSE(Analyzer->RestIdentical());
  // Blanks at the end of a line are ignored, but an additional empty line at the end of the text
  // is a difference.
  Analyze(left, "unit U;\ninterface\nuses Classes;\nimplementation\nend.\n\n");
  EXPECT_FALSE(Analyzer->RestIdentical());
}

TEST_F(DiffModelTest, DocumentationIsTheUnindentedCommentBlockAbove) {
  Analyze("unit U;\ninterface\ntype\n    // first\n      // second\n    TA = class\n  end;\nimplementation\nend.\n",
          "unit U;\ninterface\ntype\n  TA = class\n  end;\nimplementation\nend.\n");
  TDiffClass* part = ClassPart("TA");
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(part->Left()->HasDocumentation());
  // The four blanks in front of the first line are taken off both lines, so the second, indented
  // by six, keeps two.
  EXPECT_EQ(Lines(part->Left()->Documentation()), (QStringList{"// first", "  // second"}));
  EXPECT_FALSE(part->Right()->HasDocumentation());
  EXPECT_EQ(part->Status(), dsChanged);
}

TEST_F(DiffModelTest, ParseProblemsBecomeMessageLines) {
  // The property has no name after read and stands on the fifth line of the text, which matches
  // the number in the message: lines are reported counting from 1.
  const QString broken = "unit B;\ninterface\ntype\n  TBad = class\n    property Count: Integer read ;\n  end;\nimplementation\nend.\n";
  Analyze(broken, "unit B;\ninterface\nimplementation\nend.\n");
  const QStringList left = Lines(Analyzer->LeftMessages());
  EXPECT_TRUE(left.contains("Error in declaration of entity TBad.Count in line 5")) << left.join('\n').toStdString();
  EXPECT_TRUE(std::any_of(left.begin(), left.end(), [](const QString& L) { return L.startsWith("Error : "); }));
  EXPECT_EQ(Analyzer->RightMessages().Count(), 0);
  EXPECT_EQ(Analyzer->MessageLevel(), 0);
  // Clear empties the source texts as well as the results, so they must be set again before
  // another analysis.
  Analyzer->Clear();
  EXPECT_EQ(Analyzer->MessageLevel(), 2);
  EXPECT_EQ(Analyzer->ClassCount(), 0);
  EXPECT_EQ(Analyzer->LeftSource().Count(), 0);
}

TEST_F(DiffModelTest, OverloadsThatCannotBeToldApartReportToBothSides) {
  // On the right both overloads get parameter lists that neither overload on the left has, in the
  // declarations and in the bodies. With two candidates per side and no equal pair, the matcher
  // cannot choose. TOther.Draw is untouched because its declaration lacks the overload directive.
  Analyze(ShapesUnit, QString(ShapesUnit)
                          .replace("procedure Draw(Canvas: TObject); overload;", "procedure Draw(A: Integer); overload;")
                          .replace("procedure Draw(Canvas: TObject; X: Integer); overload;", "procedure Draw(B: string); overload;")
                          .replace("procedure TShape.Draw(Canvas: TObject);", "procedure TShape.Draw(A: Integer);")
                          .replace("procedure TShape.Draw(Canvas: TObject; X: Integer);", "procedure TShape.Draw(B: string);"));
  const QStringList left = Lines(Analyzer->LeftMessages());
  EXPECT_TRUE(left.contains("Cannot unambiguously match overloaded methods TShape.Draw")) << left.join('\n').toStdString();
  // Whole lists are compared, which works because neither text adds parse messages of its own.
  EXPECT_EQ(left, Lines(Analyzer->RightMessages()));
  // Match messages do not change the level.
  EXPECT_EQ(Analyzer->MessageLevel(), 2);
}

// --- bookmarks -------------------------------------------------------------------------------

TEST_F(DiffModelTest, BookmarksNameResolveAndCompareEntities) {
  TModuleItem* module = Parse(ShapesUnit);
  TCodeItem* shape = FindItem(module, ckClass, "TShape");
  ASSERT_NE(shape, nullptr);
  TCodeItem* drawX = nullptr;
  // FindItem would stop at the first Draw, so the longer overload is recognized by its parameter
  // X. The cast passes over children that are not routines.
  for (int i = 0; i < shape->ChildCount(); ++i)
    if (auto* m = dynamic_cast<TProcItem*>(shape->Children(i)); m && m->Name() == "Draw" && m->Parameters().contains("X"))
      drawX = m;
  ASSERT_NE(drawX, nullptr);
  // A display name puts the enclosing types in front, separated by dots, and adds the parameters
  // of routines and indexed properties. That is what separates the overloads of Draw and of Free.
  struct TCase {
    TCodeItem* Item;
    QString DisplayName;
  } cases[] = {
      {drawX, "TShape.Draw(Canvas: TObject; X: Integer)"},
      {FindItem(shape, ckProperty, "Items"), "TShape.Items[Index: Integer]"},
      {FindItem(shape, ckProperty, "Name"), "TShape.Name"},
      {FindItem(shape, ckClass, "TInner"), "TShape.TInner"},
      {FindItem(module, ckField, "FValue"), "TShape.TInner.FValue"},
      {shape, "TShape"},
      {module->Children(module->ChildCount() - 2), "Free(const S: string)"},
  };
  for (const TCase& t : cases) {
    ASSERT_NE(t.Item, nullptr) << t.DisplayName.toStdString();
    const TDiffBookMark mark(t.Item);
    EXPECT_EQ(mark.DisplayName(), t.DisplayName);
    // Resolved again in a fresh parse of the same text.
    TDelphiModuleExplorer* keep = Explorer.release();
    // Parse replaces the explorer, so the first one was released above: the items in the table and
    // the module used after the loop still belong to it. Putting it back frees the second parse.
    TModuleItem* again = Parse(ShapesUnit);
    TCodeItem* found = mark.Find(again);
    ASSERT_NE(found, nullptr) << t.DisplayName.toStdString();
    // The two parses have different item objects, so the match is checked by name and not by
    // pointer.
    EXPECT_EQ(TDiffBookMark(found).DisplayName(), t.DisplayName);
    Explorer.reset(keep);
  }
  // The routine declared in the interface is found, not its implementation.
  const TDiffBookMark free(FindItem(module, ckProcedure, "Free"));
  EXPECT_EQ(free.Find(module), FindItem(module, ckProcedure, "Free"));
  TDiffBookMark copy;
  EXPECT_EQ(copy.Kind(), ckNone);
  // An empty bookmark has no kind to share, so it does not match even another empty one.
  EXPECT_FALSE(copy.SameKind(TDiffBookMark()));
  copy.Assign(TDiffBookMark(drawX));
  EXPECT_EQ(copy.DisplayName(), "TShape.Draw(Canvas: TObject; X: Integer)");
  EXPECT_TRUE(copy.SameKind(TDiffBookMark(FindItem(shape, ckMethod, "Area"))));
  EXPECT_FALSE(copy.SameKind(TDiffBookMark(FindItem(shape, ckProperty, "Name"))));
  // A null module is simply not found by Find, whereas FindType throws for it.
  EXPECT_EQ(copy.Find(nullptr), nullptr);
  EXPECT_EQ(copy.FindType(module, "TShape.TInner"), FindItem(module, ckClass, "TInner"));
  // FindType wants the full dotted path; the bare name of a nested type finds nothing.
  EXPECT_EQ(copy.FindType(module, "TInner"), nullptr);
  EXPECT_THROW(copy.FindType(nullptr, "TShape"), Exception);
  copy.Clear();
  EXPECT_EQ(copy.DisplayName(), "");
}

TEST_F(DiffModelTest, BookmarkTypeLookupPassesOverVariantRecords) {
  TModuleItem* module =
      Parse("unit U;\ninterface\ntype\n  TR = record\n    case Integer of\n      0: (A: Integer);\n  end;\nimplementation\nend.\n");
  // The record is in the module but has a variant part, so the lookup gives null. An empty
  // bookmark will do, as the module and the name are both passed in.
  EXPECT_EQ(TDiffBookMark().FindType(module, "TR"), nullptr);
}

// --- entity analysis -------------------------------------------------------------------------

class DiffEntityTest : public DiffModelTest {
protected:
  void SetUp() override {
    DiffModelTest::SetUp();
    // Error dialogs are collected as text so that tests can check them. The handler captures this
    // fixture and must therefore be unsubscribed before the fixture goes away.
    FSubscription = TErrorDialogMessage::Subscribe([this](TObject*, TMessageBase& M) {
      Reported << static_cast<TErrorDialogMessage&>(M).MessageText();
    });
  }
  void TearDown() override {
    TErrorDialogMessage::Unsubscribe(FSubscription, true);
    DiffModelTest::TearDown();
  }

  // Analyses the entities that the two items of the shapes unit's parse stand for.
  void AnalyzeEntities(TCodeItem* Left, TCodeItem* Right, const QString& RightText = ShapesUnit) {
    // The bookmarks are made from items of the explorer's parse and resolved by the analyzer in
    // its own texts. RightText may therefore change or omit the entity that the right item stands
    // for.
    const TDiffBookMark left(Left);
    const TDiffBookMark right(Right);
    Analyzer->LeftSource().SetText(QString(ShapesUnit));
    Analyzer->RightSource().SetText(RightText);
    Analyzer->AnalyzeEntities(left, right);
  }

  // Grows over all calls within a test; clear it before checking a later call on its own.
  QStringList Reported;

private:
  int FSubscription = 0;
};

TEST_F(DiffEntityTest, DifferentKindsAreReportedAndMakeNothing) {
  TModuleItem* module = Parse(ShapesUnit);
  AnalyzeEntities(FindItem(module, ckMethod, "Area"), FindItem(module, ckProperty, "Name"));
  EXPECT_EQ(Reported, QStringList{"Cannot compare different items"});
  EXPECT_EQ(Analyzer->ClassCount() + Analyzer->ProcCount(), 0);
  // The mode changes to 1 even when the comparison is refused, while the parts and the texts stay
  // empty and the rest counts as identical.
  EXPECT_EQ(Analyzer->Mode(), 1);
  EXPECT_TRUE(Analyzer->RestIdentical());
  EXPECT_EQ(Analyzer->LeftText().Count(), 0);
}

TEST_F(DiffEntityTest, MembersOfDifferentClassesMakeOneClassPartWithOneMember) {
  TModuleItem* module = Parse(ShapesUnit);
  AnalyzeEntities(FindItem(FindItem(module, ckClass, "TShape"), ckField, "FName"),
                  FindItem(FindItem(module, ckClass, "TOther"), ckField, "FName"));
  EXPECT_TRUE(Reported.isEmpty()) << Reported.join('\n').toStdString();
  ASSERT_EQ(Analyzer->ClassCount(), 1);
  EXPECT_EQ(Analyzer->Classes(0)->Caption(), "TShape | TOther");
  ASSERT_EQ(Analyzer->Classes(0)->Members().Count(), 1);
  EXPECT_EQ(Analyzer->Classes(0)->Members().Parts(0)->Caption(), "FName");
  EXPECT_EQ(Analyzer->Classes(0)->Members().Parts(0)->Status(), dsChanged);  // private against public
  // The compare kind tells what was compared: 1 for classes, 2 for members and 3 for routines.
  EXPECT_EQ(Analyzer->CompareKind(), 2);
}

TEST_F(DiffEntityTest, ClassesAndRoutinesAreCompared) {
  TModuleItem* module = Parse(ShapesUnit);
  AnalyzeEntities(FindItem(module, ckClass, "TShape"), FindItem(module, ckClass, "TShape"));
  ASSERT_EQ(Analyzer->ClassCount(), 1);
  EXPECT_EQ(Analyzer->CompareKind(), 1);
  EXPECT_EQ(Analyzer->Classes(0)->Members().Count(), 8);
  // Methods of the class carry their implementations also in entity mode.
  const auto* area = dynamic_cast<TDiffMethod*>(Member(Analyzer->Classes(0), "Area"));
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->LeftImpl().Count(), 4);

  TCodeItem* free = FindItem(module, ckProcedure, "Free");
  // The first Free in the module is the one taking a string, and the replaced call is in its body.
  // Its declaration is the same on both sides, so the changed status comes from the
  // implementation.
  AnalyzeEntities(free, free, QString(ShapesUnit).replace("Writeln(S);", "Writeln(S + S);"));
  ASSERT_EQ(Analyzer->ProcCount(), 1);
  EXPECT_EQ(Analyzer->Procs(0)->Status(), dsChanged);
  EXPECT_EQ(Analyzer->CompareKind(), 3);
  EXPECT_TRUE(Reported.isEmpty());
}

TEST_F(DiffEntityTest, EntitiesOutsideClassesMembersAndRoutinesCannotBeCompared) {
  TModuleItem* module = Parse(ShapesUnit);
  // The test accepts the nested enumeration under either kind, since all it needs is an item that
  // is neither a class, a member nor a routine.
  TCodeItem* kind = FindItem(module, ckUnhandledType, "TKind");
  if (!kind) kind = FindItem(module, ckEnum, "TKind");
  ASSERT_NE(kind, nullptr);
  AnalyzeEntities(kind, kind);
  // Both bookmarks have the same kind, so the check for different items passes and this other
  // message is given.
  EXPECT_EQ(Reported, QStringList{"Unable to compare these items"});
  EXPECT_EQ(Analyzer->ClassCount(), 0);
  // An entity missing on one side makes nothing and reports nothing.
  Reported.clear();
  AnalyzeEntities(FindItem(module, ckClass, "TShape"), FindItem(module, ckClass, "TShape"),
                  "unit Shapes; interface implementation end.");
  EXPECT_EQ(Analyzer->ClassCount(), 0);
  EXPECT_TRUE(Reported.isEmpty());
}

// --- implementation lines, cleaner, separators ----------------------------------------------

TEST_F(DiffModelTest, ImplementationLinesAreClampedToTheText) {
  TStringList text;
  text.SetStringList({"a", "b", "c", "d"});
  auto item = TCodeItem::NewItem<TFieldItem>();
  struct TCase {
    int Line;
    int End;
    QStringList Expected;
  } cases[] = {
      {1, 2, {"b", "c"}},
      {2, 100, {"c", "d"}},  // a routine left open at the end of the text
      {9, 12, {}},
      {-1, 3, {}},
  };
  for (const TCase& t : cases) {
    // Line numbers count from 0 and the end line is included: 1 to 2 copies "b" and "c". An end
    // past the text is cut to the last line, while a start past the text or below 0 copies
    // nothing.
    item->SetLineNr(t.Line);
    item->SetEndLine(t.End);
    TStringList out;
    // The old line is missing from every expected result, which shows that the copy replaces the
    // contents of the list and does not append to them.
    out.Add(QStringLiteral("old"));
    TDiffImplLines::CopyItemLines(text, item.get(), out);
    EXPECT_EQ(Lines(out), t.Expected) << t.Line << ".." << t.End;
  }
}

TEST(ModuleCodeCleaner, MarksRemoveKeepAndPurge) {
  // Item lines (prolog, declaration, end); the marks set before; the call; the lines left.
  struct TCase {
    const char* Name;
    int Prolog, Line, End;
    QList<int> PreMarks;
    bool Keep;
    bool FromStart;
    QStringList Left;
  } cases[] = {
      {"removed with the blank line after", 1, 2, 3, {}, false, true, {"0", "5 x", "6"}},
      {"from the declaration line", 1, 2, 3, {}, false, false, {"0", "1 doc", "5 x", "6"}},
      {"lines marked 1 stay", 1, 2, 3, {0, 0, 1, 0, 0, 0, 0}, false, true, {"0", "2 decl", "5 x", "6"}},
      {"a marked blank line stays", 1, 2, 3, {0, 0, 0, 0, 1, 0, 0}, false, true, {"0", "   ", "5 x", "6"}},
      {"the line after is not blank", -1, 1, 2, {}, false, true, {"0", "3 end", "   ", "5 x", "6"}},
      {"keep overrides a removal", 1, 2, 3, {-1, -1, -1, -1, -1, -1, -1}, true, true, {"1 doc", "2 decl", "3 end", "   "}},
      {"end beyond the text", 5, 5, 40, {}, false, true, {"0", "1 doc", "2 decl", "3 end", "   "}},
      {"no line", -1, -1, 3, {}, false, true, {"0", "1 doc", "2 decl", "3 end", "   ", "5 x", "6"}},
  };
  for (const TCase& t : cases) {
    TStringList text;
    text.SetStringList({"0", "1 doc", "2 decl", "3 end", "   ", "5 x", "6"});
    // Marks are attached to existing lines, so the text has to be filled first. A mark of 1
    // protects a line from removal and -1 has it dropped by Purge, even outside the item.
    for (int i = 0; i < t.PreMarks.size(); ++i) SetLineMark(text, i, t.PreMarks[i]);
    auto item = TCodeItem::NewItem<TFieldItem>();
    item->SetLineNr(t.Line);
    item->SetPrologLine(t.Prolog);
    item->SetEndLine(t.End);
    TModuleCodeCleaner cleaner(text);
    EXPECT_TRUE(cleaner.RemoveBlankAfter());
    if (t.Keep)
      cleaner.KeepItem(item.get(), t.FromStart);
    else
      cleaner.RemoveItem(item.get(), t.FromStart);
    cleaner.Purge();
    EXPECT_EQ(Lines(text), t.Left) << t.Name;
  }
}

TEST(SeparatorComments, ThreeLineSeparatorsAreRemoved) {
  struct TCase {
    QStringList Text;
    QStringList Left;
  } cases[] = {
      {{"a", "{", "**** x", "}", "b"}, {"a", "b"}},
      {{"{", "****", "}"}, {}},
      {{"{", "== x", "}"}, {"{", "== x", "}"}},
      {{"{", "****", "} tail", "{ ", "*****", "}"}, {}},
      {{"", "****", "}"}, {"", "****", "}"}},
      {{"{", " ****", "}"}, {"{", " ****", "}"}},
      {{"}", "****"}, {"}", "****"}},
  };
  for (const TCase& t : cases) {
    TStringList text;
    text.SetStringList(t.Text);
    // A separator is three lines in a row that begin with an opening brace, four asterisks and a
    // closing brace. Text after these is allowed and goes too, as with "} tail", but a blank
    // before the asterisks keeps the block. Adjacent separators are all removed, and a text
    // shorter than three lines is left as it is.
    RemoveSeparatorComments(text);
    EXPECT_EQ(Lines(text), t.Left) << t.Text.join('|').toStdString();
  }
}

}  // namespace kyx::test
