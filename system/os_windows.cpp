// The operating system on Windows, straight on the system's handles: no C
// run-time descriptor and so no text mode between the programs and their
// files. A descriptor is the value of a HANDLE (the system keeps them below
// 2^31, so they fit an int), and 0 to 2 name the standard handles. Errors are
// Windows system error codes, from GetLastError.
//
// A standard stream that is a console is written with WriteConsoleW and read
// with ReadConsoleW; the console's code page is never changed, for it is the
// console's, shared with the shell that started the program.
#include <lab48/os.hpp>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

// windows.h names its A and W forms with these; the primitives are the system's own.
#undef WriteConsole
#undef ReadConsole

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace lab::os {

namespace {

// The most one ReadFile or WriteFile takes: its count is 32 bits.
constexpr std::size_t kMaxTransfer = 1u << 30;

HANDLE HandleOf(int fd) {
  switch (fd) {
    case kStandardInput:
      return ::GetStdHandle(STD_INPUT_HANDLE);
    case kStandardOutput:
      return ::GetStdHandle(STD_OUTPUT_HANDLE);
    case kStandardError:
      return ::GetStdHandle(STD_ERROR_HANDLE);
    default:
      return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd));
  }
}

// A standard handle the process was started without is a closed one.
bool IsMissing(HANDLE handle) { return handle == nullptr || handle == INVALID_HANDLE_VALUE; }

int LastError() {
  const DWORD error = ::GetLastError();
  return error == 0 ? ERROR_GEN_FAILURE : static_cast<int>(error);
}

// A name (UTF-8, as NamesAreUtf8 says) in UTF-16, as the system names files.
// A name that is no UTF-8 is one no file can have; one too long for MAX_PATH
// is a path that cannot be found.
int Widen(const char* name, std::array<wchar_t, MAX_PATH>& wide) {
  if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, wide.data(), static_cast<int>(wide.size())) > 0) {
    return 0;
  }
  return ::GetLastError() == ERROR_INSUFFICIENT_BUFFER ? ERROR_FILENAME_EXCED_RANGE : ERROR_INVALID_NAME;
}

// The process's handlers of what the system raises, both installed by
// PrepareProcess: the trap of an integer division by zero, and Ctrl-C and
// Ctrl-Break.

// The processor's trap of an integer division by zero. Every other exception
// goes on to whoever handles it (C++ exceptions among them).
LONG WINAPI OnException(EXCEPTION_POINTERS* exception) {
  if (exception->ExceptionRecord->ExceptionCode != EXCEPTION_INT_DIVIDE_BY_ZERO) return EXCEPTION_CONTINUE_SEARCH;
  const auto address = reinterpret_cast<std::uintptr_t>(exception->ExceptionRecord->ExceptionAddress);
  const auto start = reinterpret_cast<std::uintptr_t>(::GetModuleHandleW(nullptr));
  IntegerDivisionByZero(address >= start ? address - start : 0);
}

// Ctrl-C and Ctrl-Break.
//
// The control handler runs on a thread of its own, at any moment of the main
// thread. What it may do then depends on where the main thread is, which the
// main thread keeps here: the one state the process shares between threads.
enum class Phase : int {
  kRunning,   // nothing typed yet, and so no report begun: may end at once
  kReading,   // in a console read, which the event ends: the read ends the program
  kTyped,     // a line typed: the report may be under way, and is written whole
  kEnding,    // the handler ends the process
};

struct ControlState {
  std::atomic<Phase> phase{Phase::kRunning};
  std::atomic<bool> typed{false};
  std::atomic<bool> interrupted{false};
};

ControlState& Control() {
  static ControlState state;
  return state;
}

[[noreturn]] void EndInterrupted() {
  // As a signal ends a POSIX program: nothing more is written.
  ::TerminateProcess(::GetCurrentProcess(), kInterruptedStatus);
  std::_Exit(kInterruptedStatus);
}

BOOL WINAPI OnControlEvent(DWORD event) {
  // A closed console, a logoff or a shutdown: the system's own way.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  ControlState& state = Control();
  state.interrupted = true;
  Phase running = Phase::kRunning;
  if (state.phase.compare_exchange_strong(running, Phase::kEnding)) EndInterrupted();
  // At a prompt the read returns, and the main thread ends the program; with a
  // line typed it goes on to its next prompt.
  return TRUE;
}

