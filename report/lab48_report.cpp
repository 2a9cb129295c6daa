// lab48-report: the teacher's reading of results reports, and the one real
// check of a report, a fresh run of the student's program in a sandbox.
//
//   lab48-report [--csv | --items | --csv --items | --html] FILE...
//   lab48-report --rerun PROGRAM FILE [RERUN OPTIONS]
//   lab48-report --rerun-each NAME FILE... [--csv] [RERUN OPTIONS]
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <lab48/console_coding.hpp>
#include <lab48/data_table.hpp>
#include <lab48/os.hpp>
#include <lab48/process.hpp>
#include <lab48/run_time.hpp>

#include <lab48/data_slices.hpp>
#include <lab48/report_reading.hpp>
#include <lab48/slice_file.hpp>

#include "overview.hpp"
#include "rerun.hpp"

namespace lab::report_tool {
namespace {

// Run prints this text to standard output for --help and to standard error, with exit status 2,
// when ParseArguments refuses the command line without a more exact problem. A new option has to
// be added both here and in ParseArguments.
constexpr std::string_view kUsage =
    "usage: lab48-report [--csv | --items | --csv --items | --html] FILE...\n"
    "       lab48-report --rerun PROGRAM FILE [RERUN OPTIONS]\n"
    "       lab48-report --rerun-each NAME FILE... [--csv] [RERUN OPTIONS]\n"
    "rerun options: [--input FILE] [--slices NC:KC,...] [--timeout SECONDS] [--memory MIB] [--no-sandbox]\n";
// These two hold unless --timeout or --memory replaces them; both values reach the sandboxed run
// through RerunRequest.
constexpr int kDefaultSeconds = 10;
constexpr int kDefaultMemory = 1024;

// ParseArguments fills this once, and the rest of the program reads it as const. With no flag set,
// the listing is the plain table; the rerun fields matter only when rerun or rerun_each is set.
struct Options {
  bool csv = false;
  bool items = false;
  bool html = false;
  bool rerun = false;
  bool rerun_each = false;
  std::string program;  // the program, or for --rerun-each its name in each folder
  std::vector<std::string> files;
  // Tells an explicit empty list from no option at all: --slices "" leaves slices empty and passes
  // no data files, while leaving the option out makes CheckReport pass the built-in kDataSlices.
  bool slices_given = false;
  std::vector<Slice> slices;
  bool input_given = false;
  std::string input;
  int seconds = kDefaultSeconds;
  int memory = kDefaultMemory;
  bool sandbox = true;
};

// Writes `text` (UTF-8) to `fd`: to a Windows console in its characters,
// elsewhere the bytes as they are. Gives the write's error, 0 for none.
int Print(std::string_view text, int fd) {
  // The coding is asked for the given descriptor at each call, since standard output may be
  // redirected to a file while standard error is still a console.
  const ConsoleCoding coding = CodingOf(fd);
  if (coding == ConsoleCoding::kUtf16) return WriteUtf8Converted(fd, coding, text);
  return os::WriteAll(fd, text.data(), text.size()).error;
}

#if LAB_RERUN_WHERE_POSIX
// CheckReport calls this for both sides of a difference. The first branch is needed for the fresh
// run, whose rezr.pas may turn out to be no report at all, while the handed-in one has passed that
// test already.
std::string Summary(const ReportReading& r) {
  if (!r.is_report) return "not a report: " + std::string(r.reason);
  return "surname \"" + Utf8(r.Surname()) + "\", " + std::to_string(r.judged) + " items, " +
         std::to_string(r.right) + " right, " + std::string(VerdictText(r.verdict));
}

// The line `number` (from 1) of a report's bytes, without its line end.
std::string LineOf(std::string_view bytes, std::size_t number) {
  // Skips number - 1 line ends to reach the start of the wanted line. A text that ends earlier has
  // no such line, which happens when one report is a prefix of the other and the first difference
  // lies past its end.
  std::size_t start = 0;
  for (std::size_t i = 1; i < number; ++i) {
    const std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) return "(no such line)";
    start = end + 1;
  }
  if (start >= bytes.size()) return "(no such line)";
  // On a last line without a line end, find gives npos; npos - start is still larger than what is
  // left, and substr cuts the count to the text.
  std::string_view line = bytes.substr(start, bytes.find('\n', start) - start);
  // The carriage return of a CR LF line end would otherwise show as '?', because Utf8 replaces
  // control bytes.
  if (line.ends_with('\r')) line.remove_suffix(1);
  // Appended in turn: GCC 12 at -O3 takes "\"" + text for an overlapping copy.
  std::string quoted = "\"";
  quoted += Utf8(line);
  quoted += '"';
  return quoted;
}

// Where two texts part, as a line number from 1.
std::size_t FirstDifferentLine(std::string_view a, std::string_view b) {
  std::size_t line = 1;
  // The line number grows with each line end the two texts share. For "a\nb" and "a\nc" the loop
  // passes 'a' and the line end, stops at the third byte and gives 2. When one text is a prefix of
  // the other, it stops where the shorter one ends.
  for (std::size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i) line += a[i] == '\n';
  return line;
}

// The program's last line on its screen, as one line of a terminal: at most
// this many characters, the rest cut.
constexpr std::size_t kShownLine = 60;

// Trailing line ends are skipped first, so a screen that closes with empty lines still gives its
// last line with characters. A screen of nothing but line ends gives an empty string, and
// CheckReport then leaves out the quotation.
std::string LastLine(const std::string& screen) {
  const std::size_t end = screen.find_last_not_of("\r\n");
  if (end == std::string::npos) return {};
  const std::size_t start = screen.find_last_of("\r\n", end);
  const std::size_t from = start == std::string::npos ? 0 : start + 1;
  // Its bytes as the code page 866 the programs write; cut by characters.
  std::string line = Utf8(std::string_view(screen).substr(from, std::min<std::size_t>(end - from + 1, 4 * kShownLine)));
  // Counts UTF-8 lead bytes, not bytes, and stops at the lead byte of character 61. The cut at i
  // therefore falls between two characters and never inside one; a line of exactly 60 characters
  // is kept whole.
  std::size_t chars = 0, i = 0;
  for (; i < line.size(); ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80 && ++chars > kShownLine) break;
  }
  if (i < line.size() || end - from + 1 > 4 * kShownLine) line = line.substr(0, i) + "...";
  return line;
}

