// Code page 437 <-> Unicode.
#pragma once

#include <cstdint>
#include <string>

namespace torvik::platform {

// The glyph of a CP437 byte. 0x00 shows as a blank; 0x01-0x1F and 0x7F as their
// graphic glyphs, never as control codes.
char32_t cp437ToUnicode(std::uint8_t byte);
// The glyph as UTF-8.
const std::string& cp437ToUtf8(std::uint8_t byte);
// The CP437 byte for a code point, or -1 when the page has no such character.
int unicodeToCp437(char32_t codePoint);
// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace torvik::platform
