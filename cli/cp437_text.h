// Texts between the SL files' code page 437 and the UTF-8 of a command line, a pipe or a
// spreadsheet's CSV. Pure.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace torvik::cli {

// Every byte as its CP437 glyph in UTF-8 (a NUL as a blank; never a control code).
std::string Cp437ToUtf8(std::string_view bytes);

// True when the bytes are well-formed UTF-8.
bool IsUtf8(std::string_view text);

// UTF-8 to CP437. False when the text is no UTF-8 or holds a character that code page
// 437 lacks; badAt receives the byte offset of the first such character.
bool Utf8ToCp437(std::string_view text, std::string& bytes, std::size_t& badAt);

}  // namespace torvik::cli
