/*
 * Checks the preferences objects kept per source language: their defaults, which properties are
 * stored in each mode, the rules that derive one name or setting from another, a registry round
 * trip, and reads during writes. Most tests take the shared object from Preferences(), which lives
 * between InitPreferences and FreePreferences, so a change made in one test is gone in the next.
 * Published properties are also reached by name through TObjectAccess, the route that shows their
 * text form and whether they are stored.
 */
#include "Engine/CodePreferences.h"

#include "Platform/Windows/Registry.h"
#include "World/PropInfo.h"
#include "support/TempDir.h"
#include "support/TestStrings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace kyx;

namespace {

using kyx::test::Q;

class PreferencesTest : public ::testing::Test {
protected:
  void SetUp() override { InitPreferences(); }
  void TearDown() override { FreePreferences(); }

  // The text of a published property, and whether it is stored.
  static QString Value(TPreferences* P, const char* Name) {
    TObjectAccess access(P);
    int index = -1;
    // A non-fatal check, since the fatal gtest assertions need a function returning void. The
    // index stays guarded below, so an unknown name fails the test and yields an empty text.
    EXPECT_TRUE(access.FindProperty(Q(Name), index)) << Name;
    return index >= 0 ? access.Values(index) : QString();
  }
  static bool Stored(TPreferences* P, const char* Name) {
    TObjectAccess access(P);
    int index = -1;
    EXPECT_TRUE(access.FindProperty(Q(Name), index)) << Name;
    // An unknown name counts as not stored, on top of the failure reported above.
    return index >= 0 && access.IsStoredProp(index);
  }
};

TEST_F(PreferencesTest, OneObjectPerLanguageMadeOnFirstUse) {
  TPreferences* pascal = Preferences(lanPascal);
  EXPECT_EQ(Preferences(lanPascal), pascal);
  EXPECT_EQ(pascal->Language(), lanPascal);
  EXPECT_NE(Preferences(lanUndefined), pascal);
  EXPECT_EQ(Preferences(lanUndefined)->Language(), lanUndefined);
  EXPECT_THROW(Preferences(static_cast<TSourceLanguageKind>(3)), EAssertionFailed);
  // This ends the life of the object behind pascal, so the pointer must not be used from here on.
  // TearDown then frees the object made by the next call.
  FreePreferences();
  EXPECT_EQ(Preferences(lanPascal)->Language(), lanPascal);  // made again after a shutdown
}

TEST_F(PreferencesTest, PublishedDefaults) {
  TPreferences* p = Preferences(lanPascal);
  const struct {
    const char* Name;
    const char* Text;
  } defaults[] = {
      {"AccessVisibility", "scPrivate"},         {"ApplyPropCats", "False"},
      {"AutoDeriveModuleName", "False"},         {"AutoModuleNameFormat", "%ss"},
      {"_AutoModuleNameFmt", "[Class]s"},        {"ClassPrefix", "T"},
      {"DefaultReadAccess", "rwField"},          {"DefaultWriteAccess", "rwField"},
      {"EmptyInterfaceRoot", "False"},           {"EventDispatchBinding", "bkStatic"},
      {"EventDispatchPrefix", ""},               {"EventDispatchVisibility", "scProtected"},
      {"EventhandlerVisibility", "scPrivate"},   {"FieldParamPrefix", "A"},
      {"InstrumentedMethods", "False"},          {"InterfacePrefix", "I"},
      {"InterfaceRoot", "irIInterface"},         {"IntfCallConvention", "ccStdCall"},
      {"ModifiersOrder", ""},                    {"MulticastAddPrefix", "add_"},
      {"MulticastMethodVisibility", "scPublic"}, {"MulticastRemovePrefix", "remove_"},
      {"MulticastUsesEventVisibility", "True"},  {"NewMethodSnippet", ""},
      {"PropBinding", "csmbNonVirtual"},         {"PropConstWriteParam", "True"},
      {"PropExtWriteCode", "False"},             {"PropReadCode", "True"},
      {"PropReadSnippet", "Read Code"},          {"PropStateField", "False"},
      {"PropWriteCode", "True"},                 {"PropWriteParam", "Value"},
      {"PropWriteSnippet", "Write Code"},        {"ReadMethodPrefix", "Get"},
      {"ShowEmptyParamLists", "False"},          {"StateFieldCase", "sfcUnchanged"},
      {"StateFieldPrefix", "F"},                 {"StateFieldVisibility", "scPrivate"},
      {"StructPrefix", "T"},                     {"UseGenericInherited", "False"},
      {"UsesClauseGroupsDefault", "Winapi;System.Win;System;Data;REST;Xml;Vcl;FMX"},
      {"UsingInModule", "True"},                 {"WriteMethodPrefix", "Set"},
  };
  // The count makes the table complete: a newly published property fails here until it gets a row,
  // even if its default is right.
  EXPECT_EQ(TObjectAccess(p).Count(), int(std::size(defaults)));
  for (const auto& d : defaults) EXPECT_EQ(Value(p, d.Name), Q(d.Text)) << d.Name;
}

// The first flag of a case is the expectation before the add-in mode is switched on, the second
// the one after it. EventhandlerVisibility, for example, goes from not stored to stored, and
// ApplyPropCats the other way.
TEST_F(PreferencesTest, WhatIsStoredDependsOnAddInModeAndLanguage) {
  TPreferences* pascal = Preferences(lanPascal);
  TPreferences* undefined = Preferences(lanUndefined);
  struct TCase {
    const char* Name;
    bool Standalone;
    bool AddIn;
  };
  const TCase cases[] = {
      {"ApplyPropCats", true, false},       {"AutoModuleNameFormat", true, false},
      {"InstrumentedMethods", true, false}, {"EventhandlerVisibility", false, true},
      {"ClassPrefix", true, true},          {"_AutoModuleNameFmt", false, false},
      {"ModifiersOrder", false, false},     {"PropBinding", false, false},
      {"StateFieldCase", false, false},     {"UsingInModule", false, false},
      {"ShowEmptyParamLists", true, true},
  };
  for (const TCase& c : cases) EXPECT_EQ(Stored(pascal, c.Name), c.Standalone) << c.Name;
  // The same property is stored for Pascal, so the answer depends on the object's language as well
  // as on the mode.
  EXPECT_FALSE(Stored(undefined, "ShowEmptyParamLists"));
  // Both objects already exist at this point, so the switch has to reach existing objects and not
  // just those made later.
  DefinePrefsAsKyxPreferences();
  EXPECT_TRUE(pascal->IsJarnex());
  EXPECT_TRUE(undefined->IsJarnex());
  for (const TCase& c : cases) EXPECT_EQ(Stored(pascal, c.Name), c.AddIn) << c.Name;
}

TEST_F(PreferencesTest, AddInModeAppliesItsDefaultsOnceAndKeepsThem) {
  TPreferences* p = Preferences(lanPascal);
  p->SetIsJarnex(true);
  // The published default is rwField, so rwMethod shows that entering the mode changed it.
  // PropExtWriteCode likewise goes from False to True.
  EXPECT_EQ(p->DefaultWriteAccess(), rwMethod);
  EXPECT_TRUE(p->PropWriteCode());
  EXPECT_TRUE(p->PropExtWriteCode());
  p->SetDefaultWriteAccess(rwField);
  p->SetIsJarnex(true);  // no change: the defaults are not applied again
  EXPECT_EQ(p->DefaultWriteAccess(), rwField);
  // Differs from the standalone default rwField, so a reset on leaving the mode would show in the
  // last check.
  p->SetDefaultWriteAccess(rwMethod);
  p->SetIsJarnex(false);
  EXPECT_EQ(p->DefaultWriteAccess(), rwMethod);
}

// A parameter name drops the field prefix and puts "A" in front: FCount gives Count, then ACount.
// The F counts as a prefix only when the rest fits the state field case, so Foo becomes AFoo. With
// sfcCamelCase the first letter is also raised, so count gives ACount, while sfcUnchanged gives
// Acount.
TEST_F(PreferencesTest, FieldNamesAndParameterNames) {
  TPreferences* p = Preferences(lanPascal);
  EXPECT_EQ(p->DefaultFieldName(Q("Count")), "FCount");
  const struct {
    TStateFieldCase Case;
    const char* Field;
    const char* Param;
  } cases[] = {
      {sfcUnchanged, "FCount", "ACount"}, {sfcUnchanged, "Foo", "AFoo"},     // F then a lower-case letter
      {sfcUnchanged, "count", "Acount"},  {sfcCamelCase, "count", "ACount"}, {sfcCamelCase, "Fcount", "AFcount"},
      {sfcCamelCase, "F_x", "AF_x"},      {sfcLowerCase, "FCount", "ACount"}, {sfcUpperCase, "count", "Acount"},
      {sfcCamelCase, "F", "AF"},  // the prefix must be shorter than the name
  };
  for (const auto& c : cases) {
    p->SetStateFieldCase(c.Case);
    EXPECT_EQ(p->FieldParamName(Q(c.Field)), Q(c.Param)) << c.Field;
  }
}

TEST_F(PreferencesTest, TheModuleNameFormatReplacesItsPlaceholderAsPlainText) {
  TPreferences* p = Preferences(lanPascal);
  // The two properties are views of one setting: the Fmt form shows [Class] where the Format form
  // holds %s.
  p->SetAutoModuleNameFmt(Q("[Class]Unit"));
  EXPECT_EQ(p->AutoModuleNameFormat(), "%sUnit");
  EXPECT_EQ(p->AutoModuleNameFmt(), "[Class]Unit");
  // Text the user types is never read as a format: "%" and directives stay as they are.
  const char* texts[] = {"100%[Class]", "[Class]%d%%", "No placeholder", "[Class][Class]", "%[Class]s%"};
  for (const char* text : texts) {
    p->SetAutoModuleNameFmt(Q(text));
    EXPECT_EQ(p->AutoModuleNameFmt(), Q(text)) << text;
  }
  p->SetAutoModuleNameFmt(Q("100%[Class]"));
  // Only the placeholder is replaced and the user's own percent sign is not doubled. A
  // printf-style formatter would read this result as a literal percent sign followed by s, so the
  // text must not be handed to one.
  EXPECT_EQ(p->AutoModuleNameFormat(), "100%%s");
}

TEST_F(PreferencesTest, EmptyInterfaceRootFollowsTheInterfaceRoot) {
  TPreferences* p = Preferences(lanPascal);
  // EmptyInterfaceRoot reads as true when the root is irUnspecified, so any named root makes it
  // false.
  p->SetInterfaceRoot(irIUnknown);
  EXPECT_FALSE(p->EmptyInterfaceRoot());
  p->SetEmptyInterfaceRoot(false);  // no change
  EXPECT_EQ(p->InterfaceRoot(), irIUnknown);
  p->SetEmptyInterfaceRoot(true);
  EXPECT_EQ(p->InterfaceRoot(), irUnspecified);
  EXPECT_TRUE(p->EmptyInterfaceRoot());
  p->SetEmptyInterfaceRoot(false);
  // The earlier irIUnknown is not remembered: switching the flag off from the empty state gives
  // irIInterface.
  EXPECT_EQ(p->InterfaceRoot(), irIInterface);
}

TEST_F(PreferencesTest, SavedAndLoadedThroughTheRegistry) {
  kyx::test::TempDir dir;
  TRegistry reg(CreateRegistryStore(dir.File(Q("registry.kvreg"))));
  ASSERT_TRUE(reg.OpenKey(Q("\\Software\\KyxTests\\Preferences"), true));
  TPreferences saved;
  // These objects are made directly, not through Preferences(), so the language must be set by
  // hand. ShowEmptyParamLists is stored for Pascal but not for lanUndefined.
  saved.SetLanguage(lanPascal);
  saved.SetInterfacePrefix(Q("Intf"));
  saved.SetAccessVisibility(scStrictProtected);
  saved.SetDefaultReadAccess(rwMethod);
  saved.SetEmptyInterfaceRoot(true);
  saved.SetShowEmptyParamLists(true);
  saved.SetStateFieldCase(sfcCamelCase);  // not stored
  SaveInstanceToRegistry(&saved, reg);
  // The flag set above arrives as the root it implies, and an enumeration is written by its name.
  EXPECT_EQ(reg.ReadString(Q("InterfaceRoot")), "irUnspecified");
  EXPECT_FALSE(reg.ValueExists(Q("StateFieldCase")));
  EXPECT_FALSE(reg.ValueExists(Q("_AutoModuleNameFmt")));

  TPreferences loaded;
  loaded.SetLanguage(lanPascal);
  LoadInstanceFromRegistry(&loaded, reg);
  EXPECT_EQ(loaded.InterfacePrefix(), "Intf");
  EXPECT_EQ(loaded.AccessVisibility(), scStrictProtected);
  EXPECT_EQ(loaded.DefaultReadAccess(), rwMethod);
  EXPECT_EQ(loaded.InterfaceRoot(), irUnspecified);
  EXPECT_TRUE(loaded.ShowEmptyParamLists());
  // The saved object held sfcCamelCase; the loaded one keeps its default because no value was
  // written.
  EXPECT_EQ(loaded.StateFieldCase(), sfcUnchanged);
}

TEST_F(PreferencesTest, APrefixReadByAnotherThreadIsTheOldOrTheNewValue) {
  TPreferences* p = Preferences(lanPascal);
  const QString values[] = {Q("I"), Q("Intf"), Q("AnInterfacePrefixLongEnoughToAllocate")};
  std::atomic<bool> stop{false};
  std::atomic<int> reads{0};
  std::atomic<bool> torn{false};
  std::thread parser([&] {
    while (!stop.load()) {
      const QString prefix = p->InterfacePrefix();
      const QString cls = p->ClassPrefix();
      if (prefix != values[0] && prefix != values[1] && prefix != values[2]) torn.store(true);
      // The class prefix starts as "T" and is then given only the first two values. The interface
      // prefix needs no extra case, as its default "I" is already values[0].
      if (cls != values[0] && cls != values[1] && cls != Q("T")) torn.store(true);
      reads.fetch_add(1);
    }
  });
  // Runs for at least 2000 rounds and goes on until the reader has finished 100 passes, so a
  // thread that starts late still overlaps with the writes.
  for (int i = 0; i < 2000 || reads.load() < 100; ++i) {
    p->SetInterfacePrefix(values[i % 3]);
    p->SetClassPrefix(values[i % 2]);
    p->SetStructPrefix(values[(i + 1) % 3]);
  }
  stop.store(true);
  // The thread uses p and the locals by reference, so it must end before they go out of scope.
  // Destroying a std::thread that is still joinable would end the program.
  parser.join();
  EXPECT_FALSE(torn.load());
}

}  // namespace
