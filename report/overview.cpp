/*
 * Turns a list of report files into one text: a table, a table of items, CSV or an HTML page.
 * Listing reads every file into a Row, then AddNotes compares the rows with each other, and only
 * then one formatter lays them out, so the notes need the full list first. The table, item and
 * HTML forms end in the same totals, and the last two group the reports by edition with ByEdition
 * and TotalsOf. A file that cannot be read or is no report stays in the list with its reason and
 * sets the exit status to 1. The functions after the unnamed namespace also serve the rerun check,
 * which reads and shows its files by the same rules.
 */
#include "overview.hpp"

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <lab48/console_coding.hpp>
#include <lab48/process.hpp>

namespace lab::report_tool {
namespace {

// The length of the UTF-8 sequence at `text[i]`, 0 where it is none.
std::size_t SequenceAt(std::string_view text, std::size_t i) {
  // The byte at i is read without a test, so i must lie inside the text; the bytes after it are
  // read only once the length is known to fit.
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = b(i);
  std::size_t size = 0;
  unsigned min = 0;
  if (lead < 0x80) return 1;
  // The lead byte fixes the length and the smallest code that needs it. 0xC0, 0xC1 and 0xF5
  // upwards begin no valid sequence, and neither does a continuation byte standing alone.
  if (lead >= 0xC2 && lead <= 0xDF) size = 2, min = 0x80;
  else if (lead >= 0xE0 && lead <= 0xEF) size = 3, min = 0x800;
  else if (lead >= 0xF0 && lead <= 0xF4) size = 4, min = 0x10000;
  else return 0;
  if (i + size > text.size()) return 0;
  // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. For D0 98 that leaves 0x10, and the next byte adds six bits: 0x10 << 6 | 0x18 = 0x418.
  unsigned code = lead & (0x7Fu >> size);
  for (std::size_t k = 1; k < size; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    code = code << 6 | (b(i + k) & 0x3Fu);
  }
  // Refuses codes written longer than needed (E0 80 80 gives 0, below 0x800), surrogates, and
  // codes past the end of Unicode, such as F4 90 80 80 with 0x110000.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return size;
}

// Characters, not bytes, of UTF-8 text.
std::size_t Width(std::string_view utf8) {
  std::size_t width = 0;
  // Counts the bytes that are not continuation bytes, so a two-byte Cyrillic letter adds 1.
  // Columns would drift if Padded counted bytes.
  for (const char c : utf8) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return width;
}

// Text that is already wider comes back whole, not cut, so a long value pushes its line to the
// right but loses nothing.
std::string Padded(std::string text, std::size_t width) {
  const std::size_t has = Width(text);
  if (has < width) text.append(width - has, ' ');
  return text;
}

// Measures in bytes, which is enough for the digits it is given; text with other letters belongs
// in Padded.
std::string RightAligned(const std::string& text, std::size_t width) {
  return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
}
std::string RightAligned(int n, std::size_t width) { return RightAligned(std::to_string(n), width); }

// Holds either a reading with its surname or a kind with its reason, depending on is_report. The
// file name is kept as given and goes through Shown at output, so a formatter must not print it
// directly.
struct Row {
  std::string file;
  bool is_report = false;
  ReportReading reading;
  std::string kind;    // when it is no report: "not read" or "not a report"
  std::string reason;  // and why
  std::string surname; // as UTF-8
  std::string note;    // what the teacher should look at
  std::string Problem() const { return kind + ": " + reason; }
};

// A line of 0 means that the fault belongs to no single line, and no number is added.
std::string Reason(const ReportReading& reading) {
  std::string text(reading.reason);
  if (reading.line > 0) text += " (line " + std::to_string(reading.line) + ")";
  return text;
}

// Never fails: a file that cannot be read becomes a row with a problem, so one bad name does not
// cost the teacher the rest of the list.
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
  } else {
    row.surname = Utf8(row.reading.Surname());
  }
  return row;
}

// Whether the UTF-8 text holds both Latin and Cyrillic letters: a surname
// that reads as another one.
bool MixesScripts(std::string_view utf8) {
  bool latin = false, cyrillic = false;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // Works on single bytes, because ASCII letters never occur inside a longer UTF-8 sequence.
    // "Iv" followed by a Cyrillic "а" (D0 B0) sets both flags, though on the screen it looks like
    // plain Latin.
    latin |= (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    cyrillic |= c == 0xD0 || c == 0xD1;  // the lead bytes of U+0400..U+047F
  }
  return latin && cyrillic;
}

