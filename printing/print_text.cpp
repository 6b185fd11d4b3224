/*
 * Turns UTF-8 text into single CP437 bytes and builds fixed-width lines by writing values over a
 * row of blanks, which leaves the line's length unchanged.
 */
#include "printing/print_text.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/cp437.h"

namespace torvik::printing {

std::string Cp437(const char* utf8) {
  std::string out;
  for (const char* p = utf8; *p != '\0';) {
    const auto b = static_cast<unsigned char>(*p);
    const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    ++p;
    for (int k = 0; k < extra; ++k, ++p) {
      // A terminator inside a sequence stops here; without this test p would run past the end of
      // the text.
      if (*p == '\0') throw std::logic_error("printed text: broken UTF-8");
      c = (c << 6) | (static_cast<unsigned char>(*p) & 0x3F);
    }
    const int byte = platform::unicodeToCp437(c);
    if (byte < 0) throw std::logic_error("printed text: a character code page 437 lacks");
    out += static_cast<char>(byte);
  }
  return out;
}

std::string BlankLine() { return std::string(kLineWidth, ' '); }

// A column below 1 cuts off the start of the text instead of shifting it: "ABCD" at column -1
// skips two characters and writes "CD" from column 1. What would pass lastColumn or the line's own
// end is dropped.
void PutAt(std::string& line, int column, std::string_view text, int lastColumn) {
  const int last = std::min<int>(lastColumn, static_cast<int>(line.size()));
  int skip = column < 1 ? 1 - column : 0;
  const int from = column + skip;
  const int n = std::min<int>(static_cast<int>(text.size()) - skip, last - from + 1);
  if (n > 0) std::memcpy(line.data() + (from - 1), text.data() + skip, static_cast<std::size_t>(n));
}

std::string_view Trimmed(std::string_view field) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\0'; };
  while (!field.empty() && blank(field.front())) field.remove_prefix(1);
  while (!field.empty() && blank(field.back())) field.remove_suffix(1);
  return field;
}

std::string SignSpace(long n) { return (n < 0 ? "" : " ") + std::to_string(n); }

}  // namespace torvik::printing
