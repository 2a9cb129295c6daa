// libFuzzer target: Fillgen's splitting and reading of parameters against the
// plain reading, on any bytes. The input is cut into up to four arguments at
// NUL bytes, as a command line would hold them.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <lab48/slice_file.hpp>

#include "parameters.hpp"
#include "parameters_reference.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      if (arguments.size() == 4) break;
      arguments.emplace_back();
    } else {
      arguments.back() += static_cast<char>(data[i]);
    }
  }
  std::vector<const char*> argv{"Fillgen"};
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  const lab::Parameters p = lab::SplitParameters(static_cast<int>(argv.size()), argv.data());
  const std::vector<std::string> expected = lab::testing::ReferenceSplit(arguments);
  if (p.count != static_cast<int>(expected.size())) std::abort();
  if (p.first != (expected.empty() ? "" : expected[0])) std::abort();
  if (p.second != (expected.size() < 2 ? "" : expected[1])) std::abort();
  if (lab::ParameterValue(p.first) != lab::testing::ReferenceValue(p.first)) std::abort();
  if (lab::ParameterValue(p.second) != lab::testing::ReferenceValue(p.second)) std::abort();
  return 0;
}
