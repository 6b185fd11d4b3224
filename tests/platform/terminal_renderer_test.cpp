/*
 * Feeds the renderer's output to a terminal emulator and compares what the emulator shows with the
 * screen that was asked for. A test draws a TextScreen, passes it to Renderer::frame, feeds the
 * bytes to an Emulator and checks glyphs, colours and cursor through the helpers at the top.
 * Renderer and emulator both carry state from frame to frame, so frames must be fed in the order
 * they were made, and a size change must reach both. Some tests also search the raw bytes, since a
 * scroll and a full repaint look the same on the emulator. The last two cover the choice of colour
 * mode.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"
#include "platform/terminal/renderer.h"
#include "tests/platform/terminal_vterm.h"

namespace torvik::platform {
namespace {

using testing::Emulator;
using testing::ShownCell;

// PC colours keep blue in bit 0 and red in bit 2, ANSI the other way round, so the two bits swap
// and green stays. PC 6 (binary 110) becomes ANSI 3 (011).
int ansi(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

// Indexed by the PC colour number, as 0xRRGGBB. Entry 6 is brown with its green halved, so it does
// not follow the pattern of its neighbours.
constexpr int kVga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                          0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                          0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

const char* modeName(ColourMode m) {
  switch (m) {
    case ColourMode::Monochrome: return "monochrome";
    case ColourMode::Colours8: return "8 colours";
    case ColourMode::Colours16: return "16 colours";
    case ColourMode::TrueColour: return "true colour";
  }
  return "?";
}

// How a PC attribute must arrive in each mode. Monochrome is checked by the table in
// its own test; here only that it stays the same for equal attributes.
std::string colourMismatch(const ShownCell& s, std::uint8_t attr, ColourMode mode) {
  // The background takes all four high bits, so bit 7 means a bright background here, not
  // blinking. 0x4F gives foreground 15 on background 4.
  const int fg = attr & 15, bg = attr >> 4;
  // Gives an empty string for a match, so the joined results are empty exactly when all parts
  // match, and otherwise name the parts that failed.
  auto want = [&](bool ok, const char* what) { return ok ? std::string() : std::string(what); };
  switch (mode) {
    case ColourMode::Colours16:
      // Bright colours are the indexes 8 to 15: 0x4F must arrive as foreground 7 + 8 = 15 on
      // background 1. Bold must stay off, since brightness is already in the index.
      return want(s.fgIndexed && s.fg == ansi(fg & 7) + (fg & 8), "fg") +
             want(s.bgIndexed && s.bg == ansi(bg & 7) + (bg & 8), "bg") + want(!s.bold, "bold");
    case ColourMode::Colours8:
      // With eight colours a bright foreground is carried by bold, and a bright background falls
      // back to its dark form: 0x4F is foreground 7 with bold on 1, and 0xCF looks the same.
      return want(s.fgIndexed && s.fg == ansi(fg & 7), "fg") +
             want(s.bgIndexed && s.bg == ansi(bg & 7), "bg") + want(s.bold == ((fg & 8) != 0), "bold");
    case ColourMode::TrueColour:
      return want(!s.fgIndexed && s.fg == kVga[fg], "fg") + want(!s.bgIndexed && s.bg == kVga[bg], "bg");
    case ColourMode::Monochrome:
      return want(s.fgDefault && s.bgDefault, "colour in monochrome");
  }
  return {};
}

// Every cell of the emulator shows the screen's glyph in the screen's colours.
::testing::AssertionResult showsScreen(const Emulator& e, const TextScreen& screen, ColourMode mode) {
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      const Cell& want = screen.cells[r][c];
      const ShownCell s = e.cell(r, c);
      // The glyph goes first, so a cell that is wrong in both ways is reported by its glyph; the
      // scan ends at the first bad cell.
      if (s.ch != cp437ToUnicode(want.ch))
        return ::testing::AssertionFailure() << "glyph at row " << r << " col " << c << ": byte "
                                             << int(want.ch) << " shows U+" << std::hex << int(s.ch);
      std::string bad = colourMismatch(s, want.attr, mode);
      if (!bad.empty())
        return ::testing::AssertionFailure() << bad << " wrong at row " << r << " col " << c
                                             << " attr " << std::hex << int(want.attr);
    }
  }
  return ::testing::AssertionSuccess();
}

// The same cells in two emulators (glyph, colours, bold, underline, reverse).
::testing::AssertionResult sameCells(const Emulator& a, const Emulator& b) {
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c) {
      ShownCell x = a.cell(r, c), y = b.cell(r, c);
      if (x.ch != y.ch || x.fg != y.fg || x.bg != y.bg || x.fgIndexed != y.fgIndexed ||
          x.bold != y.bold || x.underline != y.underline || x.reverse != y.reverse)
        return ::testing::AssertionFailure() << "differ at row " << r << " col " << c;
    }
  return ::testing::AssertionSuccess();
}

// No byte of a frame is a control code except ESC opening a complete CSI sequence.
::testing::AssertionResult onlyControlSequences(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Unsigned, because bytes of UTF-8 glyphs are 0x80 and above and would be negative in a signed
    // char, passing for control codes below 0x20.
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1B) {
      if (i + 1 >= bytes.size() || bytes[i + 1] != '[')
        return ::testing::AssertionFailure() << "bare ESC at " << i;
      std::size_t j = i + 2;
      // Skips parameter and intermediate bytes, up to the final byte in 0x40 to 0x7E. For
      // ESC[3;15r at i = 0, j starts at 2 and stops at 6, on the r.
      while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) >= 0x20 &&
             static_cast<unsigned char>(bytes[j]) <= 0x3F)
        ++j;
      if (j >= bytes.size() || bytes[j] < 0x40 || bytes[j] > 0x7E)
        return ::testing::AssertionFailure() << "unfinished sequence at " << i;
      // Lands on the final byte; the loop's own increment then steps past it.
      i = j;
    } else if (b < 0x20 || b == 0x7F) {
      return ::testing::AssertionFailure() << "control byte " << int(b) << " at " << i;
    }
  }
  return ::testing::AssertionSuccess();
}

// A frame that moves lines of a scroll region (delete or insert line in it).
bool movesLines(const std::string& bytes) {
  // Looks for a delete or insert of one line followed directly by the reset of the scroll region.
  return bytes.find("\x1B[M\x1B[r") != std::string::npos ||
         bytes.find("\x1B[L\x1B[r") != std::string::npos;
}

// The 2000 cells run through the byte values in order. As 7 shares no factor with 256, the
// attributes also take all 256 values in any 256 cells in a row: cell 40 holds byte 40 with 280 %
// 256 = 0x18.
TextScreen everyGlyphAndAttribute() {
  TextScreen s;
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c) {
      const int i = r * kScreenColumns + c;
      s.cells[r][c] = Cell{static_cast<std::uint8_t>(i % 256), static_cast<std::uint8_t>((i * 7) % 256)};
    }
  return s;
}

// A list screen as the editor shows it: header rows, a framed band of item lines
// (rows 3-15, 1-based), the fields below.
TextScreen listScreen(int firstItem) {
  TextScreen s;
  auto put = [&](int row, int column, const std::string& text, std::uint8_t attr) {
    // Text is cut at the right edge; the row is not checked, so callers must pass 0 to 24.
    for (std::size_t i = 0; i < text.size() && column + i < kScreenColumns; ++i)
      s.cells[row][column + i] = Cell{static_cast<std::uint8_t>(text[i]), attr};
  };
  for (auto& row : s.cells)
    for (auto& c : row) c = Cell{' ', 0x1F};
  put(0, 0, std::string(80, ' '), 0x70);
  put(0, 2, "TOOL KIT, GENERAL MECHANIC'S      SL 4910-95-A72", 0x70);
  put(1, 0, "\xDA" + std::string(78, '\xC4') + "\xBF", 0x1F);
  // Zero-based rows 2 to 14 hold 13 items. A line depends on its item number alone, so
  // listScreen(2) is listScreen(1) with the band moved up one row and a new item at the bottom.
  // The scroll tests rely on this.
  for (int r = 2; r <= 14; ++r) {
    char line[96];
    const int item = firstItem + r - 2;
    std::snprintf(line, sizeof line, " %4d  5120-00-%06d  WRENCH, OPEN END %2d MM      EA   %3d ", item,
                  item * 37 % 1000000, item % 40, item % 9 + 1);
    put(r, 0, "\xB3", 0x1F);
    put(r, 1, line, 0x1F);
    put(r, 79, "\xB3", 0x1F);
  }
  put(15, 0, "\xC0" + std::string(78, '\xC4') + "\xD9", 0x1F);
  put(17, 2, "F2 Next  F3 Save As  F4 Insert  F5 Delete  F6 Note  F7 Number  Esc Menu", 0x1F);
  put(24, 0, std::string(80, ' '), 0x30);
  put(24, 1, "Record   12 of  412", 0x30);
  return s;
}

TEST(TerminalRenderer, GlyphsAndColoursArriveInEveryMode) {
  const TextScreen screen = everyGlyphAndAttribute();
  for (ColourMode mode : {ColourMode::Colours16, ColourMode::Colours8, ColourMode::TrueColour,
                          ColourMode::Monochrome}) {
    // A new renderer and emulator for each mode, so nothing from the mode before can hide a
    // missing attribute.
    Renderer r(mode);
    Emulator e(25, 80);
    const std::string bytes = r.frame(screen);
    EXPECT_TRUE(onlyControlSequences(bytes)) << modeName(mode);
    e.feed(bytes);
    EXPECT_TRUE(showsScreen(e, screen, mode)) << modeName(mode);
  }
}

TEST(TerminalRenderer, ControlBytesShowTheirGlyphs) {
  TextScreen s;
  const std::uint8_t bytes[] = {0x1B, 0x07, 0x08, 0x0A, 0x0D, 0x00, 0x7F, 0x9B, 0x1A};
  for (std::size_t i = 0; i < sizeof bytes; ++i) s.cells[3][10 + i] = Cell{bytes[i], 0x1F};
  Renderer r;
  Emulator e(25, 80);
  e.feed(r.frame(s));
  // The code page 437 pictures for the bytes above, in the same order: 0x1B is a left arrow, 0x07
  // a bullet, 0x00 a blank. Sent raw, these bytes would move the cursor, ring the bell or start a
  // sequence.
  const std::u32string want = U"\u2190\u2022\u25D8\u25D9\u266A \u2302\u00A2\u2192";
  EXPECT_EQ(e.row(3, 80).substr(10, want.size()), want);
  // Shows that 0x07 was not sent as a real BEL.
  EXPECT_EQ(e.bells(), 0);
  int row, column;
  e.cursor(row, column);
  EXPECT_FALSE(e.cursorVisible());
}

TEST(TerminalRenderer, MonochromeMapsAttributesToPlainBoldReverse) {
  struct Case {
    std::uint8_t attr;
    bool bold, underline, reverse;
  };
  // Underline is expected for foreground 1 or 9 on black, and reverse for dark text on a light or
  // coloured ground (0x70, 0x78, 0x30). Bright white on blue or red (0x1F, 0x4F) becomes bold
  // alone, without reverse.
  const Case cases[] = {
      {0x07, false, false, false}, {0x0F, true, false, false}, {0x70, false, false, true},
      {0x78, true, false, true},   {0x01, false, true, false}, {0x09, true, true, false},
      {0x1F, true, false, false},  {0x30, false, false, true}, {0x4F, true, false, false},
  };
  Renderer r(ColourMode::Monochrome);
  TextScreen s;
  for (std::size_t i = 0; i < std::size(cases); ++i) s.cells[0][i] = Cell{'X', cases[i].attr};
  Emulator e(25, 80);
  e.feed(r.frame(s));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const ShownCell c = e.cell(0, static_cast<int>(i));
    EXPECT_EQ(c.bold, cases[i].bold) << std::hex << int(cases[i].attr);
    EXPECT_EQ(c.underline, cases[i].underline) << std::hex << int(cases[i].attr);
    EXPECT_EQ(c.reverse, cases[i].reverse) << std::hex << int(cases[i].attr);
    EXPECT_TRUE(c.fgDefault && c.bgDefault) << std::hex << int(cases[i].attr);
  }
}

// Random drawing, highlight bars, band scrolls and cursor moves: the emulator fed the
// incremental frames shows the screen at every step, and the same cells as a fresh
// full repaint of the last screen.
TEST(TerminalRenderer, IncrementalFramesConvergeToFullRepaint) {
  for (ColourMode mode : {ColourMode::Colours16, ColourMode::Colours8, ColourMode::TrueColour,
                          ColourMode::Monochrome}) {
    // Fixed, and set again for each mode, so a failing step number can be reproduced and the modes
    // go through the same drawing.
    unsigned seed = 7;
    auto rnd = [&](unsigned n) {
      seed = seed * 1664525u + 1013904223u;
      // The low bits of such a generator repeat after short cycles, so they are dropped before the
      // remainder is taken.
      return (seed >> 8) % n;
    };
    TextScreen s = listScreen(1);
    Renderer r(mode);
    Emulator e(25, 80);
    e.feed(r.frame(s));
    int scrolledFrames = 0;
    for (int step = 0; step < 250; ++step) {
      // Two of the six values scroll a band, and the default changes nothing, which tests a frame
      // without changes.
      switch (rnd(6)) {
        case 0:
          for (unsigned k = 1 + rnd(20); k > 0; --k)
            s.cells[rnd(25)][rnd(80)] = Cell{static_cast<std::uint8_t>(rnd(256)),
                                             static_cast<std::uint8_t>(rnd(256))};
          break;
        case 1: {
          const unsigned row = rnd(25), first = rnd(60);
          const auto attr = static_cast<std::uint8_t>(rnd(256));
          // The limit is drawn anew on each pass. It is at least first + 1, so one cell or more
          // changes, and at most 59 + 1 + 19 = 79, so c stays inside the row.
          for (unsigned c = first; c < first + 1 + rnd(20); ++c) s.cells[row][c].attr = attr;
          break;
        }
        case 2:
        case 3: {
          // Bottom lies between top + 1 and 24, so the band has two rows or more. As top is at
          // most 19, the argument 24 - top never reaches zero.
          const int top = static_cast<int>(rnd(20)), bottom = top + 1 + static_cast<int>(rnd(24 - top));
          if (rnd(2) == 0) {
            // Copies from the top down, so each row is read before it is overwritten; the other
            // branch runs from the bottom up for the same reason.
            for (int row = top; row < bottom; ++row)
              for (int c = 0; c < 80; ++c) s.cells[row][c] = s.cells[row + 1][c];
            // Columns 0 and 79 keep what they had, so the uncovered row is only partly new.
            for (int c = 1; c < 79; ++c) s.cells[bottom][c] = Cell{static_cast<std::uint8_t>('a' + rnd(26)), 0x1F};
          } else {
            for (int row = bottom; row > top; --row)
              for (int c = 0; c < 80; ++c) s.cells[row][c] = s.cells[row - 1][c];
            for (int c = 1; c < 79; ++c) s.cells[top][c] = Cell{static_cast<std::uint8_t>('A' + rnd(26)), 0x4F};
          }
          break;
        }
        case 4:
          s.cursorVisible = rnd(2) == 0;
          s.cursorRow = static_cast<int>(rnd(25));
          s.cursorColumn = static_cast<int>(rnd(80));
          break;
        default:
          break;
      }
      const std::string bytes = r.frame(s);
      // ASSERT, because later steps build on this emulator's contents and would fail only as a
      // consequence.
      ASSERT_TRUE(onlyControlSequences(bytes)) << modeName(mode) << " step " << step;
      if (movesLines(bytes)) ++scrolledFrames;
      e.feed(bytes);
      ASSERT_TRUE(showsScreen(e, s, mode)) << modeName(mode) << " step " << step;
      // The position is compared only for a visible cursor; a hidden one may rest anywhere.
      if (s.cursorVisible) {
        int row, column;
        e.cursor(row, column);
        ASSERT_TRUE(e.cursorVisible()) << step;
        ASSERT_EQ(row, s.cursorRow) << step;
        ASSERT_EQ(column, s.cursorColumn) << step;
      } else {
        ASSERT_FALSE(e.cursorVisible()) << step;
      }
    }
    // A renderer with no earlier frame has nothing to compare with and must send the whole screen.
    Renderer fresh(mode);
    Emulator full(25, 80);
    full.feed(fresh.frame(s));
    EXPECT_TRUE(sameCells(e, full)) << modeName(mode);
    // Without this count the test would also pass if the renderer repainted instead of scrolling.
    EXPECT_GT(scrolledFrames, 10) << modeName(mode) << ": the scroll path was not taken";
  }
}

TEST(TerminalRenderer, ListScrollUsesScrollRegion) {
  struct Case {
    const char* name;
    int firstItemAfter;
    const char* region;
    const char* scroll;
  };
  // The region 3;15 is 1-based and covers rows 2 to 14 of the cells. With the cursor on its first
  // line, deleting a line pulls the band up and inserting one pushes it down.
  const Case cases[] = {
      {"down one item: the band moves up", 2, "\x1B[3;15r\x1B[3H", "\x1B[M"},
      {"up one item: the band moves down", 0, "\x1B[3;15r\x1B[3H", "\x1B[L"},
  };
  for (const auto& c : cases) {
    Renderer r;
    Emulator e(25, 80);
    TextScreen s = listScreen(1);
    // The highlight stays on row 8 while the items move beneath it, so the old and new bands do
    // not line up exactly. The scroll must be chosen all the same, and the highlight repaired
    // afterwards.
    for (int col = 1; col < 31; ++col) s.cells[8][col].attr = 0x4F;
    e.feed(r.frame(s));
    TextScreen next = listScreen(c.firstItemAfter);
    for (int col = 1; col < 31; ++col) next.cells[8][col].attr = 0x4F;
    const std::string bytes = r.frame(next);
    EXPECT_NE(bytes.find(std::string(c.region) + c.scroll + "\x1B[r"), std::string::npos) << c.name;
    e.feed(bytes);
    EXPECT_TRUE(showsScreen(e, next, ColourMode::Colours16)) << c.name;
  }
}

TEST(TerminalRenderer, ScrollRegionOnlyWhenRowsMoved) {
  Renderer r;
  TextScreen s = listScreen(1);
  // The bytes are dropped; the call just gives the renderer a previous frame to compare the next
  // one with.
  r.frame(s);
  // The highlight bar moves: two rows change in place.
  for (int col = 1; col < 31; ++col) s.cells[5][col].attr = 0x4F;
  // A region setting ends in r, so an r directly before another sequence would give one away.
  EXPECT_EQ(r.frame(s).find("r\x1B["), std::string::npos);
  // A page of new items: nothing lines up.
  TextScreen page = listScreen(14);
  // Items 14 to 26 share no line with items 1 to 13, so no shift can save any drawing.
  EXPECT_FALSE(movesLines(r.frame(page)));
}

TEST(TerminalRenderer, CursorHiddenWhileDrawingAndPlacedAfter) {
  Renderer r;
  Emulator e(25, 80);
  TextScreen s = listScreen(1);
  s.cursorVisible = true;
  // The bottom right cell, where a terminal that wraps after the last column could scroll the
  // screen.
  s.cursorRow = 24;
  s.cursorColumn = 79;
  std::string bytes = r.frame(s);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix. The
  // hide must come before any drawing.
  EXPECT_EQ(bytes.rfind("\x1B[?25l", 0), 0u);
  // The show sequence is six bytes long and must end the frame, after the cursor has been placed.
  EXPECT_EQ(bytes.substr(bytes.size() - 6), "\x1B[?25h");
  e.feed(bytes);
  int row, column;
  e.cursor(row, column);
  EXPECT_EQ(row, 24);
  EXPECT_EQ(column, 79);
  EXPECT_TRUE(e.cursorVisible());

  EXPECT_EQ(r.frame(s), "") << "nothing changed, nothing sent";

  s.cells[4][4].ch = 'Z';
  s.cursorColumn = 10;
  bytes = r.frame(s);
  EXPECT_EQ(bytes.rfind("\x1B[?25l", 0), 0u);
  EXPECT_EQ(bytes.substr(bytes.size() - 6), "\x1B[?25h");
  e.feed(bytes);
  e.cursor(row, column);
  EXPECT_EQ(column, 10);
  EXPECT_EQ(e.cell(4, 4).ch, U'Z');

  s.cursorVisible = false;
  // Here only the visibility changed, with no cell to redraw.
  e.feed(r.frame(s));
  EXPECT_FALSE(e.cursorVisible());
}

// Outside the 80x25 cells nothing is drawn, in no colour, also after the item band
// scrolled (a terminal fills what a scroll uncovers with the current background).
TEST(TerminalRenderer, LargerTerminalShowsScreenTopLeftRestBlank) {
  for (ColourMode mode : {ColourMode::Colours16, ColourMode::TrueColour}) {
    Emulator e(30, 100);
    // Fills 29 of the 30 rows, so the test fails if the renderer leaves old contents outside its
    // own area.
    e.feed(std::string(2900, 'Z'));
    Renderer r(mode);
    r.setSize(30, 100);
    // Item 1, then 2, then 1 again, so the band moves up once and down once.
    const TextScreen screens[] = {listScreen(1), listScreen(2), listScreen(1)};
    for (const TextScreen& s : screens) {
      e.feed(r.frame(s));
      EXPECT_TRUE(showsScreen(e, s, mode)) << modeName(mode);
      // Beside the screen the check starts at column 80; below it, from row 25, at column 0.
      for (int row = 0; row < 30; ++row)
        for (int c = (row < 25 ? 80 : 0); c < 100; ++c) {
          const ShownCell cell = e.cell(row, c);
          ASSERT_EQ(cell.ch, U' ') << modeName(mode) << " " << row << "," << c;
          ASSERT_TRUE(cell.bgDefault) << modeName(mode) << " " << row << "," << c;
        }
    }
  }
}

TEST(TerminalRenderer, SmallTerminalShowsNoticeUntilResized) {
  Emulator e(20, 70);
  Renderer r;
  r.setSize(20, 70);
  TextScreen s = listScreen(1);
  e.feed(r.frame(s));
  bool found = false;
  for (int row = 0; row < 20; ++row) {
    std::u32string text = e.row(row, 70);
    if (text.find(U"80x25") != std::u32string::npos) {
      found = true;
      // Centred: as many blanks on the left as on the right, give or take one.
      const auto first = text.find_first_not_of(U' '), last = text.find_last_not_of(U' ');
      // The last column is 69, so 69 - last counts the blanks on the right. A notice from column
      // 20 to 49 has 20 on both sides.
      EXPECT_LE(std::abs(int(first) - int(69 - last)), 1) << "row " << row;
    }
  }
  EXPECT_TRUE(found);
  EXPECT_TRUE(r.showingNotice());
  s.cells[0][0].ch = 'Q';
  // While the notice stands, a changed cell sends nothing; the Q must appear once the size is
  // right.
  EXPECT_EQ(r.frame(s), "");

  e.resize(25, 80);
  // The renderer learns the new size before the next frame, which must replace the notice with the
  // whole screen.
  r.setSize(25, 80);
  e.feed(r.frame(s));
  EXPECT_TRUE(showsScreen(e, s, ColourMode::Colours16));
}

TEST(TerminalRenderer, InvalidateRepaintsEverything) {
  Renderer r;
  TextScreen s = listScreen(1);
  Emulator e(25, 80);
  e.feed(r.frame(s));
  e.feed("\x1B[2J\x1B[5;5Hgarbage");  // what another program or a resize did
  // The renderer compares with its own last frame, not with the terminal. The cells are unchanged,
  // so without this call the next frame would send nothing and the garbage would stay.
  r.invalidate();
  e.feed(r.frame(s));
  EXPECT_TRUE(showsScreen(e, s, ColourMode::Colours16));
}

TEST(TerminalRenderer, ColourModeFromEnvironmentAndTerminfo) {
  struct Case {
    const char* noColor;
    const char* colorTerm;
    int colours;
    ColourMode want;
  };
  // A non-empty noColor wins over everything, while an empty one counts as unset. Next, truecolor
  // or 24bit in colorTerm gives true colour, and other words are ignored. Then the count decides:
  // 16 and up gives 16 colours, 8 gives 8, and 2 or -1 gives monochrome. An unknown terminal (-2)
  // is taken to have 16.
  const Case cases[] = {
      {nullptr, nullptr, 256, ColourMode::Colours16},
      {nullptr, nullptr, 16, ColourMode::Colours16},
      {nullptr, nullptr, 8, ColourMode::Colours8},
      {nullptr, "truecolor", 256, ColourMode::TrueColour},
      {nullptr, "24bit", 256, ColourMode::TrueColour},
      {nullptr, "yes", 256, ColourMode::Colours16},
      {"1", "truecolor", 256, ColourMode::Monochrome},
      {"", nullptr, 256, ColourMode::Colours16},
      {nullptr, nullptr, -1, ColourMode::Monochrome},
      {nullptr, nullptr, 2, ColourMode::Monochrome},
      {nullptr, nullptr, -2, ColourMode::Colours16},
  };
  for (const auto& c : cases)
    EXPECT_EQ(chooseColourMode(c.noColor, c.colorTerm, c.colours), c.want)
        << (c.noColor ? c.noColor : "-") << " " << (c.colorTerm ? c.colorTerm : "-") << " " << c.colours;
}

// -1 means that the entry exists but states no colours, -2 that there is no entry or no name.
// chooseColourMode treats the two differently, so they must not be merged. The results depend on
// the terminfo entries installed on the machine.
TEST(TerminalRenderer, TerminfoColourCount) {
  EXPECT_EQ(terminfoColours("xterm-256color"), 256);
  EXPECT_EQ(terminfoColours("linux"), 8);
  EXPECT_EQ(terminfoColours("dumb"), -1);
  EXPECT_EQ(terminfoColours("no-such-terminal-type"), -2);
  EXPECT_EQ(terminfoColours(nullptr), -2);
}

}  // namespace
}  // namespace torvik::platform
