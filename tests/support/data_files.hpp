// Data files for tests: records written straight from values, and the working
// directory of the test process moved into a test's own directory.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <lab48/real48.hpp>

namespace lab::testing {

inline std::string RecordBytes(const std::vector<Real48>& values) {
  std::string bytes;
  for (const Real48 v : values) {
    for (const std::uint8_t b : v.ToBytes()) bytes += static_cast<char>(b);
  }
  return bytes;
}

inline void WriteRecords(const std::filesystem::path& path, const std::vector<Real48>& values) {
  std::ofstream(path, std::ios::binary) << RecordBytes(values);
}

// Makes `directory` the working directory until the end of the scope.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::filesystem::path& directory) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;
  ~WorkingDirectory() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

}  // namespace lab::testing
