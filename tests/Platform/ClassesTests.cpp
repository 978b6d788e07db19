/*
 * Pins down the string list, pointer list and object list: how text is split and joined, how
 * sorting and duplicates interact, when change events fire and who frees stored objects. Most
 * tests build a small list, apply one operation after another and compare the whole contents, so
 * later expectations depend on the state left by earlier steps. Ownership is checked through
 * counters that destructors raise. Sorting is checked with inconsistent, stateful and equal-valued
 * comparisons.
 */
#include "Platform/Rtl/Classes.h"

#include <gtest/gtest.h>

#include <set>

using namespace kyx;

namespace {

// Counts its destructions so ownership can be checked.
struct Tracked : TObject {
  explicit Tracked(int* Counter) : FCounter(Counter) {}
  ~Tracked() override { ++*FCounter; }
  // Borrowed pointer: the counter must outlive the object, because the destructor writes through
  // it.
  int* FCounter;
};

QStringList Lines(const TStrings& L) { return L.ToStringList(); }

}  // namespace

TEST(StringList, TextSplitsAtEveryLineBreakKindAndJoinsWithCrLf) {
  TStringList l;
  // CR LF counts as one break, while a lone CR or LF is a break of its own, so three different
  // breaks give four lines. Text then writes CR LF after each line, the last included.
  l.SetText(u"a\r\nb\rc\nd");
  EXPECT_EQ(Lines(l), (QStringList{"a", "b", "c", "d"}));
  EXPECT_EQ(l.Text(), QStringLiteral("a\r\nb\r\nc\r\nd\r\n"));
  // The empty line between two breaks is kept, but the break at the very end only closes "y" and
  // adds no further line.
  l.SetText(u"x\r\n\r\ny\n");
  EXPECT_EQ(Lines(l), (QStringList{"x", "", "y"}));
  l.SetText(u"");
  EXPECT_EQ(l.Count(), 0);
  EXPECT_EQ(l.Text(), QString());
}

TEST(StringList, SortedWithDuplicatePolicies) {
  TStringList l;
  l.SetSorted(true);
  l.Add(QStringLiteral("b"));
  l.Add(QStringLiteral("a"));
  EXPECT_EQ(l.Add(QStringLiteral("B")), 1);  // dupIgnore returns the existing index
  EXPECT_EQ(Lines(l), (QStringList{"a", "b"}));

  l.SetDuplicates(TDuplicates::dupError);
  EXPECT_THROW(l.Add(QStringLiteral("A")), EStringListError);
  EXPECT_EQ(l.Count(), 2);

  // Accepting duplicates gives a, a, b. Looking up "A" ignores case and reports the first match,
  // 0; "ab" belongs after both a's and before b, hence 2.
  l.SetDuplicates(TDuplicates::dupAccept);
  l.Add(QStringLiteral("a"));
  EXPECT_EQ(l.Count(), 3);
  int idx = -1;
  EXPECT_TRUE(l.Find(QStringLiteral("A"), idx));
  EXPECT_EQ(idx, 0);  // the first of the equal ones
  EXPECT_FALSE(l.Find(QStringLiteral("ab"), idx));
  EXPECT_EQ(idx, 2);  // insertion point
  // Positions in a sorted list follow from the order, so inserting or overwriting at a chosen
  // index raises even though index 0 exists.
  EXPECT_THROW(l.Insert(0, QStringLiteral("z")), EStringListError);
  EXPECT_THROW(l.SetStrings(0, QStringLiteral("z")), EStringListError);
}

