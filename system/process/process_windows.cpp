// The part of the process room that the teacher's tool needs on Windows,
// where it reads reports but starts nothing: the regular-file open and the
// text of an error.
#include <lab48/process.hpp>

#include <windows.h>

#include <cstdint>
#include <string>

namespace lab::os {

OpenResult OpenRegularFile(const char* name, std::string_view* kind) {
  const OpenResult file = Open(name, OpenMode::kRead);
  if (file.fd < 0) return file;
  // The layer's descriptors past the standard ones are its handles.
  const HANDLE handle = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(file.fd));
  const DWORD type = ::GetFileType(handle);
  BY_HANDLE_FILE_INFORMATION information{};
  const bool disk = type == FILE_TYPE_DISK && ::GetFileInformationByHandle(handle, &information) != 0;
  if (disk && (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0) {
    return file;
  }
  if (kind != nullptr) {
    *kind = type == FILE_TYPE_PIPE   ? "a pipe"
            : type == FILE_TYPE_CHAR ? "a device"
            : (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? "a folder"
            : (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? "a symbolic link"
                                                                                  : "no regular file";
  }
  Close(file.fd);
  return {-1, ERROR_ACCESS_DENIED};
}

// Nothing to reset: the signals of POSIX are not Windows's.
void ResetSignals() {}

std::string ErrorText(int error) {
  wchar_t* text = nullptr;
  const DWORD size = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(error), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<wchar_t*>(&text), 0,
      nullptr);
  std::string utf8;
  if (size > 0) {
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(size), nullptr, 0, nullptr, nullptr);
    if (bytes > 0) {
      utf8.resize(static_cast<std::size_t>(bytes));
      ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(size), utf8.data(), bytes, nullptr, nullptr);
    }
  }
  if (text != nullptr) ::LocalFree(text);
  while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r' || utf8.back() == '.' || utf8.back() == ' ')) {
    utf8.pop_back();
  }
  return utf8.empty() ? "error " + std::to_string(error) : utf8;
}

}  // namespace lab::os
