#include "rerun.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <lab48/process.hpp>
#include <lab48/slice_file.hpp>

namespace lab::report_tool {
namespace {

namespace fs = std::filesystem;

std::string SystemError(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// A fresh folder of its own under the temporary folder, removed with all in it
// at the end, whatever the program left there and however it set its modes.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code error;
    const fs::path temp = fs::temp_directory_path(error);
    const std::string parent = (error ? fs::path("/tmp") : temp).string();
    std::string path;
    if (const int made = os::MakeScratchFolder(parent, "lab48-report", path); made != 0) {
      failure_ = SystemError("cannot make a temporary folder in " + parent, made);
      return;
    }
    path_ = path;
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() { Remove(); }

  const fs::path& Path() const { return path_; }
  const std::string& Failure() const { return failure_; }

  // True when the folder is gone.
  bool Remove() {
    if (path_.empty()) return true;
    if (os::RemoveTree(path_.string()) != 0) return false;
    path_.clear();
    return true;
  }

 private:
  fs::path path_;
  std::string failure_;
};

// At most `limit` bytes of a regular file, never through a symbolic link.
bool ReadSmallFile(const fs::path& path, std::size_t limit, std::string& bytes) {
  const os::OpenResult file = os::OpenRegularFile(path.c_str());
  if (file.fd < 0) return false;
  char buffer[4096];
  bool ok = true;
  while (bytes.size() < limit) {
    const os::IoResult got = os::ReadSome(file.fd, buffer, sizeof buffer);
    if (got.error != 0 || got.bytes == 0) {
      ok = got.error == 0;
      break;
    }
    bytes.append(buffer, got.bytes);
  }
  if (bytes.size() > limit) bytes.resize(limit);
  return os::Close(file.fd) == 0 && ok;
}

// In a copy of the tool, in its folder: the data files of the slices, by the
// code Fillgen writes them with; a run-time error ends the copy alone.
void WriteDataFiles(void* context) {
  for (const Slice& slice : *static_cast<const std::vector<Slice>*>(context)) {
    WriteDataFile(TypedDataFileName(slice.nc_text, slice.kc_text), slice.nc, slice.kc);
  }
}

std::string LastLine(const std::string& screen) {
  std::size_t end = screen.find_last_not_of("\r\n");
  if (end == std::string::npos) return {};
  const std::size_t start = screen.find_last_of("\r\n", end);
  return screen.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}

}  // namespace

RerunOutcome Rerun(const std::string& program, const std::vector<Slice>& slices, std::string_view surname,
                   int seconds) {
  RerunOutcome outcome;
  std::error_code error;
  const fs::path absolute = fs::absolute(program, error);
  if (const int runnable = error ? error.value() : os::CheckRunnable(absolute.c_str()); runnable != 0) {
    outcome.failure = SystemError("cannot run " + program, runnable);
    return outcome;
  }

  ScratchFolder scratch;
  if (!scratch.Failure().empty()) {
    outcome.failure = scratch.Failure();
    return outcome;
  }
  const fs::path run = scratch.Path() / "run";
  const fs::path screen_path = scratch.Path() / "screen";
  const os::OpenResult screen = os::Open(screen_path.c_str(), os::OpenMode::kReplace);
  fs::create_directory(run, error);
  if (error || screen.fd < 0) {
    outcome.failure = SystemError("cannot prepare " + scratch.Path().string(), error ? error.value() : screen.error);
    if (screen.fd >= 0) os::Close(screen.fd);
    return outcome;
  }

  {
    // The signals that end this tool are taken in turn while the program runs,
    // so that it is stopped and the folder removed first; one that came ends
    // the tool after that, as it would have.
    os::SignalsHeld held;
    const os::StartResult writer =
        os::StartRoutine(WriteDataFiles, const_cast<std::vector<Slice>*>(&slices), run.c_str(), screen.fd, held);
    if (writer.error != 0) {
      outcome.failure = SystemError("cannot start a process", writer.error);
    } else if (const os::WaitResult written = os::WaitProcess(writer.process, seconds, held);
               written.end != os::WaitResult::End::kExited || written.status != 0) {
      os::StopProcessGroup(writer.process);
      outcome.end = held.Taken() != 0 ? RerunOutcome::End::kInterrupted : RerunOutcome::End::kNoDataFiles;
    } else if (const os::StartResult started = os::StartProgram(absolute.c_str(), run.c_str(), screen.fd, held);
               started.error != 0) {
      outcome.failure = SystemError("cannot start a process", started.error);
    } else {
      // The surname and the final Enter: a few bytes, which the pipe holds
      // whether the program reads them or not.
      const std::string typed = std::string(surname) + "\n\n";
      const os::IoResult typing = os::WriteInput(started.input, typed.data(), typed.size());
      if (typing.error != 0 && typing.error != EPIPE) {
        outcome.failure = SystemError("cannot type the surname", typing.error);
      }
      os::Close(started.input);
      const os::WaitResult ended = os::WaitProcess(started.process, seconds, held);
      os::StopProcessGroup(started.process);  // whatever it started and left running
      switch (ended.end) {
        case os::WaitResult::End::kInterrupted:
          outcome.end = RerunOutcome::End::kInterrupted;
          outcome.status = ended.status;
          break;
        case os::WaitResult::End::kTimedOut:
          outcome.end = RerunOutcome::End::kTimedOut;
          break;
        case os::WaitResult::End::kExited:
          outcome.end = RerunOutcome::End::kExited;
          outcome.status = ended.status;
          break;
        case os::WaitResult::End::kSignalled:
          outcome.end = RerunOutcome::End::kSignalled;
          outcome.status = ended.status;
          break;
      }
    }
    os::Close(screen.fd);

    std::string shown;
    if (ReadSmallFile(screen_path, 1 << 16, shown)) outcome.last_screen_line = LastLine(shown);
    outcome.wrote_report = ReadSmallFile(run / "rezr.pas", 1 << 16, outcome.report);
    if (!scratch.Remove() && outcome.failure.empty()) {
      outcome.failure = "cannot remove the temporary folder " + scratch.Path().string();
    }
  }
  return outcome;
}

}  // namespace lab::report_tool