// AddInOrder appends in one change; a sorted list takes only strings that keep it sorted and
// free of duplicates it does not accept, and is left as it was when they do not.
TEST(StringList, AddInOrderKeepsASortedListSorted) {
  struct TCase {
    const char* Name;
    bool Sorted;
    bool CaseSensitive;
    TDuplicates Duplicates;
    QStringList Items;
    QStringList Added;
    // False means that the call must raise, with the items unchanged and no change event sent.
    bool Taken;
  };
  // The two rows that add "a" to "B" differ only in case sensitivity. By character code "B" comes
  // before "a", so the append keeps the order; without case "a" belongs before "b" and is refused.
  const TCase cases[] = {
      {"unsorted takes any order", false, false, TDuplicates::dupIgnore, {"b"}, {"c", "a", "a"}, true},
      {"after the last item", true, false, TDuplicates::dupIgnore, {"a", "b"}, {"c", "D", "e"}, true},
      {"into an empty list", true, false, TDuplicates::dupIgnore, {}, {"a", "B"}, true},
      {"before the last item", true, false, TDuplicates::dupIgnore, {"a", "c"}, {"b"}, false},
      {"out of order among themselves", true, false, TDuplicates::dupIgnore, {}, {"a", "c", "b"}, false},
      {"equal to the last item, ignoring duplicates", true, false, TDuplicates::dupIgnore, {"a"}, {"A"}, false},
      {"equal neighbours, refusing duplicates", true, false, TDuplicates::dupError, {}, {"a", "A"}, false},
      {"equal neighbours, accepting duplicates", true, false, TDuplicates::dupAccept, {"a"}, {"A", "a", "b"}, true},
      {"case decides when the list regards it", true, true, TDuplicates::dupIgnore, {"B"}, {"a"}, true},
      {"no case when the list ignores it", true, false, TDuplicates::dupIgnore, {"B"}, {"a"}, false},
  };
  for (const TCase& c : cases) {
    TStringList l;
    l.SetCaseSensitive(c.CaseSensitive);
    l.SetDuplicates(c.Duplicates);
    // The starting items go in while the list is still unsorted, so the duplicate policy does not
    // act on them.
    for (const QString& item : c.Items) l.Add(item);
    l.SetSorted(c.Sorted);
    int changes = 0;
    // Attached after the list is filled, so that it counts only what AddInOrder raises.
    l.OnChange = [&](TObject*) { ++changes; };
    std::vector<QString> added(c.Added.begin(), c.Added.end());
    if (c.Taken) {
      EXPECT_NO_THROW(l.AddInOrder(added)) << c.Name;
      EXPECT_EQ(Lines(l), c.Items + c.Added) << c.Name;
      EXPECT_EQ(changes, 1) << c.Name;
    } else {
      EXPECT_THROW(l.AddInOrder(added), EStringListError) << c.Name;
      EXPECT_EQ(Lines(l), c.Items) << c.Name;
      EXPECT_EQ(changes, 0) << c.Name;
    }
  }
}

TEST(StringList, CaseSensitivityChangesLookupAndResorts) {
  TStringList l;
  l.SetText(u"b\nB\na");
  // Without case sensitivity "B" already matches "b" at index 0; with it the search passes on to
  // index 1.
  EXPECT_EQ(l.IndexOf(QStringLiteral("B")), 0);
  l.SetCaseSensitive(true);
  EXPECT_EQ(l.IndexOf(QStringLiteral("B")), 1);
  l.SetSorted(true);
  EXPECT_EQ(Lines(l), (QStringList{"B", "a", "b"}));  // ordinal order
}

TEST(StringList, NameValueAccess) {
  TStringList l;
  l.SetText(u"Path=/usr\nMode=fast\nnovalue");
  EXPECT_EQ(l.Values(QStringLiteral("mode")), QStringLiteral("fast"));
  // A line without a separator has no name, so its name reads as empty.
  EXPECT_EQ(l.Names(2), QString());
  EXPECT_EQ(l.IndexOfName(QStringLiteral("PATH")), 0);
  // Only the first separator splits a line, so the value may contain further ones:
  // "Mode=slow=really" gives back "slow=really".
  l.SetValues(QStringLiteral("Mode"), QStringLiteral("slow=really"));
  EXPECT_EQ(l.Strings(1), QStringLiteral("Mode=slow=really"));
  EXPECT_EQ(l.ValueFromIndex(1), QStringLiteral("slow=really"));
  // An unknown name is appended as a new line, here at index 3 after the three existing ones.
  l.SetValues(QStringLiteral("New"), QStringLiteral("1"));
  EXPECT_EQ(l.Strings(3), QStringLiteral("New=1"));
  l.SetValues(QStringLiteral("path"), QString());  // empty value deletes
  EXPECT_EQ(l.IndexOfName(QStringLiteral("Path")), -1);
  l.SetNameValueSeparator(QChar(u':'));
  l.Add(QStringLiteral("k:v"));
  EXPECT_EQ(l.Values(QStringLiteral("K")), QStringLiteral("v"));
}

TEST(StringList, CommaTextRoundTripsAwkwardItems) {
  TStringList l;
  l.SetStringList({"plain", "with space", "quote\"d", "", "a,b"});
  const QString text = l.CommaText();
  // Items holding a blank, a quote or the delimiter are quoted, and inner quotes are doubled. An
  // empty item between others needs no quotes, since the two delimiters around it already show it.
  EXPECT_EQ(text, QStringLiteral("plain,\"with space\",\"quote\"\"d\",,\"a,b\""));
  TStringList back;
  back.SetCommaText(text);
  EXPECT_EQ(Lines(back), Lines(l));

  back.SetCommaText(u" one two , three,");  // blanks separate when not strict; trailing comma adds ""
  EXPECT_EQ(Lines(back), (QStringList{"one", "two", "three", ""}));
  TStringList single;
  single.Add(QString());
  // A lone empty item has no delimiter to show it, so it is written as a pair of quotes; otherwise
  // the result would look like that of a list without items.
  EXPECT_EQ(single.CommaText(), QStringLiteral("\"\""));
}