void Note(Row& row, const std::string& text) { row.note += (row.note.empty() ? "" : "; ") + text; }

// The notes: surnames mixing scripts, empty, or shared by two reports.
void AddNotes(std::vector<Row>& rows) {
  // Keyed by the surname's raw bytes, so only exact matches meet. Indexes are stored because each
  // sharing row needs the file names of the others.
  std::map<std::string, std::vector<std::size_t>> by_surname;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Row& row = rows[i];
    if (!row.is_report) continue;
    // Empty surnames stay out of the map; otherwise all of them would be reported as shared with
    // each other.
    if (row.reading.surname_size == 0) Note(row, "empty surname");
    else by_surname[std::string(row.reading.Surname())].push_back(i);
    if (MixesScripts(row.surname)) Note(row, "surname mixes Latin and Cyrillic letters");
  }
  for (const auto& [surname, indexes] : by_surname) {
    if (indexes.size() < 2) continue;
    // Each row of the group names the others but not itself: with one surname in a, b and c, the
    // note of a ends in "b, c". A surname found once gets no note.
    for (const std::size_t i : indexes) {
      std::string others;
      for (const std::size_t j : indexes) {
        if (j != i) others += (others.empty() ? "" : ", ") + Shown(rows[j].file);
      }
      Note(rows[i], "surname also in " + others);
    }
  }
}

// Edition 0 stands for a reading that could not tell the edition; such reports form a group of
// their own instead of being counted with a known one.
std::string EditionName(int edition) {
  return edition == 0 ? "edition not told (every item right)" : "edition " + std::to_string(edition);
}

// Totals per edition: reports of two editions are of two programs.
struct Totals {
  // The verdicts are indexed by the enum's value, and TotalLines labels 0, 1 and 2 as done, partly
  // done and not done. Reordering Verdict would silently swap these counts.
  int reports = 0, judged = 0, right = 0, verdicts[3] = {};
  int items = 0;
  int right_per_item[ReportReading::kMaxItems] = {};
  int judged_per_item[ReportReading::kMaxItems] = {};
};

// Leaves out files that are no report. The map keeps the editions in ascending order, with 0
// first, and has the same keys as ByEdition, so the formatters can look up a group's totals with
// at().
std::map<int, Totals> TotalsOf(const std::vector<Row>& rows) {
  std::map<int, Totals> totals;
  for (const Row& row : rows) {
    if (!row.is_report) continue;
    const ReportReading& r = row.reading;
    Totals& t = totals[r.edition];
    ++t.reports;
    t.judged += r.judged;
    t.right += r.right;
    ++t.verdicts[static_cast<int>(r.verdict)];
    // The longest report sets the number of columns. With reports of 10 and 12 items, items is 12
    // and judged_per_item is 2 for the first ten and 1 for the last two, which keeps the shares in
    // BarChart true. judged must not exceed kMaxItems.
    t.items = std::max(t.items, r.judged);
    for (int p = 0; p < r.judged; ++p) {
      t.right_per_item[p] += r.item_right[static_cast<std::size_t>(p)];
      ++t.judged_per_item[p];
    }
  }
  return totals;
}

