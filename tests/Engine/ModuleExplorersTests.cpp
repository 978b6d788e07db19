/*
 * Checks the explorer options, the explorer's refresh, change and module handling, and the
 * registry that maps file names to languages. A stub explorer turns lines into items, so tree
 * contents and change counts can be tested without a real parser. Registry tests work on the
 * global ExplorerRegistry: classes are registered first, then options and explorers are requested
 * by language or file name. The fixture rebuilds that registry for each of its tests, while the
 * option tests use a local object and need no fixture.
 */
#include "Engine/ModuleExplorers.h"

#include <gtest/gtest.h>

#include <thread>

using namespace kyx;

namespace {

// An explorer whose parse makes one item per non-empty line.
class TLineExplorer : public TModuleExplorer {
public:
  static std::unique_ptr<TLineExplorer> Create() {
    return CreateExplorer(std::unique_ptr<TLineExplorer>(new TLineExplorer()));
  }
  // Gives the language without an instance; the virtual method forwards here so that the two
  // cannot disagree.
  static TSourceLanguageKind LanguageKind() { return lanPascal; }
  TSourceLanguageKind GetLanguageKind() const override { return LanguageKind(); }
  bool LastAsMethodDecl = false;

protected:
  // Replaces the tree and then announces the change once the new items are in, so a handler sees
  // the finished tree.
  void DoRefresh(TStrings* Code, bool AsMethodDecl) override {
    LastAsMethodDecl = AsMethodDecl;
    // Without this, a second Refresh would append to the items of the first.
    Clear();
    for (int i = 0; i < Code->Count(); ++i) {
      // The line is trimmed before the test, so a line of blanks makes no item either.
      if (Code->Get(i).trimmed().isEmpty()) continue;
      auto item = std::make_unique<TCodeItem>();
      item->SetName(Code->Get(i).trimmed());
      Module()->InsertChild(std::move(item));
    }
    Change();
  }
};

class TPasOptions : public TModuleExplorerOptions {
public:
  // A distinctive list set at construction lets the registry test tell these options from plain
  // ones, whose list is empty.
  TPasOptions() { SetFileExtensions(QStringLiteral("pas;dpr;dpk;inc")); }
  static std::unique_ptr<TModuleExplorerOptions> Create() { return std::make_unique<TPasOptions>(); }
  static TSourceLanguageKind LanguageKind() { return lanPascal; }
};

class ModuleExplorersTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Dropping any existing registry first makes the test start without registered classes or
    // options already made.
    FinalizeModuleExplorers();
    InitializeModuleExplorers();
  }
  void TearDown() override { FinalizeModuleExplorers(); }
};

// Both ';' and ',' separate entries, and blank entries vanish: "*.pas; ;.dpr,,inc" becomes
// "pas;dpr;inc". The queried extension is cleaned in the same way, and an empty one matches
// nothing.
TEST(ModuleExplorerOptionsTest, FileExtensionsAreCleanedSplitAndComparedWithoutCase) {
  TModuleExplorerOptions o;
  o.SetFileExtensions(QStringLiteral("*.pas; ;.dpr,,inc"));
  EXPECT_EQ(o.FileExtensions(), QStringLiteral("pas;dpr;inc"));
  EXPECT_TRUE(o.IsAssociatedFileExt(QStringLiteral(".PAS")));
  EXPECT_TRUE(o.IsAssociatedFileExt(QStringLiteral("*.inc")));
  EXPECT_FALSE(o.IsAssociatedFileExt(QStringLiteral(".txt")));
  EXPECT_FALSE(o.IsAssociatedFileExt(QString()));
  o.SetFileExtensions(QStringLiteral("pas;dpr;inc"));
  EXPECT_EQ(o.FileExtensions(), QStringLiteral("pas;dpr;inc"));
  o.SetFileExtensions(QString());
  EXPECT_EQ(o.FileExtensions(), QString());
}

// The order matters for "**.pas": one star goes, the next character is then a star and not a dot,
// so "*.pas" remains.
TEST(ModuleExplorerOptionsTest, CleanFileExtRemovesOneStarThenOneDot) {
  const struct {
    const char* In;
    const char* Out;
  } cases[] = {{"*.pas", "pas"}, {".pas", "pas"}, {"pas", "pas"}, {"**.pas", "*.pas"}, {"..pas", ".pas"}, {"", ""}};
  for (const auto& c : cases) {
    QString e = QString::fromUtf8(c.In);
    TModuleExplorerOptions::CleanFileExt(e);
    EXPECT_EQ(e, QString::fromUtf8(c.Out)) << c.In;
  }
}