TEST(StringList, StrictDelimitedTextKeepsBlanks) {
  TStringList l;
  l.SetDelimiter(QChar(u';'));
  // In strict mode only the semicolon separates, so "a b" stays one item and "c " keeps its
  // trailing blank. Writing leaves blanks unquoted too, which makes the round trip exact.
  l.SetStrictDelimiter(true);
  l.SetDelimitedText(u"a b;c ;;d");
  EXPECT_EQ(Lines(l), (QStringList{"a b", "c ", "", "d"}));
  EXPECT_EQ(l.DelimitedText(), QStringLiteral("a b;c ;;d"));
}

TEST(StringList, DelimitedTextStopsAtNulAndNeverHangs) {
  TStringList l;
  // The length is passed explicitly so that the view reaches past the NUL; parsing itself must
  // then stop there and drop "c,d".
  l.SetCommaText(QStringView(u"a,b\0c,d", 7));
  EXPECT_EQ(Lines(l), (QStringList{"a", "b"}));
  l.SetCommaText(u"\"unterminated");
  EXPECT_EQ(Lines(l), (QStringList{"unterminated"}));
}

TEST(StringList, ChangeEventsRespectUpdateBrackets) {
  TStringList l;
  int changes = 0, changing = 0;
  l.OnChange = [&](TObject*) { ++changes; };
  l.OnChanging = [&](TObject*) { ++changing; };
  l.Add(QStringLiteral("a"));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(changing, 1);
  // Inside the bracket both additions are held back, and EndUpdate reports them as a single
  // change.
  l.BeginUpdate();
  l.Add(QStringLiteral("b"));
  l.Add(QStringLiteral("c"));
  EXPECT_EQ(changes, 1);
  l.EndUpdate();
  EXPECT_EQ(changes, 2);
  l.SetText(u"x\ny");  // one bracketed change
  EXPECT_EQ(changes, 3);
}

TEST(StringList, OwnedObjectsAreFreedOnceOnDeleteClearReplaceAndDestroy) {
  int freed = 0;
  {
    // The argument makes the list own its objects. Delete frees a's object and SetObjects frees
    // b's; moving and exchanging free nothing. The destructor frees the remaining two, which makes
    // four.
    TStringList l(true);
    l.AddObject(QStringLiteral("a"), new Tracked(&freed));
    l.AddObject(QStringLiteral("b"), new Tracked(&freed));
    l.AddObject(QStringLiteral("c"), new Tracked(&freed));
    l.Delete(0);
    EXPECT_EQ(freed, 1);
    l.SetObjects(0, new Tracked(&freed));  // replaces b's object
    EXPECT_EQ(freed, 2);
    l.Move(0, 1);
    l.Exchange(0, 1);
    EXPECT_EQ(freed, 2);
  }
  EXPECT_EQ(freed, 4);
  TStringList notOwning;
  // This object lives on the stack, so a list that does not own its objects must leave it alone
  // when cleared.
  Tracked t(&freed);
  notOwning.AddObject(QStringLiteral("t"), &t);
  notOwning.Clear();
  EXPECT_EQ(freed, 4);
}

TEST(StringList, AssignCopiesLinesAndObjectsButNotToItself) {
  int freed = 0;
  TStringList a, b;
  Tracked o(&freed);
  a.AddObject(QStringLiteral("x"), &o);
  a.Add(QStringLiteral("y"));
  b.Add(QStringLiteral("old"));
  // The old contents are replaced, and the object pointer is copied rather than the object, so
  // both lists refer to the same one.
  b.Assign(&a);
  EXPECT_EQ(Lines(b), (QStringList{"x", "y"}));
  EXPECT_EQ(b.Objects(0), &o);
  // Assigning a list to itself must not empty it first, since that would destroy the source.
  b.Assign(&b);
  EXPECT_EQ(b.Count(), 2);
  TPersistent p;
  EXPECT_THROW(b.Assign(&p), EConvertError);
}

TEST(StringList, BadIndexRaises) {
  TStringList l;
  l.Add(QStringLiteral("a"));
  EXPECT_THROW(l.Get(1), EStringListError);
  EXPECT_THROW(l.Delete(-1), EStringListError);
  // With one item, 3 lies beyond even the position just after the end.
  EXPECT_THROW(l.Insert(3, QStringLiteral("x")), EStringListError);
}

