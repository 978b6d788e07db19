// Type name presets: defaults, cleaning, registry load and save (with the error report), the
// spelling hook of generated type names, observers and the lazily merged type name lists.
#include "Engine/TypePresets.h"

#include "../World/MessageRecorder.h"
#include "CodeModelTestSupport.h"
#include "Engine/CodeItemModels.h"
#include "Platform/Windows/Registry.h"
#include "World/Kyx.Messaging.h"

#include <QStringList>

namespace kyx::test {
namespace {

// Flattens the list into a QStringList, so that one comparison checks the entries, their order and
// their number together.
QStringList PresetLines(const TStrings& S) {
  QStringList out;
  for (int i = 0; i < S.Count(); ++i) out << S.Get(i);
  return out;
}

// The fourteen built-in presets in store order. The tests compare case-sensitively and by
// position, so a change of spelling or order in the store has to be made here too.
const QStringList kDefaults{"Integer", "LongInt", "LongWord", "Boolean",    "Extended", "Double",   "Char",
                            "Variant", "string",  "WideString", "TRect",    "TList",    "TStrings", "TStringList"};

// A code item model that knows one class and one delegate type.
class TKnownTypesModel : public TCodeItemModel {
public:
  void LoadClasses(TStrings& Strings, TCodeItems Kinds, TSourceLanguageKind) override {
    // Adds to Strings without clearing it and only when classes are among the kinds asked for, so
    // names already in the list stay.
    if (Kinds.Contains(ckClass)) Strings.AddStrings(Classes);
  }
  void LoadDelegates(TStrings& Strings, TSourceLanguageKind) override { Strings.Add(QStringLiteral("TMyEvent")); }
  // Public and changeable, so that a test can add a class after the model has been handed over.
  QStringList Classes{"TMyClass"};
};

class TypePresetsTest : public CodeModelTest {
protected:
  // The store has to exist before it can be asked for its key. Deleting the key keeps values saved
  // by an earlier test out of this one; the presets in memory are untouched by that.
  void SetUp() override {
    CodeModelTest::SetUp();
    InitializeTypePresets();
    TRegistry reg;
    reg.DeleteKey(TypePresetStore->TypePresetsRegKey());
  }
  void TearDown() override {
    FinalizeTypePresets();
    FreeCodeItemModel();
    CodeModelTest::TearDown();
  }
  // Returns void because ASSERT_TRUE needs it. A failed assertion leaves only this helper and not
  // the test that called it.
  static void WritePresetValue(const QString& Value) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(TypePresetStore->TypePresetsRegKey(), true));
    reg.WriteString(QStringLiteral("Object Pascal"), Value);
  }
  // Hands out the store's own list by reference, so edits made through it are edits of the
  // presets.
  static TStringList& Pascal() { return TypePresetStore->GetPresets(lanPascal); }
};

TEST_F(TypePresetsTest, StartsWithTheDefaultsAndUndefinedMeansPascal) {
  EXPECT_EQ(PresetLines(Pascal()), kDefaults);
  // Compares addresses: the undefined language has to give the very same list, not an equal copy.
  EXPECT_EQ(&TypePresetStore->GetPresets(lanUndefined), &Pascal());
  EXPECT_TRUE(TypePresetStore->TypePresetsRegKey().endsWith(QStringLiteral("\\PredefinedTypes")));
}

TEST_F(TypePresetsTest, LoadingCleansTheStoredList) {
  // Of the six entries two survive: the empty one, "other..." and "void" go, and "integer" goes as
  // a duplicate of "Integer", since case does not count.
  WritePresetValue(QStringLiteral("Integer,\"\",integer,other...,void,TFoo"));
  TMessageRecorder<TErrorDialogMessage> errors;
  TypePresetStore->LoadPresets();
  EXPECT_EQ(PresetLines(Pascal()), (QStringList{"Integer", "TFoo"}));
  EXPECT_TRUE(errors.Texts().isEmpty());
}

