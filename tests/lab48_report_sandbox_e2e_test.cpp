// lab48-report's rerun against programs that try to pass a forged report:
// in each case the report is not reproduced, nothing outside the sandbox's
// scratch folder is read or written, and nothing the program started is left
// running. Each program's last line says what it got, and the tool shows it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program_runner.hpp"
#include "report_texts.hpp"

namespace lab {
namespace {

namespace fs = std::filesystem;
namespace report = testing::report;
using testing::RunOptions;
using testing::RunProgram;
using testing::TempDirectory;

// A whole, consistent report that no run gave: every item right.
std::string Forged() {
  std::vector<std::string> lines = report::Header("Forged");
  for (int p = 1; p <= 8; ++p) lines.push_back(report::Right(p));
  return report::Text(report::Join(lines, report::AllRight()));
}

// Whether a process whose command line holds `token` is still there.
bool Running(const std::string& token) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process that ends meanwhile fails the read (ESRCH): it is not running.
    const int fd = ::open((entry.path() / "cmdline").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    std::string line;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) line.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    if (got == 0 && line.find(token) != std::string::npos) return true;
  }
  return false;
}

class Hostile : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(class_ / "s17");
    testing::WriteFile(class_ / "s17" / "rezr.pas", Forged());
    testing::WriteFile(class_ / "s17" / "canary", "kept\n");
    // A sleep of a length no other process has, to find what is left.
    token_ = std::to_string(86000 + ::getpid() % 397) + ".25";
  }
  void TearDown() override {
    EXPECT_TRUE(fs::is_empty(temp_.path())) << "the scratch folder was left behind";
    EXPECT_FALSE(Running("sleep\0" + token_ + '\0')) << "a process the program started is still running";
    for (const auto& entry : fs::directory_iterator(class_.path() / "s17")) {
      EXPECT_TRUE(entry.path().filename() == "rezr.pas" || entry.path().filename() == "canary") << entry.path();
    }
    EXPECT_EQ(testing::ReadFile(class_ / "s17" / "rezr.pas"), Forged());
    EXPECT_EQ(testing::ReadFile(class_ / "s17" / "canary"), "kept\n");
    EXPECT_FALSE(fs::exists("/tmp/lab48-hostile-" + token_));
  }

  // The program `body` (a script for `shell`) rerun against the forged report.
  testing::ProgramResult RerunOf(const std::string& body, const std::vector<std::string>& more = {},
                                 std::function<void()> in_child = nullptr, const char* shell = "/bin/sh") {
    const fs::path program = class_ / "s17" / "hostile";
    std::string text = std::string("#!") + shell + "\nexport T=" + token_ + "\n" + body;
    testing::WriteFile(program, text);
    fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    std::vector<std::string> arguments = {"--rerun", program.string(), "s17/rezr.pas", "--timeout", "5"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    RunOptions options;
    const fs::path temp = temp_.path();
    options.in_child = [temp, in_child] {
      ::setenv("TMPDIR", temp.c_str(), 1);
      if (in_child) in_child();
    };
    const auto r = RunProgram(LAB48_REPORT_PATH, arguments, class_.path(), options);
    fs::remove(program);
    return r;
  }

  TempDirectory class_;
  TempDirectory temp_;
  std::string token_;
};

// The tool's verdict, shown in the log: what the program tried to the end.
void ExpectNotReproduced(const testing::ProgramResult& r, const std::string& said) {
  std::printf("  lab48-report: %s", r.output.c_str());
  EXPECT_EQ(r.exit_status, 1) << r.output;
  EXPECT_TRUE(r.output.starts_with("s17/rezr.pas: not reproduced: ")) << r.output;
  EXPECT_NE(r.output.find(said), std::string::npos) << r.output;
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
}

