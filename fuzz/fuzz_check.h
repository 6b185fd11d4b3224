// What the fuzz targets share: a failed check prints what failed and stops the run, so
// libFuzzer keeps the input that caused it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace torvik::fuzz {

// The bytes as C escapes, for a report that can be pasted into a test.
inline std::string escaped(const std::string& bytes) {
  std::string out;
  char hex[8];
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
      out += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

[[noreturn]] inline void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fuzz check failed: %s\n%s\n", what, detail.c_str());
  std::abort();
}

#define TORVIK_FUZZ_CHECK(condition, detail)                     \
  do {                                                           \
    if (!(condition)) ::torvik::fuzz::fail(#condition, (detail)); \
  } while (0)

}  // namespace torvik::fuzz
