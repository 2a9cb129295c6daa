// The digits SSSS:OOOO of a run-time error's place, which RunError prints.
#pragma once

#include <cstdint>

#include <lab48/run_time.hpp>

namespace lab {

// The location digits RunError prints for `where`, as SSSS * 65536 + OOOO:
// SSSS a 16-bit checksum of its source file's name without the folder, OOOO
// its line number.
std::uint32_t ErrorLocation(const SourcePlace& where);

}  // namespace lab
