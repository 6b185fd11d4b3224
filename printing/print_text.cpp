#include "printing/print_text.h"

#include <algorithm>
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

void PutAt(std::string& line, int column, const std::string& text, int lastColumn) {
  const int last = std::min<int>(lastColumn, static_cast<int>(line.size()));
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int c = column + static_cast<int>(i);
    if (c < 1) continue;
    if (c > last) break;
    line[static_cast<std::size_t>(c - 1)] = text[i];
  }
}

std::string SignSpace(long n) { return (n < 0 ? "" : " ") + std::to_string(n); }

}  // namespace torvik::printing
