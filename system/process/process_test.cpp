#include <lab48/process.hpp>

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace lab {
namespace {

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
