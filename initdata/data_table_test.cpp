
/*
 * Tests the table's contents and the copying of slices from it. The contents are checked against a
 * second, decimal copy of the values and against their expected range. The FillArray tests begin
 * with a destination from Marked, so that elements wrongly written or wrongly left alone both
 * show. Calls that must fail are run through RunInChild, since a run-time error ends the process
 * that makes it.
 */
#include <gtest/gtest.h>

#include <lab48/data_table.hpp>

#include "child_process.hpp"
#include "run_error_text.hpp"

namespace lab {
namespace {

// The table as decimals: each stands for the Real48 nearest to it, which must be
// the stored value exactly.
constexpr std::string_view kDecimals[kDataTableSize] = {
    /*   1 */ "0.013624355", "0.598490603", "0.641557045", "0.991794359", "0.225873783", "0.164774239", "0.029526286",
              "0.029683050", "0.242076583", "0.345568925",
    /*  11 */ "0.271534603", "0.181074668", "0.617461309", "0.007626809", "0.884453900", "0.478499196", "0.509243846",
              "0.032237463", "0.274875682", "0.190548100",
    /*  21 */ "0.993134696", "0.723286379", "0.347326595", "0.309992976", "0.653264355", "0.867046852", "0.659227125",
              "0.328935709", "0.205047712", "0.906289812",
    /*  31 */ "0.979753174", "0.741941206", "0.956403609", "0.153172467", "0.852931846", "0.458044626", "0.906322837",
              "0.872653089", "0.246571019", "0.607223000",
    /*  41 */ "0.882885627", "0.920888700", "0.901193101", "0.733976882", "0.490490776", "0.972048383", "0.422887694",
              "0.219850224", "0.964799259", "0.604180515",
    /*  51 */ "0.870926019", "0.694572262", "0.770453434", "0.455361653", "0.386592787", "0.357199699", "0.329503007",
              "0.849846698", "0.940273680", "0.559984744",
    /*  61 */ "0.064619843", "0.052714828", "0.249010757", "0.525944639", "0.517984103", "0.330647398", "0.040626116",
              "0.649708040", "0.303391792", "0.175949361",
    /*  71 */ "0.559585597", "0.998680692", "0.964482136", "0.220773254", "0.134779342", "0.710790586", "0.919649102",
              "0.184903886", "0.610549551", "0.802196644",
    /*  81 */ "0.088283367", "0.126007028", "0.446345348", "0.193260707", "0.717240687", "0.181016300", "0.722248990",
              "0.287057374", "0.851029087", "0.817848299",
    /*  91 */ "0.108472180", "0.111236881", "0.294025779", "0.671833083", "0.917743679", "0.633163333", "0.796555638",
              "0.688354783", "0.232130677", "0.037402783",
    /* 101 */ "0.940679796", "0.203287754", "0.408343576", "0.715789635", "0.801314119", "0.357310679", "0.137292389",
              "0.174577855", "0.166984454", "0.882489115",
    /* 111 */ "0.299608029", "0.180756100", "0.190340530", "0.498137798", "0.684407156", "0.038367484", "0.300234310",
              "0.504967157", "0.423560616", "0.380899560",
    /* 121 */ "0.863494605", "0.434514131", "0.212997571", "0.365241665", "0.023092058", "0.129524533", "0.556906290",
              "0.584624432", "0.416156203", "0.571498550",
    /* 131 */ "0.735313598", "0.651676189", "0.044907603", "0.353243414", "0.523174312", "0.903640617", "0.443657607",
              "0.125538662", "0.899375524", "0.735016257",
    /* 141 */ "0.226022691", "0.425493799", "0.160036802", "0.199244823", "0.128120605", "0.008783944", "0.199130092",
              "0.919076409", "0.986566745", "0.515277412",
    /* 151 */ "0.009514332", "0.572923791", "0.580484245", "0.081038862", "0.520531941", "0.720822211", "0.649698891",
              "0.818523236", "0.429032248", "0.790731881",
    /* 161 */ "0.482882008", "0.299120143", "0.385782890", "0.297060814", "0.395321015", "0.078048225", "0.419362430",
              "0.699638177", "0.815507233", "0.018626153",
    /* 171 */ "0.502223864", "0.182451781", "0.792472776", "0.881268673", "0.921437889", "0.588384230", "0.679843154",
              "0.703254238", "0.501158159", "0.232213113",
    /* 181 */ "0.917575873", "0.453610681", "0.363281842", "0.651095148", "0.795981213", "0.872893728", "0.023268785",
              "0.217256501", "0.732742488", "0.355269689",
    /* 191 */ "0.995453775", "0.363815513", "0.517750397", "0.672160894", "0.315968029", "0.240938596", "0.240976322",
              "0.613230601", "0.366250895", "0.436405640",
};

// The two copies of the table guard each other: a digit mistyped in either one makes its entry
// differ. It also exercises FromDecimal, which must round each of the 200 decimals to the very
// bytes stored.
TEST(DataTable, EveryDecimalConvertsToTheStoredBytes) {
  for (int i = 1; i <= kDataTableSize; ++i) {
    const std::optional<Real48> value = Real48::FromDecimal(kDecimals[i - 1]);
    // The test stops here if a decimal is refused, because the next statement reads the value. A
    // mere difference in bytes is only recorded, so one run lists every entry that differs.
    ASSERT_TRUE(value.has_value()) << i;
    EXPECT_EQ(value->ToBytes(), DataTable[i].ToBytes()) << "DataTable[" << i << "] = " << kDecimals[i - 1];
  }
}

TEST(DataTable, ValuesLieBetweenZeroAndOne) {
  // Both hold indices, not values, and start at entry 1. The comparisons below are strict, so of
  // equal values the first would be kept.
  int smallest = 1, largest = 1;
  for (int i = 1; i <= kDataTableSize; ++i) {
    EXPECT_GT(DataTable[i], Real48());
    EXPECT_LT(DataTable[i], Real48(1));
    if (DataTable[i] < DataTable[smallest]) smallest = i;
    if (DataTable[i] > DataTable[largest]) largest = i;
  }
  // Entry 14 is 0.007626809 and entry 72 is 0.998680692. Pinning their places also catches rows
  // that have been moved.
  EXPECT_EQ(smallest, 14);
  EXPECT_EQ(largest, 72);
}

// A destination whose every element is marked, so that any change shows.
SliceArray Marked() {
  // Element j is marked with -j. The table's values are all above zero, so no mark can be taken
  // for a copied value, and each mark also tells its own position.
  SliceArray a;
  for (int j = 1; j <= SliceArray::kSize; ++j) a[j] = Real48(-j);
  return a;
}

// The cases include one element from either end of the table, the longest slice at the table's
// start, and 41 with 160, which ends exactly at entry 200 and fills the destination.
TEST(FillArray, CopiesTheSliceAndLeavesTheRest) {
  const struct {
    std::int16_t nc, kc;
  } cases[] = {{1, 1}, {200, 1}, {41, 160}, {91, 17}, {1, 160}, {10, 8}};
  for (const auto& c : cases) {
    SliceArray dest = Marked();
    FillArray(c.nc, c.kc, dest);
    for (int j = 1; j <= SliceArray::kSize; ++j) {
      // For nc = 10 and kc = 8, element 8 must be DataTable[17], while element 9 must still be its
      // mark, -9.
      const Real48 expected = j <= c.kc ? DataTable[c.nc + j - 1] : Real48(-j);
      ASSERT_EQ(dest[j].ToBytes(), expected.ToBytes()) << c.nc << "," << c.kc << " element " << j;
    }
  }
  // The first and the last entry are compared with bytes written out here, because the loop above
  // takes its expected values from DataTable itself and would not notice a table shifted by one.
  EXPECT_EQ(DataTable[1].ToBytes(), (Real48::Bytes{0x7A, 0xDD, 0xC9, 0xAF, 0x38, 0x5F}));
  EXPECT_EQ(DataTable[200].ToBytes(), (Real48::Bytes{0x7F, 0x2E, 0x5F, 0x8F, 0x70, 0x5F}));
}

// The second call writes elements 1 to 8 from entries 5 to 12. Elements 9 to 20 keep what the
// first call put there, and element 21, which neither call reaches, keeps its mark.
TEST(FillArray, ASecondShorterCallLeavesTheTailOfTheFirst) {
  SliceArray dest = Marked();
  FillArray(1, 20, dest);
  FillArray(5, 8, dest);
  for (int j = 1; j <= 8; ++j) EXPECT_EQ(dest[j], DataTable[j + 4]);
  for (int j = 9; j <= 20; ++j) EXPECT_EQ(dest[j], DataTable[j]);
  EXPECT_EQ(dest[21], Real48(-21));
}

TEST(FillArray, NoCountCopiesNothingWhateverTheStart) {
  // The starts include both ends of the 16-bit range and the numbers just outside the table, 0 and
  // 201. With a count of zero or less none of them may raise an error, which would end the test
  // program.
  for (const int nc : {-32768, -1, 0, 1, 200, 201, 32767}) {
    for (const int kc : {0, -1, -32768}) {
      SliceArray dest = Marked();
      FillArray(static_cast<std::int16_t>(nc), static_cast<std::int16_t>(kc), dest);
      EXPECT_EQ(dest, Marked()) << nc << "," << kc;
    }
  }
}

// A slice can fail on either array: 200 with 2 would need entry 201, while 1 with 161 stays inside
// the table but is too long for the destination of 160. The start does not matter when the count
// is 0, so -7 with 0 is valid. The sum for 32767 with 32767 does not fit in 16 bits, so the check
// must not be computed in that width.
TEST(FillArray, ValidSlicesLieWithinTheTableAndTheDestination) {
  const struct {
    int nc, kc;
    bool valid;
  } cases[] = {
      {1, 1, true},     {200, 1, true},   {41, 160, true},  {1, 160, true},  {5, 0, true},     {-7, 0, true},
      {0, 1, false},    {-5, 10, false},  {1, 161, false},  {200, 2, false}, {41, 161, false}, {190, 20, false},
      {32767, 32767, false}, {5, -1, false}, {1, -32768, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidSlice(c.nc, c.kc), c.valid) << c.nc << "," << c.kc;
}

// Calls outside the table copy nothing: they are range errors at the caller's
// statement, in every build.
TEST(FillArray, CallsOutsideTheTableAreError201AtTheCaller) {
  const struct {
    std::int16_t nc, kc;
  } cases[] = {{0, 1}, {-5, 10}, {1, 161}, {200, 2}, {41, 161}, {32767, 32767}, {190, 20}, {195, 10}};
  for (const auto& c : cases) {
    // The expected place is the line right after this one, so the call to FillArray must stay
    // there, on a single line. Anything put between the two statements, even a comment, makes the
    // expected line number wrong.
    const SourcePlace here{__FILE__, __LINE__ + 1};  // the statement below
    const testing::ChildResult result = testing::RunInChild([&] { SliceArray dest; FillArray(c.nc, c.kc, dest); });
    // The error's number is also the exit status of the child, and its output must be the error's
    // text for that place and nothing more.
    EXPECT_EQ(result.exit_status, 201) << c.nc << "," << c.kc;
    EXPECT_EQ(result.output, testing::RunErrorText(201, here)) << c.nc << "," << c.kc;
  }
}

}  // namespace
}  // namespace lab
