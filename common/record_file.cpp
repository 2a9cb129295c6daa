/*
 * Moves Real48 values between memory and a file descriptor, one record per call, at the file's
 * current position and without a buffer. Create and Open pass a checked descriptor to the
 * RecordFile, which owns it until Close or the destructor gives it up. A failed check ends in
 * RunError, which exits the process, so the code after it can count on success.
 */
#include "record_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace lab {

namespace {

int OpenChecked(const char* name, int flags, const SourcePlace& where) {
  int fd = -1;
  do {
    fd = ::open(name, flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) RunError(OsErrorCode(errno, IoDirection::kOther), where);
  return fd;
}

}  // namespace

RecordFile RecordFile::Create(const char* name, SourcePlace where) {
  return RecordFile(OpenChecked(name, O_WRONLY | O_CREAT | O_TRUNC, where));
}

RecordFile RecordFile::Open(const char* name, SourcePlace where) {
  return RecordFile(OpenChecked(name, O_RDWR, where));
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

void RecordFile::Write(Real48 value, SourcePlace where) {
  const Real48::Bytes bytes = value.ToBytes();
  ssize_t written = 0;
  do {
    written = ::write(fd_, bytes.data(), bytes.size());
  } while (written < 0 && errno == EINTR);
  if (written < 0) RunError(OsErrorCode(errno, IoDirection::kWrite), where);
  // A short write is not resumed: 4 bytes taken of 6 end the program here.
  if (written != kRecordSize) RunError(kWriteFailed, where);
}

Real48 RecordFile::Read(SourcePlace where) {
  Real48::Bytes bytes{};
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd_, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) RunError(OsErrorCode(errno, IoDirection::kRead), where);
    if (n == 0) RunError(kReadPastEnd, where);
    got += static_cast<std::size_t>(n);
  }
  return Real48::FromBytes(bytes);
}

void RecordFile::Close(SourcePlace where) {
  const int fd = fd_;
  // Cleared before closing, so a second Close does nothing and the destructor cannot close the
  // same number again.
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0) RunError(OsErrorCode(errno, IoDirection::kWrite), where);
}

}  // namespace lab
