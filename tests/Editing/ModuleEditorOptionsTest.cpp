// The module editor options: clamps, the automatic editor synchronisation switch, the
// persistence rules, the class registry and the instance per language; and their reset.
#include "Editing/EditingOptions.h"
#include "Editing/GoldenTextRunner.h"
#include "Editing/PascalEditors.h"

#include "Engine/CodePreferences.h"
#include "Engine/SortingOpts.h"
#include "OptionsModel/JarnexOpts.h"
#include "World/DebugLog.h"

namespace kyx::test {
namespace {

// Checks the editing options at three levels: the values of one options object, the registry that
// decides which class serves a language, and the reset of all editing options. Values are partly
// written and read through the published property table, which also tells whether a property is
// stored. The registry and the instances are shared by the whole process, so tests that change
// them use a fixture that puts the usual Pascal class back. This class adds nothing but its
// language, so a dynamic_cast to it shows whether the registry used it.
class TPascalTestOptions : public TModuleEditorOptions {
public:
  static TSourceLanguageKind LanguageKind() { return lanPascal; }
};

// Matches the exact name, including case, and returns nullptr when the class publishes no such
// property.
const TPropInfo* FindProp(const TPublishedClass& Class, const QString& Name) {
  for (const TPropInfo* prop : Class.Properties())
    if (prop->Name() == Name) return prop;
  return nullptr;
}

struct TClampCase {
  const char* Property;
  int Value;
  int Stored;
};

// Each property gets a value below its range, one above it and one inside. For BlockIndention 0
// becomes 1, 40 becomes 12 and 7 stays, so out-of-range values move to the nearest limit and are
// not rejected.
TEST(ModuleEditorOptions, IntegerPropertiesAreClamped) {
  const TClampCase cases[] = {
      {"BlockIndention", 0, 1},   {"BlockIndention", 40, 12},  {"BlockIndention", 7, 7},
      {"WrapMargin", 10, 40},     {"WrapMargin", 5000, 1024},  {"WrapMargin", 120, 120},
      {"WrapIndention", -3, 0},   {"WrapIndention", 25, 20},   {"WrapIndention", 6, 6},
  };
  for (const TClampCase& c : cases) {
    SCOPED_TRACE(std::string(c.Property) + " " + std::to_string(c.Value));
    TModuleEditorOptions options;
    const TPropInfo* prop = FindProp(options.PublishedClass(), QString::fromLatin1(c.Property));
    ASSERT_NE(prop, nullptr);
    prop->SetValue(&options, c.Value);
    EXPECT_EQ(prop->GetValue(&options).toInt(), c.Stored);
  }
}

TEST(ModuleEditorOptions, DefaultsAsBuilt) {
  TModuleEditorOptions options;
  EXPECT_EQ(options.ToDoText(), QStringLiteral("// TODO -cKv: <!Location!> default body inserted"));
  EXPECT_EQ(options.CommentEntityText(), QStringLiteral("// TODO: <!Location!>"));
  EXPECT_TRUE(options.CommentText().isEmpty());
  EXPECT_EQ(options.BlockIndention(), 2);
  EXPECT_EQ(options.TabWidth(), 2);
  EXPECT_EQ(options.WrapMargin(), 80);
  EXPECT_EQ(options.WrapIndention(), 4);
  EXPECT_EQ(options.AddMethodVisibility(), scPublic);
  EXPECT_EQ(options.ImplementInterfaceVisibility(), scStrictPrivate);
  EXPECT_EQ(options.ExtractMethodMode(), exmTODOComment);
  EXPECT_EQ(options.AccessMethodDelMode(), dmAsk);
  EXPECT_TRUE(options.AddToDoItem());
  EXPECT_EQ(options.MemberInsertionMode(), mimSorted);
  // The insertion mode follows this switch: sorted while it is on, appended once it is off.
  options.SetInsertMembersSorted(false);
  EXPECT_EQ(options.MemberInsertionMode(), mimAppend);
  EXPECT_EQ(options.RedivedErivivoOptions(), nullptr);
}

TEST(ModuleEditorOptions, AutoIDESyncNeedsCanAutoIDESync) {
  TModuleEditorOptions options;
  // The request is remembered although it has no effect yet. AutoIDESync reads false until
  // ThisIDECanSyncOptions is called, then reads true without being set again.
  options.SetAutoIDESync(true);
  EXPECT_FALSE(options.AutoIDESync());
  const TPropInfo* can = FindProp(options.PublishedClass(), QStringLiteral("CanAutoIDESync"));
  const TPropInfo* autoSync = FindProp(options.PublishedClass(), QStringLiteral("AutoIDESync"));
  can->SetValue(&options, 1);  // writes through the property are ignored
  EXPECT_FALSE(options.CanAutoIDESync());
  // Whether AutoIDESync is stored depends on the same condition, while CanAutoIDESync is not
  // stored before or after the call.
  EXPECT_FALSE(autoSync->IsStored(&options));
  EXPECT_FALSE(can->IsStored(&options));
  options.ThisIDECanSyncOptions();
  EXPECT_TRUE(options.CanAutoIDESync());
  EXPECT_TRUE(options.AutoIDESync());
  EXPECT_TRUE(autoSync->IsStored(&options));
  EXPECT_FALSE(can->IsStored(&options));
  EXPECT_FALSE(FindProp(options.PublishedClass(), QStringLiteral("ExplicitlyImplementInterfaces"))->IsStored(&options));
  EXPECT_TRUE(FindProp(options.PublishedClass(), QStringLiteral("ToDoText"))->IsStored(&options));
}

TEST(ModuleEditorOptions, PublishedPropertiesInDeclarationOrder) {
  QStringList names;
  for (const TPropInfo* prop : TModuleEditorOptions::PublishedTable().Properties()) names << prop->Name();
  // A property added to or removed from the published table changes this count.
  EXPECT_EQ(names.size(), 26);
  EXPECT_EQ(names.first(), QStringLiteral("AccessMethodDelMode"));
  EXPECT_EQ(names.last(), QStringLiteral("WrapSyntaxSensitive"));
  EXPECT_TRUE(names.indexOf(QStringLiteral("AutoIDESync")) < names.indexOf(QStringLiteral("BlockIndention")));
  QStringList rename;
  for (const TPropInfo* prop : TRedivedErivivoOptions::PublishedTable().Properties()) rename << prop->Name();
  EXPECT_EQ(rename, (QStringList{QStringLiteral("IncludeProlog"), QStringLiteral("ParamRenameMode"),
                                 QStringLiteral("PlainText"), QStringLiteral("RenameDefaultNames")}));
  TRedivedErivivoOptions renameOptions;
  EXPECT_EQ(renameOptions.ParamRenameMode(), prmAsk);
  EXPECT_TRUE(renameOptions.IncludeProlog());
}

class ModuleEditorOptionsInstances : public ::testing::Test {
protected:
  void TearDown() override {
    // The test class goes first and the instances after it, so that the next request for an
    // instance builds one from the class registered at the end.
    UnregisterModuleEditorOptions(ModuleEditorOptionsClassOf<TPascalTestOptions>());
    FreeModuleEditorOptions();
    SetDebugLogHook({});
    // The class registered at start-up serves the tests that follow.
    RegisterModuleEditorOptions(ModuleEditorOptionsClassOf<TPascalEditorOptions>());
  }
};

TEST_F(ModuleEditorOptionsInstances, AnUnregisteredLanguageLogsItsAssertionAndFallsBack) {
  QStringList logged;
  SetDebugLogHook([&](const QString& Msg) { logged << Msg; });
  UnregisterModuleEditorOptions(ModuleEditorOptionsClassOf<TPascalEditorOptions>());
  // Drops instances made by earlier tests; otherwise Instance could return one of those and not
  // consult the registry.
  FreeModuleEditorOptions();
  TModuleEditorOptions* first = TModuleEditorOptions::Instance(lanPascal);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(dynamic_cast<TPascalTestOptions*>(first), nullptr);
  // Other messages may be logged as well, so one that contains the text is enough.
  EXPECT_TRUE(std::any_of(logged.begin(), logged.end(),
                          [](const QString& M) { return M.contains(QStringLiteral("No module editor options class")); }));
  // The fallback object is kept like a regular one: a second request gives the same pointer.
  EXPECT_EQ(TModuleEditorOptions::Instance(lanPascal), first);
}

TEST_F(ModuleEditorOptionsInstances, TheRegisteredClassMakesTheInstanceOnce) {
  // The usual Pascal class is still registered at this point, and the class registered here takes
  // precedence over it.
  RegisterModuleEditorOptions(ModuleEditorOptionsClassOf<TPascalTestOptions>());
  TModuleEditorOptions* pascal = TModuleEditorOptions::Instance(lanPascal);
  EXPECT_NE(dynamic_cast<TPascalTestOptions*>(pascal), nullptr);
  EXPECT_EQ(TModuleEditorOptions::Instance(lanPascal), pascal);
  EXPECT_NE(TModuleEditorOptions::Instance(lanUndefined), pascal);
  // An instance destroyed otherwise leaves the table.
  delete pascal;
  // Had the deleted object stayed in the table, this would return a dangling pointer. The new
  // pointer is not compared with the old one, since the allocator may reuse the address.
  TModuleEditorOptions* again = TModuleEditorOptions::Instance(lanPascal);
  EXPECT_NE(dynamic_cast<TPascalTestOptions*>(again), nullptr);
  UnregisterModuleEditorOptions(ModuleEditorOptionsClassOf<TPascalTestOptions>());
  FreeModuleEditorOptions();
  EXPECT_EQ(dynamic_cast<TPascalTestOptions*>(TModuleEditorOptions::Instance(lanPascal)), nullptr);
}

// Moves settings in four option objects away from their defaults, so that one call to
// ResetEditingOptions has something to undo in each.
TEST_F(ModuleEditorTest, ResetEditingOptionsRestoresTheBuiltInDefaults) {
  TModuleEditorOptions::Instance(lanPascal)->SetBlockIndention(8);
  TModuleEditorOptions::Instance(lanPascal)->SetAddToDoItem(false);
  Preferences(lanPascal)->SetStateFieldPrefix(QStringLiteral("m_"));
  ASSERT_NE(PascalSortingOptions, nullptr);
  // No fixed default is written down for this option or the bookmark. The test compares with the
  // value found here, which therefore has to be the default when the test starts.
  const bool sortInRegions = PascalSortingOptions->SortInRegions();
  PascalSortingOptions->SetSortInRegions(!sortInRegions);
  const int bookmark = JarnexOptions()->AddMethodBookmark();
  // Picks a value that differs from the current one in either case: 3 becomes 4, anything else
  // becomes 3.
  JarnexOptions()->SetAddMethodBookmark(bookmark == 3 ? 4 : 3);
  ResetEditingOptions();
  // The instance is requested again after the reset, so the check does not depend on the reset
  // keeping the same object.
  EXPECT_EQ(TModuleEditorOptions::Instance(lanPascal)->BlockIndention(), 2);
  EXPECT_TRUE(TModuleEditorOptions::Instance(lanPascal)->AddToDoItem());
  EXPECT_EQ(Preferences(lanPascal)->StateFieldPrefix(), QStringLiteral("F"));
  EXPECT_EQ(PascalSortingOptions->SortInRegions(), sortInRegions);
  EXPECT_EQ(JarnexOptions()->AddMethodBookmark(), bookmark);
}

}  // namespace
}  // namespace kyx::test
