#include "rerun.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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

// A descriptor closed with its owner.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
  ~Descriptor() { Reset(); }
  int Get() const { return fd_; }
  void Reset() {
    if (fd_ >= 0) os::Close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Descriptor read, write;
  int error = 0;
  Pipe() {
    const os::PipeEnds ends = os::MakePipe();
    error = ends.error;
    read = Descriptor(ends.read);
    write = Descriptor(ends.write);
  }
};

// At most `limit` bytes of a regular file, never through a symbolic link.
bool ReadSmallFile(const char* path, std::size_t limit, std::string& bytes) {
  const os::OpenResult file = os::OpenRegularFile(path);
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

// The end of a waited process as the rerun tells it.
void SetEnd(const os::WaitResult& ended, RerunOutcome& outcome) {
  outcome.status = ended.status;
  switch (ended.end) {
    case os::WaitResult::End::kInterrupted:
      outcome.end = RerunOutcome::End::kInterrupted;
      break;
    case os::WaitResult::End::kTimedOut:
      outcome.end = RerunOutcome::End::kTimedOut;
      break;
    case os::WaitResult::End::kExited:
      outcome.end = RerunOutcome::End::kExited;
      break;
    case os::WaitResult::End::kSignalled:
      outcome.end = RerunOutcome::End::kSignalled;
      break;
    case os::WaitResult::End::kNotWaited:
      outcome.end = RerunOutcome::End::kNotWaited;
      break;
  }
}

// The account the init hands out, a line each: "started" once it runs, so
// that the sandbox was made; then "exited N", "signalled N" or
// "not-started TEXT"; then, where the program left a rezr.pas, "report" and
// its bytes.
constexpr std::string_view kStarted = "started\n";
constexpr std::string_view kReportMark = "report\n";

void ReadInitReport(const std::string& handed, RerunOutcome& outcome) {
  outcome.end = RerunOutcome::End::kNotStarted;
  std::size_t at = 0;
  std::string first;
  // A program that could not be run says so from its own copy of the init,
  // before or after the start is told.
  while (handed.compare(at, kStarted.size(), kStarted) == 0) at += kStarted.size();
  const std::size_t line_end = handed.find('\n', at);
  if (line_end != std::string::npos) {
    first = handed.substr(at, line_end - at);
    at = line_end + 1;
    while (handed.compare(at, kStarted.size(), kStarted) == 0) at += kStarted.size();
  }
  if (first.starts_with("exited ") || first.starts_with("signalled ")) {
    const bool exited = first.starts_with("exited ");
    outcome.end = exited ? RerunOutcome::End::kExited : RerunOutcome::End::kSignalled;
    outcome.status = std::atoi(first.c_str() + (exited ? 7 : 10));
    if (handed.compare(at, kReportMark.size(), kReportMark) == 0) {
      outcome.wrote_report = true;
      outcome.report = handed.substr(at + kReportMark.size());
    }
  } else if (first.starts_with("not-started ")) {
    outcome.failure = first.substr(12);
  } else {
    // The init was ended before it told how the program ended: by the
    // program, which runs as the same user in the sandbox.
    outcome.failure = "the program ended the sandbox's first process, which was to tell how it ended";
  }
}

// The last line of bubblewrap's own complaint, from the screen.
std::string LastLineOf(const std::string& screen) {
  std::size_t end = screen.find_last_not_of("\r\n");
  if (end == std::string::npos) return {};
  const std::size_t start = screen.find_last_of("\r\n", end);
  const std::size_t from = start == std::string::npos ? 0 : start + 1;
  return screen.substr(from, end - from + 1);
}

// A name bubblewrap can take as a file in the sandbox: the program's own
// name, or "program" where it holds anything else.
std::string InnerName(const fs::path& program) {
  const std::string name = program.filename().string();
  if (name.empty() || name.size() > 64 || name.starts_with('.') ||
      name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-") !=
          std::string::npos) {
    return "program";
  }
  return name;
}

// The system the sandbox shows, read-only: /usr and /etc, and the top
// folders that are links into /usr on a merged system or folders of their
// own elsewhere.
void AddSystem(std::vector<std::string>& args) {
  args.insert(args.end(), {"--ro-bind", "/usr", "/usr", "--ro-bind", "/etc", "/etc"});
  for (const char* top : {"/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"}) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(top, error);
    if (error || !fs::exists(status)) continue;
    if (fs::is_symlink(status)) {
      const fs::path target = fs::read_symlink(top, error);
      if (!error) args.insert(args.end(), {"--symlink", target.string(), top});
    } else if (fs::is_directory(status)) {
      args.insert(args.end(), {"--ro-bind", top, top});
    }
  }
}