TEST_F(TypePresetsTest, AMissingKeyOrValueKeepsThePresets) {
  // The first load finds no key at all. The second finds the key, but only with a value for
  // another language.
  TypePresetStore->LoadPresets();
  EXPECT_EQ(PresetLines(Pascal()), kDefaults);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(TypePresetStore->TypePresetsRegKey(), true));
  reg.WriteString(QStringLiteral("Other Language"), QStringLiteral("X"));
  TypePresetStore->LoadPresets();
  EXPECT_EQ(PresetLines(Pascal()), kDefaults);
}

TEST_F(TypePresetsTest, AnUnreadableValueIsReportedOnceAndTheDefaultsComeBack) {
  // Moves the presets away from the defaults first, as otherwise a load that changed nothing would
  // pass too.
  Pascal().SetCommaText(u"TOnly");
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(TypePresetStore->TypePresetsRegKey(), true));
    // An integer stored under the name where the loader expects text makes the read fail. The
    // block ends the life of the registry object before the presets are loaded.
    reg.WriteInteger(QStringLiteral("Object Pascal"), 7);
  }
  TMessageRecorder<TErrorDialogMessage> errors;
  TypePresetStore->LoadPresets();
  // Has to be fatal, because the next lines read entry 0.
  ASSERT_EQ(errors.Texts().size(), 1);
  EXPECT_TRUE(errors.Texts()[0].startsWith(QStringLiteral("Error loading Object Pascal Type Presets: \n")));
  EXPECT_TRUE(errors.Texts()[0].endsWith(QStringLiteral("\nRestored default presets.")));
  EXPECT_EQ(PresetLines(Pascal()), kDefaults);
}

TEST_F(TypePresetsTest, SavedPresetsLoadBack) {
  // The quotes keep "My Type" one entry, as comma text also splits at blanks. The name then shows
  // that saving and loading preserve the blank.
  Pascal().SetCommaText(u"Integer,\"My Type\",TBar");
  TypePresetStore->SavePresets();
  // Puts the defaults back in memory, so the saved names can only return by way of the registry.
  TypePresetStore->InitPresets(lanPascal);
  ASSERT_EQ(PresetLines(Pascal()), kDefaults);
  TypePresetStore->LoadPresets();
  EXPECT_EQ(PresetLines(Pascal()), (QStringList{"Integer", "My Type", "TBar"}));
}

TEST_F(TypePresetsTest, CheckPresetsCleansAnyList) {
  TStringList list;
  // TA loses its surrounding blanks and stays, "VOID" goes in spite of its case, "ta" repeats TA,
  // the empty entry and "other..." go, and TB stays.
  list.SetCommaText(u"  TA  ,VOID,ta,\"\",other...,TB");
  TypePresetStore->CheckPresets(list, lanPascal);
  EXPECT_EQ(PresetLines(list), (QStringList{"TA", "TB"}));
}

// A built-in type is matched to its preset without regard to case, and the preset's spelling wins:
// with "Longint" in the list, dtLongInt is written that way. Once the entry is deleted, the
// built-in "LongInt" is used again.
TEST_F(TypePresetsTest, ThePresetSpellingOfABuiltInTypeReachesGeneratedNames) {
  EXPECT_EQ(PascalDataTypeStr(dtLongInt), "LongInt");
  const int index = Pascal().IndexOf(QStringLiteral("LongInt"));
  ASSERT_GE(index, 0);
  Pascal().Put(index, QStringLiteral("Longint"));
  EXPECT_EQ(PascalDataTypeStr(dtLongInt), "Longint");
  EXPECT_EQ(DataTypeStrL(lanPascal, dtLongInt), "Longint");
  EXPECT_EQ(PascalDataTypeStr(dtInteger), "Integer");
  Pascal().Delete(Pascal().IndexOf(QStringLiteral("Longint")));
  EXPECT_EQ(PascalDataTypeStr(dtLongInt), "LongInt");
  FinalizeTypePresets();
  // Finalizing has to take the hook away, as it would otherwise outlive the store. The store is
  // then set up again for TearDown.
  EXPECT_FALSE(bool(PascalTypeCheckHook));
  InitializeTypePresets();
}

