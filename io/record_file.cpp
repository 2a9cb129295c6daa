#include <lab48/record_file.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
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
  return RecordFile(OpenChecked(name, O_WRONLY | O_CREAT | O_TRUNC, where), true);
}

RecordFile RecordFile::Open(const char* name, SourcePlace where) {
  return RecordFile(OpenChecked(name, O_RDWR, where), false);
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

void RecordFile::Write(Real48 value, SourcePlace where) {
  assert(writing_);
  if (used_ + kRecordSize > buffer_.size()) Flush(where);
  const Real48::Bytes bytes = value.ToBytes();
  std::copy(bytes.begin(), bytes.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(used_));
  used_ += kRecordSize;
}

void RecordFile::Flush(const SourcePlace& where) {
  std::size_t done = 0;
  while (done < used_) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, used_ - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) RunError(OsErrorCode(errno, IoDirection::kWrite), where);
    // What was written stays; a write that takes nothing more is a full device.
    if (n == 0) RunError(kWriteFailed, where);
    done += static_cast<std::size_t>(n);
  }
  used_ = 0;
}

Real48 RecordFile::Read(SourcePlace where) {
  assert(!writing_);
  if (filled_ - used_ < kRecordSize) {
    // Keep the part of a record already read, and read on.
    std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(used_),
              buffer_.begin() + static_cast<std::ptrdiff_t>(filled_), buffer_.begin());
    filled_ -= used_;
    used_ = 0;
    while (filled_ < kRecordSize) {
      const ssize_t n = ::read(fd_, buffer_.data() + filled_, buffer_.size() - filled_);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) RunError(OsErrorCode(errno, IoDirection::kRead), where);
      if (n == 0) RunError(kReadPastEnd, where);
      filled_ += static_cast<std::size_t>(n);
    }
  }
  Real48::Bytes bytes{};
  std::copy_n(buffer_.begin() + static_cast<std::ptrdiff_t>(used_), kRecordSize, bytes.begin());
  used_ += kRecordSize;
  return Real48::FromBytes(bytes);
}

void RecordFile::Close(SourcePlace where) {
  if (fd_ < 0) return;
  if (writing_) Flush(where);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) RunError(OsErrorCode(errno, IoDirection::kWrite), where);
}

}  // namespace lab
