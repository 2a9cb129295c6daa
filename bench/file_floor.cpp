// The floor of a program's file work: the same system calls a run makes to
// write its one file, and nothing else, so that a program's time can be set
// beside the least its files cost. Linked as the programs are.
//
// usage: file_floor in-place <name> <bytes>   the calls before files were replaced
//                                             whole: open, lock, cut, write, close
//        file_floor replace <name> <bytes>    the calls now: the check of the earlier
//                                             file, the signal handlers, the temporary
//                                             file created, written, synced, renamed
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Check(bool ok) {
  if (!ok) std::_Exit(1);
}

void InPlace(const char* name, const std::string& bytes) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  Check(fd >= 0 && ::flock(fd, LOCK_EX) == 0 && ::ftruncate(fd, 0) == 0);
  Check(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
  Check(::close(fd) == 0);
}

void Replace(const char* name, const std::string& bytes) {
  constexpr std::array kEndingSignals = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE};
  for (const int signal : kEndingSignals) {
    struct sigaction was {}, ending {};
    Check(::sigaction(signal, nullptr, &was) == 0);
    ending.sa_handler = SIG_DFL;
    Check(::sigaction(signal, &ending, nullptr) == 0);
  }
  struct stat status {};
  int bits = -1;
  if (::fstatat(AT_FDCWD, name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
    const int earlier = ::open(name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    Check(earlier >= 0 && ::fstat(earlier, &status) == 0 && ::close(earlier) == 0);
    bits = static_cast<int>(status.st_mode & 0777);
  }
  sigset_t held, previous;
  sigemptyset(&held);
  for (const int signal : kEndingSignals) sigaddset(&held, signal);
  Check(::sigprocmask(SIG_BLOCK, &held, &previous) == 0);
  std::array<unsigned char, 12> random{};
  Check(::getrandom(random.data(), random.size(), GRND_NONBLOCK) == static_cast<ssize_t>(random.size()));
  char temporary[32];
  std::snprintf(temporary, sizeof temporary, ".lab48-%02x%02x%02x%02x%02x%02x.tmp", random[0], random[1], random[2],
                random[3], random[4], random[5]);
  const int fd = ::open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  Check(fd >= 0 && (bits < 0 || ::fchmod(fd, static_cast<mode_t>(bits)) == 0));
  Check(::sigprocmask(SIG_SETMASK, &previous, nullptr) == 0);
  Check(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
  Check(::fsync(fd) == 0 && ::close(fd) == 0 && ::rename(temporary, name) == 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: file_floor in-place|replace <name> <bytes>\n");
    return 2;
  }
  const std::string bytes(static_cast<std::size_t>(std::atoi(argv[3])), 'x');
  if (std::strcmp(argv[1], "in-place") == 0) {
    InPlace(argv[2], bytes);
  } else {
    Replace(argv[2], bytes);
  }
  return 0;
}
