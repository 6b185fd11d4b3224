/*
 * Runs PickList and ScrollBar over scripted events and checks the drawn box, the record fields and
 * the tags. PickList takes its starting entry from rec.selectedIndex and writes the chosen entry
 * and the ending event back into rec, so consecutive runs in a test build on each other unless the
 * index is set again. A run whose script holds an ending event returns with the screen restored;
 * one whose script runs out throws and leaves the list visible. ScrollBar is also called directly,
 * to check where the thumb goes and how little is redrawn.
 */
#include "console/pick_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "tests/support/test_env.h"

namespace torvik::console {
namespace {

using testing::screenOf;

using platform::InputEvent;
namespace keys = platform::keys;

// Entries count from 1: element 0 is an empty filler, so a list of 25 has 26 elements and
// entries[1] is "ENTRY01".
std::vector<std::string> numberedEntries(int n) {
  std::vector<std::string> e(1);
  char name[16];
  for (int i = 1; i <= n; ++i) {
    std::snprintf(name, sizeof name, "ENTRY%02d", i);
    e.push_back(name);
  }
  return e;
}

// Esc, Enter and a mouse press end the list, as both callers ask for.
const std::vector<std::string> kExitKeys = {"", "\x1B", "\r", ""};

class PickListTest : public testing::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // Works on a copy of the master record, so box positions and key results written by a test do
    // not reach masterRecord.
    rec = masterRecord;
    placeBox(5, 20, 15, 50);  // nine inner rows
    rec.selectedIndex = 1;
  }

  // Rows and columns count from 1 and include the frame. The record stores 16-bit values, hence
  // the casts.
  void placeBox(int top, int left, int bottom, int right) {
    rec.top = static_cast<std::int16_t>(top);
    rec.left = static_cast<std::int16_t>(left);
    rec.bottom = static_cast<std::int16_t>(bottom);
    rec.right = static_cast<std::int16_t>(right);
  }

  // Runs the list over the script and expects it to end.
  void run(const std::vector<InputEvent>& script) {
    // Without an ending event in the script ScriptExhausted comes out of this call and fails the
    // test.
    con.push(script);
    PickList(rec, entries, " Title ", tags, exitKeys);
  }

  // Runs the list until the script is used up, leaving it on the screen.
  void runOpen(const std::vector<InputEvent>& script) {
    // The exception passes through PickList before it puts the old screen back, which is what lets
    // the checks below read the list from the screen.
    con.push(script);
    EXPECT_THROW(PickList(rec, entries, " Title ", tags, exitKeys), platform::ScriptExhausted);
  }

  // Page rows count from 1 below the top frame. The text starts at left + 2, as left + 1 holds the
  // tag marker. On a blank row find_last_not_of gives npos, and adding 1 wraps it to 0, so the
  // result is empty.
  std::string rowText(int pageRow) const {
    std::string t = con.text(rec.top + pageRow, rec.left + 2, rec.right - 2);
    return t.substr(0, t.find_last_not_of(' ') + 1);
  }

  int innerRows() const { return rec.bottom - rec.top - 1; }

  // The entries shown, one per page row ("" for a blank row).
  std::vector<std::string> shown() const {
    std::vector<std::string> v;
    for (int k = 1; k <= innerRows(); ++k) v.push_back(rowText(k));
    return v;
  }

  // The page rows drawn in the highlight colour.
  std::vector<int> highlightedRows() const {
    // Collects the rows instead of stopping at the first, so a highlight left behind on an old row
    // makes the comparison fail.
    std::vector<int> v;
    for (int k = 1; k <= innerRows(); ++k)
      if (con.attr(rec.top + k, rec.left + 1) == rec.highlightColour) v.push_back(k);
    return v;
  }

  // Column right, rows top+1 .. bottom-1.
  std::string barColumn() const {
    // The bar shares its column with the right frame line, so this gives frame characters when no
    // bar is drawn.
    std::string s;
    for (int r = rec.top + 1; r <= rec.bottom - 1; ++r) s += con.text(r, rec.right, rec.right);
    return s;
  }

  ConsoleRecord rec;
  // With nine rows, 25 entries make pages starting at 1, 10 and 19, the last one with seven
  // entries and two blank rows.
  std::vector<std::string> entries = numberedEntries(25);
  // Runs parallel to entries, filler included. Empty by default, which switches tagging off.
  std::vector<int> tags;
  std::vector<std::string> exitKeys = kExitKeys;
};

