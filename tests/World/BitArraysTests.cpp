/*
 * Checks an array of flags packed into slots of 32: storage size, index limits and what resizing
 * does to the flags.
 */
#include "World/BitArrays.h"

#include <gtest/gtest.h>

using namespace kyx;

TEST(BitArray, FlagsAndStorage) {
  TBitArray b(33);
  EXPECT_EQ(b.Count(), 33);
  // 33 flags need a second slot for the last one; 32 fit exactly into one.
  EXPECT_EQ(b.SlotCount(), 2);
  for (int i = 0; i < 33; ++i) EXPECT_FALSE(b[i]);
  b.SetItems(32, true);
  b.SetItems(0, true);
  EXPECT_TRUE(b.Items(32));
  EXPECT_TRUE(b.Items(0));
  EXPECT_FALSE(b.Items(31));
  b.SetItems(32, false);
  EXPECT_FALSE(b.Items(32));
  EXPECT_EQ(TBitArray(32).SlotCount(), 1);
  EXPECT_EQ(TBitArray(0).SlotCount(), 0);
}

TEST(BitArray, RangeErrors) {
  TBitArray b(3);
  // The two indexes just outside the valid 0 to 2.
  for (int index : {-1, 3}) {
    try {
      b.Items(index);
      ADD_FAILURE() << "no exception";
    } catch (const ERangeError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("BitArray Index Out of bounds (%1)").arg(index));
    }
    EXPECT_THROW(b.SetItems(index, true), ERangeError);
  }
  try {
    b.SetCount(-1);
    ADD_FAILURE() << "no exception";
  } catch (const ERangeError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Illegal value for Count"));
  }
  // The refused count left the array as it was.
  EXPECT_EQ(b.Count(), 3);
}

TEST(BitArray, FlagsThatComeBackAfterShrinkingAreFalse) {
  TBitArray b(40);
  for (int i = 0; i < 40; ++i) b.SetItems(i, true);
  // Flags 3 to 31 share the slot of the kept ones, so dropping whole slots would not clear them.
  b.SetCount(3);
  b.SetCount(40);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(b[i]);
  for (int i = 3; i < 40; ++i) EXPECT_FALSE(b[i]) << i;
}
