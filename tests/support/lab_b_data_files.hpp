// The data files lab_b reads, written by Fillgen as a user writes them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <lab48/data_slices.hpp>
#include "program_runner.hpp"

namespace lab::testing {

// Runs `fillgen` for each slice that lab_b reads, in `directory`; a failed run
// is named with its exit status and what it printed.
inline ::testing::AssertionResult WriteLabBDataFiles(const std::string& fillgen,
                                                     const std::filesystem::path& directory) {
  for (const auto& [nc, kc] : lab_b::kDataSlices) {
    const ProgramResult r = RunProgram(fillgen, {std::to_string(nc), std::to_string(kc)}, directory);
    if (r.exit_status != 0) {
      return ::testing::AssertionFailure() << fillgen << " " << nc << " " << kc << " ended with " << r.exit_status
                                           << ", printing:\n" << r.output;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace lab::testing
