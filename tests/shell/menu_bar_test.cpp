/*
 * Plays scripted keys and mouse presses into PullDownMenu on a headless console, then checks the
 * screen cells, the beep count and the position left in the record. The fixture holds the menu
 * tables, the hot key list and one record that serves as both input and output of a call. A test
 * either lets the call finish, or lets the script run dry so that the exception leaves the open
 * box on screen for inspection. Tests that make several calls clear the screen between them,
 * because such an abandoned call does not tidy up after itself.
 */
#include "shell/menu_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "platform/services.h"
#include "tests/support/test_env.h"

namespace torvik::shell {
namespace {

namespace keys = platform::keys;
using console::ConsoleRecord;
using platform::InputEvent;

// Text attributes with the background in the high hex digit and the foreground in the low one.
// Several names share a value (bar and fill, title letter and frame), so a check cannot tell those
// apart by colour.
constexpr int kBar = 0x30, kTitleLetter = 0x34, kTitleHighlight = 0x4F, kFrame = 0x34,
              kFill = 0x30, kItemLetter = 0x31, kHighlight = 0x4F, kShadow = 0x08;

std::string padded(const std::string& utf8) {
  int width = 0;
  // Counts screen columns, not bytes, by skipping UTF-8 continuation bytes (10xxxxxx). The File
  // box's top edge is 33 bytes but 11 columns, so it gets 69 blanks.
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++width;
  // The clamp to zero matters for text wider than 80 columns: a negative count would convert to a
  // huge unsigned length.
  return utf8 + std::string(std::max(0, 80 - width), ' ');
}

class MenuBar : public testing::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    FillMenuTables(tables);
    keysList[1] = "\x1B";
    // Carriage return is a hot key, yet Enter on the bar opens a menu; the Ctrl+M case below has
    // the same character 13 with scan code 50 and ends the call instead.
    keysList[2] = "\r";
    record = console::masterRecord;
    record.listMode = 1;
    // The bar is on row 7 and the help line above it, so boxes start on row 8 and item n is on row
    // 8 + n.
    record.top = 7;
    record.helpRow = 6;
  }

  // Runs one call that must end within the script.
  ConsoleRecord& call(int menu, int item, const std::vector<InputEvent>& events) {
    // Menu and item go in through the same fields that PullDownMenu overwrites with the final
    // position, so callers read the result from the returned reference.
    record.menu = static_cast<std::int16_t>(menu);
    record.selectedIndex = static_cast<std::int16_t>(item);
    con.push(events);
    EXPECT_TRUE(PullDownMenu(record, tables, keysList));
    EXPECT_TRUE(con.script.empty()) << "the call ended before its last key";
    return record;
  }

  // Runs a call whose keys do not end it; the screen shows where it was left.
  void leaveWaiting(int menu, int item, const std::vector<InputEvent>& events) {
    record.menu = static_cast<std::int16_t>(menu);
    record.selectedIndex = static_cast<std::int16_t>(item);
    con.push(events);
    // The read after the last scripted key throws. With an empty list this happens at the first
    // read, when the box is already drawn.
    EXPECT_THROW(PullDownMenu(record, tables, keysList), platform::ScriptExhausted);
  }

  std::string help() const { return con.row(6); }
  // The highlighted item row's text inside the open box.
  int highlightedRow(int column) const {
    // The column must lie inside the open box. Zero means no highlighted row, which is unambiguous
    // because screen rows count from 1.
    for (int r = 9; r <= 15; ++r)
      if (con.attr(r, column) == kHighlight) return r;
    return 0;
  }

  MenuTablesRecord tables;
  HotKeyList keysList;
  ConsoleRecord record;
};

TEST_F(MenuBar, TablesHoldTheTitlesWithTheirTrailingBlanks) {
  // The blanks set the spacing of the bar: a title starts two columns after the end of the
  // previous padded text. File starts at column 3 and takes 14, so Printing starts at 3 + 14 + 2 =
  // 19.
  EXPECT_EQ(tables.menuTexts[1][0], "File" + std::string(10, ' '));
  EXPECT_EQ(tables.menuTexts[2][0], "Printing" + std::string(7, ' '));
  EXPECT_EQ(tables.menuTexts[3][0], "Search" + std::string(9, ' '));
  EXPECT_EQ(tables.menuTexts[4][0], "set Up" + std::string(9, ' '));
  EXPECT_EQ(tables.menuTexts[5][0], "Quit");
  for (int m = 1; m <= 5; ++m)
    for (int e = 0; e <= 6; ++e) EXPECT_EQ(tables.disabledFlags[m][e], 0);
}

