// Writing a test's input to a child that may already have ended: a run that
// fails early closes its input unread, and the write's SIGPIPE would end the
// test itself. The signal is held back for the write and, on EPIPE, taken and
// dropped; the child's own signals are untouched.
#pragma once

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace lab::testing {

// Writes all of `bytes` (small: they fit in a pipe), or nothing where the
// reader has gone. Any other failure aborts the test program.
inline void WriteToChild(int fd, std::string_view bytes) {
  sigset_t pipe_signal, previous;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
  const ssize_t written = ::write(fd, bytes.data(), bytes.size());
  if (written < 0 && errno == EPIPE) {
    const timespec at_once{0, 0};
    sigtimedwait(&pipe_signal, nullptr, &at_once);
  } else if (written != static_cast<ssize_t>(bytes.size())) {
    std::abort();
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace lab::testing
