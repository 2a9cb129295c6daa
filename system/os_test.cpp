#include <lab48/os.hpp>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "child_process.hpp"

namespace lab {
namespace {

// Each check runs in a child, whose descriptors and limits it may change, and
// reports what it saw on standard output.
std::string InChild(void (*body)()) { return testing::RunInChild(body).output; }

TEST(Descriptor, WriteAllTellsWhatReachedTheFileBeforeItFailed) {
  const std::string seen = InChild([] {
    const std::string path = std::filesystem::temp_directory_path() / ("descriptor_test." + std::to_string(::getpid()));
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{10, 10};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const os::OpenResult file = os::Open(path.c_str(), os::OpenMode::kReplace);
    char bytes[25] = {};
    const os::IoResult written = os::WriteAll(file.fd, bytes, sizeof bytes);
    const int truncated = os::Truncate(file.fd, 6);
    std::printf("%zu %d %d %jd", written.bytes, written.error == EFBIG, truncated,
                static_cast<std::intmax_t>(std::filesystem::file_size(path)));
    std::fflush(stdout);
    os::Close(file.fd);
    std::filesystem::remove(path);
  });
  EXPECT_EQ(seen, "10 1 0 6");
}

// As on Windows, a pipe or a device has nothing to cut; a file opened only
// for reading is still a failure.
TEST(Descriptor, TruncateCutsFilesOnly) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  EXPECT_EQ(os::Truncate(fds[1], 0), 0);
  const os::OpenResult null = os::Open("/dev/null", os::OpenMode::kWrite);
  EXPECT_EQ(os::Truncate(null.fd, 0), 0);
  const std::string path = std::filesystem::temp_directory_path() / ("descriptor_cut." + std::to_string(::getpid()));
  const os::OpenResult file = os::Open(path.c_str(), os::OpenMode::kReplace);
  EXPECT_EQ(os::WriteAll(file.fd, "abcdef", 6).error, 0);
  const os::OpenResult reading = os::Open(path.c_str(), os::OpenMode::kRead);
  EXPECT_NE(os::Truncate(reading.fd, 0), 0);
  EXPECT_EQ(std::filesystem::file_size(path), 6u);
  for (const int fd : {fds[0], fds[1], null.fd, file.fd, reading.fd}) os::Close(fd);
  std::filesystem::remove(path);
}

TEST(Descriptor, ClosedStandardDescriptorsAreReservedSoThatEveryUseFails) {
  const std::string seen = InChild([] {
    ::close(STDIN_FILENO);
    ::close(STDERR_FILENO);
    const int error = os::ReserveStandardDescriptors();
    char c;
    const os::IoResult read = os::ReadSome(STDIN_FILENO, &c, 1);
    const os::IoResult written = os::WriteAll(STDERR_FILENO, "x", 1);
    const os::OpenResult next = os::Open("/dev/null", os::OpenMode::kRead);
    std::printf("%d %d %d %d", error, read.error == EBADF, written.error == EBADF, next.fd > 2);
    std::fflush(stdout);
  });
  EXPECT_EQ(seen, "0 1 1 1");
}

// Whether `fd` has something to read within `milliseconds`.
bool ReadableWithin(int fd, int milliseconds) {
  pollfd watched{fd, POLLIN, 0};
  return ::poll(&watched, 1, milliseconds) == 1;
}

TEST(Descriptor, LockIsHeldByOneDescriptorAtATimeUntilUnlockOrClose) {
  const std::string path = std::filesystem::temp_directory_path() / ("descriptor_lock." + std::to_string(::getpid()));
  const os::OpenResult holder = os::Open(path.c_str(), os::OpenMode::kReplace);
  ASSERT_EQ(holder.error, 0);
  ASSERT_EQ(os::Lock(holder.fd), 0);
  // Another program locks the same file through its own descriptor, twice:
  // once released by Unlock, once by Close. It tells each time it holds it.
  int told[2], go[2];
  ASSERT_EQ(::pipe(told), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    // The copy of the holder's descriptor that came with fork is the holder's
    // own open file: closed, so that only the holder's Close can drop its lock.
    os::Close(holder.fd);
    for (int round = 0; round < 2; ++round) {
      const os::OpenResult mine = os::Open(path.c_str(), os::OpenMode::kWrite);
      if (mine.error != 0 || os::Lock(mine.fd) != 0) std::_Exit(1);
      if (::write(told[1], "L", 1) != 1) std::_Exit(1);
      os::Unlock(mine.fd);
      os::Close(mine.fd);
      // Waits for the holder to take the lock back before the next round.
      char next;
      if (::read(go[0], &next, 1) != 1) std::_Exit(1);
    }
    std::_Exit(0);
  }
  const auto round = [&](bool by_close) {
    EXPECT_FALSE(ReadableWithin(told[0], 200)) << "locked while the holder held it";
    EXPECT_EQ(by_close ? os::Close(holder.fd) : os::Unlock(holder.fd), 0);
    ASSERT_TRUE(ReadableWithin(told[0], 10000)) << "still waiting after the lock was released";
    char seen;
    ASSERT_EQ(::read(told[0], &seen, 1), 1);
  };
  round(false);
  // Taken back once the other has let go of it again.
  ASSERT_EQ(os::Lock(holder.fd), 0);
  ASSERT_EQ(::write(go[1], "G", 1), 1);
  round(true);
  ASSERT_EQ(::write(go[1], "G", 1), 1);
  if (HasFailure()) ::kill(other, SIGKILL);
  int status = 0;
  ::waitpid(other, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (const int fd : {told[0], told[1], go[0], go[1]}) ::close(fd);
  std::filesystem::remove(path);
}

// A pipe whose `end` (0 read, 1 write) does not block.
struct NonBlockingPipe {
  explicit NonBlockingPipe(int end) {
    if (::pipe(fds) != 0 || ::fcntl(fds[end], F_SETFL, O_NONBLOCK) != 0) std::abort();
  }
  ~NonBlockingPipe() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  int fds[2];
};

TEST(Descriptor, ANonBlockingInputThatIsNotReadyIsWaitedFor) {
  NonBlockingPipe pipe(0);
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(::write(pipe.fds[1], "Petrov\r\n", 8), 8);
  });
  char bytes[16];
  const os::IoResult got = os::ReadSome(pipe.fds[0], bytes, sizeof bytes);
  late.join();
  EXPECT_EQ(got.error, 0);
  EXPECT_EQ(std::string(bytes, got.bytes), "Petrov\r\n");
}

TEST(Descriptor, ANonBlockingOutputIntoASlowPipeGetsEveryByte) {
  NonBlockingPipe pipe(1);
  // Far more than the pipe holds, in pieces of odd sizes.
  std::string sent(1 << 20, '\0');
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7 % 251);
  os::IoPart parts[] = {{sent.data(), 3}, {sent.data() + 3, 70000}, {sent.data() + 70003, sent.size() - 70003}};
  std::string received;
  std::thread slow([&] {
    char chunk[4096];
    for (ssize_t n; (n = ::read(pipe.fds[0], chunk, sizeof chunk)) > 0;) {
      received.append(chunk, static_cast<std::size_t>(n));
      if (received.size() % 16 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  const os::IoResult written = os::WriteAll(pipe.fds[1], parts);
  ::close(pipe.fds[1]);
  pipe.fds[1] = -1;
  slow.join();
  EXPECT_EQ(written.error, 0);
  EXPECT_EQ(written.bytes, sent.size());
  EXPECT_TRUE(received == sent);
}

}  // namespace
}  // namespace lab
