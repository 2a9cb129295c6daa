/*
 * Holds the reference answers as constant tables and lays them out as one flat run of blocks, one
 * per variant. BuildReferenceTable gives each task ten neighbouring slots in task order, so task k
 * and sub-variant s meet in slot 10 (k - 1) + s of a block. An item code 10 k + s therefore
 * addresses slot code - 10, the index CheckResults uses. TakeVariantBlock cuts one variant's block
 * out again, so both functions must place variant v at the same offset, (v - 1) * kBlockSize. They
 * share no changing state and return their results by value.
 */
#include "reference_table.hpp"

namespace lab {

namespace {

// The eight task tables. Tasks 1 and 4 have a value per variant and
// sub-variant (element 10 (v - 1) + s); the others one per sub-variant, the
// same in every variant. Each decimal stands for the Real48 nearest to it.
constexpr OneBased<Real48, 100> kTask1Table = {{{
    /* variant  1 */ 33.5238_r48, 80.6823_r48, 149.538_r48, 69.4825_r48, 0.0898_r48, 0.3353_r48, 3.5587_r48,
                     -2.5204_r48, 227.5223_r48, 4.467_r48,
    /* variant  2 */ 4.5011_r48, 175.8717_r48, 123.595_r48, 10.0399_r48, 0.11_r48, 1.4447_r48, 2.4288_r48, -3.003_r48,
                     394.7141_r48, 2.3702_r48,
    /* variant  3 */ 20.67_r48, 146.2464_r48, 201.942_r48, 8.9416_r48, 0.0646_r48, 0.6024_r48, 3.831_r48, -1.4274_r48,
                     396.4827_r48, 4.8319_r48,
    /* variant  4 */ 2.4511_r48, 7.7637_r48, 157.807_r48, 2.3753_r48, 1.5943_r48, 0.2407_r48, 1.7528_r48, 0.3748_r48,
                     26.5469_r48, 2.7377_r48,
    /* variant  5 */ 26.3088_r48, 40.8928_r48, 190.328_r48, 2.5695_r48, 0.292_r48, 0.2847_r48, 2.08_r48, -0.1324_r48,
                     110.3606_r48, 2.6214_r48,
    /* variant  6 */ 4.3447_r48, 5167.9453_r48, 128.4351_r48, 101.8736_r48, 0.0169_r48, 0.003_r48, 3.2482_r48,
                     -0.3679_r48, 222.7941_r48, 6.8178_r48,
    /* variant  7 */ 29.5359_r48, 0.6864_r48, 154.017_r48, 14.3651_r48, -1.8913_r48, 0.7326_r48, 2.101_r48, -0.5875_r48,
                     60.5922_r48, 2.8997_r48,
    /* variant  8 */ 13.2342_r48, 5.2103_r48, 126.145_r48, 165.5893_r48, 0.4115_r48, 0.8674_r48, 2.2038_r48, 0.051_r48,
                     259.5454_r48, 3.2084_r48,
    /* variant  9 */ 15.1091_r48, 132.9214_r48, 150.343_r48, 25.7449_r48, 0.798_r48, 0.0867_r48, 3.4263_r48,
                     -5.5888_r48, 158.1805_r48, 4.7696_r48,
    /* variant 10 */ 22.5715_r48, 9.1584_r48, 202.573_r48, 6.6452_r48, 0.3737_r48, 0.2183_r48, 2.8178_r48, -0.3498_r48,
                     113.4444_r48, 3.9534_r48,
}}};

// Laid out as kTask1Table is, and only a value's position ties it to its variant and sub-variant.
// Variant 2, sub-variant 3 is element 10 * 1 + 3 = 13, which is -10.4125.
constexpr OneBased<Real48, 100> kTask4Table = {{{
    /* variant  1 */ 2.45_r48, 14.82_r48, 202.7923_r48, 0.4794_r48, 2.78_r48, 14.3987_r48, 207.3248_r48, 25.5043_r48,
                     1.357_r48, 11.2005_r48,
    /* variant  2 */ 5.95_r48, 13.85_r48, -10.4125_r48, 0.8678_r48, 0.5454_r48, 9.4302_r48, 127.3949_r48, 3.4859_r48,
                     1.3646_r48, 4.9571_r48,
    /* variant  3 */ 4.59_r48, 22.21_r48, 80.4383_r48, 0.6518_r48, 1.2407_r48, 19.8013_r48, 392.093_r48, 34.3863_r48,
                     1.4101_r48, 19.9944_r48,
    /* variant  4 */ 5.642_r48, 12.427_r48, 16.2265_r48, 0.1502_r48, 1.3246_r48, 6.7553_r48, 45.6354_r48, 24.8197_r48,
                     1.1388_r48, 10.1242_r48,
    /* variant  5 */ 6.535_r48, 15.505_r48, 31.3659_r48, 0.4535_r48, 0.1871_r48, 6.1261_r48, 100.261_r48, -0.1713_r48,
                     1.3448_r48, 5.3797_r48,
    /* variant  6 */ 2.3_r48, 17.75_r48, 77.0451_r48, 0.1494_r48, 0.5317_r48, 8.5202_r48, 81.4951_r48, 8.1424_r48,
                     1.1382_r48, 8.4299_r48,
    /* variant  7 */ 5.702_r48, 10.552_r48, 26.8272_r48, 0.6137_r48, 2.8428_r48, 7.6895_r48, 59.1293_r48, 13.8515_r48,
                     1.4032_r48, 5.6911_r48,
    /* variant  8 */ 7.055_r48, 11.25_r48, 46.4659_r48, 0.362_r48, 5.3608_r48, 8.9181_r48, 79.5334_r48, 25.9097_r48,
                     1.2943_r48, 9.2706_r48,
    /* variant  9 */ 1.602_r48, 19.91_r48, 140.458_r48, 0.5226_r48, 1.5246_r48, 11.9057_r48, 141.7465_r48, 19.7042_r48,
                     1.3752_r48, 11.3343_r48,
    /* variant 10 */ 2.935_r48, 12.5_r48, 108.2802_r48, 0.8414_r48, 4.0404_r48, 10.6113_r48, 112.6009_r48, 29.6886_r48,
                     1.3817_r48, 11.4078_r48,
}}};

// Indexed by sub-variant alone: element 3, -15.2899, answers code 23 in every variant.
constexpr OneBased<Real48, 10> kTask2Table = {{{20.1561_r48, -4.085_r48, -15.2899_r48, 9.9432_r48, -1.9084_r48,
    144.2699_r48, 11.3065_r48, 22.2853_r48, 11.4562_r48, 0.9679_r48}}};
constexpr OneBased<Real48, 10> kTask3Table = {{{51.7334_r48, 0.9647_r48, 0.0076_r48, 25.8563_r48, 0.6497_r48, 16_r48,
    1.9683_r48, 0.5984_r48, 0.9011_r48, 5_r48}}};
// Task 4 lies between this task and task 3 in a block, so these values fill slots 41 to 50: code
// 54 is slot 44, element 4 here, which is 4.
constexpr OneBased<Real48, 10> kTask5Table = {{{18.6966_r48, 0.9853_r48, 9_r48, 4_r48, 76_r48, 12_r48, 11.5723_r48,
    2.816_r48, 1.6773_r48, 28.3138_r48}}};
constexpr OneBased<Real48, 10> kTask6Table = {{{0.9931_r48, 0.0008_r48, 3.6525_r48, 1.031_r48, 0.3493_r48, 0.072_r48,
    1.275_r48, 0.1357_r48, 0.9421_r48, 1.2418_r48}}};
constexpr OneBased<Real48, 10> kTask7Table = {{{7_r48, 9_r48, 5_r48, 6_r48, 0.1255_r48, 23_r48, 0.112_r48, 47_r48,
    1.5157_r48, 28_r48}}};
// The last values of a block, slots 71 to 80: code 86 is slot 76, element 6 here, which is 4.
constexpr OneBased<Real48, 10> kTask8Table = {{{0.9947_r48, 5.4593_r48, 1.4931_r48, 3.7986_r48, 0.1251_r48, 4_r48,
    11_r48, 2.276_r48, 0.3457_r48, 1.6698_r48}}};

}  // namespace

// Spreads the tables over all variants, repeating the six that do not depend on the variant in
// each block. For v = 3 and s = 4, t is 204 and e is 24, so slot 204 gets 8.9416 from task 1 and
// slot 234 gets 0.6518 from task 4.
ReferenceSlots BuildReferenceTable() {
  ReferenceSlots table;  // slots 81 to 100 of every block hold no answer: they stay 0
  int e = 0;
  // Variants have to be the outer loop: e only counts the visits, and with the loops swapped it
  // would pair values with the wrong variant.
  for (int v = 1; v <= kVariants; ++v) {
    for (int s = 1; s <= kSubVariants; ++s) {
      // The slot of task 1; each later task lies ten slots further on, one for each sub-variant.
      const int t = (v - 1) * kBlockSize + s;
      ++e;  // 10 (v - 1) + s: the pairs (v, s) in the order they are visited
      table[t] = kTask1Table[e];
      table[t + 10] = kTask2Table[s];
      table[t + 20] = kTask3Table[s];
      table[t + 30] = kTask4Table[e];
      table[t + 40] = kTask5Table[s];
      table[t + 50] = kTask6Table[s];
      table[t + 60] = kTask7Table[s];
      table[t + 70] = kTask8Table[s];
    }
  }
  return table;
}

// The variant must be 1 to kVariants, which CheckResults tests before it calls. The block is a
// copy, so the table may be a temporary, as it is there.
VariantBlock TakeVariantBlock(const ReferenceSlots& table, int variant) {
  VariantBlock block;
  // Variant 2 copies slots 101 to 200 to 1 to 100, the zero slots at the block's end included.
  for (int i = 1; i <= kBlockSize; ++i) block[i] = table[(variant - 1) * kBlockSize + i];
  return block;
}

}  // namespace lab
