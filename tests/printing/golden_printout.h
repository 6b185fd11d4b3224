// Expected printouts, read from the fixtures under tests/printing/golden/. A fixture holds
// one printed line per text line (UTF-8, code page 437 glyphs), ended by "|" when a line end
// follows it or by "~" when none does; "<ESC>" is the escape character and "<FF>" a form
// feed; lines starting with "#" are comments. The printer gets the lines as they stand; a
// file gets every line ended with CR LF and no line that holds an escape code.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/cp437.h"
#include "tests/support/test_env.h"

namespace torvik::testing {

enum class Destination { Printer, File };

inline std::string cp437FromUtf8(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += static_cast<std::size_t>(extra) + 1;
    const int byte = platform::unicodeToCp437(c);
    if (byte < 0) throw std::runtime_error("fixture: no CP437 byte for a character");
    out += static_cast<char>(byte);
  }
  return out;
}

inline std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The bytes a printout sends to the destination, from fixture `name`.
inline std::string goldenPrintout(const std::string& name, Destination destination) {
  const std::string text = readBytes(std::string(TORVIK_SOURCE_DIR) + "/tests/printing/golden/" + name);
  if (text.empty()) throw std::runtime_error("fixture missing: " + name);
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    const char ending = line.back();
    if (ending != '|' && ending != '~') throw std::runtime_error("fixture line without | or ~: " + line);
    line.pop_back();
    const bool code = line.find("<ESC>") != std::string::npos;
    line = replaceAll(replaceAll(line, "<ESC>", "\x1B"), "<FF>", "\f");
    line = cp437FromUtf8(line);
    if (destination == Destination::File) {
      if (!code) out += line + "\r\n";
    } else {
      out += line;
      if (ending == '|') out += "\r\n";
    }
  }
  return out;
}

// The same printout with other escape codes in front (the three code lines replaced).
inline std::string withCodes(const std::string& printout, const std::string& oldCodes,
                             const std::string& newCodes) {
  if (printout.compare(0, oldCodes.size(), oldCodes) != 0)
    throw std::runtime_error("printout does not start with the codes");
  return newCodes + printout.substr(oldCodes.size());
}

// Printouts are long: a mismatch is reported as where it starts, with the bytes around it.
inline ::testing::AssertionResult samePrintout(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  auto around = [&](const std::string& s) {
    const std::size_t from = at < 40 ? 0 : at - 40;
    return ::testing::PrintToString(s.substr(from, std::min<std::size_t>(s.size() - std::min(from, s.size()), 100)));
  };
  return ::testing::AssertionFailure()
         << "printouts differ at byte " << at << " of " << actual.size() << " (expected "
         << expected.size() << ")\n  actual:   " << around(actual) << "\n  expected: " << around(expected);
}

}  // namespace torvik::testing
