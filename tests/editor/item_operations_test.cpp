// F4, F5 and F6 in the list view: the records they leave in the table and in the saved
// file, where the bar ends up, and the pending-changes mark.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/shared_state.h"
#include "editor/editor.h"
#include "slfile/item_table.h"
#include "tests/editor/list_view_fixture.h"

namespace torvik::testing::listview {
namespace {

namespace keys = platform::keys;
using Keys = std::vector<platform::InputEvent>;

const std::string kBlank(128, '\0');

// Item k as a record, taken from the end of a list of k items, so k must be at least 1. The zero
// used for a blank record is handled in items().
std::string I(int k) { return itemBytes(numberedItems(k)[k - 1]); }

// A NOTE line as the list view writes it over a record.
std::string noteOver(std::string r, const std::string& text) {
  // The four fields lie end to end over bytes 4 to 46: 4+13=17, 17+25=42, 42+2=44, 44+3=47. Bytes
  // outside that range stay as they were in r, which is how the cases check that a NOTE line keeps
  // the rest of the record it replaces.
  putText(r, 4, 13, ">>> NOTE >>> ");
  putText(r, 17, 25, text);
  putText(r, 42, 2, "");
  putText(r, 44, 3, "");
  return r;
}

// The first field, the item number, is empty. F6 on such an item turns the item itself into the
// NOTE line instead of adding a record below it.
const Item kUnnumbered = {"", "5120001112223", "Pliers", "EA", "1", "PL-1", "R9"};

// One scripted run: items, savedTop and savedRow go into the file, keys are played, and the
// remaining fields are what must hold afterwards. The bar is on table entry top + row - 3, because
// row 3 of the screen shows entry top.
struct OperationCase {
  const char* name;
  std::vector<Item> items;
  int savedTop, savedRow;
  Keys keys;
  std::vector<std::string> records;  // the items afterwards, table entries 4..N-1
  int top, row;
  bool pending;
};

// GoogleTest finds this by its name and prints the case name in failure messages instead of the
// raw bytes of the struct.
void PrintTo(const OperationCase& c, std::ostream* os) { *os << c.name; }

class ItemOperation : public ListViewTest, public ::testing::WithParamInterface<OperationCase> {};

TEST_P(ItemOperation, LeavesTheseRecordsAndThisBar) {
  const OperationCase& c = GetParam();
  Header h;
  h.savedTop = c.savedTop;
  h.savedRow = c.savedRow;
  writeSl(c.items, h);
  // An empty SL takes a 'c' before the view accepts the case's keys, so it is added here and the
  // case lists only the operation.
  Keys script = c.items.empty() ? Keys{keys::ch('c')} : Keys{};
  // These keys end with the view still open, which gives -1. The saved variant adds Esc and gets
  // 1.
  EXPECT_EQ(run(script + c.keys), -1);

  // Entries 0 to 3 come before the items, and the new-item slot follows them without being
  // counted: 5 items give a count of 9 and a table of 10 entries. Both checks are ASSERTs because
  // the loop below indexes the table by these sizes.
  ASSERT_EQ(recordCount(), 4 + static_cast<int>(c.records.size()));
  ASSERT_EQ(slfile::ItemTable.size(), static_cast<std::size_t>(recordCount()) + 1);
  for (std::size_t k = 0; k < c.records.size(); ++k) {
    const auto& e = slfile::ItemTable[4 + k];
    EXPECT_EQ(std::string(e.begin(), e.end()), c.records[k]) << "item " << k + 1;
  }
  EXPECT_EQ(slfile::ItemTable.back(), slfile::Record{}) << "the new-item slot";
  EXPECT_EQ(top(), c.top);
  EXPECT_EQ(row(), c.row);
  EXPECT_EQ(barRow(), c.row);
  EXPECT_EQ(console::pendingChanges, c.pending);
  // Record numbers follow the positions.
  for (int r = 3; r <= 15; ++r) {
    // With top 10, row 15 shows entry 22, which is record number 19. The slot and the rows below
    // it must show no number.
    const int index = c.top + r - 3;
    EXPECT_EQ(shownRecNo(r), index < recordCount() ? std::to_string(index - 3) : "") << r;
  }
}

// The same keys, then Esc: the file holds exactly the records the table held.
class ItemOperationSaved : public ItemOperation {};

TEST_P(ItemOperationSaved, LeavingWritesTheRecords) {
  const OperationCase& c = GetParam();
  Header h;
  h.savedTop = c.savedTop;
  h.savedRow = c.savedRow;
  writeSl(c.items, h);
  // Taken before the run, because leaving the view writes to the file even when nothing is
  // pending.
  const std::string before = fileBytes();
  Keys script = c.items.empty() ? Keys{keys::ch('c')} : Keys{};
  EXPECT_EQ(run(script + c.keys + Keys{keys::Esc}), 1);
  if (!c.pending) {
    // Without pending changes only the bar position may differ: top at byte 84 of the second
    // 128-byte record and row at byte 84 of the third. Every other byte must match.
    std::string expected = before;
    putWord(expected, 128 + 84, c.top);
    putWord(expected, 256 + 84, c.row);
    EXPECT_EQ(fileBytes(), expected);
    return;
  }
  // The new-item slot is not written, so the file has one record fewer than the table. File
  // records are counted from 1 and table entries from 0, hence 5 + k here against 4 + k in the
  // table.
  ASSERT_EQ(fileRecords(), 4 + static_cast<int>(c.records.size()));
  for (std::size_t k = 0; k < c.records.size(); ++k)
    EXPECT_EQ(fileRecord(5 + static_cast<int>(k)), c.records[k]) << "item " << k + 1;
  EXPECT_EQ(slfile::getWord(slfile::ItemTable[1], 84), c.top);
  // Compares the raw bytes, low byte first. The fixed zero high byte holds only for values below
  // 256, which covers the tops and rows in the cases.
  EXPECT_EQ(fileRecord(2).substr(84, 2), std::string(1, static_cast<char>(c.top)) + '\0');
  EXPECT_EQ(fileRecord(3).substr(84, 2), std::string(1, static_cast<char>(c.row)) + '\0');
}

// Expected records by item number, with 0 for a blank one: {1, 0, 2} is item 1, an inserted blank,
// then item 2.
std::vector<std::string> items(std::initializer_list<int> ks) {
  std::vector<std::string> v;
  for (int k : ks) v.push_back(k == 0 ? kBlank : I(k));
  return v;
}

std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Built when the tests are registered: the scripted keys are globals of another file.
std::vector<OperationCase> operationCases() {
  // The typed 2 replaces the "1" the count field starts with, so two records are added, not
  // twelve. The 'n' declines the numbering and leaves them blank.
  const Keys kInsertTwo = {keys::F4, keys::ch('2'), keys::Enter, keys::ch('n')};
  // Insert puts the bar on the first new record: twelve Downs reach row 15, entry 16, and the new
  // entry 17 needs top 5. Delete keeps the entry index where it can: item 18 of 20 is entry 21,
  // and top 10 with row 14 is entry 21 again, now item 19. A finished note moves the bar past
  // itself: a note at entry 17 leaves it on 18, top 6 and row 15. Pending can be true with
  // unchanged records, as after an insert of 0 or an Esc from a note below a numbered item.
  return {
    // F4
    {"insert_two_after_item_3_of_5", numberedItems(5), 4, 3,
     Keys{keys::Down, keys::Down} + kInsertTwo, items({1, 2, 3, 0, 0, 4, 5}), 4, 6, true},
    {"insert_count_0", numberedItems(5), 4, 3,
     {keys::Down, keys::F4, keys::ch('0'), keys::Enter, keys::ch('N')}, items({1, 2, 3, 4, 5}), 4,
     4, true},
    {"insert_no_number_counts_0", numberedItems(5), 4, 3,
     {keys::F4, keys::ch('x'), keys::ch('y'), keys::Enter, keys::ch('n')}, items({1, 2, 3, 4, 5}),
     4, 3, true},
    {"insert_leading_digits_count", numberedItems(2), 4, 3,
     {keys::F4, keys::ch('3'), keys::ch('x'), keys::Enter, keys::Esc}, items({1, 0, 0, 0, 2}), 4, 4,
     true},
    {"insert_cancelled", numberedItems(5), 4, 3, {keys::F4, keys::Esc}, items({1, 2, 3, 4, 5}), 4,
     3, false},
    {"insert_on_row_15_moves_the_window", numberedItems(20), 4, 3,
     repeat(keys::Down, 12) + kInsertTwo, join(items({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0, 0}),
          items({14, 15, 16, 17, 18, 19, 20})),
     5, 15, true},
    {"insert_in_an_empty_sl", {}, 4, 3, {keys::F4, keys::ch('3'), keys::Enter, keys::ch('n')},
     items({0, 0, 0}), 4, 3, true},
    {"insert_with_the_bar_on_the_slot", numberedItems(5), 4, 8, kInsertTwo,
     items({1, 2, 3, 4, 5, 0, 0}), 4, 8, true},
    // F5
    {"delete_middle_item", numberedItems(5), 4, 3, {keys::Down, keys::F5, keys::ch('y')},
     items({1, 3, 4, 5}), 4, 4, true},
    {"delete_last_of_5", numberedItems(5), 4, 3, {keys::End, keys::F5, keys::ch('Y')},
     items({1, 2, 3, 4}), 4, 6, true},
    {"delete_last_of_20_keeps_the_window_full", numberedItems(20), 4, 3,
     {keys::End, keys::F5, keys::ch('y')},
     items({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}), 10, 15, true},
    {"delete_in_the_last_window_keeps_the_index", numberedItems(20), 4, 3,
     {keys::End, keys::Up, keys::Up, keys::F5, keys::ch('y')},
     items({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20}), 10, 14, true},
    {"delete_only_item", numberedItems(1), 4, 3, {keys::F5, keys::ch('y')}, {}, 4, 3, true},
    {"delete_answered_no", numberedItems(5), 4, 3, {keys::F5, keys::ch('n'), keys::F5, keys::Esc},
     items({1, 2, 3, 4, 5}), 4, 3, false},
    {"delete_on_the_slot_does_nothing", {}, 4, 3, {keys::F5, keys::ch('y')}, {}, 4, 3, false},
    // F6
    {"note_below_a_numbered_item_then_esc", numberedItems(5), 4, 3,
     {keys::Down, keys::F6, keys::Esc}, items({1, 2, 3, 4, 5}), 4, 5, true},
    {"note_below_the_last_item_then_esc", numberedItems(5), 4, 3, {keys::End, keys::F6, keys::Esc},
     items({1, 2, 3, 4, 5}), 4, 8, true},
    {"note_below_a_numbered_item", numberedItems(3), 4, 3,
     Keys{keys::F6} + repeat(keys::Backspace, 6) + keys::text("keep dry") + Keys{keys::Enter},
     {I(1), noteOver(kBlank, "Keep Dry"), I(2), I(3)}, 4, 5, true},
    {"note_starts_with_the_items_name", numberedItems(2), 4, 3,
     Keys{keys::Down, keys::F6} + keys::text(" spare") + Keys{keys::Enter},
     {I(1), I(2), noteOver(kBlank, "Item 2 Spare")}, 4, 6, true},
    {"note_on_row_15_moves_the_window", numberedItems(14), 4, 3,
     repeat(keys::Down, 12) + Keys{keys::F6, keys::Enter},
     join(join(items({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}), {noteOver(kBlank, "Item 13")}),
          items({14})),
     6, 15, true},
    {"note_line_rewritten_in_place", {numberedItems(1)[0], note("Keep Dry"), numberedItems(2)[1]},
     4, 3, Keys{keys::Down, keys::F6} + keys::text(" now") + Keys{keys::Enter},
     {I(1), noteOver(itemBytes(note("")), "Keep Dry Now"), I(2)}, 4, 5, true},
    {"note_line_esc_leaves_it", {numberedItems(1)[0], note("Keep Dry"), numberedItems(2)[1]}, 4, 3,
     {keys::Down, keys::F6, keys::Esc}, {I(1), itemBytes(note("Keep Dry")), I(2)}, 4, 4, false},
    {"note_over_an_unnumbered_item_keeps_part_and_remark", {kUnnumbered}, 4, 3,
     {keys::F6, keys::Enter}, {noteOver(itemBytes(kUnnumbered), "Pliers")}, 4, 4, true},
    {"note_on_the_slot_makes_it_an_item", {}, 4, 3,
     Keys{keys::F6} + keys::text("hello") + Keys{keys::Enter}, {noteOver(kBlank, "Hello")}, 4, 4,
     true},
    // What was typed into the question is not kept, so nothing changed.
    {"note_on_the_slot_then_esc", {}, 4, 3, {keys::F6, keys::ch('h'), keys::Esc}, {}, 4, 3, false},
  };
}

// Both suites run the same cases, so each operation is checked in the table and again in the file.
// The case name becomes part of the test name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Keys, ItemOperation, ::testing::ValuesIn(operationCases()),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Keys, ItemOperationSaved, ::testing::ValuesIn(operationCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListViewTest, OperationQuestionsAndBoxes) {
  writeSl(numberedItems(5));
  EXPECT_EQ(run({keys::Down, keys::Down, keys::F5}), -1);
  // Two Downs from the first item put the bar on entry 6, which is shown as record 3.
  EXPECT_NE(tty.toString().find("Delete Record # 3"), std::string::npos) << tty.toString();
  EXPECT_NE(tty.toString().find("<Y> = Yes  <N> = No"), std::string::npos);

