// The tips store: reading tips from a resource text, the tips of commands, moving between
// tips and the index the settings restore.
#include "Common/Kyx.ImagesConst.h"
#include "Controls/KvTips.h"
#include "Platform/Rtl/RtlExceptions.h"
#include "Platform/Rtl/TypInfo.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"
#include "World/TextStrm.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace kyx;

namespace {

// The model and command image lists as two lists of their own while it lives (the images
// data module makes them one list).
class TwoImageLists {
public:
  // The initialiser list saves both global pointers before the body overwrites them. The order
  // matters, since the destructor puts back exactly what was saved.
  TwoImageLists() : FModel(KyxModelImages), FCommands(KyxIDEActionImages) {
    KyxModelImages = &Model;
    KyxIDEActionImages = &Commands;
  }
  ~TwoImageLists() {
    KyxModelImages = FModel;
    KyxIDEActionImages = FCommands;
  }
  // A copy would restore the global pointers a second time and hold lists of its own that the
  // globals never pointed to.
  TwoImageLists(const TwoImageLists&) = delete;
  TwoImageLists& operator=(const TwoImageLists&) = delete;

  TCustomImageList Model;
  TCustomImageList Commands;

private:
  TCustomImageList* FModel;
  TCustomImageList* FCommands;
};

// A store loaded from the lines (joined with CR LF, as the resource has them).
void Load(TTipsStore& Store, const QStringList& Lines) {
  // The text stream lives only for this call, so the store has to take everything it needs while
  // loading.
  TTextString text(Lines.join(QStringLiteral("\r\n")));
  Store.LoadFromStream(text);
}

// A store of Count tips "Tip 0", "Tip 1", ...
void LoadNumbered(TTipsStore& Store, int Count) {
  QStringList lines;
  // arg() replaces every occurrence of the marker, so one call fills both the key and the text:
  // for 2 the line is "T2=Tip 2".
  for (int i = 0; i < Count; ++i) lines << QStringLiteral("T%1=Tip %1").arg(i);
  Load(Store, lines);
}

// Names the expected list in the table below, because the table is set up before the lists whose
// addresses are compared exist.
enum TList { lNone, lModel, lCommands };

TEST(TipsStore, ParseTable) {
  struct Case {
    const char* Line;
    const char* Tip;  // nullptr: the line adds no tip
    int ImageIndex;
    TList Images;
  };
  // The line is split at its first equals sign, and a line with no text after it gives no tip.
  // Options count only in brackets at the very start of the text and in either order. Without a
  // valid number the list is dropped too, so [IMG=x,IMAGES=MODEL] ends with index -1 and no list.
  // A tip of options alone is kept with empty text. The mark \N becomes CR LF and \L disappears,
  // so "A\Nb\Lc" reads as A, a line break, then "bc".
  const Case cases[] = {
      {"; a comment=with an equals sign", nullptr, -1, lNone},
      {"a line without an equals sign", nullptr, -1, lNone},
      {"Key=   ", nullptr, -1, lNone},
      {"Key=", nullptr, -1, lNone},
      {"=A tip without a key", "A tip without a key", -1, lNone},
      {"   Key = Surrounding blanks go  ", "Surrounding blanks go", -1, lNone},
      {"Key=Text with = inside", "Text with = inside", -1, lNone},
      {"Key=[IMG=81]The layout button", "The layout button", 81, lCommands},
      {"Key=[IMG=6,IMAGES=Model]A model picture", "A model picture", 6, lModel},
      {"Key=[img=6, images=mOdEl] any case", "any case", 6, lModel},
      {"Key=[IMG=6,IMAGES=IDE]Another list name", "Another list name", 6, lCommands},
      {"Key=[IMAGES=MODEL,IMG=7]Order does not matter", "Order does not matter", 7, lModel},
      {"Key=[IMG=x]Not a number", "Not a number", -1, lNone},
      {"Key=[IMG=x,IMAGES=MODEL]No picture, no list", "No picture, no list", -1, lNone},
      {"Key=[IMAGES=MODEL]No picture given", "No picture given", -1, lNone},
      {"Key=[]Empty options", "Empty options", -1, lNone},
      {"Key=[IMG=5 without a closing bracket", "[IMG=5 without a closing bracket", -1, lNone},
      {"Key=Brackets [IMG=5] later stay", "Brackets [IMG=5] later stay", -1, lNone},
      {"Key=[IMG=5]", "", 5, lCommands},
      {"Key=First line\\NSecond line", "First line\r\nSecond line", -1, lNone},
      {"Key=[IMG=3]A\\Nb\\Lc", "A\r\nbc", 3, lCommands},
  };
  // Has to exist before the store loads and until the pointers are compared. With a single shared
  // list the model and command rows could not be told apart.
  TwoImageLists lists;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    TTipsStore store;
    Load(store, {QString::fromUtf8(c.Line)});
    if (!c.Tip) {
      EXPECT_EQ(store.Count(), 0);
      // An empty store has no tip 0 to look at.
      continue;
    }
    ASSERT_EQ(store.Count(), 1);
    EXPECT_EQ(store.Tips(0)->Tip(), QString::fromUtf8(c.Tip));
    EXPECT_EQ(store.Tips(0)->ImageIndex(), c.ImageIndex);
    // Compares addresses: a tip refers to the global list itself, not to a copy of it.
    TCustomImageList* expected = c.Images == lModel ? &lists.Model : c.Images == lCommands ? &lists.Commands : nullptr;
    EXPECT_EQ(store.Tips(0)->Images(), expected);
  }
}

