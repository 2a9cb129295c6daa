/*
 * Checks RecordFile against real files in a temporary directory: a round trip, the exact bytes on
 * disk, and the exit code of each failure. A failure ends the process, so those cases run in a
 * child, and the parent then looks at the exit status, the message and what is left on disk.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include <lab48/record_file.hpp>

#include "child_process.hpp"
#include "program_runner.hpp"

namespace lab {
namespace {

using testing::TempDirectory;

TEST(RecordFile, RecordsComeBackAsWritten) {
  const TempDirectory dir;
  const std::string path = (dir / "r.isx").string();
  RecordFile out = RecordFile::Create(path.c_str());
  for (int i = 1; i <= 400; ++i) out.Write(Real48(i) / Real48(7));  // more than one buffer
  out.Close();
  // Read before the file is opened again: 400 records of 6 bytes make 2400, so Close must have
  // flushed the last, partly filled buffer.
  EXPECT_EQ(testing::ReadFile(path).size(), 400u * RecordFile::kRecordSize);
  RecordFile in = RecordFile::Open(path.c_str());
  for (int i = 1; i <= 400; ++i) ASSERT_EQ(in.Read(), Real48(i) / Real48(7)) << i;
  in.Close();
  EXPECT_EQ(testing::ReadFile(path).size(), 400u * RecordFile::kRecordSize) << "reading writes nothing";
}

TEST(RecordFile, FileBytesAreTheRecordsBytes) {
  const TempDirectory dir;
  const std::string path = (dir / "r.isx").string();
  RecordFile out = RecordFile::Create(path.c_str());
  out.Write(Real48(1));
  out.Write(-2.5_r48);
  out.Close();
  // The length 12 is given because the text holds zero bytes, at the first of which a plain C
  // string would end.
  EXPECT_EQ(testing::ReadFile(path), std::string("\x81\0\0\0\0\0\x82\0\0\0\0\xA0", 12));
}

TEST(RecordFile, FailuresEndTheProgramWithTheirCodes) {
  const TempDirectory dir;
  testing::WriteFile(dir / "short.isx", std::string(13, '\x81'));  // two records and a part
  const std::string short_file = (dir / "short.isx").string();
  const std::string missing = (dir / "missing.isx").string();
  const std::string fifo = (dir / "fifo.isx").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  const std::string full = (dir / "full.isx").string();
  const struct {
    const char* what;
    int code;
    std::function<void()> body;
  } cases[] = {
      {"a partial record", 100, [&] {
         RecordFile in = RecordFile::Open(short_file.c_str());
         (void)in.Read();
         (void)in.Read();
         (void)in.Read();
       }},
      {"two whole records", 0, [&] {
         // The odd thirteenth byte is no error until a Read needs it, so closing after two records
         // succeeds.
         RecordFile in = RecordFile::Open(short_file.c_str());
         (void)in.Read();
         (void)in.Read();
         in.Close();
       }},
      {"a missing file", 2, [&] { (void)RecordFile::Open(missing.c_str()); }},
      {"a directory", 5, [&] { (void)RecordFile::Open(dir.path().c_str()); }},
      {"a FIFO, never waited for", 5, [&] { (void)RecordFile::Open(fifo.c_str()); }},
      {"a full disk (a file-size limit)", 101, [&] {
         // The default action of SIGXFSZ would kill the child; with the signal ignored, the write
         // fails with an error that the code under test can report.
         std::signal(SIGXFSZ, SIG_IGN);
         // Four bytes are less than one record, so the write stops inside the first. The limit
         // binds the child alone.
         const rlimit limit{4, 4};
         ::setrlimit(RLIMIT_FSIZE, &limit);
         RecordFile out = RecordFile::Create(full.c_str());
         out.Write(Real48(1));
         // The error comes here and not in Write, which has only put the record in the buffer.
         out.Close();
       }},
  };
  for (const auto& c : cases) {
    const testing::ChildResult result = testing::RunInChild(c.body);
    EXPECT_EQ(result.exit_status, c.code) << c.what;
    if (c.code != 0) {
      EXPECT_TRUE(testing::IsRunErrorMessage(result.output, c.code)) << c.what << ": " << result.output;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(full)) << "a file not written whole is never put in place";
}

}  // namespace
}  // namespace lab