// Around a console read: the phase it leaves is kTyped once a line has come.
bool EnterRead() {
  ControlState& state = Control();
  if (state.interrupted) return false;
  Phase from = state.typed ? Phase::kTyped : Phase::kRunning;
  if (!state.phase.compare_exchange_strong(from, Phase::kReading)) {
    // The handler has won the race and is ending the process.
    ::Sleep(INFINITE);
  }
  return true;
}

void LeaveRead(bool typed) {
  ControlState& state = Control();
  if (typed) state.typed = true;
  state.phase = state.typed ? Phase::kTyped : Phase::kRunning;
}

// errno values that the C library's streams set, as this layer's codes.
int WindowsErrorOfErrno(int error) {
  switch (error) {
    case ENOSPC:
      return ERROR_DISK_FULL;
    case EACCES:
      return ERROR_ACCESS_DENIED;
    case EPIPE:
      return ERROR_BROKEN_PIPE;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EFBIG:
      return ERROR_HANDLE_DISK_FULL;
    default:
      return ERROR_GEN_FAILURE;
  }
}

}  // namespace

OpenResult Open(const char* name, OpenMode mode) {
  const DWORD wanted = mode == OpenMode::kRead        ? GENERIC_READ
                       : mode == OpenMode::kReadWrite ? GENERIC_READ | GENERIC_WRITE
                                                      : GENERIC_WRITE;
  const DWORD disposition = mode == OpenMode::kWrite     ? OPEN_ALWAYS
                            : mode == OpenMode::kReplace ? CREATE_ALWAYS
                                                         : OPEN_EXISTING;
  // Shared as POSIX files are: another run may read, write or replace it meanwhile.
  constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  // Not inherited by any program this one might start.
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
  std::array<wchar_t, MAX_PATH> wide;
  if (const int error = Widen(name, wide); error != 0) return {-1, error};
  HANDLE file = ::CreateFileW(wide.data(), wanted, kShare, &attributes, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A file that another program has open and lets others only read, as a
  // viewer does, is still read: the system asks for writing only so that a
  // file that may not be written is refused.
  if (file == INVALID_HANDLE_VALUE && mode == OpenMode::kReadWrite && ::GetLastError() == ERROR_SHARING_VIOLATION) {
    file = ::CreateFileW(wide.data(), GENERIC_READ, kShare, &attributes, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (file == INVALID_HANDLE_VALUE) return {-1, LastError()};
  // A data file that is a device or a pipe is refused, as on POSIX.
  if (mode == OpenMode::kReadWrite && ::GetFileType(file) != FILE_TYPE_DISK) {
    ::CloseHandle(file);
    return {-1, ERROR_ACCESS_DENIED};
  }
  const auto value = reinterpret_cast<std::intptr_t>(file);
  if (value <= kStandardError || value > std::numeric_limits<int>::max()) {
    ::CloseHandle(file);
    return {-1, ERROR_TOO_MANY_OPEN_FILES};
  }
  return {static_cast<int>(value), 0};
}

IoResult WriteAll(int fd, std::span<IoPart> parts) {
  IoResult result;
  const HANDLE handle = HandleOf(fd);
  if (IsMissing(handle)) {
    result.error = ERROR_INVALID_HANDLE;
    return result;
  }
  for (IoPart& part : parts) {
    while (part.iov_len > 0) {
      const DWORD size = static_cast<DWORD>(part.iov_len < kMaxTransfer ? part.iov_len : kMaxTransfer);
      DWORD written = 0;
      if (::WriteFile(handle, part.iov_base, size, &written, nullptr) == 0) {
        result.error = LastError();
        return result;
      }
      if (written == 0) {
        result.error = ERROR_DISK_FULL;
        return result;
      }
      result.bytes += written;
      part.iov_base = static_cast<char*>(part.iov_base) + written;
      part.iov_len -= written;
    }
  }
  return result;
}

IoResult WriteAll(int fd, const void* data, std::size_t size) {
  IoPart part{const_cast<void*>(data), size};
  return WriteAll(fd, std::span(&part, 1));
}

IoResult ReadSome(int fd, void* data, std::size_t size) {
  const HANDLE handle = HandleOf(fd);
  if (IsMissing(handle)) return {0, ERROR_INVALID_HANDLE};
  DWORD got = 0;
  if (::ReadFile(handle, data, static_cast<DWORD>(size < kMaxTransfer ? size : kMaxTransfer), &got, nullptr) == 0) {
    const DWORD error = ::GetLastError();
    // A pipe whose writer has gone is at its end, as on POSIX.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return {0, 0};
    return {0, error == 0 ? ERROR_GEN_FAILURE : static_cast<int>(error)};
  }
  return {got, 0};
}

// Windows has no non-blocking standard input, nor interrupted reads.
int WaitForInput(int, int error) { return error; }

int Close(int fd) {
  const HANDLE handle = HandleOf(fd);
  if (IsMissing(handle)) return ERROR_INVALID_HANDLE;
  return ::CloseHandle(handle) != 0 ? 0 : LastError();
}

namespace {

// The files being written under a temporary name, in the table a console
// control handler may read as well: `live` is set once the names are whole
// and the file exists.
struct Replacement {
  volatile LONG live;
  HANDLE file;
  std::array<wchar_t, MAX_PATH> name;
  std::array<wchar_t, MAX_PATH> temporary;
};
std::array<Replacement, kMaxReplacements> replacements{};  // mutable global, read by handlers

// Whether the system deletes the file when its last handle closes: so it
// does, while it is written, whatever ends the process (Ctrl-C, a closed
// console window, TerminateProcess); cleared just before it is put in place.
bool DeleteOnClose(HANDLE file, bool deleted) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = deleted ? TRUE : FALSE;
  return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// Another run that overlaps this one holds the file a moment: its check
// looks at it, it is read, it is being replaced. Windows refuses meanwhile
// to replace it (access denied, however it is shared) or to open it in a
// way its holder does not share: what is refused so is tried again, for a
// few hundred milliseconds at most, as git for Windows does. A file that a
// program other than these holds for longer is refused all the same.
// An open is refused so only by a sharing violation: access denied is the
// file's own answer there.
template <typename Attempt>
DWORD RetriedWhileHeld(bool opening, Attempt attempt) {
  constexpr DWORD kWaits[] = {1, 2, 4, 8, 16, 32, 64, 100, 100, 100};  // 427 ms in all
  DWORD error = attempt();
  for (const DWORD wait : kWaits) {
    if (error != ERROR_SHARING_VIOLATION && (opening || error != ERROR_ACCESS_DENIED)) break;
    ::Sleep(wait);
    error = attempt();
  }
  return error;
}

// What the file at `name` allows: 0, or the error of an open for writing.
// A reparse point (a symbolic link, a junction) is replaced, never followed.
int CheckReplaceable(const wchar_t* name) {
  const DWORD attributes = ::GetFileAttributesW(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // A link that leads nowhere it can resolve (a loop) is a link all the same.
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_CANT_RESOLVE_FILENAME ? 0 : static_cast<int>(error);
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return 0;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return ERROR_ACCESS_DENIED;
  // Opened as the file would be written, yet not emptied, shared in every
  // way and closed at once, so that it holds up no other run.
  constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE file = INVALID_HANDLE_VALUE;
  const DWORD error = RetriedWhileHeld(true, [&]() -> DWORD {
    file = ::CreateFileW(name, GENERIC_WRITE, kShare, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    return file == INVALID_HANDLE_VALUE ? static_cast<DWORD>(LastError()) : 0;
  });
  if (file == INVALID_HANDLE_VALUE) return error == ERROR_FILE_NOT_FOUND ? 0 : static_cast<int>(error);
  const bool disk = ::GetFileType(file) == FILE_TYPE_DISK;
  ::CloseHandle(file);
  return disk ? 0 : ERROR_ACCESS_DENIED;
}

// Twelve letters and digits from the process, the clock and a counter,
// mixed; CREATE_NEW makes the name the run's own whatever they give.
void RandomSuffix(wchar_t* suffix) {
  static std::uint64_t counter = 0;  // only what makes each name differ
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  std::uint64_t mixed = static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32 ^
                        static_cast<std::uint64_t>(now.QuadPart) ^ ++counter * 0x9E3779B97F4A7C15u;
  constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (int i = 0; i < 12; ++i) {
    mixed = (mixed ^ mixed >> 31) * 0xBF58476D1CE4E5B9u;
    suffix[i] = static_cast<wchar_t>(kDigits[(mixed >> 40) % 36]);
  }
}

Replacement* SlotOf(int fd) {
  for (Replacement& r : replacements) {
    if (r.live != 0 && r.file == HandleOf(fd)) return &r;
  }
  return nullptr;
}

// Whether the temporary file's name for `final_name`, in its folder, would
// not fit in MAX_PATH: ".lab48-", 12 letters and digits, ".tmp".
bool TemporaryTooLong(std::wstring_view final_name) {
  const std::size_t folder = final_name.find_last_of(L"\\/:") + 1;  // 0 when there is none
  return folder + std::wstring_view(L".lab48-.tmp").size() + 12 >= MAX_PATH;
}

}  // namespace

int CheckReplacement(const char* name) {
  std::array<wchar_t, MAX_PATH> wide;
  if (const int error = Widen(name, wide); error != 0) return error;
  // Refused where CreateReplacement refuses it, the temporary name too long included.
  if (const int error = CheckReplaceable(wide.data()); error != 0) return error;
  return TemporaryTooLong(wide.data()) ? ERROR_FILENAME_EXCED_RANGE : 0;
}

OpenResult CreateReplacement(const char* name) {
  Replacement* slot = nullptr;
  for (Replacement& r : replacements) {
    if (r.live == 0) slot = &r;
  }
  if (slot == nullptr) return {-1, ERROR_TOO_MANY_OPEN_FILES};
  if (const int error = Widen(name, slot->name); error != 0) return {-1, error};
  if (const int error = CheckReplaceable(slot->name.data()); error != 0) return {-1, error};
  // In the folder of the final name, so that the move moves no data:
  // ".lab48-", 12 letters and digits, ".tmp".
  const std::wstring_view final_name(slot->name.data());
  const std::size_t folder = final_name.find_last_of(L"\\/:") + 1;  // 0 when there is none
  constexpr std::wstring_view kPrefix = L".lab48-", kSuffix = L".tmp";
  if (TemporaryTooLong(final_name)) return {-1, ERROR_FILENAME_EXCED_RANGE};
  wchar_t* const temporary = slot->temporary.data();
  std::copy_n(final_name.data(), folder, temporary);
  std::copy(kPrefix.begin(), kPrefix.end(), temporary + folder);
  wchar_t* const random = temporary + folder + kPrefix.size();
  std::copy(kSuffix.begin(), kSuffix.end(), random + 12);
  random[12 + kSuffix.size()] = L'\0';
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int tries = 0; file == INVALID_HANDLE_VALUE && tries < 100; ++tries) {
    RandomSuffix(random);
    file = ::CreateFileW(temporary, GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, &attributes,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) return {-1, LastError()};
  }
  if (file == INVALID_HANDLE_VALUE) return {-1, ERROR_FILE_EXISTS};
  const auto value = reinterpret_cast<std::intptr_t>(file);
  const bool fits = value > kStandardError && value <= std::numeric_limits<int>::max();
  if (!fits || !DeleteOnClose(file, true)) {
    const int error = fits ? LastError() : ERROR_TOO_MANY_OPEN_FILES;
    ::CloseHandle(file);
    ::DeleteFileW(temporary);
    return {-1, error};
  }
  slot->file = file;
  slot->live = 1;
  return {static_cast<int>(value), 0};
}

int CommitReplacement(int fd) {
  Replacement* const slot = SlotOf(fd);
  if (slot == nullptr) return ERROR_INVALID_HANDLE;
  int error = ::FlushFileBuffers(slot->file) != 0 && DeleteOnClose(slot->file, false) ? 0 : LastError();
  if (::CloseHandle(slot->file) == 0 && error == 0) error = LastError();
  // The name is looked at again, as it may have changed since it was created.
  if (error == 0) error = CheckReplaceable(slot->name.data());
  if (error == 0) {
    error = static_cast<int>(RetriedWhileHeld(false, [&]() -> DWORD {
      return ::MoveFileExW(slot->temporary.data(), slot->name.data(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0
                 ? 0
                 : static_cast<DWORD>(LastError());
    }));
  }
  // Gone already where the handle took it with it.
  if (error != 0) ::DeleteFileW(slot->temporary.data());
  slot->live = 0;
  return error;
}

void DiscardReplacement(int fd) {
  Replacement* const slot = SlotOf(fd);
  if (slot == nullptr) return;
  slot->live = 0;
  // Marked for deletion: closing the handle removes it.
  ::CloseHandle(slot->file);
}

void DiscardReplacements() {
  for (Replacement& r : replacements) {
    if (::InterlockedExchange(&r.live, 0) != 0) ::CloseHandle(r.file);
  }
}

// A missing standard handle stays missing: no file can take its place, for a
// file's descriptor is its own handle's value, and each use of it fails with
// ERROR_INVALID_HANDLE.
int ReserveStandardDescriptors() { return 0; }

// Only a standard handle can be the console: a file is never one.
bool IsConsole(int fd) {
  if (fd < kStandardInput || fd > kStandardError) return false;
  const HANDLE handle = HandleOf(fd);
  DWORD mode = 0;
  return !IsMissing(handle) && ::GetConsoleMode(handle, &mode) != 0;
}

bool IsUtf8Terminal(int) { return false; }

// Anything but a console fails in WriteConsoleW and ReadConsoleW themselves.
int WriteConsole(int fd, std::span<const char16_t> text) {
  const HANDLE handle = HandleOf(fd);
  if (IsMissing(handle)) return ERROR_INVALID_HANDLE;
  std::array<wchar_t, 1024> chunk;
  while (!text.empty()) {
    const DWORD used = static_cast<DWORD>(text.size() < chunk.size() ? text.size() : chunk.size());
    for (DWORD i = 0; i < used; ++i) chunk[i] = static_cast<wchar_t>(text[i]);
    for (DWORD done = 0; done < used;) {
      DWORD written = 0;
      if (::WriteConsoleW(handle, chunk.data() + done, used - done, &written, nullptr) == 0) return LastError();
      if (written == 0) return ERROR_WRITE_FAULT;
      done += written;
    }
    text = text.subspan(used);
  }
  return 0;
}

IoResult ReadConsole(int fd, std::span<char16_t> text) {
  const HANDLE handle = HandleOf(fd);
  if (IsMissing(handle)) return {0, ERROR_INVALID_HANDLE};
  std::array<wchar_t, 512> typed;
  const DWORD wanted = static_cast<DWORD>(text.size() < typed.size() ? text.size() : typed.size());
  if (wanted == 0) return {0, 0};
  DWORD got = 0;
  if (!EnterRead()) EndInterrupted();
  const BOOL read = ::ReadConsoleW(handle, typed.data(), wanted, &got, nullptr);
  const DWORD error = ::GetLastError();
  // Ctrl-C and Ctrl-Break end the read with nothing (ERROR_OPERATION_ABORTED;
  // wine's read gives a plain 0). A console's end of input is a typed Ctrl-Z,
  // which comes as a character: a read of nothing is never the end.
  if ((read == 0 && error == ERROR_OPERATION_ABORTED) || (read != 0 && got == 0) || Control().interrupted) {
    EndInterrupted();
  }
  LeaveRead(read != 0);
  if (read == 0) return {0, error == 0 ? ERROR_GEN_FAILURE : static_cast<int>(error)};
  for (DWORD i = 0; i < got; ++i) text[i] = static_cast<char16_t>(typed[i]);
  return {got, 0};
}

void ClearStreamError() {
  errno = 0;
  _doserrno = 0;
}

int StreamError() {
  if (_doserrno != 0) return static_cast<int>(_doserrno);
  return WindowsErrorOfErrno(errno);
}

int PrepareProcess() {
  if (::AddVectoredExceptionHandler(1, OnException) == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  // For what a solution writes or reads through the C library itself.
  for (int fd = kStandardInput; fd <= kStandardError; ++fd) {
    if (::_setmode(fd, _O_BINARY) == -1 && !IsMissing(HandleOf(fd))) return ERROR_INVALID_HANDLE;
  }
  if (::SetConsoleCtrlHandler(OnControlEvent, TRUE) == 0) return LastError();
  return ReserveStandardDescriptors();
}

bool NamesAreUtf8() { return true; }

bool IsNameCharacter(char c) {
  const auto code = static_cast<unsigned char>(c);
  if (code < 32) return false;
  for (const char forbidden : {'\\', '/', ':', '*', '?', '"', '<', '>', '|'}) {
    if (c == forbidden) return false;
  }
  return true;
}

}  // namespace lab::os