TEST(TipsStore, LoadingReplacesTheTipsAndStartsAtTheFirst) {
  TTipsStore store;
  LoadNumbered(store, 5);
  // Index 3 does not exist among the two tips loaded next, so a position carried over from the old
  // tips would show.
  store.SetCurrent(3);
  Load(store, {QStringLiteral("; only a comment"), QStringLiteral("A=One"), QStringLiteral("B=Two")});
  EXPECT_EQ(store.Count(), 2);
  EXPECT_EQ(store.Current(), 0);
  EXPECT_EQ(store.CurrentTip(), QStringLiteral("One"));
}

TEST(TipsStore, ShippedResource) {
  TTipsStore store;
  store.LoadFromResource(TTipsStore::KTipsResource);
  // A lower bound instead of an exact count, so that tips can be added to the resource without
  // touching the test.
  ASSERT_GT(store.Count(), 40);
  EXPECT_EQ(store.Tips(0)->Tip(),
            QStringLiteral("You can disable the Tip-of-the-day window and Tip output Message on Properties | General."));
  int pictures = 0;
  for (int i = 0; i < store.Count(); ++i) {
    SCOPED_TRACE(store.Tips(i)->Tip().toStdString());
    EXPECT_FALSE(store.Tips(i)->Tip().isEmpty());
    // A bracket left at the start means the options were not recognised. A shipped tip can
    // therefore not begin with a literal bracket.
    EXPECT_FALSE(store.Tips(i)->Tip().startsWith(u'[')) << "options left in the text";
    // Tips without a picture have index -1 and pass as well. The counter makes sure that at least
    // one tip has a picture, otherwise the check would prove little.
    EXPECT_LT(store.Tips(i)->ImageIndex(), KYXIMG_NamesCount);
    if (store.Tips(i)->ImageIndex() >= 0) ++pictures;
  }
  EXPECT_GT(pictures, 0);
}

TEST(TipsStore, MissingResourceLeavesAnEmptyStore) {
  TTipsStore store;
  LoadNumbered(store, 3);
  EXPECT_THROW(store.LoadFromResource(QStringLiteral("NO_SUCH_TIPS")), EResNotFound);
  // The store is emptied even though the load fails: the three numbered tips are gone after the
  // exception and are not kept as a fallback.
  EXPECT_EQ(store.Count(), 0);
  EXPECT_EQ(store.CurrentTip(), QString());
}

TEST(TipsStore, TheProcessWideStoreHoldsTheShippedTips) {
  // Drops a store that an earlier test may have left changed, so that the next call builds a new
  // one from the resource.
  FinalizeTipsStore();
  TTipsStore& store = TipsStore();
  EXPECT_EQ(&store, &TipsStore());
  EXPECT_GT(store.Count(), 40);
  EXPECT_TRUE(store.MessageTip());
  EXPECT_TRUE(store.TipsAtStartup());
  // Ends the life of the shared store, so the reference above must not be used after this line.
  FinalizeTipsStore();
}

