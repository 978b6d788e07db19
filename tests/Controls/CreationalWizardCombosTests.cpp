// The creational wizard's choice lists as combo boxes: captions, method items as user data,
// enabled states and the first item chosen.
#include "Controls/CreationalWizardCombos.h"

#include "Editing/KyxCreationalWizards.h"
#include "Engine/ClassItems.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <memory>

namespace kyx::test {
namespace {

// Builds a class item by hand, wraps it in wizard data and checks that the two combo boxes show
// its methods and hand the same objects back through CreationalComboMethod. The fixture sets up
// the source languages before each test and releases them afterwards.
class CreationalWizardCombosTest : public ::testing::Test {
protected:
  void SetUp() override { InitializeSourceLanguages(); }
  void TearDown() override { FinalizeSourceLanguages(); }

  static QStringList Items(const QComboBox& Combo) {
    QStringList result;
    for (int i = 0; i < Combo.count(); ++i) result << Combo.itemText(i);
    return result;
  }
};

TEST_F(CreationalWizardCombosTest, TheListsCarryTheirMethods) {
  std::unique_ptr<TClassItem> c = TCodeItem::NewItem<TClassItem>();
  c->SetName(QStringLiteral("TThing"));
  c->SetClassKind(clClass);
  auto* ctor = TCodeItem::NewChild<TMethodItem>(c.get());
  ctor->SetName(QStringLiteral("CreateNamed"));
  ctor->SetMethodKind(mkConstructor);
  ctor->SetParameters(QStringLiteral("const AName: string"));
  // The data works on the raw class pointer, so it is declared after the owning pointer and
  // destroyed before it.
  TCreationalWizardData data(c.get(), nullptr);
  QComboBox constructors;
  QComboBox destructors;
  // The leftover item and the disabled box show that initialising replaces old rows and also
  // restores the enabled state.
  constructors.addItem(QStringLiteral("old"));
  destructors.setEnabled(false);
  InitCreationalWizardCombos(data, &constructors, &destructors, false);
  // The caption keeps only the parameter types, so "const AName: string" appears as "(string)".
  // The class's own constructor stands between the fixed first and last rows.
  EXPECT_EQ(Items(constructors), (QStringList{QStringLiteral("\u00abnone\u00bb"), QStringLiteral("CreateNamed(string)"),
                                              QStringLiteral("\u00abnew Create()\u00bb")}));
  EXPECT_EQ(Items(destructors), (QStringList{QStringLiteral("\u00abnone\u00bb"), QStringLiteral("\u00abnew destructor\u00bb")}));
  EXPECT_TRUE(constructors.isEnabled());
  EXPECT_TRUE(destructors.isEnabled());
  EXPECT_EQ(constructors.currentIndex(), 0);
  // The first row carries no method, so callers must expect null for a valid selection too.
  EXPECT_EQ(CreationalComboMethod(&constructors), nullptr);
  constructors.setCurrentIndex(1);
  EXPECT_EQ(CreationalComboMethod(&constructors), ctor);
  constructors.setCurrentIndex(2);
  EXPECT_EQ(CreationalComboMethod(&constructors), data.DefaultConstructor());
  destructors.setCurrentIndex(1);
  EXPECT_EQ(CreationalComboMethod(&destructors), data.NewDestructor());

  // A record has no destructors.
  c->SetClassKind(clRecord);
  // The data object was built while the kind was clClass and is reused here, so the changed kind
  // has to be noticed without rebuilding it.
  InitCreationalWizardCombos(data, &constructors, &destructors, false);
  EXPECT_FALSE(destructors.isEnabled());
  EXPECT_EQ(CreationalComboMethod(nullptr), nullptr);
}

}  // namespace
}  // namespace kyx::test
