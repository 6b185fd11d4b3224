/*
 * Turns five screen layouts, written as UTF-8 text, into character and attribute cells and paints
 * them on request. The first StoredScreen call makes images() build all five: buildImage decodes
 * each line, maps its glyphs to code page 437, checks the declared size and gives each cell its
 * attribute. Later calls reuse those cells and print each row in runs of equal attribute. An image
 * is found by its StoredImage number, so the order of kImageTexts must follow those numbers.
 */
#include "console/stored_screen.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/cp437.h"
#include "platform/services.h"

namespace torvik::console {

namespace {

// The images as they look on the screen, one quoted line per row. The arrows are the
// glyphs of codes 17, 24, 25, 26 and 27.
const char* const kItemInformation[] = {
    " ╔═══════════════════════════════╗ ",
    " ║       ITEM INFORMATION        ║ ",
    " ╟───────────────────────────────╢ ",
    " ║ ITEM>                         ║ ",
    " ║ NSN >                         ║ ",
    " ║ NOM >                         ║ ",
    " ║ PART>                         ║ ",
    " ║ QTY >                         ║ ",
    " ║ UOI >                         ║ ",
    " ║ REM >                         ║ ",
    " ║    RECORD NUMBER:             ║ ",
    " ╠═══════════════════════════════╣ ",
    " ║      SL/KIT INFORMATION       ║ ",
    " ╟───────────────────────────────╢ ",
    " ║ TITL>                         ║ ",
    " ║ NUMB>                         ║ ",
    " ║ DATE>                         ║ ",
    " ║ TAM#>                         ║ ",
    " ║ ID# >                         ║ ",
    " ║ NSN >                         ║ ",
    " ╚═══════════════════════════════╝ ",
};

// The item editor overprints parts of this image at fixed screen positions (the Tab and Esc
// lines), so moving those lines means changing drawQuickKeys too.
const char* const kQuickKeys[] = {
    "┌─────Quick Keys─────┐",
    "│^I =Insert    <Ins> │",
    "│^J =Next Item       │",
    "│   First Field<Home>│",
    "│^U =Next Item <PgUp>│",
    "│^M =Prev Item <PgDn>│",
    "│^O =Field Up    <↑> │",
    "│^L =Field Down  <↓> │",
    "│^H =Backspace   <←> │",
    "├────────────────────┤",
    "│<F3> =Save File     │",
    "│<F7> =AutoNumber    │",
    "│<Tab>=Edit SL Title │",
    "│       Information  │",
    "│<Esc>=Back To List  │",
    "└────────────────────┘",
};

// The blank margin belongs to the image: it is painted as well and clears the full 24 by 25 cells.
// The frame itself covers rows 7 to 16 and columns 2 to 23, and storedAttr repeats these bounds to
// colour it.
const char* const kHelpBox[] = {
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    " ┌──────Help Box──────┐ ",
    " │<N> =Find Next Match│ ",
    " │                    │ ",
    " │<S> =Search For     │ ",
    " │     Something Else │ ",
    " │                    │ ",
    " │<E> =Edit File      │ ",
    " │                    │ ",
    " │<Esc>=Main Menu     │ ",
    " └────────────────────┘ ",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
};

// Rows 3 to 15 are the item lines. buildImage addresses some of their cells by row and column, so
// shifting a divider here makes its blank check throw.
const char* const kItemListFrame[] = {
    "                    Inventory Information                     Additional Info   ",
    "╔Itm#╤═════NSN═════╤═══════NOMENCLATURE═══════╤QTY╤UI╤REMARK╦═PART NUMBER═╤REC#╗",
    "║    │             │                          │   │  │      ║             │    ║",
    "║    │             │                          │   │  │      ║             │    ║",
    "║    │             │                          │   │  │      ║             │    ║",
    "║    │             │                          │   │  │      ║             │    ║",
    "║    │             │                          │   │  │      ║             │    ║",
    "║    │             │                          │   │  │      ║             │    ║",
    "║    │             │                          │   │  │      ║             │    ║",
    "║    │             │                          │   │  │      ║             │    ║",
    "║    │             │                          │   │  │      ║             │    ║",
    "║    │             │                          │   │  │      ║             │    ║",
    "║    │             │                          │   │  │      ║             │    ║",
    "║    │             │                          │   │  │      ║             │    ║",
    "║    │             │                          │   │  │      ║             │    ║",
    "╟────┴─────────────┴──────────────────────────┴───┴──┴──────╫─────────────┴────╢",
    "║Title >                              TAM#>                 ║      TORVIK      ║",
    "║Number>                              ID# >                 ║       V1.0       ║",
    "║Date  >                              NSN >                 ║       1995       ║",
    "╠═══════════════════════════════════════════════════════════╬══════════════════╣",
    "║ <◄─┘>=Edit Item   <F3>=Save File     <F6>=Add NOTE Line   ║    SCROLLING     ║",
    "║ <Esc>=Main Menu   <F4>=Insert Item   <F7>=Autonumbering   ║ <PgUp><PgDn><↑↓> ║",
    "║  <F2>=Next File   <F5>=Delete Item                        ║   <End><Home>    ║",
    "╚═══════════════════════════════════════════════════════════╩══════════════════╝",
};

// Placed at row 3, column 2, the 78 by 21 cells reach column 79 and row 23.
const char* const kPrinterCodes[] = {
    "╔══════════════════╦═════════════════════════════════════════════════════════╗",
    "║  PRINTER CODES   ║                                                         ║",
    "╟──────────────────╢            PRINTER NAME: [                         ]    ║",
    "║This program uses ║                                                         ║",
    "║the printer escape║  1. IBM Character Set:   →                         ]    ║",
    "║codes listed to   ║     (Allows your printer to print box characters.)      ║",
    "║the right. These  ║                                                         ║",
    "║codes can be ob-  ║  2. Pica Pitch (10cpi):  →                         ]    ║",
    "║tained from your  ║                                                         ║",
    "║printer's user    ║  3. Elite Pitch (12cpi): →                         ]    ║",
    "║manual.The default║                                                         ║",
    "║codes are for a   ║  4. 6 Lines Per Inch:    →                         ]    ║",
    "║Line and a Lazer  ║                                                         ║",
    "║printer. The above║  5. Initialize Printer:  →                         ]    ║",
    "║codes are kept in ║                                                         ║",
    "║the program direc-║   * * *  ESCAPE Code (→) is Automatically Added * * *   ║",
    "║tory in a file    ╠═════════════════════════════════════════════════════════╣",
    "║called: TORVIK.PRN║ <PgUp>=Next Printer           <F10>=Add a Printer       ║",
    "║                  ║ <PgDn>=Previous Printer       <Esc>=Done/Main Menu      ║",
    "║                  ║  <↓↑> =Next/Previous Field                              ║",
    "╚══════════════════╩═════════════════════════════════════════════════════════╝",
};


// Row and column are the stored screen position of the top-left cell, counted from 1. Width and
// height are stated by hand, while lineCount comes from the array, so that buildImage can compare
// the two.
struct ImageText {
  int row, column, width, height;
  const char* const* lines;
  int lineCount;
};

// N is deduced from the array argument, so a line added to or dropped from an image shows up as a
// height mismatch instead of a read past the end.
template <int N>
constexpr ImageText imageText(int row, int column, int width, int height,
                              const char* const (&lines)[N]) {
  return {row, column, width, height, lines, N};
}

// Entry 0 is image number 1; a new image has to be added at the same place here and in
// StoredImage, and the limit of 5 in images() and StoredScreen raised.
constexpr ImageText kImageTexts[] = {
    imageText(3, 24, 35, 21, kItemInformation),
    imageText(7, 58, 22, 16, kQuickKeys),
    imageText(1, 57, 24, 25, kHelpBox),
    imageText(1, 1, 80, 24, kItemListFrame),
    imageText(3, 2, 78, 21, kPrinterCodes),
};

// An image ready to paint. chars and attrs run in parallel, one entry per cell, and share the
// index that at() computes.
struct Image {
  int row = 0, column = 0, width = 0, height = 0;
  std::vector<std::uint8_t> chars;  // row by row
  std::vector<std::uint8_t> attrs;