std::string Plural(int n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// Begins with an empty line to part the totals from the table above. Html relies on exactly one
// such line end at the start and on a line end after each line.
std::string TotalLines(const std::vector<Row>& rows) {
  int reports = 0;
  for (const Row& row : rows) reports += row.is_report;
  const int others = static_cast<int>(rows.size()) - reports;
  std::string out = "\nTotal: " + Plural(static_cast<int>(rows.size()), "file", "files") + ", " +
                    Plural(reports, "report", "reports") + ", " +
                    Plural(others, "file that is no report", "files that are no report") + "\n";
  for (const auto& [edition, t] : TotalsOf(rows)) {
    out += "  " + EditionName(edition) + ": " + Plural(t.reports, "report", "reports") + " (" +
           std::to_string(t.verdicts[0]) + " done, " + std::to_string(t.verdicts[1]) + " partly done, " +
           std::to_string(t.verdicts[2]) + " not done), " + std::to_string(t.judged) + " items judged, " +
           std::to_string(t.right) + " right\n";
  }
  return out;
}

std::string Table(const std::vector<Row>& rows) {
  // Starts at 4, the width of the heading "FILE". The width is measured on the name as shown,
  // since Shown can make it longer than the name itself.
  std::size_t file_width = 4;
  for (const Row& row : rows) file_width = std::max(file_width, Width(Shown(row.file)));
  std::string out = Padded("FILE", file_width) + "  " + Padded("SURNAME", ReportReading::kMaxSurname) +
                    "  ITEMS  RIGHT  VERDICT\n";
  for (const Row& row : rows) {
    out += Padded(Shown(row.file), file_width) + "  ";
    // A problem takes the place of the surname and the numbers and may run past their columns.
    if (!row.is_report) {
      out += row.Problem() + '\n';
      continue;
    }
    const ReportReading& r = row.reading;
    out += Padded(row.surname, ReportReading::kMaxSurname) + "  " + RightAligned(r.judged, 5) + "  " +
           RightAligned(r.right, 5) + "  " + std::string(VerdictText(r.verdict));
    if (!row.note.empty()) out += "  (" + row.note + ")";
    out += '\n';
  }
  return out + TotalLines(rows);
}

// The reports of each edition, sorted by surname, then file.
std::map<int, std::vector<const Row*>> ByEdition(const std::vector<Row>& rows) {
  // The groups hold pointers into `rows`, so the vector must outlive them and must not grow
  // meanwhile.
  std::map<int, std::vector<const Row*>> groups;
  for (const Row& row : rows) {
    if (row.is_report) groups[row.reading.edition].push_back(&row);
  }
  for (auto& [edition, group] : groups) {
    std::stable_sort(group.begin(), group.end(), [](const Row* a, const Row* b) {
      // Surnames compare by their UTF-8 bytes. Shared surnames then stand next to each other,
      // ordered by file, and a file named twice keeps the order of the command line.
      return a->surname != b->surname ? a->surname < b->surname : a->file < b->file;
    });
  }
  return groups;
}

std::string ItemsTable(const std::vector<Row>& rows) {
  std::size_t file_width = 4;
  for (const Row& row : rows) file_width = std::max(file_width, Width(Shown(row.file)));
  std::string out;
  const auto totals = TotalsOf(rows);
  for (const auto& [edition, group] : ByEdition(rows)) {
    const Totals& t = totals.at(edition);
    if (!out.empty()) out += '\n';
    out += "The " + EditionName(edition) + ": " + Plural(t.reports, "report", "reports") + "\n";
    out += Padded("SURNAME", ReportReading::kMaxSurname) + "  " + Padded("FILE", file_width) + " ";
    // Each item number takes three places, the same as the "  +" and "  -" marks and the sums
    // below, so all three must change together.
    for (int p = 1; p <= t.items; ++p) out += RightAligned(p, 3);
    out += "  RIGHT\n";
    for (const Row* row : group) {
      const ReportReading& r = row->reading;
      out += Padded(row->surname, ReportReading::kMaxSurname) + "  " + Padded(Shown(row->file), file_width) + " ";
      for (int p = 0; p < t.items; ++p) {
        // Blank means that the report has no such item, which is not the same as a wrong answer.
        out += p >= r.judged ? "   " : r.item_right[static_cast<std::size_t>(p)] ? "  +" : "  -";
      }
      out += "  " + RightAligned(r.right, 5);
      if (!row->note.empty()) out += "  (" + row->note + ")";
      out += '\n';
    }
    // The label spans both text columns and the two spaces between them, so the sums fall under
    // their item numbers.
    out += Padded("right per item", ReportReading::kMaxSurname + 2 + file_width) + " ";
    for (int p = 0; p < t.items; ++p) out += RightAligned(t.right_per_item[p], 3);
    out += "  " + RightAligned(t.right, 5) + '\n';
  }
  bool heading = false;
  for (const Row& row : rows) {
    if (row.is_report) continue;
    // The heading appears with the first such file, so a list of nothing but reports does not show
    // an empty section.
    if (!heading) out += "\nFiles that are no report:\n";
    heading = true;
    out += "  " + Shown(row.file) + ": " + row.Problem() + '\n';
  }
  return out + TotalLines(rows);
}

std::string Csv(const std::vector<Row>& rows, bool items) {
  // CSV is one table over all editions, so the widest report of any edition sets the item columns;
  // ItemsTable takes the width per edition.
  int most = 0;
  for (const Row& row : rows) {
    if (row.is_report) most = std::max(most, row.reading.judged);
  }
  std::string out = "file,surname,edition,items,right,verdict,reason,note";
  if (items) {
    for (int p = 1; p <= most; ++p) out += "," + std::to_string(p);
  }
  out += "\r\n";
  for (const Row& row : rows) {
    const ReportReading& r = row.reading;
    out += CsvField(Shown(row.file)) + ',';
    if (row.is_report) {
      // Must fill the eight columns of the heading in order. The two commas after the verdict
      // leave the reason empty, and edition 0 becomes an empty cell, so that it is not taken for a
      // number.
      out += CsvField(row.surname) + ',' + (r.edition == 0 ? "" : std::to_string(r.edition)) + ',' +
             std::to_string(r.judged) + ',' + std::to_string(r.right) + ',' + CsvField(VerdictText(r.verdict)) +
             ",," + CsvField(row.note);
    } else {
      // Four commas skip surname, edition, items and right, so the kind lands in the verdict
      // column and the reason in its own; the last comma opens the empty note.
      out += ",,,," + CsvField(row.kind) + ',' + CsvField(row.reason) + ',';
    }
    if (items) {
      for (int p = 0; p < most; ++p) {
        out += ',';
        // The comma is written in any case and the mark only where there is an item, so each line
        // has the same number of cells and a missing item stays apart from a 0.
        if (row.is_report && p < r.judged) out += r.item_right[static_cast<std::size_t>(p)] ? '1' : '0';
      }
    }
    out += "\r\n";
  }
  return out;
}

// Handles each character once, so the '&' of an entity just written is not escaped again. Both
// quotes are covered, which makes the result fit for attribute values too.
std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// A bar per item, its height the share of the reports that have it right.
std::string BarChart(const Totals& t) {
  constexpr int kBar = 28, kGap = 8, kHeight = 120, kTop = 16, kBottom = 22;
  // Each item takes 36 units and 38 are added for the left margin and a last gap: ten items give
  // 398.
  const int width = t.items * (kBar + kGap) + kGap + 30;
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
                    std::to_string(kHeight + kTop + kBottom) + "\" role=\"img\" aria-label=\"right answers per item\">\n";
  svg += "<line x1=\"26\" y1=\"" + std::to_string(kTop + kHeight) + "\" x2=\"" + std::to_string(width) + "\" y2=\"" +
         std::to_string(kTop + kHeight) + "\" stroke=\"#000\"/>\n";
  for (int p = 0; p < t.items; ++p) {
    const int right = t.right_per_item[p];
    // At least 1, so the division below is defined even for an item that nobody has.
    const int of = std::max(1, t.judged_per_item[p]);
    // Multiplies before dividing, since 3 / 4 alone would be 0 in integers: 3 right of 4 gives 3 *
    // 120 / 4 = 90.
    const int h = right * kHeight / of;
    const int x = 30 + p * (kBar + kGap);
    // SVG counts y downwards, so a bar starts at its top: a height of 90 gives 16 + 120 - 90 = 46
    // and reaches the base line at 136. A full bar starts at 16, which leaves room for its number
    // above.
    svg += "<rect class=\"bar\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(kTop + kHeight - h) +
           "\" width=\"" + std::to_string(kBar) + "\" height=\"" + std::to_string(h) + "\" fill=\"#4a7ab5\"><title>item " +
           std::to_string(p + 1) + ": " + std::to_string(right) + " of " + std::to_string(t.judged_per_item[p]) +
           " right</title></rect>\n";
    svg += "<text x=\"" + std::to_string(x + kBar / 2) + "\" y=\"" + std::to_string(kTop + kHeight - h - 3) +
           "\" text-anchor=\"middle\" font-size=\"11\">" + std::to_string(right) + "</text>\n";
    svg += "<text x=\"" + std::to_string(x + kBar / 2) + "\" y=\"" + std::to_string(kTop + kHeight + 15) +
           "\" text-anchor=\"middle\" font-size=\"11\">" + std::to_string(p + 1) + "</text>\n";
  }
  return svg + "</svg>\n";
}

std::string Html(const std::vector<Row>& rows) {
  // The style stands in the page itself, so the result is one file that needs nothing beside it.
  // The break-inside rule asks the printer to keep an edition's table and its chart on one page.
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>lab48: the class's reports</title>\n"
      "<style>\n"
      "@page { size: A4; margin: 15mm; }\n"
      "body { font-family: sans-serif; font-size: 10pt; color: #000; background: #fff; }\n"
      "table { border-collapse: collapse; margin: 0.5em 0 1em; }\n"
      "th, td { border: 1px solid #888; padding: 1px 5px; }\n"
      "td.mark { text-align: center; width: 1.4em; }\n"
      "td.right { color: #176117; } td.wrong { color: #a01010; }\n"
      "td.num { text-align: right; }\n"
      "tr.sum td { font-weight: bold; }\n"
      "section { break-inside: avoid; }\n"
      "p.total { margin: 0.2em 0; }\n"
      "</style>\n</head>\n<body>\n<h1>The class's reports</h1>\n";
  const auto totals = TotalsOf(rows);
  for (const auto& [edition, group] : ByEdition(rows)) {
    const Totals& t = totals.at(edition);
    out += "<section>\n<h2>The " + Escaped(EditionName(edition)) + ": " +
           Escaped(Plural(t.reports, "report", "reports")) + "</h2>\n<table>\n<thead><tr><th>Surname</th><th>File</th>";
    for (int p = 1; p <= t.items; ++p) out += "<th>" + std::to_string(p) + "</th>";
    out += "<th>Right</th><th>Verdict</th><th>Note</th></tr></thead>\n<tbody>\n";
    for (const Row* row : group) {
      const ReportReading& r = row->reading;
      // Surnames, file names and notes come from outside and go through Escaped; numbers are
      // written as they are.
      out += "<tr><td>" + Escaped(row->surname) + "</td><td>" + Escaped(Shown(row->file)) + "</td>";
      for (int p = 0; p < t.items; ++p) {
        if (p >= r.judged) out += "<td class=\"mark\"></td>";
        else if (r.item_right[static_cast<std::size_t>(p)]) out += "<td class=\"mark right\">&#x2713;</td>";
        else out += "<td class=\"mark wrong\">&#x2717;</td>";
      }
      out += "<td class=\"num\">" + std::to_string(r.right) + "</td><td>" + Escaped(VerdictText(r.verdict)) +
             "</td><td>" + Escaped(row->note) + "</td></tr>\n";
    }
    // The spans must add up to the heading: two columns for surname and file, one per item, one
    // for the right answers, two for verdict and note.
    out += "<tr class=\"sum\"><td colspan=\"2\">right per item</td>";
    for (int p = 0; p < t.items; ++p) out += "<td class=\"num\">" + std::to_string(t.right_per_item[p]) + "</td>";
    out += "<td class=\"num\">" + std::to_string(t.right) + "</td><td colspan=\"2\"></td></tr>\n</tbody>\n</table>\n";
    out += "<h3>Right answers per item</h3>\n" + BarChart(t) + "</section>\n";
  }
  std::string notes;
  for (const Row& row : rows) {
    // Files that are no report have no place in the edition tables, so this list is where they
    // appear; the notes of the reports are repeated here, so that the teacher finds everything to
    // look at together.
    if (!row.is_report) notes += "<li>" + Escaped(Shown(row.file)) + ": " + Escaped(row.Problem()) + "</li>\n";
    else if (!row.note.empty()) notes += "<li>" + Escaped(Shown(row.file)) + ": " + Escaped(row.note) + "</li>\n";
  }
  if (!notes.empty()) out += "<section>\n<h2>Notes</h2>\n<ul>\n" + notes + "</ul>\n</section>\n";
  // The totals, a line each.
  const std::string total = TotalLines(rows);
  // Starts at 1 to skip the line end that opens the totals. Each line ends in one, so find always
  // succeeds and the loop stops right after the last.
  for (std::size_t start = 1, end; start < total.size(); start = end + 1) {
    end = total.find('\n', start);
    out += "<p class=\"total\">" + Escaped(total.substr(start, end - start)) + "</p>\n";
  }
  return out + "</body>\n</html>\n";
}

}  // namespace

