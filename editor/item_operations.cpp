/*
 * Adds, deletes and annotates lines of the item table while keeping three things in step: the
 * entries, the shared record count N and the window position. insertBlanks is the one place here
 * that adds entries, and insertItems and noteLine call it after comparing the request with
 * roomForItems. The new-item slot at index N is treated apart in each operation, because it has a
 * table entry but is not counted. Changes are marked in console::pendingChanges, and redrawing the
 * list is left to the caller.
 */
#include <algorithm>
#include <string>

#include "console/console.h"
#include "console/field_editor.h"
#include "console/prompt_box.h"
#include "console/shared_state.h"
#include "editor/editor.h"
#include "editor/list_view_internal.h"
#include "slfile/item_table.h"

namespace torvik::editor::listview {

namespace {

const char kYesNo[] = "<Y> = Yes  <N> = No";
constexpr int kEsc = 1;

bool isYes(int answer) { return answer == 'Y' || answer == 'y'; }

// The box over which the count and the NOTE text are typed.
void saveDialogArea() { console::SaveScreenArea(7, 10, 19, 70); }

}  // namespace

void insertBlanks(int index, int count) {
  if (count <= 0) return;
  auto& table = slfile::ItemTable;
  // Brought to N + 1 entries first, so that the slot is the last entry and N + 1 is a valid insert
  // position. With N = 10 and two blanks at 11, the 11 entries become 13, N becomes 12 and the old
  // slot at 10 is now an item.
  table.resize(static_cast<std::size_t>(recordCount()) + 1);
  table.insert(table.begin() + index, static_cast<std::size_t>(count), slfile::Record{});
  console::shared.recordCount = static_cast<std::int16_t>(recordCount() + count);
}

int roomForItems() { return slfile::kMaxRecords - recordCount(); }

void moveBarDown() {
  if (cursorRow() < kLastRow)
    setWindow(topIndex(), cursorRow() + 1);
  else
    setWindow(topIndex() + 1, cursorRow());
}

void keepBarOnTable() {
  int top = std::max(topIndex(), slfile::kFirstItemIndex);
  int row = std::clamp(cursorRow(), kFirstRow, kLastRow);
  // Distance of the bar beyond the slot, 0 on the slot itself. The row gives way first and the top
  // index takes the rest: with N = 18, top 20 and row 4 mean index 21, so past is 3, the row goes
  // up to 3 and top drops by 2 to 18.
  const int past = top + row - kFirstRow - recordCount();
  if (past > 0) {
    const int up = std::min(past, row - kFirstRow);
    row -= up;
    top = std::max(top - (past - up), slfile::kFirstItemIndex);
  }
  setWindow(top, row);
}

void insertItems() {
  saveDialogArea();
  int result = console::NoWait;
  console::PromptBox("Add How Many Items?", "", "", result);
  console::SetCursor(11, 38);
  console::FirstKeyReplaces = 1;
  std::string text = "1";
  int exitCode = 0;
  console::EditAnswerField(text, 4, console::FieldKind::Code, ":1:", exitCode);
  console::RestoreScreenArea();
  if (exitCode == kEsc) return;

  long count = std::max(numberValue(text), 0L);
  if (count > roomForItems()) {
    count = roomForItems();
    console::ShowMessage("An SL Holds At Most " +
                             std::to_string(slfile::kMaxRecords - slfile::kHeaderRecords) +
                             " Items.",
                         "Press Any Key.");
  }
  // Stored after the limit is applied, because numberItems works out the end of the new range from
  // it.
  lastInsertCount = static_cast<int>(count);

  // On the new-item slot the first new item takes the slot's place, so the bar stays on
  // it; everywhere else the new items follow the current line.
  const int current = currentIndex();
  const bool onSlot = current >= recordCount();
  const int first = onSlot ? recordCount() : current + 1;
  insertBlanks(first, static_cast<int>(count));

  // numberItems starts one after the index it is given, hence first - 1: three items inserted at 8
  // are passed as 7 and numbered from 8 to 10.
  if (isYes(console::AskQuestion("Do You Want To AutoNumber The New Items?", kYesNo, "YyNn")))
    numberItems(NumberingMode::NewItems, first - 1);

  if (count > 0 && !onSlot) moveBarDown();
  console::pendingChanges = true;
}

bool deleteCurrentItem() {
  const int current = currentIndex();
  if (current >= recordCount()) {  // the slot is not part of the file
    console::Beep();
    return false;
  }
  const int answer =
      console::AskQuestion("Delete Record # " + std::to_string(current - 3), kYesNo, "YyNn");
  if (!isYes(answer)) return false;

  if (recordCount() > slfile::kHeaderRecords) slfile::removeEntry(current);
  const int n = recordCount();
  int top = topIndex(), row = cursorRow();
  // When top lies beyond the last full window, top goes back one and the row down one, which keeps
  // the bar on the same index: with n = 20, top 8 and row 5 become 7 and 6, both index 10. Up to n
  // = 16 the items and the slot fit into the 13 rows, so the bar moves up just when the last item
  // was deleted.
  if (n > 16 && top > n - kWindowRows) {
    --top;
    if (row < kLastRow) ++row;
  } else if (n <= 16 && row > kFirstRow && current == n) {
    --row;
  }
  setWindow(top, row);
  keepBarOnTable();
  console::pendingChanges = true;
  return true;
}

void noteLine() {
  namespace F = slfile::ItemField;
  const int current = currentIndex();

  // The slot is made an item first; it shows as an empty line, so it starts empty.
  bool madeItem = false;
  if (current >= recordCount()) {
    if (roomForItems() < 1) {
      console::Beep();
      return;
    }
    // Blanked before the insert, because this entry is pushed to the new end of the table and goes
    // on serving as the slot.
    slfile::ItemTable[current] = slfile::Record{};
    insertBlanks(recordCount(), 1);
    madeItem = true;
  }

  const std::string startText = slfile::getField(slfile::ItemTable[current], F::nomenclature);
  bool inserted = false;
  // A line that has an item number is kept and the note gets a new line below it; a line without
  // one is itself turned into the note.
  if (!slfile::isEmpty(slfile::ItemTable[current], F::itemNumber)) {
    if (roomForItems() < 1) {
      console::Beep();
      return;
    }
    insertBlanks(current + 1, 1);
    moveBarDown();
    console::pendingChanges = true;
    inserted = true;
  }

  saveDialogArea();
  int result = console::NoWait;
  console::PromptBox("What Would You Like The NOTE Line To Say?", "", "", result);
  console::SetCursor(11, 27);
  console::FirstKeyReplaces = 2;
  std::string text = startText;
  int exitCode = 0;
  console::EditAnswerField(text, 25, console::FieldKind::Words, ":1:", exitCode);
  console::RestoreScreenArea();

  if (exitCode == kEsc) {
    if (inserted) slfile::removeEntry(current + 1);
    if (madeItem) slfile::removeEntry(current);
    return;
  }

  // Looked up after the inserts, since growing the table can invalidate older references and
  // moveBarDown may have changed the index.
  slfile::Record& line = slfile::ItemTable[currentIndex()];
  slfile::setField(line, F::nsn, slfile::kNoteMarker);
  slfile::setField(line, F::unitOfIssue, "");
  slfile::setField(line, F::quantity, "");
  slfile::setField(line, F::nomenclature, text);
  moveBarDown();
  console::pendingChanges = true;
}

}  // namespace torvik::editor::listview
