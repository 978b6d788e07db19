// The module cache's type queries over its cached trees, and the code item model that
// forwards the code model's questions to them.
#include "Caches/CachedTypes.h"
#include "Caches/ModuleCaches.h"
#include "ModuleCacheTestSupport.h"

#include "Engine/CodeItemModels.h"
#include "World/Kyx.StringList.Helper.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

// Runs the cache's look-ups for classes, inherited methods, delegates and locations against small
// units written as text, and compares the answers with the items in the parsed trees. The fixture
// starts the cache with both StartCache flags false. Its helpers chain: a class is looked up in a
// module, a method in that class, and the names a query has put into a container item are then
// listed. Item pointers belong to the tree of their module's entry, so none may be used after that
// module has been parsed again.
class ModuleCacheQueriesTest : public ModuleCacheFixture {
protected:
  void SetUp() override {
    ModuleCacheFixture::SetUp();
    StartCache(false, false);
  }

  // Looks Name up among the module's types of ClassKinds. An unknown name gives nullptr, and so
  // does an item that is no TClassItem, because the cast is dynamic. Info must already have a
  // tree, since Module() is used unchecked.
  TClassItem* ClassIn(TModuleInfo* Info, const QString& Name) {
    int index = -1;
    if (!Info->Module()->FindRefTypeName(Name, ClassKinds, index)) return nullptr;
    return dynamic_cast<TClassItem*>(Info->Module()->TypeItems(index));
  }
  // Takes a null C, so the result of ClassIn can be passed straight in. Constructors and functions
  // count as ckMethod too: the inheritance cases below look up Make and Baz this way.
  TMethodItem* MethodOf(TClassItem* C, const QString& Name) {
    int index = -1;
    return C && C->FindChild(Name, TCodeItems{ckMethod}, index) ? dynamic_cast<TMethodItem*>(C->Children(index))
                                                                 : nullptr;
  }
  // The names of the methods FindInheritedMethods finds for C.M.
  QStringList Inherited(TModuleInfo* Info, const QString& ClassName, const QString& MethodName) {
    TClassItem* c = ClassIn(Info, ClassName);
    TMethodItem* m = MethodOf(c, MethodName);
    // A fatal ASSERT cannot be used in a function that returns a value, so a missing method is
    // only reported and the query still runs with a null m.
    EXPECT_NE(m, nullptr) << ClassName.toStdString() << "." << MethodName.toStdString();
    // A bare item serves as the container: the query adds what it finds as children, and their
    // names are read before it goes out of scope.
    auto transporter = TCodeItem::NewItem<TCodeItem>();
    Cache->FindInheritedMethods(c, m, transporter.get());
    return Names(transporter.get());
  }
  static QStringList Names(const TCodeItem* Item) {
    QStringList names;
    for (int i = 0; i < Item->ChildCount(); ++i) names.append(Item->Children(i)->Name());
    return names;
  }
};

TEST_F(ModuleCacheQueriesTest, FindClassByRefTypeNamePrefersTheFrontOfTheListAndNeedsAClassKind) {
  // Both units declare TShared, so the order of the list alone decides: One answers until Two is
  // brought to the front.
  TModuleInfo* one = Texts->AddParsed(QStringLiteral("/src/One.pas"), QStringLiteral("class TShared\nclass TOnlyOne"));
  TModuleInfo* two = Texts->AddParsed(QStringLiteral("/src/Two.pas"), QStringLiteral("class TShared\ndelegate TProc"));
  EXPECT_EQ(Cache->FindClassByRefTypeName(QStringLiteral("tshared"), ClassKinds), ClassIn(one, "TShared"));
  Cache->BringToFront(two);
  EXPECT_EQ(Cache->FindClassByRefTypeName(QStringLiteral("TShared"), ClassKinds), ClassIn(two, "TShared"));
  EXPECT_EQ(Cache->FindClassByRefTypeName(QStringLiteral("TShared"), TCodeItems{ckDelegate, ckField}), nullptr);
  // TProc is a delegate. AllCodeItems does not shut it out by kind, yet the answer is null because
  // this query gives classes only.
  EXPECT_EQ(Cache->FindClassByRefTypeName(QStringLiteral("TProc"), AllCodeItems), nullptr) << "not a class";
  EXPECT_EQ(Cache->FindClassByRefTypeName(QStringLiteral("TNone"), ClassKinds), nullptr);
}

