// The conversions of code page 866 to and from a console's own coding, the
// same on every platform.
#include <lab48/console_coding.hpp>

#include <algorithm>
#include <array>
#include <string_view>

#include <lab48/cp866.hpp>
#include <lab48/os.hpp>

namespace lab {

namespace {

// The UTF-8 forms of bytes 0x80 to 0xFF, from the table of the _cp866 encoder.
constexpr std::array<Utf8Form, 128> kUpperForms = [] {
  std::array<Utf8Form, 128> forms{};
  for (std::size_t i = 0; i < forms.size(); ++i) {
    const char32_t c = cp866_detail::kUpperHalf[i];
    if (c < 0x800) {
      forms[i] = {2, {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0}};
    } else {
      forms[i] = {3,
                  {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                   static_cast<char>(0x80 | (c & 0x3F))}};
    }
  }
  return forms;
}();

char Cp866Of(char32_t c) {
  if (c < 0x80) return static_cast<char>(c);
  const auto* const found = std::find(cp866_detail::kUpperHalf.begin(), cp866_detail::kUpperHalf.end(), c);
  if (found == cp866_detail::kUpperHalf.end()) return '?';
  return static_cast<char>(0x80 + (found - cp866_detail::kUpperHalf.begin()));
}

// The range of the second byte after a lead byte, and the sequence's length
// (Unicode's table of well-formed UTF-8); length 0 for a byte that starts none.
struct Lead {
  std::size_t size;
  unsigned char low, high;
};
constexpr Lead LeadOf(unsigned char b) {
  if (b < 0x80) return {1, 0, 0};
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// What stands for a maximal ill-formed subsequence of UTF-8.
constexpr char32_t kIllFormed = 0xFFFFFFFF;

// Calls take(c) for each character of `utf8`, kIllFormed for each maximal
// ill-formed subsequence, while take returns true.
template <class Take>
void DecodeUtf8(std::span<const char> utf8, Take take) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(utf8[k]); };
  for (std::size_t i = 0; i < utf8.size();) {
    const Lead lead = LeadOf(byte(i));
    char32_t c = byte(i) & (lead.size <= 1 ? 0x7Fu : 0xFFu >> (lead.size + 1));
    // The sequence goes on while its bytes are in range; the byte that breaks
    // it is not part of it, and starts the next character.
    std::size_t n = 1;
    for (; n < lead.size && i + n < utf8.size(); ++n) {
      const unsigned char low = n == 1 ? lead.low : 0x80, high = n == 1 ? lead.high : 0xBF;
      if (byte(i + n) < low || byte(i + n) > high) break;
      c = c << 6 | (byte(i + n) & 0x3Fu);
    }
    if (!take(lead.size != 0 && n == lead.size ? c : kIllFormed)) return;
    i += n;
  }
}

// Gathers a write's units in a chunk, written whenever the next character
// might not fit, and at Finish. The first error stops it.
template <class Unit, class Write>
class ChunkWriter {
 public:
  static constexpr std::size_t kMaxUnits = 3;  // of one character: UTF-8 of code page 866, or a surrogate pair

  explicit ChunkWriter(Write write) : write_(write) {}
  // Room for one character's units, to be counted by Used.
  Unit* Room() {
    if (chunk_.size() - used_ < kMaxUnits) Flush();
    return chunk_.data() + used_;
  }
  void Used(std::size_t n) { used_ += n; }
  bool Failed() const { return error_ != 0; }
  int Finish() {
    if (used_ > 0) Flush();
    return error_;
  }

 private:
  void Flush() {
    if (error_ == 0) error_ = write_(std::span<const Unit>(chunk_).first(used_));
    used_ = 0;
  }
  Write write_;
  std::array<Unit, 4096> chunk_;
  std::size_t used_ = 0;
  int error_ = 0;
};

// A UTF-16 form of a character, U+FFFD for an ill-formed sequence.
std::size_t PutUtf16(char32_t c, char16_t* out) {
  if (c == kIllFormed) c = 0xFFFD;
  if (c < 0x10000) {
    out[0] = static_cast<char16_t>(c);
    return 1;
  }
  out[0] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
  out[1] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  return 2;
}

}  // namespace

ConsoleCoding CodingOf(int fd) {
  if (os::IsConsole(fd)) return ConsoleCoding::kUtf16;
  return os::IsUtf8Terminal(fd) ? ConsoleCoding::kUtf8 : ConsoleCoding::kCp866;
}

