// A file system that keeps no locks (ENOLCK, or EOPNOTSUPP on some network file
// systems): the file is written as it is where locks work, only unlocked. Any
// other failure of the lock is a run-time error before the file is cut.
//
// No local file system refuses a lock, so this program has its own flock(2),
// which the descriptor layer calls in place of the C library's.
#include <gtest/gtest.h>
#include <sys/file.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include <lab48/text_io.hpp>

#include "child_process.hpp"
#include "program_runner.hpp"

namespace {

int refusal = 0;  // the error every lock gives; set in each child

}  // namespace

extern "C" int flock(int, int) {
  errno = refusal;
  return -1;
}

namespace lab {
namespace {

TEST(RefusedLock, OnlyAFileSystemWithoutLocksIsWrittenUnlocked) {
  const struct {
    int error;
    int exit_status;
    const char* file_after;
  } cases[] = {
      {ENOLCK, 0, "NEW\r\n"},
      {EOPNOTSUPP, 0, "NEW\r\n"},
      {EINVAL, EINVAL, "OLD\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const testing::TempDirectory dir;
    const std::string path = dir / "rezr.pas";
    testing::WriteFile(path, "OLD\r\n");
    const testing::ChildResult r = testing::RunInChild([&] {
      refusal = c.error;
      TextOutput file = TextOutput::Create(path.c_str());
      file.WriteLine("NEW");
      file.Close();
    });
    EXPECT_EQ(r.exit_status, c.exit_status);
    if (c.exit_status == 0) {
      EXPECT_EQ(r.output, "");
    } else {
      EXPECT_TRUE(testing::IsRunErrorMessage(r.output, c.exit_status)) << r.output;
    }
    EXPECT_EQ(testing::ReadFile(path), c.file_after);
  }
}

}  // namespace
}  // namespace lab
