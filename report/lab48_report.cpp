// lab48-report: the teacher's reading of results reports, and the one real
// check of a report, a fresh run of the student's program.
//
//   lab48-report [--csv] FILE...
//   lab48-report --rerun PROGRAM FILE [--slices NC:KC,...] [--timeout SECONDS]
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <lab48/console_coding.hpp>
#include <lab48/data_table.hpp>
#include <lab48/run_time.hpp>

#include <lab48/data_slices.hpp>
#include <lab48/report_reading.hpp>
#include <lab48/slice_file.hpp>

#include "rerun.hpp"

namespace lab::report_tool {
namespace {

constexpr std::string_view kUsage =
    "usage: lab48-report [--csv] FILE...\n"
    "       lab48-report --rerun PROGRAM FILE [--slices NC:KC,...] [--timeout SECONDS]\n";
constexpr int kDefaultSeconds = 10;

struct Options {
  bool csv = false;
  bool rerun = false;
  std::string program;
  std::vector<std::string> files;
  bool slices_given = false;
  std::vector<Slice> slices;
  int seconds = kDefaultSeconds;
};

// A report's bytes as UTF-8 text; control characters, which a terminal would
// act on, show as '?'.
std::string Utf8(std::string_view cp866) {
  std::string text;
  for (const char c : cp866) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      text += '?';
      continue;
    }
    const Utf8Form form = Utf8FormOf(byte);
    text.append(form.bytes, form.size);
  }
  return text;
}

// A file name as given, its control characters as '?'.
std::string Shown(std::string_view name) {
  std::string text(name);
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return text;
}

// Characters, not bytes, of UTF-8 text.
std::size_t Width(std::string_view utf8) {
  std::size_t width = 0;
  for (const char c : utf8) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return width;
}

std::string Padded(std::string text, std::size_t width) {
  const std::size_t has = Width(text);
  if (has < width) text.append(width - has, ' ');
  return text;
}

std::string RightAligned(int n, std::size_t width) {
  std::string text = std::to_string(n);
  return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
}

std::string_view VerdictText(Verdict verdict) {
  switch (verdict) {
    case Verdict::kDoneFully:
      return "done";
    case Verdict::kDonePartly:
      return "partly done";
    case Verdict::kNotDone:
      return "not done";
  }
  return {};
}

