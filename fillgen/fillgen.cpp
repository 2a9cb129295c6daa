// Fillgen <nc> <kc>: writes DataTable[nc] .. DataTable[nc + kc - 1] as kc
// six-byte records to the data file "isx" + nc + kc + ".isx" (the two numbers as
// they were typed), in the current directory.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include <lab48/cp866.hpp>
#include <lab48/data_table.hpp>
#include <lab48/descriptor.hpp>
#include <lab48/record_file.hpp>
#include <lab48/run_time.hpp>
#include <lab48/text_io.hpp>

#include "parameters.hpp"

namespace lab {
namespace {

constexpr auto kBanner = "Fillgen заполнитель масивов (lab48)"_cp866;
constexpr std::string_view kUsage = "Fillgen <nc> <kc>";
constexpr std::string_view kFileNameLabel = "File Name=> ";

// A data file's name. The file must lie in the current directory whatever is
// typed: a parameter holding a directory separator or another character a name
// cannot hold (on Windows also ':', which names a stream), or a name too long
// for one entry, is a path that cannot be found.
class DataFileName {
 public:
  DataFileName(std::string_view p1, std::string_view p2, SourcePlace where = SourcePlace::Here()) {
    for (const std::string_view part : {std::string_view("isx"), p1, p2, std::string_view(".isx")}) {
      if (!std::all_of(part.begin(), part.end(), os::IsNameCharacter) || part.size() > kMaxLength - size_) {
        RunError(kPathNotFound, where);
      }
      for (const char c : part) chars_[size_++] = c;
    }
    chars_[size_] = '\0';
  }
  const char* c_str() const { return chars_.data(); }
  std::string_view View() const { return {chars_.data(), size_}; }

 private:
  static constexpr std::size_t kMaxLength = 255;  // the longest name of one directory entry
  std::array<char, kMaxLength + 1> chars_{};
  std::size_t size_ = 0;
};

// Within the table and the buffer; a count of 0 is valid with any start.
bool IsValidSlice(std::int16_t nc, std::int16_t kc) {
  if (kc == 0) return true;
  return kc >= 1 && nc >= 1 && kc <= SliceArray::kSize && nc + kc - 1 <= kDataTableSize;
}

int Run(int argc, const char* const* argv) {
  TextOutput console = TextOutput::StandardOutput();
  const Parameters parameters = SplitParameters(argc, argv);
  if (parameters.count == 0) {
    console.WriteLine(kBanner);
    console.WriteLine(kUsage);
    return 0;
  }
  const DataFileName name(parameters.first, parameters.second);
  const std::int16_t nc = ParameterValue(parameters.first);
  const std::int16_t kc = ParameterValue(parameters.second);
  // Out of range, no file is made and an existing one stays as it was.
  if (!IsValidSlice(nc, kc)) {
    console.WriteLine(kBanner);
    console.WriteLine(kUsage);
    return 1;
  }
  SliceArray buffer;
  FillArray(nc, kc, buffer);
  RecordFile file = RecordFile::Create(name.c_str());
  for (int k = 1; k <= kc; ++k) file.Write(buffer[k]);
  file.Close();
  // Only a complete, closed file is announced.
  console.WriteLine(kBanner);
  console.Write(kFileNameLabel);
  console.WriteLine(name.View());
  return 0;
}

}  // namespace
}  // namespace lab

int main(int argc, char** argv) {
  lab::StartProgram();
  return lab::Run(argc, argv);
}