std::vector<InputEvent> repeat(const InputEvent& e, int times) {
  return std::vector<InputEvent>(static_cast<std::size_t>(times), e);
}

// Joins two scripts, for instance nine Downs followed by eight Ups; the left one is copied, not
// changed.
std::vector<InputEvent> operator+(std::vector<InputEvent> a, const std::vector<InputEvent>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The last three numbers are entry numbers, not page rows; the test converts the highlighted one
// to a row itself.
struct PagingCase {
  const char* name;
  int selectedIndex;
  bool wrap;
  std::vector<InputEvent> keys;
  int firstShown, lastShown, highlighted;
};

TEST_F(PickListTest, PagesAndHighlightFollowTheCursorKeys) {
  using keys::Down;
  using keys::End;
  using keys::Home;
  using keys::Left;
  using keys::PgDn;
  using keys::PgUp;
  using keys::Right;
  using keys::Up;
  // Single steps scroll by one row, so Down from entry 9 shows 2 to 10. Right and Left add or take
  // nine and stop at the ends: from 24, Right would reach 33 and is held at 25. PgDn first goes to
  // the bottom of the page and turns it on the next press. With wrap on, a move past one end lands
  // on the other.
  const std::vector<PagingCase> cases = {
      {"opening", 1, false, {}, 1, 9, 1},
      {"down to the last row of the page", 1, false, repeat(Down, 8), 1, 9, 9},
      {"down from entry 9 scrolls by one", 1, false, repeat(Down, 9), 2, 10, 10},
      {"up within the scrolled page", 1, false, repeat(Down, 9) + repeat(Up, 8), 2, 10, 2},
      {"up above the page scrolls by one", 1, false, repeat(Down, 9) + repeat(Up, 9), 1, 9, 1},
      {"end", 1, false, {End}, 19, 25, 25},
      {"pgup from the last entry goes to the page top", 1, false, {End, PgUp}, 19, 25, 19},
      {"second pgup shows 10 to 18", 1, false, {End, PgUp, PgUp}, 10, 18, 10},
      {"third pgup reaches entry 1", 1, false, {End, PgUp, PgUp, PgUp}, 1, 9, 1},
      {"pgup on entry 1 does nothing", 1, false, {PgUp}, 1, 9, 1},
      {"pgdn goes to the page bottom", 1, false, {PgDn}, 1, 9, 9},
      {"pgdn on the page bottom turns the page", 1, false, {PgDn, PgDn}, 10, 18, 18},
      {"pgdn limited to N", 1, false, {PgDn, PgDn, PgDn}, 19, 25, 25},
      {"pgdn on the last entry does nothing", 1, false, {PgDn, PgDn, PgDn, PgDn}, 19, 25, 25},
      {"up on entry 1 does nothing", 1, false, {Up}, 1, 9, 1},
      {"down on entry N does nothing", 1, false, {End, Down}, 19, 25, 25},
      {"right moves a page of rows", 1, false, {Right}, 10, 18, 10},
      {"right limited to N", 1, false, {End, Up, Right}, 19, 25, 25},
      {"left back to entry 1", 1, false, {Right, Left}, 1, 9, 1},
      {"left limited to 1", 1, false, {Down, Down, Left}, 1, 9, 1},
      {"home from the end", 1, false, {End, Home}, 1, 9, 1},
      {"remembered entry on a later page", 20, false, {}, 19, 25, 20},
      {"remembered entry beyond N", 40, false, {}, 19, 25, 25},
      {"remembered entry 0", 0, false, {}, 1, 9, 1},
      {"other keys do nothing", 1, false, {keys::F3, keys::ch('x'), keys::Tab}, 1, 9, 1},
      {"wrap: up on entry 1", 1, true, {Up}, 19, 25, 25},
      {"wrap: down on entry N", 1, true, {End, Down}, 1, 9, 1},
      {"wrap: left on entry 1", 1, true, {Left}, 19, 25, 25},
      {"wrap: right on entry N", 1, true, {End, Right}, 1, 9, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearScreen();
    rec.selectedIndex = static_cast<std::int16_t>(c.selectedIndex);
    rec.wrapAround = c.wrap ? 1 : 0;
    runOpen(c.keys);
    std::vector<std::string> expected;
    for (int i = c.firstShown; i <= c.lastShown; ++i) expected.push_back(entries[i]);
    while (static_cast<int>(expected.size()) < innerRows()) expected.push_back("");
    EXPECT_EQ(shown(), expected);
    // Turns an entry number into a page row: entry 25 on a page that starts at 19 is in row 7.
    // Comparing whole vectors also rules out a second highlight.
    EXPECT_EQ(highlightedRows(), std::vector<int>{c.highlighted - c.firstShown + 1});
    // Starts one row below the last entry, which is row 8 for entries 19 to 25. The fill colour
    // there shows that no highlight is left from an earlier page.
    for (int k = c.lastShown - c.firstShown + 2; k <= innerRows(); ++k)
      EXPECT_EQ(con.attr(rec.top + k, rec.right - 1), rec.fillColour) << "blank row " << k;
  }
}

TEST_F(PickListTest, EndingEventAndChosenEntry) {
  struct Case {
    const char* name;
    InputEvent end;
    int scanCode;
    int charCode;
    int leftButton;
    bool cancelled;
  };
  const std::vector<Case> cases = {
      {"esc", keys::Esc, 1, 27, 0, true},
      {"enter", keys::Enter, 28, 13, 0, false},
      {"mouse press", keys::mouse(12, 40), 40, 12, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each run writes its choice back, so without this the second case would start on entry 3 and
    // end on 5.
    rec.selectedIndex = 1;
    run({keys::Down, keys::Down, c.end});
    EXPECT_EQ(rec.selectedIndex, 3);
    EXPECT_EQ(rec.scanCode, c.scanCode);
    EXPECT_EQ(rec.charCode, c.charCode);
    EXPECT_EQ(rec.leftButton, c.leftButton);
    // Both fields are needed to recognise a cancel, because a mouse press stores its column in
    // scanCode and its row in charCode; a press in column 1 also gives scanCode 1.
    EXPECT_EQ(rec.keyText == "\x1B" && rec.scanCode == 1, c.cancelled);
    EXPECT_TRUE(con.script.empty());
  }
}

TEST_F(PickListTest, MousePressIsIgnoredWithoutAnEmptyExitKey) {
  entries = numberedEntries(5);
  tags.assign(entries.size(), 0);
  exitKeys = {"", "\x1B", "\r"};  // entry 0 is not an exit key
  // Column 57 puts the Space scan code into the key fields; it must not tag.
  run({keys::mouse(6, 57), keys::Down, keys::Enter});
  // Down moved from entry 1 to 2. Had the mouse press been taken for Space, it would have moved on
  // as well and the choice would be 3.
  EXPECT_EQ(rec.selectedIndex, 2);
  EXPECT_EQ(rec.scanCode, 28);
  EXPECT_EQ(tags, std::vector<int>(entries.size(), 0));
}

TEST_F(PickListTest, SpaceTagsAndMovesOn) {
  entries = numberedEntries(5);
  tags.assign(entries.size(), 0);
  // The two presses tag entries 1 and 2 and leave the highlight on 3. Row 1 is back in the fill
  // colour but keeps its marker.
  runOpen({keys::Space, keys::Space});
  EXPECT_EQ(con.text(rec.top + 1, rec.left + 1, rec.left + 1), "\x04");
  EXPECT_EQ(con.text(rec.top + 2, rec.left + 1, rec.left + 1), "\x04");
  EXPECT_EQ(con.text(rec.top + 3, rec.left + 1, rec.left + 1), " ");
  EXPECT_EQ(con.attr(rec.top + 1, rec.left + 1), rec.fillColour);
  EXPECT_EQ(highlightedRows(), std::vector<int>{3});

  // On the last entry Space tags and stays; a second Space takes the tag off again.
  ClearScreen();
  tags.assign(entries.size(), 0);
  rec.selectedIndex = 1;
  // There is no entry after 5 to move to, so the highlight stays. A tag is stored as -1 at the
  // entry's own index, with element 0 unused.
  run({keys::End, keys::Space, keys::Enter});
  EXPECT_EQ(rec.selectedIndex, 5);
  EXPECT_EQ(tags, (std::vector<int>{0, 0, 0, 0, 0, -1}));

  // rec still holds entry 5 from the run before, so this Space meets the tagged entry and takes
  // its tag off.
  runOpen({keys::Space});
  EXPECT_EQ(con.text(rec.top + 5, rec.left + 1, rec.left + 1), " ");
  EXPECT_EQ(con.attr(rec.top + 5, rec.left + 1), rec.highlightColour);
  EXPECT_EQ(tags, std::vector<int>(entries.size(), 0));
}

TEST_F(PickListTest, SpaceOnThePageBottomScrollsByOne) {
  tags.assign(entries.size(), 0);
  // Eight Downs reach entry 9 in the bottom row. Space tags it and moves to 10, which scrolls the
  // page to 2 to 10, so the marker is now found in row 8.
  runOpen(repeat(keys::Down, 8) + std::vector<InputEvent>{keys::Space});
  EXPECT_EQ(rowText(1), "ENTRY02");
  EXPECT_EQ(highlightedRows(), std::vector<int>{9});
  EXPECT_EQ(con.text(rec.top + 8, rec.left + 1, rec.left + 1), "\x04");
  EXPECT_EQ(tags[9], -1);
}

TEST_F(PickListTest, TaggedMarkerShownOnOpening) {
  entries = numberedEntries(5);
  tags = {0, 0, 0, -1, 0, 0};
  runOpen({});
  EXPECT_EQ(con.text(rec.top + 3, rec.left + 1, rec.left + 1), "\x04");
  EXPECT_EQ(con.text(rec.top + 2, rec.left + 1, rec.left + 1), " ");
}

TEST_F(PickListTest, SpaceWithoutMatchingTagArrayDoesNothing) {
  entries = numberedEntries(5);
  // Five entries make a vector of six, so the sizes tried are 0, 5 and 7. With none of them does
  // Space tag or move on, hence the choice of entry 1.
  for (std::size_t size : {std::size_t{0}, entries.size() - 1, entries.size() + 1}) {
    SCOPED_TRACE(size);
    tags.assign(size, 0);
    rec.selectedIndex = 1;
    run({keys::Space, keys::Enter});
    EXPECT_EQ(rec.selectedIndex, 1);
    EXPECT_EQ(tags, std::vector<int>(size, 0));
  }
}

TEST_F(PickListTest, ListEndsAtTheFirstEmptyEntry) {
  // The filler in element 0 does not end the list, but the empty element 3 does: End stops at TWO,
  // and HIDDEN is neither shown nor reachable.
  entries = {"", "ONE", "TWO", "", "HIDDEN"};
  runOpen({keys::End});
  EXPECT_EQ(shown(), (std::vector<std::string>{"ONE", "TWO", "", "", "", "", "", "", ""}));
  EXPECT_EQ(highlightedRows(), std::vector<int>{2});
}

// " None" is no entry: it cannot be tagged, and the entries come back as they were.
TEST_F(PickListTest, EmptyListShowsNone) {
  // An empty list comes in two forms: the first entry is empty, or there is nothing behind the
  // filler.
  for (auto given : {std::vector<std::string>{"", ""}, std::vector<std::string>{""}}) {
    SCOPED_TRACE(given.size());
    entries = given;
    tags.assign(entries.size(), 0);
    ClearScreen();
    runOpen({keys::Space, keys::Down});
    // The first blank is the marker column, still empty after Space; the second belongs to the
    // text " None".
    EXPECT_EQ(con.text(rec.top + 1, rec.left + 1, rec.left + 6), "  None");
    run({keys::Enter});
    // Enter reports 1 even though there is no entry, so the index alone does not tell a caller
    // that something was chosen.
    EXPECT_EQ(rec.selectedIndex, 1);
    EXPECT_EQ(entries, given);
    EXPECT_EQ(tags, std::vector<int>(given.size(), 0));
  }
}

TEST_F(PickListTest, ScrollBarOnlyWhenEntriesDoNotFit) {
  // Eight entries fit into nine rows, so the right side stays a plain frame line.
  entries = numberedEntries(8);
  runOpen({});
  EXPECT_EQ(barColumn(), std::string(9, '\xB3'));

  entries = numberedEntries(25);
  ClearScreen();
  runOpen({});
  // Nine inner rows hold an arrow at both ends and a track of seven between them; entry 1 puts the
  // thumb in the first track row.
  EXPECT_EQ(barColumn(), "\x18\xB2\xB0\xB0\xB0\xB0\xB0\xB0\x19");
  runOpen({keys::End});
  EXPECT_EQ(barColumn(), "\x18\xB0\xB0\xB0\xB0\xB0\xB0\xB2\x19");
  // With entry 25 the thumb is in the last track row, top + 8. It has the letter colour, the rest
  // of the track the highlight colour.
  EXPECT_EQ(con.attr(rec.top + 8, rec.right), rec.letterColour);
  EXPECT_EQ(con.attr(rec.top + 2, rec.right), rec.highlightColour);
}

TEST_F(PickListTest, ScreenRestoredAfterwards) {
  // Every row gets a letter of its own, B to Z, so an area put back one row off would not match.
  for (int r = 1; r <= 25; ++r) PrintAt(r, 1, std::string(80, static_cast<char>('A' + r)), 0x1E);
  const platform::TextScreen before = con.screen;
  run({keys::End, keys::Enter});
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c)
      ASSERT_EQ(con.screen.cells[r][c], before.cells[r][c]) << "row " << r + 1 << " col " << c + 1;
}

TEST_F(PickListTest, NothingShownWhenTheAreaCannotBeSaved) {
  std::vector<int> held;
  // Takes save areas until SaveArea returns a negative number, so that the one PickList needs is
  // refused.
  for (int h = SaveArea(rec); h >= 0; h = SaveArea(rec)) held.push_back(h);
  ASSERT_FALSE(held.empty());
  const std::string before = con.toString();
  rec.selectedIndex = 40;  // a list that ran would have limited it to 25
  con.push(keys::Enter);
  PickList(rec, entries, " Title ", tags, exitKeys);
  EXPECT_EQ(con.toString(), before);
  EXPECT_EQ(rec.selectedIndex, 40);
  // The Enter is still waiting, which shows that PickList returned before it read an event.
  EXPECT_EQ(con.script.size(), 1u);
  // Gives the areas back, so later calls in the same process can save again.
  for (int h : held) ReleaseArea(h);
}

TEST_F(PickListTest, WholeScreenOfAScrolledList) {
  placeBox(4, 30, 10, 50);
  entries = numberedEntries(12);
  // Keeps the two digits of "ENTRY03" and builds "FILE03.KTL" from them.
  for (int i = 1; i <= 12; ++i) entries[i] = "FILE" + entries[i].substr(5) + ".KTL";
  // Text has columns 32 to 48, 17 characters, so the name is cut after "A_VERY_LONG_NAME_".
  entries[4] = "A_VERY_LONG_NAME_THAT_IS_CUT";
  // The box has five inner rows. Six Downs go from entry 1 to 7, which leaves entries 3 to 7 on
  // the page and the highlight in screen row 9.
  con.push(repeat(keys::Down, 6));
  EXPECT_THROW(PickList(rec, entries, " Select ", tags, exitKeys), platform::ScriptExhausted);
  EXPECT_EQ(con.toString(), screenOf({
      "",
      "",
      "",
      "                             ┌─ Select ──────────┐",
      "                             │ FILE03.KTL        ↑",
      "                             │ A_VERY_LONG_NAME_ ░",
      "                             │ FILE05.KTL        ▓",
      "                             │ FILE06.KTL        ░",
      "                             │ FILE07.KTL        ↓",
      "                             └───────────────────┘",
      "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
  }));
  EXPECT_EQ(con.attr(4, 33), rec.frameColour);
  // Covers the inner width from frame to frame, so the marker column and the blank before the bar
  // must be coloured too.
  for (int c = 31; c <= 49; ++c) {
    EXPECT_EQ(con.attr(5, c), rec.fillColour) << c;
    EXPECT_EQ(con.attr(9, c), rec.highlightColour) << c;
  }
  // The shadow falls one row down and two columns to the right of the box.
  EXPECT_EQ(con.attr(11, 32), rec.shadowColour);
  EXPECT_EQ(con.attr(5, 52), rec.shadowColour);
}

class ScrollBarTest : public testing::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    rec = masterRecord;
    rec.top = 5, rec.left = 20, rec.bottom = 15, rec.right = 50;  // a track of 7 rows
  }

  // The track row (1-based) that shows the thumb, or 0.
  int thumbRow() const {
    // Searches the whole track between the arrows and fails on a second thumb, which would mean
    // the old one was not erased. Screen row top + 2 is track row 1.
    int found = 0;
    for (int r = rec.top + 2; r <= rec.bottom - 2; ++r)
      if (con.text(r, rec.right, rec.right) == "\xB2") {
        EXPECT_EQ(found, 0) << "two thumbs";
        found = r - rec.top - 1;
      }
    return found;
  }

  ConsoleRecord rec;
};