// The data file a program looked for and did not find, where its screen
// names one: the last isx*.isx there.
std::string MissingDataFile(const std::string& screen) {
  // Searches backwards, so the last name on the screen wins. In "isx10.isx" the extension is found
  // at 5 and the prefix at 0; the distance 5 is within 12, and the nine characters are returned.
  std::size_t at = screen.rfind(".isx");
  while (at != std::string::npos) {
    const std::size_t start = screen.rfind("isx", at == 0 ? 0 : at - 1);
    if (start != std::string::npos && at - start <= 12) {
      const std::string name = screen.substr(start, at + 4 - start);
      // The prefix and the extension may belong to different words. A space or another foreign
      // character between them shows that, and the search goes on with the next ".isx" to the
      // left.
      if (name.find_first_not_of("isx0123456789abcdefABCDEF+-$.") == std::string::npos) return name;
    }
    // Stepping to at - 1 makes the search move strictly left, so the loop ends. At 0 there is
    // nothing further left, and at - 1 would wrap round to the end of the text.
    at = at == 0 ? std::string::npos : screen.rfind(".isx", at - 1);
  }
  return {};
}

// One check: the verdict line and, for a report that differs, where and how.
struct Check {
  // Stays false on every early return of CheckReport and becomes true only when the bytes are
  // equal, so a file that cannot be read counts as not reproduced in the exit status and in the
  // totals.
  bool reproduced = false;
  std::string verdict;  // "reproduced: ..." or "not reproduced: ..."
  std::string detail;   // the lines below it for a report that differs
  std::string surname;
};

