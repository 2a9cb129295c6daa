// The one place where a call that a signal interrupted (EINTR) is made again,
// for the operating-system layer and the teacher's tool's processes (POSIX).
#pragma once

#include <cerrno>

namespace lab::os {

// `call` gives a negative value for a failure, with errno set.
template <typename Call>
auto RetryOnEintr(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

}  // namespace lab::os
