#include <lab48/process.hpp>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace lab {
namespace {

// A started program's folder, for its script and what it writes: made and
// removed by the layer itself.
struct ProcessFolder {
  // EXPECT does not stop a test from inside a constructor; a failure is recorded and the test goes
  // on.
  ProcessFolder() { EXPECT_EQ(os::MakeScratchFolder(std::filesystem::temp_directory_path(), "os_test", path), 0); }
  ~ProcessFolder() { EXPECT_EQ(os::RemoveTree(path), 0); }
  // An executable script `name` of `body`.
  std::string Script(const char* name, const std::string& body) const {
    const std::string script = path + "/" + name;
    const os::OpenResult file = os::Open(script.c_str(), os::OpenMode::kReplace);
    const std::string text = "#!/bin/sh\n" + body;
    EXPECT_EQ(os::WriteAll(file.fd, text.data(), text.size()).error, 0);
    // Must be closed before the script is run: Linux refuses to execute a file that is still open
    // for writing.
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
  // The five seconds start afresh for each chunk. At the end of the pipe poll reports a hang-up
  // and read returns 0, which ends the loop.
  for (ssize_t n; ::poll(&ready, 1, 5000) == 1 && (n = ::read(fd, chunk, sizeof chunk)) > 0;) {
    text.append(chunk, static_cast<std::size_t>(n));
  }
  return text;
}

TEST(Process, AProgramRunsInItsFolderOnThePipeAndItsOutputIsCaptured) {
  const ProcessFolder folder;
  // One script checks three things: pwd shows the working folder, cat returns the input, and 3 is
  // a status that no failed start produces.
  const std::string program = folder.Script("echo.sh", "pwd\ncat\nexit 3\n");
  int output[2];
  ASSERT_EQ(::pipe(output), 0);
  os::SignalsHeld held;
  // The parent's own write end is closed right after the start, since ReadToEnd would otherwise
  // wait out its five seconds instead of finding the end.
  const os::StartResult started = os::StartProgram(program.c_str(), folder.path.c_str(), output[1], held);
  ::close(output[1]);
  ASSERT_EQ(started.error, 0);
  EXPECT_EQ(os::WriteInput(started.input, "Petrov\n", 7).error, 0);
  // cat reads until its input ends, so this close has to come before the output is read to its
  // end.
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
  // The 0.2 seconds are far below the 60 of the sleeps, so only the timeout can end this wait.
  EXPECT_EQ(os::WaitProcess(started.process, 0.2, held).end, os::WaitResult::End::kTimedOut);
  pollfd ended{output[0], POLLIN, 0};
  // Nothing is written to the pipe, so poll can only report that the last writer is gone. Within 5
  // seconds of a 60 second sleep, that means the background sleep was killed as well.
  const bool closed = ::poll(&ended, 1, 5000) == 1;
  EXPECT_TRUE(closed);
  char byte;
  if (closed) {
    // A read of 0 bytes is the end of the pipe, not data.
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
  // The first routine returns and gets status 0 from StartRoutine; the second leaves by itself
  // with 5, which must come through unchanged.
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
  // The fork succeeded, so the start reports no error; the missing file shows only in the status
  // below.
  ASSERT_EQ(started.error, 0);
  os::Close(started.input);
  const os::WaitResult ended = os::WaitProcess(started.process, 10, held);
  EXPECT_EQ(ended.end, os::WaitResult::End::kExited);
  EXPECT_EQ(ended.status, 127);
}

// A termination request stops the program, and ends the process only once
// the hold is released.
TEST(Process, ASignalThatComesIsTakenThenEndsTheProcessAfterwards) {
  // SIGTERM is raised while blocked, so it stays pending until WaitProcess takes it and stops the
  // sleep. The line on standard error proves the process was still alive then; the hold's
  // destructor at the end of the block raises the signal again, and that kills it.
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
  // Without write permission on "a", its entry "b" cannot be removed by an ordinary user, which
  // forces RemoveTree into its second pass. Root is not held back by the mode and succeeds at the
  // first.
  std::filesystem::permissions(folder.path + "/a",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // A copy, because folder.path is given a new value further down.
  const std::string path = folder.path;
  EXPECT_EQ(os::RemoveTree(path), 0);
  EXPECT_FALSE(std::filesystem::exists(path));
  // The parent is gone by now, so mkdtemp fails, and folder.path must be left as it was.
  EXPECT_EQ(os::MakeScratchFolder(path, "again", folder.path), ENOENT);
  // Gives the fixture a folder again for its destructor to remove.
  ASSERT_EQ(os::MakeScratchFolder(std::filesystem::temp_directory_path(), "os_test", folder.path), 0);
}


TEST(Process, OnlyARegularFileIsOpenedAndAnyOtherIsNamed) {
  const ProcessFolder folder;
  const std::string file = folder.Script("file", "");
  const std::string fifo = folder.path + "/fifo", link = folder.path + "/link";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
  // Called without `kind`, which is optional.
  const os::OpenResult opened = os::OpenRegularFile(file.c_str());
  EXPECT_GE(opened.fd, 0);
  EXPECT_EQ(os::Close(opened.fd), 0);
  struct Case {
    std::string name;
    std::string_view kind;
  };
  // The link leads to a regular file and is refused all the same, because OpenRegularFile examines
  // the link itself. No one writes to the FIFO, so a blocking open would hang here.
  for (const Case& c : {Case{fifo, "a FIFO"}, Case{"/dev/null", "a device"}, Case{link, "a symbolic link"},
                        Case{folder.path, "a folder"}}) {
    // Declared afresh in each round, so a description left from the case before cannot satisfy the
    // check.
    std::string_view kind;
    const os::OpenResult refused = os::OpenRegularFile(c.name.c_str(), &kind);
    EXPECT_EQ(refused.fd, -1) << c.name;
    EXPECT_EQ(refused.error, EACCES) << c.name;
    EXPECT_EQ(kind, c.kind) << c.name;
  }
  // A name that does not exist keeps lstat's own error and is not reported as a wrong kind.
  EXPECT_EQ(os::OpenRegularFile((folder.path + "/none").c_str()).error, ENOENT);
}

// The program to be copied into the sandbox: a link to it followed, a FIFO
// refused at once rather than waited on.
TEST(Process, AProgramToCopyIsARegularFileReachedThroughLinks) {
  const ProcessFolder folder;
  const std::string file = folder.Script("file", "");
  const std::string fifo = folder.path + "/fifo", link = folder.path + "/link";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
  // The same kind of link that OpenRegularFile refuses is accepted here.
  const os::OpenResult linked = os::OpenProgramToCopy(link.c_str());
  EXPECT_GE(linked.fd, 0);
  EXPECT_EQ(os::Close(linked.fd), 0);
  // Both can be opened for reading without blocking, so it is the check on the opened descriptor
  // that turns them away.
  for (const std::string& refused : {fifo, folder.path}) {
    const os::OpenResult opened = os::OpenProgramToCopy(refused.c_str());
    EXPECT_EQ(opened.fd, -1) << refused;
    EXPECT_EQ(opened.error, EACCES) << refused;
  }
  EXPECT_EQ(os::OpenProgramToCopy((folder.path + "/none").c_str()).error, ENOENT);
}

// The limits as the program sees them in /proc/self/limits, its end, and a
// program that cannot be run told as that step, beside the copy's status.
TEST(Process, ABoundedProgramRunsUnderItsLimitsAndEachEndIsTold) {
  const ProcessFolder folder;
  const std::string limits_file = folder.path + "/limits";
  // exec puts cat in the shell's place, so the limits shown are those of the very process
  // RunBounded started.
  const std::string program = folder.Script("limits.sh", "exec cat /proc/self/limits > '" + limits_file + "'\n");
  os::RunLimits limits;
  limits.cpu_seconds = 7;
  limits.processes = 64;
  // 1 << 20 is 1048576 and 1L << 30 is 1073741824, the figures expected in the table below.
  limits.file_bytes = 1 << 20;
  limits.memory_bytes = 1L << 30;
  const os::BoundedEnd ran = os::RunBounded(program.c_str(), limits);
  EXPECT_EQ(ran.failed, os::BoundedEnd::Failed::kNone);
  EXPECT_FALSE(ran.signalled);
  EXPECT_EQ(ran.status, 0);
  std::string shown;
  const os::OpenResult file = os::OpenRegularFile(limits_file.c_str());
  ASSERT_GE(file.fd, 0);
  char buffer[4096];
  for (os::IoResult got; (got = os::ReadSome(file.fd, buffer, sizeof buffer)).bytes > 0;) {
    shown.append(buffer, got.bytes);
  }
  os::Close(file.fd);
  struct Case {
    const char* name;
    const char* value;
  };
  // The core file size is not among the fields set above: SetLimits fixes it at 0 for every
  // program.
  for (const Case c : {Case{"Max cpu time", "7"}, Case{"Max processes", "64"}, Case{"Max file size", "1048576"},
                       Case{"Max core file size", "0"}, Case{"Max address space", "1073741824"}}) {
#if defined(LAB_UNDER_QEMU_USER)
    // qemu-user keeps an address-space limit from the host, where it would
    // bound the emulator too: the program it runs sees none.
    if (std::string_view(c.name) == "Max address space") continue;
#endif
    // The two spaces of column padding make sure the whole name matched and not the beginning of a
    // longer one.
    const std::size_t at = shown.find(std::string(c.name) + "  ");
    ASSERT_NE(at, std::string::npos) << c.name;
    char soft[32] = {}, hard[32] = {};
    // Reads the soft and the hard column after the name. At most 31 characters go into each
    // 32-byte buffer, which leaves room for the closing zero.
    ASSERT_EQ(std::sscanf(shown.c_str() + at + std::strlen(c.name), "%31s %31s", soft, hard), 2) << c.name;
    EXPECT_STREQ(soft, c.value) << c.name;
    EXPECT_STREQ(hard, c.value) << c.name;
  }

  // $$ is the shell's own pid, so the script dies by a signal, and `status` then holds the signal
  // number instead of an exit status.
  const std::string killed = folder.Script("killed.sh", "kill -9 $$\n");
  const os::BoundedEnd signalled = os::RunBounded(killed.c_str(), limits);
  EXPECT_EQ(signalled.failed, os::BoundedEnd::Failed::kNone);
  EXPECT_TRUE(signalled.signalled);
  EXPECT_EQ(signalled.status, SIGKILL);

  const os::BoundedEnd missing = os::RunBounded((folder.path + "/none").c_str(), limits);
  // The failed step tells this apart from a program that itself exits with 127.
  EXPECT_EQ(missing.failed, os::BoundedEnd::Failed::kRun);
  EXPECT_EQ(missing.error, ENOENT);
  EXPECT_FALSE(missing.signalled);
  EXPECT_EQ(missing.status, 127);
}

// With SIGCHLD ignored a child is reaped unseen: its end is unknown, never
// an exit status; ResetSignals makes it seen again.
TEST(Process, AChildReapedUnseenIsNotTakenForAnExitStatus) {
  // The same script is run twice. While SIGCHLD is ignored the kernel discards the child's status
  // and waitpid ends with ECHILD; after the reset the status 3 arrives.
  EXPECT_EXIT(
      {
        const ProcessFolder folder;
        const std::string program = folder.Script("three.sh", "exit 3\n");
        ::signal(SIGCHLD, SIG_IGN);
        const auto run = [&] {
          // Each run has its own hold, released when the lambda returns, so ResetSignals is called
          // while no hold is active.
          os::SignalsHeld held;
          const os::StartResult started = os::StartProgram(program.c_str(), folder.path.c_str(), -1, held);
          os::Close(started.input);
          return os::WaitProcess(started.process, 10, held);
        };
        const os::WaitResult unseen = run();
        os::ResetSignals();
        const os::WaitResult seen = run();
        std::fprintf(stderr, "%d %d, %d %d\n", static_cast<int>(unseen.end), unseen.status,
                     static_cast<int>(seen.end), seen.status);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      std::to_string(static_cast<int>(os::WaitResult::End::kNotWaited)) + " " + std::to_string(ECHILD) + ", " +
          std::to_string(static_cast<int>(os::WaitResult::End::kExited)) + " 3\n");
}

// A spawned program holds its standard descriptors and the passed ones, in
// order from 3, and no other; the signals at their defaults; and drops to
// nobody when asked, as root.
TEST(Process, ASpawnedProgramGetsThePassedDescriptorsAloneAndItsOutputIsDrained) {
  int output[2], passed[2];
  ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe(passed), 0);  // not close-on-exec: kept by this process's children unless closed
  const char* const argv[] = {"sh", "-c",
                              "for f in 3 4 5 6 7 8 9 10 11 12 13 14 15 16; do [ -e /proc/$$/fd/$f ] && echo fd $f; done; "
                              "grep -E '^Sig(Blk|Ign)' /proc/$$/status; id -u; head -c 100000 /dev/zero; echo end",
                              nullptr};
  const char* const env[] = {nullptr};
  // One passed descriptor lands on 3, so "fd 3" is the only such line the script should print.
  const int pass[] = {passed[1]};
  os::Spawn spawn;
  spawn.program = "/bin/sh";
  spawn.argv = argv;
  spawn.env = env;
  spawn.folder = "/";  // which nobody may enter
  spawn.output = output[1];
  spawn.pass = pass;
  // Only root can change to another user; for anyone else Start would fail at that step.
  spawn.as_nobody = ::geteuid() == 0;
  ::signal(SIGTERM, SIG_IGN);
  // SIGTERM is ignored at this point and the hold blocks four signals. Both would carry over to
  // the program, so the zero masks expected below show that Start cleared them.
  os::SignalsHeld held;
  const os::StartResult started = spawn.Start(held);
  ::signal(SIGTERM, SIG_DFL);
  ::close(output[1]);
  ASSERT_EQ(started.error, 0);
  std::string kept;
  // Keeps only the last 64 bytes. The script writes far more than a pipe usually holds, so it can
  // finish only if it is drained while it runs.
  os::Drain drain{output[0], &kept, 64, true};
  const os::WaitResult ended = os::WaitDraining(started.process, 10, held, {&drain, 1});
  EXPECT_EQ(ended.end, os::WaitResult::End::kExited);
  EXPECT_EQ(ended.status, 0);
  // The last 64 bytes are 60 of the zeros followed by the 4 of "end\n".
  EXPECT_EQ(kept, std::string(60, '\0') + "end\n");
  const std::string uid = ::geteuid() == 0 ? "65534" : std::to_string(::geteuid());
  const std::string head = "fd 3\nSigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n" + uid + "\n";
  // `seen` also counts what was dropped, so it equals the full output: the opening lines, 100000
  // zeros and the 4 closing bytes.
  EXPECT_EQ(drain.seen, head.size() + 100000 + 4);

  // A program that cannot be started is told at once, not as its status.
  spawn.program = "/nonexistent/program";
  // The earlier output descriptor has been closed, so the second start must not refer to it.
  spawn.output = -1;
  const os::StartResult missing = spawn.Start(held);
  // Where StartProgram would report a start and then status 127, Start hands back the exec's own
  // error.
  EXPECT_EQ(missing.error, ENOENT);
  ::close(output[0]);
  ::close(passed[0]);
  ::close(passed[1]);
}

}  // namespace
}  // namespace lab
