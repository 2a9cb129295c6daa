// The reading of a results report: whether a file's bytes are a report as
// CheckResults writes it, and what it says. A report holds only the surname and
// right or wrong per item, so an edited report that stays consistent reads as
// a genuine one: only a fresh run of the program can tell them apart.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace lab {

// The summary's three cases.
enum class Verdict { kDoneFully, kDonePartly, kNotDone };

struct ReportReading {
  static constexpr std::size_t kMaxItems = 14;
  static constexpr std::size_t kMaxSurname = 20;
  // Longer than any report: 26 lines of at most 58 characters and CR LF.
  static constexpr std::size_t kMaxBytes = 2048;

  bool is_report = false;
  // When the bytes are no report: why, and the line at fault (from 1; 0 for
  // the file as a whole).
  std::string_view reason;
  int line = 0;

  // The surname's code page 866 bytes.
  std::array<char, kMaxSurname> surname_bytes{};
  std::size_t surname_size = 0;
  int judged = 0;
  int right = 0;
  std::array<bool, kMaxItems> item_right{};
  Verdict verdict = Verdict::kDoneFully;
  // 1 or 2; 0 where the report does not tell (all items right).
  int edition = 0;

  std::string_view Surname() const { return {surname_bytes.data(), surname_size}; }
};

ReportReading ReadReport(std::string_view bytes);

}  // namespace lab