TEST(TipsStore, NextAndPreviousWrapAround) {
  // With three tips the position runs 0, back to 2, forward to 0, then 1, then back to 0. The Find
  // calls in between only report the neighbour and leave the position alone.
  TTipsStore store;
  LoadNumbered(store, 3);
  EXPECT_EQ(store.Previous(), 2) << "Previous on the first gives the last";
  EXPECT_EQ(store.CurrentTip(), QStringLiteral("Tip 2"));
  EXPECT_EQ(store.FindNext(), 0);
  EXPECT_EQ(store.Current(), 2) << "FindNext does not move";
  EXPECT_EQ(store.Next(), 0) << "Next on the last gives the first";
  EXPECT_EQ(store.Next(), 1);
  EXPECT_EQ(store.FindPrevious(), 0);
  EXPECT_EQ(store.Previous(), 0);
}

TEST(TipsStore, OneTipStaysWhereItIs) {
  TTipsStore store;
  LoadNumbered(store, 1);
  EXPECT_EQ(store.Next(), 0);
  EXPECT_EQ(store.Previous(), 0);
}

TEST(TipsStore, AnEmptyStoreDoesNotMove) {
  TTipsStore store;
  Load(store, {QStringLiteral("; nothing but comments"), QStringLiteral("no tips here")});
  ASSERT_EQ(store.Count(), 0);
  // Moving in an empty store gives 0, the same value as for a real first tip. Callers have to look
  // at Count or test the details for null to tell the two apart.
  EXPECT_EQ(store.Next(), 0);
  EXPECT_EQ(store.Previous(), 0);
  EXPECT_EQ(store.FindNext(), 0);
  EXPECT_EQ(store.FindPrevious(), 0);
  EXPECT_EQ(store.CurrentTip(), QString());
  EXPECT_EQ(store.CurrentDetails(), nullptr);
  store.SetCurrent(5);
  EXPECT_EQ(store.Current(), 0);
}

TEST(TipsStore, CurrentClamps) {
  // Four tips give the valid range 0 to 3. Values below go to 0 and values above to the last tip,
  // so 4 and 100 both end at 3.
  const struct {
    int Value;
    int Current;
  } cases[] = {{-5, 0}, {0, 0}, {2, 2}, {3, 3}, {4, 3}, {100, 3}};
  TTipsStore store;
  LoadNumbered(store, 4);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    store.SetCurrent(c.Value);
    EXPECT_EQ(store.Current(), c.Current);
    EXPECT_EQ(store.CurrentTip(), QStringLiteral("Tip %1").arg(c.Current));
  }
}

// An action list of the hints, each action with picture 10 + its index.
class ActionTips : public ::testing::Test {
protected:
  void AddActions(const QStringList& Hints) {
    for (const QString& hint : Hints) {
      // Created with the list as its owner, the action is already counted when the picture number
      // is worked out below: the first gets 10 + 1 - 1 = 10.
      auto* action = new TAction(&Actions);
      action->SetHint(hint);
      action->SetImageIndex(10 + Actions.ActionCount() - 1);
    }
  }
  // Declared before Actions, which takes its address. Members are destroyed in reverse order, so
  // Owner outlives the list.
  QObject Owner;
  TActionList Actions{&Owner};
  TCustomImageList Images;
};

