/*
 * Covers the in-memory routines of ClassEx: lists held by interface, the object guard,
 * indentation, trimming, duplicates and joining. Most list tests fill a list, change it in place
 * and compare its whole contents, so lines that should stay as they were are checked along with
 * the changed ones. Indentation is measured in columns, with tabs expanded to the given tab width.
 * The guard tests log destructor calls to see when objects are freed and in which order.
 */
#include "World/ClassEx.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace kyx {
namespace {

QStringList Lines(const TStrings& S) {
  return S.ToStringList();
}


// --- lists by interface ---------------------------------------------------------------

TEST(ClassExStringList, CreateAndForward) {
  std::shared_ptr<IStringList> empty = std::make_shared<TIStringList>();
  EXPECT_EQ(empty->Count(), 0);
  // An empty list has no last line to read or replace, so both calls throw instead of returning an
  // empty string or adding a line.
  EXPECT_THROW(empty->GetLast(), EStringListError);
  EXPECT_THROW(empty->SetLast(QStringLiteral("x")), EStringListError);

  std::shared_ptr<IStringList> l = std::make_shared<TIStringList>(QStringLiteral("one\r\ntwo\nKey=Val"));
  EXPECT_EQ(l->Count(), 3);
  EXPECT_EQ(l->Last(), "Key=Val");
  l->SetLast(QStringLiteral("Key=Other"));
  // Names are matched without regard to case here: "key" finds the line "Key=Other".
  EXPECT_EQ(l->Values(QStringLiteral("key")), "Other");
  EXPECT_EQ(l->Names(2), "Key");
  // The result is the index of the new line, 3 because three lines were there before.
  EXPECT_EQ(l->AddFmt(QStringLiteral("%s-%d"), {QStringLiteral("n"), 5}), 3);
  EXPECT_EQ(l->Strings(3), "n-5");
  EXPECT_TRUE(l->Contains(QStringLiteral("TWO")));  // case-insensitive by default
  EXPECT_FALSE(l->Contains(QStringLiteral("three")));
  l->SetCaseSensitive(true);
  EXPECT_FALSE(l->Contains(QStringLiteral("TWO")));
  EXPECT_EQ(l->List()->Count(), l->Count());  // the inner list itself
  l->List()->Add(QStringLiteral("via list"));
  EXPECT_EQ(l->Last(), "via list");
  // Sorting moves the lines, so the index that Find gives is checked by reading the line back, not
  // against a fixed number.
  l->SetSorted(true);
  int index = -1;
  EXPECT_TRUE(l->Find(QStringLiteral("one"), index));
  EXPECT_EQ(l->Strings(index), "one");
}

TEST(ClassExStringList, EmptyLines) {
  TIStringList l;
  l.GetList()->SetStringList({"", " ", "a  ", "", "b\t", "\t", ""});
  TIStringList copy;
  // Taken before any trimming, so that both routines start from the same seven lines.
  // TrimEmptyLines drops blank lines at the two ends and keeps the one in the middle;
  // RemoveEmptyLines drops that one too.
  copy.SetText(l.GetText());

  l.TrimEmptyLines();
  EXPECT_EQ(Lines(*l.GetList()), (QStringList{"a  ", "", "b\t"}));
  l.TrimRight();
  EXPECT_EQ(Lines(*l.GetList()), (QStringList{"a", "", "b"}));
  copy.RemoveEmptyLines();
  EXPECT_EQ(Lines(*copy.GetList()), (QStringList{"a  ", "b\t"}));
}

TEST(ClassExList, ForwardsAndNeverFrees) {
  // The items are local variables: a list that tried to free them on Delete or Clear would corrupt
  // memory.
  int a = 1, b = 2;
  std::shared_ptr<IList> l = std::make_shared<TIList>();
  EXPECT_EQ(l->Add(&a), 0);
  l->Insert(0, &b);
  EXPECT_EQ(l->Count(), 2);
  EXPECT_EQ(l->Items(0), &b);
  EXPECT_EQ(l->IndexOf(&a), 1);
  l->SetItems(1, &b);
  EXPECT_EQ(l->Items(1), &b);
  // Growing the list fills the new places with nullptr.
  l->SetCount(3);
  EXPECT_EQ(l->Items(2), nullptr);
  l->Delete(0);
  EXPECT_EQ(l->List()->Count(), 2);
  l->Clear();
  EXPECT_EQ(l->Count(), 0);
}

// Records its destruction.
class TTracked : public TObject {
public:
  TTracked(std::vector<int>& Log, int Id) : FLog(Log), FId(Id) {}
  ~TTracked() override { FLog.push_back(FId); }

private:
  // Held by reference, so the log must outlive the objects. The tests declare it before the guard
  // for that reason.
  std::vector<int>& FLog;
  int FId;
};

TEST(ClassExObjectGuard, FreesLastFirst) {
  std::vector<int> log;
  {
    auto guard = CreateObjectGuard();
    // AddObject gives back the pointer in the type it was passed, so no cast is needed to keep a
    // TTracked.
    TTracked* first = guard->AddObject(new TTracked(log, 1));
    ASSERT_NE(first, nullptr);
    guard->AddObject(static_cast<TObject*>(new TTracked(log, 2)));
    auto other = guard;  // a second reference keeps everything alive
    guard->AddObject(new TTracked(log, 3));
    // Drops one of two references; the objects live on until "other" goes out of scope at the end
    // of the block.
    guard.reset();
    EXPECT_TRUE(log.empty());
  }
  EXPECT_EQ(log, (std::vector<int>{3, 2, 1}));
}

TEST(ClassExObjectGuard, FreesOnException) {
  std::vector<int> log;
  auto work = [&] {
    auto guard = CreateObjectGuard();
    for (int i = 1; i <= 3; ++i) guard->AddObject(new TTracked(log, i));
    // Unwinding destroys the local guard, which frees the three objects in the same last-first
    // order as a normal exit.
    throw std::runtime_error("left early");
  };
  EXPECT_THROW(work(), std::runtime_error);
  EXPECT_EQ(log, (std::vector<int>{3, 2, 1}));
}

// An interface implementation that is no TObject.
class TPlainGuard : public IObjectGuard {
public:
  TObject* AddObject(TObject* Obj) override { return Obj; }
};

TEST(ClassEx, GetImplementingObject) {
  auto l = std::make_shared<TIStringList>();
  std::shared_ptr<IStringList> intf = l;
  // The object behind the interface is found at run time. An empty pointer gives nullptr, and so
  // does an implementation that doesn't derive from TObject, such as TPlainGuard.
  EXPECT_EQ(GetImplementingObject(intf), static_cast<TObject*>(l.get()));
  std::shared_ptr<IObjectGuard> guard = CreateObjectGuard();
  EXPECT_NE(dynamic_cast<TObjectGuard*>(GetImplementingObject(guard)), nullptr);
  EXPECT_EQ(GetImplementingObject(std::shared_ptr<IList>()), nullptr);
  EXPECT_EQ(GetImplementingObject(std::shared_ptr<IObjectGuard>(std::make_shared<TPlainGuard>())), nullptr);
}

// --- indentation ----------------------------------------------------------------------

TEST(ClassExIndent, IndentStrings) {
  TStringList l;
  l.SetStringList({"a", "", "b"});
  // Empty lines get no blanks, so indenting creates no trailing whitespace.
  IndentStrings(l, 2);
  EXPECT_EQ(Lines(l), (QStringList{"  a", "", "  b"}));

  l.SetStringList({"a", "b", "c", "d"});
  IndentStrings(l, 1, 2, 1);
  EXPECT_EQ(Lines(l), (QStringList{"a", " b", " c", "d"}));
  IndentStrings(l, 2, 100, 1);  // the range is clamped to the list
  EXPECT_EQ(Lines(l), (QStringList{"a", " b", "  c", " d"}));
  IndentStrings(l, 0);
  EXPECT_EQ(Lines(l), (QStringList{"a", " b", "  c", " d"}));
  // A negative width throws before any line is changed, as the comparison below confirms.
  EXPECT_THROW(IndentStrings(l, -1), EAbort);
  EXPECT_EQ(Lines(l), (QStringList{"a", " b", "  c", " d"}));
}

TEST(ClassExIndent, UnIndentStrings) {
  TStringList l;
  l.SetStringList({"\tx", "  y", "z", "      w", "   ", ""});
  // At most four columns go from each line: the tab counts as four, "  y" has just two to lose,
  // and the six before w leave two. The line of three blanks becomes empty.
  UnIndentStrings(l, 4, 4);
  EXPECT_EQ(Lines(l), (QStringList{"x", "y", "z", "  w", "", ""}));

  l.SetStringList({"\t\tx", " \ty", "\tz"});
  UnIndentStrings(l, 0, 1, 2, 4);
  // Tabs are expanded before the cut; the line outside the range stays as it was.
  EXPECT_EQ(Lines(l), (QStringList{"      x", "  y", "\tz"}));
  EXPECT_THROW(UnIndentStrings(l, -4, 4), EAbort);
}

TEST(ClassExIndent, IndentLevels) {
  struct Case {
    QStringList Lines;
    int TabWidth;
    int Level;
  };
  // The level is the smallest indentation among lines that aren't blank. In the first row 4 and 2
  // count while the empty line and the three blanks don't, giving 2. With no such line the level
  // is 0.
  const Case cases[] = {
      {{"    a", "", "  b", "   "}, 4, 2},
      {{"", "  ", "\t"}, 4, 0},
      {{}, 4, 0},
      {{"\tx", "      y"}, 4, 4},
      {{"\tx", "      y"}, 1, 1},  // tab width 1: each lead character counts one column
      {{" \tx", "      y"}, 8, 6},
      {{"x", "  y"}, 4, 0},
  };
  for (const Case& c : cases) {
    TStringList l;
  l.SetStringList(c.Lines);
    EXPECT_EQ(GetIndentLevel(l, c.TabWidth), c.Level) << c.Lines.join(u'|').toStdString();
    EXPECT_EQ(GetTextIndentLevel(c.Lines.join(QStringLiteral("\r\n")), c.TabWidth), c.Level);
  }
  TStringList l;
  l.SetStringList({"x", "    a", "  b", "c"});
  EXPECT_EQ(GetIndentLevel(l, 1, 2, 4), 2);
  EXPECT_EQ(GetIndentLevel(l, 1, 1, 4), 4);
}

TEST(ClassExIndent, MaxUnindent) {
  TStringList l;
  l.SetStringList({"    a", "", "      b", "\tc"});
  // The common indentation is 4, since the tab before c counts as four columns. Taking it off
  // every line keeps the two extra columns of b.
  MaxUnindentStrings(l, 4);
  EXPECT_EQ(Lines(l), (QStringList{"a", "", "  b", "c"}));
  EXPECT_EQ(MaxUnindentText(QStringLiteral("  x\r\n    y\r\n"), 4), "x\r\n  y\r\n");
  EXPECT_EQ(MaxUnindentText(QString(), 4), QString());
}

TEST(ClassExIndent, OptimalFill) {
  // Six columns at tab width 4 become one tab and two blanks. Without tabs, a blank and a tab
  // reach column 4 and become four blanks.
  EXPECT_EQ(OptimalFillString(QStringLiteral("      x"), 4, true), "\t  x");
  EXPECT_EQ(OptimalFillString(QStringLiteral(" \tx"), 4, false), "    x");
  TStringList l;
  l.SetStringList({"\t  a", "b", "      c"});
  OptimalFillStrings(l, 4, false);
  EXPECT_EQ(Lines(l), (QStringList{"      a", "b", "      c"}));
  OptimalFillStrings(l, 4, true);
  EXPECT_EQ(Lines(l), (QStringList{"\t  a", "b", "\t  c"}));
}

// --- trimming and list routines -------------------------------------------------------

TEST(ClassExLines, Trimming) {
  TStringList l;
  l.SetStringList({"", " ", "a", "", "b", "\t"});
  TrimEmptyLines(l);
  EXPECT_EQ(Lines(l), (QStringList{"a", "", "b"}));
  l.SetStringList({" ", "\t"});
  TrimEmptyLines(l);
  EXPECT_EQ(l.Count(), 0);

  l.SetStringList({"  a  ", "b\t", " ", "c"});
  TrimRightStrings(l);
  EXPECT_EQ(Lines(l), (QStringList{"  a", "b", "", "c"}));

  TObject tag;
  l.SetStringList({"  a  ", "", " \t", "b"});
  // Two blank lines above "b" are removed, so its index falls from 3 to 1 and its object must move
  // with it.
  l.SetObjects(3, &tag);
  TrimAndRemoveEmptyLines(l);
  EXPECT_EQ(Lines(l), (QStringList{"a", "b"}));
  EXPECT_EQ(l.Objects(1), &tag);  // objects stay with their lines
}

TEST(ClassExLines, RemoveDuplicates) {
  TStringList l;
  l.SetStringList({"A", "b", "a", "B", "\u00c4", "\u00e4", "c"});
  // Case is ignored, for letters outside ASCII too, and the first spelling stays: "A" is kept and
  // the later "a" goes.
  RemoveDuplicates(l);
  EXPECT_EQ(Lines(l), (QStringList{"A", "b", "\u00c4", "c"}));

  int x = 0, y = 0, z = 0;
  TList p;
  for (void* v : {static_cast<void*>(&x), static_cast<void*>(&y), static_cast<void*>(&x), static_cast<void*>(&z),
                  static_cast<void*>(&y), static_cast<void*>(nullptr), static_cast<void*>(nullptr)})
    p.Add(v);
  // The first of each pointer stays, in the old order; nullptr is treated as a value like the
  // others, so one remains.
  RemoveDuplicates(p);
  ASSERT_EQ(p.Count(), 4);
  EXPECT_EQ(p.Get(0), &x);
  EXPECT_EQ(p.Get(1), &y);
  EXPECT_EQ(p.Get(2), &z);
  EXPECT_EQ(p.Get(3), nullptr);
}

TEST(ClassExLines, CopyAssignAndJoin) {
  int x = 0, y = 0;
  TList src, dst;
  src.Add(&x);
  src.Add(&y);
  dst.Add(&y);
  CopyAssignList(src, dst);
  ASSERT_EQ(dst.Count(), 2);
  EXPECT_EQ(dst.Get(0), &x);
  EXPECT_EQ(dst.Get(1), &y);
  // Clearing the target before reading the source would empty the list here.
  CopyAssignList(src, src);  // onto itself: unchanged
  EXPECT_EQ(src.Count(), 2);

  TStringList l;
  l.SetStringList({" a ", "b", " c"});
  // With true, blanks around each item are trimmed before joining; with false they stay. The
  // separator stands between items, not after the last.
  EXPECT_EQ(StringsToDelimitedText(l, QStringLiteral(", "), true), "a, b, c");
  EXPECT_EQ(StringsToDelimitedText(l, QStringLiteral(";"), false), " a ;b; c");
  EXPECT_EQ(StringsToDelimitedText(TStringList(), QStringLiteral(";"), false), "");
}

}  // namespace
}  // namespace kyx
