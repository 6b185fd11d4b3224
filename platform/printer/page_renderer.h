// A printed document's bytes -> pages of placed characters, read as a form-feed printer
// reads them. Pure: no I/O.
//
// Understood: ESC + one of the active printer's five codes, CR, LF, FF, and CP437 text.
// Every other byte (an ESC that starts no known code, a stray control, DEL) is skipped
// and counted, never guessed at; so is a character that would pass the right edge.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printer_port.h"

namespace torvik::platform {

// Horizontal and vertical positions are in 1/120 inch: a character is 12 units wide at
// 10 characters per inch and 10 units at 12, a line is 20 units high at 6 lines per inch.
constexpr int kUnitsPerInch = 120;
constexpr int kLineHeight = kUnitsPerInch / 6;

// The printable area of a page.
struct PageFormat {
  int width = 8 * kUnitsPerInch;
  int height = 11 * kUnitsPerInch;
};

// Characters side by side at one pitch, blanks included.
struct TextRun {
  int position = 0;  // left edge of the first character, from the left of the area
  int cpi = 10;
  std::string text;  // CP437 bytes
  bool operator==(const TextRun&) const = default;
};

// Runs of one line; after a CR without LF later runs print over earlier ones.
struct PrintedLine {
  std::vector<TextRun> runs;
  bool operator==(const PrintedLine&) const = default;
};

// Line i lies i lines below the top of the area, at 6 lines per inch: the only spacing a
// printer code selects here, and the one a reset printer starts with.
struct PrintedPage {
  std::vector<PrintedLine> lines;
  bool operator==(const PrintedPage&) const = default;
};

struct RenderedDocument {
  std::vector<PrintedPage> pages;
  std::size_t skippedBytes = 0;
};

// The printer starts reset: 10 characters per inch, at the top left of a fresh page.
// LF returns the carriage as well. A page is made by the first character or line feed
// on it and ends with FF, when the next line would pass the bottom, or with the
// document; a form feed on a page that holds nothing yet feeds no blank sheet.
RenderedDocument renderPages(std::string_view bytes, const PrinterCodes& codes,
                             const PageFormat& format = {});

// Width of one character at a pitch, in units.
constexpr int characterWidth(int cpi) { return kUnitsPerInch / cpi; }

}  // namespace torvik::platform
