// A loadable module's last shut-down step takes Qt's meta-types out only when they belong to a
// shared library, never the main program's.
#include "Platform/Rtl/TypInfo.h"

#include <QMetaType>

#include <gtest/gtest.h>

namespace kyx {
namespace {

struct TReleaseTestType {
  int Value = 0;
};

int ReleaseTestAnchor() { return 1; }

TEST(ModuleStateRelease, TheMainProgramsMetaTypesStay) {
  const int Id = QMetaType::fromType<TReleaseTestType>().id();
  ASSERT_TRUE(QMetaType::isRegistered(Id));
  EXPECT_EQ(UnregisterModuleMetaTypes(reinterpret_cast<const void*>(&ReleaseTestAnchor)), 0);
  EXPECT_EQ(UnregisterModuleMetaTypes(nullptr), 0);
  EXPECT_TRUE(QMetaType::isRegistered(Id));
  EXPECT_EQ(QMetaType::fromType<TReleaseTestType>().id(), Id);
}

}  // namespace
}  // namespace kyx