// Goes from cheap to costly: the file must be readable and be a report before the program is
// started at all, because the surname typed into the run is taken from that report. The surname is
// filled in as soon as it is known, so later failures still carry it.
Check CheckReport(const Options& options, const std::string& program, const std::string& name) {
  Check check;
  const FileText file = ReadFile(name);
  if (!file.read) {
    check.verdict = "not read: " + file.error;
    return check;
  }
  const ReportReading handed_in = ReadReport(file.bytes);
  if (!handed_in.is_report) {
    check.verdict = "not a report: " + std::string(handed_in.reason) +
                    (handed_in.line > 0 ? " (line " + std::to_string(handed_in.line) + ")" : "");
    return check;
  }
  check.surname = Utf8(handed_in.Surname());
  RerunRequest request;
  request.program = program;
  request.slices = options.slices;
  // Depends on the flag and not on an empty list, so that an explicitly empty --slices is
  // respected.
  if (!options.slices_given) {
    for (const lab_b::DataSlice s : lab_b::kDataSlices) {
      request.slices.push_back({std::to_string(s.nc), std::to_string(s.kc), static_cast<std::int16_t>(s.nc),
                                static_cast<std::int16_t>(s.kc)});
    }
  }
  // The surname goes in as the raw bytes of the report, not as UTF-8, because the fresh report is
  // compared byte for byte. Text from --input comes before it, answering whatever the program asks
  // first.
  request.typed = options.input + std::string(handed_in.Surname()) + "\n\n";
  request.seconds = options.seconds;
  request.sandbox = options.sandbox;
  request.memory_mib = options.memory;
  const RerunOutcome run = Rerun(request);
  const std::string shown_program = Shown(program);
  const std::string last = LastLine(run.screen);
  const std::string screen = last.empty() ? "" : " (its last line: \"" + last + "\")";
  std::string failure;
  // Sorts the ways a run can end into one failure text; an empty text after the switch means there
  // is a report to compare. The meaning of run.status depends on the case: a system error for
  // kNotWaited, a signal number for kSignalled, an exit status for kExited.
  switch (run.end) {
    case RerunOutcome::End::kNotStarted:
      failure = run.failure;
      break;
    case RerunOutcome::End::kNoDataFiles:
      failure = "the data files could not be written" + screen;
      break;
    case RerunOutcome::End::kInterrupted:
      failure = "interrupted";
      break;
    case RerunOutcome::End::kNotWaited:
      failure = shown_program + " could not be waited for (" + os::ErrorText(run.status) + "), so its end is unknown";
      break;
    case RerunOutcome::End::kTimedOut:
      failure = shown_program + " did not end within " + std::to_string(options.seconds) + " s, and was stopped";
      break;
    case RerunOutcome::End::kSignalled:
      failure = shown_program + " was ended by signal " + std::to_string(run.status) + screen;
      break;
    case RerunOutcome::End::kExited:
      if (run.status != 0) {
        // The screen is searched for a data file name only at exit status 2. If one is found, the
        // message ends with the advice to use --slices, as in "ended with status 2: the program
        // looked for isx10.isx: give it with --slices".
        const std::string missing = run.status == 2 ? MissingDataFile(run.screen) : std::string();
        failure = shown_program + " ended with status " + std::to_string(run.status) + screen;
        if (!missing.empty()) failure += ": the program looked for " + Shown(missing) + ": give it with --slices";
      } else if (!run.wrote_report) {
        // Exit status 0 alone is not success: the run must also have left a report, and Rerun must
        // have no failure of its own to tell.
        failure = shown_program + " wrote no rezr.pas" + screen;
      } else if (!run.failure.empty()) {
        failure = run.failure;
      }
      break;
  }
  if (!failure.empty()) {
    check.verdict = "not reproduced: " + failure;
    return check;
  }
  // Whole files are compared, line ends included, so a report with the same answers but other line
  // ends is not reproduced.
  if (run.report == file.bytes) {
    check.reproduced = true;
    check.verdict = "reproduced: " + shown_program + " gives this report, byte for byte";
    return check;
  }
  // The texts are known to differ here, so the number points at a real difference. LineOf shows
  // that line from both sides, and the summaries tell whether the results differ too or only the
  // text.
  const std::size_t line = FirstDifferentLine(file.bytes, run.report);
  check.verdict = "not reproduced: the reports differ from line " + std::to_string(line) + " on";
  check.detail = "  handed in: " + LineOf(file.bytes, line) + '\n' + "  this run:  " + LineOf(run.report, line) +
                 '\n' + "  handed in: " + Summary(handed_in) + '\n' + "  this run:  " +
                 Summary(ReadReport(run.report)) + '\n';
  return check;
}

