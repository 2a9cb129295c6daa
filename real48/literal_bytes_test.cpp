// The six bytes of every constant the programs, the kit and its examples are
// built with, as the compile-time decimal conversion gives them: a constant
// that came out one unit off would judge or compute every answer with it wrong.
#include <gtest/gtest.h>

#include <lab48/real48.hpp>

namespace lab {
namespace {

using Bytes = Real48::Bytes;

TEST(Real48Literal, EachConstantHasItsBytes) {
  const struct {
    const char* where;
    Real48 value;
    Bytes bytes;
  } cases[] = {
      {"1", 1_r48, {0x81, 0, 0, 0, 0, 0}},
      {"-2.5", -2.5_r48, {0x82, 0, 0, 0, 0, 0xA0}},
      {"-0.01", -0.01_r48, {0x7A, 0x71, 0x3D, 0x0A, 0xD7, 0xA3}},
      {"33.5238", 33.5238_r48, {0x86, 0xF7, 0x06, 0x5F, 0x18, 0x06}},
      {"-10.4125", -10.4125_r48, {0x84, 0x9A, 0x99, 0x99, 0x99, 0xA6}},
      {"0.0008", 0.0008_r48, {0x76, 0xE2, 0x58, 0x17, 0xB7, 0x51}},
      {"the tolerance, 0.01", 0.01_r48, {0x7A, 0x71, 0x3D, 0x0A, 0xD7, 0x23}},
      {"lab_a CoefA, 3.215", 3.215_r48, {0x82, 0x29, 0x5C, 0x8F, 0xC2, 0x4D}},
      {"lab_a CoefB, 2.427", 2.427_r48, {0x82, 0xD9, 0xCE, 0xF7, 0x53, 0x1B}},
      {"lab_a ArgX, 1.42", 1.42_r48, {0x81, 0x29, 0x5C, 0x8F, 0xC2, 0x35}},
      {"lab_a, lab_b 10", 10_r48, {0x84, 0, 0, 0, 0, 0x20}},
      {"lab_a, lab_b 0.5", 0.5_r48, {0x80, 0, 0, 0, 0, 0}},
      {"lab_a 1000000", 1000000_r48, {0x94, 0, 0, 0, 0x24, 0x74}},
      {"lab_a 10000", 10000_r48, {0x8E, 0, 0, 0, 0x40, 0x1C}},
      {"lab_b 4.82", 4.82_r48, {0x83, 0xD7, 0xA3, 0x70, 0x3D, 0x1A}},
      {"lab_b 13.4", 13.4_r48, {0x84, 0x66, 0x66, 0x66, 0x66, 0x56}},
      {"lab_b 0.25", 0.25_r48, {0x7F, 0, 0, 0, 0, 0}},
      {"lab_b 0.65", 0.65_r48, {0x80, 0x66, 0x66, 0x66, 0x66, 0x26}},
      {"lab_b 2.1", 2.1_r48, {0x82, 0x66, 0x66, 0x66, 0x66, 0x06}},
      {"lab_b 0.35", 0.35_r48, {0x7F, 0x33, 0x33, 0x33, 0x33, 0x33}},
      {"lab_b 3", 3_r48, {0x82, 0, 0, 0, 0, 0x40}},
      {"lab_b 35", 35_r48, {0x86, 0, 0, 0, 0, 0x0C}},
      {"lab_b 0.45", 0.45_r48, {0x7F, 0x66, 0x66, 0x66, 0x66, 0x66}},
      {"lab_b 0.2", 0.2_r48, {0x7E, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}},
      {"lab_b 0.8", 0.8_r48, {0x80, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}},
      {"lab_b 100", 100_r48, {0x87, 0, 0, 0, 0, 0x48}},
      {"lab_b 1000", 1000_r48, {0x8A, 0, 0, 0, 0, 0x7A}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.ToBytes(), c.bytes) << c.where;
}

}  // namespace
}  // namespace lab
