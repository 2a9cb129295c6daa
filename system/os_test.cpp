#include <lab48/os.hpp>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "child_process.hpp"

namespace lab {
namespace {

// Each check runs in a child, whose descriptors and limits it may change, and
// reports what it saw on standard output.
std::string InChild(void (*body)()) { return testing::RunInChild(body).output; }

// With a limit of 10 bytes and 25 to write, the first writev takes 10, WriteAll moves on to the
// remaining 15, and the next call fails. The result must carry both the 10 bytes and the error.
TEST(Descriptor, WriteAllTellsWhatReachedTheFileBeforeItFailed) {
  const std::string seen = InChild([] {
    const std::string path = std::filesystem::temp_directory_path() / ("descriptor_test." + std::to_string(::getpid()));
    // Left at its default, SIGXFSZ would end the child at the write past the limit; ignored, it
    // lets the write fail with EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{10, 10};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const os::OpenResult file = os::Open(path.c_str(), os::OpenMode::kReplace);
    char bytes[25] = {};
    const os::IoResult written = os::WriteAll(file.fd, bytes, sizeof bytes);
    std::printf("%zu %d %jd", written.bytes, written.error == EFBIG,
                static_cast<std::intmax_t>(std::filesystem::file_size(path)));
    std::fflush(stdout);
    os::Close(file.fd);
    std::filesystem::remove(path);
  });
  EXPECT_EQ(seen, "10 1 10");
}

// Descriptor 0 is refilled with /dev/null opened for writing only and 2 with it opened for reading
// only, so a read from the one and a write to the other both give EBADF.
TEST(Descriptor, ClosedStandardDescriptorsAreReservedSoThatEveryUseFails) {
  const std::string seen = InChild([] {
    ::close(STDIN_FILENO);
    ::close(STDERR_FILENO);
    const int error = os::ReserveStandardDescriptors();
    char c;
    const os::IoResult read = os::ReadSome(STDIN_FILENO, &c, 1);
    const os::IoResult written = os::WriteAll(STDERR_FILENO, "x", 1);
    // An open takes the lowest free number, so a result above 2 shows that all three standard
    // places are occupied.
    const os::OpenResult next = os::Open("/dev/null", os::OpenMode::kRead);
    std::printf("%d %d %d %d", error, read.error == EBADF, written.error == EBADF, next.fd > 2);
    std::fflush(stdout);
  });
  EXPECT_EQ(seen, "0 1 1 1");
}

// A folder of the test's own, and the names in it.
struct Folder {
  // The process id in the name keeps test programs running at the same time out of each other's
  // folders.
  Folder() : path(std::filesystem::temp_directory_path() / ("os_test." + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path / "sub");
  }
  ~Folder() { std::filesystem::remove_all(path); }
  // The random part of a temporary name cannot be predicted, so such a name is shown as a fixed
  // word. The order is that of the directory iterator, which is unspecified.
  std::string Names() const {
    std::string names;
    for (const auto& entry : std::filesystem::directory_iterator(path / "sub")) {
      const std::string name = entry.path().filename().string();
      names += (name.starts_with(".lab48-") && name.ends_with(".tmp") ? std::string("<temporary>") : name) + " ";
    }
    return names;
  }
  // Makes a single read of at most 16 bytes, enough for the three-letter contents used here.
  std::string Read(const char* name) const {
    std::string text(16, '\0');
    const os::OpenResult file = os::Open((path / "sub" / name).c_str(), os::OpenMode::kRead);
    text.resize(os::ReadSome(file.fd, text.data(), text.size()).bytes);
    os::Close(file.fd);
    return text;
  }
  std::filesystem::path path;
};

// A file written under its temporary name, beside the final one in the
// final one's folder, takes its place when committed, and never when discarded.
TEST(Replacement, TakesThePlaceOfTheEarlierFileOnlyWhenCommitted) {
  const Folder folder;
  const std::string name = (folder.path / "sub" / "rezr.pas").string();
  const os::OpenResult earlier = os::Open(name.c_str(), os::OpenMode::kReplace);
  ASSERT_EQ(os::WriteAll(earlier.fd, "OLD", 3).error, 0);
  os::Close(earlier.fd);
  // Discarding comes first, so that the second round still starts from "OLD"; a commit first would
  // leave "NEW" for it to find.
  for (const bool committed : {false, true}) {
    const os::OpenResult file = os::CreateReplacement(name.c_str());
    ASSERT_EQ(file.error, 0);
    ASSERT_EQ(os::WriteAll(file.fd, "NEW", 3).error, 0);
    // Only the length is compared, since the two names may come in either order: 9 characters and
    // 12 make 21 both ways.
    EXPECT_EQ(folder.Names().size(), std::string("rezr.pas <temporary> ").size()) << folder.Names();
    EXPECT_EQ(folder.Read("rezr.pas"), "OLD");
    if (committed) {
      EXPECT_EQ(os::CommitReplacement(file.fd), 0);
    } else {
      os::DiscardReplacement(file.fd);
    }
    EXPECT_EQ(folder.Names(), "rezr.pas ");
    EXPECT_EQ(folder.Read("rezr.pas"), committed ? "NEW" : "OLD");
  }
}

// The check before a replacement tells what the replacement would meet,
// and leaves the folder as it was: nothing created, nothing emptied.
TEST(Replacement, TheCheckGivesWhatTheReplacementWouldAndCreatesNothing) {
  const Folder folder;
  const std::filesystem::path sub = folder.path / "sub";
  const auto file = [](const std::filesystem::path& p) {
    const os::OpenResult f = os::Open(p.c_str(), os::OpenMode::kReplace);
    os::WriteAll(f.fd, "OLD", 3);
    os::Close(f.fd);
  };
  const struct {
    const char* what;
    void (*make)(const std::filesystem::path&);
    int error;
  } cases[] = {
      {"no file", [](const std::filesystem::path&) {}, 0},
      {"a file", file, 0},
      {"a link to nowhere", [](const std::filesystem::path& p) { std::filesystem::create_symlink("nowhere", p); }, 0},
      {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }, EISDIR},
      {"a FIFO", [](const std::filesystem::path& p) { ::mkfifo(p.c_str(), 0666); }, EACCES},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path name = sub / "rezr.pas";
    std::filesystem::remove_all(name);
    c.make(name);
    const std::string names = folder.Names();
    EXPECT_EQ(os::CheckReplacement(name.c_str()), c.error);
    EXPECT_EQ(folder.Names(), names);
    const os::OpenResult replacement = os::CreateReplacement(name.c_str());
    EXPECT_EQ(replacement.error, c.error);
    if (replacement.error == 0) os::DiscardReplacement(replacement.fd);
    EXPECT_EQ(folder.Names(), names);
  }
  EXPECT_EQ(os::CheckReplacement((folder.path / "missing" / "rezr.pas").c_str()), ENOENT);
}

// A fault signal that another process sends removes the file being written
// and ends the process by that signal; the program's own fault (abort)
// keeps the signal's default action untouched, and so the file stays.
TEST(Replacement, AFaultSignalSentFromOutsideRemovesTheFileAndOneOfItsOwnDoesNot) {
  const Folder folder;
  const std::string name = (folder.path / "sub" / "rezr.pas").string();
  const struct {
    const char* what;
    int signal;
    bool sent;
  } cases[] = {{"abort", SIGABRT, false}, {"SIGABRT sent", SIGABRT, true}, {"SIGILL sent", SIGILL, true}};
  for (const auto& c : cases) {
#if defined(LAB_UNDER_QEMU_USER)
    // Under qemu-user a SIGILL sent from outside now and then ends the program
    // without its handler (seen on armhf, one run in seven): the emulator's.
    if (c.signal == SIGILL) continue;
#endif
    SCOPED_TRACE(c.what);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      if (os::CreateReplacement(name.c_str()).error != 0 || ::write(ready[1], "r", 1) != 1) std::_Exit(124);
      if (!c.sent) std::abort();
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    if (c.sent) ::kill(child, c.signal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
    EXPECT_EQ(folder.Names(), c.sent ? "" : "<temporary> ");
    for (const auto& entry : std::filesystem::directory_iterator(folder.path / "sub")) {
      std::filesystem::remove(entry.path());
    }
  }
}

// The handlers set before the first temporary file leave what the process
// ignores or handles itself as it was, and its mask of held signals too.
void OwnHandler(int) {}
TEST(Replacement, SignalsIgnoredOrHandledKeepTheirActions) {
  const Folder folder;
  static std::string name;
  name = (folder.path / "sub" / "rezr.pas").string();
  const std::string seen = InChild([] {
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGUSR1, OwnHandler);
    sigset_t held, after;
    sigemptyset(&held);
    sigaddset(&held, SIGUSR2);
    ::sigprocmask(SIG_BLOCK, &held, nullptr);
    const int error = os::CreateReplacement(name.c_str()).error;
    struct sigaction hup {}, usr1 {}, term {};
    ::sigaction(SIGHUP, nullptr, &hup);
    ::sigaction(SIGUSR1, nullptr, &usr1);
    ::sigaction(SIGTERM, nullptr, &term);
    ::sigprocmask(SIG_SETMASK, nullptr, &after);
    std::printf("%d %d %d %d %d %d", error, hup.sa_handler == SIG_IGN, usr1.sa_handler == OwnHandler,
                (term.sa_flags & SA_SIGINFO) != 0, sigismember(&after, SIGUSR2), sigismember(&after, SIGTERM));
    std::fflush(stdout);
    os::DiscardReplacements();
  });
  EXPECT_EQ(seen, "0 1 1 1 1 0");
}

// As many files as may be written at once; DiscardReplacements, as the
// run-time error report calls it, removes every one of them.
TEST(Replacement, EveryFileStillBeingWrittenIsDiscardedAtOnce) {
  const Folder folder;
  // Static, because the body is passed as a plain function pointer and so its lambda cannot
  // capture anything.
  static std::string base;
  base = (folder.path / "sub" / "isx").string();
  const std::string seen = InChild([] {
    // One more than the table holds: the last call finds no free slot and gives EMFILE.
    for (int i = 0; i <= os::kMaxReplacements; ++i) {
      std::printf("%d ", os::CreateReplacement((base + std::to_string(i)).c_str()).error);
    }
    std::fflush(stdout);
    os::DiscardReplacements();
  });
  std::string expected;
  for (int i = 0; i < os::kMaxReplacements; ++i) expected += "0 ";
  EXPECT_EQ(seen, expected + std::to_string(EMFILE) + " ");
  EXPECT_EQ(folder.Names(), "");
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

// The first read finds the pipe empty and gets EAGAIN; ReadSome then polls until the thread
// writes, about 100 ms later.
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
  // The pattern repeats every 251 bytes, so a lost or doubled block of, say, 4096 bytes shifts
  // what follows and shows in the comparison.
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7 % 251);
  // WriteAll advances these entries in place after a partial write, so they no longer describe the
  // whole data afterwards.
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
  // Keeps the destructor from closing this number again, when it might already belong to another
  // descriptor.
  pipe.fds[1] = -1;
  // The reader's loop ends when read gives 0, which needs the write end closed first; joining
  // before that would hang.
  slow.join();
  EXPECT_EQ(written.error, 0);
  EXPECT_EQ(written.bytes, sent.size());
  // EXPECT_TRUE keeps a mismatch from printing a megabyte of bytes.
  EXPECT_TRUE(received == sent);
}

}  // namespace
}  // namespace lab
