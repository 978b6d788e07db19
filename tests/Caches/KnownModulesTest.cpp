/*
 * Checks a cache that remembers, for each source language, which module files declare which types,
 * and that can be stored as XML. Tests fill it from hand-built module trees with AddModule, or
 * entry by entry with AssureKnownModule, then query it, save it or load it. Small helpers flatten
 * its lists into plain values, so one comparison covers content and order together. The fixture
 * registers the source languages first and routes reported exceptions into Errors, which is how
 * the file tests see a failure. Files go to a temporary folder, except where Save and Load use the
 * product's local data folder.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include "Caches/KnownModules.h"
#include "Caches/ModuleTypeRefs.h"
#include "Engine/ClassItems.h"
#include "Engine/CodePreferences.h"
#include "Engine/ModuleItems.h"
#include "Engine/SourceLanguages.h"
#include "World/AppExceptions.h"
#include "World/KvPaths.h"
#include "support/TempDir.h"
#include "support/TestStrings.h"

using namespace kyx;
using namespace kyx::test;

namespace {

using kyx::test::Q;

// A plain copy of one cached type. The defaulted operator== compares member by member, so a whole
// vector of rows can be checked with one EXPECT_EQ; the order of Interfaces counts too.
struct TTypeRow {
  QString Name;
  TCodeItemKind Kind;
  QString Ancestor;
  QStringList Interfaces;
  bool operator==(const TTypeRow&) const = default;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// TTypeRow. Without it a failed comparison would show the rows as raw bytes.
void PrintTo(const TTypeRow& Row, std::ostream* Os) {
  *Os << Row.Name.toStdString() << " kind " << int(Row.Kind) << " ancestor " << Row.Ancestor.toStdString()
      << " interfaces " << Row.Interfaces.join(u',').toStdString();
}

// Rows keep the order of the cached list, so expectations written against them also pin the list's
// sorting and not just its content.
std::vector<TTypeRow> Types(const TKnownModule& Module) {
  std::vector<TTypeRow> rows;
  const TCachedTypeList& classes = Module.Classes();
  for (int i = 0; i < classes.Count(); ++i) {
    const TCachedTypeItem* type = classes.Classes(i);
    rows.push_back({type->RefTypeName(), type->Kind(), type->Ancestor(), type->Interfaces().ToStringList()});
  }
  return rows;
}

QStringList ModuleNames(const TKnownModulesCache& Cache, TSourceLanguageKind Language) {
  QStringList names;
  for (int i = 0; i < Cache.ModuleCount(Language); ++i) names << Cache.Modules(Language, i)->Name();
  return names;
}

// Gives "module:type" strings in list order, for example "A.pas:TMainForm" once the caller has cut
// off the folder.
QStringList ModulesAndTypes(const TTypeLocationList& List) {
  QStringList modules;
  for (int i = 0; i < List.Count(); ++i) modules << List.Types(i)->Module() + u':' + List.Types(i)->RefTypeName();
  return modules;
}

// Cache and Dir are created anew for each test. They are destroyed after TearDown has run, so the
// cache outlives the registration of the source languages.
class KnownModulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeSourceLanguages();
    // The handler captures this and writes to Errors, so TearDown must put the previous one back
    // before the fixture is destroyed. Otherwise a later report would write to a dead object.
    FPreviousHandler =
        SetApplicationExceptionHandler([this](const std::exception& E) { Errors << ExceptionMessage(E); });
  }
  void TearDown() override {
    SetApplicationExceptionHandler(FPreviousHandler);
    FinalizeSourceLanguages();
    FreePreferences();
  }

  // A source file in the test folder (the cache keeps only modules whose file exists).
  QString Source(const char* Name) const { return Dir.Write(Q(Name), "unit x;"); }

  // A parsed tree with the given file name.
  static std::unique_ptr<TModuleItem> NewModule(const QString& FileName) {
    auto module = TCodeItem::NewItem<TModuleItem>();
    module->SetFileName(FileName);
    return module;
  }
  // Interfaces is one comma-separated text, as in a class declaration: "IA, IB" comes out of the
  // cache as the two entries IA and IB. The returned item is needed just for nesting a type in it
  // or changing it further.
  static TClassItem* AddClass(TCodeItem* Parent, const char* Name, TClassKind Kind, const char* Ancestor = "",
                              const char* Interfaces = "") {
    auto* item = TCodeItem::NewChild<TClassItem>(Parent);
    item->SetName(Q(Name));
    item->SetClassKind(Kind);
    item->SetAncestor(Q(Ancestor));
    item->SetInterfaces(Q(Interfaces));
    return item;
  }

  // The fixture file with $DIR$ replaced by the test folder, written to the folder.
  QString FixtureFile(const char* Name) const {
    QFile fixture(TestDataDir() + QStringLiteral("/caches/known/") + Q(Name));
    // EXPECT and not ASSERT, because the fatal macros need a function returning void. If the
    // fixture cannot be opened, the test goes on with an empty text and fails later as well.
    EXPECT_TRUE(fixture.open(QIODevice::ReadOnly));
    QByteArray text = fixture.readAll();
    // The temporary folder is known only at run time, and enabled modules named in the fixture
    // must point at files that exist there.
    text.replace("$DIR$", Dir.Path().toUtf8());
    return Dir.Write(Q(Name), text);
  }
  QString WriteXML(const char* Name, const QString& Text) const { return Dir.Write(Q(Name), Text.toUtf8()); }

  TempDir Dir;
  QStringList Errors;
  TKnownModulesCache Cache;

 private:
  TExceptionEvent FPreviousHandler;
};

// --- filling from parsed trees --------------------------------------------------------------------

TEST_F(KnownModulesTest, AddModuleRemembersTopLevelClassesAndInterfaces) {
  const QString fileName = Source("Unit1.pas");
  auto tree = NewModule(fileName);
  // Here the types sit under an interface section, while other tests hang them directly on the
  // module root. AddModule has to find them in both places.
  TCodeItem* section = tree->AddModuleSection(msInterface);
  TClassItem* form = AddClass(section, "TMainForm", clClass, "TForm", "IA, IB");
  AddClass(form, "TNested", clClass);  // nested: not remembered
  AddClass(section, "IFoo", clInterface, "IInterface");
  AddClass(section, "TPoint3", clRecord);             // records are not remembered
  AddClass(section, "TFormHelper", clHelper);         // nor helpers
  AddClass(section, "TOld", clObject);                // nor object types
  AddClass(section, "tmainform", clClass, "TFrame");  // second type of that name: ignored
  TClassItem* generic = AddClass(section, "TList", clClass, "TEnumerable<T>");
  // The cache stores the reference name, not the plain name: the item is called TList, but its row
  // below reads TList<>.
  generic->SetRefTypeName(Q("TList<>"));

  Cache.AddModule(fileName, *tree);

  ASSERT_EQ(Cache.ModuleCount(lanPascal), 1);
  EXPECT_EQ(Cache.ModuleCount(lanUndefined), 0);
  const TKnownModule& module = *Cache.Modules(lanPascal, 0);
  EXPECT_EQ(module.Name(), fileName);
  EXPECT_EQ(module.Language(), lanPascal);
  // Three of the eight types added remain. They come sorted by name, so IFoo is first although
  // TMainForm was added before it, and TMainForm keeps TForm as ancestor because the later
  // tmainform did not overwrite it.
  const std::vector<TTypeRow> expected = {
      {Q("IFoo"), ckInterface, Q("IInterface"), {}},
      {Q("TList<>"), ckClass, Q("TEnumerable<T>"), {}},
      {Q("TMainForm"), ckClass, Q("TForm"), {"IA", "IB"}},
  };
  EXPECT_EQ(Types(module), expected);
}

TEST_F(KnownModulesTest, AddModuleReplacesTheTypesOfAKnownModule) {
  const QString fileName = Source("Unit1.pas");
  auto first = NewModule(fileName);
  AddClass(first.get(), "TOld", clClass);
  Cache.AddModule(fileName, *first);

  auto second = NewModule(fileName);
  AddClass(second.get(), "TNew", clClass);
  Cache.AddModule(fileName.toUpper(), *second);  // the same module, named in another case

  ASSERT_EQ(Cache.ModuleCount(lanPascal), 1);
  // The spelling of the first call stays; adding the module again under an upper-case name
  // replaces its types but does not rename it.
  EXPECT_EQ(Cache.Modules(lanPascal, 0)->Name(), fileName);
  // TOld is gone, so a second AddModule replaces the types and does not merge them. QString()
  // matches an empty ancestor because QString compares null and empty as equal.
  const std::vector<TTypeRow> expected = {{Q("TNew"), ckClass, QString(), {}}};
  EXPECT_EQ(Types(*Cache.Modules(lanPascal, 0)), expected);
}

TEST_F(KnownModulesTest, ADisabledModuleKeepsItsPlaceButNoTypes) {
  const QString fileName = Source("Unit1.pas");
  auto tree = NewModule(fileName);
  AddClass(tree.get(), "TFoo", clClass);
  Cache.AddModule(fileName, *tree);
  // The reference is used across the later AddModule calls, so the test also relies on the module
  // object being updated in place and not exchanged for a new one.
  TKnownModule& module = *Cache.Modules(lanPascal, 0);
  ASSERT_EQ(module.Classes().Count(), 1);

  module.SetDisabled(true);
  EXPECT_TRUE(module.Disabled());
  EXPECT_EQ(module.Classes().Count(), 0);

  // Adding a disabled module again finds its entry, so the count stays 1, but the types of the
  // tree are not taken over.
  Cache.AddModule(fileName, *tree);
  EXPECT_EQ(Cache.ModuleCount(lanPascal), 1);
  EXPECT_EQ(module.Classes().Count(), 0);

  // The types are counted after a fresh AddModule, so nothing here promises that enabling a module
  // brings them back by itself.
  module.SetDisabled(false);
  Cache.AddModule(fileName, *tree);
  EXPECT_EQ(module.Classes().Count(), 1);
}

// --- lookups --------------------------------------------------------------------------------------

class KnownModulesLookupTest : public KnownModulesTest {
 protected:
  void SetUp() override {
    // The base set-up goes first, so that the languages are registered and errors are captured
    // before the trees are cached.
    KnownModulesTest::SetUp();
    A = Source("A.pas");
    B = Source("B.pas");
    C = Source("C.pas");
    // The data is chosen to tell the lookups apart. TMainForm is declared in A and B with
    // different ancestors, B spells one ancestor "tform" to show that case is ignored, and
    // IDropTarget is both a declared type and an implemented interface.
    auto a = NewModule(A);
    AddClass(a.get(), "TMainForm", clClass, "TForm", "IDropTarget");
    AddClass(a.get(), "IDropTarget", clInterface, "IUnknown");
    Cache.AddModule(A, *a);
    auto b = NewModule(B);
    AddClass(b.get(), "TAboutBox", clClass, "tform", "IDropTarget, IStreamable");
    AddClass(b.get(), "TSplash", clClass, "TForm");
    AddClass(b.get(), "TMainForm", clClass, "TFrame");
    Cache.AddModule(B, *b);
    auto c = NewModule(C);
    AddClass(c.get(), "TData", clClass, "TDataModule");
    Cache.AddModule(C, *c);
  }
  QString A, B, C;
};

// The aspect selects what the name is compared with: the type's own name, its ancestor or an entry
// of its interface list. Kinds narrow the search by type name but are ignored for the other two,
// so "TForm" with an empty set still finds three types.
TEST_F(KnownModulesLookupTest, GetClassLocationsFollowsTheAspect) {
  struct TCase {
    const char* Title;
    const char* Name;
    TCodeItems Kinds;
    TClassAspect Aspect;
    QStringList Expected;  // module file name (without folder) : type
  };
  const TCase cases[] = {
      {"type name", "TMainForm", {ckClass}, caTypeName, {"A.pas:TMainForm", "B.pas:TMainForm"}},
      {"type name, other case", "tmainform", {ckClass}, caTypeName, {"A.pas:TMainForm", "B.pas:TMainForm"}},
      {"type name, kind not asked", "TMainForm", {ckInterface}, caTypeName, {}},
      {"ancestor, kinds not used", "TForm", {}, caAncestor, {"A.pas:TMainForm", "B.pas:TAboutBox", "B.pas:TSplash"}},
      {"interfaces, kinds not used", "IDropTarget", {ckRecord}, caInterfaces, {"A.pas:TMainForm", "B.pas:TAboutBox"}},
      {"interfaces, second entry", "IStreamable", {}, caInterfaces, {"B.pas:TAboutBox"}},
      {"nothing", "TNothing", AllCodeItems, caTypeName, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    // The list must be new for each case, because GetClassLocations passes over modules that are
    // already in it.
    TTypeLocationList locations;
    Cache.GetClassLocations(lanPascal, Q(c.Name), c.Kinds, c.Aspect, locations);
    QStringList found = ModulesAndTypes(locations);
    for (QString& f : found) f.remove(Dir.Path() + u'/');
    EXPECT_EQ(found, c.Expected);
  }
}

TEST_F(KnownModulesLookupTest, GetClassLocationsSkipsModulesAlreadyListed) {
  TTypeLocationList locations;
  // The upper-case name still counts as module A, so A's TMainForm is not added although its
  // ancestor is TForm. B adds TAboutBox and TSplash, which makes 1 + 2 = 3 entries; a module can
  // therefore add several types within one call.
  locations.Add(new TTypeLocationItem(A.toUpper(), Q("TMainForm"), ckClass));
  Cache.GetClassLocations(lanPascal, Q("TForm"), {}, caAncestor, locations);
  ASSERT_EQ(locations.Count(), 3);
  EXPECT_EQ(locations.Types(1)->Module(), B);
  EXPECT_EQ(locations.Types(1)->RefTypeName(), Q("TAboutBox"));
  // The ancestor is matched without regard to case but handed out as it was declared.
  EXPECT_EQ(locations.Types(1)->Ancestor(), Q("tform"));
  EXPECT_EQ(locations.Types(1)->Interfaces().ToStringList(), QStringList({"IDropTarget", "IStreamable"}));
  EXPECT_EQ(locations.Types(2)->RefTypeName(), Q("TSplash"));

  // Other languages have their own lists.
  TTypeLocationList none;
  Cache.GetClassLocations(lanUndefined, Q("TForm"), {}, caAncestor, none);
  EXPECT_EQ(none.Count(), 0);
}

TEST_F(KnownModulesLookupTest, LocatesTheFirstModuleDeclaringAType) {
  QString moduleName;
  // Both A and B declare TMainForm; the module added first wins.
  EXPECT_TRUE(Cache.LocateModuleContainingClass(lanPascal, Q("TMainForm"), {ckClass}, moduleName));
  EXPECT_EQ(moduleName, A);
  EXPECT_TRUE(Cache.LocateModuleContainingClass(lanPascal, Q("TSPLASH"), ClassKinds, moduleName));
  EXPECT_EQ(moduleName, B);
  // A marker value, to show that a failed lookup leaves the output parameter untouched.
  moduleName = Q("unchanged");
  // TSplash exists but is a class, so asking for interfaces fails. The next call fails because the
  // undefined language has its own, empty list.
  EXPECT_FALSE(Cache.LocateModuleContainingClass(lanPascal, Q("TSplash"), {ckInterface}, moduleName));
  EXPECT_FALSE(Cache.LocateModuleContainingClass(lanUndefined, Q("TSplash"), ClassKinds, moduleName));
  EXPECT_EQ(moduleName, Q("unchanged"));
}

TEST_F(KnownModulesLookupTest, ListsTypesOfTheKindsAsked) {
  TStringList strings;
  Cache.LoadClasses(lanPascal, {ckInterface}, strings);
  ASSERT_EQ(strings.Count(), 1);
  EXPECT_EQ(strings.Strings(0), Q("IDropTarget"));
  // The object slot next to each name carries the type's kind, which ObjectAsCodeItemKind turns
  // back into the enum.
  EXPECT_EQ(ObjectAsCodeItemKind(strings.Objects(0)), ckInterface);

  strings.Clear();
  // Modules follow each other in the order they were added, and names are sorted within a module:
  // two from A, three from B, one from C. TMainForm appears twice, since names are not merged
  // across modules.
  Cache.LoadClasses(lanPascal, {ckClass, ckInterface}, strings);
  EXPECT_EQ(strings.ToStringList(),
            QStringList({"IDropTarget", "TMainForm", "TAboutBox", "TMainForm", "TSplash", "TData"}));
  EXPECT_EQ(ObjectAsCodeItemKind(strings.Objects(1)), ckClass);

  TModuleTypeRefs refs;
  // The same six types without the interface leave five, so TData of the last module is at index
  // 4. Unlike LoadClasses, each entry also names its module, which tells the two TMainForm apart.
  Cache.LoadTypeRefs(lanPascal, {ckClass}, refs);
  ASSERT_EQ(refs.Count(), 5);
  EXPECT_EQ(refs.Items(0)->TypeName(), Q("TMainForm"));
  EXPECT_EQ(refs.Items(0)->ModuleName(), A);
  EXPECT_EQ(refs.Items(4)->TypeName(), Q("TData"));
  EXPECT_EQ(refs.Items(4)->ModuleName(), C);
  EXPECT_EQ(refs.Items(4)->Kind(), ckClass);
}

TEST_F(KnownModulesTest, ExcludedPackageUnitsAreASetOfNamesIgnoringCase) {
  TStringList names;
  names.Add(Q("Vcl.Forms"));
  names.Add(Q("Data.DB"));
  // Differs from the first entry only in case, so it is dropped. The set keeps the first spelling
  // and is sorted, which puts Data.DB before Vcl.Forms.
  names.Add(Q("VCL.FORMS"));
  Cache.SetExcludedPackageModules(names);
  EXPECT_EQ(Cache.ExcludedPackageModules().ToStringList(), QStringList({"Data.DB", "Vcl.Forms"}));
  EXPECT_TRUE(Cache.IsPackageModuleExcluded(Q("vcl.forms")));
  // Whole names are compared; a leading part such as "Vcl" does not exclude the units below it.
  EXPECT_FALSE(Cache.IsPackageModuleExcluded(Q("Vcl")));

  names.Clear();  // a copy was taken
  EXPECT_EQ(Cache.ExcludedPackageModules().Count(), 2);
  // Gives the cache its own set back. If the getter returns a reference, a setter that cleared its
  // set before reading the argument would end with 0 names here.
  Cache.SetExcludedPackageModules(Cache.ExcludedPackageModules());
  EXPECT_EQ(Cache.ExcludedPackageModules().Count(), 2);
}

TEST(KnownModulesLanguageTest, StrToLanguageKnowsOnlyNamedLanguages) {
  // Case is ignored but blanks are not trimmed, so " pascal" is unknown. Unknown and empty names
  // both become lanUndefined.
  const std::pair<const char*, TSourceLanguageKind> cases[] = {
      {"pascal", lanPascal},   {"PASCAL", lanPascal},     {"", lanUndefined},
      {"cobol", lanUndefined}, {" pascal", lanUndefined},
  };
  for (const auto& [name, language] : cases) EXPECT_EQ(StrToLanguage(Q(name)), language) << name;
}

// --- the file -------------------------------------------------------------------------------------

TEST_F(KnownModulesTest, ReadsTheFileAsWrittenByHand) {
  // GoneButDisabled.pas is deliberately not created. It is still expected in the list below,
  // because a disabled module is kept even when its file does not exist.
  for (const char* name : {"Forms1.pas", "Plain.pas", "Other.pas"}) Source(name);
  Cache.LoadFromFile(FixtureFile("known_modules.xml"));
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();

  const QString dir = Dir.Path() + u'/';
  EXPECT_EQ(ModuleNames(Cache, lanPascal), QStringList({dir + "Forms1.pas", dir + "GoneButDisabled.pas"}));
  // Both names end in .pas and yet are listed as undefined, so loading does not work out a
  // language from the file extension.
  EXPECT_EQ(ModuleNames(Cache, lanUndefined), QStringList({dir + "Plain.pas", dir + "Other.pas"}));

  const TKnownModule& forms = *Cache.Modules(lanPascal, 0);
  EXPECT_FALSE(forms.Disabled());
  // The record TPoint3 is kept here, while AddModule leaves records out. That filter belongs to
  // filling from a tree, not to the cached list itself.
  const std::vector<TTypeRow> formsTypes = {
      {Q("IA"), ckInterface, QString(), {}},
      {Q("TMainForm"), ckClass, Q("TForm"), {"IA", "IB"}},
      {Q("TPoint3"), ckRecord, QString(), {}},
  };
  EXPECT_EQ(Types(forms), formsTypes);

  const TKnownModule& disabled = *Cache.Modules(lanPascal, 1);
  EXPECT_TRUE(disabled.Disabled());
  EXPECT_EQ(disabled.Classes().Count(), 0);

  const std::vector<TTypeRow> plainTypes = {{Q("TPlain"), ckClass, Q("TObject"), {}}};
  EXPECT_EQ(Types(*Cache.Modules(lanUndefined, 0)), plainTypes);
  EXPECT_FALSE(Cache.Modules(lanUndefined, 1)->Disabled());
  EXPECT_EQ(Cache.Modules(lanUndefined, 1)->Classes().Count(), 1);

  EXPECT_EQ(Cache.ExcludedPackageModules().ToStringList(), QStringList({"Data.DB", "Vcl.Forms"}));
}

TEST_F(KnownModulesTest, TypesAreReadOnlyFromARevisionAboveZero) {
  const QString unit = Source("Unit1.pas");
  struct TCase {
    const char* Rev;
    int Types;
  };
  // A missing, zero, negative or non-numeric revision leaves the types unread, while 1 and the
  // higher 7 are accepted. The module entry itself is loaded in each case.
  const TCase cases[] = {{"", 0},           {" rev=\"0\"", 0}, {" rev=\"abc\"", 0}, {" rev=\"-1\"", 0},
                         {" rev=\"1\"", 1}, {" rev=\"7\"", 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Rev);
    const QString file =
        WriteXML("rev.xml", QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE modulecache>\n<modules") + Q(c.Rev) +
                                QStringLiteral("><module name=\"") + unit +
                                QStringLiteral("\" language=\"pascal\"><types><class name=\"TFoo\"/>"
                                               "</types></module></modules>\n"));
    Cache.LoadFromFile(file);
    EXPECT_TRUE(Errors.isEmpty());
    // The same cache is loaded again in each round, so a count of 1 also shows that a reload does
    // not list the module twice.
    ASSERT_EQ(Cache.ModuleCount(lanPascal), 1);
    EXPECT_EQ(Cache.Modules(lanPascal, 0)->Classes().Count(), c.Types);
  }
}

TEST_F(KnownModulesTest, ABadFileIsReportedAndLeavesTheCacheAsItWas) {
  // The cache gets one module, one type and one excluded unit beforehand, so that a failed load
  // which had already cleared or changed something would show up.
  const QString unit = Source("Unit1.pas");
  auto tree = NewModule(unit);
  AddClass(tree.get(), "TFoo", clClass);
  Cache.AddModule(unit, *tree);
  TStringList excluded;
  excluded.Add(Q("Vcl.Forms"));
  Cache.SetExcludedPackageModules(excluded);

  struct TCase {
    const char* Title;
    const char* Text;
    const char* Error;  // the start of the message
  };
  // The first four texts are well-formed XML of the wrong shape and get the cache's own message.
  // The last one does not parse, so its message comes from the reader.
  const TCase cases[] = {
      {"other document type", "<?xml version=\"1.0\"?>\n<!DOCTYPE projectgroup>\n<modules rev=\"1\"/>\n", "File "},
      {"no document type", "<?xml version=\"1.0\"?>\n<modules rev=\"1\"/>\n", "File "},
      {"no modules element", "<?xml version=\"1.0\"?>\n<!DOCTYPE modulecache>\n<module name=\"x\"/>\n", "File "},
      {"modules not at the top", "<?xml version=\"1.0\"?>\n<!DOCTYPE modulecache>\n<a><modules rev=\"1\"/></a>\n",
       "File "},
      {"syntax error", "<?xml version=\"1.0\"?>\n<!DOCTYPE modulecache>\n<modules rev=\"1\"><module></modules>\n",
       "Cannot read file \""},  // the reader's error, after the file's name
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    // Errors collects over the whole test, so it is emptied before each load; otherwise the check
    // for exactly one report would fail from the second case on.
    Errors.clear();
    const QString file = WriteXML("bad.xml", Q(c.Text));
    Cache.LoadFromFile(file);
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].startsWith(Q(c.Error))) << Errors[0].toStdString();
    if (QString::fromUtf8(c.Error) == u"File ") {
      EXPECT_EQ(Errors[0], QStringLiteral("File %1 is not a valid module cache file").arg(file));
    }
    // The old content must survive each failure, so a load has to parse and check the whole file
    // before it touches the cache.
    ASSERT_EQ(Cache.ModuleCount(lanPascal), 1);
    EXPECT_EQ(Cache.Modules(lanPascal, 0)->Classes().Count(), 1);
    EXPECT_EQ(Cache.ExcludedPackageModules().Count(), 1);
  }

  Errors.clear();
  // An explicitly named file that does not exist is an error. Load, which works out the name
  // itself, treats a missing file as normal.
  Cache.LoadFromFile(Dir.File(Q("missing.xml")));
  EXPECT_EQ(Errors.size(), 1);
  EXPECT_EQ(Cache.ModuleCount(lanPascal), 1);
}

TEST_F(KnownModulesTest, WritesTheFileInItsLayout) {
  const QString unit1 = Source("Unit1.pas");
  const QString unit2 = Source("Unit2.pas");
  const QString plain = Source("Plain.pas");
  auto tree1 = NewModule(unit1);
  AddClass(tree1.get(), "TMainForm", clClass, "TForm", "IA, IB");
  AddClass(tree1.get(), "IA", clInterface);
  Cache.AddModule(unit1, *tree1);
  auto tree2 = NewModule(unit2);
  AddClass(tree2.get(), "TOff", clClass);
  Cache.AddModule(unit2, *tree2);
  // Index 1 is Unit2, the second Pascal module added. Disabling drops its type TOff, so it is
  // written as an element without children.
  Cache.Modules(lanPascal, 1)->SetDisabled(true);
  // A module of the undefined language, a module without types and one whose file is gone.
  Cache.AssureKnownModule(lanUndefined, plain).Classes().AddClass(Q("TPlain"), ckClass)->SetAncestor(Q("TObject"));
  Cache.AssureKnownModule(lanPascal, Source("Empty.pas"));
  Cache.AssureKnownModule(lanPascal, Dir.File(Q("Gone.pas"))).Classes().AddClass(Q("TGone"), ckClass);
  TStringList excluded;
  excluded.Add(Q("Vcl.Forms"));
  excluded.Add(Q("Data.DB"));
  Cache.SetExcludedPackageModules(excluded);

  // The new file replaces an older, longer one as a whole.
  const QString file = Dir.Write(Q("out.xml"), QByteArray(20000, 'x'));
  Cache.SaveToFile(file);
  EXPECT_TRUE(Errors.isEmpty());

  const QByteArray bytes = Dir.Read(Q("out.xml"));
  ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  // The undefined language comes first and has no language attribute, then Pascal, then the
  // excluded units by name. Empty attributes are left out, as for IA. Empty.pas and Gone.pas do
  // not appear, while Unit2 is written without types because its disabled flag has to be kept.
  const QString expected = QStringList({
                                           "<?xml version=\"1.0\"?>",
                                           "<!DOCTYPE modulecache>",
                                           "<modules rev=\"1\">",
                                           "\t<module name=\"" + plain + "\">",
                                           "\t\t<types>",
                                           "\t\t\t<class name=\"TPlain\" ancestor=\"TObject\"/>",
                                           "\t\t</types>",
                                           "\t</module>",
                                           "\t<module name=\"" + unit1 + "\" language=\"pascal\">",
                                           "\t\t<types>",
                                           "\t\t\t<interface name=\"IA\"/>",
                                           "\t\t\t<class name=\"TMainForm\" interfaces=\"IA,IB\" ancestor=\"TForm\"/>",
                                           "\t\t</types>",
                                           "\t</module>",
                                           "\t<module name=\"" + unit2 + "\" language=\"pascal\" disabled=\"True\"/>",
                                           "\t<pkgmodule name=\"Data.DB\" disabled=\"True\"/>",
                                           "\t<pkgmodule name=\"Vcl.Forms\" disabled=\"True\"/>",
                                           "</modules>",
                                       })
                               .join(QStringLiteral("\r\n")) +
                           QStringLiteral("\r\n");
  // mid(3) skips the three bytes of the UTF-8 byte order mark checked above.
  EXPECT_EQ(QString::fromUtf8(bytes.mid(3)), expected);
}

TEST_F(KnownModulesTest, WhatIsWrittenIsReadBack) {
  const QString unit1 = Source("Unit1.pas");
  // The name holds an ampersand, angle brackets and both kinds of quotes, so it survives only if
  // attribute values are escaped on writing and unescaped on reading.
  const QString unit2 = Source("R&D <\"odd\"> 'name'.pas");
  auto tree1 = NewModule(unit1);
  AddClass(tree1.get(), "TMainForm", clClass, "TForm", "IA, IB");
  AddClass(tree1.get(), "IA", clInterface, "IInterface");
  TClassItem* generic = AddClass(tree1.get(), "TList", clClass);
  generic->SetRefTypeName(Q("TList<,>"));
  Cache.AddModule(unit1, *tree1);
  // The same file is entered under two languages, disabled in one and enabled with a type in the
  // other. The entries must stay separate, both in the cache and in the file.
  Cache.AssureKnownModule(lanPascal, unit2).SetDisabled(true);
  Cache.AssureKnownModule(lanUndefined, unit2).Classes().AddClass(Q("TRec"), ckRecord);
  TStringList excluded;
  excluded.Add(Q("Vcl.Forms"));
  Cache.SetExcludedPackageModules(excluded);

  const QString file = Dir.File(Q("roundtrip.xml"));
  Cache.SaveToFile(file);
  // A second cache, so the comparison cannot pass on what is left in memory. Its errors reach the
  // same Errors list, because the exception handler is application-wide.
  TKnownModulesCache loaded;
  loaded.LoadFromFile(file);
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();

  for (TSourceLanguageKind language : {lanUndefined, lanPascal}) {
    SCOPED_TRACE(int(language));
    // Must be an ASSERT: the loop below uses the same indexes in both caches and needs lists of
    // equal length.
    ASSERT_EQ(ModuleNames(loaded, language), ModuleNames(Cache, language));
    for (int i = 0; i < Cache.ModuleCount(language); ++i) {
      EXPECT_EQ(loaded.Modules(language, i)->Language(), language);
      EXPECT_EQ(loaded.Modules(language, i)->Disabled(), Cache.Modules(language, i)->Disabled());
      EXPECT_EQ(Types(*loaded.Modules(language, i)), Types(*Cache.Modules(language, i)));
    }
  }
  EXPECT_EQ(loaded.ExcludedPackageModules().ToStringList(), QStringList({"Vcl.Forms"}));
  // Guards against a comparison of two empty caches: TMainForm, IA and TList<,> must really be
  // there.
  EXPECT_EQ(loaded.Modules(lanPascal, 0)->Classes().Count(), 3);
}

TEST_F(KnownModulesTest, ATypeWithoutATagNameIsNotWritten) {
  const QString unit = Source("Unit1.pas");
  TCachedTypeList& classes = Cache.AssureKnownModule(lanPascal, unit).Classes();
  classes.AddClass(Q("TFoo"), ckClass);
  classes.AddClass(Q("TFooHelper"), ckHelper);  // "class helper" is no element name
  classes.AddClass(Q("TColor"), ckEnum);        // not a class kind
  // Types without an element name are passed over silently. The module and its TFoo are still
  // written, and the resulting file loads without an error.
  Cache.SaveToFile(Dir.File(Q("out.xml")));
  TKnownModulesCache loaded;
  loaded.LoadFromFile(Dir.File(Q("out.xml")));
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();
  ASSERT_EQ(loaded.ModuleCount(lanPascal), 1);
  const std::vector<TTypeRow> expected = {{Q("TFoo"), ckClass, QString(), {}}};
  EXPECT_EQ(Types(*loaded.Modules(lanPascal, 0)), expected);
}

TEST_F(KnownModulesTest, AWriteErrorIsReportedAndChangesNothing) {
  Cache.AssureKnownModule(lanPascal, Source("Unit1.pas")).Classes().AddClass(Q("TFoo"), ckClass);
  // A plain file stands where the path needs a folder, so opening the target fails whatever rights
  // the test runs with.
  const QString notAFolder = Dir.Write(Q("plain"), "keep");
  Cache.SaveToFile(notAFolder + QStringLiteral("/out.xml"));
  EXPECT_EQ(Errors.size(), 1);
  EXPECT_EQ(Dir.Read(Q("plain")), QByteArray("keep"));
  EXPECT_EQ(Cache.ModuleCount(lanPascal), 1);
}

TEST_F(KnownModulesTest, SaveWritesTheIDEsFileOnlyWithKnownModules) {
  Cache.SetIDE_ID(Q("BDS23"));
  const QString fileName = Cache.CacheFileName();
  EXPECT_EQ(fileName, IncludeTrailingPathDelimiter(KvProductLocalAppDataPath()) + Q("BDS23_known_modules.xml"));
  // This is the real data folder and not the temporary one, so a file left by an earlier run would
  // spoil the check that Save wrote nothing.
  QFile::remove(fileName);

  TStringList excluded;
  excluded.Add(Q("Vcl.Forms"));
  Cache.SetExcludedPackageModules(excluded);
  // Excluded units alone do not make Save write a file; at least one known module is needed. Once
  // there is one, the excluded units are saved with it, as the loaded cache shows below.
  Cache.Save();
  EXPECT_FALSE(QFile::exists(fileName));

  const QString unit = Source("Unit1.pas");
  Cache.AssureKnownModule(lanPascal, unit).Classes().AddClass(Q("TFoo"), ckClass);
  Cache.Save();
  EXPECT_TRUE(QFile::exists(fileName));

  TKnownModulesCache loaded;
  // The identifier is part of the file name, so it has to be set before Load for both caches to
  // use the same file.
  loaded.SetIDE_ID(Q("BDS23"));
  loaded.Load();
  EXPECT_EQ(ModuleNames(loaded, lanPascal), QStringList({unit}));
  EXPECT_TRUE(loaded.IsPackageModuleExcluded(Q("Vcl.Forms")));

  // Without a file Load changes nothing.
  loaded.SetIDE_ID(Q("BDS99"));
  loaded.Load();
  EXPECT_EQ(loaded.ModuleCount(lanPascal), 1);
  EXPECT_TRUE(Errors.isEmpty());
  // The checks above are EXPECTs, which do not leave the test, so this clean-up is reached after a
  // failed check too.
  QFile::remove(fileName);
}

TEST_F(KnownModulesTest, TheIDEIdentifierCannotLeadTheFileOutOfTheDataFolder) {
  const QString folder = IncludeTrailingPathDelimiter(KvProductLocalAppDataPath());
  // Slashes and white space are dropped and dots stay: "../../BDS23" becomes "....BDS23", which
  // without separators is just part of a file name in the folder. An empty identifier leaves the
  // bare suffix.
  const std::pair<const char*, const char*> cases[] = {
      {"BDS23", "BDS23_known_modules.xml"}, {"../../BDS23", "....BDS23_known_modules.xml"},
      {"/etc/x", "etcx_known_modules.xml"}, {"BDS 23\t", "BDS23_known_modules.xml"},
      {"", "_known_modules.xml"},
  };
  for (const auto& [id, name] : cases) {
    Cache.SetIDE_ID(Q(id));
    EXPECT_EQ(Cache.CacheFileName(), folder + Q(name)) << id;
  }
}

TEST_F(KnownModulesTest, ClearEmptiesEverything) {
  // The test creates no files for these paths; AssureKnownModule makes the entries from the names.
  // One module per language shows that Clear empties both lists.
  Cache.AssureKnownModule(lanPascal, Q("/a.pas"));
  Cache.AssureKnownModule(lanUndefined, Q("/b.pas"));
  TStringList excluded;
  excluded.Add(Q("Vcl.Forms"));
  Cache.SetExcludedPackageModules(excluded);
  EXPECT_TRUE(Cache.HasModules());
  Cache.Clear();
  EXPECT_FALSE(Cache.HasModules());
  EXPECT_EQ(Cache.ExcludedPackageModules().Count(), 0);
}

// The global pointer is null outside the span from InitializeKnownModules to FinalizeKnownModules.
// The first check also needs that no earlier test in the same process left the cache initialized.
TEST(KnownModulesStartupTest, TheGlobalCacheLivesBetweenStartupAndShutdown) {
  EXPECT_EQ(KnownModulesCache, nullptr);
  InitializeKnownModules();
  ASSERT_NE(KnownModulesCache, nullptr);
  EXPECT_FALSE(KnownModulesCache->HasModules());
  FinalizeKnownModules();
  EXPECT_EQ(KnownModulesCache, nullptr);
}

}  // namespace
