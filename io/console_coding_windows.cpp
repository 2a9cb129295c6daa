// The console on Windows: a standard stream that is a console is written with
// WriteConsoleW and read with ReadConsoleW, in UTF-16 through the code page 866
// table, whatever code page the console has; that code page is never changed,
// for it is the console's, shared with the shell that started the program.
// A redirected stream gets and gives the bytes as they are.
#include <lab48/console_coding.hpp>

#include <windows.h>

#include <array>

namespace lab {

namespace {

HANDLE ConsoleHandleOf(int fd) {
  switch (fd) {
    case os::kStandardInput:
      return ::GetStdHandle(STD_INPUT_HANDLE);
    case os::kStandardOutput:
      return ::GetStdHandle(STD_OUTPUT_HANDLE);
    case os::kStandardError:
      return ::GetStdHandle(STD_ERROR_HANDLE);
    default:
      return nullptr;  // a file is never the console
  }
}

int LastError() {
  const DWORD error = ::GetLastError();
  return error == 0 ? ERROR_GEN_FAILURE : static_cast<int>(error);
}

}  // namespace

ConsoleCoding CodingOf(int fd) {
  const HANDLE handle = ConsoleHandleOf(fd);
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return ConsoleCoding::kCp866;
  return ::GetConsoleMode(handle, &mode) != 0 ? ConsoleCoding::kUtf16 : ConsoleCoding::kCp866;
}

int WriteConverted(int fd, ConsoleCoding, std::span<const os::IoPart> parts) {
  const HANDLE handle = ConsoleHandleOf(fd);
  std::array<wchar_t, 1024> chunk;
  DWORD used = 0;
  const auto flush = [&]() -> int {
    for (DWORD done = 0; done < used;) {
      DWORD written = 0;
      if (::WriteConsoleW(handle, chunk.data() + done, used - done, &written, nullptr) == 0) return LastError();
      if (written == 0) return ERROR_WRITE_FAULT;
      done += written;
    }
    used = 0;
    return 0;
  };
  for (const os::IoPart& part : parts) {
    for (std::size_t i = 0; i < part.iov_len; ++i) {
      if (used == chunk.size()) {
        if (const int error = flush(); error != 0) return error;
      }
      chunk[used++] = static_cast<wchar_t>(Utf16Of(static_cast<const unsigned char*>(part.iov_base)[i]));
    }
  }
  return flush();
}

os::IoResult ReadTyped(int fd, ConsoleCoding coding, void* data, std::size_t size) {
  if (coding != ConsoleCoding::kUtf16) return os::ReadSome(fd, data, size);
  // Each character becomes one byte, so no more units are asked for than fit.
  std::array<wchar_t, 512> typed;
  const DWORD wanted = static_cast<DWORD>(size < typed.size() ? size : typed.size());
  DWORD got = 0;
  if (::ReadConsoleW(ConsoleHandleOf(fd), typed.data(), wanted, &got, nullptr) == 0) return {0, LastError()};
  std::array<char16_t, 512> units;
  for (DWORD i = 0; i < got; ++i) units[i] = static_cast<char16_t>(typed[i]);
  return {Cp866FromUtf16(std::span(units).first(got), std::span(static_cast<char*>(data), size)), 0};
}

}  // namespace lab