TEST(ModuleExplorerOptionsTest, DefaultsAndPublishedProperties) {
  TModuleExplorerOptions o;
  EXPECT_EQ(o.CommentAssociationMode(), camEnabled);
  EXPECT_TRUE(o.CompressParams());
  EXPECT_TRUE(o.DetailedMetaDataHints());
  EXPECT_FALSE(o.EmptyLineUnassociatesComment());
  EXPECT_TRUE(o.ParserEvaluatesConditions());
  EXPECT_TRUE(o.CommentSignature().isEmpty());
  o.SetCommentSignature(QStringLiteral("//!"));
  o.SetCommentAssociationMode(camSignOnly);
  EXPECT_EQ(o.CommentSignature(), QStringLiteral("//!"));
  EXPECT_TRUE(SignatureCommentModes.Contains(o.CommentAssociationMode()));
  EXPECT_FALSE(SignatureCommentModes.Contains(camDisabled));
  EXPECT_EQ(ToString(camSignUnassociate), QStringLiteral("camSignUnassociate"));
  QStringList names;
  const TPublishedClass& table = o.PublishedClass();
  // The comparison fixes the order of the published names as well as the set, so a new property
  // must be added at its place in the list.
  for (const TPropInfo* prop : table.Properties()) names << prop->Name();
  EXPECT_EQ(names, (QStringList{"CommentAssociationMode", "CommentSignature", "CompressParams",
                                "DetailedMetaDataHints", "EmptyLineUnassociatesComment", "FileExtensions",
                                "ParserEvaluatesConditions"}));
}

TEST(ModuleExplorerOptionsTest, ReaderSeesOldOrNewExtensionListNeverAHalfBuiltOne) {
  TModuleExplorerOptions o;
  // Set before the reader starts, as the initial empty list would count as bad.
  o.SetFileExtensions(QStringLiteral("a;b;c;d;e;f"));
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::thread reader([&] {
    while (!stop.load()) {
      // One read into a local, so both comparisons judge the same value.
      const QString s = o.FileExtensions();
      if (s != QStringLiteral("a;b;c;d;e;f") && s != QStringLiteral("u;v;w;x;y;z")) ++bad;
    }
  });
  for (int i = 0; i < 300; ++i)
    o.SetFileExtensions(i % 2 ? QStringLiteral("a;b;c;d;e;f") : QStringLiteral("u;v;w;x;y;z"));
  // Has to come before join, since the reader loops until it sees the flag.
  stop = true;
  reader.join();
  EXPECT_EQ(bad.load(), 0);
}

// The kept character is the first of the run, not always a space: "\r\n" plus four blanks shrinks
// to "\r". Leading and trailing runs are shortened, not removed.
TEST(ModuleExplorerTest, CompressParamsKeepsTheFirstCharacterOfEachWhiteSpaceRun) {
  const struct {
    const char* In;
    const char* Out;
  } cases[] = {
      {"A: Integer;\r\n    B: Byte", "A: Integer;\rB: Byte"},
      {"A,  B", "A, B"},
      {"A B", "A B"},
      {"A\t\t", "A\t"},
      {"   A", " A"},
      {"", ""},
  };
  auto e = TLineExplorer::Create();
  for (const auto& c : cases) EXPECT_EQ(e->CompressParams(QString::fromUtf8(c.In)), QString::fromUtf8(c.Out)) << c.In;
}

// The option is switched back on after the explorer exists, yet "A,  B" keeps both blanks: later
// option changes do not reach it.
TEST_F(ModuleExplorersTest, CompressOptionIsCopiedWhenTheExplorerIsMade) {
  ExplorerRegistry->Options(lanPascal)->SetCompressParams(false);
  auto e = TLineExplorer::Create();
  ExplorerRegistry->Options(lanPascal)->SetCompressParams(true);
  EXPECT_EQ(e->CompressParams(QStringLiteral("A,  B")), QStringLiteral("A,  B"));
  EXPECT_TRUE(e->MetricsHandler()->IsNull());
  EXPECT_EQ(e->MetricsHandler()->Explorer(), e.get());
}

TEST_F(ModuleExplorersTest, ClearKeepsFileNameAndFiresChangeOnlyForANonEmptyUnlockedTree) {
  auto e = TLineExplorer::Create();
  int changes = 0;
  e->OnChange = [&](TObject* Sender) {
    EXPECT_EQ(Sender, e.get());
    ++changes;
  };
  e->Module()->SetFileName(QStringLiteral("/src/Unit1.pas"));
  e->Clear();
  EXPECT_EQ(changes, 0);

  // Mixed line ends and an empty line still give three items, with "two" at index 1.
  e->Refresh(QStringLiteral("one\n\ntwo\r\nthree"));
  EXPECT_FALSE(e->LastAsMethodDecl);
  EXPECT_EQ(e->ItemCount(), 3);
  EXPECT_EQ(e->Items(1)->Name(), QStringLiteral("two"));
  // Refresh has already fired the event, so the count restarts before Clear is measured.
  changes = 0;
  e->Errors()->AddMessage(QStringLiteral("x"), 1, 1, smtError);
  e->Clear();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(e->ItemCount(), 0);
  EXPECT_EQ(e->Errors()->MsgCount(), 0);
  EXPECT_EQ(e->Module()->FileName(), QStringLiteral("/src/Unit1.pas"));

  e->Refresh(QStringLiteral("one"));
  changes = 0;
  // Locks nest: the Clear and Refresh below stay silent through the first unlock, and the second
  // unlock fires a single change for both.
  e->LockChange();
  e->LockChange();
  e->Clear();
  e->Refresh(QStringLiteral("two"));
  EXPECT_EQ(changes, 0);
  e->UnLockChange();
  EXPECT_EQ(changes, 0);
  e->UnLockChange();
  EXPECT_EQ(changes, 1);
}

