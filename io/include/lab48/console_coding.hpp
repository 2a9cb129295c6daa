// The console on a UTF-8 terminal. The system's console speaks code page 866;
// where a terminal's locale uses UTF-8, what goes to it is turned into UTF-8,
// and what is typed on it back into code page 866. Pipes, files and any other
// terminal get and give the bytes as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace lab {

enum class ConsoleCoding { kCp866, kUtf8 };

// kUtf8 where `fd` is a terminal and the character set of the locale (named by
// LC_ALL, LC_CTYPE or LANG) is UTF-8. Each stream is judged on its own.
ConsoleCoding CodingOf(int fd);

// The UTF-8 form of one code page 866 byte: 1 to 3 bytes. Bytes below 0x80,
// control bytes among them, stay as they are.
struct Utf8Form {
  std::uint8_t size;
  char bytes[3];
};
Utf8Form Utf8FormOf(unsigned char cp866);

// The first characters of a typed line (UTF-8 bytes, without the line end) in
// code page 866, at most dest.size() of them; returns how many were kept. A
// character that code page 866 lacks becomes '?', and so does each maximal
// ill-formed subsequence of the bytes.
std::size_t DecodeTypedLine(std::span<const char> typed, std::span<char> dest);

// A character takes at most 4 bytes, so the first n characters of a line lie in
// its first kMaxUtf8Size * n bytes.
inline constexpr std::size_t kMaxUtf8Size = 4;

}  // namespace lab
