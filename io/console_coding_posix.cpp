// The console on POSIX: a terminal whose locale uses UTF-8 gets and gives
// UTF-8; anything else the bytes as they are.
#include <lab48/console_coding.hpp>

#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace lab {

namespace {

// The character set of the locale, as setlocale(LC_CTYPE, "") finds its name:
// LC_ALL, else LC_CTYPE, else LANG. The programs are linked statically, and a
// static C library cannot load a locale's data, so the character set is taken
// from the name, language[_territory][.codeset][@modifier], as the C library
// normalises it ("UTF-8", "utf8"). A name without one ("C", "ru_RU") is not UTF-8.
bool LocaleIsUtf8() {
  const char* name = nullptr;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    name = std::getenv(variable);
    if (name != nullptr && *name != '\0') break;
  }
  if (name == nullptr) return false;
  std::string_view codeset(name);
  const std::size_t dot = codeset.find('.');
  if (dot == std::string_view::npos) return false;
  codeset = codeset.substr(dot + 1, codeset.find('@', dot) - dot - 1);
  std::array<char, 8> normal{};
  std::size_t n = 0;
  for (const char c : codeset) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) continue;
    if (n == normal.size()) return false;
    normal[n++] = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return std::string_view(normal.data(), n) == "utf8";
}

}  // namespace

ConsoleCoding CodingOf(int fd) {
  return ::isatty(fd) == 1 && LocaleIsUtf8() ? ConsoleCoding::kUtf8 : ConsoleCoding::kCp866;
}

// Byte by byte through the table, in as many chunks as it takes.
int WriteConverted(int fd, ConsoleCoding, std::span<const os::IoPart> parts) {
  std::array<char, 4096> chunk;
  std::size_t used = 0;
  const auto flush = [&] {
    const os::IoResult written = os::WriteAll(fd, chunk.data(), used);
    used = 0;
    return written.error;
  };
  for (const os::IoPart& part : parts) {
    for (std::size_t i = 0; i < part.iov_len; ++i) {
      const Utf8Form form = Utf8FormOf(static_cast<const unsigned char*>(part.iov_base)[i]);
      if (chunk.size() - used < sizeof form.bytes) {
        if (const int error = flush(); error != 0) return error;
      }
      for (std::size_t k = 0; k < form.size; ++k) chunk[used++] = form.bytes[k];
    }
  }
  return used > 0 ? flush() : 0;
}

// A UTF-8 line is decoded whole, once read (DecodeTypedLine).
os::IoResult ReadTyped(int fd, ConsoleCoding, void* data, std::size_t size) { return os::ReadSome(fd, data, size); }

}  // namespace lab