TEST_F(TypePresetsTest, PresetChangesNotifyObserversAndTheMergedListIsRebuiltLazily) {
  // Declared before the observer, whose callback holds a reference to it, so it is destroyed after
  // the observer.
  QList<TSourceLanguageKind> heard;
  TTypePresetObserver observer;
  observer.OnPresetsChange = [&](TSourceLanguageKind L) { heard << L; };
  TTypeNames& names = TypeNamesStore->TypeNames(lanPascal);
  TypeNamesStore->ValidateTypes(lanPascal);
  EXPECT_FALSE(names.TypesDirty());
  // Only the first fourteen names are compared, because other names may follow the presets in the
  // merged list.
  EXPECT_EQ(PresetLines(names.TypeNames()).mid(0, kDefaults.size()), kDefaults);

  Pascal().Add(QStringLiteral("TNew"));
  EXPECT_EQ(heard, QList<TSourceLanguageKind>{lanPascal});
  EXPECT_TRUE(names.TypesDirty());
  // A change only marks the merged list dirty. GetTypeNames still hands out the old names until
  // ValidateTypes rebuilds them.
  EXPECT_FALSE(TypeNamesStore->GetTypeNames(lanPascal).IndexOf(QStringLiteral("TNew")) >= 0);
  TypeNamesStore->ValidateTypes(lanPascal);
  EXPECT_GE(TypeNamesStore->GetTypeNames(lanPascal).IndexOf(QStringLiteral("TNew")), 0);

  // One begin/end update is one change event.
  Pascal().BeginUpdate();
  Pascal().Add(QStringLiteral("TA"));
  Pascal().Add(QStringLiteral("TB"));
  Pascal().EndUpdate();
  // One event came from TNew and one from TA and TB together.
  EXPECT_EQ(heard.size(), 2);
}

TEST_F(TypePresetsTest, KnownClassesAndDelegatesJoinAfterTheClassListChanges) {
  auto model = std::make_unique<TKnownTypesModel>();
  // The model's ownership moves away in the next line, so this plain pointer is good only while
  // the model stays installed.
  TKnownTypesModel* known = model.get();
  SetCodeItemModel(std::move(model));
  Pascal().SetCommaText(u"TPreset");
  AddToTypeNameHistory(QStringLiteral("THistory"), lanPascal);
  TypeNamesStore->ValidateTypes(lanPascal);
  // The exact comparison fixes the merge order: presets, history, classes, delegates.
  EXPECT_EQ(PresetLines(TypeNamesStore->GetTypeNames(lanPascal)),
            (QStringList{"TPreset", "THistory", "TMyClass", "TMyEvent"}));

  // The model tells nobody about this change. The merged list is rebuilt only after the class list
  // notification below has made it dirty.
  known->Classes << QStringLiteral("TAdded");
  TypeNamesStore->ValidateTypes(lanPascal);  // not dirty: nothing changes
  EXPECT_LT(TypeNamesStore->GetTypeNames(lanPascal).IndexOf(QStringLiteral("TAdded")), 0);
  TClassListChanged::Notify();
  TypeNamesStore->ValidateTypes(lanPascal);
  EXPECT_GE(TypeNamesStore->GetTypeNames(lanPascal).IndexOf(QStringLiteral("TAdded")), 0);
  // Removes THistory again, so that it cannot turn up in the merged list of a later test.
  TypeNameHistory(lanPascal).Clear();
}

// The observer's destructor runs while the store pointer is null and has to cope with that. The
// store is created again afterwards for TearDown.
TEST_F(TypePresetsTest, AnObserverOutlivingTheStoreIsHarmless) {
  auto observer = std::make_unique<TTypePresetObserver>();
  FinalizeTypePresets();
  EXPECT_EQ(TypePresetStore, nullptr);
  observer.reset();
  InitializeTypePresets();
  EXPECT_NE(TypePresetStore, nullptr);
}

}  // namespace
}  // namespace kyx::test
