// The texts of the results report and the prompt, as the tests expect them,
// from their one source, report_texts.txt: code page 866 bytes.
#pragma once

#include <cstdlib>
#include <fstream>
#include <map>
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

// The lines of one section of report_texts.txt (LAB_REPORT_TEXTS) in code page
// 866, each field filled in from `fields`: {name} as it is, {name:width}
// right-aligned in `width` places.
inline std::vector<std::string> Section(const std::string& name, const std::map<std::string,
                                        std::string>& fields = {}) {
  std::ifstream file(LAB_REPORT_TEXTS);
  if (!file) std::abort();
  std::vector<std::string> lines;
  bool inside = false;
  for (std::string line; std::getline(file, line);) {
    if (line.starts_with('[')) {
      inside = line == "[" + name + "]";
    } else if (inside && line.size() >= 2 && line.front() == '|' && line.back() == '|') {
      std::string text = Cp866(line.substr(1, line.size() - 2));
      for (std::size_t open; (open = text.find('{')) != std::string::npos;) {
        const std::size_t close = text.find('}', open);
        std::string field = text.substr(open + 1, close - open - 1);
        std::size_t width = 0;
        if (const std::size_t colon = field.find(':'); colon != std::string::npos) {
          width = std::stoul(field.substr(colon + 1));
          field.resize(colon);
        }
        const auto found = fields.find(field);
        if (found == fields.end()) std::abort();
        const std::string& value = found->second;
        text.replace(open, close - open + 1, std::string(width > value.size() ? width - value.size() : 0, ' ') + value);
      }
      lines.push_back(text);
    }
  }
  if (lines.empty()) std::abort();
  return lines;
}

inline std::string Prompt() { return Text(Section("prompt")); }

// `surname` is in code page 866 already.
inline std::vector<std::string> Header(const std::string& surname) { return Section("header", {{"surname", surname}}); }

inline std::string Right(int p) { return Section("right", {{"item", std::to_string(p)}})[0]; }

// Edition 2 begins the line with an asterisk, edition 1 with a blank.
inline std::string Wrong(int p, bool asterisk) {
  return Section("wrong", {{"mark", asterisk ? "*" : " "}, {"item", std::to_string(p)}})[0];
}

inline std::vector<std::string> AllRight() { return Section("all right"); }

inline std::vector<std::string> SomeRight(int judged, int right) {
  return Section("some right", {{"judged", std::to_string(judged)}, {"right", std::to_string(right)}});
}

// The five lines of the file in edition 2 (edition 1 leaves out the last, the
// screen shows the middle three).
inline std::vector<std::string> NoneRight() { return Section("none right"); }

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
