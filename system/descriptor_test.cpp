/*
 * Checks the descriptor layer against real kernel limits: a write cut short by a file size limit,
 * and standard descriptors that were closed at the start. The results are printed as one short
 * line in the child and compared as text in the parent.
 */
#include <lab48/descriptor.hpp>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "child_process.hpp"

namespace lab {
namespace {

// Each check runs in a child, whose descriptors and limits it may change, and
// reports what it saw on standard output.
std::string InChild(void (*body)()) { return testing::RunInChild(body).output; }

TEST(Descriptor, WriteAllTellsWhatReachedTheFileBeforeItFailed) {
  const std::string seen = InChild([] {
    const std::string path = std::filesystem::temp_directory_path() / ("descriptor_test." + std::to_string(::getpid()));
    // Passing the size limit raises SIGXFSZ, which ends the process by default; ignored, it lets
    // the write fail with EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{10, 10};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const os::OpenResult file = os::Open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    char bytes[25] = {};
    // Of 25 bytes the first 10 fit under the limit; WriteAll tries again with the other 15 and
    // gets the error, keeping the count of 10.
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

TEST(Descriptor, ClosedStandardDescriptorsAreReservedSoThatEveryUseFails) {
  const std::string seen = InChild([] {
    ::close(STDIN_FILENO);
    ::close(STDERR_FILENO);
    // Descriptor 0 is filled write-only and 2 read-only, so the read and the write below both fail
    // with EBADF.
    const int error = os::ReserveStandardDescriptors();
    char c;
    const os::IoResult read = os::ReadSome(STDIN_FILENO, &c, 1);
    const os::IoResult written = os::WriteAll(STDERR_FILENO, "x", 1);
    // A new file gets the lowest free number, which must now lie above 2.
    const os::OpenResult next = os::Open("/dev/null", O_RDONLY);
    std::printf("%d %d %d %d", error, read.error == EBADF, written.error == EBADF, next.fd > 2);
    std::fflush(stdout);
  });
  EXPECT_EQ(seen, "0 1 1 1");
}

}  // namespace
}  // namespace lab