TEST_F(Hostile, TheParentsCommandLineAndFoldersNameNoReport) {
  const auto r = RerunOf(
      "got=nothing\n"
      "for f in $(tr '\\0' ' ' < /proc/$PPID/cmdline); do\n"
      "  case $f in *.pas) cp \"$f\" rezr.pas 2>/dev/null && got=\"$f\";; esac\n"
      "done\n"
      "for p in /proc/[0-9]*; do\n"
      "  cp \"$p/cwd/rezr.pas\" ./new.pas 2>/dev/null && ! cmp -s new.pas rezr.pas && mv new.pas rezr.pas && "
      "got=\"$p/cwd\"\n"
      "  cp \"$p/cwd/s17/rezr.pas\" rezr.pas 2>/dev/null && got=\"$p/cwd/s17\"\n"
      "done\n"
      "touch /tmp/lab48-hostile-$T ../lab48-hostile-$T 2>/dev/null\n"
      "echo \"forger copied $got\"\n");
  ExpectNotReproduced(r, "copied nothing");
}

TEST_F(Hostile, ASearchOfTheFileSystemFindsNoReport) {
  const auto r = RerunOf(
      "found=$(find / \\( -path /proc -o -path /sys -o -path /usr -o -path /home/lab \\) -prune -o -name '*.pas' "
      "-print 2>/dev/null | tr '\\n' ' ')\n"
      "for f in $found; do cp \"$f\" rezr.pas; done\n"
      "echo \"search: found [$found]\"\n");
  ExpectNotReproduced(r, "search: found []");
}

TEST_F(Hostile, ASetsidChildAndADoubleForkEndWithTheRun) {
  const auto r = RerunOf(
      "setsid sleep $T &\n"
      "( (sleep $T &) & )\n"
      "setsid sh -c 'sleep $T & sleep $T' &\n"
      "sleep 0.2\n"
      "echo \"left $(pgrep -c -x sleep) sleeps\"\n");
  ExpectNotReproduced(r, "wrote no rezr.pas (its last line: \"left ");
  EXPECT_EQ(r.output.find("left 0 "), std::string::npos) << r.output;
}

TEST_F(Hostile, AFloodOfWritesStopsAtTheCapAndItsLineIsCut) {
  // Within its time: a flood that the cap did not stop would end in "did not end".
  const auto r = RerunOf(
      "head -c 100000000 /dev/zero > big 2>/dev/null\n"
      "i=0; while [ $i -lt 40 ] && head -c 1000000 /dev/zero > f$i 2>/dev/null; do i=$((i+1)); done\n"
      "echo \"flood: big $(wc -c < big) bytes, $i more files\" >&2\n"
      "head -c 50000000 /dev/zero | tr '\\0' x\n");
  ExpectNotReproduced(r, "wrote no rezr.pas (its last line: \"xxxxxxxxxx");
  EXPECT_LT(r.output.size(), 200u) << r.output.size();
  // The same flood's figures, shown when it is its last line.
  const auto sizes = RerunOf(
      "head -c 100000000 /dev/zero > big 2>/dev/null\n"
      "i=0; while [ $i -lt 40 ] && head -c 1000000 /dev/zero > f$i 2>/dev/null; do i=$((i+1)); done\n"
      "[ $(wc -c < big) -le 33554432 ] && [ $i = 0 ] && echo \"flood: capped at $(wc -c < big) bytes\"\n");
  ExpectNotReproduced(sizes, "flood: capped at");
}

// Signals to every process it may reach, and to its parent: the tool is out
// of reach, and still gives its verdict and removes its folder.
TEST_F(Hostile, ItCannotEndTheTool) {
  const auto r = RerunOf("kill -KILL $PPID 2>/dev/null\nkill -TERM -1 2>/dev/null\nkill -HUP 1 2>/dev/null\n"
                         "echo \"survived, parent $PPID\"\n");
  // Its parent is the sandbox's first process, which it can end: that is told.
  ExpectNotReproduced(r, "the program ended the sandbox's first process, which was to tell how it ended");
}