FileText ReadFile(const std::string& name) {
  FileText file;
  std::string_view kind;
  const os::OpenResult opened = os::OpenRegularFile(name.c_str(), &kind);
  if (opened.fd < 0) {
    file.error = kind.empty() ? os::ErrorText(opened.error) : std::string(kind) + ", which is no file to read";
    return file;
  }
  // One byte more than the largest report, so a file over the limit comes back with kMaxBytes + 1
  // bytes and cannot pass for one that just fits. The rest of it is not read.
  char buffer[ReportReading::kMaxBytes + 1];
  std::size_t got = 0;
  int error = 0;
  // A read may give less than asked for, so reading goes on until the end of the file, an error or
  // a full buffer.
  while (got < sizeof buffer) {
    const os::IoResult part = os::ReadSome(opened.fd, buffer + got, sizeof buffer - got);
    if (part.error != 0) error = part.error;
    if (part.error != 0 || part.bytes == 0) break;
    got += part.bytes;
  }
  // The file is closed on every path after the open. An error of the read comes first in the
  // message, and one of the close counts only when there was none.
  if (const int closed = os::Close(opened.fd); closed != 0 && error == 0) error = closed;
  if (error != 0) {
    file.error = os::ErrorText(error);
    return file;
  }
  // The bytes are handed over only after reading and closing both succeeded, so a caller never
  // gets half a file with `read` set.
  file.bytes.assign(buffer, got);
  file.read = true;
  return file;
}

