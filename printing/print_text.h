// Building printed lines: 96 columns of CP437 text, values written at fixed columns.
#pragma once

#include <string>

namespace torvik::printing {

constexpr int kLineWidth = 96;

// The CP437 bytes of a text written in UTF-8 (the quoted lines of the printouts).
std::string Cp437(const char* utf8);
// A line of 96 blanks.
std::string BlankLine();
// Writes text into the line from a 1-based column, never past lastColumn.
void PutAt(std::string& line, int column, const std::string& text, int lastColumn = kLineWidth);
// A whole number in sign-space form: " 7", "-7".
std::string SignSpace(long n);

}  // namespace torvik::printing
