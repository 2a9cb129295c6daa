// Files of six-byte Real48 records, with no header: the data files.
//
// Every operation is checked at once; a failure ends the program with the
// run-time error of the failing statement.
#pragma once

#include "real48.hpp"
#include "run_time.hpp"

namespace lab {

class RecordFile {
 public:
  static constexpr int kRecordSize = 6;

  // Creates the file, or empties an existing one, for writing records.
  static RecordFile Create(const char* name, SourcePlace where = SourcePlace::Here());
  // Opens an existing file for reading and writing records, from its start; a
  // file that may not be written to is refused (access denied) as well.
  static RecordFile Open(const char* name, SourcePlace where = SourcePlace::Here());

  RecordFile(RecordFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  RecordFile& operator=(RecordFile&&) = delete;
  ~RecordFile();  // a file still open here is closed without a check; call Close

  // A record not written completely is error 101; those before it stay.
  void Write(Real48 value, SourcePlace where = SourcePlace::Here());
  // A record missing at the end of the file, whole or in part, is error 100.
  Real48 Read(SourcePlace where = SourcePlace::Here());
  void Close(SourcePlace where = SourcePlace::Here());

 private:
  explicit RecordFile(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace lab