  // Each run starts again from the file, which the unfinished run before it did not change. The F6
  // step below therefore needs its own Down to reach Item 2.
  tty.script.clear();
  EXPECT_EQ(run({keys::F4}), -1);
  EXPECT_NE(tty.row(9).find("Add How Many Items?"), std::string::npos) << tty.toString();
  // The count field, "1" to start with, at row 11 column 38.
  EXPECT_EQ(tty.text(11, 38, 41), "1   ");
  EXPECT_EQ(tty.attr(11, 38), console::InputFieldColour);

  tty.script.clear();
  EXPECT_EQ(run({keys::F4, keys::Enter}), -1);
  EXPECT_NE(tty.toString().find("Do You Want To AutoNumber The New Items?"), std::string::npos);

  tty.script.clear();
  EXPECT_EQ(run({keys::Down, keys::F6}), -1);
  EXPECT_NE(tty.row(9).find("What Would You Like The NOTE Line To Say?"), std::string::npos);
  // Columns 27 to 51 are 25 wide, the same as the text field in noteOver(), and start out with the
  // name of the item under the bar.
  EXPECT_EQ(tty.text(11, 27, 51), "Item 2                   ");
  EXPECT_EQ(tty.attr(11, 27), console::masterRecord.fieldTextColour);
}

// The slot holds no item to delete, so F5 must beep once and never reach the question.
TEST_F(ListViewTest, DeleteOnTheSlotBeepsWithoutAQuestion) {
  writeSl({});
  EXPECT_EQ(run({keys::ch('c'), keys::F5}), -1);
  EXPECT_EQ(tty.beeps, 1);
  EXPECT_EQ(tty.toString().find("Delete Record #"), std::string::npos);
}

TEST_F(ListViewTest, InsertStopsAtTheLargestSl) {
  writeSl(numberedItems(1));
  // 32760 records: room for 7 more.
  dir.write(kName, fileBytes() + std::string((32760 - 5) * 128, '\0'));
  // Asking for 99 goes past the limit of 32767 records, which is 32763 items plus the 4 entries
  // before them, so the box appears.
  EXPECT_EQ(run({keys::F4, keys::ch('9'), keys::ch('9'), keys::Enter}), -1);
  EXPECT_NE(tty.toString().find("An SL Holds At Most 32763 Items."), std::string::npos);
  tty.script.clear();
  // No room for a NOTE line below a numbered item either.
  EXPECT_EQ(run({keys::F4, keys::ch('9'), keys::ch('9'), keys::Enter, keys::Enter, keys::ch('n'),
                 keys::Home, keys::F6}),
            -1);
  // The extra Enter closes the box and the insert goes on with the 7 that fit: 32760 + 7 = 32767,
  // plus the slot in the table. Home then returns to a numbered item, where F6 would have to add a
  // record, so it beeps and asks nothing.
  EXPECT_EQ(recordCount(), 32767);
  EXPECT_EQ(editor::lastInsertCount, 7);
  EXPECT_EQ(slfile::ItemTable.size(), 32768u);
  EXPECT_EQ(tty.beeps, 1);
  EXPECT_EQ(tty.toString().find("What Would You Like"), std::string::npos);
}

}  // namespace
}  // namespace torvik::testing::listview
