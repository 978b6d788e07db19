#include "Engine/CodeItemModels.h"

#include "Engine/CodeItems.h"

#include <gtest/gtest.h>

using namespace kyx;

namespace {

// Counts how often it is freed.
class TCountedModel : public TCodeItemModel {
public:
  explicit TCountedModel(int& Freed) : FFreed(Freed) {}
  ~TCountedModel() override { ++FFreed; }

private:
  int& FFreed;
};

TEST(CodeItemModel, TheBaseModelKnowsNothing) {
  TCodeItemModel model;
  TStringList names;
  model.LoadClasses(names, ClassKinds, lanPascal);
  model.LoadDelegates(names, lanPascal);
  EXPECT_EQ(names.Count(), 0);
  EXPECT_EQ(model.FindDelegateCopy(QStringLiteral("TNotifyEvent"), lanPascal), nullptr);
  EXPECT_FALSE(model.IsModelDelegateType(QStringLiteral("TNotifyEvent")));
  EXPECT_EQ(model.ConvertModuleTag(QStringLiteral("//tag"), 1), 0);
  QString module = QStringLiteral("kept");
  EXPECT_FALSE(model.LocateModuleContainingClass(lanPascal, QStringLiteral("TFoo"), true, module, ClassKinds));
  EXPECT_EQ(module, "kept");
}

TEST(CodeItemModel, TheRegisteredModelHasOneOwner) {
  int freedFirst = 0;
  int freedSecond = 0;
  EXPECT_EQ(CodeItemModel(), nullptr);
  SetCodeItemModel(std::make_unique<TCountedModel>(freedFirst));
  TCodeItemModel* first = CodeItemModel();
  ASSERT_NE(first, nullptr);
  // Registering the registered model again gives it no second owner.
  SetCodeItemModel(std::unique_ptr<TCodeItemModel>(first));
  EXPECT_EQ(freedFirst, 0);
  SetCodeItemModel(std::make_unique<TCountedModel>(freedSecond));  // replaces and frees the first
  EXPECT_EQ(freedFirst, 1);
  FreeCodeItemModel();
  FreeCodeItemModel();
  EXPECT_EQ(freedSecond, 1);
  EXPECT_EQ(CodeItemModel(), nullptr);
}

}  // namespace