TEST_F(ScrollBarTest, ThumbRow) {
  struct Case {
    int total, position, row;
  };
  // The results fit position times 7 divided by total, rounded to the nearest row, with halves
  // going to the even one: 3 of 14 is 1.5 and gives 2, 5 of 14 is 2.5 and also gives 2. They are
  // held within 1 to 7, and a total of 0 gives 1.
  const std::vector<Case> cases = {
      {25, 1, 1},  {25, 25, 7}, {25, 13, 4}, {25, 2, 1},  {7, 7, 7},   {6, 6, 7},
      {3, 2, 5},   {14, 3, 2},  {14, 5, 2},  {14, 9, 4},  {10, 5, 4},  {25, 40, 7},
      {25, 0, 1},  {25, -3, 1}, {0, 5, 1},   {100, 99, 7}, {1000, 72, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.position << " of " << c.total);
    // A blank column makes ScrollBar draw the complete bar, so no case depends on the thumb of the
    // one before.
    ClearScreen();
    ScrollBar(rec, c.total, c.position);
    EXPECT_EQ(thumbRow(), c.row);
  }
}

TEST_F(ScrollBarTest, ThumbMovesAlone) {
  ScrollBar(rec, 25, 1);
  EXPECT_EQ(con.text(rec.top + 1, rec.right, rec.right), "\x18");
  EXPECT_EQ(con.text(rec.bottom - 1, rec.right, rec.right), "\x19");
  // The x lies in track row 4, between the old and the new thumb. It would vanish if the whole
  // track were drawn again.
  PrintAt(rec.top + 5, rec.right, "x", 0);  // only the thumb is redrawn from now on
  ScrollBar(rec, 25, 25);
  EXPECT_EQ(thumbRow(), 7);
  EXPECT_EQ(con.text(rec.top + 2, rec.right, rec.right), "\xB0");
  EXPECT_EQ(con.attr(rec.top + 2, rec.right), rec.highlightColour);
  EXPECT_EQ(con.text(rec.top + 5, rec.right, rec.right), "x");

  // An unchanged thumb is not drawn again.
  SetAreaColour([&] {
    // The area is the single cell of the thumb. Recolouring it while leaving its character alone
    // makes a later redraw visible.
    ConsoleRecord a = rec;
    a.top = a.bottom = static_cast<std::int16_t>(rec.top + 8);
    a.left = rec.right;
    a.areaColour = 0x0E;
    return a;
  }());
  // 24 of 25 comes to 6.72 and rounds to row 7, where the thumb already is, so the cell must keep
  // its odd colour.
  ScrollBar(rec, 25, 24);
  EXPECT_EQ(con.attr(rec.top + 8, rec.right), 0x0E);
}

TEST_F(ScrollBarTest, SmallBoxes) {
  struct Case {
    int innerRows;
    std::string column;  // rows top+1 .. bottom-1 at column right
  };
  // One row has no space for both arrows and gets nothing, two rows hold just the arrows, and the
  // third is the first to leave a track, one row long, for the thumb.
  const std::vector<Case> cases = {
      {1, " "},
      {2, "\x18\x19"},
      {3, "\x18\xB2\x19"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.innerRows);
    ClearScreen();
    // The frame takes a row at the top and at the bottom, so three inner rows under top 5 put
    // bottom at 9.
    rec.bottom = static_cast<std::int16_t>(rec.top + c.innerRows + 1);
    ScrollBar(rec, 25, 25);
    std::string shown;
    for (int r = rec.top + 1; r <= rec.bottom - 1; ++r) shown += con.text(r, rec.right, rec.right);
    EXPECT_EQ(shown, c.column);
  }
}

}  // namespace
}  // namespace torvik::console
