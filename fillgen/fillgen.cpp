// Fillgen <nc> <kc>: writes DataTable[nc] .. DataTable[nc + kc - 1] as kc
// six-byte records to the data file of nc and kc, its name made of the two
// numbers as they were typed, in the current directory.
#include <array>
#include <cstdint>
#include <string_view>

#include <lab48/cp866.hpp>
#include <lab48/data_file.hpp>
#include <lab48/data_table.hpp>
#include <lab48/os.hpp>
#include <lab48/os_error.hpp>
#include <lab48/run_time.hpp>
#include <lab48/slice_file.hpp>
#include <lab48/text_io.hpp>

#include "parameters.hpp"

namespace lab {
namespace {

constexpr auto kBanner = "Fillgen заполнитель масивов (lab48)"_cp866;
constexpr std::string_view kUsage = "Fillgen <nc> <kc>";
constexpr std::string_view kFileNameLabel = "File Name=> ";

int Run(const os::Arguments& arguments) {
  TextOutput console = TextOutput::StandardOutput();
  if (arguments.Error() != 0) OsRunError(arguments.Error(), IoDirection::kOther, SourcePlace::Here());
  const Parameters parameters = SplitParameters(arguments.Count(), arguments.Values());
  if (parameters.count == 0) {
    console.WriteLine(kBanner);
    console.WriteLine(kUsage);
    return 0;
  }
  const TypedDataFileName name(parameters.first, parameters.second);
  const std::int16_t nc = ParameterValue(parameters.first);
  const std::int16_t kc = ParameterValue(parameters.second);
  // Out of range, no file is made and an existing one stays as it was.
  if (!IsValidSlice(nc, kc)) {
    console.WriteLine(kBanner);
    console.WriteLine(kUsage);
    return 1;
  }
  WriteDataFile(name, nc, kc);
  // Only a complete, closed file is announced.
  // The name as the file system has it, which is how it was typed.
  console.WriteLinesEndingInName(std::array{std::string_view(kBanner), kFileNameLabel}, name.View());
  // "Fillgen 649" is a slip for "Fillgen 6 49": its empty file is told apart
  // from success, beside the screen, whose bytes stay those of any run.
  if (parameters.count == 1) {
    LineText note;
    note << "Fillgen: one parameter: the count kc is 0, and " << name.View()
         << " is empty; give the start and the count apart: Fillgen <nc> <kc>\r\n";
    std::array<os::IoPart, 1> parts{{{const_cast<char*>(note.View().data()), note.View().size()}}};
    os::WriteAll(os::kStandardError, parts);  // a note: its failure changes nothing
  }
  return 0;
}

}  // namespace
}  // namespace lab

int main(int argc, char** argv) {
  lab::StartProgram();
  const lab::os::Arguments arguments(argc, argv);
  return lab::Run(arguments);
}