  // With a width of 35, row 2 column 3 gives 1 * 35 + 2 = 37. The bounds are not checked, so
  // callers stay within 1 to height and 1 to width.
  std::size_t at(int r, int c) const {  // 1-based within the image
    return static_cast<std::size_t>((r - 1) * width + (c - 1));
  }
};

// Gives one code point per glyph, so that the size of the result is the width on the screen; a
// box-drawing character takes three bytes in the source but one cell.
std::vector<char32_t> decodeUtf8(const std::string& s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many bytes follow and which of its own bits count. The right arrow
    // is E2 86 92: two bytes follow, the mask 0x0F leaves 2, and adding six bits twice gives
    // 0x2192.
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    // Checked before the following bytes are read, so a sequence cut off at the end of a line
    // throws instead of running past the string.
    if (i + static_cast<std::size_t>(extra) >= s.size())
      throw std::logic_error("stored screen: broken UTF-8 in an image");
    for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// Row and column count from 1 within the image, not on the screen, so the colours stay right when
// the image is placed elsewhere.
int storedAttr(int image, int r, int c) {
  switch (image) {
    case StoredImage::HelpBox:
      return (r >= 7 && r <= 16 && c >= 2 && c <= 23) ? 0x70 : 0x17;
    case StoredImage::ItemListFrame:
      return r == 1 ? 0x1F : 0x70;
    default:
      return 0x70;
  }
}

// Takes a number from 1 to 5. A mistake in the image text throws std::logic_error naming the
// image, so it surfaces the first time any image is painted.
Image buildImage(int number) {
  const ImageText& t = kImageTexts[number - 1];
  const std::string which = "stored screen " + std::to_string(number) + ": ";
  // Must come before the loop, which runs to the stated height and indexes lines with it.
  if (t.lineCount != t.height) throw std::logic_error(which + "wrong height");
  Image img;
  img.row = t.row;
  img.column = t.column;
  img.width = t.width;
  img.height = t.height;
  for (int r = 1; r <= t.height; ++r) {
    const std::vector<char32_t> glyphs = decodeUtf8(t.lines[r - 1]);
    if (static_cast<int>(glyphs.size()) != t.width)
      throw std::logic_error(which + "row " + std::to_string(r) + " has the wrong width");
    for (int c = 1; c <= t.width; ++c) {
      const int code = platform::unicodeToCp437(glyphs[static_cast<std::size_t>(c - 1)]);
      // A negative code marks a glyph without a code page 437 equivalent; stored as a byte it
      // would turn into some unrelated character.
      if (code < 0) throw std::logic_error(which + "a glyph outside code page 437");
      img.chars.push_back(static_cast<std::uint8_t>(code));
      img.attrs.push_back(static_cast<std::uint8_t>(storedAttr(number, r, c)));
    }
  }
  if (number == StoredImage::ItemListFrame) {
    // These blanks of the frame were stored as NULs.
    for (int r : {10, 11, 13, 14}) {
      // Columns 7 to 41 take in the whole NSN cell (7 to 19) and the first 21 cells of the
      // nomenclature (21 to 41).
      for (int c = 7; c <= 41; ++c) {
        // Column 20 holds the divider between the two and has to keep its character.
        if (c == 20) continue;
        if (img.chars[img.at(r, c)] != ' ') throw std::logic_error(which + "NUL cell not blank");
        img.chars[img.at(r, c)] = 0;
      }
    }
  }
  return img;
}

// The static is filled once, on the first call. If a build throws, the static stays uninitialised
// and the next call tries again.
const std::vector<Image>& images() {
  static const std::vector<Image> all = [] {
    std::vector<Image> v;
    for (int i = 1; i <= 5; ++i) v.push_back(buildImage(i));
    return v;
  }();
  return all;
}

// Bits 4 to 6 are the background. A white one stays reverse video, 0x70; anything else becomes
// normal text that keeps only the bright bit, so 0x17 turns into 0x07 and 0x1F into 0x0F.
int monochromeAttr(int attr) {
  if (((attr >> 4) & 0x07) == 0x07) return 0x70;
  return 0x07 | (attr & 0x08);
}

}  // namespace

// An unknown number paints nothing. Row and column fall back to the stored position separately:
// the item editor passes 0 and 23 for the item box, which keeps row 3 but moves it one column
// left.
void StoredScreen(int image, int row, int column) {
  if (image < 1 || image > 5) return;
  const Image& img = images()[static_cast<std::size_t>(image - 1)];
  if (row == 0) row = img.row;
  if (column == 0) column = img.column;
  const bool mono = platform::console().isMonochrome();

  int cursorRow = 0, cursorColumn = 0;
  // The cursor is put back at the end, so painting an image does not disturb a caller's place on
  // the screen.
  GetCursor(cursorRow, cursorColumn);
  for (int r = 1; r <= img.height; ++r) {
    int c = 1;
    while (c <= img.width) {
      const int attr = img.attrs[img.at(r, c)];
      std::string run;
      const int start = c;
      // One PrintAt per stretch of equal attribute. Row 7 of the help box takes three calls, for
      // column 1, columns 2 to 23 and column 24; a row of the item list takes one.
      while (c <= img.width && img.attrs[img.at(r, c)] == attr)
        run += static_cast<char>(img.chars[img.at(r, c++)]);
      PrintAt(row + r - 1, column + start - 1, run, mono ? monochromeAttr(attr) : attr);
    }
  }
  SetCursor(cursorRow, cursorColumn);
}

}  // namespace torvik::console
