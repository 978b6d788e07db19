/*
 * Tests the replaceable model that the code items ask for class and delegate names. One such model
 * is registered globally and owned there; setting another frees the previous one, and shutting
 * down the source languages frees the last. With none registered, ActiveCodeItemModel still gives
 * callers something to ask, which answers like the base class. As the registration is shared by
 * all tests in the program, each test that registers a model also has it freed again.
 */
#include "Engine/CodeItemModels.h"

#include "Engine/CodeItems.h"
#include "Engine/SourceLanguages.h"

#include <gtest/gtest.h>

using namespace kyx;

namespace {

// Counts how often it is freed.
class TCountedModel : public TCodeItemModel {
public:
  // The counter belongs to the test and has to outlive the model, because the destructor writes to
  // it.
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
  // A failed search must leave the caller's module name as it was.
  QString module = QStringLiteral("kept");
  EXPECT_FALSE(model.LocateModuleContainingClass(lanPascal, QStringLiteral("TFoo"), true, module, ClassKinds));
  EXPECT_EQ(module, "kept");
}

TEST(CodeItemModel, TheRegisteredModelHasOneOwner) {
  int freedFirst = 0;
  int freedSecond = 0;
  // Holds only if no earlier test has left a model registered.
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
  // The second call finds nothing registered and must do nothing.
  FreeCodeItemModel();
  EXPECT_EQ(freedSecond, 1);
  EXPECT_EQ(CodeItemModel(), nullptr);
}

// Knows one class, TKnown, declared in Known.pas.
class TOneClassModel : public TCodeItemModel {
public:
  void LoadClasses(TStrings& Strings, TCodeItems Kinds, TSourceLanguageKind) override {
    if (Kinds.Contains(ckClass)) Strings.Add(QStringLiteral("TKnown"));
  }
  bool LocateModuleContainingClass(TSourceLanguageKind, const QString& ARefTypeName, bool JustFileName,
                                   QString& ModuleName, TCodeItems) override {
    if (ARefTypeName != u"TKnown") return false;
    ModuleName = JustFileName ? QStringLiteral("Known.pas") : QStringLiteral("/src/Known.pas");
    return true;
  }
};

// What a caller of the model sees: the class names it loads and whether it locates TKnown.
struct TAnswers {
  QStringList Classes;
  bool Located = false;
  QString ModuleName;
};

TAnswers Ask() {
  TAnswers answers;
  TStringList names;
  // Loading has to replace the content of the list, so this entry may not show up in the answers.
  names.Add(QStringLiteral("stale"));
  TCodeItem::LoadClassesBuffered(names, ClassKinds, lanPascal);
  answers.Classes = names.ToStringList();
  // Stays in place when no model locates the class, which makes an untouched name visible.
  answers.ModuleName = QStringLiteral("none");
  answers.Located = ActiveCodeItemModel().LocateModuleContainingClass(lanPascal, QStringLiteral("TKnown"), true,
                                                                       answers.ModuleName, ClassKinds);
  return answers;
}

TEST(CodeItemModel, NoModelAndTheBaseModelAnswerAlike) {
  FreeCodeItemModel();
  const TAnswers none = Ask();
  EXPECT_EQ(none.Classes, QStringList());
  EXPECT_FALSE(none.Located);
  EXPECT_EQ(none.ModuleName, "none");
  EXPECT_FALSE(ActiveCodeItemModel().IsModelDelegateType(QStringLiteral("TNotifyEvent")));

  SetCodeItemModel(std::make_unique<TCodeItemModel>());
  // Compares addresses: a registered model is used itself, not a copy or a stand-by object.
  EXPECT_EQ(&ActiveCodeItemModel(), CodeItemModel());
  const TAnswers base = Ask();
  EXPECT_EQ(base.Classes, none.Classes);
  EXPECT_EQ(base.Located, none.Located);
  EXPECT_EQ(base.ModuleName, none.ModuleName);

  SetCodeItemModel(std::make_unique<TOneClassModel>());
  const TAnswers known = Ask();
  EXPECT_EQ(known.Classes, QStringList{"TKnown"});
  EXPECT_TRUE(known.Located);
  EXPECT_EQ(known.ModuleName, "Known.pas");
  FreeCodeItemModel();
}

TEST(CodeItemModel, TheSourceModelsShutdownFreesTheRegisteredModelOnce) {
  int freed = 0;
  InitializeSourceLanguages();
  SetCodeItemModel(std::make_unique<TCountedModel>(freed));
  // Shutdown frees the model, so the later explicit call finds none and the count stays at 1.
  FinalizeSourceLanguages();
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(CodeItemModel(), nullptr);
  FreeCodeItemModel();
  EXPECT_EQ(freed, 1);
}

}  // namespace