TEST_F(ModuleCacheQueriesTest, UsageCountersCountOnlyWhileEnabledAndTimeOnlyTheOutermostHold) {
  Texts->AddParsed(QStringLiteral("/src/One.pas"), QStringLiteral("class TShared"));
  // A reference to the cache's own counters, so setting Enabled through it switches the counting
  // for the calls that follow.
  TModuleCache::TUsageCounters& usage = Cache->UsageCounters();
  usage.Reset();
  Cache->FindClassByRefTypeName(QStringLiteral("TShared"), ClassKinds);
  EXPECT_EQ(usage.FindClassCalls, 0) << "off by default";
  EXPECT_EQ(usage.LockHeldNs, 0);
  usage.Enabled = true;
  Cache->FindClassByRefTypeName(QStringLiteral("TShared"), ClassKinds);
  Cache->FindClassByRefTypeName(QStringLiteral("TShared"), TCodeItems{ckField});
  EXPECT_EQ(usage.FindClassCalls, 2) << "a call that looks at nothing still counts";
  const int64_t afterCalls = usage.LockHeldNs;
  EXPECT_GT(afterCalls, 0);
  {
    // The inner lock has to be nested in this one. Its release leaves the total at whileHeld, and
    // the time of the whole hold is added only when outer goes at the end of the block.
    TModuleCacheLock outer(Cache.get());
    const int64_t whileHeld = usage.LockHeldNs;
    { TModuleCacheLock inner(Cache.get()); }
    EXPECT_EQ(usage.LockHeldNs, whileHeld) << "an inner hold adds nothing of its own";
  }
  EXPECT_GT(usage.LockHeldNs, afterCalls);
  usage.Enabled = false;
  usage.Reset();
  Cache->FindClassByRefTypeName(QStringLiteral("TShared"), ClassKinds);
  EXPECT_EQ(usage.FindClassCalls, 0);
  EXPECT_EQ(usage.LockHeldNs, 0);
}

TEST_F(ModuleCacheQueriesTest, LocateModuleContainingClassGivesTheFullOrTheBareModuleName) {
  Texts->AddParsed(QStringLiteral("/src/lib/Shapes.pas"), QStringLiteral("class TCircle"));
  // ModuleName is what the output argument must hold after the call. For a type that is not found,
  // that is the value it had before.
  struct TCase {
    const char* Type;
    bool JustFileName;
    bool Found;
    const char* ModuleName;
  };
  // With JustFileName the folder and the extension go: /src/lib/Shapes.pas becomes Shapes. The
  // second row also shows that the case of the type name does not matter.
  const TCase cases[] = {
      {"TCircle", false, true, "/src/lib/Shapes.pas"},
      {"tcircle", true, true, "Shapes"},
      {"TSquare", true, false, "unchanged"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Type);
    // Filled beforehand, so that a failed search that cleared or overwrote the name would show.
    QString name = QStringLiteral("unchanged");
    EXPECT_EQ(Cache->LocateModuleContainingClass(lanPascal, QString::fromLatin1(c.Type), ClassKinds, name,
                                                 c.JustFileName),
              c.Found);
    EXPECT_EQ(name, QString::fromLatin1(c.ModuleName));
  }
  QString name;
  // TCircle exists but is a class, so a search for interfaces alone fails.
  EXPECT_FALSE(Cache->LocateModuleContainingClass(lanPascal, QStringLiteral("TCircle"), TCodeItems{ckInterface},
                                                  name, false));
}

TEST_F(ModuleCacheQueriesTest, FindInheritedMethodsTakesTheNearestAncestorThatMatches) {
  // TX and TY name each other as ancestor, so a walk that did not remember the classes it had
  // visited would never end.
  Texts->AddParsed(QStringLiteral("/src/Base.pas"),
                   QStringLiteral("class TA\nctor Create\nctor CreateNamed\nmethod Foo\nmethod Bar\nfunc Baz\n"
                                  "class TX(TY)\nmethod Loop\nclass TY(TX)\nmethod Other"));
  TModuleInfo* derived = Texts->AddParsed(
      QStringLiteral("/src/Derived.pas"),
      QStringLiteral("class TB(TA)\nmethod Foo\nctor Make\nclass TC(TB)\nmethod Foo\nmethod Bar\nfunc Baz\nctor New\n"
                     "method Unknown"));
  TModuleInfo* base = Cache->GetModuleInfoOnName(QStringLiteral("/src/Base.pas"));
  struct TCase {
    TModuleInfo* Module;
    const char* Class;
    const char* Method;
    QStringList Expected;
  };
  // Methods are matched by name, constructors by being constructors: TB.Make finds both Create and
  // CreateNamed in TA, and TC.New stops at TB, the nearest class that has one, and finds only
  // Make.
  const TCase cases[] = {
      {derived, "TB", "Foo", {QStringLiteral("Foo")}},
      {derived, "TC", "Foo", {QStringLiteral("Foo")}},  // TB's, the nearest
      {derived, "TC", "Bar", {QStringLiteral("Bar")}},  // TB has none: TA's
      {derived, "TC", "Baz", {QStringLiteral("Baz")}},
      {derived, "TB", "Make", {QStringLiteral("Create"), QStringLiteral("CreateNamed")}},
      {derived, "TC", "New", {QStringLiteral("Make")}},
      {derived, "TC", "Unknown", {}},
      // The ancestor chain loops: TY, then TX (as TY's ancestor) are visited once each.
      {base, "TX", "Loop", {QStringLiteral("Loop")}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Class) + "." + c.Method);
    EXPECT_EQ(Inherited(c.Module, QString::fromLatin1(c.Class), QString::fromLatin1(c.Method)), c.Expected);
  }
  TMethodItem* foo = MethodOf(ClassIn(derived, "TB"), QStringLiteral("Foo"));
  // One container serves both calls below. Neither may add anything, so it has to be empty after
  // each.
  auto transporter = TCodeItem::NewItem<TCodeItem>();
  Cache->FindInheritedMethods(nullptr, foo, transporter.get());
  EXPECT_EQ(transporter->ChildCount(), 0);
  // A loop that holds no match ends too.
  Cache->FindInheritedMethods(ClassIn(base, QStringLiteral("TX")), foo, transporter.get());
  EXPECT_EQ(transporter->ChildCount(), 0);
}

