/*
 * Keeps Real48 values as fixed-size records, moved through one buffer. An object either writes
 * (Create) or reads (Open), and used_ is the fill mark in the first case and the read position in
 * the second. What is written takes the file's name only when Close flushes and commits it;
 * destruction without Close discards it.
 */
#include <lab48/record_file.hpp>

#include <algorithm>
#include <cassert>

#include <lab48/os.hpp>
#include <lab48/os_error.hpp>

namespace lab {

namespace {

int OpenChecked(const char* name, os::OpenMode mode, const SourcePlace& where) {
  const os::OpenResult file = os::Open(name, mode);
  if (file.error != 0) OsRunError(file.error, IoDirection::kOther, where);
  return file.fd;
}

}  // namespace

RecordFile RecordFile::Create(const char* name, SourcePlace where) {
  const os::OpenResult file = os::CreateReplacement(name);
  if (file.error != 0) OsRunError(file.error, IoDirection::kOther, where);
  return RecordFile(file.fd, true);
}

RecordFile RecordFile::Open(const char* name, SourcePlace where) {
  return RecordFile(OpenChecked(name, os::OpenMode::kReadWrite, where), false);
}

RecordFile RecordFile::Open(const char* name, SourcePlace where, Notes notes) {
  const os::OpenResult opened = os::Open(name, os::OpenMode::kReadWrite);
  if (opened.error != 0) {
    // Only a file that is not found gets the caller's extra text.
    const bool missing = OsErrorCode(opened.error, IoDirection::kOther) == static_cast<int>(RunErrorCode::kFileNotFound);
    OsRunError(opened.error, IoDirection::kOther, where, missing ? notes.missing : std::string_view());
  }
  RecordFile file(opened.fd, false);
  file.notes_ = notes;
  return file;
}

RecordFile::~RecordFile() {
  if (fd_ < 0) return;
  if (writing_) {
    os::DiscardReplacement(fd_);
  } else {
    os::Close(fd_);
  }
}

void RecordFile::Write(Real48 value, SourcePlace where) {
  assert(writing_);
  if (used_ + kRecordSize > buffer_.size()) Flush();
  const Real48::Bytes bytes = value.ToBytes();
  std::copy(bytes.begin(), bytes.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(used_));
  // The write may fail many calls later, so each buffered record keeps the place that gave it.
  places_[used_ / kRecordSize] = where;
  used_ += kRecordSize;
}

void RecordFile::Flush() {
  if (used_ == 0) return;
  const os::IoResult written = os::WriteAll(fd_, buffer_.data(), used_);
  // With six-byte records, a failure after 20 bytes gives 20 / 6 = 3, the place of the fourth
  // record, the first not written whole.
  if (written.error != 0) OsRunError(written.error, IoDirection::kWrite, places_[written.bytes / kRecordSize]);
  used_ = 0;
}

Real48 RecordFile::Read(SourcePlace where) {
  assert(!writing_);
  if (filled_ - used_ < kRecordSize) {
    // Keep the part of a record already read, and read on.
    std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(used_),
              buffer_.begin() + static_cast<std::ptrdiff_t>(filled_), buffer_.begin());
    // Must precede the reset of used_: from 12 and 16, four bytes stay and reading goes on behind
    // them.
    filled_ -= used_;
    used_ = 0;
    while (filled_ < kRecordSize) {
      const os::IoResult got = os::ReadSome(fd_, buffer_.data() + filled_, buffer_.size() - filled_);
      if (got.error != 0) OsRunError(got.error, IoDirection::kRead, where);
      // An end inside a record counts too: a partial record never becomes a value.
      if (got.bytes == 0) RunError(static_cast<int>(RunErrorCode::kReadPastEnd), where, notes_.short_of_records);
      filled_ += got.bytes;
    }
  }
  Real48::Bytes bytes{};
  std::copy_n(buffer_.begin() + static_cast<std::ptrdiff_t>(used_), kRecordSize, bytes.begin());
  used_ += kRecordSize;
  return Real48::FromBytes(bytes);
}

void RecordFile::Close(SourcePlace where) {
  if (fd_ < 0) return;
  if (writing_) Flush();
  const int fd = fd_;
  // Cleared after Flush, which needs it, and before the commit, so that the destructor does not
  // touch the descriptor again.
  fd_ = -1;
  const int error = writing_ ? os::CommitReplacement(fd) : os::Close(fd);
  if (error != 0) OsRunError(error, IoDirection::kWrite, where);
}

}  // namespace lab