TEST_F(MenuBar, AccessKeyTableCoversZeroToZ) {
  // Paired with the codes by index over the unbroken ASCII run from '0' to 'Z'; index 17, for
  // example, is 'A' and expects 30.
  const std::string chars = "0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const int codes[] = {11, 2,  3,  4,  5,  6,  7,  8,  9,  10, 39, 39, 52, 13, 51,
                       53, 88, 30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                       49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  for (std::size_t i = 0; i < chars.size(); ++i)
    EXPECT_EQ(AccessKeyScanCode(chars[i]), codes[i]) << chars[i];
  EXPECT_EQ(AccessKeyScanCode('u'), 22);
  // Slash and left bracket are the direct neighbours of '0' and 'Z' in ASCII, so these two lines
  // pin both ends of the range.
  EXPECT_EQ(AccessKeyScanCode('/'), 0);
  EXPECT_EQ(AccessKeyScanCode('['), 0);
}

TEST_F(MenuBar, FileMenuOpenOnOpenSnapshot) {
  leaveWaiting(1, 1, {});
  const std::string expected[] = {
      padded(""),
      padded(""),
      padded(""),
      padded(""),
      padded(""),
      padded(" View and Edit SL's you have on file."),
      padded("  File            Printing         Search           set Up           Quit"),
      padded("┌─────────┐"),
      padded("│ Open    │"),
      padded("│ New     │"),
      padded("│ Delete  │"),
      padded("├─────────┤"),
      padded("│ Convert │"),
      padded("└─────────┘"),
  };
  for (int r = 1; r <= 14; ++r) EXPECT_EQ(con.row(r), expected[r - 1]) << "row " << r;

  // Bar, title letters, highlighted title.
  EXPECT_EQ(con.attr(7, 1), kBar);
  EXPECT_EQ(con.attr(7, 80), kBar);
  // The highlight takes in one blank on each side of the title: File fills columns 3 to 6, the
  // highlight 2 to 7.
  for (int c = 2; c <= 7; ++c) EXPECT_EQ(con.attr(7, c), kTitleHighlight) << c;
  EXPECT_EQ(con.attr(7, 8), kBar);
  // The access letter need not be the first one: set Up starts at column 53, but its U is at 57.
  for (int c : {19, 36, 57, 70}) EXPECT_EQ(con.attr(7, c), kTitleLetter) << c;
  EXPECT_EQ(con.attr(7, 20), kBar);
  // Help line across the screen.
  EXPECT_EQ(con.attr(6, 1), kHighlight);
  EXPECT_EQ(con.attr(6, 80), kHighlight);
  // Box: frame, highlighted item, item letters, separator, shadow.
  EXPECT_EQ(con.attr(8, 1), kFrame);
  EXPECT_EQ(con.attr(12, 5), kFrame);
  for (int c = 2; c <= 10; ++c) EXPECT_EQ(con.attr(9, c), kHighlight) << c;
  EXPECT_EQ(con.attr(10, 3), kItemLetter);
  EXPECT_EQ(con.attr(10, 4), kFill);
  EXPECT_EQ(con.attr(13, 3), kItemLetter);
  // The shadow lies one row below and two columns to the right of the box. The box ends at row 14,
  // column 11, so the shadow reaches row 15, column 13, while the cells at (8, 12) and (15, 2)
  // keep the screen colour.
  EXPECT_EQ(con.attr(15, 3), kShadow);
  EXPECT_EQ(con.attr(15, 13), kShadow);
  EXPECT_EQ(con.attr(9, 12), kShadow);
  EXPECT_EQ(con.attr(8, 12), 0x1F);
  EXPECT_EQ(con.attr(15, 2), 0x1F);
  EXPECT_FALSE(con.screen.cursorVisible);
}

