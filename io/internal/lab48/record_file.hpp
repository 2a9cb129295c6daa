// Files of six-byte Real48 records, with no header: the data files.
//
// Every operation is checked; a failure ends the program with the run-time
// error of the failing statement. Records pass through a buffer, so that a file
// takes few system calls: written records reach the file at the latest when it
// is closed. A created file takes the place of an earlier one of its name only
// when it is closed, whole (see os::CreateReplacement): when writing it fails,
// the earlier file stays as it was, and the error names the Write statement of
// the first record that did not reach the disk.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include <lab48/real48.hpp>
#include <lab48/run_time.hpp>

namespace lab {

class RecordFile {
 public:
  static constexpr std::size_t kRecordSize = 6;

  // Creates the file for writing records; it replaces an earlier one at Close.
  static RecordFile Create(const char* name, SourcePlace where = SourcePlace::Here());
  // Opens an existing file for reading and writing records, from its start; a
  // file that may not be written to is refused (access denied) as well, and so
  // is one that is not a regular file (a FIFO, a device, a socket), at once.
  static RecordFile Open(const char* name, SourcePlace where = SourcePlace::Here());
  // The same, with the lines that tell the user what to do (on standard error,
  // after the error's own line) when the file is not there (error 2) and when
  // a record is missing at its end (error 100). The texts outlive the file.
  struct Notes {
    std::string_view missing;
    std::string_view short_of_records;
  };
  static RecordFile Open(const char* name, SourcePlace where, Notes notes);

  RecordFile(RecordFile&& other) noexcept
      : fd_(other.fd_),
        writing_(other.writing_),
        buffer_(other.buffer_),
        places_(other.places_),
        used_(other.used_),
        filled_(other.filled_),
        notes_(other.notes_) {
    other.fd_ = -1;
  }
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  RecordFile& operator=(RecordFile&&) = delete;
  ~RecordFile();  // a file still open here is closed without a check; call Close

  // A record not written completely is error 101; those before it stay.
  void Write(Real48 value, SourcePlace where = SourcePlace::Here());
  // A record missing at the end of the file, whole or in part, is error 100.
  Real48 Read(SourcePlace where = SourcePlace::Here());
  // Writes what is buffered, then closes.
  void Close(SourcePlace where = SourcePlace::Here());

 private:
  static constexpr std::size_t kBufferRecords = 170;  // a whole slice and more
  static constexpr std::size_t kBufferSize = kBufferRecords * kRecordSize;

  RecordFile(int fd, bool writing) : fd_(fd), writing_(writing) {}
  void Flush();

  int fd_;
  bool writing_;
  // Records to write (bytes 0 to used_), or read and not yet taken (used_ to
  // filled_): a created file is only written, an opened one only read.
  std::array<std::uint8_t, kBufferSize> buffer_{};
  std::array<SourcePlace, kBufferRecords> places_{};  // the Write of each buffered record
  std::size_t used_ = 0;
  std::size_t filled_ = 0;
  Notes notes_{};
};

}  // namespace lab
