// The Windows descriptor layer against the system itself (under wine in CI):
// the codes its failures give, and files that take bytes as they are.
#include <lab48/os.hpp>
#include <lab48/os_error.hpp>
#include <lab48/run_time.hpp>

#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>

#include "child_process.hpp"
#include "os_error_table.hpp"

namespace lab {
namespace {

using enum RunErrorCode;

namespace fs = std::filesystem;

class WindowsDescriptor : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("descriptor_windows_test." + std::to_string(::GetCurrentProcessId()));
    fs::create_directory(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST_F(WindowsDescriptor, FailedOpensGiveTheClassicCodes) {
  fs::create_directory(dir_ / "folder");
  const struct {
    std::string name;
    os::OpenMode mode;
    os_error::Code code;
  } cases[] = {
      {Path("missing.isx"), os::OpenMode::kReadWrite, kFileNotFound},
      {Path("missing\\rezr.pas"), os::OpenMode::kWrite, kPathNotFound},
      {Path("folder"), os::OpenMode::kReplace, kAccessDenied},
      {Path("a\"b.isx"), os::OpenMode::kReplace, kPathNotFound},
  };
  for (const auto& c : cases) {
    const os::OpenResult opened = os::Open(c.name.c_str(), c.mode);
    EXPECT_EQ(opened.fd, -1) << c.name;
    EXPECT_EQ(OsErrorCode(opened.error, IoDirection::kOther), c.code.value) << c.name;
  }
}

TEST_F(WindowsDescriptor, BytesPassAsTheyAre) {
  const std::string path = Path("records.isx");
  const os::OpenResult file = os::Open(path.c_str(), os::OpenMode::kReplace);
  ASSERT_EQ(file.error, 0);
  ASSERT_GT(file.fd, os::kStandardError);
  // Line ends and Ctrl-Z, which a text mode would change or stop at.
  const std::string bytes = "a\nb\r\nc\x1A" "d\r";
  std::string first = bytes.substr(0, 3), rest = bytes.substr(3);
  os::IoPart parts[] = {{first.data(), first.size()}, {rest.data(), rest.size()}};
  const os::IoResult written = os::WriteAll(file.fd, parts);
  EXPECT_EQ(written.error, 0);
  EXPECT_EQ(written.bytes, bytes.size());
  EXPECT_EQ(os::Close(file.fd), 0);
  EXPECT_EQ(fs::file_size(path), bytes.size());

  const os::OpenResult again = os::Open(path.c_str(), os::OpenMode::kReadWrite);
  ASSERT_EQ(again.error, 0);
  char got[32] = {};
  const os::IoResult read = os::ReadSome(again.fd, got, sizeof got);
  EXPECT_EQ(read.error, 0);
  EXPECT_EQ(std::string(got, read.bytes), bytes);
  EXPECT_EQ(os::ReadSome(again.fd, got, sizeof got).bytes, 0u);
  EXPECT_EQ(os::Close(again.fd), 0);
}

// The names in the test's folder, a temporary file shown as such.
std::string NamesIn(const fs::path& dir) {
  std::string names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    names += (name.starts_with(".lab48-") && name.ends_with(".tmp") ? std::string("<temporary>") : name) + " ";
  }
  return names;
}

// A file written under its temporary name takes the place of the earlier one
// (MoveFileExW) only when committed; discarded, or left when the process
// ends, it is gone, for the system deletes it with its last handle.
TEST_F(WindowsDescriptor, AReplacementTakesItsPlaceOnlyWhenCommitted) {
  const std::string path = Path("rezr.pas");
  const os::OpenResult earlier = os::Open(path.c_str(), os::OpenMode::kReplace);
  ASSERT_EQ(os::WriteAll(earlier.fd, "OLD", 3).error, 0);
  ASSERT_EQ(os::Close(earlier.fd), 0);
  for (const bool committed : {false, true}) {
    const os::OpenResult file = os::CreateReplacement(path.c_str());
    ASSERT_EQ(file.error, 0);
    ASSERT_EQ(os::WriteAll(file.fd, "NEW", 3).error, 0);
    EXPECT_EQ(NamesIn(dir_), "<temporary> rezr.pas ");
    if (committed) {
      EXPECT_EQ(os::CommitReplacement(file.fd), 0);
    } else {
      os::DiscardReplacement(file.fd);
    }
    EXPECT_EQ(NamesIn(dir_), "rezr.pas ");
    EXPECT_EQ(fs::file_size(path), 3u);
  }
  const os::OpenResult replaced = os::Open(path.c_str(), os::OpenMode::kRead);
  char got[8] = {};
  EXPECT_EQ(std::string(got, os::ReadSome(replaced.fd, got, sizeof got).bytes), "NEW");
  os::Close(replaced.fd);
  static std::string kept;
  kept = path;
  testing::RunInChild([] {
    const os::OpenResult file = os::CreateReplacement(kept.c_str());
    os::WriteAll(file.fd, "LOST", 4);
    ::TerminateProcess(::GetCurrentProcess(), 3);
  });
  EXPECT_EQ(NamesIn(dir_), "rezr.pas ");
  EXPECT_EQ(fs::file_size(path), 3u);
}

// A target that another program holds open without delete sharing is not
// replaced while it holds it: one that lets go within the bound (as an
// overlapping run does) is replaced after all; one that holds it longer
// is refused with access denied, its file kept and no temporary file left.
TEST_F(WindowsDescriptor, AReplacementWaitsForAMomentaryHolderOnly) {
  const std::string path = Path("rezr.pas");
  for (const bool let_go : {true, false}) {
    SCOPED_TRACE(let_go ? "let go after 50 ms" : "held throughout");
    const os::OpenResult earlier = os::Open(path.c_str(), os::OpenMode::kReplace);
    ASSERT_EQ(os::WriteAll(earlier.fd, "OLD", 3).error, 0);
    ASSERT_EQ(os::Close(earlier.fd), 0);
    const os::OpenResult file = os::CreateReplacement(path.c_str());
    ASSERT_EQ(file.error, 0);
    ASSERT_EQ(os::WriteAll(file.fd, "NEW", 3).error, 0);
    static HANDLE held;
    held = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    HANDLE closer = nullptr;
    if (let_go) {
      closer = ::CreateThread(
          nullptr, 0,
          [](void*) -> DWORD {
            ::Sleep(50);
            ::CloseHandle(held);
            return 0;
          },
          nullptr, 0, nullptr);
      ASSERT_NE(closer, nullptr);
    }
    const ULONGLONG start = ::GetTickCount64();
    const int error = os::CommitReplacement(file.fd);
    const ULONGLONG took = ::GetTickCount64() - start;
    if (closer != nullptr) {
      ::WaitForSingleObject(closer, INFINITE);
      ::CloseHandle(closer);
    } else {
      ::CloseHandle(held);
    }
    if (let_go) {
      EXPECT_EQ(error, 0);
    } else {
      EXPECT_EQ(OsErrorCode(error, IoDirection::kWrite), static_cast<int>(kAccessDenied)) << error;
      EXPECT_GE(took, 300u);
      EXPECT_LT(took, 3000u);
    }
    EXPECT_EQ(NamesIn(dir_), "rezr.pas ");
    const os::OpenResult now = os::Open(path.c_str(), os::OpenMode::kRead);
    char got[8] = {};
    EXPECT_EQ(std::string(got, os::ReadSome(now.fd, got, sizeof got).bytes), let_go ? "NEW" : "OLD");
    os::Close(now.fd);
  }
}

// A folder or a read-only file at the final name is refused before anything
// is written, and left as it was. (Under wine as root a read-only file may be
// written all the same, and so may be replaced: that case is then left out.)
TEST_F(WindowsDescriptor, AReplacementOfAFileThatMayNotBeWrittenIsRefused) {
  fs::create_directory(dir_ / "folder");
  const std::string read_only = Path("read_only.pas");
  const os::OpenResult file = os::Open(read_only.c_str(), os::OpenMode::kReplace);
  ASSERT_EQ(os::Close(file.fd), 0);
  ASSERT_NE(::SetFileAttributesA(read_only.c_str(), FILE_ATTRIBUTE_READONLY), 0);
  const HANDLE probe =
      ::CreateFileA(read_only.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  const bool writable_anyway = probe != INVALID_HANDLE_VALUE;
  if (writable_anyway) ::CloseHandle(probe);
  for (const std::string& name : {Path("folder"), read_only}) {
    if (name == read_only && writable_anyway) continue;
    const os::OpenResult refused = os::CreateReplacement(name.c_str());
    EXPECT_EQ(refused.fd, -1) << name;
    EXPECT_EQ(OsErrorCode(refused.error, IoDirection::kOther), static_cast<int>(kAccessDenied)) << name;
    if (refused.fd != -1) os::DiscardReplacement(refused.fd);
  }
  EXPECT_EQ(NamesIn(dir_), "folder read_only.pas ");
  ::SetFileAttributesA(read_only.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A name in a folder so long that the temporary name beside it would not
// fit: the check before a replacement refuses it as the replacement does,
// and neither creates anything.
TEST_F(WindowsDescriptor, TheCheckRefusesANameWhoseTemporaryNameIsTooLong) {
  const std::string base = dir_.string();
  ASSERT_LT(base.size(), 200u) << base;
  // The folder's name with its separators 240 characters: "r" fits, the temporary name does not.
  const std::string sub(240 - base.size() - 2, 'f');
  ASSERT_TRUE(fs::create_directory(dir_ / sub));
  const std::string name = Path((sub + "\\r").c_str());
  ASSERT_LT(name.size(), static_cast<std::size_t>(MAX_PATH));
  EXPECT_EQ(os::CheckReplacement(name.c_str()), ERROR_FILENAME_EXCED_RANGE);
  const os::OpenResult refused = os::CreateReplacement(name.c_str());
  EXPECT_EQ(refused.error, ERROR_FILENAME_EXCED_RANGE);
  if (refused.fd != -1) os::DiscardReplacement(refused.fd);
  EXPECT_TRUE(fs::is_empty(dir_ / sub));
}

TEST_F(WindowsDescriptor, AMissingStandardHandleIsError9) {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE), output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  ASSERT_NE(::SetStdHandle(STD_INPUT_HANDLE, nullptr), 0);
  char c;
  const int read = os::ReadSome(os::kStandardInput, &c, 1).error;
  ::SetStdHandle(STD_INPUT_HANDLE, input);
  ASSERT_NE(::SetStdHandle(STD_OUTPUT_HANDLE, INVALID_HANDLE_VALUE), 0);
  const int written = os::WriteAll(os::kStandardOutput, "x", 1).error;
  ::SetStdHandle(STD_OUTPUT_HANDLE, output);
  EXPECT_EQ(OsErrorCode(read, IoDirection::kRead), static_cast<int>(kBadHandle));
  EXPECT_EQ(OsErrorCode(written, IoDirection::kWrite), static_cast<int>(kBadHandle));
}

TEST(WindowsErrorCodes, MapToTheCodesTheSystemReports) {
  const struct {
    int error;
    IoDirection direction;
    os_error::Code code;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, IoDirection::kOther, kFileNotFound},
      {ERROR_PATH_NOT_FOUND, IoDirection::kOther, kPathNotFound},
      {ERROR_FILENAME_EXCED_RANGE, IoDirection::kOther, kPathNotFound},
      {ERROR_INVALID_NAME, IoDirection::kOther, kPathNotFound},
      {ERROR_CANT_RESOLVE_FILENAME, IoDirection::kOther, kPathNotFound},  // a loop of links, as on Linux
      {ERROR_TOO_MANY_OPEN_FILES, IoDirection::kOther, kTooManyOpenFiles},
      {ERROR_ACCESS_DENIED, IoDirection::kWrite, kAccessDenied},
      // Held by another program: may not be used now.
      {ERROR_SHARING_VIOLATION, IoDirection::kOther, kAccessDenied},
      {ERROR_LOCK_VIOLATION, IoDirection::kRead, kAccessDenied},
      {ERROR_USER_MAPPED_FILE, IoDirection::kWrite, kAccessDenied},
      {ERROR_NOT_ENOUGH_MEMORY, IoDirection::kOther, 12},
      {ERROR_OUTOFMEMORY, IoDirection::kOther, 12},
      // A broken pipe, as EPIPE on Linux.
      {ERROR_BROKEN_PIPE, IoDirection::kWrite, 32},
      {ERROR_NO_DATA, IoDirection::kWrite, 32},
      {ERROR_PIPE_NOT_CONNECTED, IoDirection::kWrite, 32},
      {ERROR_DISK_FULL, IoDirection::kWrite, kWriteFailed},
      {ERROR_HANDLE_DISK_FULL, IoDirection::kWrite, kWriteFailed},
      {ERROR_INVALID_HANDLE, IoDirection::kRead, kBadHandle},
      {ERROR_INVALID_FUNCTION, IoDirection::kRead, kBadHandle},
      {ERROR_READ_FAULT, IoDirection::kRead, kReadPastEnd},
      {ERROR_WRITE_FAULT, IoDirection::kWrite, kWriteFailed},
      {ERROR_IO_DEVICE, IoDirection::kOther, kAccessDenied},
      // Without a row: general failure, never the error's own number.
      {ERROR_INVALID_FUNCTION, IoDirection::kOther, 31},
      {ERROR_GEN_FAILURE, IoDirection::kWrite, 31},
      {ERROR_NOT_READY, IoDirection::kRead, 31},
      {ERROR_TIMEOUT, IoDirection::kWrite, 31},
      {ERROR_NO_SYSTEM_RESOURCES, IoDirection::kOther, 31},
  };
  for (const auto& c : cases) EXPECT_EQ(OsErrorCode(c.error, c.direction), c.code.value) << c.error;
}

// A failed flush of a C stream is told in the layer's own codes: the system's
// error that the C library met, or its errno through a table of its own, never
// an errno value read as a Windows code (ENOSPC is 28, ERROR_HANDLE_EOF's number).
TEST(WindowsStreamErrors, AreTheLayersOwnCodes) {
  const struct {
    int dos_error;
    int c_error;
    os_error::Code code;
  } cases[] = {
      {0, ENOSPC, kWriteFailed}, {0, EACCES, kAccessDenied}, {0, EPIPE, 32},
      {0, EBADF, kBadHandle},    {0, EILSEQ, 31},           {ERROR_NO_DATA, EINVAL, 32},
      {ERROR_DISK_FULL, ENOSPC, kWriteFailed},
  };
  for (const auto& c : cases) {
    os::ClearStreamError();
    _doserrno = static_cast<unsigned long>(c.dos_error);
    errno = c.c_error;
    EXPECT_EQ(OsErrorCode(os::StreamError(), IoDirection::kWrite), c.code.value) << c.dos_error << " " << c.c_error;
  }
}

TEST(WindowsFileNames, RefuseWhatANameCannotHold) {
  for (const char c : std::string("\\/:*?\"<>|\x01\x1F")) EXPECT_FALSE(os::IsNameCharacter(c)) << int{c};
  for (const char c : std::string("aZ09 .+-$_~\x80\xFF")) EXPECT_TRUE(os::IsNameCharacter(c)) << int{c};
}

}  // namespace
}  // namespace lab
