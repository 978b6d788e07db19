/*
 * Checks the string checksum against fixed values and the lookup table against three of its
 * entries, the first of them at compile time.
 */
#include "World/CRC32.h"

#include <QString>
#include <gtest/gtest.h>

namespace kyx {
namespace {

TEST(CRC32, KnownValues) {
  EXPECT_EQ(GetStringCrc32(u""), 0u);
  EXPECT_EQ(GetStringCrc32(u"abc"), 0x352441C2u);
  EXPECT_EQ(GetStringCrc32(u"123456789"), 0xCBF43926u);
  EXPECT_EQ(GetStringCrc32(u"The quick brown fox jumps over the lazy dog"), 0x414FA339u);
  // Only the low eight bits of a code unit count.
  EXPECT_EQ(GetStringCrc32(u"\u0141"), GetStringCrc32(u"A"));
  EXPECT_NE(GetStringCrc32(u"abd"), GetStringCrc32(u"abc"));
}

TEST(CRC32, Table) {
  // Being constexpr, the table is a compile-time constant, as the static_assert below needs.
  constexpr TCRCTable table = InitCRCTable();
  static_assert(table[0] == 0);
  EXPECT_EQ(table[1], 0x77073096u);
  EXPECT_EQ(table[255], 0x2D02EF8Du);
}

}  // namespace
}  // namespace kyx
