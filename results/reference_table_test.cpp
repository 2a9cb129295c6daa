/*
 * Checks the built reference table through the blocks cut from it: chosen values at known slots,
 * zero bytes past slot 80, and the exact six bytes of three numbers. A failure prints the variant
 * and slot where the test loops over them.
 */
#include "reference_table.hpp"

#include <gtest/gtest.h>

namespace lab {
namespace {

// An item code minus 10 is its slot: code 23 is task 2, sub-variant 3, so slot 10 * 1 + 3 = 13.
TEST(ReferenceTable, BlocksHoldTheAnswersOfTheirVariant) {
  const ReferenceSlots table = BuildReferenceTable();
  const struct {
    int variant, slot;
    Real48 value;
  } cases[] = {
      // Variant 1, item codes 11, 23, 36, 46, 54, 61, 77, 86.
      {1, 1, 33.5238_r48}, {1, 13, -15.2899_r48}, {1, 26, 16_r48}, {1, 36, 14.3987_r48},
      {1, 44, 4_r48},      {1, 51, 0.9931_r48},   {1, 67, 0.112_r48}, {1, 76, 4_r48},
      // Variant 4, item codes 12, 26, 40, 50, 53, 62, 78, 90.
      {4, 2, 7.7637_r48},  {4, 16, 144.2699_r48}, {4, 30, 5_r48},     {4, 40, 10.1242_r48},
      {4, 43, 9_r48},      {4, 52, 0.0008_r48},   {4, 68, 47_r48},    {4, 80, 1.6698_r48},
      // Per sub-variant tasks are the same in every variant; tasks 1 and 4 differ.
      {10, 13, -15.2899_r48}, {4, 1, 2.4511_r48}, {1, 33, 202.7923_r48}, {4, 33, 16.2265_r48},
      {2, 33, -10.4125_r48},  {6, 2, 5167.9453_r48}, {10, 40, 11.4078_r48}, {10, 10, 3.9534_r48},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TakeVariantBlock(table, c.variant)[c.slot], c.value) << c.variant << ":" << c.slot;
  }
}

TEST(ReferenceTable, SlotsBeyondTheEightTasksHoldZero) {
  const ReferenceSlots table = BuildReferenceTable();
  for (int v = 1; v <= kVariants; ++v) {
    const VariantBlock block = TakeVariantBlock(table, v);
    // The stored bytes are compared here, so all six must be zero in these slots.
    for (int slot = 81; slot <= kBlockSize; ++slot) EXPECT_EQ(block[slot].ToBytes(),
                                                              Real48::Bytes{}) << v << ":" << slot;
    for (int slot = 1; slot <= 80; ++slot) EXPECT_NE(block[slot], Real48()) << v << ":" << slot;
  }
}

TEST(ReferenceTable, TheStoredBytesOfThreeValues) {
  const VariantBlock two = TakeVariantBlock(BuildReferenceTable(), 2);
  // The first byte is the exponent plus 129 and the top bit of the last is the sign: 0x84 is 132,
  // so 2^3, and -1.3015625 * 8 = -10.4125.
  EXPECT_EQ(two[33].ToBytes(), (Real48::Bytes{0x84, 0x9A, 0x99, 0x99, 0x99, 0xA6}));  // -10.4125
  EXPECT_EQ(two[52].ToBytes(), (Real48::Bytes{0x76, 0xE2, 0x58, 0x17, 0xB7, 0x51}));  // 0.0008
  EXPECT_EQ(TakeVariantBlock(BuildReferenceTable(), 1)[1].ToBytes(),
            (Real48::Bytes{0x86, 0xF7, 0x06, 0x5F, 0x18, 0x06}));  // 33.5238
}

}  // namespace
}  // namespace lab
