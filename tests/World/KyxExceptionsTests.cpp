#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

namespace kyx {
namespace {

TEST(KyxExceptions, Messages) {
  try {
    NotImplemented(QStringLiteral("Export"));
    FAIL();
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), "NotImplemented:Export");
  }
  EXPECT_EQ(EUnsupportedTextEncoding().Message(), "Unsupported text encoding");
  EXPECT_EQ(EUnsupportedTextEncoding(QStringLiteral("UCS-4")).Message(), "UCS-4");
}

TEST(KyxExceptions, Family) {
  // Editing commands raise the most specific class; handlers catch the root of the family.
  EXPECT_THROW(throw EKyxNothingSelectedOrFound(QStringLiteral("x")), EKyxException);
  EXPECT_THROW(throw EKyxException(QStringLiteral("x")), EKvToolsException);
  EXPECT_STREQ(EKyxNothingSelectedOrFound().ClassName(), "EKyxNothingSelectedOrFound");
  const Exception& e = EUnsupportedTextEncoding();
  EXPECT_EQ(dynamic_cast<const EKvToolsException*>(&e), nullptr);  // not a user-level error
}

}  // namespace
}  // namespace kyx