TEST_F(ModuleCacheQueriesTest, FindInheritedMethodsKeepsTheCallersTreeWhileItResynchronisesThatModule) {
  TModuleInfo* info =
      Texts->AddParsed(QStringLiteral("/src/Both.pas"), QStringLiteral("class TA\nmethod Foo\nclass TB(TA)\nmethod Foo"));
  // A weak pointer watches the tree without keeping it alive. A shared one would hide whether the
  // query itself held the tree during the call and let go of it afterwards.
  std::weak_ptr<TModuleItem> callersTree = info->ModulePtr();
  TClassItem* c = ClassIn(info, QStringLiteral("TB"));
  TMethodItem* m = MethodOf(c, QStringLiteral("Foo"));
  // The module changes: the query's synchronisation parses it again and replaces the tree
  // that c and m belong to.
  Texts->SetText(QStringLiteral("/src/Both.pas"), QStringLiteral("class TA\nmethod Foo\nmethod Foo2\nclass TB(TA)\nmethod Foo"));
  // This mark makes the query fetch and parse again, so FetchCount ends at 2: one fetch in
  // AddParsed and one inside the query.
  info->SetState(msModified);
  auto transporter = TCodeItem::NewItem<TCodeItem>();
  // c and m are gone with their tree once this returns, so only the names in the transporter are
  // read afterwards. The finds there do not depend on the old tree.
  Cache->FindInheritedMethods(c, m, transporter.get());
  EXPECT_EQ(Names(transporter.get()), QStringList{QStringLiteral("Foo")});
  EXPECT_EQ(info->State(), msSynchronized);
  EXPECT_TRUE(callersTree.expired()) << "released once the query returned";
  EXPECT_EQ(Texts->FetchCount, 2);
}

TEST_F(ModuleCacheQueriesTest, DelegatesAreFoundCopiedAndListed) {
  // TProc stands in both units, and TNotifyHolder is a class whose name begins like a delegate's,
  // so that both duplicates and kinds are put to the test.
  Texts->AddParsed(QStringLiteral("/src/A.pas"), QStringLiteral("delegate TNotify\ndelegate TProc\nclass TNotifyHolder"));
  TModuleInfo* b = Texts->AddParsed(QStringLiteral("/src/B.pas"), QStringLiteral("delegate TProc\ndelegate TCallback"));
  // The caller owns the copy. It has no parent and is still a TDelegateItem, not a plain
  // TCodeItem.
  std::unique_ptr<TCodeItem> copy = Cache->FindDelegateCopy(QStringLiteral("tcallback"), lanPascal);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Name(), QStringLiteral("TCallback"));
  EXPECT_EQ(copy->Parent(), nullptr);
  EXPECT_NE(dynamic_cast<TDelegateItem*>(copy.get()), nullptr);
  // The empty text takes both delegates out of B at the next synchronisation. TCallback can then
  // no longer be found, while TProc is still declared in A.
  Texts->SetText(QStringLiteral("/src/B.pas"), QString());
  b->SetState(msModified);
  b->ForceSynchronization();
  EXPECT_EQ(copy->Name(), QStringLiteral("TCallback")) << "the copy outlives the tree";
  EXPECT_EQ(Cache->FindDelegateCopy(QStringLiteral("TCallback"), lanPascal), nullptr);
  EXPECT_EQ(Cache->FindDelegateCopy(QStringLiteral("TNotifyHolder"), lanPascal), nullptr);

  TStringList names;
  // LoadDelegates must empty the list first. If it only added to it, the count below would be 3.
  names.Add(QStringLiteral("stale"));
  Cache->LoadDelegates(names, lanPascal);
  EXPECT_EQ(names.Count(), 2);
  EXPECT_EQ(names.Get(0), QStringLiteral("TNotify"));
  EXPECT_EQ(names.Get(1), QStringLiteral("TProc"));
  TStringList none;
  Cache->LoadDelegates(none, lanUndefined);
  EXPECT_EQ(none.Count(), 0);
}