// Both notices go to standard error, which keeps standard output clean for the verdicts and the
// CSV. At most one appears, since one needs the sandbox and the other its absence.
void SayNobody(const Options& options) {
  if (options.sandbox && os::RunsAsRoot()) {
    Print("lab48-report: run as root: the program runs in the sandbox as the user nobody\n", os::kStandardError);
  }
  if (!options.sandbox) {
    Print("lab48-report: --no-sandbox: the program runs with your rights, unconfined\n", os::kStandardError);
  }
}

// Only fills `out`; Run prints it, so a write error is reported there. The exit status is 0 for a
// reproduced report and 1 for anything else.
int RerunOne(const Options& options, std::string& out) {
  SayNobody(options);
  const std::string& name = options.files.front();
  const Check check = CheckReport(options, options.program, name);
  out += Shown(name) + ": " + check.verdict + '\n' + check.detail;
  return check.reproduced ? 0 : 1;
}

// Each DIR/rezr.pas checked by DIR/NAME, one line each, as it goes.
int RerunEach(const Options& options) {
  SayNobody(options);
  // The column order must match the row built in the loop below. The header is written before the
  // first run, so a broken output ends the work before any program is started.
  if (options.csv && Print("file,program,surname,reproduced,verdict\r\n", os::kStandardOutput) != 0) return 1;
  int reproduced = 0;
  const std::size_t count = options.files.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& name = options.files[i];
    // Progress goes to standard error because one check may last as long as the timeout. Its
    // result is ignored: losing this line must not stop the checks.
    Print("lab48-report: " + std::to_string(i + 1) + " of " + std::to_string(count) + ": " + Shown(name) + '\n',
          os::kStandardError);
    const std::filesystem::path folder = std::filesystem::path(name).parent_path();
    // "ivanov/rezr.pas" with NAME "prog" gives "ivanov/prog", and a bare "rezr.pas" gives
    // "./prog". If NAME is an absolute path, the / operator drops the folder, and every report is
    // checked by that one program.
    const std::string program = (folder.empty() ? std::filesystem::path(".") : folder) / options.program;
    const Check check = CheckReport(options, program, name);
    reproduced += check.reproduced;
    const std::string line =
        options.csv ? CsvField(Shown(name)) + ',' + CsvField(Shown(program)) + ',' + CsvField(check.surname) + ',' +
                          (check.reproduced ? "1" : "0") + ',' + CsvField(check.verdict) + "\r\n"
                    : Shown(name) + ": " + check.verdict + '\n';
    // Each line is written as soon as it is known, so the finished verdicts survive an
    // interruption. When the output can no longer be written, the remaining programs are not run.
    if (Print(line, os::kStandardOutput) != 0) return 1;
  }
  if (!options.csv) {
    const std::string total = "\n" + std::to_string(reproduced) + " of " + std::to_string(count) + " reproduced\n";
    if (Print(total, os::kStandardOutput) != 0) return 1;
  }
  return reproduced == static_cast<int>(count) ? 0 : 1;
}

#endif  // LAB_RERUN_WHERE_POSIX

// Tests only the alphabet and the length, with '$' and the letters for hexadecimal; the value
// itself comes from ParameterValue in ParseSlices.
bool IsNumberText(std::string_view text) {
  return !text.empty() && text.size() <= 12 &&
         text.find_first_not_of("+-$0123456789abcdefABCDEF") == std::string_view::npos;
}