TEST(StringList, CustomSortSeesTheListAsItStands) {
  TStringList l;
  l.SetText(u"ccc\na\nbb");
  // The comparison gets indices, not strings, and reads them back through the list. Moving items
  // during the sort would make those indices point at other strings.
  l.CustomSort([](const TStringList& L, int A, int B) { return int(L.Get(A).size() - L.Get(B).size()); });
  EXPECT_EQ(Lines(l), (QStringList{"a", "bb", "ccc"}));
}

TEST(List, IndexErrorsAndMoves) {
  TList l;
  int a, b, c;
  l.Add(&a);
  l.Add(&b);
  l.Add(&c);
  // The target index applies after the item is taken out: a, b, c becomes b, c, a.
  l.Move(0, 2);
  EXPECT_EQ(l.Get(0), &b);
  EXPECT_EQ(l.Get(2), &a);
  EXPECT_THROW(l.Get(3), EListError);
  // Remove returns the index where the item stood. Growing the remaining two entries to four then
  // fills the new slots with null.
  EXPECT_EQ(l.Remove(&b), 0);
  EXPECT_EQ(l.IndexOf(&b), -1);
  l.SetCount(4);
  EXPECT_EQ(l.Get(3), nullptr);
}

TEST(ObjectList, ClearSurvivesItemsThatRemoveOthers) {
  // An item whose destructor deletes another item of the same list.
  struct Chained : TObject {
    Chained(TObjectList* L, int* Counter) : FList(L), FCounter(Counter) {}
    ~Chained() override {
      ++*FCounter;
      // The count is tested because the list may already be empty when this destructor runs.
      if (FList && FList->Count() > 0) FList->Delete(0);
    }
    TObjectList* FList;
    int* FCounter;
  };
  int freed = 0;
  TObjectList l;
  l.Add(new Chained(nullptr, &freed));
  l.Add(new Chained(nullptr, &freed));
  // Only this last item reaches back into the list, so Clear sees the list shrink while it is
  // freeing. Each of the three must still be freed exactly once.
  l.Add(new Chained(&l, &freed));
  l.Clear();
  EXPECT_EQ(freed, 3);
  EXPECT_EQ(l.Count(), 0);
}

TEST(List, SortSurvivesAComparisonThatIsNotAnOrder) {
  // A comparison that answers "less" both ways must never make the sort leave the range.
  TList l;
  std::vector<int> values(200);
  for (int i = 0; i < 200; ++i) {
    // 37 and 200 share no factor, so the values 0 to 199 each occur once in scrambled order. After
    // a proper sort the item at index i therefore equals i.
    values[i] = (i * 37) % 200;
    l.Add(&values[i]);
  }
  l.Sort([](void*, void*) { return -1; });
  EXPECT_EQ(l.Count(), 200);
  std::set<void*> seen;
  for (int i = 0; i < l.Count(); ++i) seen.insert(l.Get(i));
  EXPECT_EQ(seen.size(), 200u);  // a permutation: nothing lost or duplicated

  l.Sort([](void* a, void* b) { return *static_cast<int*>(a) - *static_cast<int*>(b); });
  for (int i = 0; i < l.Count(); ++i) EXPECT_EQ(*static_cast<int*>(l.Get(i)), i);
}

TEST(List, SortWithAComparisonObjectUsesItsOwnParameters) {
  std::vector<int> values{3, 1, 2, 1};
  TList l;
  for (int& v : values) l.Add(&v);
  const auto contents = [&] {
    std::vector<int> result;
    for (int i = 0; i < l.Count(); ++i) result.push_back(*static_cast<int*>(l.Get(i)));
    return result;
  };
  for (int direction : {1, -1}) {
    // The comparison captures the direction, so Sort has to accept callables that carry state; -1
    // reverses the sign and gives 3, 2, 1, 1.
    l.Sort([direction](void* a, void* b) { return direction * (*static_cast<int*>(a) - *static_cast<int*>(b)); });
    EXPECT_EQ(contents(), direction > 0 ? (std::vector<int>{1, 1, 2, 3}) : (std::vector<int>{3, 2, 1, 1}));
  }
  // Stable: the two equal values keep their order.
  l.Sort([](void* a, void* b) { return *static_cast<int*>(a) - *static_cast<int*>(b); });
  // Equal values can be told apart only by address, so the pointers are compared: the 1 from
  // position 1 still precedes the 1 from position 3 after all three sorts.
  EXPECT_EQ(l.Get(0), &values[1]);
  EXPECT_EQ(l.Get(1), &values[3]);
}