TEST_F(ModuleCacheQueriesTest, LoadClassesListsTopLevelTypesOfTheKindsOnceWithTheirKind) {
  // Four classes in two units give three names, since TA is listed once. They come out sorted as
  // TA, TB, TC, and the delegate is left out by its kind.
  Texts->AddParsed(QStringLiteral("/src/A.pas"), QStringLiteral("class TB\nclass TA\ndelegate TProc"));
  Texts->AddParsed(QStringLiteral("/src/B.pas"), QStringLiteral("class TA\nclass TC"));
  TStringList classes;
  Cache->LoadClasses(classes, TCodeItems{ckClass}, lanPascal);
  ASSERT_EQ(classes.Count(), 3);
  EXPECT_EQ(classes.Get(0), QStringLiteral("TA"));
  EXPECT_EQ(classes.Get(2), QStringLiteral("TC"));
  // Each name carries its kind in the list's object slot, to be read back with
  // ObjectAsCodeItemKind.
  EXPECT_EQ(ObjectAsCodeItemKind(classes.GetObject(0)), ckClass);

  // A new TStringList is unsorted. LoadClassesInList asserts on such a list, while LoadClasses
  // accepted one above.
  TStringList unsorted;
  EXPECT_THROW(Cache->LoadClassesInList(unsorted, ClassKinds, lanPascal), EAssertionFailed);
}

TEST_F(ModuleCacheQueriesTest, GetModulesContainingTypeFollowsTheAspect) {
  // A declares TBase twice but must be listed once for it.
  Texts->AddParsed(QStringLiteral("/src/A.pas"), QStringLiteral("class TBase\nclass TKid(TBase)\nclass TBase"));
  Texts->AddParsed(QStringLiteral("/src/B.pas"), QStringLiteral("class TOther(TBase)\nclass TUnrelated(TObject)"));
  struct TCase {
    TClassAspect Aspect;
    QStringList Expected;  // module:type
  };
  // TOther is found by its ancestor's name although its own unit declares no TBase. No class here
  // names an interface, so caInterfaces finds nothing.
  const TCase cases[] = {
      {caTypeName, {QStringLiteral("/src/A.pas:TBase")}},
      {caAncestor, {QStringLiteral("/src/A.pas:TKid"), QStringLiteral("/src/B.pas:TOther")}},
      {caInterfaces, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Aspect));
    TTypeLocationList locations;
    Cache->GetModulesContainingType(lanPascal, QStringLiteral("TBase"), ClassKinds, c.Aspect, false, locations);
    QStringList found;
    for (int i = 0; i < locations.Count(); ++i)
      found.append(locations.Types(i)->Module() + QLatin1Char(':') + locations.Types(i)->RefTypeName());
    EXPECT_EQ(found, c.Expected);
  }
}

TEST_F(ModuleCacheQueriesTest, TheCodeItemModelForwardsToTheCache) {
  Texts->AddParsed(QStringLiteral("/src/Shapes.pas"), QStringLiteral("class TCircle\ndelegate TDraw"));
  // The model is installed for the whole program, so the test has to free it at the end, or the
  // tests that follow would still find it.
  SetCodeItemModel(std::make_unique<TModCacheCodeItemModel>());
  TCodeItemModel& model = ActiveCodeItemModel();
  QString name;
  // The model takes its arguments in another order than the cache: the flag for the bare name
  // comes before the output name, and the kinds come last.
  EXPECT_TRUE(model.LocateModuleContainingClass(lanPascal, QStringLiteral("TCircle"), true, name, ClassKinds));
  EXPECT_EQ(name, QStringLiteral("Shapes"));
  EXPECT_NE(model.FindDelegateCopy(QStringLiteral("TDraw"), lanPascal), nullptr);
  TStringList classes;
  model.LoadClasses(classes, ClassKinds, lanPascal);
  // TDraw is a delegate and not among ClassKinds, which leaves TCircle alone.
  EXPECT_EQ(classes.Count(), 1);
  FreeCodeItemModel();
}

}  // namespace
}  // namespace kyx::test
