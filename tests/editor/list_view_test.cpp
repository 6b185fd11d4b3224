// The list view: its screen, the window and the bar, opening, leaving, and what is
// written when the user leaves.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/shared_state.h"
#include "editor/editor.h"
#include "platform/headless/faulty_files.h"
#include "platform/services.h"
#include "slfile/item_table.h"
#include "tests/editor/list_view_fixture.h"

namespace torvik::testing::listview {
namespace {

namespace keys = platform::keys;
using Keys = std::vector<platform::InputEvent>;

const std::vector<Item> kThreeLines = {
    {"1", "5120001234567", "Hammer, Claw", "EA", "1", "GGG-H-86", "A"},
    note("Keep Dry"),
    {"2", "5120009876543", "Wrench, Adjustable", "EA", "2", "B107.1", "B2"},
};

const char* const kThreeLinesScreen[] = {
    "                    Inventory Information                     Additional Info   ",
    "╔Itm#╤═════NSN═════╤═══════NOMENCLATURE═══════╤QTY╤UI╤REMARK╦═PART NUMBER═╤REC#╗",
    "║1   │5120001234567│Hammer, Claw              │1  │EA│A     ║GGG-H-86     │1   ║",
    "║    │>>> NOTE >>> │Keep Dry                  │   │  │      ║             │2   ║",
    "║2   │5120009876543│Wrench, Adjustable        │2  │EA│B2    ║B107.1       │3   ║",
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
    "║Title > Tool Kit, General            TAM#> W32593          ║      TORVIK      ║",
    "║Number> SC 5180-90-CL-N26            ID# > A12             ║       V1.0       ║",
    "║Date  > 0195                         NSN > 5180001234567   ║       1995       ║",
    "╠═══════════════════════════════════════════════════════════╬══════════════════╣",
    "║ <◄─┘>=Edit Item   <F3>=Save File     <F6>=Add NOTE Line   ║    SCROLLING     ║",
    "║ <Esc>=Main Menu   <F4>=Insert Item   <F7>=Autonumbering   ║ <PgUp><PgDn><↑↓> ║",
    "║  <F2>=Next File   <F5>=Delete Item                        ║   <End><Home>    ║",
    "╚═══════════════════════════════════════════════════════════╩══════════════════╝",
};

std::string padded(std::string s) {
  s.resize(80, ' ');
  return s;
}

std::string expectedScreen(const std::string& statusLine) {
  std::string out;
  for (const char* line : kThreeLinesScreen) out += std::string(line) + "\n";
  return out + statusLine;
}

class ListViewScreen : public ListViewTest {};

TEST_F(ListViewScreen, FirstScreenShowsEveryColumnTheSlKitBoxAndTheStatusLine) {
  // The name as it lies on disk is lower case; the status line shows it in capitals and
  // the directory as it is.
  console::shared.currentFileName = "kit.ktl";
  dir.write("kit.ktl", slBytes(Header{}, kThreeLines));
  EXPECT_EQ(run({}), -1);

  EXPECT_EQ(tty.toString(), expectedScreen(padded("File > " + dir.path() + "KIT.KTL")));
  EXPECT_EQ(barRow(), 3);
  // The bar covers the column groups; the frame characters between them keep the text
  // colour.
  for (int c = 1; c <= 80; ++c) {
    const bool frame = c == 1 || c == 6 || c == 20 || c == 47 || c == 51 || c == 54 ||
                       c == 61 || c == 75 || c == 80;
    EXPECT_EQ(tty.attr(3, c), frame ? console::ScreenTextColour : console::RowHighlightColour)
        << "column " << c;
    EXPECT_EQ(tty.attr(4, c), console::ScreenTextColour) << "column " << c;
  }
  EXPECT_EQ(tty.attr(25, 1), console::InputFieldColour);
  EXPECT_EQ(tty.attr(25, 80), console::InputFieldColour);
  EXPECT_EQ(tty.attr(17, 10), console::ScreenTextColour);
}

TEST_F(ListViewScreen, AutoNumberedMarkForAnyFlagButZero) {
  struct Case {
    int flag;
    bool shown;
  };
  for (const Case c : {Case{0, false}, Case{1, true}, Case{7, true}, Case{-1, true}}) {
    SCOPED_TRACE(c.flag);
    Header h;
    h.autoNumbered = c.flag;
    writeSl(kThreeLines, h);
    EXPECT_EQ(run({}), -1);
    std::string status = "File > " + dir.path() + "KIT.KTL";
    status.resize(80, ' ');
    if (c.shown) status.replace(67, 13, "AUTO NUMBERED");
    EXPECT_EQ(tty.row(25), status);
    EXPECT_EQ(tty.attr(25, 70), console::InputFieldColour);
  }
}

TEST_F(ListViewScreen, LongDataPathIsCutAtTheScreenEdge) {
  const std::string sub = dir.path() + std::string(90, 'd') + "/";
  ASSERT_EQ(files.makeDirectories(sub), 0);
  console::shared.dataPath = sub;
  writeBytes(sub + kName, slBytes(Header{}, kThreeLines));
  EXPECT_EQ(run({}), -1);
  EXPECT_EQ(tty.row(25), ("File > " + sub).substr(0, 80));
  EXPECT_EQ(tty.row(24), kThreeLinesScreen[23]);
}

TEST_F(ListViewScreen, ControlAndHighBytesShowAsGlyphsAndEditingGoesOn) {
  std::vector<Item> items = numberedItems(3);
  items[0].name = std::string("Esc\x1B[2J Bell\x07 ") + "\x80\xFE";
  items[1].nsn = std::string("\x01\x0D\x0A\x09", 4);
  Header h;
  h.title = "\x1B]0;owned\x07";
  writeSl(items, h);
  EXPECT_EQ(run({keys::Down, keys::Down}), -1);
  EXPECT_NE(tty.row(3).find("Esc←[2J Bell• Ç■"), std::string::npos) << tty.row(3);
  EXPECT_NE(tty.row(4).find("☺♪◙○"), std::string::npos) << tty.row(4);
  EXPECT_NE(tty.row(17).find("←]0;owned•"), std::string::npos) << tty.row(17);
  EXPECT_EQ(barRow(), 5);

  // A NOTE below the first item takes over its name, bytes and all.
  tty.script.clear();
  EXPECT_EQ(run({keys::F6, keys::Enter}), -1);
  ASSERT_EQ(recordCount(), 8);
  EXPECT_TRUE(slfile::isNoteLine(slfile::ItemTable[5]));
  EXPECT_EQ(tableField(5, slfile::ItemField::nomenclature),
            *items[0].name + std::string(25 - items[0].name->size(), ' '));
  EXPECT_NE(tty.row(4).find("Esc←[2J Bell• Ç■"), std::string::npos) << tty.row(4);
  EXPECT_EQ(barRow(), 5);
}

// Window and bar after a key sequence, for lists of several lengths.
struct BoundsCase {
  const char* name;
  int items;
  Keys keys;
  int top, row;
};

void PrintTo(const BoundsCase& c, std::ostream* os) { *os << c.name; }

class ListViewBounds : public ListViewTest, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(ListViewBounds, WindowAndBarStayInBounds) {
  const BoundsCase& c = GetParam();
  writeSl(numberedItems(c.items));
  Keys script = c.items == 0 ? Keys{keys::ch('c')} : Keys{};
  EXPECT_EQ(run(script + c.keys), -1);
  EXPECT_EQ(top(), c.top);
  EXPECT_EQ(row(), c.row);

