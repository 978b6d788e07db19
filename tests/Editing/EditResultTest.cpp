// The edit result: write-once parts, shifting with the batch's edits, members located by line.
#include "EditingTestSupport.h"

#include "Editing/EditResults.h"
#include "World/IntLists32.h"

#include <gtest/gtest.h>

#include <vector>

namespace kyx::test {
namespace {

// Copies the stored line numbers into a vector, which gtest can compare with a table row and print
// on failure. These are the lines as shifted so far, whether or not an item was found at them.
std::vector<int> MemberLines(const TEditResult& R) {
  std::vector<int> lines;
  for (int i = 0; i < R.MemberLines()->Count(); ++i) lines.push_back(R.MemberLines()->Values(i));
  return lines;
}

// An object that reports its destruction.
class TTracked : public TObject {
public:
  // The counter is borrowed, so it must outlive the object; the destructor adds one to it.
  explicit TTracked(int* ACount) : FCount(ACount) {}
  ~TTracked() override { ++*FCount; }

private:
  int* FCount;
};

TEST(EditResultTest, ANewResultIsEmpty) {
  TEditResult r(nullptr);
  EXPECT_TRUE(r.Mask().IsEmpty());
  EXPECT_EQ(r.ContentsLine(), -1);
  EXPECT_EQ(r.EditorColumn(), -1);
  EXPECT_EQ(r.EditorTopLine(), -1);
  EXPECT_EQ(r.EditorFocusLine(), -1);
  EXPECT_FALSE(r.ForceNavigateCentered());
  EXPECT_EQ(r.GetFirstMemberLine(), -1);
  EXPECT_EQ(r.MemberCount(), 0);
  EXPECT_EQ(r.ContentsItem(), nullptr);
  EXPECT_EQ(r.Bookmark(), nullptr);
}

// A part's bit in the mask is what blocks a second write: 10 stays when 20 follows. Clear releases
// the bits, after which the same calls take effect.
TEST(EditResultTest, ContentsAndEditorLinesAreWriteOnceUntilCleared) {
  TEditResult r(nullptr);
  r.SetContentsLine(10);
  r.SetContentsLine(20);
  EXPECT_EQ(r.ContentsLine(), 10);
  r.SetEditorLines(1, 2, 3);
  r.SetEditorLines(4, 5, 6);
  EXPECT_EQ(r.EditorTopLine(), 1);
  EXPECT_EQ(r.EditorFocusLine(), 2);
  EXPECT_EQ(r.EditorColumn(), 3);
  // Top line, focus line and column share the one bit rsEditorLine, so they are taken and refused
  // together.
  EXPECT_TRUE(r.Mask() == (TResultMask{rsContents, rsEditorLine}));
  r.Clear();
  r.SetContentsLine(20);
  r.SetEditorLines(4, 5, 6);
  EXPECT_EQ(r.ContentsLine(), 20);
  EXPECT_EQ(r.EditorTopLine(), 4);
}

// SelectModule claims the contents part without giving it a line, so a later SetContentsLine is
// refused just as after an earlier SetContentsLine. The order of the two calls therefore matters.
TEST(EditResultTest, SelectModuleAndClearMembersOnlySetFlags) {
  TEditResult r(nullptr);
  r.SelectModule();
  EXPECT_TRUE(r.Mask() == (TResultMask{rsContents, rsSelectModule}));
  EXPECT_EQ(r.ContentsLine(), -1);
  r.SetContentsLine(7);  // the module selection already took the contents part
  EXPECT_EQ(r.ContentsLine(), -1);
  TEditResult m(nullptr);
  m.ClearMembers();
  EXPECT_TRUE(m.Mask() == (TResultMask{rsMembers, rsClearMembers}));
  EXPECT_EQ(m.MemberCount(), 0);
}

// An edit at Pos moves the stored lines at or after Pos by Count and leaves those before it.
// Inserting 2 at 5 keeps member 4 and turns member 5 into 7. Deleting 3 at 5 turns 5 into 2, which
// lies before the deleted range: the count is simply subtracted, even for a line that was itself
// deleted.
TEST(EditResultTest, LinesShiftWithTheBatchsEditsWithoutClamping) {
  struct TCase {
    const char* Name;
    bool Insert;
    int Pos;
    int Count;
    std::vector<int> Members;
    int Contents;
    int Top;
    int Focus;
  };
  // Stored before each case: members 4 and 5, contents line 6, editor lines 5 (top) and 9.
  const TCase cases[] = {
      {"insert 2 at 5", true, 5, 2, {4, 7}, 8, 7, 11},
      {"insert at 0", true, 0, 1, {5, 6}, 7, 6, 10},
      {"insert below all", true, 10, 3, {4, 5}, 6, 5, 9},
      {"delete 3 at 5", false, 5, 3, {4, 2}, 3, 2, 6},
      {"delete 1 at 4", false, 4, 1, {3, 4}, 5, 4, 8},
      {"delete below all", false, 10, 2, {4, 5}, 6, 5, 9},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TEditResult r(nullptr);
    r.AddMember(4);
    r.AddMember(5);
    r.SetContentsLine(6);
    // The column, 12, differs from all the lines, and it must come through each row unchanged,
    // since line edits do not concern it.
    r.SetEditorLines(5, 9, 12);
    if (c.Insert)
      r.LinesInserted(c.Pos, c.Count);
    else
      r.LinesDeleted(c.Pos, c.Count);
    EXPECT_EQ(MemberLines(r), c.Members);
    EXPECT_EQ(r.ContentsLine(), c.Contents);
    EXPECT_EQ(r.EditorTopLine(), c.Top);
    EXPECT_EQ(r.EditorFocusLine(), c.Focus);
    EXPECT_EQ(r.EditorColumn(), 12);
  }
}

// Clear drops the contents part, so the insertion must leave its line at -1, while the editor line
// goes from 8 to 13 and then, with 20 taken off, to -7.
TEST(EditResultTest, PartsOutsideTheMaskAreNotShifted) {
  TEditResult r(nullptr);
  r.SetContentsLine(6);
  r.Clear();
  r.SetEditorLines(8, 8, 0);
  r.LinesInserted(0, 5);
  EXPECT_EQ(r.ContentsLine(), -1);
  EXPECT_EQ(r.EditorTopLine(), 13);
  r.LinesDeleted(0, 20);
  EXPECT_EQ(r.EditorTopLine(), -7);  // no clamping
}

TEST(EditResultTest, TheBookmarkIsOwned) {
  int freed = 0;
  {
    TEditResult r(nullptr);
    r.SetBookmark(std::make_unique<TTracked>(&freed));
    TObject* first = r.Bookmark();
    // For a moment two unique_ptrs hold the same object. The count staying at 0 shows that neither
    // the setter nor its argument destroyed it.
    r.SetBookmark(std::unique_ptr<TObject>(first));  // already held: kept
    EXPECT_EQ(freed, 0);
    EXPECT_EQ(r.Bookmark(), first);
    r.SetBookmark(std::make_unique<TTracked>(&freed));
    EXPECT_EQ(freed, 1);
    r.Clear();
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(r.Bookmark(), nullptr);
    // Left in place when the scope ends, so the third destruction comes from the result's own
    // destructor.
    r.SetBookmark(std::make_unique<TTracked>(&freed));
  }
  EXPECT_EQ(freed, 3);
}

class EditResultModuleTest : public DelphiExplorerTest {
protected:
  // Rejoins the fixture's lines with a plain line feed before parsing, so the line numbers used in
  // the tests are indexes into that list.
  TModuleItem* ParseFixture(const QString& Path) { return Parse(ReadFixture(Path).Lines.join(u'\n')); }
};

TEST_F(EditResultModuleTest, MembersAreLocatedByLineInTheCurrentModule) {
  TModuleItem* module = ParseFixture(u"channel/members.pas"_qs);
  TEditResult r(module);
  // Adding one line twice gives two entries, and both resolve to the same item; duplicates are not
  // merged.
  r.AddMember(12);
  r.AddMember(12);
  EXPECT_EQ(r.GetFirstMemberLine(), 12);
  ASSERT_EQ(r.MemberCount(), 2);
  EXPECT_EQ(r.Members(0), r.Members(1));
  EXPECT_EQ(r.Members(0)->Name(), u"Count"_qs);
  // A line without an item is skipped.
  r.AddMember(1);
  EXPECT_EQ(r.MemberCount(), 2);
}

TEST_F(EditResultModuleTest, OnGetModuleSuppliesTheNewestParse) {
  TModuleItem* first = ParseFixture(u"channel/members.pas"_qs);
  // The first parse's explorer moves into a local that lasts to the end of the test, out of the
  // way of the second Parse, because r was built on the first module.
  auto firstExplorer = std::move(Explorer);
  TEditResult r(first);
  r.AddMember(12);
  ASSERT_EQ(r.MemberCount(), 1);
  EXPECT_EQ(r.Members(0)->Name(), u"Count"_qs);
  // The re-parse moved the member one line down.
  QStringList lines = ReadFixture(u"channel/members.pas"_qs).Lines;
  // Inserting at index 12 pushes the member from 12 to 13, the same shift that LinesInserted(12,
  // 1) applies to the stored line below.
  lines.insert(12, u"    // moved"_qs);
  TModuleItem* second = Parse(lines.join(u'\n'));
  r.OnGetModule = [second] { return second; };
  EXPECT_EQ(r.Module(), second);
  // The shift must come before LocateMembers: with 12 still stored, the search in the new module
  // would look at the inserted comment line instead of the member at 13.
  r.LinesInserted(12, 1);
  r.LocateMembers();
  ASSERT_EQ(r.MemberCount(), 1);
  EXPECT_EQ(r.Members(0)->Name(), u"Count"_qs);
  // Both parses have a member named Count, so only the parent module proves that the item was
  // looked up again.
  EXPECT_EQ(r.Members(0)->GetParentModule(), second);
}

TEST_F(EditResultModuleTest, ContentsItemNeedsTheContentsPart) {
  TModuleItem* module = ParseFixture(u"channel/members.pas"_qs);
  TEditResult r(module);
  r.SetContentsLine(5);
  ASSERT_NE(r.ContentsItem(), nullptr);
  EXPECT_EQ(r.ContentsItem()->Name(), u"TFoo"_qs);
  // Clear drops the contents part, and the item goes with it although the module still has TFoo at
  // that line.
  r.Clear();
  EXPECT_EQ(r.ContentsItem(), nullptr);
}

}  // namespace
}  // namespace kyx::test
