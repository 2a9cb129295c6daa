// The data files: one slice of the data table (start nc, count kc) as kc
// six-byte Real48 records, exponent byte first, with no header, in the file
// "isx" + nc + kc + ".isx" of the current directory. Fillgen writes them; a
// solution reads them with LoadDataFile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <lab48/one_based.hpp>
#include <lab48/real48.hpp>
#include <lab48/run_time.hpp>

namespace lab {

// The destination of every LoadDataFile call: 50 values, numbered from 1.
using DataArray = OneBased<Real48, 50>;

// The name of a data file: "isx", the start, the count and ".isx", with nothing
// between them and no directory part.
class DataFileName {
 public:
  // The numbers in plain decimal: (11, 15) is isx1115.isx, and so is (1, 115).
  DataFileName(std::uint16_t nc, std::uint16_t kc);

  const char* c_str() const { return chars_.data(); }
  std::string_view View() const { return {chars_.data(), size_}; }

 protected:
  // For the names Fillgen makes of the texts as typed (lab48/slice_file.hpp).
  DataFileName() = default;
  // The one rule of the name; false when the texts cannot make one.
  bool Compose(std::string_view nc_text, std::string_view kc_text);

 private:
  static constexpr std::size_t kMaxLength = 255;  // the longest name of one directory entry

  std::array<char, kMaxLength + 1> chars_{};
  std::size_t size_ = 0;
};

// Fills dest[1] .. dest[kc] with the first kc records of the data file of nc
// and kc; later records are not read, and dest[kc + 1] .. dest[50] stay as they
// were. With kc = 0 the file is opened and closed, and nothing is read.
//   DataArray x;
//   LoadDataFile(10, 8, x);  // x[1] .. x[8] are DataTable[10] .. DataTable[17]
// The file is opened for reading and writing although it is only read, so a
// file that may not be written to is refused. Each failure is a run-time error
// at the statement that called: a missing file 2, one that may not be written
// 5, fewer than kc whole records 100, a kc above 50 201. A missing or short
// file is named on standard error, after the error's line, with the Fillgen
// call that writes it.
void LoadDataFile(std::uint16_t nc, std::uint16_t kc, DataArray& dest, SourcePlace where = SourcePlace::Here());

}  // namespace lab