  EXPECT_EQ(barRow(), c.row);
  const int n = 4 + c.items;
  for (int r = 3; r <= 15; ++r) {
    const int index = c.top + r - 3;
    SCOPED_TRACE(r);
    if (index <= n - 1) {
      EXPECT_EQ(shownRecNo(r), std::to_string(index - 3));
      EXPECT_EQ(shownName(r), "Item " + std::to_string(index - 3));
    } else {
      EXPECT_EQ(tty.row(r), kThreeLinesScreen[5]);
      EXPECT_EQ(shownRecNo(r), "");
      EXPECT_EQ(shownName(r), "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, ListViewBounds,
    ::testing::Values(
        BoundsCase{"empty_every_key_stays", 0,
                   {keys::Down, keys::Up, keys::PgDn, keys::PgUp, keys::End, keys::Home,
                    keys::Down, keys::End},
                   4, 3},
        BoundsCase{"five_down_stops_on_last", 5, repeat(keys::Down, 9), 4, 7},
        BoundsCase{"five_pgdn_end_keep_top", 5, {keys::PgDn, keys::End}, 4, 7},
        BoundsCase{"five_end_then_up", 5, {keys::End, keys::Up, keys::Up}, 4, 5},
        BoundsCase{"thirteen_end_on_row_15", 13, {keys::End}, 4, 15},
        BoundsCase{"thirteen_down_on_15_does_nothing", 13, {keys::End, keys::Down}, 4, 15},
        BoundsCase{"thirteen_pgdn", 13, {keys::PgDn, keys::PgDn}, 4, 3},
        BoundsCase{"fourteen_end", 14, {keys::End}, 5, 15},
        BoundsCase{"fourteen_down_scrolls_once", 14, repeat(keys::Down, 20), 5, 15},
        BoundsCase{"fourteen_pgdn_and_back", 14, {keys::PgDn, keys::Down, keys::PgUp}, 4, 4},
        BoundsCase{"forty_pgdn", 40, {keys::PgDn}, 17, 3},
        BoundsCase{"forty_pgdn_stops_at_last_window", 40, repeat(keys::PgDn, 4), 31, 3},
        BoundsCase{"forty_end_home", 40, {keys::End, keys::Home}, 4, 3},
        BoundsCase{"forty_end", 40, {keys::End, keys::Up}, 31, 14},
        BoundsCase{"forty_up_at_top_does_nothing", 40, {keys::Up, keys::PgUp}, 4, 3},
        BoundsCase{"forty_bar_row_kept_by_pgdn", 40, {keys::Down, keys::Down, keys::PgDn}, 17, 5},
        BoundsCase{"forty_down_past_end", 40, repeat(keys::Down, 60), 31, 15}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListViewTest, ScrollingByOneLineShowsThirteenConsecutiveItems) {
  writeSl(numberedItems(40));
  // A burst of keys, all queued before the first screen: every one is taken in order.
  EXPECT_EQ(run(repeat(keys::Down, 14) + repeat(keys::Up, 14)), -1);
  EXPECT_EQ(top(), 4);
  EXPECT_EQ(row(), 3);
  for (int r = 3; r <= 15; ++r) EXPECT_EQ(shownRecNo(r), std::to_string(r - 2));
  EXPECT_EQ(barRow(), 3);
}

TEST_F(ListViewTest, DownFromRowFifteenScrollsAndMovesTheBarWithTheWindow) {
  writeSl(numberedItems(40));
  EXPECT_EQ(run(repeat(keys::Down, 12 + 3)), -1);
  EXPECT_EQ(top(), 7);
  EXPECT_EQ(row(), 15);
  for (int r = 3; r <= 15; ++r) EXPECT_EQ(shownRecNo(r), std::to_string(r + 1)) << r;
  EXPECT_EQ(shownName(15), "Item 16");
  EXPECT_EQ(barRow(), 15);
}

// A damaged view position is brought into bounds.
TEST_F(ListViewTest, DamagedViewPositionIsBroughtIntoBounds) {
  struct Case {
    int items, savedTop, savedRow, top, row;
  };
  const Case cases[] = {
      {5, -5, 99, 4, 7},         // row far below: back onto the last item
      {40, 30000, -3, 31, 3},    // top past the end, row above the window
      {40, -32768, 32767, 4, 15},
      {5, 4, 15, 4, 7},          // the bar would be past the slot
      {0, 17, 9, 4, 3},
      {20, 4, 0, 4, 3},
      {20, 12, 10, 11, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.items << " items, saved " << c.savedTop << "/"
                                      << c.savedRow);
    Header h;
    h.savedTop = c.savedTop;
    h.savedRow = c.savedRow;
    writeSl(numberedItems(c.items), h);
    EXPECT_EQ(run(c.items == 0 ? Keys{keys::ch('C')} : Keys{}), -1);
    EXPECT_EQ(top(), c.top);
    EXPECT_EQ(row(), c.row);
    EXPECT_EQ(barRow(), c.row);
  }
}

TEST_F(ListViewTest, EmptySlQuestion) {
  writeSl({});
  const std::string before = fileBytes();

  EXPECT_EQ(run({}), -1);
  const std::string screen = tty.toString();
  EXPECT_NE(screen.find("No Items In> KIT.KTL"), std::string::npos) << screen;
  EXPECT_NE(screen.find("<A> = Add An Item   <C> = Continue   <Esc> = Main Menu"),
            std::string::npos);

  tty.script.clear();
  EXPECT_EQ(run({keys::Esc}), 2);
  EXPECT_EQ(fileBytes(), before);

  // Keys that are not answers are ignored; C goes on to the empty list with the bar on
  // the blank new-item slot.
  EXPECT_EQ(run({keys::ch('x'), keys::F5, keys::ch('c')}), -1);
  EXPECT_EQ(barRow(), 3);
  EXPECT_EQ(shownRecNo(3), "");
  EXPECT_NE(tty.row(2).find("NOMENCLATURE"), std::string::npos);
}

TEST_F(ListViewTest, LeavingWithoutChangesRewritesOnlyTheViewPosition) {
  writeSl(numberedItems(40));
  // A tail that is not a whole record stays as it was: nothing but records 2 and 3 is
  // written.
  const std::string before = fileBytes() + std::string("tail");
  dir.write(kName, before);

  struct Case {
    platform::InputEvent leaveKey;
    int result;
  };
  for (const Case& c : {Case{keys::Esc, 1}, Case{keys::F2, 0}}) {
    EXPECT_EQ(run({keys::PgDn, keys::Down, keys::Down, c.leaveKey}), c.result);
    std::string expected = before;
    putWord(expected, 128 + 84, 17);
    putWord(expected, 256 + 84, 5);
    EXPECT_EQ(fileBytes(), expected);

    // The next opening shows the same window and bar.
    EXPECT_EQ(run({}), -1);
    EXPECT_EQ(top(), 17);
    EXPECT_EQ(row(), 5);
    EXPECT_EQ(shownRecNo(5), "16");
    EXPECT_EQ(barRow(), 5);
    tty.script.clear();
    dir.write(kName, before);
  }
}

TEST_F(ListViewTest, LeavingWithChangesSavesTheWholeFile) {
  writeSl(numberedItems(20));
  // F5 on item 2, then F2.
  EXPECT_EQ(run({keys::Down, keys::F5, keys::ch('y'), keys::F2}), 0);
  EXPECT_FALSE(console::pendingChanges);
  ASSERT_EQ(fileRecords(), 4 + 19);
  EXPECT_EQ(fileRecord(5), itemBytes(numberedItems(1)[0]));
  EXPECT_EQ(fileRecord(6), itemBytes(numberedItems(3)[2]));
  EXPECT_EQ(fileRecord(2).substr(84, 2), std::string("\x04\x00", 2));
  EXPECT_EQ(fileRecord(3).substr(84, 2), std::string("\x04\x00", 2));
}

TEST_F(ListViewTest, ARefusedFileShowsNoList) {
  dir.write(kName, std::string(300, '\0'));
  EXPECT_EQ(run({keys::Enter}), editor::kRefusedFile);
  EXPECT_EQ(tty.toString().find("NOMENCLATURE"), std::string::npos);
  EXPECT_EQ(fileBytes(), std::string(300, '\0'));
}

TEST_F(ListViewTest, MouseAndOtherKeysDoNothing) {
  writeSl(numberedItems(20));
  EXPECT_EQ(run({keys::Down}), -1);
  const std::string screen = tty.toString();
  EXPECT_EQ(run({keys::Down, keys::mouse(10, 10), keys::ch('q'), keys::F1, keys::F9,
                 keys::Left, keys::Right}),
            -1);
  EXPECT_EQ(tty.toString(), screen);
  EXPECT_EQ(row(), 4);
  EXPECT_FALSE(console::pendingChanges);
}

// The item editor is left at once with Esc; the list view puts the window where it was
// left.
TEST_F(ListViewTest, ReturningFromTheItemEditorPutsTheItemOnTopWhereItFits) {
  struct Case {
    const char* name;
    Keys moves;
    int top, row;
  };
  const Case cases[] = {
      {"middle: the item comes to row 3", repeat(keys::Down, 6), 10, 3},
      {"near the end: the window is the last one", {keys::End, keys::Up, keys::Up}, 31, 13},
      {"first item", {}, 4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeSl(numberedItems(40));
    EXPECT_EQ(run(c.moves + Keys{keys::Enter, keys::Esc}), -1);
    EXPECT_EQ(top(), c.top);
    EXPECT_EQ(row(), c.row);
    EXPECT_EQ(barRow(), c.row);
    EXPECT_EQ(shownRecNo(3), std::to_string(c.top - 3));
    EXPECT_NE(tty.row(2).find("NOMENCLATURE"), std::string::npos);
    tty.script.clear();
  }
}

TEST_F(ListViewTest, WhatWasTypedIntoTheSlotIsDroppedOnReturn) {
  writeSl({});
  // Add: the item editor on the slot in its title mode; Tab to the item, type a number,
  // Esc without moving past the slot.
  EXPECT_EQ(run({keys::ch('a'), keys::Tab, keys::ch('5'), keys::Esc}), -1);
  EXPECT_EQ(recordCount(), 4);
  EXPECT_EQ(fileRecords(), 4);
  EXPECT_EQ(slfile::ItemTable.size(), 5u);
  EXPECT_EQ(slfile::ItemTable[4], slfile::Record{});
  EXPECT_EQ(barRow(), 3);
  EXPECT_EQ(tty.row(3), kThreeLinesScreen[5]);
}

TEST_F(ListViewTest, SaveAsKeepsTheCurrentFileInTheStatusLine) {
  writeSl(numberedItems(3));
  Keys script = {keys::F5, keys::ch('y'), keys::F3};
  script = script + repeat(keys::Backspace, 7) + keys::text("copy") + Keys{keys::Enter};
  EXPECT_EQ(run(script), -1);
  ASSERT_TRUE(dir.exists("COPY.KTL"));
  EXPECT_EQ(readBytes(dir.file("COPY.KTL")).size(), 6u * 128);
  EXPECT_EQ(fileRecords(), 7);
  std::string status = "File > " + dir.path() + "KIT.KTL";
  status.resize(80, ' ');
  EXPECT_EQ(tty.row(25), status);
  EXPECT_NE(tty.row(2).find("NOMENCLATURE"), std::string::npos);
}

// A Save As to another name from the item editor's title mode writes the copy; the
// current file was not written, so leaving the editor keeps the table and N, and leaving
// the list view writes nothing into the current file (not even its header records).
TEST_F(ListViewTest, SaveAsCopyFromTheItemEditorLeavesTheCurrentFileAsItWas) {
  writeSl(numberedItems(3));
  const std::string before = fileBytes();
  int countAfterEditor = 0;
  Keys script = {keys::F4, keys::Enter, keys::ch('n'),  // a blank item 2
                 keys::Enter, keys::Tab};               // item editor, title mode
  script = script + keys::text(" two") + Keys{keys::F3} + repeat(keys::Backspace, 7) +
           keys::text("copy") + Keys{keys::Enter, keys::Esc,
                                     then([&] { countAfterEditor = recordCount(); }),
                                     keys::Down, keys::Esc};
  EXPECT_EQ(run(script), 1);
  EXPECT_EQ(countAfterEditor, 8) << "N is the table's, not the current file's";
  EXPECT_EQ(fileBytes(), before);
  ASSERT_TRUE(dir.exists("COPY.KTL"));
  const std::string copy = readBytes(dir.file("COPY.KTL"));
  ASSERT_EQ(copy.size(), 8u * 128);
  EXPECT_EQ(copy.substr(128 + 17, 25), "Tool Kit, General Two    ");
  EXPECT_EQ(copy.substr(5 * 128, 128), "    " + std::string(124, '\0'));
  EXPECT_FALSE(console::pendingChanges);

  // A change after the copy is pending again: leaving then saves everything made before
  // and after the copy into the current file.
  tty.script.clear();
  std::remove(dir.file("COPY.KTL").c_str());
  script.back() = keys::F5;
  script = script + Keys{keys::ch('y'), keys::Esc};
  EXPECT_EQ(run(script), 1);
  ASSERT_EQ(fileRecords(), 7);
  EXPECT_EQ(fileBytes().substr(128 + 17, 25), "Tool Kit, General Two    ");
}

// Disk full when leaving: nothing is lost without the user saying so, and once there is
// room one save writes every change.
using ListViewDiskFull = testing::WithFileFaults<ListViewTest>;

TEST_F(ListViewDiskFull, FailedSaveAtLeavingAsksBeforeAnythingIsLost) {
  writeSl(numberedItems(5));
  const std::string before = fileBytes();
  faulty.failWritesAfter(0);
  // Delete item 1 and leave; the save finds the disk full and Esc abandons it.
  EXPECT_EQ(run({keys::F5, keys::ch('Y'), keys::Esc, keys::Esc}), -1);
  const std::string screen = tty.toString();
  EXPECT_NE(screen.find("File Not Saved.  Leave Anyway And Lose The Changes?"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("<Y> = Yes  <N> = No"), std::string::npos);
  EXPECT_EQ(fileBytes(), before);
  EXPECT_TRUE(console::pendingChanges);
  EXPECT_EQ(recordCount(), 8);

  // Y leaves and loses the changes; the file stays as it was.
  struct Case {
    platform::InputEvent leaveKey, answer;
    int result;
  };
  for (const Case& c : {Case{keys::Esc, keys::ch('y'), 1}, Case{keys::F2, keys::ch('Y'), 0}}) {
    tty.script.clear();
    EXPECT_EQ(run({keys::F5, keys::ch('y'), c.leaveKey, keys::Esc, c.answer}), c.result);
    EXPECT_EQ(fileBytes(), before);
  }
}

TEST_F(ListViewDiskFull, StayingKeepsTheTableAndALaterSaveWritesEveryChange) {
  writeSl(numberedItems(5));
  const std::string before = fileBytes();
  faulty.failWritesAfter(0);
  Keys script = {keys::F5, keys::ch('y'), keys::Esc, keys::Esc, keys::ch('n')};
  EXPECT_EQ(run(script), -1);
  EXPECT_EQ(fileBytes(), before);
  EXPECT_TRUE(console::pendingChanges);
  EXPECT_EQ(recordCount(), 8);
  EXPECT_EQ(shownName(3), "Item 2");
  EXPECT_NE(tty.row(2).find("NOMENCLATURE"), std::string::npos);
  EXPECT_EQ(tty.toString().find("Leave Anyway"), std::string::npos);
  EXPECT_EQ(barRow(), 3);

  // Esc at the question stays as well; then the disk has room again, one more change is
  // made, and leaving saves both.
  tty.script.clear();
  script = script + Keys{keys::Esc, keys::Esc, keys::Esc, then([&] { faulty.clearFaults(); }),
                         keys::F4, keys::Enter, keys::ch('n'), keys::Esc};
  EXPECT_EQ(run(script), 1);
  EXPECT_FALSE(console::pendingChanges);
  const auto items = numberedItems(5);
  ASSERT_EQ(fileRecords(), 9);
  EXPECT_EQ(fileRecord(5), itemBytes(items[1]));
  EXPECT_EQ(fileRecord(6), std::string(128, '\0'));
  EXPECT_EQ(fileRecord(7), itemBytes(items[2]));
  EXPECT_EQ(fileRecord(9), itemBytes(items[4]));
  EXPECT_EQ(fileRecord(3).substr(84, 2), std::string("\x04\x00", 2));
}

}  // namespace
}  // namespace torvik::testing::listview