struct BoxCase {
  int menu;
  // The top edge is on row 8 in each case. The left edge is one column before the title highlight,
  // and the bottom is 9 plus the number of rows, as in 9 + 5 = 14 for File.
  int left, right, bottom;
  std::vector<std::string> items;  // as shown, one per row from row 9
  int titleFirst, titleLast;
};

TEST_F(MenuBar, EachMenuOpensItsBoxUnderItsTitle) {
  const std::vector<BoxCase> cases = {
      {1, 1, 11, 14, {" Open    ", " New     ", " Delete  ", "─────────", " Convert "}, 2, 7},
      {2, 17, 33, 13, {" Inventory     ", " Listing       ", " Test Printing ", " Blank         "}, 18, 27},
      {3, 34, 42, 10, {" Match "}, 35, 42},
      {4, 51, 71, 13,
       {" Default Data Path ", "───────────────────", " Default Printer   ", " Printer Codes     "},
       52, 59},
      {5, 68, 75, 11, {" Quit ", " Dos  "}, 69, 74},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("menu " + std::to_string(c.menu));
    // The previous case ended by exception with its box still drawn, which would otherwise show up
    // in this one.
    console::ClearScreen();
    leaveWaiting(c.menu, 1, {});
    // text() yields the raw code page bytes, unlike row(), which yields UTF-8; hence the corner is
    // one byte here.
    EXPECT_EQ(con.text(8, c.left, c.left), "\xDA");
    EXPECT_EQ(con.text(8, c.right, c.right), "\xBF");
    EXPECT_EQ(con.text(c.bottom, c.left, c.left), "\xC0");
    EXPECT_EQ(con.text(c.bottom, c.right, c.right), "\xD9");
    for (std::size_t k = 0; k < c.items.size(); ++k) {
      std::string row = con.row(9 + static_cast<int>(k));
      // The separator row of set Up starts with its left tee; compare inside the frame.
      std::string inner;
      int col = 0;
      // Steps through the row one character at a time, taking the byte length from the lead byte,
      // so that col is a screen column. In the File box the three-byte frame character is column 1
      // and is dropped; the blank before "Open" is column 2 and is kept.
      for (std::size_t i = 0; i < row.size();) {
        std::size_t len = (row[i] & 0x80) == 0 ? 1 : (row[i] & 0xE0) == 0xC0 ? 2 : 3;
        ++col;
        if (col > c.left && col < c.right) inner += row.substr(i, len);
        i += len;
      }
      // Separator rows are checked loosely, for three joined line characters, not for their full
      // length.
      if (c.items[k].find("─") != std::string::npos)
        EXPECT_NE(inner.find("───"), std::string::npos) << inner;
      else
        EXPECT_EQ(inner, c.items[k]);
    }
    EXPECT_EQ(con.attr(c.bottom + 1, c.left + 2), kShadow);
    EXPECT_EQ(con.attr(9, c.right + 1), kShadow);
    EXPECT_EQ(con.attr(7, c.titleFirst), kTitleHighlight);
    EXPECT_EQ(con.attr(7, c.titleLast), kTitleHighlight);
    EXPECT_EQ(con.attr(9, c.left + 1), kHighlight);
  }
}

TEST_F(MenuBar, SetUpItemLettersSitAtTheirPositions) {
  leaveWaiting(4, 1, {});
  // "Default Data Path": letter 14 is the P of Path; "Printer Codes": letter 9 the C.
  EXPECT_EQ(con.text(7, 57, 57), "U");
  EXPECT_EQ(con.text(11, 53, 53), "D");
  EXPECT_EQ(con.attr(11, 53), kItemLetter);
  // Item text starts two columns right of the frame, at 53, so letter 9 is at 53 + 8 = 61. The P
  // at column 53 has the plain fill colour because it is not this item's access letter.
  EXPECT_EQ(con.text(12, 61, 61), "C");
  EXPECT_EQ(con.attr(12, 61), kItemLetter);
  EXPECT_EQ(con.attr(12, 53), kFill);
}

struct KeyCase {
  const char* name;
  int menu, item;
  std::vector<InputEvent> events;
  // An endItem of 0 means the call ended on the bar with no menu open. A letter typed with Alt is
  // reported with character 0, a plain one in upper case.
  int endMenu, endItem, endScan, endChar;
};