// Makes a name fit for one line of output while leaving valid UTF-8 as it is. A stray byte becomes
// its code, so FF shows as \xFF and the user can still tell such names apart.
std::string Shown(std::string_view name) {
  std::string text;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t size = SequenceAt(name, i);
    if (size == 0) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(name[i]));
      text += hex;
      ++i;
      continue;
    }
    const auto c = static_cast<unsigned char>(name[i]);
    // A line end or an escape character in a name could break the table or steer the terminal, so
    // ASCII control characters become '?'.
    if (size == 1 && (c < 0x20 || c == 0x7F)) text += '?';
    else text.append(name.substr(i, size));
    i += size;
  }
  return text;
}

// Used for surnames and screen text, which are bytes of code page 866: 0x88 becomes D0 98, the
// letter "И". Control bytes, tabs among them, become '?', so the result stays on one line.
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

std::string_view VerdictText(Verdict verdict) {
  switch (verdict) {
    case Verdict::kDoneFully:
      return "done";
    case Verdict::kDonePartly:
      return "partly done";
    case Verdict::kNotDone:
      return "not done";
  }
  // Reached only with a value outside the enum; the switch has no default, so a compiler can warn
  // when a new verdict is not handled.
  return {};
}

std::string CsvField(std::string_view text) {
  std::string field = "\"";
  // A spreadsheet takes a cell that begins with one of these characters for a formula, even inside
  // quotes. The apostrophe makes it text: =1+1 is written as "'=1+1".
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) field += '\'';
  for (const char c : text) {
    // A quote inside a field is doubled, as CSV requires: a"b becomes "a""b". Commas and line ends
    // need nothing more, since the field is always quoted.
    if (c == '"') field += '"';
    field += c;
  }
  return field + '"';
}

// `status` is only ever raised to 1, never cleared, so the caller must set it to 0 first. The rows
// keep the order of the command line, which the table and the CSV show unchanged.
std::string Listing(const std::vector<std::string>& files, Form form, int& status) {
  std::vector<Row> rows;
  for (const std::string& name : files) {
    rows.push_back(ReadRow(name));
    if (!rows.back().is_report) status = 1;
  }
  AddNotes(rows);
  switch (form) {
    case Form::kTable:
      return Table(rows);
    case Form::kItems:
      return ItemsTable(rows);
    case Form::kCsv:
      return Csv(rows, false);
    case Form::kCsvItems:
      return Csv(rows, true);
    case Form::kHtml:
      return Html(rows);
  }
  return {};
}

}  // namespace lab::report_tool
