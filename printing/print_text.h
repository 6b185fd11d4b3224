// Building printed lines: 96 columns of CP437 text, values written at fixed columns.
#pragma once

#include <string>
#include <string_view>

#include "slfile/item_table.h"

namespace torvik::printing {

constexpr int kLineWidth = 96;

// The CP437 bytes of a text written in UTF-8 (the quoted lines of the printouts).
std::string Cp437(const char* utf8);
// A line of 96 blanks.
std::string BlankLine();
// Writes text into the line from a 1-based column, never past lastColumn.
void PutAt(std::string& line, int column, std::string_view text, int lastColumn = kLineWidth);
// A stored field's bytes without the blanks, TABs and NULs at either end.
std::string_view Trimmed(std::string_view field);
// The same for a field of a record; valid while the record is.
inline std::string_view TrimmedField(const slfile::Record& record, slfile::Field field) {
  return Trimmed({reinterpret_cast<const char*>(record.data()) + field.offset,
                  static_cast<std::size_t>(field.width)});
}
// A whole number in sign-space form: " 7", "-7".
std::string SignSpace(long n);

}  // namespace torvik::printing
