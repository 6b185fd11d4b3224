/*
 * Checks the text boxes of the console by drawing them on an in-memory screen and reading back
 * characters, attributes and the cursorless result of each call. Keys come from a script that a
 * test pushes before the call; a box that wants more input than the script holds ends in
 * ScriptExhausted, which is how the tests prove that it is still waiting. PromptLayout is shared
 * state, so a test sets it before it draws. The later tests cover the error texts and
 * ReportDosError, which shows them in the same kind of box.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/prompt_box.h"
#include "platform/services.h"
#include "tests/support/test_env.h"

namespace torvik::console {
namespace {

namespace keys = platform::keys;
using testing::repeated;
using platform::kScreenColumns;
using platform::kScreenRows;

// Text attributes with the background in the high nibble and the foreground in the low one: 0x34
// is red on cyan for the frame.
constexpr int kFrame = 0x34;
// Black on cyan, used for the interior and for the text lines alike.
constexpr int kFill = 0x30;
constexpr int kShadow = 0x08;

// 25 screen lines from the given ones, each padded with blanks to 80 columns.
std::string screen(const std::vector<std::string>& lines) {
  std::string out;
  for (int r = 0; r < kScreenRows; ++r) {
    std::string line = r < static_cast<int>(lines.size()) ? lines[r] : "";
    // Lines are UTF-8; count code points for the padding.
    int width = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped. The top edge of a 23-column
    // box after 28 blanks is 97 bytes long but counts as 51 characters, so it gets 29 blanks of
    // padding. A count of bytes would give it none.
    for (unsigned char c : line)
      if ((c & 0xC0) != 0x80) ++width;
    // A line of more than 80 characters gets no padding and is not cut, so such an expectation
    // fails against the real screen.
    out += line + std::string(static_cast<std::size_t>(std::max(0, kScreenColumns - width)), ' ');
    if (r + 1 < kScreenRows) out += '\n';
  }
  return out;
}

std::string text(int n, char c = 'a') { return std::string(static_cast<std::size_t>(n), c); }

class PromptBoxTest : public testing::HeadlessTest {
 protected:
  // Leaves a message or question box on the screen: it waits for a key that never comes.
  void showWaiting(const std::string& line1, const std::string& line2, const std::string& keySet) {
    int result = 0;
    // The exception leaves PromptBox in the middle of its wait, before the area under the box is
    // put back. That is why a test can still read the box from the screen after this call.
    EXPECT_THROW(PromptBox(line1, line2, keySet, result), platform::ScriptExhausted);
  }

  // A screen with something on every cell, so that a restore can be seen.
  void fillScreen() {
    // Neighbouring rows differ in letter and attribute. The attributes repeat after 16 rows, but
    // the letters run from B to Z without repeating, so a restore that is off by some rows is
    // noticed too.
    for (int r = 1; r <= kScreenRows; ++r)
      PrintAt(r, 1, text(kScreenColumns, static_cast<char>('A' + r % 26)), 0x10 + r % 16);
  }

  // Returns a copy, so a snapshot taken before a box is drawn stays as it was and can be compared
  // with the screen afterwards.
  std::vector<platform::Cell> cells() const {
    std::vector<platform::Cell> v;
    for (const auto& row : con.screen.cells) v.insert(v.end(), std::begin(row), std::end(row));
    return v;
  }
};

// The edges follow from the longer line, taken as at least 15 characters: 40 minus or plus half
// its length, rounded down, and 4 more. For 33 characters the half is 16, which gives columns 20
// and 60; two empty lines give 29 and 51, the same as 15 characters.
TEST_F(PromptBoxTest, TheLongerLineSizesTheBox) {
  struct Case {
    int len1, len2;
    int left, right;
  } cases[] = {
      {20, 30, 21, 59}, {30, 20, 21, 59}, {30, 30, 21, 59}, {33, 0, 20, 60},
      {15, 15, 29, 51}, {0, 0, 29, 51},   {16, 3, 28, 52},  {40, 10, 16, 64},
      {69, 69, 2, 78},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.len1) + " and " + std::to_string(c.len2) + " characters");
    // The widths go up and down through the cases, so the remains of a wider box would spoil the
    // checks for blanks beside a narrower one.
    ClearScreen();
    ShowNotice(text(c.len1, 'x'), text(c.len2, 'y'));
    // con.text gives code page 437 bytes: 0xDB is the full block of the sides, 0xDF the upper half
    // block of the top edge and 0xDC the lower half block of the bottom edge.
    EXPECT_EQ(con.text(7, c.left, c.left), "\xDB");
    EXPECT_EQ(con.text(7, c.right, c.right), "\xDB");
    EXPECT_EQ(con.text(7, c.left + 1, c.right - 1), text(c.right - c.left - 1, '\xDF'));
    EXPECT_EQ(con.text(13, c.left + 1, c.right - 1), text(c.right - c.left - 1, '\xDC'));
    EXPECT_EQ(con.text(10, c.left, c.left), "\xDB");
    EXPECT_EQ(con.text(10, c.right, c.right), "\xDB");
    EXPECT_EQ(con.text(7, c.left - 1, c.left - 1), " ");
    EXPECT_EQ(con.text(7, c.right + 1, c.right + 1), " ");
    // Both lines are centred on column 40 by themselves, not on each other. A line of 3 characters
    // starts at 39; an empty one gives the range 40 to 39, for which an empty string is expected.
    const int col1 = 40 - c.len1 / 2, col2 = 40 - c.len2 / 2;
    EXPECT_EQ(con.text(9, col1, col1 + c.len1 - 1), text(c.len1, 'x'));
    EXPECT_EQ(con.text(11, col2, col2 + c.len2 - 1), text(c.len2, 'y'));
  }
}

TEST_F(PromptBoxTest, ColoursAndShadowOfTheBox) {
  ShowNotice("Please Wait...");
  // Frame, interior and the text in the fill colour.
  EXPECT_EQ(con.attr(7, 29), kFrame);
  EXPECT_EQ(con.attr(10, 51), kFrame);
  EXPECT_EQ(con.attr(13, 40), kFrame);
  EXPECT_EQ(con.attr(8, 30), kFill);
  EXPECT_EQ(con.attr(9, 40), kFill);
  EXPECT_EQ(con.attr(12, 50), kFill);
  // The shadow: two columns on the right from row 8, one row below from column 31.
  for (int r = 8; r <= 14; ++r) {
    EXPECT_EQ(con.attr(r, 52), kShadow) << r;
    EXPECT_EQ(con.attr(r, 53), kShadow) << r;
  }
  for (int c = 31; c <= 53; ++c) EXPECT_EQ(con.attr(14, c), kShadow) << c;
  // These three cells lie just outside the ends of the shadow and keep the attribute of the
  // cleared screen. The shadow is set off from the box at columns 29 to 51 by two columns and one
  // row.
  EXPECT_EQ(con.attr(14, 30), 0x1F);
  EXPECT_EQ(con.attr(7, 52), 0x1F);
  EXPECT_EQ(con.attr(14, 54), 0x1F);
}

TEST_F(PromptBoxTest, ShadowFollowsTheLayout) {
  struct Case {
    int position;
    int shadowRow, shadowColumn;  // one cell that must be shadow, 0 for none
  } cases[] = {{0, 14, 53}, {1, 14, 27}, {2, 6, 53}, {3, 6, 27}, {4, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("shadow position " + std::to_string(c.position));
    ClearScreen();
    // Positions 0 to 3 put the shadow at the lower right, lower left, upper right and upper left;
    // 4 turns it off.
    PromptLayout.shadowPosition = static_cast<std::int16_t>(c.position);
    ShowNotice("Please Wait...");
    int shaded = 0;
    for (int r = 1; r <= kScreenRows; ++r)
      for (int col = 1; col <= kScreenColumns; ++col) shaded += con.attr(r, col) == kShadow;
    if (c.shadowRow == 0) {
      EXPECT_EQ(shaded, 0);
    } else {
      // The box is 23 columns wide and 7 rows high, so the strips have 23 and 14 cells. They share
      // two cells in the corner, which leaves 35.
      EXPECT_EQ(shaded, 23 + 7 * 2 - 2);  // the corner cells belong to both strips
      EXPECT_EQ(con.attr(c.shadowRow, c.shadowColumn), kShadow);
    }
  }
}

TEST_F(PromptBoxTest, NoticeSnapshot) {
  ShowNotice("File not found", "Press Any Key.");
  const std::string top = "█" + repeated("▀", 21) + "█";
  const std::string side = "█" + repeated(" ", 21) + "█";
  const std::string bottom = "█" + repeated("▄", 21) + "█";
  const std::string pad(28, ' ');
  // toString gives UTF-8, unlike con.text, so the frame can be written here as it looks. The 14
  // characters of each line start at column 33, three blanks after the left side.
  EXPECT_EQ(con.toString(), screen({"", "", "", "", "", "",
                                    pad + top,
                                    pad + side,
                                    pad + "█   File not found    █",
                                    pad + side,
                                    pad + "█   Press Any Key.    █",
                                    pad + side,
                                    pad + bottom}));
}

TEST_F(PromptBoxTest, LayoutMovesTheBoxAndItsLines) {
  PromptLayout.topRow = 20;
  PromptLayout.bottomRow = 22;
  // The offset counts from the top row, so the line lands on row 21, the one interior row of this
  // three-row box. Its 12 characters start at column 34.
  PromptLayout.line1Offset = 1;
  ShowNotice("<Esc> = Menu");
  const std::string pad(28, ' ');
  EXPECT_EQ(con.toString(), screen({"", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                                    "", "", "", "",
                                    pad + "█" + repeated("▀", 21) + "█",
                                    pad + "█    <Esc> = Menu     █",
                                    pad + "█" + repeated("▄", 21) + "█"}));
  // The shadow follows the bottom row of the layout: with the box ending at 22 it lies on row 23.
  EXPECT_EQ(con.attr(23, 31), kShadow);
}

TEST_F(PromptBoxTest, AnEmptySecondLinePrintsNothing) {
  ShowNotice("Only one line", "");
  EXPECT_EQ(con.text(11, 30, 50), text(21, ' '));
  EXPECT_EQ(con.text(9, 34, 46), "Only one line");
}

// The answer comes back as the character code of the accepted key, in the case in which it was
// typed. Rejected events are used up on the way: an empty script and no exception together show
// that the box stopped at exactly the last event.
TEST_F(PromptBoxTest, QuestionAnswers) {
  struct Case {
    const char* name;
    std::vector<platform::InputEvent> script;
    int answer;
  } cases[] = {
      {"x and F1 are ignored, y answers", {keys::ch('x'), keys::F1, keys::ch('y')}, 121},
      {"capital N", {keys::ch('N')}, 78},
      {"Esc is always accepted", {keys::Esc}, 27},
      {"a mouse click is not an answer", {keys::mouse(9, 40), keys::ch('n')}, 110},
      {"Enter is not in the set", {keys::Enter, keys::Space, keys::ch('Y')}, 89},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    con.push(c.script);
    int result = 0;
    PromptBox("Save changes?", "<Y> = Yes  <N> = No", "YyNn", result);
    EXPECT_EQ(result, c.answer);
    EXPECT_TRUE(con.script.empty());
  }
  // Counted over all cases, so no rejected key or mouse click in them made a sound.
  EXPECT_EQ(con.beeps, 0);
}

TEST_F(PromptBoxTest, QuestionKeepsWaitingForAnAnswer) {
  con.push({keys::ch('x'), keys::F1, keys::mouse(9, 40)});
  showWaiting("Save changes?", "<Y> = Yes  <N> = No", "YyNn");
  EXPECT_EQ(con.text(9, 34, 46), "Save changes?");
}

TEST_F(PromptBoxTest, MessageReturnsOnAnyKeyButNotAMouseClick) {
  const platform::InputEvent anyKeys[] = {keys::F1, keys::Up, keys::ch('q'), keys::Esc, keys::Enter};
  for (const auto& k : anyKeys) {
    con.push(k);
    // With an empty key set the key that ends the wait is not reported. The 5 is an arbitrary mark
    // that must come back unchanged.
    int result = 5;
    PromptBox("Done.", "Press Any Key.", "", result);
    EXPECT_EQ(result, 5);
    EXPECT_TRUE(con.script.empty());
  }
  con.push(keys::mouse(9, 40));
  showWaiting("Done.", "Press Any Key.", "");
}

TEST_F(PromptBoxTest, WaitingBoxesRestoreTheScreenUnderThem) {
  fillScreen();
  const auto before = cells();
  con.push(keys::ch('y'));
  EXPECT_EQ(AskQuestion("Delete the file?", "<Y> = Yes  <N> = No", "YyNn"), 'y');
  EXPECT_EQ(cells(), before);
  con.push(keys::F1);
  // The line has 121 characters, so the box is cut to the full width of the screen and part of its
  // shadow falls off the edge. The restore has to work for that cut area as well.
  ShowMessage("A long message line that carries a path: " + text(80, 'p'), "Press Any Key.");
  EXPECT_EQ(cells(), before);
}

TEST_F(PromptBoxTest, NoticeReturnsAtOnceAndSavesNothing) {
  fillScreen();
  const auto before = cells();
  // The result argument is also an input: NoWait turns the call into a notice, while another value
  // with the same empty key set makes it wait for a key.
  int result = NoWait;
  PromptBox("Please Wait...", "", "", result);
  EXPECT_EQ(result, NoWait);
  EXPECT_NE(cells(), before);
  EXPECT_EQ(con.waits, 0);
  // A notice that saved its area would never give the memory back; many notices
  // followed by a question would then leave the question's box on the screen.
  for (int i = 0; i < 200; ++i) ShowNotice("Please Wait...");
  // The notices have overwritten the pattern. Filling again gives the same cells as in the earlier
  // snapshot, so that one still serves for the comparison.
  fillScreen();
  con.push(keys::Esc);
  EXPECT_EQ(AskQuestion("Continue?", "", "YyNn"), 27);
  EXPECT_EQ(cells(), before);
}

TEST_F(PromptBoxTest, AnUnsavableAreaLeavesTheBoxOnTheScreen) {
  ConsoleRecord whole = masterRecord;
  whole.top = 1, whole.left = 1, whole.bottom = 25, whole.right = 80;
  std::vector<int> held;
  // SaveArea returns -1 when it cannot save. Saves of the whole screen may fail while a little
  // memory is left, so the loop after this one uses up the rest with single cells.
  for (int h; (h = SaveArea(whole)) != -1;) held.push_back(h);
  ConsoleRecord cell = whole;
  cell.bottom = 1, cell.right = 1, cell.shadowColour = 0;
  for (int h; (h = SaveArea(cell)) != -1;) held.push_back(h);
  fillScreen();
  con.push(keys::Enter);
  // The box is still drawn and still waits for its key, but there is nothing to put back, so its
  // text remains after the return.
  ShowMessage("No memory left for the area", "Press Any Key.");
  EXPECT_EQ(con.text(9, 27, 53), "No memory left for the area");
  // The loops above stopped before storing a -1, so the list holds valid handles and gives back
  // what this test took.
  for (int h : held) ReleaseArea(h);
}

TEST_F(PromptBoxTest, LinesWiderThanTheScreenAreCutAndTheBoxStaysOnIt) {
  const std::string path = "Cannot open /home/someone/a/very/long/data/directory/of/the/supply/lists/of/the/depot/KIT.KTL";
  ASSERT_GT(path.size(), 78u);
  ShowNotice(path, "Press Any Key.");
  EXPECT_EQ(con.text(7, 1, 1), "\xDB");
  EXPECT_EQ(con.text(7, 80, 80), "\xDB");
  EXPECT_EQ(con.text(9, 1, 1), "\xDB");
  // With the frame on columns 1 and 80, columns 2 to 79 are left for text: the first 78 characters
  // are kept and the end of the path is lost.
  EXPECT_EQ(con.text(9, 2, 79), path.substr(0, 78));
  EXPECT_EQ(con.text(9, 80, 80), "\xDB");
  EXPECT_EQ(con.text(11, 33, 46), "Press Any Key.");
  for (int c = 3; c <= 80; ++c) EXPECT_EQ(con.attr(14, c), kShadow) << c;
  EXPECT_EQ(con.attr(14, 2), 0x1F);
  // Other rows are untouched.
  EXPECT_EQ(con.text(6, 1, 80), text(80, ' '));
  EXPECT_EQ(con.text(15, 1, 80), text(80, ' '));
}

// Half of 74 is 37, so the edges would be -1 and 81 and are pulled in to 1 and 80. The text still
// fits between them and keeps its usual start at column 3 instead of moving to column 2.
TEST_F(PromptBoxTest, AWideLineThatFitsKeepsItsCentre) {
  ShowNotice(text(74, 'w'), "");
  EXPECT_EQ(con.text(7, 1, 1), "\xDB");
  EXPECT_EQ(con.text(7, 80, 80), "\xDB");
  EXPECT_EQ(con.text(9, 3, 76), text(74, 'w'));
  EXPECT_EQ(con.text(9, 2, 2), " ");
  EXPECT_EQ(con.text(9, 77, 79), "   ");
}

// Every text exactly as the program shows it.
TEST_F(PromptBoxTest, DosErrorTexts) {
  struct Case {
    int code;
    const char* text;
  };
  const Case dos[] = {
      {1, "Invalid DOS function number"},
      {2, "File not found"},
      {3, "Path not found"},
      {4, "Too many files - no handles left"},
      {5, "Access denied"},
      {6, "Invalid handle"},
      {7, "Memory control blocks destroyed"},
      {8, "Insufficient memory"},
      {9, "Invalid memory block address"},
      {10, "Invalid environment"},
      {11, "Invalid format"},
      {12, "Invalid access code"},
      {13, "Invalid data"},
      {15, "Invalid drive"},
      {16, "Attempt to remove current directory"},
      {17, "Not same device"},
      {18, "No (more) matching files"},
      {19, "Disk write protected"},
      {20, "Invalid drive or device number"},
      {21, "Drive or device not ready (no disk, door open, etc)"},
      {22, "Unknown command sent to device driver"},
      {23, "Drive or device data (CRC) error"},
      {24, "Invalid device drive request structure"},
      {25, "Seek error"},
      {26, "Unknown media type"},
      {27, "Sector not found"},
      {28, "Printer out of paper"},
      {29, "Drive or device write fault (or Disk Full)"},
      {30, "Drive or device read fault"},
      {31, "General drive or device failure"},
      {32, "Sharing violation"},
      {33, "Lock violation"},
      {34, "Invalid disk change"},
      {35, "FCB unavailable"},
      {36, "Sharing buffer overflow"},
      {50, "Network request not supported"},
      {51, "Remote computer not listening"},
      {52, "Duplicate name on network"},
      {53, "Network name not found"},
      {54, "Network busy"},
      {55, "Network device no longer exists"},
      {56, "Net BIOS command limit exceeded"},
      {57, "Network adapter hardware error"},
      {58, "Incorrect response from network"},
      {59, "Unexpected network error"},
      {60, "Incompatible remote adapter"},
      {61, "Print queue full"},
      {62, "Not enough space for print file"},
      {63, "Print file deleted"},
      {64, "Network name deleted"},
      {65, "Access denied"},
      {66, "Network device type incorrect"},
      {67, "Network name not found"},
      {68, "Network name limit exceeded"},
      {69, "Net BIOS session limit exceeded"},
      {70, "Temporarily paused"},
      {71, "Network request not accepted"},
      {72, "Print/disk redirection paused"},
      {80, "File already exists"},
      {82, "Cannot make directory entry"},
      {83, "Interrupt 24H failure"},
      {84, "Too many redirections"},
      {85, "Duplicate redirection"},
      {86, "Invalid password"},
      {87, "Invalid parameter"},
      {88, "Network device fault"},
  };
  // Codes 1 to 12 and 15 have the texts of the DOS codes that are 19 higher: 2 reads like 21. Code
  // 0 is worded differently from DOS code 19, so the one table cannot simply stand in for the
  // other.
  const Case device[] = {
      {0, "Attempt to write on write-protected disk"},
      {1, "Invalid drive or device number"},
      {2, "Drive or device not ready (no disk, door open, etc)"},
      {3, "Unknown command sent to device driver"},
      {4, "Drive or device data (CRC) error"},
      {5, "Invalid device drive request structure"},
      {6, "Seek error"},
      {7, "Unknown media type"},
      {8, "Sector not found"},
      {9, "Printer out of paper"},
      {10, "Drive or device write fault (or Disk Full)"},
      {11, "Drive or device read fault"},
      {12, "General drive or device failure"},
      {15, "Invalid disk change"},
  };
  // Unlisted numbers, the gaps in the table among them.
  const int dosGaps[] = {-1, 0, 14, 37, 40, 45, 49, 73, 76, 79, 81, 89, 99, 300};
  // Adding 19 to 13 and 14 would lead to the sharing and lock violations of the DOS table, yet as
  // device codes they have no text.
  const int deviceGaps[] = {-1, 13, 14, 16, 17, 18, 19};
  for (const auto& c : dos) EXPECT_EQ(DosErrorText(c.code), c.text) << "DOS code " << c.code;
  for (const auto& c : device) EXPECT_EQ(DeviceErrorText(c.code), c.text) << "device code " << c.code;
  for (int code : dosGaps) EXPECT_EQ(DosErrorText(code), "Unrecognized error number") << code;
  for (int code : deviceGaps)
    EXPECT_EQ(DeviceErrorText(code), "Unrecognized error number") << code;
}

TEST_F(PromptBoxTest, ReportDosErrorShowsTheRecordedFailureAndWaits) {
  struct Case {
    int dosCode;
    std::string line;
  } cases[] = {{3, "Path not found"}, {5, "Access denied"}, {99, "Unrecognized error number"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ClearScreen();
    // The first number stays 53 while the expected text follows the second. As a DOS code 53 has a
    // text of its own, so a mix-up of the two fields would show.
    files.setLastError({53, c.dosCode, 0});
    EXPECT_THROW(ReportDosError(-1), platform::ScriptExhausted);
    const int column = 40 - static_cast<int>(c.line.size()) / 2;
    EXPECT_EQ(con.text(9, column, column + static_cast<int>(c.line.size()) - 1), c.line);
    EXPECT_EQ(con.text(11, 33, 46), "Press Any Key.");
  }
}

TEST_F(PromptBoxTest, ReportDosErrorAfterARealFailure) {
  platform::FileHandle h = -1;
  // The failed open records the error by itself, with no setLastError here. If it succeeded the
  // rest would mean nothing, hence the ASSERT.
  ASSERT_NE(files.open(dir.file("MISSING.KTL"), platform::OpenMode::Read, h), 0);
  EXPECT_THROW(ReportDosError(-1), platform::ScriptExhausted);
  EXPECT_EQ(con.text(9, 33, 46), "File not found");

  fillScreen();
  const auto before = cells();
  // The click must be passed over and F10 must end the wait; the empty script shows that both were
  // read.
  con.push({keys::mouse(9, 40), keys::F10});
  ReportDosError(-1);
  EXPECT_TRUE(con.script.empty());
  EXPECT_EQ(cells(), before);
}

TEST_F(PromptBoxTest, ReportDosErrorIgnoresOtherCodes) {
  fillScreen();
  const auto before = cells();
  // A failure is on record, so the silence below is due to the argument: of the values tried in
  // these tests, -1 is the one that brings up the box. Even 53, equal to the recorded first
  // number, does nothing.
  files.setLastError({53, 2, 0});
  for (int code : {0, 1, 53, -2}) ReportDosError(code);
  EXPECT_EQ(cells(), before);
  EXPECT_EQ(con.waits, 0);
}

}  // namespace
}  // namespace torvik::console
