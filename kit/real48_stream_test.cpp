/*
 * Checks inserting a Real48 into a stream: alone it must give the text and padding that ScreenItem
 * holds, and width and fill must treat both as one field.
 */
#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>

#include <lab48/lab48.hpp>

namespace lab {
namespace {

TEST(Real48OnAStream, IsWhatWriteGivesAlone) {
  const struct {
    Real48 x;
    const char* text;
  } cases[] = {
      {33.5238_r48, " 3.3523800000E+01"},
      {-0.0025_r48, "-2.5000000000E-03"},
      {Real48(0), " 0.0000000000E+00"},
      {Real48(-1), "-1.0000000000E+00"},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    out << c.x;
    EXPECT_EQ(out.str(), c.text);
    const ScreenItem item(c.x);  // what Write puts on the screen
    EXPECT_EQ(out.str(), std::string(item.Padding(), ' ').append(item.Text()));
  }
}

TEST(Real48OnAStream, TakesTheStreamsWidthAndFill) {
  std::ostringstream out;
  // The text is 17 characters, leading blank included, so width 20 puts three more blanks before
  // it and width 18, left-aligned, one dot after it.
  out << "x=" << std::setw(20) << 2.5_r48 << "|" << std::left << std::setfill('.') << std::setw(18) << 2.5_r48 << "|";
  EXPECT_EQ(out.str(), "x=    2.5000000000E+00| 2.5000000000E+00.|");
}

}  // namespace
}  // namespace lab
