/*
 * Checks the console's drawing, saving, scrolling, input and directory calls against a headless
 * screen whose cells can be read back. Many tests fill the screen with a known pattern, make one
 * call, and then compare the whole screen, so a write outside the expected area fails as surely as
 * a missing one. The calls take rows and columns counted from 1, while the cell array counts from
 * 0. Boxes are described by records copied from a shared master record, so a test sets just the
 * fields it is about. An attribute holds the background in its high four bits and the text colour
 * in its low four.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "platform/cp437.h"
#include "tests/support/test_env.h"

namespace torvik::console {
namespace {

namespace keys = platform::keys;
using platform::kScreenColumns;
using platform::kScreenRows;

class ConsolePrimitives : public testing::HeadlessTest {
 protected:
  // Every cell different, so that moved, restored or overwritten cells show.
  void fillScreen() {
    // The glyphs run from '!' to 'z', so a blank can only come from the call under test, and none
    // repeats within a row or a column. The attributes are 0x10 to 0x17 by row, which keeps them
    // apart from the shadow's 0x08 and the box colours used below. Printing moves the cursor, so a
    // test that checks the cursor sets it after this.
    for (int r = 1; r <= kScreenRows; ++r)
      for (int c = 1; c <= kScreenColumns; ++c)
        PrintAt(r, c, std::string(1, static_cast<char>('!' + (r * 7 + c) % 90)), 0x10 + r % 8);
  }

  // The glyphs of a row between two columns, as UTF-8.
  std::string glyphs(int row, int first, int last) const {
    // A glyph may take several bytes in UTF-8, so the result is compared as a string and not by
    // its length.
    std::string out;
    for (int c = first; c <= last; ++c) out += platform::cp437ToUtf8(con.screen.cells[row - 1][c - 1].ch);
    return out;
  }

  std::pair<int, int> cursor() const {
    int r = 0, c = 0;
    GetCursor(r, c);
    return {r, c};
  }

  // Starts from the master record, so the shadow's colour, size and position keep their defaults
  // unless the test changes them.
  ConsoleRecord box(int top, int left, int bottom, int right) const {
    ConsoleRecord r = masterRecord;
    r.top = static_cast<std::int16_t>(top);
    r.left = static_cast<std::int16_t>(left);
    r.bottom = static_cast<std::int16_t>(bottom);
    r.right = static_cast<std::int16_t>(right);
    return r;
  }
};

using CellSet = std::set<std::pair<int, int>>;

// The set of cells in a rectangle, both corners included. Cells off the screen are left out, and a
// rectangle whose end lies before its start gives an empty set.
CellSet rect(int top, int left, int bottom, int right) {
  CellSet s;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c)
      if (r >= 1 && r <= kScreenRows && c >= 1 && c <= kScreenColumns) s.insert({r, c});
  return s;
}

// Joins the two strips of an L-shaped shadow. The cells where they overlap count once, as in any
// set.
CellSet operator|(CellSet a, const CellSet& b) {
  a.insert(b.begin(), b.end());
  return a;
}

TEST_F(ConsolePrimitives, DrawBoxWithShadowBelowRight) {
  DrawBox(7, 21, 9, 60, 0, ScreenTextColour, 0);
  EXPECT_EQ(con.text(7, 21, 21), "\xDA");
  EXPECT_EQ(con.text(9, 60, 60), "\xD9");
  // The side strip is two columns wide and starts one row below the box's top, so it covers rows 8
  // to 10 for a box on rows 7 to 9.
  for (int r = 8; r <= 10; ++r) {
    EXPECT_EQ(con.attr(r, 61), 0x08) << r;
    EXPECT_EQ(con.attr(r, 62), 0x08) << r;
  }
  // The strip below starts two columns in from the left edge: 21 + 2 = 23, so column 22 keeps the
  // screen's own 0x1F.
  EXPECT_EQ(con.attr(10, 23), 0x08);
  EXPECT_EQ(con.attr(10, 22), 0x1F);
  EXPECT_EQ(con.attr(7, 61), 0x1F);
}

TEST_F(ConsolePrimitives, InitConsoleChoosesThePalette) {
  // The expected colours of one palette. The cases fill the members by position, so a member added
  // or moved here must be added or moved in both rows of values.
  struct Slots {
    int screenText, inputField, rowHighlight, frame, shadow, fill, highlight, letter, fieldText,
        disabled, disabledHighlight, bar, titleHighlight, titleLetter, clearColour;
  };
  struct Case {
    bool monochrome;
    Slots s;
    int videoMode;
  } cases[] = {
      {false, {0x70, 0x1F, 0x4F, 0x34, 0x08, 0x30, 0x4F, 0x31, 0x1F, 0x38, 0x47, 0x30, 0x4F, 0x34, 0x1F}, 3},
      {true, {0x70, 0x07, 0x0F, 0x07, 0x08, 0x07, 0x70, 0x0F, 0x0F, 0x07, 0x70, 0x07, 0x70, 0x0F, 0x07}, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.monochrome ? "monochrome" : "colour");
    con.monochrome = c.monochrome;
    // Sets the screen colour to 0x07 beforehand, so the 0x1F that ClearScreen later leaves in the
    // colour case has to come from InitConsole.
    SetScreenColour(7, 0);
    ConsoleRecord m;
    // Values other than zero, so that the zeros checked below show that InitConsole resets these
    // fields rather than leaving them.
    m.shadowPosition = 3, m.listMode = 5, m.scanCode = 9;
    ASSERT_TRUE(InitConsole(m));
    EXPECT_EQ(ScreenTextColour, c.s.screenText);
    EXPECT_EQ(InputFieldColour, c.s.inputField);
    EXPECT_EQ(RowHighlightColour, c.s.rowHighlight);
    EXPECT_EQ(m.frameColour, c.s.frame);
    EXPECT_EQ(m.shadowColour, c.s.shadow);
    EXPECT_EQ(m.fillColour, c.s.fill);
    EXPECT_EQ(m.highlightColour, c.s.highlight);
    EXPECT_EQ(m.letterColour, c.s.letter);
    EXPECT_EQ(m.fieldTextColour, c.s.fieldText);
    EXPECT_EQ(m.disabledColour, c.s.disabled);
    EXPECT_EQ(m.disabledHighlightColour, c.s.disabledHighlight);
    EXPECT_EQ(m.barColour, c.s.bar);
    EXPECT_EQ(m.titleHighlightColour, c.s.titleHighlight);
    EXPECT_EQ(m.titleLetterColour, c.s.titleLetter);
    EXPECT_EQ(m.videoMode, c.videoMode);
    EXPECT_EQ(m.listMode, 0);
    EXPECT_EQ(m.boxStyle, 1);
    EXPECT_EQ(m.shadowPosition, 0);
    EXPECT_EQ(m.shadowWidth, 2);
    EXPECT_EQ(m.shadowHeight, 1);
    EXPECT_EQ(m.helpRow, 5);
    EXPECT_EQ(m.menuBeep, 11);
    EXPECT_EQ(m.wrapAround, 0);
    EXPECT_EQ(m.scanCode, 0);
    EXPECT_EQ(m.screenRows, 25);
    EXPECT_EQ(m.screenColumns, 80);
    // The screen colour has no field in the record, so it is seen through what clearing leaves in
    // two opposite corners.
    ClearScreen();
    EXPECT_EQ(con.attr(1, 1), c.s.clearColour);
    EXPECT_EQ(con.attr(25, 80), c.s.clearColour);
  }
}

TEST_F(ConsolePrimitives, InitConsoleFailsWhenTheConsoleCannotStart) {
  // The failure to start is passed on as the return value, which a caller has to check before
  // drawing.
  con.startResult = false;
  ConsoleRecord m;
  EXPECT_FALSE(InitConsole(m));
}

TEST_F(ConsolePrimitives, ClearScreenBlanksEverythingAndHomesTheCursor) {
  fillScreen();
  SetCursor(12, 40);
  // Text colour first, then background: 14 and 4 make 4 * 16 + 14 = 0x4E.
  SetScreenColour(14, 4);
  ClearScreen();
  for (int r = 1; r <= kScreenRows; ++r) {
    EXPECT_EQ(con.text(r), std::string(80, ' ')) << r;
    for (int c = 1; c <= kScreenColumns; ++c) ASSERT_EQ(con.attr(r, c), 0x4E) << r << "," << c;
  }
  EXPECT_EQ(cursor(), std::make_pair(1, 1));
}

TEST_F(ConsolePrimitives, PrintAtWritesAndPlacesTheCursor) {
  struct Case {
    int row, column;
    std::string text;
    std::string rowAfter;  // the whole row's characters
    // The cursor goes to the column after the text, but to column 1 of the same row once that
    // column would be 80 or more. Ten characters from column 69 end at 78 and leave it at 79; from
    // column 70 they end at 79 and send it to 1.
    std::pair<int, int> cursorAfter;
  } cases[] = {
      {5, 70, "0123456789", std::string(69, ' ') + "0123456789 ", {5, 1}},
      {5, 69, "0123456789", std::string(68, ' ') + "0123456789  ", {5, 79}},
      {5, 10, "", std::string(80, ' '), {5, 10}},
      {5, 1, "abc", "abc" + std::string(77, ' '), {5, 4}},
      // Text passing column 80 is cut there and does not run onto the next row.
      {5, 75, "abcdefghij", std::string(74, ' ') + "abcdef", {5, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\" at column " + std::to_string(c.column));
    ClearScreen();
    // Parks the cursor elsewhere, so that the empty text is also seen to place it, at (5, 10).
    SetCursor(20, 20);
    PrintAt(c.row, c.column, c.text, 0x4E);
    EXPECT_EQ(con.text(c.row), c.rowAfter);
    EXPECT_EQ(con.text(c.row + 1), std::string(80, ' '));
    EXPECT_EQ(cursor(), c.cursorAfter);
    for (int col = c.column; col < c.column + static_cast<int>(c.text.size()) && col <= 80; ++col)
      EXPECT_EQ(con.attr(c.row, col), 0x4E);
    // The cell just after the text must keep the cleared screen's attribute. Text that reaches
    // column 80 has no such cell, so the check is skipped.
    if (const int after = c.column + static_cast<int>(c.text.size()); after <= 80) {
      EXPECT_EQ(con.attr(c.row, after), 0x1F);
    }
  }
}

TEST_F(ConsolePrimitives, PrintAtWithColourZeroKeepsTheAttributes) {
  // Shadow position 4 draws no shadow, and 0x30 is the attribute the text must take over from the
  // box.
  DrawBox(3, 10, 8, 40, 0, 0x30, 4);
  PrintAt(5, 12, "text", 0);
  EXPECT_EQ(con.text(5, 12, 15), "text");
  for (int c = 12; c <= 15; ++c) EXPECT_EQ(con.attr(5, c), 0x30);
}

TEST_F(ConsolePrimitives, BoxStyles) {
  // Style 0 draws a frame of blanks and 1 to 8 choose a set of glyphs. The last two rows give a
  // character code instead, and the frame is made of that character: '*' itself, and 0xB0, which
  // is the light shade in code page 437.
  struct Case {
    int style;
    const char* top;
    const char* middle;
    const char* bottom;
  } cases[] = {
      {0, "    ", "    ", "    "},
      {1, "┌──┐", "│  │", "└──┘"},
      {2, "╔══╗", "║  ║", "╚══╝"},
      {3, "╒══╕", "│  │", "╘══╛"},
      {4, "╓──╖", "║  ║", "╙──╜"},
      {5, "█▀▀█", "▌  ▐", "█▄▄█"},
      {6, "▄▄▄▄", "▌  ▐", "▀▀▀▀"},
      {7, "█▀▀█", "█  █", "█▄▄█"},
      {8, "◘◘◘◘", "◘  ◘", "◘◘◘◘"},
      {'*', "****", "*  *", "****"},
      {0xB0, "░░░░", "░  ░", "░░░░"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("style " + std::to_string(c.style));
    // Refilled for each style, so that the blanks of style 0 and of the interior are seen to be
    // written.
    fillScreen();
    ConsoleRecord r = box(4, 10, 7, 13);
    r.boxStyle = static_cast<std::int16_t>(c.style);
    r.frameColour = 0x34;
    r.fillColour = 0x30;
    DrawBoxFromRecord(r);
    EXPECT_EQ(glyphs(4, 10, 13), c.top);
    EXPECT_EQ(glyphs(5, 10, 13), c.middle);
    EXPECT_EQ(glyphs(6, 10, 13), c.middle);
    EXPECT_EQ(glyphs(7, 10, 13), c.bottom);
    // Frame and interior take separate colours here, unlike DrawBox, which uses one for both.
    EXPECT_EQ(con.attr(4, 10), 0x34);
    EXPECT_EQ(con.attr(7, 12), 0x34);
    EXPECT_EQ(con.attr(5, 11), 0x30);
  }
}

TEST_F(ConsolePrimitives, DrawBoxUsesTheNextStyleAndOneColour) {
  // DrawBox numbers its styles one lower than the record does: its 0 is the record's 1, the single
  // line, and its 5 is the record's 6.
  struct Case {
    int style;
    const char* top;
  } cases[] = {{0, "┌─┐"}, {1, "╔═╗"}, {5, "▄▄▄"}, {6, "█▀█"}};
  for (const auto& c : cases) {
    SCOPED_TRACE("DrawBox style " + std::to_string(c.style));
    fillScreen();
    DrawBox(2, 2, 4, 4, c.style, 0x5A, 4);
    EXPECT_EQ(glyphs(2, 2, 4), c.top);
    EXPECT_EQ(glyphs(3, 3, 3), " ");
    EXPECT_EQ(con.attr(2, 2), 0x5A);
    EXPECT_EQ(con.attr(3, 3), 0x5A);
  }
}

TEST_F(ConsolePrimitives, ShadowPositions) {
  // Box rows 10-14, columns 30-50; shadow two columns wide and one row high.
  struct Case {
    int position;
    // The cells the shadow should cover, as a strip along the box and one beside it. The four
    // positions are below right, below left, above right and above left; 4 and the unknown 9 draw
    // none.
    CellSet shadow;
  } cases[] = {
      {0, rect(15, 32, 15, 52) | rect(11, 51, 15, 52)},
      {1, rect(15, 28, 15, 48) | rect(11, 28, 15, 29)},
      {2, rect(9, 32, 9, 52) | rect(9, 51, 13, 52)},
      {3, rect(9, 28, 9, 48) | rect(9, 28, 13, 29)},
      {4, {}},
      {9, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("position " + std::to_string(c.position));
    fillScreen();
    const std::string before = con.toString();
    // Set after the screen is filled, because printing moves the cursor. The last check of the
    // loop shows that drawing a box leaves it alone.
    SetCursor(3, 3);
    ConsoleRecord r = box(10, 30, 14, 50);
    r.frameColour = 0x34;
    r.fillColour = 0x30;
    r.shadowPosition = static_cast<std::int16_t>(c.position);
    DrawBoxFromRecord(r);
    const CellSet inBox = rect(10, 30, 14, 50);
    for (int row = 1; row <= kScreenRows; ++row)
      for (int col = 1; col <= kScreenColumns; ++col) {
        // The box's own cells are passed over; each remaining cell is either in the shadow or
        // still has the attribute of its row.
        if (inBox.count({row, col})) continue;
        const int expected = c.shadow.count({row, col}) ? 0x08 : 0x10 + row % 8;
        ASSERT_EQ(con.attr(row, col), expected) << row << "," << col;
      }
    // Shadows change attributes only.
    const auto lines = [](const std::string& s, int row) {
      // Finds the start of a row by stepping over the line ends of the rows before it, then cuts
      // at the next line end.
      std::size_t b = 0;
      for (int i = 1; i < row; ++i) b = s.find('\n', b) + 1;
      return s.substr(b, s.find('\n', b) - b);
    };
    // Rows 9 and 15 lie just above and just below the box, where the strips along it fall.
    for (int row : {9, 15}) EXPECT_EQ(lines(con.toString(), row), lines(before, row));
    EXPECT_EQ(cursor(), std::make_pair(3, 3));
  }
}

TEST_F(ConsolePrimitives, ShadowsAreClippedToTheScreen) {
  struct Case {
    const char* name;
    int top, left, bottom, right, position;
    // What is left of the shadow on the screen. With the right edge at 79 one of its two side
    // columns fits, column 80; with the edge at 80 none does, and the strip below remains. A box
    // in the top left corner with its shadow above left has none at all.
    CellSet shadow;
  } cases[] = {
      {"right edge 79", 5, 60, 8, 79, 0, rect(9, 62, 9, 80) | rect(6, 80, 9, 80)},
      {"right edge 80", 5, 60, 8, 80, 0, rect(9, 62, 9, 80)},
      {"bottom row", 20, 10, 25, 30, 0, rect(21, 31, 25, 32)},
      {"top left corner", 1, 1, 4, 20, 3, {}},
      {"left edge below", 5, 2, 8, 20, 1, rect(9, 1, 9, 18) | rect(6, 1, 9, 1)},
      {"top edge above right", 1, 10, 4, 20, 2, rect(1, 21, 3, 22)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fillScreen();
    ConsoleRecord r = box(c.top, c.left, c.bottom, c.right);
    r.frameColour = 0x34;
    r.fillColour = 0x30;
    r.shadowPosition = static_cast<std::int16_t>(c.position);
    DrawBoxFromRecord(r);
    const CellSet inBox = rect(c.top, c.left, c.bottom, c.right);
    for (int row = 1; row <= kScreenRows; ++row)
      for (int col = 1; col <= kScreenColumns; ++col) {
        if (inBox.count({row, col})) continue;
        const int expected = c.shadow.count({row, col}) ? 0x08 : 0x10 + row % 8;
        ASSERT_EQ(con.attr(row, col), expected) << row << "," << col;
      }
  }
}

// Colour 0 differs by part: the frame's glyphs are still drawn in the attributes already there,
// while a fill of 0 leaves the interior's characters too.
TEST_F(ConsolePrimitives, FrameAndFillColourZeroLeaveAttributes) {
  fillScreen();
  ConsoleRecord r = box(5, 5, 9, 20);
  r.frameColour = 0;
  r.fillColour = 0;
  r.shadowColour = 0;
  const std::string interior = con.text(7, 6, 19);
  DrawBoxFromRecord(r);
  EXPECT_EQ(con.text(5, 5, 5), "\xDA");
  EXPECT_EQ(con.attr(5, 5), 0x10 + 5 % 8);
  EXPECT_EQ(con.text(7, 6, 19), interior);
  EXPECT_EQ(con.attr(7, 6), 0x10 + 7 % 8);
  // Row 10 is where the shadow would fall below this box; with shadow colour 0 it keeps its
  // attribute.
  EXPECT_EQ(con.attr(10, 8), 0x10 + 10 % 8);
}

TEST_F(ConsolePrimitives, SavedAreasComeBackWithTheirShadows) {
  struct Case {
    const char* name;
    int top, left, bottom, right, position;
  } cases[] = {
      {"below right", 8, 20, 12, 40, 0}, {"below left", 8, 20, 12, 40, 1},
      {"above right", 8, 20, 12, 40, 2}, {"above left", 8, 20, 12, 40, 3},
      {"clipped at the corner", 20, 70, 25, 80, 0}, {"clipped at the top left", 1, 1, 5, 10, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fillScreen();
    const platform::TextScreen before = con.screen;
    ConsoleRecord r = box(c.top, c.left, c.bottom, c.right);
    // The position has to be set before the area is saved, because the saved cells include the
    // shadow on whichever side it falls.
    r.shadowPosition = static_cast<std::int16_t>(c.position);
    r.fillColour = 0x30;
    const int handle = SaveArea(r);
    ASSERT_GE(handle, 0);
    DrawBoxFromRecord(r);
    RestoreArea(handle);
    for (int row = 0; row < kScreenRows; ++row)
      for (int col = 0; col < kScreenColumns; ++col)
        ASSERT_EQ(con.screen.cells[row][col], before.cells[row][col]) << row + 1 << "," << col + 1;
  }
}

TEST_F(ConsolePrimitives, RestoreOnlyWritesTheSavedArea) {
  fillScreen();
  // With its default shadow the box takes in rows 8 to 13 and columns 20 to 42. The four marks
  // printed below sit just outside that, on rows 7 and 14 and in columns 19 and 43.
  ConsoleRecord r = box(8, 20, 12, 40);
  const int handle = SaveArea(r);
  PrintAt(7, 1, std::string(80, '#'), 0x4E);   // above the area
  PrintAt(14, 1, std::string(80, '#'), 0x4E);  // below the shadow row
  PrintAt(10, 19, "#", 0x4E);                  // left of the area
  PrintAt(10, 43, "#", 0x4E);                  // right of the shadow
  RestoreArea(handle);
  EXPECT_EQ(con.text(7), std::string(80, '#'));
  EXPECT_EQ(con.text(14), std::string(80, '#'));
  EXPECT_EQ(con.text(10, 19, 19), "#");
  EXPECT_EQ(con.text(10, 43, 43), "#");
}

TEST_F(ConsolePrimitives, ReleaseDiscardsAnAreaWithoutWritingIt) {
  fillScreen();
  const int handle = SaveArea(box(8, 20, 12, 40));
  DrawBox(8, 20, 12, 40, 1, 0x30, 0);
  const std::string drawn = con.toString();
  ReleaseArea(handle);
  EXPECT_EQ(con.toString(), drawn);
  // The handle is dead after its release, so restoring it writes nothing.
  RestoreArea(handle);
  EXPECT_EQ(con.toString(), drawn);
}

TEST_F(ConsolePrimitives, TheReserveForSavedAreas) {
  // 17000 bytes at two bytes a cell: four whole screens and 500 cells more.
  ConsoleRecord whole = box(1, 1, 25, 80);
  // 20 rows of 25 columns are 500 cells, just what four screens of 2000 cells leave of the 8500.
  // The shadow colour is set to 0 below so that no shadow cells are added to the count. The full
  // screen needs no such step, since its shadow falls off the screen.
  ConsoleRecord rest = box(1, 1, 20, 25);
  ConsoleRecord one = box(1, 1, 1, 1);
  rest.shadowColour = one.shadowColour = 0;
  std::vector<int> held;
  for (int i = 0; i < 4; ++i) {
    held.push_back(SaveArea(whole));
    ASSERT_GE(held.back(), 0) << i;
  }
  // A fifth screen needs 2000 cells where 500 are free. The refusal takes nothing from the
  // reserve, so the smaller area still fits afterwards.
  EXPECT_EQ(SaveArea(whole), -1);
  held.push_back(SaveArea(rest));
  ASSERT_GE(held.back(), 0);
  EXPECT_EQ(SaveArea(one), -1);

  fillScreen();
  const std::string before = con.toString();
  // -1 is what a refused save returns, so a caller may pass it on to the restore without harm.
  RestoreArea(-1);
  EXPECT_EQ(con.toString(), before);

  // Memory comes back with a restore and with a release.
  RestoreArea(held[0]);
  // One screen freed by a restore and one by a release make room for exactly two more, and then
  // not even a single cell fits.
  ReleaseArea(held[1]);
  fillScreen();
  const int a = SaveArea(whole), b = SaveArea(whole);
  EXPECT_GE(a, 0);
  EXPECT_GE(b, 0);
  EXPECT_EQ(SaveArea(one), -1);
  // Gives back what is still held; the first two areas were freed above.
  for (int h : {held[2], held[3], held[4], a, b}) ReleaseArea(h);
}

TEST_F(ConsolePrimitives, TheSingleSlotSaveIncludesTheDefaultShadow) {
  fillScreen();
  const platform::TextScreen before = con.screen;
  // This pair takes no handle: the area goes to a single slot, which the restore empties. Its
  // shadow is the default one, matching position 0 in the DrawBox call.
  SaveScreenArea(8, 20, 12, 40);
  DrawBox(8, 20, 12, 40, 0, 0x30, 0);
  RestoreScreenArea();
  for (int row = 0; row < kScreenRows; ++row)
    for (int col = 0; col < kScreenColumns; ++col)
      ASSERT_EQ(con.screen.cells[row][col], before.cells[row][col]) << row + 1 << "," << col + 1;

  // The slot is empty after its restore.
  DrawBox(8, 20, 12, 40, 0, 0x30, 0);
  const std::string drawn = con.toString();
  RestoreScreenArea();
  EXPECT_EQ(con.toString(), drawn);
}

TEST_F(ConsolePrimitives, ScrollScreenArea) {
  // Rows 5-9, columns 10-20 of a screen whose rows are "row r" markers.
  struct Case {
    const char* name;
    // Direction 1 moves the rows up and 2 moves them down; another value, or no lines, changes
    // nothing.
    int lines, direction;
    std::vector<int> sourceRows;  // per row 5..9: the row it now shows, 0 = blank
  } cases[] = {
      {"up one", 1, 1, {6, 7, 8, 9, 0}},
      {"up three", 3, 1, {8, 9, 0, 0, 0}},
      {"down one", 1, 2, {0, 5, 6, 7, 8}},
      {"down two", 2, 2, {0, 0, 5, 6, 7}},
      {"up by the height", 5, 1, {0, 0, 0, 0, 0}},
      {"down by more than the height", 9, 2, {0, 0, 0, 0, 0}},
      {"no lines", 0, 1, {5, 6, 7, 8, 9}},
      {"unknown direction", 1, 3, {5, 6, 7, 8, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fillScreen();
    const platform::TextScreen before = con.screen;
    ScrollScreenArea(5, 10, 9, 20, c.lines, c.direction);
    for (int row = 1; row <= kScreenRows; ++row)
      for (int col = 1; col <= kScreenColumns; ++col) {
        platform::Cell expected = before.cells[row - 1][col - 1];
        if (row >= 5 && row <= 9 && col >= 10 && col <= 20) {
          int from = c.sourceRows[row - 5];
          // Rows left empty are blanked in the input field colour, not the screen colour. The
          // others bring their characters and attributes with them from the same column.
          expected = from == 0 ? platform::Cell{' ', static_cast<std::uint8_t>(InputFieldColour)}
                               : before.cells[from - 1][col - 1];
        }
        ASSERT_EQ(con.screen.cells[row - 1][col - 1], expected) << row << "," << col;
      }
  }
}

TEST_F(ConsolePrimitives, SetAreaColourRepaintsOnlyTheRectangle) {
  fillScreen();
  const std::string before = con.toString();
  ConsoleRecord r = box(3, 5, 4, 60);
  r.areaColour = 0x4F;
  SetAreaColour(r);
  // The text dump holds characters without attributes, so it must be the same as before the
  // recolouring.
  EXPECT_EQ(con.toString(), before);
  // Looks at the rectangle and a border one cell wide around it, where a shadow or a count off by
  // one would show.
  for (int row = 2; row <= 5; ++row)
    for (int col = 4; col <= 61; ++col) {
      bool inside = row >= 3 && row <= 4 && col >= 5 && col <= 60;
      ASSERT_EQ(con.attr(row, col), inside ? 0x4F : 0x10 + row % 8) << row << "," << col;
    }
  // Attribute 0 keeps what the cells have, as in every drawing call.
  r.areaColour = 0;
  SetAreaColour(r);
  EXPECT_EQ(con.attr(3, 5), 0x4F);
}

TEST_F(ConsolePrimitives, CursorOperations) {
  SetCursor(12, 34);
  EXPECT_EQ(cursor(), std::make_pair(12, 34));
  ShowCursor();
  EXPECT_TRUE(con.screen.cursorVisible);
  HideCursor();
  EXPECT_FALSE(con.screen.cursorVisible);
  // A position beyond the screen is held at the last row and column.
  SetCursor(30, 90);
  EXPECT_EQ(cursor(), std::make_pair(25, 80));
}

TEST_F(ConsolePrimitives, ReadInputNormalisesEvents) {
  // Built by length, because a literal starting with NUL would be taken for an empty string.
  const std::string nul(1, '\0');
  // A key without a character gives NUL and its scan code as text, and one with a character gives
  // that character. Without a character, scan codes 120 to 129 are lowered by 118, so Alt+1 goes
  // from 120 to 2 and Alt+0 from 129 to 11. Of the shift state the low four bits stay: 0x1F4
  // becomes 4. A mouse press puts its column in scanCode and its row in charCode, with no text.
  struct Case {
    const char* name;
    platform::InputEvent event;
    int shift, scanCode, charCode, left, right;
    std::string keyText;
  } cases[] = {
      {"a letter", keys::ch('a'), 0, 30, 'a', 0, 0, "a"},
      {"a capital", keys::ch('A'), 2, 30, 'A', 0, 0, "A"},
      {"an extended key", keys::F1, 0, 59, 0, 0, 0, nul + "\x3B"},
      {"grey cursor key E0h", keys::key(72, 0xE0), 0, 72, 0, 0, 0, nul + "\x48"},
      {"Ctrl-Break", keys::key(0, 0, platform::kCtrl), 4, 70, 0, 0, 0, nul + "\x46"},
      {"keypad Enter", keys::key(224, 13), 0, 28, 13, 0, 0, "\r"},
      {"Alt+1", keys::key(120, 0, platform::kAlt), 8, 2, 0, 0, 0, nul + "\x02"},
      {"Alt+3", keys::key(122, 0, platform::kAlt), 8, 4, 0, 0, 0, nul + "\x04"},
      {"Alt+0", keys::key(129, 0, platform::kAlt), 8, 11, 0, 0, 0, nul + "\x0B"},
      {"scan 119 stays", keys::key(119, 0), 0, 119, 0, 0, 0, nul + "\x77"},
      {"scan 130 stays", keys::key(130, 0), 0, 130, 0, 0, 0, nul + "\x82"},
      {"scan 120 with a character stays", keys::key(120, 'x'), 0, 120, 'x', 0, 0, "x"},
      {"high shift bits dropped", keys::key(30, 'a', 0x1F4), 4, 30, 'a', 0, 0, "a"},
      {"left click", keys::mouse(12, 40), 0, 40, 12, 1, 0, ""},
      {"right click", keys::mouse(25, 1, false), 0, 1, 25, 0, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    con.push(c.event);
    ConsoleRecord r;
    // Stale values in the fields and the text, so that a field ReadInput leaves unset shows up as
    // 99 or "old".
    r.shiftState = r.scanCode = r.charCode = r.leftButton = r.rightButton = 99;
    std::string keyText = "old";
    ReadInput(r, keyText);
    EXPECT_EQ(r.shiftState, c.shift);
    EXPECT_EQ(r.scanCode, c.scanCode);
    EXPECT_EQ(r.charCode, c.charCode);
    EXPECT_EQ(r.leftButton, c.left);
    EXPECT_EQ(r.rightButton, c.right);
    EXPECT_EQ(keyText, c.keyText);
    EXPECT_EQ(r.keyText, c.keyText);
  }
}

TEST_F(ConsolePrimitives, ReadInputWithoutAnEventClearsTheFields) {
  ConsoleRecord r;
  r.shiftState = r.scanCode = r.charCode = r.leftButton = r.rightButton = 99;
  std::string keyText = "old";
  ReadInput(r, keyText);
  EXPECT_EQ(r.shiftState, 0);
  EXPECT_EQ(r.scanCode, 0);
  EXPECT_EQ(r.charCode, 0);
  EXPECT_EQ(r.leftButton, 0);
  EXPECT_EQ(r.rightButton, 0);
  EXPECT_EQ(keyText, "");
  // No wait was made: with nothing pending the call returns at once with cleared fields.
  EXPECT_EQ(con.waits, 0);
}

TEST_F(ConsolePrimitives, IsCtrlHeldFollowsTheLastKey) {
  // Each step builds on the one before: the mouse press still reports Ctrl because the key ahead
  // of it had Ctrl down, and F1 then ends it.
  struct Step {
    platform::InputEvent event;
    bool ctrl;
  } steps[] = {
      {keys::ctrl('u'), true},
      {keys::ch('a'), false},
      {keys::key(30, 1, platform::kCtrl | platform::kLeftShift), true},
      {keys::mouse(3, 3), true},  // a mouse press is not a key event
      {keys::F1, false},
  };
  ConsoleRecord r;
  std::string keyText;
  for (const auto& s : steps) {
    con.push(s.event);
    ReadInput(r, keyText);
    EXPECT_EQ(IsCtrlHeld(), s.ctrl) << "after scan code " << s.event.scanCode;
  }
}

TEST_F(ConsolePrimitives, FlushKeyboardDiscardsWaitingKeys) {
  con.push(keys::text("abc")).push(keys::F1);
  FlushKeyboard();
  EXPECT_TRUE(con.script.empty());
  ConsoleRecord r;
  std::string keyText;
  ReadInput(r, keyText);
  // With the queue emptied, the read finds no event and reports scan code 0.
  EXPECT_EQ(r.scanCode, 0);
}

TEST_F(ConsolePrimitives, BeepAndReadScreenChar) {
  Beep();
  EXPECT_EQ(con.beeps, 1);
  PrintAt(4, 7, "\xC4", 0);
  // The code comes back as a positive number, 0xC4, even where char is signed and would make it
  // negative.
  EXPECT_EQ(ReadScreenChar(4, 7), 0xC4);
  EXPECT_EQ(ReadScreenChar(4, 8), ' ');
}

TEST_F(ConsolePrimitives, ReadDirectory) {
  for (const char* name : {"ONE.KTL", "TWO.KTL", "THREE.KTL", "NOTES.TXT"}) dir.write(name, "x");
  // The buffer is made to hold every match, whatever it held before.
  std::vector<platform::DirectoryEntry> buffer(2);
  ASSERT_EQ(ReadDirectory(dir.path() + "*.KTL", 32, buffer), 3);
  ASSERT_EQ(buffer.size(), 3u);
  // Gathered in a set, because the order in which the directory lists its files is not part of
  // what is checked.
  std::set<std::string> names;
  for (int i = 0; i < 3; ++i) names.insert(buffer[i].name);
  EXPECT_EQ(names, (std::set<std::string>{"ONE.KTL", "TWO.KTL", "THREE.KTL"}));

  // No match in a directory that exists is a result of 0, and the entries of the search before are
  // cleared away.
  EXPECT_EQ(ReadDirectory(dir.path() + "*.XYZ", 32, buffer), 0);
  EXPECT_TRUE(buffer.empty());

  EXPECT_EQ(ReadDirectory("", 32, buffer), -1);
  EXPECT_EQ(ReadDirectory(dir.path() + "missing/*.KTL", 32, buffer), -1);
  // A missing directory is a failure, not an empty result, and leaves DOS error 3, path not found.
  EXPECT_EQ(files.lastError().dosCode, 3);
}

}  // namespace
}  // namespace torvik::console
