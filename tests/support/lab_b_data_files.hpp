// The data files lab_b reads, written by Fillgen as a user writes them.
#pragma once

#include <filesystem>
#include <string>

#include "data_slices.hpp"
#include "program_runner.hpp"

namespace lab::testing {

// Runs `fillgen` for each slice that lab_b reads, in `directory`; false if a run
// failed.
inline bool WriteLabBDataFiles(const std::string& fillgen, const std::filesystem::path& directory) {
  for (const auto& [nc, kc] : lab_b::kDataSlices) {
    if (RunProgram(fillgen, {std::to_string(nc), std::to_string(kc)}, directory).exit_status != 0) return false;
  }
  return true;
}

}  // namespace lab::testing
