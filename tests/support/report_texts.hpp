// The texts of the results report and the prompt, as the tests expect them:
// readable UTF-8 here, code page 866 bytes when used. In the item lines and the
// summary every capital with a Latin twin is the Latin letter, as the report
// has it; the header lines on the course and the language have a Latin p.
#pragma once

#include <string>
#include <vector>

#include "iconv_cp866.hpp"

namespace lab::testing::report {

// Lines of code page 866 bytes, each ended by CR LF.
inline std::string Text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

inline std::string Prompt() {
  return Text({std::string(38, '-'), Cp866(" укажите, пожалуйста, свою фамилию    "), std::string(38, '-')});
}

// `surname` is in code page 866 already.
inline std::vector<std::string> Header(const std::string& surname) {
  const std::string equals53 = std::string(6, ' ') + std::string(44, '=') + std::string(3, ' ');
  const std::string equals54 = std::string(6, ' ') + std::string(44, '=') + std::string(4, ' ');
  return {equals53,
          Cp866("                Р Е З У Л Ь Т А Т Ы                    "),
          Cp866("       выполнения лаб. pаботы по пpогpамиpованию      "),
          Cp866("            на алгоpитмическом языке PASCAL           "),
          equals54,
          Cp866("            студ.  ") + surname,
          equals54};
}

inline std::string Number(int n, int width) {
  std::string text = std::to_string(n);
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

inline std::string Right(int p) {
  return Cp866("       ЗHAЧEHИE X ПO ПУHKTУ ") + Number(p, 2) + Cp866(" PACCЧИTAHO BEPHO");
}

// Edition 2 begins the line with an asterisk, edition 1 with a blank.
inline std::string Wrong(int p, bool asterisk) {
  // Appended to a string on the left: GCC 12 at -O3 sees a false overlap in
  // "text" + std::string&&, which inserts at offset 0 (-Wrestrict).
  return std::string(asterisk ? "*" : " ") + Cp866("      O Ш И Б K A   B PACЧETE ЗHAЧEHИЯ X ПO ПУHKTУ N") + Number(p, 2);
}

inline std::vector<std::string> AllRight() {
  return {std::string(49, ' '), std::string(54, '-'), Cp866("  значения X ПO BCEM ПУHKTAM ЗAДAHИЯ рассчитаны верно"),
          Cp866("       ЗAДAHИE BЫПOЛHEHO ПOЛHOCTЬЮ"), std::string(54, '-')};
}

inline std::vector<std::string> SomeRight(int judged, int right) {
  return {std::string(49, ' '), std::string(54, '-'),
          Cp866("   ЗAДAHИE BЫПOЛHEHO HE ПOЛHOCTЬЮ, ИЗ") + Number(judged, 3) + Cp866(" ПУHKTOB"),
          Cp866("       ПPABИЛЬHO PEШEHЫ ") + Number(right, 3), std::string(2, ' ') + std::string(52, '-')};
}

// The five lines of the file in edition 2 (edition 1 leaves out the last, the
// screen shows the middle three).
inline std::vector<std::string> NoneRight() {
  return {std::string(50, ' '), std::string(3, ' ') + std::string(47, '-'), Cp866("       З A Д A H И E   H E   B Ы П O Л H E H O."),
          std::string(2, ' ') + std::string(48, '-'), std::string(50, ' ')};
}

inline std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// lab_b's report: variant 1 with items 1 to 7 right and item 8 wrong.
inline std::string LabB(const std::string& surname) {
  std::vector<std::string> lines = Header(surname);
  for (int p = 1; p <= 7; ++p) lines.push_back(Right(p));
  lines.push_back(Wrong(8, true));
  return Text(Join(lines, SomeRight(8, 7)));
}

}  // namespace lab::testing::report
