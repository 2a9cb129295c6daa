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

TEST(Descriptor, WriteAllTellsWhatReachedTheFileBeforeItFailed) {
  const std::string seen = InChild([] {
    const std::string path = std::filesystem::temp_directory_path() / ("descriptor_test." + std::to_string(::getpid()));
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

// A folder of the test's own, and the names in it.
struct Folder {
  Folder() : path(std::filesystem::temp_directory_path() / ("os_test." + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path / "sub");
  }
  ~Folder() { std::filesystem::remove_all(path); }
  std::string Names() const {
    std::string names;
    for (const auto& entry : std::filesystem::directory_iterator(path / "sub")) {
      const std::string name = entry.path().filename().string();
      names += (name.starts_with(".lab48-") && name.ends_with(".tmp") ? std::string("<temporary>") : name) + " ";
    }
    return names;
  }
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
  for (const bool committed : {false, true}) {
    const os::OpenResult file = os::CreateReplacement(name.c_str());
    ASSERT_EQ(file.error, 0);
    ASSERT_EQ(os::WriteAll(file.fd, "NEW", 3).error, 0);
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

// As many files as may be written at once; DiscardReplacements, as the
// run-time error report calls it, removes every one of them.
TEST(Replacement, EveryFileStillBeingWrittenIsDiscardedAtOnce) {
  const Folder folder;
  static std::string base;
  base = (folder.path / "sub" / "isx").string();
  const std::string seen = InChild([] {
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

// A started program's folder, for its script and what it writes: made and
// removed by the layer itself.
struct ProcessFolder {
  ProcessFolder() { EXPECT_EQ(os::MakeScratchFolder(std::filesystem::temp_directory_path(), "os_test", path), 0); }
  ~ProcessFolder() { EXPECT_EQ(os::RemoveTree(path), 0); }
  // An executable script `name` of `body`.
  std::string Script(const char* name, const std::string& body) const {
    const std::string script = path + "/" + name;
    const os::OpenResult file = os::Open(script.c_str(), os::OpenMode::kReplace);
    const std::string text = "#!/bin/sh\n" + body;
    EXPECT_EQ(os::WriteAll(file.fd, text.data(), text.size()).error, 0);
    EXPECT_EQ(os::Close(file.fd), 0);
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script;
  }
  std::string path;
};

// Everything until the end of `fd`, or what came within five seconds.
std::string ReadToEnd(int fd) {
  std::string text;
  pollfd ready{fd, POLLIN, 0};
  char chunk[256];
  for (ssize_t n; ::poll(&ready, 1, 5000) == 1 && (n = ::read(fd, chunk, sizeof chunk)) > 0;) {
    text.append(chunk, static_cast<std::size_t>(n));
  }
  return text;
}

TEST(Process, AProgramRunsInItsFolderOnThePipeAndItsOutputIsCaptured) {
  const ProcessFolder folder;
  const std::string program = folder.Script("echo.sh", "pwd\ncat\nexit 3\n");
  int output[2];
  ASSERT_EQ(::pipe(output), 0);
  os::SignalsHeld held;
  const os::StartResult started = os::StartProgram(program.c_str(), folder.path.c_str(), output[1], held);
  ::close(output[1]);
  ASSERT_EQ(started.error, 0);
  EXPECT_EQ(os::WriteInput(started.input, "Petrov\n", 7).error, 0);
  EXPECT_EQ(os::Close(started.input), 0);
  EXPECT_EQ(ReadToEnd(output[0]), folder.path + "\nPetrov\n");
  ::close(output[0]);
  const os::WaitResult ended = os::WaitProcess(started.process, 10, held);
  EXPECT_EQ(ended.end, os::WaitResult::End::kExited);
  EXPECT_EQ(ended.status, 3);
  EXPECT_EQ(held.Taken(), 0);
}

TEST(Process, OneThatOutstaysItsTimeIsStoppedWithAllItsGroup) {
  const ProcessFolder folder;
  // The sleep it leaves behind holds the output open until the group is stopped.
  const std::string program = folder.Script("hangs.sh", "sleep 60 &\nexec sleep 60\n");
  int output[2];
  ASSERT_EQ(::pipe(output), 0);
  os::SignalsHeld held;
  const os::StartResult started = os::StartProgram(program.c_str(), folder.path.c_str(), output[1], held);
  ::close(output[1]);
  ASSERT_EQ(started.error, 0);
  os::Close(started.input);
  EXPECT_EQ(os::WaitProcess(started.process, 0.2, held).end, os::WaitResult::End::kTimedOut);
  pollfd ended{output[0], POLLIN, 0};
  const bool closed = ::poll(&ended, 1, 5000) == 1;
  EXPECT_TRUE(closed);
  char byte;
  if (closed) {
    EXPECT_EQ(::read(output[0], &byte, 1), 0);
  }
  ::close(output[0]);
}

TEST(Process, ARoutineEndsItsCopyAndAMissingProgramEndsWith127) {
  const ProcessFolder folder;
  os::SignalsHeld held;
  struct Case {
    void (*routine)(void*);
    int status;
  };
  for (const Case c : {Case{[](void*) {}, 0}, Case{[](void*) { std::_Exit(5); }, 5}}) {
    const os::StartResult started = os::StartRoutine(c.routine, nullptr, folder.path.c_str(), -1, held);
    ASSERT_EQ(started.error, 0);
    const os::WaitResult ended = os::WaitProcess(started.process, 10, held);
    EXPECT_EQ(ended.end, os::WaitResult::End::kExited);
    EXPECT_EQ(ended.status, c.status);
  }
  const std::string missing = folder.path + "/none";
  EXPECT_EQ(os::CheckRunnable(missing.c_str()), ENOENT);
  const os::StartResult started = os::StartProgram(missing.c_str(), folder.path.c_str(), -1, held);
  ASSERT_EQ(started.error, 0);
  os::Close(started.input);
  const os::WaitResult ended = os::WaitProcess(started.process, 10, held);
  EXPECT_EQ(ended.end, os::WaitResult::End::kExited);
  EXPECT_EQ(ended.status, 127);
}

// A termination request stops the program, and ends the process only once
// the hold is released.
TEST(Process, ASignalThatComesIsTakenThenEndsTheProcessAfterwards) {
  EXPECT_EXIT(
      {
        const ProcessFolder folder;
        const std::string program = folder.Script("hangs.sh", "exec sleep 60\n");
        os::SignalsHeld held;
        const os::StartResult started = os::StartProgram(program.c_str(), folder.path.c_str(), -1, held);
        ::raise(SIGTERM);
        const os::WaitResult ended = os::WaitProcess(started.process, 30, held);
        std::fprintf(stderr, "ended %d by %d\n", static_cast<int>(ended.end), ended.status);
      },
      ::testing::KilledBySignal(SIGTERM),
      "ended " + std::to_string(static_cast<int>(os::WaitResult::End::kInterrupted)) + " by " +
          std::to_string(SIGTERM) + "\n");
}

TEST(Process, AFolderTreeIsRemovedThoughPartOfItWasMadeUnwritable) {
  ProcessFolder folder;
  std::filesystem::create_directories(folder.path + "/a/b");
  folder.Script("a/b/file", "");
  std::filesystem::permissions(folder.path + "/a",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const std::string path = folder.path;
  EXPECT_EQ(os::RemoveTree(path), 0);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(os::MakeScratchFolder(path, "again", folder.path), ENOENT);
  ASSERT_EQ(os::MakeScratchFolder(std::filesystem::temp_directory_path(), "os_test", folder.path), 0);
}

}  // namespace
}  // namespace lab