TEST_F(ActionTips, TwoPartHintsBecomeFeatureTips) {
  Actions.SetImages(&Images);
  // Only hints that start with @ become tips, so the second and the last action are left out and
  // three are added. Pictures still follow the action and not the tip: "Header only" is the third
  // action and keeps picture 12.
  AddActions({QStringLiteral("@Add Method|Adds a method to the class."), QStringLiteral("A plain hint"),
              QStringLiteral("@Header only"), QStringLiteral("@Two\\Nlines|With a | second bar"), QString()});
  TTipsStore store;
  LoadNumbered(store, 2);
  store.AppendActionTips(&Actions);
  ASSERT_EQ(store.Count(), 5);
  EXPECT_EQ(store.Tips(2)->Tip(), QStringLiteral("Feature: Add Method.\r\nAdds a method to the class."));
  EXPECT_EQ(store.Tips(2)->ImageIndex(), 10);
  EXPECT_EQ(store.Tips(2)->Images(), &Images);
  // Without a second part there is neither a full stop nor a second line.
  EXPECT_EQ(store.Tips(3)->Tip(), QStringLiteral("Feature: Header only"));
  EXPECT_EQ(store.Tips(3)->ImageIndex(), 12);
  // Only the first bar separates the two parts. Later ones stay in the text.
  EXPECT_EQ(store.Tips(4)->Tip(), QStringLiteral("Feature: Two\r\nlines.\r\nWith a | second bar"));
  EXPECT_EQ(store.Current(), 0);
}

TEST_F(ActionTips, AListAppendedAgainTakesOverItsTips) {
  AddActions({QStringLiteral("@One|a"), QStringLiteral("@Two|b")});
  TTipsStore store;
  LoadNumbered(store, 2);
  {
    // Destroyed at the end of this block, as the images of a closed window would be. The tips
    // appended here must not keep pointing to it once the list is appended again.
    TCustomImageList first;
    Actions.SetImages(&first);
    store.AppendActionTips(&Actions);
    ASSERT_EQ(store.Count(), 4);
    EXPECT_EQ(store.Tips(2)->Images(), &first);
  }
  // The window that owned the first images is gone and a new one appends its list again.
  Actions.SetImages(&Images);
  store.AppendActionTips(&Actions);
  // Still four and not six: the second call replaces the two tips made from this list and
  // refreshes their image pointer, while the two resource tips stay in front.
  ASSERT_EQ(store.Count(), 4);
  EXPECT_EQ(store.Tips(2)->Tip(), QStringLiteral("Feature: One.\r\na"));
  EXPECT_EQ(store.Tips(2)->Images(), &Images);
  EXPECT_EQ(store.Tips(3)->Images(), &Images);
}

TEST_F(ActionTips, NoListAddsNothing) {
  TTipsStore store;
  LoadNumbered(store, 2);
  // A null list is accepted and changes nothing.
  store.AppendActionTips(nullptr);
  EXPECT_EQ(store.Count(), 2);
}

TEST_F(ActionTips, SavedIndexTakesEffectOnceTheActionTipsAreIn) {
  // Three numbered tips and three command tips give the valid indexes 0 to 5. An index outside
  // that range falls back to 0, unlike SetCurrent, which would clamp 6 to 5.
  const struct {
    int Saved;
    int Current;
  } cases[] = {
      {0, 0},
      {2, 2},   // a resource tip
      {4, 4},   // beyond the resource tips, a command tip
      {5, 5},   // the last command tip
      {6, 0},   // beyond all tips: ignored
      {-3, 0},  // not an index: ignored
  };
  AddActions({QStringLiteral("@One|a"), QStringLiteral("@Two|b"), QStringLiteral("@Three|c")});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Saved);
    TTipsStore store;
    LoadNumbered(store, 3);
    // At this moment the store has only three tips, so 4 or 5 would be lost if it were applied or
    // clamped at once. It has to be held until AppendActionTips has run.
    store.SetSaveCurrent(c.Saved);
    EXPECT_EQ(store.Current(), 0) << "the saved index waits for the command tips";
    store.AppendActionTips(&Actions);
    EXPECT_EQ(store.Current(), c.Current);
    EXPECT_EQ(store.SaveCurrent(), c.Current) << "reading gives the current index";
  }
}

TEST(TipsStore, PublishedProperties) {
  QStringList names;
  for (const TPropInfo* prop : PublishedClassOf(&TTipsStore::staticMetaObject).Properties()) names << prop->Name();
  // Pins the exact set and order of the published names. Adding, renaming or removing a published
  // property makes this fail.
  EXPECT_EQ(names, (QStringList{QStringLiteral("MessageTip"), QStringLiteral("SaveCurrent"), QStringLiteral("TipsAtStartup")}));
}

}  // namespace
