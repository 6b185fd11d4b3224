/*
 * Checks the ready-made screen images that StoredScreen copies to the console, both what they hold
 * and where they land. The images are compared as readable text first, then by code page byte for
 * glyphs and NUL cells that the text form cannot settle, and then by attribute over the whole
 * screen. The last tests move an image, push it over the screen edge and look at the cursor. Most
 * of them fill the screen with a pattern or clear it before the call, since what an image leaves
 * alone matters as much as what it draws.
 */
#include "console/stored_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "tests/support/test_env.h"

namespace torvik::console {
namespace {

using testing::screenOf;

class StoredScreenTest : public testing::HeadlessTest {
 protected:
  // Every cell 'X' in yellow on red, so that what the image leaves alone shows.
  void fillScreen() {
    // Strings of 80 characters reach the last column, and row 25 is filled too, so there is no
    // cell where a stray write would go unseen.
    for (int r = 1; r <= 25; ++r) PrintAt(r, 1, std::string(80, 'X'), 0x4E);
  }
};

// The row and column are passed to StoredScreen as they stand. A 0 in either keeps the image's own
// stored position in that direction.
struct SnapshotCase {
  int image, row, column;
  std::vector<std::string> screen;
};

// This compares characters and not colours. Blanks that an image draws look the same as the
// cleared screen, so the help box shows no sign here of the wider area it covers; the attribute
// test below checks that.
TEST_F(StoredScreenTest, ImagesCellForCell) {
  const std::vector<SnapshotCase> cases = {
      {StoredImage::ItemInformation, 0, 23, {
      "",
      "",
      "                       ╔═══════════════════════════════╗",
      "                       ║       ITEM INFORMATION        ║",
      "                       ╟───────────────────────────────╢",
      "                       ║ ITEM>                         ║",
      "                       ║ NSN >                         ║",
      "                       ║ NOM >                         ║",
      "                       ║ PART>                         ║",
      "                       ║ QTY >                         ║",
      "                       ║ UOI >                         ║",
      "                       ║ REM >                         ║",
      "                       ║    RECORD NUMBER:             ║",
      "                       ╠═══════════════════════════════╣",
      "                       ║      SL/KIT INFORMATION       ║",
      "                       ╟───────────────────────────────╢",
      "                       ║ TITL>                         ║",
      "                       ║ NUMB>                         ║",
      "                       ║ DATE>                         ║",
      "                       ║ TAM#>                         ║",
      "                       ║ ID# >                         ║",
      "                       ║ NSN >                         ║",
      "                       ╚═══════════════════════════════╝",
      "",
      "",
      }},
      {StoredImage::QuickKeys, 0, 0, {
      "",
      "",
      "",
      "",
      "",
      "",
      "                                                         ┌─────Quick Keys─────┐",
      "                                                         │^I =Insert    <Ins> │",
      "                                                         │^J =Next Item       │",
      "                                                         │   First Field<Home>│",
      "                                                         │^U =Next Item <PgUp>│",
      "                                                         │^M =Prev Item <PgDn>│",
      "                                                         │^O =Field Up    <↑> │",
      "                                                         │^L =Field Down  <↓> │",
      "                                                         │^H =Backspace   <←> │",
      "                                                         ├────────────────────┤",
      "                                                         │<F3> =Save File     │",
      "                                                         │<F7> =AutoNumber    │",
      "                                                         │<Tab>=Edit SL Title │",
      "                                                         │       Information  │",
      "                                                         │<Esc>=Back To List  │",
      "                                                         └────────────────────┘",
      "",
      "",
      "",
      }},
      {StoredImage::HelpBox, 0, 0, {
      "",
      "",
      "",
      "",
      "",
      "",
      "                                                         ┌──────Help Box──────┐",
      "                                                         │<N> =Find Next Match│",
      "                                                         │                    │",
      "                                                         │<S> =Search For     │",
      "                                                         │     Something Else │",
      "                                                         │                    │",
      "                                                         │<E> =Edit File      │",
      "                                                         │                    │",
      "                                                         │<Esc>=Main Menu     │",
      "                                                         └────────────────────┘",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      }},
      {StoredImage::ItemListFrame, 0, 0, {
      "                    Inventory Information                     Additional Info",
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
      "",
      }},
      {StoredImage::PrinterCodes, 0, 0, {
      "",
      "",
      " ╔══════════════════╦═════════════════════════════════════════════════════════╗",
      " ║  PRINTER CODES   ║                                                         ║",
      " ╟──────────────────╢            PRINTER NAME: [                         ]    ║",
      " ║This program uses ║                                                         ║",
      " ║the printer escape║  1. IBM Character Set:   →                         ]    ║",
      " ║codes listed to   ║     (Allows your printer to print box characters.)      ║",
      " ║the right. These  ║                                                         ║",
      " ║codes can be ob-  ║  2. Pica Pitch (10cpi):  →                         ]    ║",
      " ║tained from your  ║                                                         ║",
      " ║printer's user    ║  3. Elite Pitch (12cpi): →                         ]    ║",
      " ║manual.The default║                                                         ║",
      " ║codes are for a   ║  4. 6 Lines Per Inch:    →                         ]    ║",
      " ║Line and a Lazer  ║                                                         ║",
      " ║printer. The above║  5. Initialize Printer:  →                         ]    ║",
      " ║codes are kept in ║                                                         ║",
      " ║the program direc-║   * * *  ESCAPE Code (→) is Automatically Added * * *   ║",
      " ║tory in a file    ╠═════════════════════════════════════════════════════════╣",
      " ║called: TORVIK.PRN║ <PgUp>=Next Printer           <F10>=Add a Printer       ║",
      " ║                  ║ <PgDn>=Previous Printer       <Esc>=Done/Main Menu      ║",
      " ║                  ║  <↓↑> =Next/Previous Field                              ║",
      " ╚══════════════════╩═════════════════════════════════════════════════════════╝",
      "",
      "",
      }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image);
    // The images differ in size and place, so without this the previous one would show around the
    // next.
    ClearScreen();
    StoredScreen(c.image, c.row, c.column);
    // The text form shows a NUL cell as a blank, so the rows of the item list look alike here
    // although some hold NULs. A separate test tells them apart.
    EXPECT_EQ(con.toString(), screenOf(c.screen));
  }
}

// Glyphs that a wrong code would still show plausibly: arrows and mixed box corners.
TEST_F(StoredScreenTest, CodePageBytes) {
  struct Case {
    int image, row, column, code;
  };
  // The codes are those of code page 437, where values below 32 have glyphs: 17 is the
  // left-pointing triangle, and 24, 25, 26 and 27 are the arrows up, down, right and left. They
  // must reach the screen as cells; handled as control characters, 27 would be an escape. Column
  // 61 of the item list meets four different junctions, 0xCB, 0xD7, 0xCE and 0xCA, on rows 2, 16,
  // 20 and 24.
  const std::vector<Case> cases = {
      {StoredImage::ItemListFrame, 21, 4, 17},   {StoredImage::ItemListFrame, 21, 5, 0xC4},
      {StoredImage::ItemListFrame, 21, 6, 0xD9}, {StoredImage::ItemListFrame, 22, 76, 24},
      {StoredImage::ItemListFrame, 22, 77, 25},  {StoredImage::ItemListFrame, 2, 61, 0xCB},
      {StoredImage::ItemListFrame, 16, 61, 0xD7}, {StoredImage::ItemListFrame, 20, 61, 0xCE},
      {StoredImage::ItemListFrame, 24, 61, 0xCA}, {StoredImage::ItemListFrame, 16, 1, 0xC7},
      {StoredImage::QuickKeys, 13, 76, 24},      {StoredImage::QuickKeys, 14, 76, 25},
      {StoredImage::QuickKeys, 15, 76, 27},      {StoredImage::QuickKeys, 16, 58, 0xC3},
      {StoredImage::PrinterCodes, 7, 48, 26},    {StoredImage::PrinterCodes, 18, 45, 26},
      {StoredImage::PrinterCodes, 22, 25, 25},   {StoredImage::PrinterCodes, 22, 26, 24},
      {StoredImage::PrinterCodes, 5, 2, 0xC7},   {StoredImage::PrinterCodes, 5, 21, 0xB6},
      {StoredImage::PrinterCodes, 19, 21, 0xCC}, {StoredImage::ItemInformation, 14, 25, 0xCC},
      {StoredImage::ItemInformation, 5, 57, 0xB6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "image " << c.image << " at " << c.row << "," << c.column);
    ClearScreen();
    // The zeros leave the image at its stored place, so the rows and columns in the table are
    // screen positions. The item information frame therefore starts at column 25 here, not at 24
    // as in the snapshot above.
    StoredScreen(c.image, 0, 0);
    EXPECT_EQ(ReadScreenChar(c.row, c.column), c.code);
  }
}

// Some cells of the empty list hold character 0 instead of a blank. The two look alike, but code
// that reads the screen back gets 0 and not 32, so the difference is kept as part of the image.
TEST_F(StoredScreenTest, ItemListFrameHoldsNulCells) {
  StoredScreen(StoredImage::ItemListFrame, 0, 0);
  for (int r = 3; r <= 15; ++r) {
    SCOPED_TRACE(r);
    // Row 12 lies between these rows and holds ordinary blanks, so the NULs do not form one block.
    const bool nul = r == 10 || r == 11 || r == 13 || r == 14;
    const char fill = nul ? '\0' : ' ';
    EXPECT_EQ(con.text(r, 2, 5), "    ");
    // Built with a length, the expected string can hold 13 NULs; a plain literal converted to a
    // string would end at the first one.
    EXPECT_EQ(con.text(r, 7, 19), std::string(13, fill));
    EXPECT_EQ(con.text(r, 20, 20), "\xB3");
    // The NULs stop at column 41, inside a field that runs from 21 to 46. The last five columns
    // are blanks on every row, as checked below.
    EXPECT_EQ(con.text(r, 21, 41), std::string(21, fill));
    EXPECT_EQ(con.text(r, 42, 46), "     ");
  }
}

// Bounds are inclusive and count from 1. An inner region of zeros matches no cell, since the rows
// on the screen start at 1, so such an image is expected to have one attribute throughout.
struct AttrCase {
  int image;
  bool monochrome;
  int top, left, bottom, right, attr;      // the whole image
  int innerTop, innerLeft, innerBottom, innerRight, innerAttr;  // a region of its own
};

TEST_F(StoredScreenTest, AttributesAndCoverage) {
  // The help box covers columns 57 to 80 on all 25 rows, although its frame takes up only rows 7
  // to 16. On a monochrome screen the blue background goes: 0x17 becomes 0x07 and 0x1F becomes
  // 0x0F, while 0x70 stays the same.
  const std::vector<AttrCase> cases = {
      {StoredImage::ItemInformation, false, 3, 24, 23, 58, 0x70, 0, 0, 0, 0, 0},
      {StoredImage::QuickKeys, false, 7, 58, 22, 79, 0x70, 0, 0, 0, 0, 0},
      {StoredImage::HelpBox, false, 1, 57, 25, 80, 0x17, 7, 58, 16, 79, 0x70},
      {StoredImage::ItemListFrame, false, 1, 1, 24, 80, 0x70, 1, 1, 1, 80, 0x1F},
      {StoredImage::PrinterCodes, false, 3, 2, 23, 79, 0x70, 0, 0, 0, 0, 0},
      {StoredImage::ItemInformation, true, 3, 24, 23, 58, 0x70, 0, 0, 0, 0, 0},
      {StoredImage::HelpBox, true, 1, 57, 25, 80, 0x07, 7, 58, 16, 79, 0x70},
      {StoredImage::ItemListFrame, true, 1, 1, 24, 80, 0x70, 1, 1, 1, 80, 0x0F},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "image " << c.image << (c.monochrome ? " mono" : ""));
    // Set before the image is drawn, because the attributes are chosen during the call. The fill
    // is expected to keep 0x4E on a monochrome screen too, so a changed attribute comes from the
    // image.
    con.monochrome = c.monochrome;
    fillScreen();
    StoredScreen(c.image, 0, 0);
    for (int r = 1; r <= 25; ++r) {
      for (int col = 1; col <= 80; ++col) {
        const bool in = r >= c.top && r <= c.bottom && col >= c.left && col <= c.right;
        const bool inner =
            r >= c.innerTop && r <= c.innerBottom && col >= c.innerLeft && col <= c.innerRight;
        // A cell outside the image must still have the fill; inside it, the inner region takes
        // precedence over the attribute of the whole.
        const int attr = !in ? 0x4E : inner ? c.innerAttr : c.attr;
        // ASSERT ends the test at the first wrong cell, as a shifted image would otherwise report
        // a large part of the 2000 cells.
        ASSERT_EQ(con.attr(r, col), attr) << r << "," << col;
        // Inside the image no fill character may remain, not even where the image is blank. This
        // relies on the images having no capital X in their texts; one that gained such a letter
        // would fail here.
        ASSERT_EQ(ReadScreenChar(r, col) == 'X', !in) << r << "," << col;
      }
    }
  }
}

TEST_F(StoredScreenTest, PlacementByRowAndColumn) {
  struct Case {
    int image, row, column, top, left;
  };
  // The last two numbers are the expected top left cell. A row or column other than 0 replaces the
  // stored one, and they do so separately: quick keys, stored at 7,58, go to 7,5 with only a
  // column and to 12,58 with only a row.
  const std::vector<Case> cases = {
      {StoredImage::ItemInformation, 0, 23, 3, 23},
      {StoredImage::QuickKeys, 0, 5, 7, 5},
      {StoredImage::QuickKeys, 12, 0, 12, 58},
      {StoredImage::QuickKeys, 2, 3, 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "image " << c.image << " at " << c.row << "," << c.column);
    fillScreen();
    StoredScreen(c.image, c.row, c.column);
    // The cells above and to the left must still be fill, while the corner itself has the image's
    // attribute. Together they pin the position. The attribute is used for the corner because the
    // item information image starts with a blank column.
    EXPECT_EQ(ReadScreenChar(c.top - 1, c.left), 'X');
    EXPECT_EQ(ReadScreenChar(c.top, c.left - 1), 'X');
    EXPECT_EQ(con.attr(c.top, c.left), 0x70);
  }
  // The panel's frame runs from column 24 to 56 when shown one column left.
  fillScreen();
  StoredScreen(StoredImage::ItemInformation, 0, 23);
  // The image has a blank column on both sides of its frame. With the image at column 23 the
  // blanks are at 23 and 57, the corners at 24 and 56, and the fill shows again at 22 and 58.
  EXPECT_EQ(con.text(3, 22, 58), "X \xC9" + std::string(31, '\xCD') + "\xBB X");
  EXPECT_EQ(con.text(23, 24, 24), "\xC8");
  EXPECT_EQ(con.text(23, 56, 56), "\xBC");

  fillScreen();
  StoredScreen(StoredImage::QuickKeys, 2, 3);
  EXPECT_EQ(ReadScreenChar(2, 3), 0xDA);
  // The size does not change with the move: the image has 16 rows and 22 columns, so from 2,3 its
  // last corner falls on 17,24.
  EXPECT_EQ(ReadScreenChar(17, 24), 0xD9);
}

TEST_F(StoredScreenTest, ClippedToTheScreen) {
  fillScreen();
  // From row 10 and column 50 there is room for 16 rows and 31 columns of an image that has 24 and
  // 80.
  StoredScreen(StoredImage::ItemListFrame, 10, 50);
  EXPECT_EQ(con.row(9), std::string(80, 'X'));
  EXPECT_EQ(con.row(10), std::string(49, 'X') + "                    Inventory I");
  // The row still begins with fill, so the part cut off at column 80 does not run on into the next
  // line. con.row gives UTF-8, which is why the frame can be compared with plain glyphs.
  EXPECT_EQ(con.row(11), std::string(49, 'X') + "╔Itm#╤═════NSN═════╤═══════NOME");
  // The last row on the screen is row 16 of the image; the 8 rows after it are dropped without
  // scrolling, as the untouched row 9 and the title on row 10 show.
  EXPECT_EQ(con.row(25), std::string(49, 'X') + "╟────┴─────────────┴───────────");
  // The title row keeps its own attribute when the image is moved, and the frame below it starts
  // with 0x70.
  EXPECT_EQ(con.attr(10, 80), 0x1F);
  EXPECT_EQ(con.attr(11, 50), 0x70);
}

TEST_F(StoredScreenTest, LeavesTheCursorAndRow25Alone) {
  PrintAt(25, 1, "status line", 0x4E);
  // The cursor is put right behind the 11 characters of the status text, as after typing it.
  // Drawing an image must not disturb this place.
  SetCursor(25, 12);
  // This image ends at row 24, so the line below it stays free for a status text. The help box has
  // no such gap and covers row 25 as well.
  StoredScreen(StoredImage::ItemListFrame, 0, 0);
  // Zeros are not valid screen positions, so a GetCursor that left them unset could not pass by
  // chance.
  int row = 0, column = 0;
  GetCursor(row, column);
  EXPECT_EQ(row, 25);
  EXPECT_EQ(column, 12);
  EXPECT_EQ(con.text(25, 1, 11), "status line");
  EXPECT_EQ(con.attr(25, 1), 0x4E);
}

}  // namespace
}  // namespace torvik::console