constexpr const char* kHome = "/home/lab";
constexpr const char* kRunFolder = "/run/lab48";

}  // namespace

RerunOutcome Rerun(const RerunRequest& request) {
  RerunOutcome outcome;
  std::error_code error;
  const fs::path absolute = fs::absolute(request.program, error);
  if (const int runnable = error ? error.value() : os::CheckRunnable(absolute.c_str()); runnable != 0) {
    outcome.failure = SystemError("cannot run " + request.program, runnable);
    return outcome;
  }
  if (request.sandbox && os::CheckRunnable(kBubblewrap) != 0) {
    outcome.failure = std::string("the sandbox cannot be made: ") + kBubblewrap +
                      " is missing; install bubblewrap (apt-get install bubblewrap), or rerun with --no-sandbox";
    return outcome;
  }
  // Opened by the tool with its rights: inside, the program is a copy.
  // The teacher names the program: a link to it is followed, but it must be
  // a regular file.
  const os::OpenResult opened = request.sandbox ? os::OpenProgramToCopy(absolute.c_str()) : os::OpenResult{-1, 0};
  const Descriptor program_file(opened.fd);
  if (request.sandbox && opened.fd < 0) {
    outcome.failure = SystemError("cannot run " + request.program, opened.error);
    return outcome;
  }

  ScratchFolder scratch;
  if (!scratch.Failure().empty()) {
    outcome.failure = scratch.Failure();
    return outcome;
  }
  const fs::path data = scratch.Path() / "run";
  fs::create_directory(data, error);
  if (error) {
    outcome.failure = SystemError("cannot prepare " + scratch.Path().string(), error.value());
    return outcome;
  }

  // The signals that end this tool are taken in turn while the program runs,
  // so that it is stopped and the folder removed first; one that came ends
  // the tool after that, as it would have.
  os::SignalsHeld held;
  {
    Pipe screen;
    if (screen.error != 0) {
      outcome.failure = SystemError("cannot make a pipe", screen.error);
      return outcome;
    }
    const os::StartResult writer = os::StartRoutine(WriteDataFiles, const_cast<std::vector<Slice>*>(&request.slices),
                                                    data.c_str(), screen.write.Get(), held);
    screen.write.Reset();
    if (writer.error != 0) {
      outcome.failure = SystemError("cannot start a process", writer.error);
      return outcome;
    }
    os::Drain shown{screen.read.Get(), &outcome.screen, kKeptBytes, true};
    const os::WaitResult written = os::WaitDraining(writer.process, request.seconds, held, {&shown, 1});
    if (written.end != os::WaitResult::End::kExited || written.status != 0) {
      os::StopProcessGroup(writer.process);
      outcome.end = held.Taken() != 0 ? RerunOutcome::End::kInterrupted : RerunOutcome::End::kNoDataFiles;
      return outcome;
    }
    outcome.screen.clear();
  }

  Pipe input, screen, handed;
  if (input.error != 0 || screen.error != 0 || handed.error != 0) {
    outcome.failure = SystemError("cannot make a pipe", input.error | screen.error | handed.error);
    return outcome;
  }
  // Each data file is a descriptor passed to bubblewrap, beside four others.
  if (request.sandbox && request.slices.size() > os::Spawn::kMaxPassed - 4) {
    outcome.failure = "the sandbox cannot be made: at most " + std::to_string(os::Spawn::kMaxPassed - 4) +
                      " data files are copied in";
    return outcome;
  }
  std::vector<Descriptor> files;  // the data files, opened to be copied in
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(data, error)) {
    const std::string name = entry.path().filename().string();
    const os::OpenResult file = os::OpenRegularFile(entry.path().c_str());
    if (file.fd < 0) {
      outcome.failure = SystemError("cannot read the data file " + name, file.error);
      return outcome;
    }
    files.emplace_back(file.fd);
    names.push_back(name);
  }
  if (error) {
    outcome.failure = SystemError("cannot read " + data.string(), error.value());
    return outcome;
  }

  os::StartResult started;
  const bool root = os::RunsAsRoot();
  if (request.sandbox) {
    // This very program, whatever its path: the init is a copy of it.
    const Descriptor init(os::OpenOwnProgram().fd);
    Pipe args;
    if (init.Get() < 0 || args.error != 0) {
      outcome.failure = "the sandbox cannot be made: this tool's own program cannot be read";
      return outcome;
    }
    // Descriptors as bubblewrap gets them: 3 its arguments, 4 the report's
    // way out (kept by the init), 5 the init, 6 the program, 7... the data.
    const std::string inner = std::string(kRunFolder) + "/" + InnerName(absolute);
    const std::string init_path = std::string(kRunFolder) + "/" + std::string(kInitName);
    std::vector<std::string> a = {"--unshare-user", "--unshare-ipc", "--unshare-pid", "--unshare-net",
                                  "--unshare-uts", "--unshare-cgroup-try", "--disable-userns",
                                  "--die-with-parent", "--new-session", "--hostname", "lab48", "--clearenv",
                                  "--setenv", "PATH", "/usr/bin:/bin", "--setenv", "LANG", "C.UTF-8",
                                  "--setenv", "HOME", kHome};
    AddSystem(a);
    a.insert(a.end(), {"--proc", "/proc", "--dev", "/dev", "--tmpfs", "/tmp", "--tmpfs", "/home", "--tmpfs", "/run",
                       "--perms", "0700", "--size", std::to_string(kFolderBytes), "--tmpfs", kHome,
                       "--perms", "0555", "--ro-bind-data", "5", init_path,
                       "--perms", "0555", "--ro-bind-data", "6", inner});
    for (std::size_t i = 0; i < names.size(); ++i) {
      a.insert(a.end(), {"--perms", "0644", "--file", std::to_string(7 + i), std::string(kHome) + "/" + names[i]});
    }
    a.insert(a.end(), {"--remount-ro", "/tmp", "--remount-ro", "/home", "--remount-ro", "/run", "--remount-ro",
                       "/dev", "--remount-ro", "/", "--chdir", kHome, "--argv0", std::string(kInitName)});
    std::string block;
    for (const std::string& arg : a) block += arg + '\0';
    // A few kilobytes, which the pipe holds before bubblewrap reads them.
    if (block.size() > 60000 || os::WriteAll(args.write.Get(), block.data(), block.size()).error != 0) {
      outcome.failure = "the sandbox cannot be made: too many data files";
      return outcome;
    }
    args.write.Reset();
    std::vector<int> pass = {args.read.Get(), handed.write.Get(), init.Get(), program_file.Get()};
    for (const Descriptor& f : files) pass.push_back(f.Get());
    // The command stays on bubblewrap's own command line, which the sandbox
    // shows as its first process's: it names nothing outside.
    const std::string seconds = std::to_string(request.seconds), memory = std::to_string(request.memory_mib);
    const char* const argv[] = {"bwrap", "--args", "3", "--", init_path.c_str(), inner.c_str(), seconds.c_str(),
                                memory.c_str(), nullptr};
    const char* const env[] = {nullptr};
    os::Spawn spawn;
    spawn.program = kBubblewrap;
    spawn.argv = argv;
    spawn.env = env;
    spawn.folder = "/";
    spawn.input = input.read.Get();
    spawn.output = screen.write.Get();
    spawn.pass = pass;
    spawn.as_nobody = root;
    started = spawn.Start(held);
  } else {
    // Unsandboxed, in the scratch folder itself, with the environment cut to
    // the same few names.
    const std::string home = "HOME=" + data.string();
    const char* const argv[] = {absolute.c_str(), nullptr};
    const char* const env[] = {"PATH=/usr/bin:/bin", "LANG=C.UTF-8", home.c_str(), nullptr};
    os::Spawn spawn;
    spawn.program = absolute.c_str();
    spawn.argv = argv;
    spawn.env = env;
    spawn.folder = data.c_str();
    spawn.input = input.read.Get();
    spawn.output = screen.write.Get();
    started = spawn.Start(held);
  }
  files.clear();
  input.read.Reset();
  screen.write.Reset();
  handed.write.Reset();
  if (started.error != 0) {
    outcome.failure = SystemError("cannot start " + std::string(request.sandbox ? kBubblewrap : request.program),
                                  started.error);
    return outcome;
  }
  // What is typed: a few bytes, which the pipe holds whether the program
  // reads them or not; a longer input file is cut where the pipe is full.
  os::SetNonBlocking(input.write.Get());
  const os::IoResult typing = os::WriteInput(input.write.Get(), request.typed.data(), request.typed.size());
  if (typing.error != 0 && typing.error != EPIPE && typing.error != EAGAIN) {
    outcome.failure = SystemError("cannot type the input", typing.error);
  }
  input.write.Reset();

  std::string account;
  os::Drain drains[] = {{screen.read.Get(), &outcome.screen, kKeptBytes, true},
                        {handed.read.Get(), &account, kKeptBytes + 64, false}};
  const os::WaitResult ended = os::WaitDraining(started.process, request.seconds, held, drains);
  os::StopProcessGroup(started.process);  // whatever it started and left running, where no sandbox ends it
  SetEnd(ended, outcome);
  if (request.sandbox && ended.end == os::WaitResult::End::kExited) {
    if (account.empty()) {
      const std::string said = LastLineOf(outcome.screen);
      outcome.end = RerunOutcome::End::kNotStarted;
      outcome.failure = "the sandbox cannot be made" + (said.empty() ? std::string() : " (" + said + ")") +
                        ": user namespaces may be turned off (sysctl kernel.unprivileged_userns_clone=1, "
                        "user.max_user_namespaces above 0), or rerun with --no-sandbox";
      outcome.screen.clear();
    } else {
      ReadInitReport(account, outcome);
    }
  } else if (!request.sandbox && ended.end == os::WaitResult::End::kExited) {
    outcome.wrote_report = ReadSmallFile((data / "rezr.pas").c_str(), kKeptBytes, outcome.report);
  }
  if (!scratch.Remove() && outcome.failure.empty()) {
    outcome.failure = "cannot remove the temporary folder " + scratch.Path().string();
  }
  return outcome;
}

