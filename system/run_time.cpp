#include <lab48/run_time.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <lab48/error_location.hpp>
#include <lab48/os.hpp>
#include <lab48/os_error.hpp>

namespace lab {

namespace run_time_detail {

// Defined only by the kit's one target (kit/cxx_streams.cpp): the system's own
// programs are built without the C++ streams and their start-up.
[[gnu::weak]] void FlushCxxStreams();

}  // namespace run_time_detail

bool FlushStreams() { return FlushStreamsError() == 0; }

int FlushStreamsError() {
  if (run_time_detail::FlushCxxStreams) run_time_detail::FlushCxxStreams();
  os::ClearStreamError();
  return std::fflush(stdout) == 0 ? 0 : os::StreamError();
}

std::uint32_t ErrorLocation(const SourcePlace& where) {
  // Only the file's own name counts, so the location does not depend on the
  // directory the project was built in. FNV-1a, folded to 16 bits.
  std::string_view file = where.file;
  if (const auto slash = file.find_last_of("/\\"); slash != std::string_view::npos) {
    file.remove_prefix(slash + 1);
  }
  std::uint32_t hash = 2166136261u;
  for (const char c : file) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  const std::uint32_t segment = (hash ^ (hash >> 16)) & 0xFFFFu;
  return (segment << 16) | (where.line & 0xFFFFu);
}

namespace {

[[noreturn]] void RunErrorAt(int code, std::uint32_t location, std::string_view note = {}) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  // The message's form, with its digits filled in below.
  std::array<char, 33> text{};
  constexpr std::string_view kForm = "Runtime error 000 at 0000:0000.\r\n";
  static_assert(kForm.size() == text.size());
  std::copy(kForm.begin(), kForm.end(), text.begin());
  for (std::size_t i = 16, rest = static_cast<std::size_t>(code); i >= 14; --i, rest /= 10) {
    text[i] = static_cast<char>('0' + rest % 10);
  }
  for (std::size_t i = 0; i < 8; ++i) {
    text[(i < 4 ? 21 : 22) + i] = kHex[(location >> (28 - 4 * i)) & 0xFu];
  }
  // Best effort: when standard output itself has failed there is no one to tell.
  // What the program's C and C++ streams hold goes first: it was written before
  // the failure. Its files' streams too, as the program ends here.
  FlushStreams();
  std::fflush(nullptr);
  // A file being written is not yet in place: it goes, and the earlier one stays.
  os::DiscardReplacements();
  os::WriteAll(1, text.data(), text.size());
  if (!note.empty()) {
    std::array<os::IoPart, 2> parts{{{const_cast<char*>(note.data()), note.size()}, {const_cast<char*>("\r\n"), 2}}};
    os::WriteAll(os::kStandardError, parts);
  }
  std::_Exit(code);
}

}  // namespace

void RunError(int code, SourcePlace where) { RunErrorAt(code, ErrorLocation(where)); }

void RunError(int code, SourcePlace where, std::string_view note) { RunErrorAt(code, ErrorLocation(where), note); }

// The statement of an integer division is not known, only its instruction:
// the location is that instruction's offset in the program, SSSS:OOOO being
// its upper and lower 16 bits, which addr2line turns into the line. The trap
// came from the program's own statement, so its streams are written out as
// for any run-time error.
void os::IntegerDivisionByZero(std::uintptr_t offset) {
  RunErrorAt(static_cast<int>(RunErrorCode::kDivisionByZero), static_cast<std::uint32_t>(offset));
}

void StartProgram(SourcePlace where) {
  if (const int error = os::PrepareProcess(); error != 0) OsRunError(error, IoDirection::kOther, where);
}

void OsRunError(int error, IoDirection direction, SourcePlace where) {
  RunError(OsErrorCode(error, direction), where);
}

void OsRunError(int error, IoDirection direction, SourcePlace where, std::string_view note) {
  RunError(OsErrorCode(error, direction), where, note);
}

}  // namespace lab
