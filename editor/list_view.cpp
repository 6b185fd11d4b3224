/*
 * Runs the scrolling item list: it loads the current file, restores the window position saved in
 * it, and turns keys into moves, edits and saves until F2 or Esc leaves. The rows are drawn from
 * the item table, the record count N and the pair of top index and cursor row, so handlers change
 * these first and draw afterwards. Up and Down redraw just the affected rows, while paging and
 * edits redraw the whole window. The item editor takes over the full screen and hands back an
 * index, from which the table size and the window are set up again. Leaving stores the position,
 * saves pending changes and then releases the file.
 */
#include <algorithm>
#include <string>

#include "console/console.h"
#include "console/prompt_box.h"
#include "console/shared_state.h"
#include "console/stored_screen.h"
#include "console/text.h"
#include "editor/editor.h"
#include "editor/list_view_internal.h"
#include "platform/keyboard_layout.h"
#include "slfile/item_table.h"

namespace torvik::editor {

namespace listview {

namespace {

namespace scan = platform::scan;

// The frame's empty item line: columns 2-5, 7-19, 21-46, 48-50, 52-53, 55-60, 62-74 and
// 76-79 between the frame characters.
const std::string kEmptyLine =
    "\xBA    \xB3             \xB3                          \xB3   \xB3  \xB3      \xBA"
    "             \xB3    \xBA";

struct Columns {
  int first, last;
};
// The frame characters at columns 1, 6, 20, 47, 51, 54, 61, 75 and 80 lie outside these groups, so
// the bar leaves their colour alone.
constexpr Columns kBarGroups[] = {{2, 5},   {7, 19},  {21, 46}, {48, 50},
                                  {52, 53}, {55, 60}, {62, 74}, {76, 79}};

constexpr int kStatusRow = 25;
constexpr int kAutoNumberedColumn = 68;
const char kAutoNumbered[] = "AUTO NUMBERED";

// Columns count from 1. Text is cut at the end of the line but not at the end of its own column,
// so a text wider than its column runs over the frame character behind it.
void put(std::string& line, int column, const std::string& text) {
  for (std::size_t i = 0; i < text.size() && column - 1 + i < line.size(); ++i)
    line[column - 1 + i] = text[i];
}


void printHeaderField(int row, int column, const slfile::HeaderField& f) {
  console::PrintAt(row, column, slfile::getField(slfile::ItemTable[f.entry], f.field),
                   console::ScreenTextColour);
}

// Window and bar from the position the file carried; a damaged file may carry anything.
void takeViewPosition() {
  const int n = recordCount();
  int top = slfile::getWord(slfile::ItemTable[slfile::Header::savedTopEntry],
                            slfile::Header::savedTopOffset);
  int row = slfile::getWord(slfile::ItemTable[slfile::Header::savedCursorRowEntry],
                            slfile::Header::savedCursorRowOffset);
  // The upper limit puts the last item on the last row; the lower limit is applied second because
  // n - 13 falls below the first item on short lists. With n = 30 a saved top of 25 becomes 17.
  top = std::max(std::min(top, n - kWindowRows), slfile::kFirstItemIndex);
  row = std::max(row, kFirstRow);
  // The slot, index n, is still accepted. Anything beyond it, or a row below the window, puts the
  // bar on the last item: n = 30, top 17 and a saved row of 40 give 30 - 1 - 17 + 3 = 15, which is
  // index 29.
  if (row > kLastRow || top + row - kFirstRow > n)
    row = std::clamp(n - 1 - top + kFirstRow, kFirstRow, kLastRow);
  setWindow(top, row);
}

// The table holds N + 1 entries whatever the item editor left behind: entries past the
// slot are items the file does not have.
void keepTableSize() {
  slfile::ItemTable.resize(static_cast<std::size_t>(recordCount()) + 1);
}

void returnFromItemEditor(int index) {
  // Has to come first, since the slot entry written below is sure to exist only once the table has
  // N + 1 entries.
  keepTableSize();
  // What was typed into the slot without moving past it is dropped: the slot shows as an
  // empty line and starts empty when it is used again.
  slfile::ItemTable[recordCount()] = slfile::Record{};
  const int n = recordCount();
  index = std::clamp(index, slfile::kFirstItemIndex, n);
  int top = index;
  int row = kFirstRow;
  // The line goes to the top row unless that would leave rows unused below the last item; then the
  // last full window is shown. With n = 30 and index 25, top becomes 17 and the row 25 - 17 + 3 =
  // 11.
  if (top > n - kWindowRows) {
    top = std::max(n - kWindowRows, slfile::kFirstItemIndex);
    row = std::min(index - top + kFirstRow, kLastRow);
  }
  setWindow(top, row);
}

void runItemEditor(int index, bool titleMode) {
  console::ClearScreen();
  const int left = editItems(index, EditorCaller::ListView, titleMode);
  returnFromItemEditor(left);
}

void moveBar(int toRow) {
  const int from = cursorRow();
  // The new position is set before the old row is drawn, because drawRow gives the bar to
  // whichever row is the cursor row and would otherwise paint it there again.
  setWindow(topIndex(), toRow);
  drawRow(from);
  drawBar(toRow);
}

void keyUp() {
  if (cursorRow() > kFirstRow) {
    moveBar(cursorRow() - 1);
  } else if (topIndex() > slfile::kFirstItemIndex) {
    setWindow(topIndex() - 1, cursorRow());
    console::ScrollScreenArea(kFirstRow, 2, kLastRow, 79, 1, 2);
    drawRow(kFirstRow);
    drawRow(kFirstRow + 1);  // it came down with the bar on it
  }
}

void keyDown() {
  const int n = recordCount();
  // Both branches stop at the last item, N - 1, so this key does not step onto the slot. On the
  // last row, top + 13 is the index just below the window; with N = 30 scrolling ends at top 17.
  if (cursorRow() < kLastRow) {
    if (currentIndex() + 1 <= n - 1) moveBar(cursorRow() + 1);
  } else if (topIndex() + kWindowRows <= n - 1) {
    setWindow(topIndex() + 1, cursorRow());
    console::ScrollScreenArea(kFirstRow, 2, kLastRow, 79, 1, 1);
    drawRow(kLastRow);
    drawRow(kLastRow - 1);
  }
}

void refreshLines() {
  drawAutoNumberMark();
  drawAllRows();
}

// The position goes into entries 1 and 2 and to the file. False when a save did not
// complete and the user chose to stay.
bool leave() {
  // Written into the table before the save, so that the position is part of what is saved.
  slfile::setWord(slfile::ItemTable[slfile::Header::savedTopEntry],
                  slfile::Header::savedTopOffset, slfile::viewTopIndex);
  slfile::setWord(slfile::ItemTable[slfile::Header::savedCursorRowEntry],
                  slfile::Header::savedCursorRowOffset, slfile::viewCursorRow);
  if (console::pendingChanges) {
    saveSlFile(SaveMode::Plain);
    // The flag doubles as the result of the save: still set means that it did not complete. Any
    // answer but Y keeps the file open.
    if (console::pendingChanges) {
      const int answer = console::AskQuestion(
          "File Not Saved.  Leave Anyway And Lose The Changes?", "<Y> = Yes  <N> = No", "YyNn");
      if (answer != 'Y' && answer != 'y') {
        drawScreen();
        return false;
      }
    }
  } else if (!changesOnlyInACopy) {
    writeViewPositionOnLeaving();
  }
  changesOnlyInACopy = false;
  slfile::releaseCurrentFile();
  return true;
}

}  // namespace

bool changesOnlyInACopy = false;

int recordCount() { return console::shared.recordCount; }
int topIndex() { return slfile::viewTopIndex; }
int cursorRow() { return slfile::viewCursorRow; }
// Values are stored as given, narrowed to 16 bits; keeping them within the table and the window is
// up to the callers.
void setWindow(int top, int row) {
  slfile::viewTopIndex = static_cast<std::int16_t>(top);
  slfile::viewCursorRow = static_cast<std::int16_t>(row);
}
int currentIndex() { return topIndex() + cursorRow() - kFirstRow; }

std::string itemLine(const slfile::Record& r, int recordNumber) {
  namespace F = slfile::ItemField;
  std::string line = kEmptyLine;
  put(line, 2, slfile::getField(r, F::itemNumber));
  put(line, 7, slfile::getField(r, F::nsn));
  put(line, 21, slfile::getField(r, F::nomenclature));
  put(line, 48, slfile::getField(r, F::quantity));
  put(line, 52, slfile::getField(r, F::unitOfIssue));
  put(line, 55, slfile::getField(r, F::remark));
  put(line, 62, slfile::getField(r, F::partNumber));
  // Five-digit record numbers take the frame's last column rather than lose a digit.
  put(line, 76, std::to_string(recordNumber));
  return line;
}

void drawRow(int row) {
  const int index = topIndex() + row - kFirstRow;
  // The slot at index N has a table entry but is drawn as an empty line. The size test guards the
  // read in case the table is shorter than the count.
  const bool item = index >= slfile::kFirstItemIndex && index <= recordCount() - 1 &&
                    index < static_cast<int>(slfile::ItemTable.size());
  console::PrintAt(row, 1, item ? itemLine(slfile::ItemTable[index], index - 3) : kEmptyLine,
                   console::ScreenTextColour);
  // The bar comes after the text, because printing the row sets its colour anew.
  if (row == cursorRow()) drawBar(row);
}

void drawAllRows() {
  for (int row = kFirstRow; row <= kLastRow; ++row) drawRow(row);
}

void drawBar(int row) {
  // Works on a copy, since the key loop in openListView reads its events through the shared
  // masterRecord.
  console::ConsoleRecord r = console::masterRecord;
  r.areaColour = static_cast<std::int16_t>(console::RowHighlightColour);
  r.top = r.bottom = static_cast<std::int16_t>(row);
  for (const Columns& g : kBarGroups) {
    r.left = static_cast<std::int16_t>(g.first);
    r.right = static_cast<std::int16_t>(g.last);
    console::SetAreaColour(r);
  }
}

void drawStatusLine() {
  const auto& s = console::shared;
  // Directories keep their case on Linux; only the file name is shown in capitals.
  std::string line = "File > " + s.dataPath + console::UpperCase(s.currentFileName);
  // Padding to 80 wipes out a longer earlier path, and a path beyond 80 is cut. The mark has 13
  // characters, so from column 68 it ends exactly at column 80, over any path text there.
  line.resize(80, ' ');
  console::PrintAt(kStatusRow, 1, line, console::InputFieldColour);
  if (slfile::autoNumberFlag != 0)
    console::PrintAt(kStatusRow, kAutoNumberedColumn, kAutoNumbered, console::InputFieldColour);
}

// The whole status line is drawn again, so a long path under the mark comes back when
// the flag is turned off.
void drawAutoNumberMark() { drawStatusLine(); }

void drawScreen() {
  // The frame goes up first, as the header fields, the status line and the rows are printed over
  // it.
  console::StoredScreen(console::StoredImage::ItemListFrame, 0, 0);
  namespace H = slfile::Header;
  printHeaderField(17, 10, H::title);
  printHeaderField(18, 10, H::slNumber);
  printHeaderField(19, 10, H::date);
  printHeaderField(17, 45, H::tamNumber);
  printHeaderField(18, 45, H::idNumber);
  printHeaderField(19, 45, H::kitNsn);
  drawStatusLine();
  drawAllRows();
}

}  // namespace listview

// The result is 0 after F2, 1 when the file does not load or Esc leaves the list, and 2 when Esc
// answers the question about a file without items. If leave() returns false, the key loop simply
// goes on.
void openListView(std::int16_t& result) {
  using namespace listview;
  namespace scan = platform::scan;

  if (!slfile::loadSlFile(true)) {
    result = 1;
    return;
  }
  changesOnlyInACopy = false;
  takeViewPosition();

  if (recordCount() == slfile::kHeaderRecords) {
    const int answer = console::AskQuestion(
        "No Items In> " + console::shared.currentFileName,
        "<A> = Add An Item   <C> = Continue   <Esc> = Main Menu", "AaCc");
    if (answer == 27) {
      slfile::releaseCurrentFile();
      result = 2;
      return;
    }
    if (answer == 'A' || answer == 'a') runItemEditor(slfile::kFirstItemIndex, true);
  }
  drawScreen();

  console::ConsoleRecord& ev = console::masterRecord;
  std::string key;
  for (;;) {
    console::ReadInput(ev, key);
    // Neither a scan code nor a character means that there is no input yet, so the loop waits
    // instead of spinning.
    if (ev.scanCode == 0 && ev.charCode == 0) {
      console::WaitForInput();
      continue;
    }
    if (key.empty()) continue;  // the mouse does nothing here

    switch (ev.scanCode) {
      case scan::Up: keyUp(); break;
      case scan::Down: keyDown(); break;
      case scan::PgUp:
        setWindow(std::max(topIndex() - kWindowRows, slfile::kFirstItemIndex), cursorRow());
        refreshLines();
        break;
      case scan::PgDn:
        // A page down stops at the last full window: with N = 30, top 10 gives min(23, 17) = 17.
        // On lists shorter than the window the first item stays on top.
        setWindow(std::max(std::min(topIndex() + kWindowRows, recordCount() - kWindowRows),
                           slfile::kFirstItemIndex),
                  cursorRow());
        keepBarOnTable();
        refreshLines();
        break;
      case scan::Home:
        setWindow(slfile::kFirstItemIndex, kFirstRow);
        refreshLines();
        break;
      case scan::End: {
        const int n = recordCount();
        const int top = std::max(n - kWindowRows, slfile::kFirstItemIndex);
        // A short list leaves the last item above the last row: N = 10 gives top 4 and row 10 - 1
        // - 4 + 3 = 8, which is index 9.
        setWindow(top, std::clamp(n - 1 - top + kFirstRow, kFirstRow, kLastRow));
        refreshLines();
        break;
      }
      case scan::Enter:
        // The title mode is switched on when the file has no items, just as for the A answer
        // above.
        runItemEditor(currentIndex(), recordCount() == slfile::kHeaderRecords);
        drawScreen();
        break;
      case scan::F2:
        if (leave()) {
          result = 0;
          return;
        }
        break;
      case scan::F3:
        saveSlFile(SaveMode::SaveAs);
        drawStatusLine();
        break;
      case scan::F4:
        insertItems();
        refreshLines();
        break;
      case scan::F5:
        if (deleteCurrentItem()) refreshLines();
        break;
      case scan::F6:
        noteLine();
        refreshLines();
        break;
      case scan::F7:
        autoNumberMenu(currentIndex());
        keepTableSize();
        keepBarOnTable();
        refreshLines();
        break;
      case scan::Esc:
        if (leave()) {
          result = 1;
          return;
        }
        break;
      default: break;
    }
  }
}

}  // namespace torvik::editor
