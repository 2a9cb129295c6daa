// A program that holds a file as other Windows programs do, for the end-to-end
// tests of what the system's programs meet then:
//
//   hold_file <how> <file>
//
// how: "read" opens it for reading and lets others only read it, as a viewer
// does; "alone" opens it and shares it with nobody; "map" maps it into memory.
// Then it writes "held" and holds the file until its standard input ends.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const char* how = argv[1];
  const bool read = std::strcmp(how, "read") == 0;
  const DWORD access = read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  const DWORD share = read                              ? FILE_SHARE_READ
                      : std::strcmp(how, "alone") == 0 ? 0
                                                        : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const HANDLE file = ::CreateFileA(argv[2], access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  if (std::strcmp(how, "map") == 0) {
    const HANDLE mapping = ::CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 0, nullptr);
    if (mapping == nullptr || ::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0) == nullptr) return 4;
  }
  DWORD written = 0;
  if (::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), "held\r\n", 6, &written, nullptr) == 0) return 5;
  char c;
  DWORD got = 0;
  while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &c, 1, &got, nullptr) != 0 && got != 0) {
  }
  return 0;
}
