/*
 * Converts between code page 437 bytes and UTF-8, one character at a time. decode is the strict
 * UTF-8 reader behind both IsUtf8 and Utf8ToCp437: each moves on by the length it returns and
 * fails when that is 0.
 */
#include "cli/cp437_text.h"

#include <cstdint>

#include "platform/cp437.h"

namespace torvik::cli {

namespace {

// Decodes one UTF-8 character at text[at]; its length, or 0 when it is malformed
// (overlong forms, surrogates and code points above U+10FFFF included).
std::size_t decode(std::string_view text, std::size_t at, char32_t& codePoint) {
  const auto b0 = static_cast<std::uint8_t>(text[at]);
  std::size_t length;
  char32_t c;
  if (b0 < 0x80) {
    codePoint = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    length = 2;
    c = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3;
    c = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4;
    c = b0 & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<std::uint8_t>(text[at + i]);
    if ((b & 0xC0) != 0x80) return 0;
    // For C3 A9, c starts as 3 and becomes 3 << 6 | 0x29 = 0xE9, with length 2.
    c = (c << 6) | (b & 0x3F);
  }
  // Indexed by length: C0 80 decodes to 0, below the 0x80 that two bytes need, and is refused.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  codePoint = c;
  return length;
}

}  // namespace

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char b : bytes) {
    if (b >= ' ' && b < 0x7F)
      out += b;
    else
      out += platform::cp437ToUtf8(static_cast<std::uint8_t>(b));
  }
  return out;
}

bool IsUtf8(std::string_view text) {
  char32_t c;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t n = decode(text, at, c);
    if (n == 0) return false;
    at += n;
  }
  return true;
}

bool Utf8ToCp437(std::string_view text, std::string& bytes, std::size_t& badAt) {
  bytes.clear();
  char32_t c;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t n = decode(text, at, c);
    // decode leaves c alone when it returns 0, so a lookup then would use a stale or unset value.
    const int b = n == 0 ? -1 : platform::unicodeToCp437(c);
    if (b < 0) {
      badAt = at;
      return false;
    }
    bytes += static_cast<char>(b);
    at += n;
  }
  return true;
}

}  // namespace torvik::cli