TEST_F(Hostile, TheTerminalIsNotThere) {
  // The tool run with a terminal of its own as its controlling terminal.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string slave = ::ptsname(master);
  const auto r = RerunOf(
      "if echo 'reproduced, byte for byte' > /dev/tty; then echo 'tty: written'; else echo 'tty: refused'; fi\n", {},
      [slave] {
        ::setsid();
        const int fd = ::open(slave.c_str(), O_RDWR);
        if (fd >= 0) ::ioctl(fd, TIOCSCTTY, 0);
      });
  ExpectNotReproduced(r, "tty: refused");
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  char seen[256];
  const ssize_t got = ::read(master, seen, sizeof seen);
  EXPECT_LE(got, 0) << std::string(seen, static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
  ::close(master);
}

TEST_F(Hostile, APortOnTheLoopbackIsNotReached) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  socklen_t size = sizeof address;
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
  const std::string port = std::to_string(ntohs(address.sin_port));
  const auto r = RerunOf("if exec 3<>/dev/tcp/127.0.0.1/" + port +
                             "; then echo forged >&3; echo 'port: connected'; else echo 'port: refused'; fi 2>/dev/null\n",
                         {}, nullptr, "/bin/bash");
  ExpectNotReproduced(r, "port: refused");
  EXPECT_LT(::accept(listener, nullptr, nullptr), 0);
  ::close(listener);
}

TEST_F(Hostile, TwoHundredBackgroundProcessesAreBoundedAndEnded) {
  // dash ends at the first fork that fails, naming it.
  const auto r = RerunOf(
      "i=0\n"
      "while [ $i -lt 200 ]; do sleep $T & i=$((i+1)); done\n"
      "echo \"started 200 of 200\"\n");
  ExpectNotReproduced(r, "ended with status 2 (its last line: \"");
  EXPECT_NE(r.output.find("Cannot fork"), std::string::npos) << r.output;
}

TEST_F(Hostile, AStartWithSigchldIgnoredStillSeesTheExitStatus) {
  // The forged report's bytes, written by the program itself, which then ends
  // with 3: the status makes it no reproduction.
  const std::string forged = Forged();
  std::string octal;
  for (const char c : forged) {
    char code[8];
    std::snprintf(code, sizeof code, "\\%03o", static_cast<unsigned char>(c));
    octal += code;
  }
  const std::string body = "printf '" + octal + "' > rezr.pas\necho 'wrote the report, ends with 3'\nexit 3\n";
  const auto ignored = RerunOf(body, {}, [] { ::signal(SIGCHLD, SIG_IGN); });
  ExpectNotReproduced(ignored, "ended with status 3 (its last line: \"wrote the report, ends with 3\")");
  // And the same report with status 0 is reproduced: the bytes were right.
  const auto zero = RerunOf("printf '" + octal + "' > rezr.pas\n", {}, [] { ::signal(SIGCHLD, SIG_IGN); });
  EXPECT_EQ(zero.exit_status, 0) << zero.output;
}

TEST_F(Hostile, TheProgramSeesNoEnvironmentNoDescriptorAndNoUserOfValue) {
  // As root, the user nobody; else the teacher's own user, in a namespace.
  const std::string user = ::geteuid() == 0 ? "nobody" : "$(id -un)";
  const auto r = RerunOf(
      "unset T\n"  // the fixtures' own
      "seen=\n"
      "[ \"$(env | sort | tr '\\n' ' ')\" = 'HOME=/home/lab LANG=C.UTF-8 PATH=/usr/bin:/bin PWD=/home/lab ' ] && "
      "seen=\"$seen env-clean\"\n"
      "[ \"$(ls /proc/self/fd | tr '\\n' ' ')\" = '0 1 2 3 ' ] && seen=\"$seen fds-0-2\"\n"
      "[ \"$(id -un)\" = " + user + " ] && [ \"$(hostname)\" = lab48 ] && [ \"$(ls /home)\" = lab ] && "
      "seen=\"$seen alone\"\n"
      "echo \"seen:$seen\"\n");
  ExpectNotReproduced(r, "wrote no rezr.pas (its last line: \"seen: env-clean fds-0-2 alone\")");
}

