// Whole-process runs beside a trivial program that only starts and exits: each
// command runs many times, interleaved with the baseline, with its standard
// input from a file and its output discarded. Wall time is the median of the
// runs; peak memory the median of the maximum resident set sizes (wait4).
//
// usage: process_runs <runs> <baseline> -- <name> <stdin file> <program> [args...] [-- ...]
//        process_runs <runs> -- <name> <stdin file> <program> [args...] [-- ...]
// In the second form the first command is the baseline of the others.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Command {
  std::string name;
  std::string input;
  std::vector<char*> argv;
};

struct Sample {
  double milliseconds;
  long peak_kilobytes;
};

Sample RunOnce(const Command& c) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    const int in = open(c.input.c_str(), O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0) _exit(126);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    execv(c.argv[0], c.argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const auto stop = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s did not end normally\n", c.name.c_str());
    std::exit(1);
  }
  return {std::chrono::duration<double, std::milli>(stop - start).count(), usage.ru_maxrss};
}

template <class T>
T Median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: process_runs <runs> [<baseline>] -- <name> <stdin file> <program> [args...] [-- ...]\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const bool baseline_given = std::string(argv[2]) != "--";
  std::vector<Command> commands;
  for (int i = baseline_given ? 3 : 2; i < argc; ++i) {
    if (std::string(argv[i]) == "--") {
      if (i + 3 >= argc) break;
      Command c{argv[i + 1], argv[i + 2], {}};
      for (i += 3; i < argc && std::string(argv[i]) != "--"; ++i) c.argv.push_back(argv[i]);
      --i;
      c.argv.push_back(nullptr);
      commands.push_back(c);
    }
  }
  if (commands.empty()) return 2;
  Command baseline{"trivial", "/dev/null", {argv[2], nullptr}};
  if (!baseline_given) {
    baseline = commands.front();
    commands.erase(commands.begin());
  }
  std::printf("%-36s %9s %9s %7s %9s %9s %7s   baseline: %s\n", "run", "ms", "baseline", "ratio", "peak KB",
              "baseline", "ratio", baseline.name.c_str());
  for (const Command& c : commands) {
    std::vector<double> time, base_time;
    std::vector<long> peak, base_peak;
    for (int r = 0; r < runs; ++r) {
      const Sample b = RunOnce(baseline), s = RunOnce(c);
      base_time.push_back(b.milliseconds);
      base_peak.push_back(b.peak_kilobytes);
      time.push_back(s.milliseconds);
      peak.push_back(s.peak_kilobytes);
    }
    const double t = Median(time), t0 = Median(base_time);
    const long m = Median(peak), m0 = Median(base_peak);
    std::printf("%-36s %9.3f %9.3f %7.2f %9ld %9ld %7.2f\n", c.name.c_str(), t, t0, t / t0, m, m0,
                static_cast<double>(m) / static_cast<double>(m0));
  }
  return 0;
}
