// Reading the data files that Fillgen writes.
#pragma once

#include <cstdint>

#include <lab48/one_based.hpp>
#include <lab48/real48.hpp>

namespace lab {

// The destination of every LoadDataFile call: 50 values, numbered from 1.
using DataArray = OneBased<Real48, 50>;

// Fills dest[1] .. dest[kc] with the first kc records of the data file
// "isx" + nc + kc + ".isx" (the numbers in plain decimal), in the current
// directory. The file is opened for reading and writing although it is only
// read, so a file that may not be written to is refused. A missing file, or
// one with fewer than kc whole records, ends the program. kc is at most 50.
void LoadDataFile(std::uint16_t nc, std::uint16_t kc, DataArray& dest);

}  // namespace lab