// "10:8,15:8": the slices as Fillgen is given them; an empty list is none.
bool ParseSlices(std::string_view list, std::vector<Slice>& slices) {
  // Takes one pair a round: "10:8,15:8" gives "10:8" and leaves "15:8", which has no comma and
  // empties the list. A comma at the end is accepted, but an empty pair before another one has no
  // colon and is refused.
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view pair = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    const std::size_t colon = pair.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view nc_text = pair.substr(0, colon), kc_text = pair.substr(colon + 1);
    if (!IsNumberText(nc_text) || !IsNumberText(kc_text)) return false;
    const std::int16_t nc = ParameterValue(nc_text), kc = ParameterValue(kc_text);
    // A kc of 0 is let through without IsValidSlice, while a negative one is refused at once.
    if (kc < 0 || (kc > 0 && !IsValidSlice(nc, kc))) return false;
    // Keeps the text as typed beside its value, so "$A" and "10" remain different texts for the
    // same number.
    slices.push_back({std::string(nc_text), std::string(kc_text), nc, kc});
  }
  return true;
}

// At most five digits are let through, so the largest value is 99999 and atoi cannot overflow an
// int. Signs and spaces are refused. `count` is written even when it is below `min`, so the caller
// must not use it after false.
bool ParseCount(std::string_view value, int min, int& count) {
  if (value.empty() || value.size() > 5 || value.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  count = std::atoi(std::string(value).c_str());
  return count >= min;
}

// What is typed before the surname: a small file, read as it stands.
constexpr std::size_t kMaxInput = 32768;

// Appends to `text` and does not clear it, so a second --input adds to the first, and the limit
// counts both. `error` must be empty on entry, because the result is taken from it.
bool ReadInput(const std::string& name, std::string& text, std::string& error) {
  std::string_view kind;
  const os::OpenResult file = os::OpenRegularFile(name.c_str(), &kind);
  if (file.fd < 0) {
    error = kind.empty() ? os::ErrorText(file.error) : std::string(kind) + ", which is no file to read";
    return false;
  }
  char buffer[4096];
  int failed = 0;
  for (;;) {
    const os::IoResult got = os::ReadSome(file.fd, buffer, sizeof buffer);
    if (got.error != 0) failed = got.error;
    if (got.error != 0 || got.bytes == 0) break;
    text.append(buffer, got.bytes);
    // Stops at the first chunk past the limit, so a huge or endless file costs at most one extra
    // buffer. Exactly 32768 bytes are still accepted.
    if (text.size() > kMaxInput) break;
  }
  os::Close(file.fd);
  if (failed != 0) error = os::ErrorText(failed);
  else if (text.size() > kMaxInput) error = "it is over 32 KiB";
  return error.empty();
}

// On false, an empty `problem` means that the usage text is the answer. An option that lacks its
// value matches no branch with has_value, falls to the last else and is refused in the same way.
bool ParseArguments(int argc, const char* const* argv, Options& options, std::string& problem) {
  bool options_end = false;
  bool rerun_options = false;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    // After "--" everything is a file name, even one that starts with dashes. A single dash does
    // not make an option, so "-x" is a file name as well.
    if (options_end || !arg.starts_with("--")) {
      positional.emplace_back(arg);
    } else if (arg == "--") {
      options_end = true;
    } else if (arg == "--csv") {
      options.csv = true;
    } else if (arg == "--items") {
      options.items = true;
    } else if (arg == "--html") {
      options.html = true;
    } else if (arg == "--rerun") {
      options.rerun = true;
    } else if (arg == "--rerun-each" && has_value) {
      options.rerun_each = true;
      options.program = argv[++i];
    } else if (arg == "--no-sandbox") {
      options.sandbox = false;
      rerun_options = true;
    } else if (arg == "--slices" && has_value) {
      options.slices_given = rerun_options = true;
      if (!ParseSlices(argv[++i], options.slices)) return false;
    } else if (arg == "--timeout" && has_value) {
      rerun_options = true;
      if (!ParseCount(argv[++i], 1, options.seconds)) return false;
    } else if (arg == "--memory" && has_value) {
      rerun_options = true;
      if (!ParseCount(argv[++i], 0, options.memory)) return false;
    } else if (arg == "--input" && has_value) {
      options.input_given = rerun_options = true;
      const std::string name = argv[++i];
      std::string error;
      if (!ReadInput(name, options.input, error)) {
        problem = "lab48-report: the input " + Shown(name) + " cannot be read: " + error + '\n';
        return false;
      }
    } else {
      return false;
    }
  }
  // From here on, combinations are checked, which is possible only after the whole line is read,
  // since options may come in any order.
  if (options.rerun && options.rerun_each) return false;
  if (options.rerun) {
    // PROGRAM and FILE are the two positional arguments, in this order; --rerun-each has taken its
    // NAME as the option's own value instead.
    if (options.csv || options.items || options.html || positional.size() != 2) return false;
    options.program = positional[0];
    options.files = {positional[1]};
    return true;
  }
  if (options.rerun_each) {
    if (options.items || options.html || positional.empty() || options.program.empty()) return false;
    options.files = positional;
    return true;
  }
  // A rerun option without a rerun is refused rather than ignored, so nobody takes a plain listing
  // for a checked one.
  if (rerun_options || positional.empty() || (options.html && (options.csv || options.items))) return false;
  options.files = positional;
  return true;
}

