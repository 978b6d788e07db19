/*
 * These tests pin down how cached type names are kept, copied into location items and searched by
 * module. Each list is filled through its own add calls and then read back as a plain list of
 * names or modules, so one comparison covers content, order and duplicates together. A cached item
 * can be the source of a location item, and so can a parsed code item; both routes are checked for
 * the same fields. Only the tests that build code items need the source languages set up around
 * them; the others work on objects they create themselves.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "Caches/CachedTypes.h"
#include "Caches/ModuleTypeRefs.h"
#include "Engine/ClassItems.h"
#include "Engine/CodePreferences.h"
#include "Engine/SourceLanguages.h"
#include "support/TestStrings.h"

using namespace kyx;

namespace {

using kyx::test::Q;

// Flattens the list in index order, so comparing the result also checks the sorting.
QStringList Names(const TCachedTypeList& List) {
  QStringList names;
  for (int i = 0; i < List.Count(); ++i) names << List.Classes(i)->RefTypeName();
  return names;
}

QStringList Modules(const TTypeLocationList& List) {
  QStringList modules;
  for (int i = 0; i < List.Count(); ++i) modules << List.Types(i)->Module();
  return modules;
}

// Every item gets the same type name and kind, so the items differ only in their module and the
// list's answers can depend on nothing else. The items go to the list as raw pointers and no test
// deletes them.
void AddLocations(TTypeLocationList& List, const QStringList& Modules) {
  for (const QString& module : Modules) List.Add(new TTypeLocationItem(module, Q("TFoo"), ckClass));
}

// --- TCachedTypeList ----------------------------------------------------------------------------

TEST(CachedTypeListTest, KeepsTypesSortedByReferenceNameAndAddsEachNameOnce) {
  struct TCase {
    bool CaseSensitive;
    QStringList Added;
    QStringList Expected;
  };
  // Without case, "tzeta" and "TALPHA" repeat earlier names and are refused, and the spelling
  // added first stays. With case, "tzeta" is a name of its own and sorts after "TZeta"; only the
  // second "TZeta" is refused.
  const TCase cases[] = {
      {false, {"TZeta", "TAlpha", "TList<>", "tzeta", "TALPHA"}, {"TAlpha", "TList<>", "TZeta"}},
      {true, {"TZeta", "TAlpha", "tzeta", "TZeta"}, {"TAlpha", "TZeta", "tzeta"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.CaseSensitive);
    TCachedTypeList list(c.CaseSensitive);
    QStringList refused;
    for (const QString& name : c.Added) {
      TCachedTypeItem* item = list.AddClass(name, ckClass);
      // A null result is how the list reports a name it already holds.
      if (!item) {
        refused << name;
        continue;
      }
      EXPECT_EQ(item->RefTypeName(), name);
      EXPECT_EQ(item->Kind(), ckClass);
    }
    EXPECT_EQ(Names(list), c.Expected);
    // Each added name must be either kept or refused. In the first case 2 refused and 3 kept make
    // up the 5 added.
    EXPECT_EQ(refused.size() + list.Count(), c.Added.size());
  }
}

TEST(CachedTypeListTest, RefusedDuplicateLeavesTheFirstItemAlone) {
  TCachedTypeList list(false);
  TCachedTypeItem* first = list.AddClass(Q("TFoo"), ckClass);
  first->SetAncestor(Q("TBase"));
  // The kind differs as well as the case, which shows that the name alone decides what is a
  // duplicate.
  EXPECT_EQ(list.AddClass(Q("tfoo"), ckInterface), nullptr);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Classes(0), first);
  EXPECT_EQ(first->Kind(), ckClass);
  EXPECT_EQ(first->Ancestor(), Q("TBase"));
}

TEST(CachedTypeListTest, FindsANameOnlyWithAKindInKinds) {
  TCachedTypeList list(false);
  list.AddClass(Q("TFoo"), ckClass);
  list.AddClass(Q("IBar"), ckInterface);
  list.AddClass(Q("TRec"), ckRecord);

  struct TCase {
    const char* Name;
    TCodeItems Kinds;
    bool Found;
    int Index;
  };
  // The indexes follow the sorted order, not the order of adding: IBar is 0, TFoo 1 and TRec 2. A
  // name that is present still counts as not found when its kind is outside the set, so an empty
  // set finds nothing.
  const TCase cases[] = {
      {"TFoo", {ckClass}, true, 1},          {"tfoo", {ckClass, ckInterface}, true, 1},
      {"TFoo", {ckInterface}, false, -1},    {"IBar", {ckInterface}, true, 0},
      {"TRec", ClassKinds, true, 2},         {"TRec", {}, false, -1},
      {"TMissing", AllCodeItems, false, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    int32_t index = -1;
    EXPECT_EQ(list.FindClass(Q(c.Name), c.Kinds, index), c.Found);
    EXPECT_EQ(list.ContainsClass(Q(c.Name), c.Kinds), c.Found);
    // The index is compared only after a hit; the -1 in the table merely fills the column for
    // misses.
    if (c.Found) {
      EXPECT_EQ(index, c.Index);
    }
  }
}

TEST(CachedTypeListTest, ClearFreesTheItems) {
  TCachedTypeList list(false);
  list.AddClass(Q("TFoo"), ckClass)->Interfaces().Add(Q("IFoo"));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  // An item left behind by Clear would make this name a duplicate and the result null.
  EXPECT_NE(list.AddClass(Q("TFoo"), ckClass), nullptr);
}

// --- TTypeLocationItem --------------------------------------------------------------------------

TEST(TypeLocationItemTest, CopiesACachedType) {
  TCachedTypeItem cached(Q("TList<>"), ckClass);
  cached.SetAncestor(Q("TEnumerable<>"));
  cached.Interfaces().Add(Q("IA"));
  cached.Interfaces().Add(Q("IB"));

  TTypeLocationItem location(cached, Q("/src/Lists.pas"));
  EXPECT_EQ(location.RefTypeName(), Q("TList<>"));
  EXPECT_EQ(location.Kind(), ckClass);
  EXPECT_EQ(location.Ancestor(), Q("TEnumerable<>"));
  EXPECT_EQ(location.Interfaces().ToStringList(), QStringList({"IA", "IB"}));
  EXPECT_EQ(location.Module(), Q("/src/Lists.pas"));
  EXPECT_FALSE(location.JustFileName());

  // The copy has its own list.
  cached.Interfaces().Clear();
  EXPECT_EQ(location.Interfaces().Count(), 2);
}

// The source languages are initialized before each test body and finalized after it, and the
// preferences are freed last. Locals of a test body are destroyed before TearDown runs.
class TypeLocationFromTreeTest : public ::testing::Test {
 protected:
  void SetUp() override { InitializeSourceLanguages(); }
  void TearDown() override {
    FinalizeSourceLanguages();
    FreePreferences();
  }
};

TEST_F(TypeLocationFromTreeTest, TakesAncestorAndInterfacesOfAClassItem) {
  auto cls = TCodeItem::NewItem<TClassItem>();
  cls->SetName(Q("TFoo"));
  // The reference name differs from the plain name on purpose, so the test can tell which of the
  // two the location takes.
  cls->SetRefTypeName(Q("TFoo<>"));
  cls->SetAncestor(Q("TBase"));
  // The interfaces go in as one comma-separated string and must come out as two entries without
  // the blank.
  cls->SetInterfaces(Q("IA, IB"));

  TTypeLocationItem location(*cls, Q("Unit1"));
  EXPECT_EQ(location.RefTypeName(), Q("TFoo<>"));
  EXPECT_EQ(location.Kind(), ckClass);
  EXPECT_EQ(location.Ancestor(), Q("TBase"));
  EXPECT_EQ(location.Interfaces().ToStringList(), QStringList({"IA", "IB"}));
  EXPECT_EQ(location.Module(), Q("Unit1"));
}

TEST_F(TypeLocationFromTreeTest, TakesOnlyNameAndKindOfAnotherType) {
  // A type that is no class item and has no ancestor or interfaces to offer. It sets no reference
  // name either, yet the location must report "TColor", the plain name.
  class TEnumType : public TTypeItem {
   public:
    TEnumType() {
      SetKind(ckEnum);
      SetName(QStringLiteral("TColor"));
    }
  };
  auto type = TCodeItem::NewItem<TEnumType>();
  TTypeLocationItem location(*type, Q("Unit1"));
  EXPECT_EQ(location.RefTypeName(), Q("TColor"));
  EXPECT_EQ(location.Kind(), ckEnum);
  EXPECT_TRUE(location.Ancestor().isEmpty());
  EXPECT_EQ(location.Interfaces().Count(), 0);
}

// --- TTypeLocationList --------------------------------------------------------------------------

TEST(TypeLocationListTest, FindsAndRemovesTheFirstItemOfAModule) {
  TTypeLocationList list;
  AddLocations(list, {"Unit1", "Unit2", "UNIT1"});

  int index = -1;
  EXPECT_TRUE(list.FindModule(Q("unit1"), index));
  EXPECT_EQ(index, 0);
  EXPECT_TRUE(list.ContainsModule(Q("UNIT2")));
  // A module matches as a whole name, so the beginning of one is not enough.
  EXPECT_FALSE(list.ContainsModule(Q("Unit")));
  EXPECT_FALSE(list.FindModule(Q("Unit3"), index));

  // Only the first match goes: "UNIT1" also equals "Unit1" without case, but it stays and moves up
  // to index 1.
  list.RemoveModule(Q("Unit1"));
  EXPECT_EQ(Modules(list), QStringList({"Unit2", "UNIT1"}));
  list.RemoveModule(Q("Unit3"));
  EXPECT_EQ(list.Count(), 2);
}

TEST(TypeLocationListTest, NormalizeKeepsEachModuleOnceAtItsFirstPosition) {
  struct TCase {
    const char* Title;
    bool JustFileNames;
    QStringList Modules;
    QStringList Expected;
  };
  // Modules are compared without case and the first spelling wins. With reduction,
  // "/src/c/UNIT1.PAS" becomes "UNIT1" and falls to the earlier "Unit1". Without it, whole paths
  // are compared, so "/a/Unit1.pas" and "/b/Unit1.pas" both stay while "/A/UNIT1.PAS" goes.
  const TCase cases[] = {
      {"paths of one unit in two folders",
       true,
       {"C:\\a\\Unit1.pas", "C:\\b\\unit1.pas", "Unit2.pas"},
       {"Unit1", "Unit2"}},
      {"forward slashes", true, {"/src/a/Unit1.pas", "/src/b/Unit2.pas", "/src/c/UNIT1.PAS"}, {"Unit1", "Unit2"}},
      {"dotted unit names stay whole",
       true,
       {"Vcl.Forms", "FMX.Forms", "vcl.forms", "/src/Vcl.Forms.pas"},
       {"Vcl.Forms", "FMX.Forms"}},
      {"dots in folders", true, {"/home/x.y/Unit1.pas", "/home/x.z/Unit2"}, {"Unit1", "Unit2"}},
      {"no reduction",
       false,
       {"/a/Unit1.pas", "/b/Unit1.pas", "/A/UNIT1.PAS", "Unit1"},
       {"/a/Unit1.pas", "/b/Unit1.pas", "Unit1"}},
      {"empty list", true, {}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    TTypeLocationList list;
    AddLocations(list, c.Modules);
    list.Normalize(c.JustFileNames);
    EXPECT_EQ(Modules(list), c.Expected);
    for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list.Types(i)->JustFileName(), c.JustFileNames);
  }
}

TEST(TypeLocationListTest, NormalizeReducesAModuleOnlyOnce) {
  TTypeLocationList list;
  AddLocations(list, {"/src/Odd.pas.pas"});
  list.Normalize(true);
  EXPECT_EQ(Modules(list), QStringList({"Odd.pas"}));
  // The first call leaves "Odd.pas", which still looks like a source file name. Reducing it again
  // would give "Odd", so a repeated call must leave reduced items as they are.
  list.Normalize(true);
  EXPECT_EQ(Modules(list), QStringList({"Odd.pas"}));
}

TEST(TypeLocationListTest, RemoveUnusedFrameworksDropsUnitsOfThoseNamespaces) {
  struct TCase {
    const char* Title;
    QStringList ToRemove;
    QStringList Modules;
    QStringList Expected;
  };
  // A unit goes when its name starts with a listed namespace and a dot, in any case.
  // "/src/FMX.Types.pas" is judged as "FMX.Types" and goes; "/a/FMX.pas" is judged as "FMX", has
  // no dot after it and stays. Folder names do not count, and the modules that remain keep their
  // full paths.
  const TCase cases[] = {
      {"FMX only", {"FMX"}, {"FMX.Forms", "Vcl.Forms", "Forms", "fmx.Controls"}, {"Vcl.Forms", "Forms"}},
      {"two frameworks", {"Vcl", "FMX"}, {"FMX.Forms", "Vcl.Forms", "System.Classes"}, {"System.Classes"}},
      {"paths judged by their unit name",
       {"FMX"},
       {"/src/FMX.Types.pas", "/home/fmx.dir/Unit1.pas", "/a/FMX.pas"},
       {"/home/fmx.dir/Unit1.pas", "/a/FMX.pas"}},
      {"a prefix is not enough", {"FM"}, {"FMX.Forms"}, {"FMX.Forms"}},
      {"nothing to remove", {}, {"FMX.Forms"}, {"FMX.Forms"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    TTypeLocationList list;
    AddLocations(list, c.Modules);
    list.RemoveUnusedFrameworks(c.ToRemove);
    EXPECT_EQ(Modules(list), c.Expected);
  }
}

TEST(ModuleUnitNameTest, ReducesPathsAndSourceFileNamesButNotUnitNames) {
  // Both slash styles separate folders, and a source extension is dropped in any case. The
  // ".Forms" of "Vcl.Forms" is part of the unit name, not an extension.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\a\\Unit1.pas", "Unit1"}, {"/src/Vcl.Forms.pas", "Vcl.Forms"},
      {"Unit2.pas", "Unit2"},        {"Project1.DPR", "Project1"},
      {"Vcl.Forms", "Vcl.Forms"},    {"Unit3", "Unit3"},
      {"/src/Readme", "Readme"},     {"", ""},
  };
  for (const auto& [module, expected] : cases) EXPECT_EQ(ModuleUnitName(Q(module)), Q(expected)) << module;
}

// --- TModuleTypeRefs ----------------------------------------------------------------------------

TEST(ModuleTypeRefsTest, KeepsRecordsInTheOrderAdded) {
  TModuleTypeRefs refs;
  EXPECT_EQ(refs.Count(), 0);
  refs.AddType(Q("TFoo"), ckClass, Q("/src/Unit1.pas"));
  refs.AddType(Q("IBar"), ckInterface, Q("/src/Unit2.pas"));
  // Stops the test on a wrong count, before the items below are dereferenced.
  ASSERT_EQ(refs.GetCount(), 2);
  EXPECT_EQ(refs.Items(0)->TypeName(), Q("TFoo"));
  EXPECT_EQ(refs.Items(0)->Kind(), ckClass);
  EXPECT_EQ(refs.Items(0)->ModuleName(), Q("/src/Unit1.pas"));
  EXPECT_EQ(refs.GetItems(1)->TypeName(), Q("IBar"));
  EXPECT_EQ(refs.GetItems(1)->Kind(), ckInterface);
  // With two records the valid indexes are 0 and 1, so an index equal to the count must already
  // throw.
  EXPECT_THROW(refs.Items(2), EListError);
}

}  // namespace