int SandboxInit(int argc, char** argv) {
  os::ForbidTracing();
  constexpr int kAccount = 4;
  if (argc != 4 || !os::IsOpen(kAccount)) return 125;
  const char* const program = argv[1];
  const long seconds = std::atol(argv[2]);
  const long memory_mib = std::atol(argv[3]);
  auto tell = [](const std::string& text) { return os::WriteAll(kAccount, text.data(), text.size()).error == 0; };
  os::CloseOnExecFrom(3);
  if (!tell(std::string(kStarted))) return 125;

  os::RunLimits limits;
  limits.cpu_seconds = seconds;
  limits.processes = kMaxProcesses;
  limits.file_bytes = kFolderBytes;
  limits.memory_bytes = memory_mib <= 0 ? 0 : memory_mib << 20;
  const os::BoundedEnd ran = os::RunBounded(program, limits);
  using Failed = os::BoundedEnd::Failed;
  if (ran.failed == Failed::kStart) {
    return tell(SystemError("not-started cannot start a process", ran.error) + "\n") ? 0 : 125;
  }
  if (ran.failed == Failed::kLimits) tell(SystemError("not-started cannot set the limits", ran.error) + "\n");
  if (ran.failed == Failed::kRun) tell(SystemError("not-started cannot run the program", ran.error) + "\n");
  // Whatever it left, in the sandbox's own processes, ends before its
  // report is read.
  os::EndEveryOtherProcess();
  if (ran.failed == Failed::kWait) {
    return tell(SystemError("not-started the program could not be waited for", ran.error) + "\n") ? 0 : 125;
  }
  std::string account = (ran.signalled ? "signalled " : "exited ") + std::to_string(ran.status);
  std::string report;
  account += '\n';
  if (ReadSmallFile("rezr.pas", kKeptBytes, report)) account += std::string(kReportMark) + report;
  return tell(account) ? 0 : 125;
}

}  // namespace lab::report_tool
