// The class overview: the reports read, as a table, a table of items, CSV
// for a spreadsheet or one HTML page to print.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <lab48/report_reading.hpp>

namespace lab::report_tool {

// A file read whole, up to one byte more than any report holds, through the
// regular-file open: a FIFO, a device or a socket is refused at once.
struct FileText {
  bool read = false;
  std::string bytes;
  std::string error;
};
FileText ReadFile(const std::string& name);

// Text as UTF-8 that a terminal or a spreadsheet shows as it stands: the
// bytes that are no UTF-8 as \xNN, control characters as '?'.
std::string Shown(std::string_view name);

// A report's code page 866 bytes as UTF-8, control characters as '?'.
std::string Utf8(std::string_view cp866);

std::string_view VerdictText(Verdict verdict);

// A CSV field: quoted, its quotes doubled, and one that a spreadsheet would
// take for a formula (=, +, -, @, tab or CR first) made text by a leading '.
std::string CsvField(std::string_view text);

enum class Form { kTable, kItems, kCsv, kCsvItems, kHtml };

// The listing of `files` in `form`; `status` 1 when one of them is no report.
std::string Listing(const std::vector<std::string>& files, Form form, int& status);

}  // namespace lab::report_tool
