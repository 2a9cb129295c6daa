/*
 * Checks SplitParameters on chosen command lines, then checks it and ParameterValue together on
 * random ones against the reference functions of the testing namespace. Both tests go through
 * Split, which builds the argv that the splitter expects.
 */
#include "parameters.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <lab48/slice_file.hpp>

#include "parameters_reference.hpp"

namespace lab {
namespace {

Parameters Split(std::vector<const char*> arguments) {
  // The splitter starts at argv[1], so a program name has to fill argv[0], or the first argument
  // would be skipped.
  arguments.insert(arguments.begin(), "Fillgen");
  return SplitParameters(static_cast<int>(arguments.size()), arguments.data());
}

TEST(SplitParameters, SplitsTheJoinedCommandLineAtControlsAndBlanks) {
  const struct {
    std::vector<const char*> arguments;
    int count;
    std::string_view first, second;
  } cases[] = {
      {{}, 0, "", ""},
      {{"10", "8"}, 2, "10", "8"},
      {{"10 8"}, 2, "10", "8"},               // one argument holding both
      {{"  10\t8\n"}, 2, "10", "8"},
      {{"10", "8", "7"}, 3, "10", "8"},       // later ones are ignored
      {{"5"}, 1, "5", ""},
      {{"", " ", "5", ""}, 1, "5", ""},
      {{"a\x01" "b", "c"}, 3, "a", "b"},      // every code of 32 or less separates
      {{"\xE4\xE0", "1"}, 2, "\xE4\xE0", "1"},  // bytes above 127 do not
  };
  for (const auto& c : cases) {
    const Parameters p = Split(c.arguments);
    EXPECT_EQ(p.count, c.count);
    EXPECT_EQ(p.first, c.first);
    EXPECT_EQ(p.second, c.second);
  }
}

// Random command lines against the plain reading.
TEST(Parameters, AgreeWithAPlainReadingOnRandomCommandLines) {
  // The fixed seed gives the same command lines in every run, so a failure can be repeated.
  std::mt19937_64 random(2023);
  // Digits, signs, $ and hexadecimal letters make numbers; g and x spoil them; the last three
  // characters separate.
  const std::string_view alphabet = "0123456789$+-aAfFgx \t\x01";
  for (int round = 0; round < 100000; ++round) {
    std::vector<std::string> arguments(static_cast<std::size_t>(random() % 4));
    for (std::string& a : arguments) {
      // Up to 13 characters, enough for numbers beyond both the decimal and the hexadecimal limit.
      for (auto n = static_cast<std::size_t>(random() % 14); n > 0; --n) {
        a += alphabet[static_cast<std::size_t>(random() % alphabet.size())];
      }
    }
    // The pointers, and the views in p, refer to the strings in arguments, which must stay
    // unchanged until the checks are done.
    std::vector<const char*> pointers;
    for (const std::string& a : arguments) pointers.push_back(a.c_str());
    const Parameters p = Split(pointers);
    const std::vector<std::string> expected = testing::ReferenceSplit(arguments);
    ASSERT_EQ(p.count, static_cast<int>(expected.size()));
    ASSERT_EQ(p.first, expected.size() > 0 ? expected[0] : "");
    ASSERT_EQ(p.second, expected.size() > 1 ? expected[1] : "");
    ASSERT_EQ(ParameterValue(p.first), testing::ReferenceValue(p.first)) << p.first;
  }
}

}  // namespace
}  // namespace lab