TEST_F(MenuBar, KeysEndTheCallWithTheExpectedPosition) {
  // Separators take up an item number, so Convert is item 5 and Up from it lands on 3. In the
  // eight-bit cases the character is the accented letter whose Latin-1 code is the plain letter
  // plus 0x80: 'q' is 0x71, 0xF1 is n-tilde, and code page 437 has that at 0xA4.
  const std::vector<KeyCase> cases = {
      {"Down on Convert wraps to Open", 1, 5, {keys::Down, keys::Enter}, 1, 1, 28, 13},
      {"Up on Open wraps to Convert", 1, 1, {keys::Up, keys::Enter}, 1, 5, 28, 13},
      {"Up from Convert skips the separator", 1, 5, {keys::Up, keys::Enter}, 1, 3, 28, 13},
      {"Down from Delete skips the separator", 1, 3, {keys::Down, keys::Enter}, 1, 5, 28, 13},
      {"start on a separator becomes item 1", 1, 4, {keys::Enter}, 1, 1, 28, 13},
      {"item beyond the last becomes 1", 3, 4, {keys::Enter}, 3, 1, 28, 13},
      {"Right on Quit goes to File, open", 5, 2, {keys::Right, keys::Enter}, 1, 1, 28, 13},
      {"Left on File goes to Quit, open", 1, 3, {keys::Left, keys::Enter}, 5, 1, 28, 13},
      {"Right on the bar moves only the highlight", 5, 0, {keys::Right, keys::Esc}, 1, 0, 1, 27},
      {"bar letter u opens set Up, p chooses", 1, 0, {keys::ch('u'), keys::ch('p')}, 4, 1, 25, 'P'},
      {"Alt+U opens set Up, c chooses", 1, 0, {keys::alt('u'), keys::ch('c')}, 4, 4, 46, 'C'},
      {"Alt+Q then Alt+D chooses Dos", 1, 0, {keys::alt('q'), keys::alt('d')}, 5, 2, 32, 0},
      {"bar letter of the highlighted title opens it", 2, 0, {keys::ch('P'), keys::Enter}, 2, 1, 28, 13},
      {"item letter chooses at once", 2, 1, {keys::ch('t')}, 2, 3, 20, 'T'},
      {"Esc twice ends on the bar", 1, 1, {keys::Esc, keys::Esc}, 1, 0, 1, 27},
      {"Space twice ends with scan code 57", 1, 1, {keys::Space, keys::Space}, 1, 0, 57, 27},
      {"Enter on the bar opens, Enter chooses", 3, 0, {keys::Enter, keys::Enter}, 3, 1, 28, 13},
      {"Down on the bar opens", 4, 0, {keys::Down, keys::Down, keys::Enter}, 4, 3, 28, 13},
      {"Up on the bar does nothing", 2, 0, {keys::Up, keys::Esc}, 2, 0, 1, 27},
      {"Ctrl+M on the bar is a hot key", 1, 0, {keys::ctrl('m')}, 1, 0, 50, 13},
      {"Ctrl+M in a menu chooses the item", 2, 2, {keys::ctrl('m')}, 2, 2, 50, 13},
      // xterm's eight-bit Alt, as the decoder hands it on: the code page's letters with
      // accents as typed characters, the others as Alt+letter.
      {"eight-bit Alt+Q, Alt+D chooses Dos", 1, 0, {keys::key(0, 0xA4), keys::key(0, 0x84)}, 5, 2, 32, 0},
      {"eight-bit Alt+P, Alt+L chooses Listing", 1, 0, {keys::alt('p'), keys::key(0, 0x8D)}, 2, 2, 38, 0},
      {"eight-bit Alt+I in Printing", 2, 1, {keys::key(0, 0x82)}, 2, 1, 23, 0},
      {"eight-bit Alt+Shift+F, Alt+C", 3, 0, {keys::key(0, 0x92), keys::alt('c')}, 1, 5, 46, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    console::ClearScreen();
    // Drops keys that a failed case left unread, so they do not spill into the next one.
    con.script.clear();
    auto& r = call(c.menu, c.item, c.events);
    EXPECT_EQ(r.menu, c.endMenu);
    EXPECT_EQ(r.selectedIndex, c.endItem);
    EXPECT_EQ(r.scanCode, c.endScan);
    EXPECT_EQ(r.charCode, c.endChar);
    // The count is not reset between cases, so one unexpected beep also fails the cases after it.
    EXPECT_EQ(con.beeps, 0);
  }
}

TEST_F(MenuBar, RefusedKeysBeepAndChangeNothing) {
  // With File open, p is the bar letter of Printing: only item letters count.
  leaveWaiting(1, 1, {keys::ch('p'), keys::F1, keys::ch('z')});
  // One beep for each of the three refused keys; the highlight and the open menu stay put.
  EXPECT_EQ(con.beeps, 3);
  EXPECT_EQ(highlightedRow(5), 9);
  EXPECT_EQ(con.attr(7, 2), kTitleHighlight);

  console::ClearScreen();
  con.beeps = 0;
  // A zero here silences the beep for the same refused letter.
  record.menuBeep = 0;
  leaveWaiting(1, 0, {keys::ch('z')});
  EXPECT_EQ(con.beeps, 0);
}

// Characters above 126 that are no eight-bit letter (a-grave sits on the backquote, a box
// line on no key) mean nothing, as before.
TEST_F(MenuBar, OtherCharactersAboveTheAsciiRangeAreIgnored) {
  leaveWaiting(1, 1, {keys::key(0, 0x85), keys::key(0, 0xB3), keys::key(0, 0xFF)});
  // Ignored is not the same as refused: unlike an unknown plain letter, these characters do not
  // even beep.
  EXPECT_EQ(con.beeps, 0);
  EXPECT_EQ(highlightedRow(5), 9);
  EXPECT_EQ(help(), padded(" View and Edit SL's you have on file."));
}

TEST_F(MenuBar, EscClosesTheMenuShowsTheTitleHelpAndRestoresTheScreen) {
  // A distinctive pattern and colour under the box show that the old contents come back, rather
  // than blanks.
  for (int r = 8; r <= 25; ++r) console::PrintAt(r, 1, std::string(80, '\xF9'), 0x19);
  std::vector<std::string> before;
  for (int r = 1; r <= 25; ++r) before.push_back(con.row(r));
  leaveWaiting(1, 1, {keys::Esc});
  EXPECT_EQ(help(), padded(" SL file utilities."));
  for (int r = 8; r <= 25; ++r) EXPECT_EQ(con.row(r), before[r - 1]) << "row " << r;
  // The row comparison covers characters only, so the colour is checked separately, once inside
  // the box and once in its shadow.
  EXPECT_EQ(con.attr(9, 2), 0x19);
  EXPECT_EQ(con.attr(15, 3), 0x19);
  EXPECT_EQ(con.attr(7, 2), kTitleHighlight);
}

TEST_F(MenuBar, MovingBetweenOpenMenusPutsBackTheOldBoxArea) {
  leaveWaiting(1, 1, {keys::Right});
  // The File box is gone, the Printing box is open on Inventory.
  EXPECT_EQ(con.row(9).substr(0, 16), std::string(16, ' '));
  EXPECT_EQ(con.text(8, 17, 17), "\xDA");
  EXPECT_EQ(highlightedRow(18), 9);
  EXPECT_EQ(help(), padded(" Print out inventories of SL's."));
  EXPECT_EQ(con.attr(7, 2), kBar);
  EXPECT_EQ(con.attr(7, 3), kTitleLetter);
}

TEST_F(MenuBar, LowerCaseLetterIsReportedUpperCased) {
  auto& r = call(5, 1, {keys::ch('q')});
  EXPECT_EQ(r.charCode, 'Q');
  EXPECT_EQ(r.selectedIndex, 1);
}

TEST_F(MenuBar, MousePressesAreNeverTakenAsKeys) {
  // Column 33 is the scan code of F, 25 that of P: as keys they would open menus.
  leaveWaiting(5, 0, {keys::mouse(12, 33), keys::mouse(3, 25), keys::mouse(20, 22)});
  EXPECT_EQ(con.beeps, 0);
  EXPECT_EQ(con.attr(7, 69), kTitleHighlight);
  EXPECT_EQ(con.text(8, 68, 68), " ");

  // A press on a title opens its menu; a press on an item chooses it.
  console::ClearScreen();
  con.script.clear();
  // Row 7 hits the Search title and opens it, row 8 is the box frame and does nothing, row 9
  // chooses Match. The choice is reported with Enter's scan code.
  auto& r = call(1, 0, {keys::mouse(7, 38), keys::mouse(8, 38), keys::mouse(9, 38)});
  EXPECT_EQ(r.menu, 3);
  EXPECT_EQ(r.selectedIndex, 1);
  EXPECT_EQ(r.scanCode, 28);
  EXPECT_EQ(r.leftButton, 0);

  console::ClearScreen();
  auto& s = call(1, 1, {keys::mouse(12, 5), keys::mouse(11, 5)});  // separator, then Delete
  EXPECT_EQ(s.selectedIndex, 3);
}

TEST_F(MenuBar, DisabledItemIsDimmedUnreachableByLetterAndBeepsOnEnter) {
  tables.disabledFlags[1][2] = 1;  // New
  // The letter beeps without moving, Down can still reach the item, and Enter there beeps and
  // keeps the menu open.
  leaveWaiting(1, 1, {keys::ch('n'), keys::Down, keys::Enter});
  EXPECT_EQ(con.attr(10, 3), 0x47);  // highlighted disabled item
  EXPECT_EQ(con.beeps, 2);           // the letter and Enter
  con.script.clear();
  console::ClearScreen();
  con.beeps = 0;
  leaveWaiting(1, 1, {});
  // When not highlighted, a disabled item has one colour throughout, with no separate colour for
  // its access letter.
  EXPECT_EQ(con.attr(10, 3), 0x38);
  EXPECT_EQ(con.attr(10, 4), 0x38);
}

TEST_F(MenuBar, MonochromeDisplayUsesTheMonochromeSlots) {
  con.monochrome = true;
  // The display type must be set before this call, and the record copied again after it, because
  // SetUp took its copy with the colour settings.
  console::InitConsole(console::masterRecord);
  record = console::masterRecord;
  record.top = 7;
  record.helpRow = 6;
  leaveWaiting(1, 1, {});
  EXPECT_EQ(con.attr(7, 20), 0x07);
  EXPECT_EQ(con.attr(7, 19), 0x0F);
  EXPECT_EQ(con.attr(7, 3), 0x70);
  EXPECT_EQ(con.attr(9, 3), 0x70);
  EXPECT_EQ(con.attr(10, 3), 0x0F);
  EXPECT_EQ(con.attr(6, 40), 0x70);
}

TEST_F(MenuBar, NoScreenSaveMeansNoDrawingAndNoKeyRead) {
  // Use up the reserve for saved areas.
  std::vector<int> handles;
  ConsoleRecord whole = console::masterRecord;
  whole.top = 1, whole.left = 1, whole.bottom = 25, whole.right = 80, whole.shadowColour = 0;
  // Saves the full screen until a negative handle reports that the reserve is used up. The test
  // relies on the much smaller File box not fitting either.
  for (int h; (h = console::SaveArea(whole)) >= 0;) handles.push_back(h);
  const std::string before = con.toString();
  con.push(keys::Enter);
  record.menu = 1;
  record.selectedIndex = 1;
  EXPECT_FALSE(PullDownMenu(record, tables, keysList));
  EXPECT_EQ(con.toString(), before);
  // The unread Enter shows that the call gave up before asking for a key.
  EXPECT_EQ(con.script.size(), 1u);
  for (int h : handles) console::ReleaseArea(h);
}

TEST_F(MenuBar, CallLeavesTheReserveAsItFoundIt) {
  // Many calls in a row must not use up the saved-area reserve.
  for (int i = 0; i < 20; ++i) call(1, 1, {keys::Esc, keys::Esc});
  ConsoleRecord whole = console::masterRecord;
  whole.top = 1, whole.left = 1, whole.bottom = 25, whole.right = 80, whole.shadowColour = 0;
  // A full screen is the largest request, so it is the one to fail if the calls had kept their
  // areas.
  int h = console::SaveArea(whole);
  EXPECT_GE(h, 0);
  console::ReleaseArea(h);
}

}  // namespace
}  // namespace torvik::shell
