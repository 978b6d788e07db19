/*
 * Drives a three-level chain of page classes through their class references, on which class
 * functions are virtual and dispatch on the class that the reference stands for. One test reads
 * identifiers through base pointers, the other checks identity and ancestry. ClassRefOf hands out
 * the same object for a class each time, so references can be compared as pointers.
 */
#include "Platform/Rtl/ClassRefs.h"

#include <gtest/gtest.h>

using namespace kyx;

namespace {

// A page class chain: the identifier is built from the parent path, which descendants change.
class TPageClass : public TClassRef {
  KYX_CLASS_REF_ROOT(TPageClass)
public:
  virtual QString Description() const { return QStringLiteral("Page"); }
  virtual QString OptionsParent() const { return {}; }
  virtual QString OptionsID() const { return QStringLiteral("Page"); }
};

class TEditingPageClass : public TPageClass {
  KYX_CLASS_REF(TEditingPageClass, TPageClass)
public:
  QString Description() const override { return QStringLiteral("Editing"); }
  // The parent part comes from a virtual call: "Pascal" + "Editing" for the descendant, but just
  // "Editing" for this class, whose inherited OptionsParent is empty.
  QString OptionsID() const override { return OptionsParent() + QStringLiteral("Editing"); }
};

// Overrides only the function that the base class's OptionsID calls.
class TPascalEditingPageClass : public TEditingPageClass {
  KYX_CLASS_REF(TPascalEditingPageClass, TEditingPageClass)
public:
  QString OptionsParent() const override { return QStringLiteral("Pascal"); }
};

TEST(ClassRefs, ABaseClassFunctionCallsTheDescendantsOverride) {
  const TPageClass* pascal = ClassRefOf<TPascalEditingPageClass>();
  EXPECT_EQ(pascal->OptionsID(), QStringLiteral("PascalEditing"));
  EXPECT_EQ(pascal->Description(), QStringLiteral("Editing"));
  EXPECT_EQ(pascal->ClassName(), QStringLiteral("TPascalEditingPageClass"));
  EXPECT_EQ(ClassRefOf<TEditingPageClass>()->OptionsID(), QStringLiteral("Editing"));
  EXPECT_EQ(ClassRefOf<TPageClass>()->OptionsID(), QStringLiteral("Page"));
}

TEST(ClassRefs, OneObjectPerClassAndInheritance) {
  EXPECT_EQ(ClassRefOf<TEditingPageClass>(), ClassRefOf<TEditingPageClass>());
  const TClassRef* pascal = ClassRefOf<TPascalEditingPageClass>();
  EXPECT_TRUE(pascal->InheritsFrom(ClassRefOf<TPageClass>()));
  EXPECT_TRUE(pascal->InheritsFrom(ClassRefOf<TEditingPageClass>()));
  // A class counts as inheriting from itself, while a null argument gives false instead of
  // failing. The root's ClassParent is null, which ends a walk up the chain.
  EXPECT_TRUE(pascal->InheritsFrom(pascal));
  EXPECT_FALSE(ClassRefOf<TEditingPageClass>()->InheritsFrom(pascal));
  EXPECT_FALSE(pascal->InheritsFrom(nullptr));
  EXPECT_EQ(pascal->ClassParent(), ClassRefOf<TEditingPageClass>());
  EXPECT_EQ(ClassRefOf<TPageClass>()->ClassParent(), nullptr);
}

}  // namespace