std::string CsvField(std::string_view text) {
  std::string field = "\"";
  for (const char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + '"';
}

// A file read whole, up to one byte more than any report holds.
struct FileText {
  bool read = false;
  std::string bytes;
  std::string error;
};

FileText ReadFile(const std::string& name) {
  FileText file;
  std::FILE* const stream = std::fopen(name.c_str(), "rb");
  if (stream == nullptr) {
    file.error = std::strerror(errno);
    return file;
  }
  char buffer[ReportReading::kMaxBytes + 1];
  const std::size_t got = std::fread(buffer, 1, sizeof buffer, stream);
  const bool failed = std::ferror(stream) != 0;
  const int error = errno;
  if (std::fclose(stream) != 0 || failed) {
    file.error = std::strerror(failed ? error : errno);
    return file;
  }
  file.bytes.assign(buffer, got);
  file.read = true;
  return file;
}

struct Row {
  std::string file;
  bool is_report = false;
  ReportReading reading;
  std::string kind;     // when it is no report: "not read" or "not a report"
  std::string reason;   // and why
  std::string Problem() const { return kind + ": " + reason; }
};

std::string Reason(const ReportReading& reading) {
  std::string text(reading.reason);
  if (reading.line > 0) text += " (line " + std::to_string(reading.line) + ")";
  return text;
}

std::string Problem(const ReportReading& reading) { return "not a report: " + Reason(reading); }

Row ReadRow(const std::string& name) {
  Row row;
  row.file = name;
  const FileText file = ReadFile(name);
  if (!file.read) {
    row.kind = "not read";
    row.reason = file.error;
    return row;
  }
  row.reading = ReadReport(file.bytes);
  row.is_report = row.reading.is_report;
  if (!row.is_report) {
    row.kind = "not a report";
    row.reason = Reason(row.reading);
  }
  return row;
}

// The table or the CSV of the files; `status` 1 when one of them is no report.
std::string Listing(const Options& options, int& status) {
  std::vector<Row> rows;
  for (const std::string& name : options.files) {
    rows.push_back(ReadRow(name));
    if (!rows.back().is_report) status = 1;
  }

  std::string out;
  if (options.csv) {
    out += "file,surname,edition,items,right,verdict,reason\n";
    for (const Row& row : rows) {
      const ReportReading& r = row.reading;
      out += CsvField(row.file) + ',';
      if (row.is_report) {
        out += CsvField(Utf8(r.Surname())) + ',' + (r.edition == 0 ? "" : std::to_string(r.edition)) + ',' +
               std::to_string(r.judged) + ',' + std::to_string(r.right) + ',' + CsvField(VerdictText(r.verdict)) +
               ",\n";
      } else {
        out += ",,,," + CsvField(row.kind) + ',' + CsvField(row.reason) + '\n';
      }
    }
    return out;
  }

  std::size_t file_width = 4;
  for (const Row& row : rows) file_width = std::max(file_width, Width(Shown(row.file)));
  const std::size_t surname_width = ReportReading::kMaxSurname;
  out += Padded("FILE", file_width) + "  " + Padded("SURNAME", surname_width) + "  ITEMS  RIGHT  VERDICT\n";
  int reports = 0, judged = 0, right = 0;
  int verdicts[3] = {};
  for (const Row& row : rows) {
    out += Padded(Shown(row.file), file_width) + "  ";
    if (!row.is_report) {
      out += row.Problem() + '\n';
      continue;
    }
    const ReportReading& r = row.reading;
    out += Padded(Utf8(r.Surname()), surname_width) + "  " + RightAligned(r.judged, 5) + "  " +
           RightAligned(r.right, 5) + "  " + std::string(VerdictText(r.verdict)) + '\n';
    ++reports;
    judged += r.judged;
    right += r.right;
    ++verdicts[static_cast<int>(r.verdict)];
  }
  const int others = static_cast<int>(rows.size()) - reports;
  out += "\nTotal: " + std::to_string(rows.size()) + (rows.size() == 1 ? " file, " : " files, ") +
         std::to_string(reports) + (reports == 1 ? " report" : " reports") + " (" + std::to_string(verdicts[0]) +
         " done, " + std::to_string(verdicts[1]) + " partly done, " + std::to_string(verdicts[2]) + " not done), " +
         std::to_string(others) + (others == 1 ? " file that is no report; " : " files that are no report; ") +
         std::to_string(judged) + " items judged, " + std::to_string(right) + " right\n";
  return out;
}

std::string Summary(const ReportReading& r) {
  if (!r.is_report) return Problem(r);
  return "surname \"" + Utf8(r.Surname()) + "\", " + std::to_string(r.judged) + " items, " +
         std::to_string(r.right) + " right, " + std::string(VerdictText(r.verdict));
}

// The line `number` (from 1) of a report's bytes, without its line end.
std::string LineOf(std::string_view bytes, std::size_t number) {
  std::size_t start = 0;
  for (std::size_t i = 1; i < number; ++i) {
    const std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) return "(no such line)";
    start = end + 1;
  }
  if (start >= bytes.size()) return "(no such line)";
  std::string_view line = bytes.substr(start, bytes.find('\n', start) - start);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return "\"" + Utf8(line) + "\"";
}

// Where two texts part, as a line number from 1.
std::size_t FirstDifferentLine(std::string_view a, std::string_view b) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i) line += a[i] == '\n';
  return line;
}

