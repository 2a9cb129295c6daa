/*
 * Decides whether a run of bytes is a results report and, if so, recovers the surname, the outcome
 * of each item, the edition and the verdict. The bytes are split into lines, then matched in order
 * against the header, the surname line and the numbered item lines. The counts gathered from the
 * items are used to build the one summary that fits them, and the remaining lines must equal it
 * exactly. The first mismatch ends the reading with a reason and a line number.
 */
#include <lab48/report_reading.hpp>

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include <lab48/text_form.hpp>
#include <lab48/text_io.hpp>

#include "report_lines.hpp"

namespace lab {

namespace {

using namespace report_lines;

// Seven lines up to the rule below the surname, the item lines, and at most five lines of summary.
constexpr std::size_t kMaxLines = 7 + ReportReading::kMaxItems + 5;

ReportReading NoReport(std::string_view reason, int line) {
  ReportReading reading;
  reading.reason = reason;
  reading.line = line;
  return reading;
}

// The summary CheckResults writes for these counts, as it writes it.
struct Summary {
  // Five is the longest summary. Add does not check the bound, so a branch of ExpectedSummary that
  // writes more needs a larger array.
  std::array<LineText, 5> lines;
  std::size_t count = 0;
  void Add(std::string_view text) { lines[count++] << text; }
};

Summary ExpectedSummary(int judged, int right, int edition) {
  Summary s;
  // Tested first, so a report with no items (0 of 0) counts as all right and not as not done.
  if (right == judged) {
    for (auto text : {kBlanks49, kHyphens54, kAllRight.View(), kDoneFully.View(), kHyphens54}) s.Add(text);
  } else if (right > 0) {
    s.Add(kBlanks49);
    s.Add(kHyphens54);
    // The counts are padded to three columns, so 8 is written as two blanks and the digit.
    s.lines[s.count++] << kPartlyHead << IntegerText(static_cast<std::int16_t>(judged), 3) << kPartlyTail;
    s.lines[s.count++] << kRightCount << IntegerText(static_cast<std::int16_t>(right), 3);
    s.Add(kIndentedHyphens52);
  } else {
    for (auto text : {kBlanks50, kIndentedHyphens47, kNotDone.View(), kIndentedHyphens48}) s.Add(text);
    // Here at least one item was judged and all were wrong, so the item lines have already told
    // the edition.
    if (edition == 2) s.Add(kBlanks50);
  }
  return s;
}

}  // namespace

ReportReading ReadReport(std::string_view bytes) {
  if (bytes.empty()) return NoReport("an empty file", 0);
  if (bytes.size() > ReportReading::kMaxBytes) return NoReport("longer than any report", 0);

  // Every line ends in CR LF, the last one too, and holds neither CR nor LF.
  std::array<std::string_view, kMaxLines> lines{};
  std::size_t count = 0;
  for (std::size_t start = 0; start < bytes.size();) {
    const int number = static_cast<int>(count) + 1;
    // Checked before the line is stored, which keeps count within the array.
    if (count == kMaxLines) return NoReport("more lines than a report has", number);
    const std::size_t end = bytes.find_first_of("\r\n", start);
    // Catches a lone LF, a CR without its LF, and a CR as the very last byte, where fewer than two
    // bytes are left to compare.
    if (end == std::string_view::npos || bytes.compare(end, 2, "\r\n") != 0) {
      return NoReport("a line that does not end in CR LF", number);
    }
    lines[count++] = bytes.substr(start, end - start);
    // After the final CR LF start equals the size, so no empty extra line is counted.
    start = end + 2;
  }

  constexpr std::array<std::string_view, 5> kHeader = {kEquals53, kTitle.View(), kCourse.View(), kLanguage.View(),
                                                       kEquals54};
  for (std::size_t i = 0; i < kHeader.size(); ++i) {
    if (i >= count || lines[i] != kHeader[i]) return NoReport("not the report's header", static_cast<int>(i) + 1);
  }
  // The count covers the next check as well, which reads lines[6].
  if (count < 7 || !lines[5].starts_with(kStudent.View())) return NoReport("not the line of the surname", 6);
  if (lines[6] != kEquals54) return NoReport("not the report's header", 7);

  ReportReading reading;
  const std::string_view surname = lines[5].substr(kStudent.View().size());
  if (surname.size() > ReportReading::kMaxSurname) return NoReport("a surname longer than 20 characters", 6);
  if (surname.find('\x1A') != std::string_view::npos) return NoReport("a Ctrl-Z in the surname, where typing ends", 6);
  // The surname is copied out of the caller's bytes; the length check above bounds the copy.
  surname.copy(reading.surname_bytes.data(), surname.size());
  reading.surname_size = surname.size();

  // The item lines, numbered from 1; a wrong one tells the edition.
  std::size_t at = 7;
  for (; at < count && reading.judged < static_cast<int>(ReportReading::kMaxItems); ++at) {
    const auto item = static_cast<std::int16_t>(reading.judged + 1);
    LineText right, wrong1, wrong2;
    // The item number is part of the text compared, so a skipped or repeated item matches none of
    // the three.
    right << kRightHead << IntegerText(item, 2) << kRightTail;
    wrong1 << kWrongLine1 << IntegerText(item, 2);
    wrong2 << kWrongLine2 << IntegerText(item, 2);
    const int edition = lines[at] == wrong1.View() ? 1 : lines[at] == wrong2.View() ? 2 : 0;
    // Not yet an error: the summary may start here, and the comparison below decides.
    if (lines[at] != right.View() && edition == 0) break;
    if (edition != 0 && reading.edition != 0 && edition != reading.edition) {
      return NoReport("a wrong-answer line of the other edition", static_cast<int>(at) + 1);
    }
    if (edition != 0) reading.edition = edition;
    reading.item_right[static_cast<std::size_t>(reading.judged)] = edition == 0;
    ++reading.judged;
    if (edition == 0) ++reading.right;
  }
  // The edition is known only from a wrong-answer line, so an empty surname passes when no item is
  // wrong.
  if (reading.edition == 2 && surname.empty()) return NoReport("an empty surname, which edition 2 writes as Zorb", 6);

  const Summary expected = ExpectedSummary(reading.judged, reading.right, reading.edition);
  for (std::size_t i = 0; i < expected.count; ++i) {
    const int number = static_cast<int>(at + i) + 1;
    if (at + i >= count) return NoReport("the summary is missing or cut short", number);
    if (lines[at + i] != expected.lines[i].View()) {
      // Once the first summary line has matched, a later difference means that the counts or the
      // outcome disagree with the items.
      if (i > 0) return NoReport("a summary that does not agree with the item lines", number);
      return NoReport(reading.judged < static_cast<int>(ReportReading::kMaxItems)
                          ? "neither the next item line nor the summary that agrees with the item lines"
                          : "not the summary that agrees with the item lines",
                      number);
    }
  }
  if (at + expected.count < count) return NoReport("lines after the summary",
                                                   static_cast<int>(at + expected.count) + 1);

  // The same order of cases as in ExpectedSummary, so the verdict agrees with the summary just
  // matched.
  reading.verdict = reading.right == reading.judged ? Verdict::kDoneFully
                    : reading.right > 0             ? Verdict::kDonePartly
                                                    : Verdict::kNotDone;
  reading.is_report = true;
  return reading;
}

}  // namespace lab