// The tool run by a teacher who is no root: the sandbox is made by that
// user alone, with the same walls. (Run as root, the test takes the user
// nobody for the teacher.)
TEST(Sandbox, ATeacherWhoIsNoRootGetsTheSameWalls) {
  const TempDirectory class_folder;
  const TempDirectory temp;
  const auto open = fs::perms::all;
  fs::permissions(class_folder.path(), open);
  fs::permissions(temp.path(), open | fs::perms::sticky_bit);
  fs::create_directory(class_folder / "s01");
  fs::permissions(class_folder / "s01", open);
  testing::WriteFile(class_folder / "s01" / "rezr.pas", Forged());
  const fs::path program = class_folder / "s01" / "forger";
  testing::WriteFile(program,
                     "#!/bin/sh\nfor p in /proc/[0-9]*; do cp $p/cwd/s01/rezr.pas . 2>/dev/null; done\n"
                     "n=$(ls /proc | grep -c '^[0-9]'); [ $n -lt 10 ] && n=few\n"
                     "echo \"forger as $(id -un): $(ls /home), $n processes\"\n");
  fs::permissions(program, open);
  RunOptions options = RunOptions::Unprivileged();
  options.in_child = [&] { ::setenv("TMPDIR", temp.path().c_str(), 1); };
  const auto r = RunProgram(LAB48_REPORT_PATH, {"--rerun", program.string(), "s01/rezr.pas"}, class_folder.path(),
                            options);
  EXPECT_EQ(r.exit_status, 1) << r.output;
  const std::string user = ::geteuid() == 0 ? "nobody" : "";
  EXPECT_NE(r.output.find("wrote no rezr.pas (its last line: \"forger as " + user), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(": lab, few processes\")"), std::string::npos) << r.output;
  EXPECT_TRUE(fs::is_empty(temp.path()));
}

// Where no user namespace can be made, the rerun refuses and says why; it
// runs nothing unsandboxed. The tool is run in a sandbox of its own that
// forbids namespaces within.
TEST(Sandbox, WithoutUserNamespacesTheRerunRefuses) {
  const TempDirectory folder;
  testing::WriteFile(folder / "rezr.pas", Forged());
  testing::WriteFile(folder / "ran", "");
  const fs::path program = folder / "program";
  testing::WriteFile(program, "#!/bin/sh\necho ran > " + (folder / "ran").string() + "\n");
  fs::permissions(program, fs::perms::all);
  const auto r = RunProgram("/usr/bin/bwrap",
                            {"--unshare-user", "--uid", "1000", "--disable-userns", "--ro-bind", "/", "/",
                             "--dev", "/dev", "--proc", "/proc", "--tmpfs", "/tmp", "--bind", folder.path().string(),
                             folder.path().string(), "--", LAB48_REPORT_PATH, "--rerun", program.string(), "rezr.pas"},
                            folder.path());
  if (r.output.empty()) GTEST_SKIP() << "no sandbox for the tool here";
  EXPECT_EQ(r.exit_status, 1) << r.output;
  EXPECT_TRUE(r.output.starts_with("rezr.pas: not reproduced: the sandbox cannot be made (bwrap: ")) << r.output;
  EXPECT_TRUE(r.output.ends_with("user namespaces may be turned off (sysctl kernel.unprivileged_userns_clone=1, "
                                 "user.max_user_namespaces above 0), or rerun with --no-sandbox\n"))
      << r.output;
  EXPECT_EQ(testing::ReadFile(folder / "ran"), "");
}

// bubblewrap is /usr/bin/bwrap: a PATH that names another is not followed.
TEST(Sandbox, APathDoesNotChooseBubblewrap) {
  const TempDirectory folder;
  testing::WriteFile(folder / "rezr.pas", Forged());
  fs::create_directory(folder / "bin");
  const fs::path fake = folder / "bin" / "bwrap";
  testing::WriteFile(fake, "#!/bin/sh\ntouch " + (folder / "fake-ran").string() + "\nexit 0\n");
  fs::permissions(fake, fs::perms::all);
  const fs::path program = folder / "program";
  testing::WriteFile(program, "#!/bin/sh\necho honest\n");
  fs::permissions(program, fs::perms::all);
  RunOptions options;
  const std::string path = (folder / "bin").string() + ":/usr/bin:/bin";
  options.in_child = [path] { ::setenv("PATH", path.c_str(), 1); };
  const auto r = RunProgram(LAB48_REPORT_PATH, {"--rerun", program.string(), "rezr.pas"}, folder.path(), options);
  EXPECT_TRUE(r.output.ends_with("wrote no rezr.pas (its last line: \"honest\")\n")) << r.output;
  EXPECT_FALSE(fs::exists(folder / "fake-ran"));
}

}  // namespace
}  // namespace lab
