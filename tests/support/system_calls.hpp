// System calls seen from outside a program: made to fail in a child about to
// start one, and watched in a running one (Linux, x86-64).
#pragma once

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>

namespace lab::testing {

// In a child about to start a program: from then on every call of `call` fails
// with `error`, or only those whose argument `argument` has a bit of `mask` set
// when `mask` is nonzero. A seccomp filter, since the programs are static; each
// call adds one.
inline void FailSystemCall(long call, int error, unsigned argument = 0, unsigned mask = 0) {
  const auto fail = static_cast<unsigned>(SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA));
  const auto number = static_cast<unsigned>(call);
  const auto argument_low = static_cast<unsigned>(offsetof(seccomp_data, args) + 8 * argument);
  sock_filter code[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, number, 0, 4),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument_low),
      // Without a mask any argument fails: one with a bit set here, 0 at the next test.
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, mask == 0 ? ~0u : mask, 1, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, mask == 0 ? 0u : ~0u, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, fail),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog filter{static_cast<unsigned short>(std::size(code)), code};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
    std::_Exit(124);
  }
}

// Whether the process `pid` waits in one of `calls` on descriptor `fd`, within 10 s.
inline bool WaitsInSystemCall(pid_t pid, std::initializer_list<long> calls, int fd) {
  char descriptor[16];
  std::snprintf(descriptor, sizeof descriptor, "0x%x", static_cast<unsigned>(fd));
  for (int tries = 0; tries < 1000; ++tries) {
    std::ifstream state("/proc/" + std::to_string(pid) + "/syscall");
    std::string call, first;
    state >> call >> first;
    for (const long c : calls) {
      if (call == std::to_string(c) && first == descriptor) return true;
    }
    ::usleep(10000);
  }
  return false;
}

}  // namespace lab::testing
