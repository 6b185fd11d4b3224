/*
 * Writes item numbers into a range of table entries and switches the AutoNumber flag.
 * autoNumberMenu offers actions according to the flag, and numberItems does the work in three
 * modes: Initial numbers by record position, Renumber counts from a typed start over a typed
 * range, and NewItems counts over the lines insertItems has just added. askRange turns typed
 * record numbers into table indices and extends the table when the range goes past the last item.
 * A completed run marks the changes and saves at once.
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

namespace torvik::editor {

// Set by insertItems and kept after numbering, so a later range prompt still proposes an end that
// covers as many items as were last added.
int lastInsertCount = 0;

long listview::numberValue(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\0')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  auto digit = [&](std::size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
  long whole = 0;
  // The cap holds the value at 1000000000 however many digits follow, while the loop still
  // consumes them so that a fraction behind them is found.
  for (; digit(i); ++i) whole = std::min(whole * 10 + (text[i] - '0'), 1000000000L);
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (digit(i)) {
      const char first = text[i++];
      // Tells an exact half from more than a half: 2.5 stays 2 because 2 is even, 3.5 becomes 4,
      // and 2.51 becomes 3 because a digit other than 0 follows the 5.
      bool beyondHalf = false;
      for (; digit(i); ++i) beyondHalf = beyondHalf || text[i] != '0';
      if (first > '5' || (first == '5' && (beyondHalf || whole % 2 == 1))) ++whole;
    }
  }
  // The sign is applied after rounding, so -2.5 gives -2 just as 2.5 gives 2.
  return negative ? -whole : whole;
}

namespace {

using listview::numberValue;
using listview::recordCount;

constexpr int kEsc = 1;
const char kPressAnyKey[] = "Press Any Key.";

// In ASCII a small letter lies 32 above its capital: R is 82 and r is 114.
bool isYes(int answer, char upper) { return answer == upper || answer == upper + 32; }

// One range value typed into the bracket at (11, column); false on Esc.
bool editRangeValue(int column, long shown, long& value) {
  console::SetCursor(11, column);
  console::FirstKeyReplaces = 1;
  std::string text = " " + std::to_string(shown);
  int exitCode = 0;
  console::EditAnswerField(text, 4, console::FieldKind::Code, ":1:", exitCode);
  if (exitCode == kEsc) return false;
  value = numberValue(text);
  return true;
}

// The range of the initial and renumber modes as table indices; false on Esc. The table
// grows when the range reaches the new-item slot, so the slot itself is never numbered.
bool askRange(bool initial, int currentIndex, int& start, int& end) {
  // Columns of the two brackets in the prompts below. In the first prompt the four-character field
  // and the six characters up to the next field make the step of 10 from 40 to 50; changing a
  // prompt text means changing these too.
  const int firstColumn = initial ? 40 : 35;
  const int secondColumn = initial ? 50 : 59;
  for (;;) {
    // Saved anew on each pass, so every way out of the loop body, retries included, has to restore
    // the area first.
    console::SaveScreenArea(7, 10, 19, 70);
    int result = console::NoWait;
    if (initial)
      console::PromptBox("AUTOMATIC ITEM NUMBERING", "Number Items [    ] to [    ]", "", result);
    else
      console::PromptBox("AUTOMATIC RENUMBERING", "Starting Record # [    ]  Ending Record # [    ]",
                         "", result);

    long startValue = 0;
    if (!editRangeValue(firstColumn, currentIndex - 3, startValue)) {
      console::RestoreScreenArea();
      return false;
    }
    // Record numbers below 1 would be header records.
    if (startValue < 1) {
      console::ShowMessage("Record Numbers Start At 1", kPressAnyKey);
      console::RestoreScreenArea();
      continue;
    }
    // Without a last insert the proposal is the last item, index N - 1, whose record number is N -
    // 4. After an insert of 3 items a start of 5 proposes 5 + 3 - 1 = 7.
    const long shown =
        lastInsertCount > 0 ? startValue + lastInsertCount - 1 : recordCount() - 4;
    long endValue = 0;
    if (!editRangeValue(secondColumn, shown, endValue)) {
      console::RestoreScreenArea();
      return false;
    }
    if (endValue < startValue) {
      console::ShowMessage("First Number Must Be Smaller Than Second Number", kPressAnyKey);
      console::RestoreScreenArea();
      continue;
    }
    if (endValue <= 1) {
      console::RestoreScreenArea();
      continue;
    }
    start = static_cast<int>(startValue + 3);
    end = static_cast<int>(endValue + 3);
    if (end >= recordCount()) {
      // The slot becomes the first of the new items, so what the item editor had typed
      // into it is numbered with them rather than pushed out behind them.
      const int grow = std::min(end + 1 - recordCount(), listview::roomForItems());
      listview::insertBlanks(recordCount() + 1, grow);
    }
    console::RestoreScreenArea();
    return true;
  }
}

// The text is handed back as typed, and it means something only when the result is true.
bool askFirstNumber(std::string& number) {
  console::SaveScreenArea(7, 10, 19, 70);
  int result = console::NoWait;
  console::PromptBox("Starting Item Number [    ]", "<\x11\xC4\xD9> = Done", "", result);
  console::SetCursor(9, 49);
  console::FirstKeyReplaces = 1;
  number = "1";
  int exitCode = 0;
  console::EditAnswerField(number, 4, console::FieldKind::Code, ":1:", exitCode);
  console::RestoreScreenArea();
  return exitCode != kEsc;
}

}  // namespace

// Any flag but 0 counts as on, as the AUTO NUMBERED mark shows it; turning it on or
// numbering writes a clean 1.
void autoNumberMenu(int currentIndex) {
  if (slfile::autoNumberFlag != 0) {
    const int answer = console::AskQuestion(
        "WARNING: File Is Currently AutoNumbered",
        "<R> = Renumber  <O> = Turn AutoNumber Off  <Esc> = Cancel", "RrOo");
    if (isYes(answer, 'R')) {
      numberItems(NumberingMode::Renumber, currentIndex);
      if (currentIndex >= 0 && currentIndex < static_cast<int>(slfile::ItemTable.size()))
        console::PrintAt(6, 31,
                         slfile::getField(slfile::ItemTable[currentIndex],
                                          slfile::ItemField::itemNumber),
                         console::ScreenTextColour);
    } else if (isYes(answer, 'O')) {
      console::PrintAt(6, 40, std::string(15, ' '), console::ScreenTextColour);
      slfile::autoNumberFlag = 0;
    }
  } else {
    const int answer = console::AskQuestion(
        "Initailly Number Or Just Turn AutoNumbering On?",
        "<I> = Initailly Number   <O> = Turn On   <Esc> = Cancel", "IiOo");
    if (isYes(answer, 'I'))
      numberItems(NumberingMode::Initial, currentIndex);
    else if (isYes(answer, 'O'))
      slfile::autoNumberFlag = 1;
  }
}

void numberItems(NumberingMode mode, int currentIndex) {
  namespace F = slfile::ItemField;
  const bool initial = mode == NumberingMode::Initial;
  slfile::autoNumberFlag = 1;

  int start = 0, end = 0;
  if (mode == NumberingMode::NewItems) {
    // Relies on lastInsertCount being set before the call: index 7 and a count of 3 give the range
    // 8 to 10.
    start = currentIndex + 1;
    end = currentIndex + lastInsertCount;
  } else if (!askRange(initial, currentIndex, start, end)) {
    // Initial mode is offered while the flag is 0, so cancelling puts that 0 back; a cancelled
    // renumbering leaves the flag on.
    if (initial) slfile::autoNumberFlag = 0;
    return;
  }
  start = std::max(start, slfile::kFirstItemIndex);
  // Keeps the range off the slot at index N. If end falls below start, the loop does nothing.
  end = std::min(end, recordCount() - 1);

  std::string number;
  if (!initial && !askFirstNumber(number)) return;

  for (int j = start; j <= end; ++j) {
    slfile::Record& r = slfile::ItemTable[j];
    // Note and comment lines stay unnumbered. In the counting modes they use up no number, while
    // Initial leaves a gap: a note at index 6 makes the items at 5 and 7 numbers 2 and 4.
    if (slfile::isNoteLine(r) || slfile::isCommentLine(r)) continue;
    // Has to run before the number is written, since it tests whether the item had one. Items that
    // were already numbered keep an empty unit or quantity when renumbered.
    if (initial || slfile::isEmpty(r, F::itemNumber)) {
      if (slfile::isEmpty(r, F::unitOfIssue)) slfile::setField(r, F::unitOfIssue, "EA");
      if (slfile::isEmpty(r, F::quantity)) slfile::setField(r, F::quantity, "1");
    }
    if (initial) {
      slfile::setField(r, F::itemNumber, std::to_string(j - 3));
    } else {
      slfile::setField(r, F::itemNumber, number);
      // The first item gets the typed text unchanged and later ones count on from its numeric
      // value: 5A is followed by 6 and 7.
      number = std::to_string(numberValue(number) + 1);
    }
  }

  // Marked first, so that a save that does not complete is made again on leaving.
  console::pendingChanges = true;
  saveSlFile(SaveMode::Plain);
}

}  // namespace torvik::editor