// Code page 866 texts and UTF-8 names, each `view(parts[i])`, byte by byte
// through the tables, in as many chunks of 4096 units as they take.
template <typename Part, typename View>
int WriteInCoding(int fd, ConsoleCoding coding, std::span<const Part> parts, View view) {
  const auto byte = [](const ConsolePart& part, std::size_t i) { return static_cast<unsigned char>(part.bytes[i]); };
  if (coding == ConsoleCoding::kUtf16) {
    auto write = [fd](std::span<const char16_t> units) { return os::WriteConsole(fd, units); };
    ChunkWriter<char16_t, decltype(write)> out(write);
    for (const Part& each : parts) {
      const ConsolePart part = view(each);
      if (part.utf8) {
        DecodeUtf8(part.bytes, [&](char32_t c) {
          out.Used(PutUtf16(c, out.Room()));
          return !out.Failed();
        });
      } else {
        for (std::size_t i = 0; i < part.bytes.size(); ++i) {
          *out.Room() = Utf16Of(byte(part, i));
          out.Used(1);
        }
      }
    }
    return out.Finish();
  }
  auto write = [fd](std::span<const char> bytes) { return os::WriteAll(fd, bytes.data(), bytes.size()).error; };
  ChunkWriter<char, decltype(write)> out(write);
  for (const Part& each : parts) {
    const ConsolePart part = view(each);
    if (part.utf8 && coding == ConsoleCoding::kUtf8) {
      for (const char c : part.bytes) {  // to a UTF-8 terminal as they are
        *out.Room() = c;
        out.Used(1);
      }
    } else if (part.utf8) {
      DecodeUtf8(part.bytes, [&](char32_t c) {
        *out.Room() = c == kIllFormed ? '?' : Cp866Of(c);
        out.Used(1);
        return !out.Failed();
      });
    } else {
      for (std::size_t i = 0; i < part.bytes.size(); ++i) {
        char* const room = out.Room();
        if (coding == ConsoleCoding::kUtf8) {
          const Utf8Form form = Utf8FormOf(byte(part, i));
          std::copy_n(form.bytes, form.size, room);
          out.Used(form.size);
        } else {
          *room = part.bytes[i];
          out.Used(1);
        }
      }
    }
  }
  return out.Finish();
}

int WriteConverted(int fd, ConsoleCoding coding, std::span<const os::IoPart> parts) {
  return WriteInCoding(fd, coding, parts, [](const os::IoPart& part) {
    return ConsolePart{{static_cast<const char*>(part.iov_base), part.iov_len}, false};
  });
}

// A UTF-8 line is decoded whole, once read (DecodeTypedLine); a console's
// characters are turned into code page 866 as they come, one byte each.
os::IoResult ReadTyped(int fd, ConsoleCoding coding, void* data, std::size_t size) {
  if (coding != ConsoleCoding::kUtf16) return os::ReadSome(fd, data, size);
  std::array<char16_t, 512> units;
  const os::IoResult got = os::ReadConsole(fd, std::span(units).first(std::min(size, units.size())));
  if (got.error != 0) return got;
  return {Cp866FromUtf16(std::span(units).first(got.bytes), std::span(static_cast<char*>(data), size)), 0};
}

Utf8Form Utf8FormOf(unsigned char cp866) {
  if (cp866 < 0x80) return {1, {static_cast<char>(cp866), 0, 0}};
  return kUpperForms[cp866 - 0x80];
}

std::size_t DecodeTypedLine(std::span<const char> typed, std::span<char> dest) {
  std::size_t kept = 0;
  DecodeUtf8(typed, [&](char32_t c) {
    if (kept == dest.size()) return false;
    dest[kept++] = c == kIllFormed ? '?' : Cp866Of(c);
    return true;
  });
  return kept;
}

int WriteUtf8Converted(int fd, ConsoleCoding coding, std::span<const char> utf8) {
  const std::array parts{ConsolePart{{utf8.data(), utf8.size()}, true}};
  return WriteConsoleParts(fd, coding, parts);
}

int WriteConsoleParts(int fd, ConsoleCoding coding, std::span<const ConsolePart> parts) {
  return WriteInCoding(fd, coding, parts, [](const ConsolePart& part) { return part; });
}

char16_t Utf16Of(unsigned char cp866) {
  return cp866 < 0x80 ? char16_t{cp866} : static_cast<char16_t>(cp866_detail::kUpperHalf[cp866 - 0x80]);
}

std::size_t Cp866FromUtf16(std::span<const char16_t> typed, std::span<char> dest) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < typed.size() && kept < dest.size(); ++i) {
    const char16_t unit = typed[i];
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    // A character beyond the 16-bit plane is two units: one '?'.
    if (high && i + 1 < typed.size() && typed[i + 1] >= 0xDC00 && typed[i + 1] <= 0xDFFF) ++i;
    dest[kept++] = Cp866Of(unit);
  }
  return kept;
}

}  // namespace lab
