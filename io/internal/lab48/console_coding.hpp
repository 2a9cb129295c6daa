// The console in its own coding. The system's console speaks code page 866;
// where a terminal's locale uses UTF-8 (POSIX), what goes to it is turned into
// UTF-8, and what is typed on it back into code page 866; a Windows console is
// written and read in UTF-16, through the same table, and its code page is left
// as it is. Pipes, files and any other terminal get and give the bytes as they
// are. Which console a descriptor is, and the writes and reads themselves, are
// the operating system's (lab48/os.hpp); the coding and the conversions are
// these, the same on every platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include <lab48/os.hpp>

namespace lab {

enum class ConsoleCoding { kCp866, kUtf8, kUtf16 };

// kUtf16 where `fd` is a console that takes characters (os::IsConsole), kUtf8
// where it is a terminal whose locale uses UTF-8 (os::IsUtf8Terminal), else
// kCp866. Each stream is judged on its own.
ConsoleCoding CodingOf(int fd);

// Writes code page 866 bytes to a console whose coding is not kCp866, each
// turned into its character there. Returns the error of the write, 0 for none.
int WriteConverted(int fd, ConsoleCoding coding, std::span<const os::IoPart> parts);

// One read of what was typed: on a UTF-16 console turned into code page 866
// (Cp866FromUtf16), elsewhere the bytes as they came (a UTF-8 line is decoded
// whole, by DecodeTypedLine). 0 bytes is the end of the input.
os::IoResult ReadTyped(int fd, ConsoleCoding coding, void* data, std::size_t size);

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

// Writes a text in UTF-8 (a file's name, os::NamesAreUtf8) to `fd`, each
// character as itself where the coding has every character: as it is to a
// UTF-8 terminal, in UTF-16 to a console; elsewhere in code page 866, '?' for
// a character that it lacks. A maximal ill-formed subsequence is U+FFFD, or
// '?' in code page 866; to a UTF-8 terminal the bytes go as they are.
// Returns the error of the write, 0 for none.
int WriteUtf8Converted(int fd, ConsoleCoding coding, std::span<const char> utf8);

// A text for the console: code page 866 bytes, or UTF-8 ones (a file's name)
// as WriteUtf8Converted takes them.
struct ConsolePart {
  std::string_view bytes;
  bool utf8 = false;
};
// Writes the parts in order, each turned as WriteConverted or
// WriteUtf8Converted would turn it, in one write while they fit one chunk of
// 4096 units. Returns the error of the write, 0 for none.
int WriteConsoleParts(int fd, ConsoleCoding coding, std::span<const ConsolePart> parts);

// The UTF-16 unit of one code page 866 byte; bytes below 0x80 stay as they are.
char16_t Utf16Of(unsigned char cp866);

// UTF-16 units typed on a console in code page 866, at most dest.size() of them;
// returns how many were kept. A character that code page 866 lacks becomes '?',
// a surrogate pair being one character, and so does a lone surrogate.
std::size_t Cp866FromUtf16(std::span<const char16_t> typed, std::span<char> dest);

// A character takes at most 4 bytes, so the first n characters of a line lie in
// its first kMaxUtf8Size * n bytes.
inline constexpr std::size_t kMaxUtf8Size = 4;

}  // namespace lab
