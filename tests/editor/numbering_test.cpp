// Automatic numbering from the list view: the three modes, the range questions, the
// growth of the table, the defaults, the flag, and the save at the end.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/shared_state.h"
#include "editor/editor.h"
#include "editor/list_view_internal.h"
#include "platform/headless/faulty_files.h"
#include "platform/services.h"
#include "slfile/item_table.h"
#include "tests/editor/list_view_fixture.h"

namespace torvik::testing::listview {
namespace {

namespace keys = platform::keys;
using Keys = std::vector<platform::InputEvent>;

// Five lines, the third a NOTE line: a numbered item and an item numbered with letters,
// both without unit and quantity, and two unnumbered items, one with its own unit and
// quantity.
std::vector<Item> fiveLines() {
  // The NOTE in third place makes record numbers and a running count differ from the fourth line
  // on, and "PR" with "2" shows whether the defaults overwrite a unit and quantity that are
  // already there.
  return {
      {"7", "5120000000001", "Hammer", "", "", "H1", ""},
      {"", "5120000000002", "Wrench", "", "", "W1", ""},
      note("Keep Dry"),
      {"", "5120000000004", "Pliers", "PR", "2", "P1", ""},
      {"X9", "5120000000005", "File", "", "", "F1", ""},
  };
}

// Takes the item by value, so the caller's list stays as it was. An empty unit or quantity means
// "as in the item": with(five[3], "4") keeps "PR" and "2", and with(five[0], "1") states that the
// item still has neither. The helper therefore cannot blank one of these fields.
Item with(Item it, const std::string& number, const std::string& unit = "",
          const std::string& quantity = "") {
  // The number is replaced without a check, so an empty one would clear it, unlike the unit and
  // the quantity below.
  it.number = number;
  if (!unit.empty()) it.unit = unit;
  if (!quantity.empty()) it.quantity = quantity;
  return it;
}

// A blank item the numbering added: zero bytes but for the number and the defaults.
std::string grown(const std::string& number) {
  // The fill is zero bytes and not blanks, which tells a grown item from one made by itemBytes,
  // whose fields are written blank-padded. The number goes to bytes 0 to 3, the unit to 42 and 43,
  // the quantity to 44 to 46.
  std::string r(128, '\0');
  putText(r, 0, 4, number);
  putText(r, 42, 2, "EA");
  putText(r, 44, 3, "1");
  return r;
}

// Turns items into the raw records that the table and the file hold, so that a case can list them
// together with the strings from grown().
std::vector<std::string> records(const std::vector<Item>& items) {
  std::vector<std::string> v;
  for (const auto& it : items) v.push_back(itemBytes(it));
  return v;
}

// The first list is a copy that is extended and returned. Calls can be nested to put grown records
// between two runs of old ones, as the case with new items after item 7 does.
std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One numbering run. The flag is a plain int because damaged values such as 5 and -3 are tried
// too. The list of records afterwards covers the items only, without the four header records or
// the new-item slot. When saved is false, the file must stay the same byte for byte, even if the
// flag in memory has changed.
struct NumberingCase {
  const char* name;
  std::vector<Item> items;
  int flag;
  Keys keys;
  std::vector<std::string> after;  // items afterwards
  int flagAfter;
  bool saved;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NumberingCase. Without it a failure would print the bytes of the struct instead of the case
// name.
void PrintTo(const NumberingCase& c, std::ostream* os) { *os << c.name; }

class Numbering : public ListViewTest, public ::testing::WithParamInterface<NumberingCase> {};

// No case leaves the list view, so what is found on disk afterwards was written by the numbering
// itself and not by the save at leaving.
TEST_P(Numbering, NumbersDefaultsAndSave) {
  const NumberingCase& c = GetParam();
  Header h;
  h.autoNumbered = c.flag;
  writeSl(c.items, h);
  const std::string before = fileBytes();
  EXPECT_EQ(run(c.keys), -1);

  // Both checks are ASSERTs because the loop below indexes the table. The table holds one record
  // more than recordCount: with 3 items the count is 7, the size 8, and index 7 is the new-item
  // slot.
  ASSERT_EQ(recordCount(), 4 + static_cast<int>(c.after.size()));
  ASSERT_EQ(slfile::ItemTable.size(), static_cast<std::size_t>(recordCount()) + 1);
  for (std::size_t k = 0; k < c.after.size(); ++k) {
    // Table indexes count from 0 and file records from 1, so the first item is ItemTable[4] here
    // and fileRecord(5) further down.
    const auto& e = slfile::ItemTable[4 + k];
    EXPECT_EQ(std::string(e.begin(), e.end()), c.after[k]) << "item " << k + 1;
  }
  EXPECT_EQ(slfile::ItemTable.back(), slfile::Record{}) << "the new-item slot";
  EXPECT_EQ(slfile::autoNumberFlag, c.flagAfter);
  // Turning the flag on or off ends here as well: flagAfter has changed in memory while the file
  // keeps the old value.
  if (!c.saved) {
    EXPECT_EQ(fileBytes(), before);
    return;
  }
  // F4 marks its change after the numbering's save; numbering alone leaves nothing pending.
  bool insert = false;
  // The key alone decides, not the number of items added: the case that inserts 0 items is also
  // expected to end with a pending change.
  for (const auto& k : c.keys) insert = insert || k == keys::F4;
  EXPECT_EQ(console::pendingChanges, insert);
  ASSERT_EQ(fileRecords(), 4 + static_cast<int>(c.after.size()));
  for (std::size_t k = 0; k < c.after.size(); ++k)
    EXPECT_EQ(fileRecord(5 + static_cast<int>(k)), c.after[k]) << "file item " << k + 1;
  // The flag is a little-endian word at byte 80 of the first record. The constant 1 fits because
  // the saved cases all end with flag 1, including the one that starts from -3.
  EXPECT_EQ(fileRecord(1).substr(80, 2), std::string("\x01\x00", 2));
}

// The bar starts on item 1 unless a case moves it, since the default Header saves top 4 and row 3.
// That is why a plain Enter at the first range question means record 1 in these scripts.
std::vector<NumberingCase> numberingCases() {
  const auto five = fiveLines();
  // Initial numbering asks two things, the first and the last record, and Enter accepts each
  // default. An item gets its record number, so the five lines become 1, 2, NOTE, 4, 5.
  const Keys initialAll = {keys::F7, keys::ch('i'), keys::Enter, keys::Enter};
  // Renumbering asks a third thing, the starting number, hence one more Enter. It counts the items
  // it numbers and passes over the NOTE: 1, 2, NOTE, 3, 4.
  const Keys renumberAll = {keys::F7, keys::ch('r'), keys::Enter, keys::Enter, keys::Enter};
  // Used for the insert below item 7. The new items become 8, 9 and 10 while the old items 8 and 9
  // keep their numbers, so duplicates are expected there.
  const auto nine = numberedItems(9);
  // Initial numbering fills an empty unit and quantity in the items of its range. Renumbering does
  // so only for an item that had no number: "7" and "X9" stay without them, the unnumbered Wrench
  // gets "EA" and "1". After a typed start of "7b" the count goes on from its value, 7 + 1 = 8,
  // and 9999 + 1 = 10000 is cut to "1000". A range with its ends reversed must be refused before
  // the table grows, or 9 to 7 on three items would leave blank records behind.
  return {
      {"initial_gives_record_numbers_with_a_gap", five, 0, initialAll,
       records({with(five[0], "1", "EA", "1"), with(five[1], "2", "EA", "1"), five[2],
                with(five[3], "4"), with(five[4], "5", "EA", "1")}),
       1, true},
      {"renumber_from_1_skips_the_note", five, 1, renumberAll,
       records({with(five[0], "1"), with(five[1], "2", "EA", "1"), five[2], with(five[3], "3"),
                with(five[4], "4")}),
       1, true},
      {"renumber_items_1_to_3_from_10", numberedItems(5), 1,
       {keys::F7, keys::ch('R'), keys::Enter, keys::ch('3'), keys::Enter, keys::ch('1'),
        keys::ch('0'), keys::Enter},
       records({with(numberedItems(5)[0], "10"), with(numberedItems(5)[1], "11"),
                with(numberedItems(5)[2], "12"), numberedItems(5)[3], numberedItems(5)[4]}),
       1, true},
      {"renumber_from_the_bar_to_the_end", five, 1,
       Keys{keys::Down, keys::Down, keys::Down} + renumberAll,
       records({five[0], five[1], five[2], with(five[3], "1"), with(five[4], "2")}), 1, true},
      {"start_text_as_typed_then_its_value_plus_one", numberedItems(3), 1,
       {keys::F7, keys::ch('r'), keys::Enter, keys::Enter, keys::ch('7'), keys::ch('b'),
        keys::Enter},
       records({with(numberedItems(3)[0], "7B"), with(numberedItems(3)[1], "8"),
                with(numberedItems(3)[2], "9")}),
       1, true},
      {"numbers_are_cut_to_four_characters", numberedItems(2), 1,
       Keys{keys::F7, keys::ch('r'), keys::Enter, keys::Enter} + keys::text("9999") +
           Keys{keys::Enter},
       records({with(numberedItems(2)[0], "9999"), with(numberedItems(2)[1], "1000")}), 1, true},
      {"end_past_the_last_item_grows_the_table", numberedItems(3), 0,
       {keys::F7, keys::ch('i'), keys::Enter, keys::ch('6'), keys::Enter},
       join(records(numberedItems(3)), {grown("4"), grown("5"), grown("6")}), 1, true},
      {"end_on_the_slot_makes_one_more_item", five, 0,
       {keys::F7, keys::ch('i'), keys::Enter, keys::ch('6'), keys::Enter},
       join(records({with(five[0], "1", "EA", "1"), with(five[1], "2", "EA", "1"), five[2],
                     with(five[3], "4"), with(five[4], "5", "EA", "1")}),
            {grown("6")}),
       1, true},
      {"single_item_range", five, 0,
       {keys::F7, keys::ch('i'), keys::ch('2'), keys::Enter, keys::ch('2'), keys::Enter},
       records({five[0], with(five[1], "2", "EA", "1"), five[2], five[3], five[4]}), 1, true},
      {"reversed_range_asks_again_and_adds_nothing", five, 0,
       {keys::F7, keys::ch('i'), keys::ch('4'), keys::Enter, keys::ch('2'), keys::Enter,
        keys::Enter, keys::Esc},
       records(five), 0, false},
      {"reversed_range_past_the_end_adds_nothing", numberedItems(3), 0,
       {keys::F7, keys::ch('i'), keys::ch('9'), keys::Enter, keys::ch('7'), keys::Enter,
        keys::Enter, keys::ch('1'), keys::Enter, keys::ch('2'), keys::Enter},
       records({with(numberedItems(3)[0], "1"), with(numberedItems(3)[1], "2"),
                numberedItems(3)[2]}),
       1, true},
      {"end_of_1_asks_again", five, 0,
       {keys::F7, keys::ch('i'), keys::Enter, keys::ch('1'), keys::Enter, keys::Enter,
        keys::ch('2'), keys::Enter},
       records({with(five[0], "1", "EA", "1"), with(five[1], "2", "EA", "1"), five[2], five[3],
                five[4]}),
       1, true},
      {"start_below_1_asks_again", five, 0,
       {keys::F7, keys::ch('i'), keys::ch('0'), keys::Enter, keys::Enter, keys::ch('5'),
        keys::Enter, keys::Enter},
       records({five[0], five[1], five[2], five[3], with(five[4], "5", "EA", "1")}), 1, true},
      {"esc_at_the_first_value_turns_the_flag_off_again", five, 0,
       {keys::F7, keys::ch('i'), keys::Esc}, records(five), 0, false},
      {"esc_at_the_second_value", five, 0, {keys::F7, keys::ch('i'), keys::Enter, keys::Esc},
       records(five), 0, false},
      {"esc_at_the_renumber_range_keeps_the_flag", five, 1, {keys::F7, keys::ch('r'), keys::Esc},
       records(five), 1, false},
      {"esc_at_the_starting_number_keeps_the_flag", five, 1,
       {keys::F7, keys::ch('r'), keys::Enter, keys::Enter, keys::Esc}, records(five), 1, false},
      {"menu_cancelled", five, 0, {keys::F7, keys::Esc}, records(five), 0, false},
      {"turn_on_stores_nothing", five, 0, {keys::F7, keys::ch('O')}, records(five), 1, false},
      {"turn_off_stores_nothing", five, 1, {keys::F7, keys::ch('o')}, records(five), 0, false},
      {"damaged_flag_counts_as_on", five, 5, {keys::F7, keys::ch('o')}, records(five), 0, false},
      {"damaged_flag_renumbered_stores_1", numberedItems(2), -3, renumberAll,
       records({with(numberedItems(2)[0], "1"), with(numberedItems(2)[1], "2")}), 1, true},
      // F4's question: the new items only, from the number typed.
      {"new_items_after_item_7", nine, 0,
       Keys{keys::Home} + repeat(keys::Down, 6) +
           Keys{keys::F4, keys::ch('3'), keys::Enter, keys::ch('y'), keys::ch('8'), keys::Enter},
       join(join(records({nine.begin(), nine.begin() + 7}), {grown("8"), grown("9"), grown("10")}),
            records({nine[7], nine[8]})),
       1, true},
      {"new_items_in_an_empty_sl", {}, 0,
       {keys::ch('c'), keys::F4, keys::ch('3'), keys::Enter, keys::ch('y'), keys::Enter},
       {grown("1"), grown("2"), grown("3")}, 1, true},
      {"new_items_count_0", numberedItems(2), 0,
       {keys::F4, keys::ch('0'), keys::Enter, keys::ch('y'), keys::Enter},
       records(numberedItems(2)), 1, true},
  };
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores, or GoogleTest rejects them.
INSTANTIATE_TEST_SUITE_P(Modes, Numbering, ::testing::ValuesIn(numberingCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListViewTest, NumberingWithTheBarOnTheSlotNumbersExactlyTheInsertedItems) {
  // The item editor was left on the new-item slot: the view position carries it there.
  Header h;
  // Row 3 shows the top index, so row 5 is index 4 + 5 - 3 = 6. With two items that is the slot,
  // the record just past the last item.
  h.savedTop = 4;
  h.savedRow = 5;
  writeSl(numberedItems(2), h);
  // On an item, F4 puts the new ones below it; on the slot they start at the slot's own index. A
  // range begun one record further down would miss the first new item.
  EXPECT_EQ(run({keys::F4, keys::ch('2'), keys::Enter, keys::ch('y'), keys::ch('3'), keys::Enter}),
            -1);
  // Four header records, two old items and two new ones. The new items are at 6 and 7, and the
  // slot has moved to 8.
  ASSERT_EQ(recordCount(), 8);
  EXPECT_EQ(slfile::getField(slfile::ItemTable[6], slfile::ItemField::itemNumber), "3   ");
  EXPECT_EQ(slfile::getField(slfile::ItemTable[7], slfile::ItemField::itemNumber), "4   ");
  EXPECT_EQ(slfile::ItemTable[8], slfile::Record{});
  // The bar keeps its row, which now shows the first inserted item instead of the slot.
  EXPECT_EQ(row(), 5);
  EXPECT_EQ(barRow(), 5);
  EXPECT_EQ(shownNumber(5), "3");
  // F4's own mark comes after the numbering's save.
  EXPECT_TRUE(console::pendingChanges);
  EXPECT_EQ(fileRecords(), 8);
}

// Each script stops while the last question is open, so the screen still shows both fields with
// their defaults.
TEST_F(ListViewTest, RangeQuestionsShowTheirDefaults) {
  struct Case {
    const char* name;
    int flag;
    Keys keys;
    // Only the heading's row varies by case; the range line is looked up on row 11 throughout.
    int row;
    const char* line1;
    const char* line2;
    int firstColumn, secondColumn;
    const char* first;
    const char* second;
  };
  // The last default is normally the last record, here 20. After an insert it covers the new items
  // instead: start 6 and 4 inserted give 6 + 4 - 1 = 9, although the list then holds 24. The
  // fixture zeroes editor::lastInsertCount once per test and this loop does not, so mind the order
  // when adding a case with an insert.
  const Case cases[] = {
      {"initial: the bar's record number and the last one", 0,
       {keys::Down, keys::Down, keys::F7, keys::ch('i'), keys::Enter}, 9,
       "AUTOMATIC ITEM NUMBERING", "Number Items [", 40, 50, "3", "20"},
      {"renumber", 1, {keys::Down, keys::F7, keys::ch('r'), keys::Enter}, 9,
       "AUTOMATIC RENUMBERING", "Starting Record # [", 35, 59, "2", "20"},
      {"after an insert: start + count - 1", 0,
       {keys::F4, keys::ch('4'), keys::Enter, keys::ch('n'), keys::F7, keys::ch('i'),
        keys::ch('6'), keys::Enter},
       9, "AUTOMATIC ITEM NUMBERING", "Number Items [", 40, 50, "6", "9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Header h;
    h.autoNumbered = c.flag;
    writeSl(numberedItems(20), h);
    tty.script.clear();
    EXPECT_EQ(run(c.keys), -1);
    EXPECT_NE(tty.row(c.row).find(c.line1), std::string::npos) << tty.toString();
    EXPECT_NE(tty.row(11).find(c.line2), std::string::npos) << tty.toString();
    // A field is four columns wide, and trim drops its padding before the comparison.
    EXPECT_EQ(trim(tty.text(11, c.firstColumn, c.firstColumn + 3)), c.first);
    EXPECT_EQ(trim(tty.text(11, c.secondColumn, c.secondColumn + 3)), c.second);
    EXPECT_EQ(tty.attr(11, c.secondColumn), console::InputFieldColour);
  }
}

TEST_F(ListViewTest, NumberingMessages) {
  struct Case {
    const char* name;
    Keys keys;
    const char* line1;
  };
  // The texts are matched letter for letter against the screen, so a changed wording must be
  // changed here too.
  const Case cases[] = {
      {"menu when off", {keys::F7}, "Initailly Number Or Just Turn AutoNumbering On?"},
      {"reversed range",
       {keys::F7, keys::ch('i'), keys::ch('4'), keys::Enter, keys::ch('2'), keys::Enter},
       "First Number Must Be Smaller Than Second Number"},
      {"start below 1", {keys::F7, keys::ch('i'), keys::ch('0'), keys::Enter},
       "Record Numbers Start At 1"},
      {"starting item number", {keys::F4, keys::Enter, keys::ch('y')}, "Starting Item Number ["},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeSl(numberedItems(5));
    tty.script.clear();
    EXPECT_EQ(run(c.keys), -1);
    EXPECT_NE(tty.toString().find(c.line1), std::string::npos) << tty.toString();
  }
  // With the flag already on, F4 still offers to number the new items, and F7 opens the renumber
  // menu in place of the initial one.
  writeSl(numberedItems(5), Header{.autoNumbered = 1});
  tty.script.clear();
  EXPECT_EQ(run({keys::F4, keys::Enter, keys::ch('y')}), -1);
  EXPECT_NE(tty.row(11).find("<◄─┘> = Done"), std::string::npos) << tty.toString();
  // Read without trim: the default start "1" has to fill its four columns with blanks.
  EXPECT_EQ(tty.text(9, 49, 52), "1   ");
  tty.script.clear();
  EXPECT_EQ(run({keys::F7}), -1);
  EXPECT_NE(tty.toString().find("WARNING: File Is Currently AutoNumbered"), std::string::npos);
  EXPECT_NE(tty.toString().find("<R> = Renumber  <O> = Turn AutoNumber Off  <Esc> = Cancel"),
            std::string::npos);
}

// Compares whole screens, so a remnant of the menu box or a moved bar would fail the test. Down
// comes first in each compared run to put the bar on the same row.
TEST_F(ListViewTest, TurningTheFlagLeavesNoTraceButTheMark) {
  writeSl(numberedItems(20));
  EXPECT_EQ(run({keys::Down}), -1);
  const std::string off = tty.toString();
  tty.script.clear();
  EXPECT_EQ(run({keys::Down, keys::F7, keys::ch('o')}), -1);
  std::string on = off;
  const std::string status = "File > " + dir.path() + "KIT.KTL";
  // The status line is found by searching, because the frame characters take several bytes each
  // and a row's offset cannot be reckoned from columns. The 67 columns kept and the 13 of the mark
  // make up the 80 replaced.
  on.replace(on.rfind(status), 80, std::string(status + std::string(80, ' ')).substr(0, 67) +
                                      "AUTO NUMBERED");
  EXPECT_EQ(tty.toString(), on);
  tty.script.clear();
  writeSl(numberedItems(20), Header{.autoNumbered = 1});
  EXPECT_EQ(run({keys::Down, keys::F7, keys::ch('o')}), -1);
  EXPECT_EQ(tty.toString(), off);
  // Leaving after only that stores the position and not the flag.
  tty.script.clear();
  // The file still has flag 1 from the writeSl above, since the run before this one never left the
  // list view.
  EXPECT_EQ(run({keys::F7, keys::ch('o'), keys::Esc}), 1);
  EXPECT_EQ(fileRecord(1).substr(80, 2), std::string("\x01\x00", 2));
}

TEST(NumberValue, NearestIntegerHalfToEvenLeadingDigitsOnly) {
  struct Case {
    const char* text;
    long value;
  };
  // Reading stops at the first character that does not continue a number, and text without a
  // leading number gives 0. Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, while 2.51
  // is past the tie and gives 3.
  const Case cases[] = {
      {"1", 1},     {"  12", 12}, {"12AB", 12}, {"AB", 0},     {"", 0},       {"0", 0},
      {"2.5", 2},   {"3.5", 4},   {"2.51", 3},  {"2.4999", 2}, {"-1.5", -2},  {"+7", 7},
      {"9999", 9999}, {".5", 0},  {"1.", 1},    {"7B", 7},     {"X9", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(editor::listview::numberValue(c.text), c.value) << '"' << c.text << '"';
}

// Disk full at the end of a numbering: the numbers stay in the table, marked pending, so
// leaving the list view saves them once there is room.
using NumberingDiskFull = testing::WithFileFaults<ListViewTest>;

TEST_F(NumberingDiskFull, AFailedSaveIsMadeAgainWhenTheListViewIsLeft) {
  writeSl(fiveLines());
  const std::string before = fileBytes();
  faulty.failWritesAfter(0);
  // The range 1 to 7 on five lines adds two items, so the count becomes 4 + 7 = 11. The last Esc
  // gives up the failed save and not the list view, hence -1.
  EXPECT_EQ(run({keys::F7, keys::ch('i'), keys::Enter, keys::ch('7'), keys::Enter, keys::Esc}),
            -1);
  EXPECT_EQ(fileBytes(), before);
  EXPECT_TRUE(console::pendingChanges);
  EXPECT_EQ(recordCount(), 11);
  // Row 9 shows index 4 + 9 - 3 = 10, the seventh item, which exists only in the table so far.
  EXPECT_EQ(shownNumber(9), "7");

  tty.script.clear();
  // The file is unchanged, so this run starts again from the five lines. The hook runs when the
  // list view asks for its next key, after the save has failed and been given up; the Esc behind
  // it then leaves with room on the disk.
  EXPECT_EQ(run({keys::F7, keys::ch('i'), keys::Enter, keys::ch('7'), keys::Enter, keys::Esc,
                 then([&] { faulty.clearFaults(); }), keys::Esc}),
            1);
  EXPECT_FALSE(console::pendingChanges);
  ASSERT_EQ(fileRecords(), 11);
  const auto five = fiveLines();
  // File record k holds item k - 4: the first item, the untouched NOTE, the fifth item and the
  // last grown one.
  EXPECT_EQ(fileRecord(5), itemBytes(with(five[0], "1", "EA", "1")));
  EXPECT_EQ(fileRecord(7), itemBytes(five[2]));
  EXPECT_EQ(fileRecord(9), itemBytes(with(five[4], "5", "EA", "1")));
  EXPECT_EQ(fileRecord(11), grown("7"));
  // The save at leaving is a full one because changes are pending, so it writes the flag too.
  // Leaving with nothing pending stores only the view position.
  EXPECT_EQ(fileRecord(1).substr(80, 2), std::string("\x01\x00", 2));
}

}  // namespace
}  // namespace torvik::testing::listview
