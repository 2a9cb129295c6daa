// The program's arguments on Windows, apart from the rest of the layer: the
// system's splitter is shell32's, which only Fillgen, the one program that
// reads its command line, needs to load.
#include <lab48/os.hpp>

#include <windows.h>
#include <shellapi.h>

#include <cstddef>

namespace lab::os {

Arguments::Arguments(int, char**) {
  int count = 0;
  wchar_t** const wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  const auto fail = [&](DWORD error) {
    if (wide != nullptr) ::LocalFree(wide);
    error_ = error == 0 ? ERROR_GEN_FAILURE : static_cast<int>(error);
  };
  if (wide == nullptr) {
    fail(::GetLastError());
    return;
  }
  // One block: the pointers, then the arguments, each ended by its NUL. A
  // lone surrogate becomes U+FFFD.
  std::size_t size = static_cast<std::size_t>(count) * sizeof(char*);
  for (int i = 0; i < count; ++i) {
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
      fail(::GetLastError());
      return;
    }
    size += static_cast<std::size_t>(bytes);
  }
  auto* const block = static_cast<char*>(::HeapAlloc(::GetProcessHeap(), 0, size));
  if (block == nullptr) {
    fail(ERROR_NOT_ENOUGH_MEMORY);
    return;
  }
  auto* const values = reinterpret_cast<char**>(block);
  char* next = block + static_cast<std::size_t>(count) * sizeof(char*);
  for (int i = 0; i < count; ++i) {
    values[i] = next;
    const int room = static_cast<int>(block + size - next);
    next += ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, next, room, nullptr, nullptr);
  }
  ::LocalFree(wide);
  values_ = values;
  count_ = count;
}

Arguments::~Arguments() {
  if (values_ != nullptr) ::HeapFree(::GetProcessHeap(), 0, const_cast<const char**>(values_));
}

}  // namespace lab::os
