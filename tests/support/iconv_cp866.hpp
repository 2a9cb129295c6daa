// Texts between UTF-8 and code page 866 by the C library's converter: expected
// texts of the tests stay readable, and do not come from the encoder they test.
#pragma once

#include <iconv.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace lab::testing {

// `text` converted, or nothing where the converter refuses it.
inline std::optional<std::string> Convert(const char* to, const char* from, const std::string& text) {
  const iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) std::abort();
  std::string out(3 * text.size(), '\0');
  char* in_p = const_cast<char*>(text.data());
  char* out_p = out.data();
  std::size_t in_left = text.size(), out_left = out.size();
  const bool done = iconv(cd, &in_p, &in_left, &out_p, &out_left) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (!done) return std::nullopt;
  out.resize(out.size() - out_left);
  return out;
}

inline std::string Cp866(const std::string& utf8) {
  const std::optional<std::string> out = Convert("CP866", "UTF-8", utf8);
  if (!out) std::abort();
  return *out;
}

inline std::string Utf8(const std::string& cp866) {
  const std::optional<std::string> out = Convert("UTF-8", "CP866", cp866);
  if (!out) std::abort();
  return *out;
}

}  // namespace lab::testing
