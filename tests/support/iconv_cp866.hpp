// UTF-8 text as code page 866 bytes, by the C library's converter: expected
// texts of the tests stay readable, and do not come from the encoder they test.
#pragma once

#include <iconv.h>

#include <cstdlib>
#include <string>

namespace lab::testing {

inline std::string Cp866(const std::string& utf8) {
  const iconv_t cd = iconv_open("CP866", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) std::abort();
  std::string out(utf8.size(), '\0');
  char* in_p = const_cast<char*>(utf8.data());
  char* out_p = out.data();
  std::size_t in_left = utf8.size(), out_left = out.size();
  if (iconv(cd, &in_p, &in_left, &out_p, &out_left) == static_cast<std::size_t>(-1)) std::abort();
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

}  // namespace lab::testing
