// Code item bookmarks: captured from a parse of "history/bookmarks.pas", the source edited and
// parsed again, then located in the new tree.
#include "HistoryTestSupport.h"

namespace kyx::test {
namespace {

using TFinder = std::function<TCodeItem*(TModuleItem*)>;
using TEdit = std::function<void(QStringList&)>;

// One row of the table in AnItemIsFoundAgainAfterEditingAndReparsing. Capture picks the item from
// the tree parsed before the edit, and Expected picks from the tree parsed afterwards the item the
// bookmark must lead to. Both take the module as a parameter because each parse gives its own
// tree. LineShift is checked just for rows whose Expected returns an item.
struct TBookmarkCase {
  const char* Name;
  TFinder Capture;
  TEdit Edit;
  TFinder Expected;  // returns nil when the bookmark must not be found
  int LineShift;     // how far the found item's line moved
};

class BookmarkTest : public HistoryTest {};

// Puts Count copies of Filler directly above the first line equal to Text. The whole line is
// compared, indentation included. Each insert goes to the same index and pushes Text down by one,
// so with Count 10 a Text at index 5 ends at 15. A failed ASSERT_GE leaves this helper alone, not
// the calling edit.
void InsertAbove(QStringList& Lines, const QString& Text, int Count, const QString& Filler = QStringLiteral("  // moved")) {
  const int at = static_cast<int>(Lines.indexOf(Text));
  ASSERT_GE(at, 0) << Text.toStdString();
  for (int i = 0; i < Count; ++i) Lines.insert(at, Filler);
}

// Overwrites the first line equal to Old and keeps the number of lines, so a rename made this way
// leaves the other items at their lines.
void ReplaceLine(QStringList& Lines, const QString& Old, const QString& New) {
  const int at = static_cast<int>(Lines.indexOf(Old));
  ASSERT_GE(at, 0) << Old.toStdString();
  Lines[at] = New;
}

TEST_F(BookmarkTest, AnItemIsFoundAgainAfterEditingAndReparsing) {
  const QString draw = QStringLiteral("    procedure Draw;");
  const QString intOverload = QStringLiteral("    procedure DoIt(Value: Integer); overload;");
  const QString shapeClass = QStringLiteral("  TShape = class");
  const TBookmarkCase cases[] = {
      {"method moved ten lines down", [](TModuleItem* M) { return FindMember(M, "TShape", ckMethod, "Draw"); },
       [&](QStringList& L) { InsertAbove(L, shapeClass, 10); },
       [](TModuleItem* M) { return FindMember(M, "TShape", ckMethod, "Draw"); }, 10},
      {"second overload after the first was deleted and re-added above it",
       [](TModuleItem* M) { return FindMember(M, "TShape", ckMethod, "DoIt", "string"); },
       [&](QStringList& L) {
         // Removing the Integer overload lifts the string overload by one line, putting it back
         // directly above lowers it by one, and the two comment lines lower it by two more: -1 + 1
         // + 2 = 2, the shift of this row.
         L.removeAt(L.indexOf(intOverload));
         InsertAbove(L, QStringLiteral("    procedure DoIt(const Value: string); overload;"), 1, intOverload);
         InsertAbove(L, intOverload, 2, QStringLiteral("    // re-added"));
       },
       [](TModuleItem* M) { return FindMember(M, "TShape", ckMethod, "DoIt", "string"); }, 2},
      {"first overload among two", [](TModuleItem* M) { return FindMember(M, "TShape", ckMethod, "DoIt", "Integer"); },
       [](QStringList&) {}, [](TModuleItem* M) { return FindMember(M, "TShape", ckMethod, "DoIt", "Integer"); }, 0},
      {"renamed class: the item at the old line has the name",
       [](TModuleItem* M) { return FindMember(M, "TShape", ckMethod, "Draw"); },
       [&](QStringList& L) { ReplaceLine(L, shapeClass, QStringLiteral("  TFigure = class")); },
       [](TModuleItem* M) { return FindMember(M, "TFigure", ckMethod, "Draw"); }, 0},
      {"renamed class: the only item of that name and kind",
       [](TModuleItem* M) { return FindMember(M, "TShape", ckMethod, "Draw"); },
       [&](QStringList& L) {
         // After the rename the three inserted lines move Draw off its old line, so neither the
         // class name nor the line leads to it. What remains is that the new tree has one method
         // of that name.
         ReplaceLine(L, shapeClass, QStringLiteral("  TFigure = class"));
         InsertAbove(L, QStringLiteral("  TFigure = class"), 3);
       },
       [](TModuleItem* M) { return FindMember(M, "TFigure", ckMethod, "Draw"); }, 3},
      {"renamed class: two items of that name and kind", [](TModuleItem* M) { return FindMember(M, "TShape", ckMethod, "Draw"); },
       [&](QStringList& L) {
         ReplaceLine(L, shapeClass, QStringLiteral("  TFigure = class"));
         // The inserted line is itself a class with a method Draw, which makes the name ambiguous,
         // and it moves TFigure.Draw one line off its old place. With TShape gone, a different
         // method at the old line is no match either.
         InsertAbove(L, QStringLiteral("  TFigure = class"), 1, QStringLiteral("  TPen = class procedure Draw; end;"));
       },
       [](TModuleItem*) -> TCodeItem* { return nullptr; }, 0},
      {"renamed member: the item at the old line", [](TModuleItem* M) { return FindMember(M, "TShape", ckMethod, "Draw"); },
       [&](QStringList& L) { ReplaceLine(L, draw, QStringLiteral("    procedure Paint;")); },
       [](TModuleItem* M) { return FindMember(M, "TShape", ckMethod, "Paint"); }, 0},
      {"member gone: whatever method now stands at the old line",
       [](TModuleItem* M) { return FindMember(M, "TShape", ckMethod, "Draw"); },
       [&](QStringList& L) {
         // Draw becomes Paint and the inserted line moves it one down, so the line where Draw
         // stood now holds the declaration above it, the string overload of DoIt. TShape still
         // exists, so the bookmark takes that method, and its line number stays: shift 0.
         ReplaceLine(L, draw, QStringLiteral("    procedure Paint;"));
         InsertAbove(L, shapeClass, 1);
       },
       [](TModuleItem* M) { return FindMember(M, "TShape", ckMethod, "DoIt", "string"); }, 0},
      {"member gone and no method at the old line", [](TModuleItem* M) { return FindMember(M, "TShape", ckMethod, "Draw"); },
       [&](QStringList& L) { L.removeAt(L.indexOf(draw)); },
       [](TModuleItem*) -> TCodeItem* { return nullptr; }, 0},
      {"routine declaration", [](TModuleItem* M) { return FindItem(M, ckProcedure, "GlobalRun"); },
       [&](QStringList& L) { InsertAbove(L, shapeClass, 4); },
       [](TModuleItem* M) { return FindItem(M, ckProcedure, "GlobalRun"); }, 4},
      {"routine implementation",
       [](TModuleItem* M) {
         // The implementation has the same name and kind as the declaration and is reached through
         // its link. A missing declaration gives null, which the check after Capture reports.
         TCodeItem* decl = FindItem(M, ckProcedure, "GlobalRun");
         return decl ? decl->LinkedImplementation() : nullptr;
       },
       [&](QStringList& L) { InsertAbove(L, shapeClass, 4); },
       [](TModuleItem* M) {
         TCodeItem* decl = FindItem(M, ckProcedure, "GlobalRun");
         return decl ? decl->LinkedImplementation() : nullptr;
       },
       4},
      {"method implementation", [](TModuleItem* M) { return FindImpl(M, "TShape", "Draw"); },
       [&](QStringList& L) { InsertAbove(L, QStringLiteral("procedure TShape.Draw;"), 5, QString()); },
       [](TModuleItem* M) { return FindImpl(M, "TShape", "Draw"); }, 5},
      {"array property", [](TModuleItem* M) { return FindMember(M, "TShape", ckProperty, "Items"); },
       [&](QStringList& L) { InsertAbove(L, shapeClass, 1); },
       [](TModuleItem* M) { return FindMember(M, "TShape", ckProperty, "Items"); }, 1},
      {"nested class method", [](TModuleItem* M) { return FindMember(M, "TList", ckMethod, "Count"); },
       [](QStringList& L) { L.insert(1, QString()); }, [](TModuleItem* M) { return FindMember(M, "TList", ckMethod, "Count"); },
       1},
  };
  for (const TBookmarkCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh copy for each row, since Edit changes the list in place and the edits would
    // otherwise add up.
    QStringList lines = FixtureLines();
    TModuleItem* module = Parse(lines.join(u'\n'));
    TCodeItem* item = c.Capture(module);
    ASSERT_NE(item, nullptr);
    TKyxCodeItemBookMark bookmark;
    ASSERT_EQ(bookmark.CaptureCodeItem(item), item);
    // Kept in a local because a successful LocateCodeItem moves the bookmark's own line number,
    // and the shift is measured against the value before it.
    const int capturedLine = bookmark.LineNumber();
    EXPECT_EQ(capturedLine, item->LineNr());

    c.Edit(lines);
    module = Parse(lines.join(u'\n'));
    TCodeItem* expected = c.Expected(module);
    TCodeItem* found = bookmark.LocateCodeItem(module);
    // Compares nodes of the new tree by address, so another overload of the same name fails the
    // check.
    EXPECT_EQ(found, expected);
    if (expected) {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(bookmark.LineNumber(), capturedLine + c.LineShift) << "the bookmark's line follows the item";
      EXPECT_EQ(bookmark.LineNumber(), expected->LineNr());
    } else {
      EXPECT_EQ(bookmark.LineNumber(), capturedLine) << "a bookmark not found keeps its data";
    }
  }
}

// Nested containers are joined by a colon and the member follows after a double colon. The
// parameter part is ( ) for Draw, which has none, (Value) for DoIt, (...) for Add and GlobalRun,
// and [Index] for the array property. An implementation gets the same caption as its declaration.
TEST_F(BookmarkTest, CaptureDescribesTheItem) {
  TModuleItem* module = Parse(FixtureLines().join(u'\n'));
  struct TCaptureCase {
    const char* Name;
    TCodeItem* Item;
    QString Caption;
    QString Container;
    TCodeItemKind Kind;
    // Separates the two halves of a unit routine, which share the kind ckProcedure. Methods do not
    // need it: their implementation has the kind ckMethodImpl, and both halves give false.
    bool IsProcDeclaration;
  };
  // Asserted before the table is built, because one row follows its link to the implementation.
  // The other items are checked for null in the loop.
  TCodeItem* globalRun = FindItem(module, ckProcedure, "GlobalRun");
  ASSERT_NE(globalRun, nullptr);
  const TCaptureCase cases[] = {
      {"nested class method", FindMember(module, "TList", ckMethod, "Add"), "TOuter:TList::Add(...)", "TOuter:TList",
       ckMethod, false},
      {"nested class method implementation", FindImpl(module, "TOuter.TList", "Add"), "TOuter:TList::Add(...)",
       "TOuter:TList", ckMethodImpl, false},
      {"method without parameters", FindMember(module, "TShape", ckMethod, "Draw"), "TShape::Draw( )", "TShape", ckMethod,
       false},
      {"overload", FindMember(module, "TShape", ckMethod, "DoIt", "string"), "TShape::DoIt(Value)", "TShape", ckMethod,
       false},
      {"array property", FindMember(module, "TShape", ckProperty, "Items"), "TShape::Items[Index]", "TShape", ckProperty,
       false},
      {"field", FindMember(module, "TShape", ckField, "FItems"), "TShape::FItems", "TShape", ckField, false},
      {"class", FindItem(module, ckClass, "TShape"), "TShape", "", ckClass, false},
      {"routine declaration", globalRun, "GlobalRun(...)", "", ckProcedure, true},
      {"routine implementation", globalRun->LinkedImplementation(), "GlobalRun(...)", "", ckProcedure, false},
  };
  for (const TCaptureCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_NE(c.Item, nullptr);
    TKyxCodeItemBookMark bookmark;
    ASSERT_NE(bookmark.CaptureCodeItem(c.Item), nullptr);
    EXPECT_EQ(bookmark.Caption(), c.Caption);
    EXPECT_EQ(bookmark.Container(), c.Container);
    EXPECT_EQ(bookmark.Kind(), c.Kind);
    EXPECT_EQ(bookmark.IsProcDeclaration(), c.IsProcDeclaration);
    EXPECT_EQ(bookmark.Language(), lanPascal);
  }
}

// Both overloads of DoIt name their one parameter Value, so a caption such as DoIt(Value) does not
// tell them apart. The signature has to.
TEST_F(BookmarkTest, SignaturesTellOverloadsApart) {
  TModuleItem* module = Parse(FixtureLines().join(u'\n'));
  TKyxCodeItemBookMark first;
  TKyxCodeItemBookMark second;
  first.CaptureCodeItem(FindMember(module, "TShape", ckMethod, "DoIt", "Integer"));
  second.CaptureCodeItem(FindMember(module, "TShape", ckMethod, "DoIt", "string"));
  EXPECT_FALSE(first.ParamSignature().isEmpty());
  EXPECT_NE(first.ParamSignature(), second.ParamSignature());
}

// A module is no item a bookmark can hold: the capture returns null and leaves the name set before
// as it was. A null item is handled differently and throws.
TEST_F(BookmarkTest, AnItemThatCannotBeBookmarkedCapturesNothing) {
  TModuleItem* module = Parse(FixtureLines().join(u'\n'));
  TKyxCodeItemBookMark bookmark;
  bookmark.SetName(QStringLiteral("kept"));
  EXPECT_EQ(bookmark.CaptureCodeItem(module), nullptr);
  EXPECT_EQ(bookmark.Name(), QStringLiteral("kept"));
  EXPECT_EQ(bookmark.Kind(), ckNone);
  EXPECT_THROW(bookmark.CaptureCodeItem(nullptr), Exception);
}

// A bookmark made by hand, as one read from a file.
void SetBookmark(TKyxCodeItemBookMark& Bookmark, const QString& Name, TCodeItemKind Kind, const QString& Container) {
  // No parameter signature is set, so a search with such a bookmark rests on container, name and
  // kind.
  Bookmark.SetName(Name);
  Bookmark.SetKind(Kind);
  Bookmark.SetContainer(Container);
  Bookmark.SetLineNumber(0);  // the unit's line: no item
}

// TOwner has a procedure Destroy ahead of its destructor Destroy. The leading ~ makes the search
// pass over the first and take the destructor, while the plain name stops at the procedure.
TEST_F(BookmarkTest, ATildeBookmarkFindsDestructorsOnly) {
  TModuleItem* module = Parse(FixtureLines().join(u'\n'));
  TKyxCodeItemBookMark bookmark;
  SetBookmark(bookmark, QStringLiteral("~Destroy"), ckMethod, QStringLiteral("TOwner"));
  TCodeItem* found = bookmark.LocateCodeItem(module);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(static_cast<TProcItem*>(found)->MethodKind(), mkDestructor);
  EXPECT_TRUE(static_cast<TProcItem*>(found)->Parameters().isEmpty());

  // Without "~" the first of the two is found.
  TKyxCodeItemBookMark plain;
  SetBookmark(plain, QStringLiteral("Destroy"), ckMethod, QStringLiteral("TOwner"));
  TCodeItem* first = plain.LocateCodeItem(module);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(static_cast<TProcItem*>(first)->MethodKind(), mkProcedure);

  // A constructor is no destructor.
  TKyxCodeItemBookMark none;
  SetBookmark(none, QStringLiteral("~Create"), ckMethod, QStringLiteral("TShape"));
  EXPECT_EQ(none.LocateCodeItem(module), nullptr);
}

// The search returns the implementation node, and the bookmark must still say ckMethodImpl
// afterwards. A kind overwritten with the declaration's would change what the next search asks
// for.
TEST_F(BookmarkTest, AMethodImplementationBookmarkGivesTheImplementationOfAFoundDeclaration) {
  TModuleItem* module = Parse(FixtureLines().join(u'\n'));
  TKyxCodeItemBookMark bookmark;
  SetBookmark(bookmark, QStringLiteral("Draw"), ckMethodImpl, QStringLiteral("TShape"));
  TCodeItem* found = bookmark.LocateCodeItem(module);
  EXPECT_EQ(found, FindImpl(module, "TShape", "Draw"));
  EXPECT_EQ(bookmark.Kind(), ckMethodImpl);
}

// Unlike CaptureCodeItem, which throws on null, CreateEditResultBookmark answers a null item with
// a null bookmark. TopLine is -1 since a file name and an item give no scroll position.
TEST_F(BookmarkTest, EditResultBookmark) {
  TModuleItem* module = Parse(FixtureLines().join(u'\n'));
  EXPECT_EQ(CreateEditResultBookmark(QStringLiteral("bookmarks.pas"), nullptr), nullptr);
  TCodeItem* draw = FindMember(module, "TShape", ckMethod, "Draw");
  std::unique_ptr<TKyxHistoryItem> bookmark = CreateEditResultBookmark(QStringLiteral("bookmarks.pas"), draw);
  ASSERT_NE(bookmark, nullptr);
  EXPECT_EQ(bookmark->FileName(), QStringLiteral("bookmarks.pas"));
  EXPECT_EQ(bookmark->Caption(), QStringLiteral("TShape::Draw( )"));
  EXPECT_EQ(bookmark->LineNumber(), draw->LineNr());
  EXPECT_TRUE(bookmark->Valid());
  EXPECT_EQ(bookmark->TopLine(), -1);
}

// A line of -1 stands for no position, while the column starts at 0, so the line is the value that
// tells whether a position was captured.
TEST_F(BookmarkTest, CaptureDataStartsWithoutAPosition) {
  const TCurrentItemCaptureData data = InitCurrentItemCaptureData(QStringLiteral("a.pas"), nullptr);
  EXPECT_EQ(data.ModuleName, QStringLiteral("a.pas"));
  EXPECT_EQ(data.CodeItem, nullptr);
  EXPECT_EQ(data.LineNumber, -1);
  EXPECT_EQ(data.Column, 0);
}

}  // namespace
}  // namespace kyx::test
