// The merged type name list with a code model that hands over its delegate types as a whole
// list (as the module cache's model does): the presets, the history and the classes stay.
#include "Engine/TypePresets.h"

#include "CodeModelTestSupport.h"
#include "Engine/CodeItemModels.h"
#include "Platform/Windows/Registry.h"

#include <QStringList>

namespace kyx::test {
namespace {

// Knows one class and replaces the lines of the delegate list it is given.
class TWholeListModel : public TCodeItemModel {
public:
  void LoadClasses(TStrings& Strings, TCodeItems Kinds, TSourceLanguageKind) override {
    if (Kinds.Contains(ckClass)) Strings.Add(QStringLiteral("TShape"));
  }
  void LoadDelegates(TStrings& Strings, TSourceLanguageKind) override {
    TStringList Delegates;
    Delegates.Add(QStringLiteral("TShapeEvent"));
    Strings.Assign(&Delegates);
  }
};

class TypeNamesDelegateListTest : public CodeModelTest {
protected:
  void SetUp() override {
    CodeModelTest::SetUp();
    InitializeTypePresets();
    TRegistry Registry;
    Registry.DeleteKey(TypePresetStore->TypePresetsRegKey());
  }
  void TearDown() override {
    FinalizeTypePresets();
    FreeCodeItemModel();
    CodeModelTest::TearDown();
  }
};

TEST_F(TypeNamesDelegateListTest, ADelegateListHandedOverWholeKeepsTheOtherNames) {
  SetCodeItemModel(std::make_unique<TWholeListModel>());
  AddToTypeNameHistory(QStringLiteral("TUsedBefore"), lanPascal);
  TypeNamesStore->MarkTypesDirty(lanPascal);
  TypeNamesStore->ValidateTypes(lanPascal);
  const TStringList& Names = TypeNamesStore->GetTypeNames(lanPascal);
  for (const char* Name : {"Integer", "string", "Boolean", "TUsedBefore", "TShape", "TShapeEvent"})
    EXPECT_GE(Names.IndexOf(QLatin1String(Name)), 0) << Name;
  // In store order: the presets first, the delegates last.
  EXPECT_EQ(Names.Get(0), QStringLiteral("Integer"));
  EXPECT_EQ(Names.Get(Names.Count() - 1), QStringLiteral("TShapeEvent"));
  TypeNameHistory(lanPascal).Clear();
}

}  // namespace
}  // namespace kyx::test