// Exit status 0 means success, 1 a file that is no report, a report not reproduced or a failed
// write, and 2 a command line that cannot be carried out.
int Run(int argc, const char* const* argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") return Print(kUsage, os::kStandardOutput) == 0 ? 0 : 1;
  Options options;
  std::string problem;
  if (!ParseArguments(argc, argv, options, problem)) {
    Print(problem.empty() ? kUsage : problem, os::kStandardError);
    return 2;
  }
  std::string out;
  int status = 0;
  if (options.rerun || options.rerun_each) {
#if LAB_RERUN_WHERE_POSIX
    if (options.rerun_each) return RerunEach(options);
    status = RerunOne(options, out);
#else
    Print("lab48-report: the rerun needs Linux: it runs the program in a sandbox that Linux makes (bubblewrap)\n",
          os::kStandardError);
    return 2;
#endif
  } else {
    // The pair of --csv and --items must be tested before --csv alone, which would otherwise win.
    // HTML can stand first because ParseArguments refuses it together with the others.
    const Form form = options.html                   ? Form::kHtml
                      : options.csv && options.items ? Form::kCsvItems
                      : options.csv                  ? Form::kCsv
                      : options.items                ? Form::kItems
                                                     : Form::kTable;
    out = Listing(options.files, form, status);
  }
  if (const int error = Print(out, os::kStandardOutput); error != 0) {
    Print("lab48-report: cannot write the output: " + os::ErrorText(error) + '\n', os::kStandardError);
    return 1;
  }
  return status;
}

}  // namespace
}  // namespace lab::report_tool

int main(int argc, char** argv) {
  // Whatever the parent left ignored or blocked (SIGCHLD above all) is reset
  // before anything is started.
  lab::os::ResetSignals();
#if LAB_RERUN_WHERE_POSIX
  // Started under the name kInitName, this same program takes the role of SandboxInit and never
  // reaches the command line tool. The test on argc guards argv[0], which is null when the
  // argument list is empty.
  if (argc >= 1 && std::string_view(argv[0]) == lab::report_tool::kInitName) {
    return lab::report_tool::SandboxInit(argc, argv);
  }
#endif
  lab::StartProgram();
  // The names as typed: on Windows the UTF-16 command line in UTF-8.
  const lab::os::Arguments arguments(argc, argv);
  if (arguments.Error() != 0) {
    lab::report_tool::Print("lab48-report: cannot read the command line: " + lab::os::ErrorText(arguments.Error()) +
                                '\n',
                            lab::os::kStandardError);
    return 2;
  }
  return lab::report_tool::Run(arguments.Count(), arguments.Values());
}