int Rerun(const Options& options, std::string& out) {
  const std::string& name = options.files.front();
  const std::string shown = Shown(name);
  const FileText file = ReadFile(name);
  if (!file.read) {
    out += shown + ": not read: " + file.error + '\n';
    return 1;
  }
  const ReportReading handed_in = ReadReport(file.bytes);
  if (!handed_in.is_report) {
    out += shown + ": " + Problem(handed_in) + '\n';
    return 1;
  }
  std::vector<Slice> slices = options.slices;
  if (!options.slices_given) {
    for (const lab_b::DataSlice s : lab_b::kDataSlices) {
      slices.push_back({std::to_string(s.nc), std::to_string(s.kc), static_cast<std::int16_t>(s.nc),
                        static_cast<std::int16_t>(s.kc)});
    }
  }
  const RerunOutcome run = report_tool::Rerun(options.program, slices, handed_in.Surname(), options.seconds);
  const std::string program = Shown(options.program);
  const std::string screen =
      run.last_screen_line.empty() ? "" : " (its last line: \"" + Utf8(run.last_screen_line) + "\")";
  std::string failure;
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
    case RerunOutcome::End::kTimedOut:
      failure = program + " did not end within " + std::to_string(options.seconds) + " s, and was stopped";
      break;
    case RerunOutcome::End::kSignalled:
      failure = program + " was ended by signal " + std::to_string(run.status) + screen;
      break;
    case RerunOutcome::End::kExited:
      if (run.status != 0) failure = program + " ended with status " + std::to_string(run.status) + screen;
      else if (!run.wrote_report) failure = program + " wrote no rezr.pas" + screen;
      else if (!run.failure.empty()) failure = run.failure;
      break;
  }
  if (!failure.empty()) {
    out += shown + ": not reproduced: " + failure + '\n';
    return 1;
  }
  if (run.report == file.bytes) {
    out += shown + ": reproduced: " + program + " gives this report, byte for byte\n";
    return 0;
  }
  const std::size_t line = FirstDifferentLine(file.bytes, run.report);
  out += shown + ": not reproduced: the reports differ from line " + std::to_string(line) + " on\n";
  out += "  handed in: " + LineOf(file.bytes, line) + '\n';
  out += "  this run:  " + LineOf(run.report, line) + '\n';
  out += "  handed in: " + Summary(handed_in) + '\n';
  out += "  this run:  " + Summary(ReadReport(run.report)) + '\n';
  return 1;
}

bool IsNumberText(std::string_view text) {
  return !text.empty() && text.size() <= 12 &&
         text.find_first_not_of("+-$0123456789abcdefABCDEF") == std::string_view::npos;
}

// "10:8,15:8": the slices as Fillgen is given them; an empty list is none.
bool ParseSlices(std::string_view list, std::vector<Slice>& slices) {
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view pair = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    const std::size_t colon = pair.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view nc_text = pair.substr(0, colon), kc_text = pair.substr(colon + 1);
    if (!IsNumberText(nc_text) || !IsNumberText(kc_text)) return false;
    const std::int16_t nc = ParameterValue(nc_text), kc = ParameterValue(kc_text);
    if (kc < 0 || (kc > 0 && !IsValidSlice(nc, kc))) return false;
    slices.push_back({std::string(nc_text), std::string(kc_text), nc, kc});
  }
  return true;
}

bool ParseArguments(int argc, char** argv, Options& options) {
  bool options_end = false;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (options_end || !arg.starts_with("--")) {
      positional.emplace_back(arg);
    } else if (arg == "--") {
      options_end = true;
    } else if (arg == "--csv") {
      options.csv = true;
    } else if (arg == "--rerun") {
      options.rerun = true;
    } else if (arg == "--slices" && has_value) {
      options.slices_given = true;
      if (!ParseSlices(argv[++i], options.slices)) return false;
    } else if (arg == "--timeout" && has_value) {
      const std::string_view value = argv[++i];
      if (value.empty() || value.size() > 5 || value.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
      }
      options.seconds = std::atoi(argv[i]);
      if (options.seconds < 1) return false;
    } else {
      return false;
    }
  }
  if (options.rerun) {
    if (options.csv || positional.size() != 2) return false;
    options.program = positional[0];
    options.files = {positional[1]};
    return true;
  }
  if (options.slices_given || options.seconds != kDefaultSeconds || positional.empty()) return false;
  options.files = positional;
  return true;
}

bool Print(std::string_view text, std::FILE* stream) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
}

int Run(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") return Print(kUsage, stdout) ? 0 : 1;
  Options options;
  if (!ParseArguments(argc, argv, options)) {
    Print(kUsage, stderr);
    return 2;
  }
  std::string out;
  int status = 0;
  if (options.rerun) {
    status = Rerun(options, out);
  } else {
    out = Listing(options, status);
  }
  if (!Print(out, stdout)) {
    const std::string message = std::string("lab48-report: cannot write the output: ") + std::strerror(errno) + '\n';
    Print(message, stderr);
    return 1;
  }
  return status;
}

}  // namespace
}  // namespace lab::report_tool

int main(int argc, char** argv) {
  lab::StartProgram();
  return lab::report_tool::Run(argc, argv);
}
