// Ctrl-C and Ctrl-Break for a program in the console, for the console test
// under wine (tests/windows_console_test.sh), whose console gives neither to a
// program's handlers: a typed Ctrl-C only ends a console read with nothing
// (and is lost while no read is pending), no key gives Ctrl-Break, and
// GenerateConsoleCtrlEvent fails for CTRL_BREAK_EVENT. The event comes as the
// console of Windows delivers one: a new thread of the program runs
// kernelbase's CtrlRoutine, which calls the program's handlers in turn, and
// ends the program if none takes the event. It ends no read of the console.
//
//   ctrl_event <c|break> <program.exe> <file>
//
// Waits until <file> exists (at most a minute), delivers CTRL_C_EVENT or
// CTRL_BREAK_EVENT to the running program of that name, waits until its
// handlers are done or it has ended, then deletes <file>. A failure is written
// to standard error, and <file> stays.
#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <cstring>

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "ctrl_event: %s (error %lu)\n", what, ::GetLastError());
  return 1;
}

// The process of the running program named `name`, or 0.
DWORD ProcessNamed(const char* name) {
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  DWORD found = 0;
  for (BOOL more = ::Process32First(snapshot, &entry); more != 0 && found == 0;
       more = ::Process32Next(snapshot, &entry)) {
    if (::lstrcmpiA(entry.szExeFile, name) == 0) found = entry.th32ProcessID;
  }
  ::CloseHandle(snapshot);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[1], "c") != 0 && std::strcmp(argv[1], "break") != 0)) return 2;
  const DWORD event = std::strcmp(argv[1], "break") == 0 ? CTRL_BREAK_EVENT : CTRL_C_EVENT;
  const char* const program = argv[2];
  const char* const signal = argv[3];
  for (int waited = 0; ::GetFileAttributesA(signal) == INVALID_FILE_ATTRIBUTES; waited += 50) {
    if (waited >= 60000) return Fail("no signal file");
    ::Sleep(50);
  }
  // kernelbase lies at the same address in every process.
  const FARPROC routine = ::GetProcAddress(::GetModuleHandleA("kernelbase.dll"), "CtrlRoutine");
  if (routine == nullptr) return Fail("no CtrlRoutine in kernelbase.dll");
  const DWORD id = ProcessNamed(program);
  if (id == 0) return Fail("no such program running");
  const HANDLE process = ::OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION |
                                           PROCESS_VM_WRITE | PROCESS_VM_READ | SYNCHRONIZE,
                                       FALSE, id);
  if (process == nullptr) return Fail("the program cannot be opened");
  const HANDLE thread =
      ::CreateRemoteThread(process, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(routine)),
                           reinterpret_cast<void*>(static_cast<ULONG_PTR>(event)), 0, nullptr);
  if (thread == nullptr) return Fail("no thread in the program");
  // Done when the handlers return, or when one ends the program.
  const HANDLE either[] = {thread, process};
  if (::WaitForMultipleObjects(2, either, FALSE, 10000) == WAIT_TIMEOUT) return Fail("the handlers did not return");
  if (::DeleteFileA(signal) == 0) return Fail("the signal file cannot be deleted");
  return 0;
}