TEST_F(ModuleExplorersTest, SetModuleFreesAnOwnedModuleAndKeepsAForeignOne) {
  auto e = TLineExplorer::Create();
  auto foreign = std::make_unique<TModuleItem>();
  e->SetModule(foreign.get());  // the owned module is freed (ASan would see a leak otherwise)
  // Ownership is turned off only after the swap, so the old module was still freed. It must be off
  // before e is reset, or foreign would be deleted twice.
  e->SetOwnsModule(false);
  EXPECT_EQ(e->Module(), foreign.get());
  e->SetModule(foreign.get());
  e.reset();
  EXPECT_EQ(foreign->ChildCount(), 0);  // still alive

  // Without a module the explorer stays usable.
  auto e2 = TLineExplorer::Create();
  e2->SetModule(nullptr);
  e2->Clear();
  EXPECT_EQ(e2->ItemCount(), 0);
  // With no module an index has nothing to refer to, so it raises the list error instead of
  // returning null.
  EXPECT_THROW(e2->Items(0), EListError);
}

TEST_F(ModuleExplorersTest, RegistryMapsFilesToLanguagesAndCreatesExplorers) {
  TModuleExplorerRegistry& r = *ExplorerRegistry;
  EXPECT_EQ(r.ModuleLanguage(QStringLiteral("a.pas")), lanUndefined);
  EXPECT_THROW(r.CreateExplorer(lanPascal), EAbort);

  // Options made before the class registers stay in use; a new registry uses the class.
  EXPECT_EQ(r.Options(lanPascal)->FileExtensions(), QString());
  r.RegisterExplorerOptions(OptionsClassOf<TPasOptions>());
  EXPECT_EQ(r.Options(lanPascal)->FileExtensions(), QString());
  // Options are made once per language and kept, so only a new registry can pick up TPasOptions.
  FinalizeModuleExplorers();
  EXPECT_EQ(ExplorerRegistry, nullptr);
  InitializeModuleExplorers();
  ExplorerRegistry->RegisterExplorerOptions(OptionsClassOf<TPasOptions>());
  ExplorerRegistry->RegisterExplorer(ExplorerClassOf<TLineExplorer>());
  // A fresh reference is needed because r was bound to the registry just finalized.
  TModuleExplorerRegistry& r2 = *ExplorerRegistry;
  TModuleExplorerOptions* opts = r2.Options(lanPascal);
  EXPECT_EQ(opts->FileExtensions(), QStringLiteral("pas;dpr;dpk;inc"));
  EXPECT_EQ(r2.ModuleLanguage(QStringLiteral("/x/Unit1.INC")), lanPascal);
  EXPECT_EQ(r2.ModuleLanguage(QStringLiteral("/x/readme.txt")), lanUndefined);
  EXPECT_EQ(r2.ModuleLanguage(QStringLiteral("/x/noext")), lanUndefined);
  EXPECT_TRUE(r2.IsSourceModule(QStringLiteral("Project1.dpr")));
  EXPECT_FALSE(r2.IsSourceModule(QStringLiteral("a.txt")));

  // The extension selects the explorer class, and the full path is stored in the new module. The
  // explorer uses the registry's own options object, not a copy.
  auto e = r2.CreateExplorer(QStringLiteral("/x/Unit1.pas"));
  ASSERT_NE(dynamic_cast<TLineExplorer*>(e.get()), nullptr);
  EXPECT_EQ(e->Module()->FileName(), QStringLiteral("/x/Unit1.pas"));
  EXPECT_EQ(e->ExplorerOptions(), opts);
  EXPECT_THROW(r2.CreateExplorer(QStringLiteral("a.txt")), EAbort);

  // Unregistering the options class leaves the options already made in use, whereas unregistering
  // the explorer class makes creation abort again.
  r2.UnregisterExplorerOptions(OptionsClassOf<TPasOptions>());
  EXPECT_EQ(r2.Options(lanPascal), opts);
  r2.UnregisterExplorer(ExplorerClassOf<TLineExplorer>());
  EXPECT_THROW(r2.CreateExplorer(lanPascal), EAbort);
}

}  // namespace
