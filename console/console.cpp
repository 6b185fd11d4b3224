/*
 * Draws text, boxes, shadows and scrolled areas by writing into the platform's grid of screen
 * cells, and turns polled events into codes and key text. Drawing at a given position is clipped,
 * so callers may pass rectangles that run off the screen. Saved areas, the running byte total and
 * the Ctrl flag sit in one shared state object, which InitConsole resets before screens are built.
 * Waiting loops alternate ReadInput, which polls once, with WaitForInput, which blocks; both throw
 * when a termination signal is pending.
 */
#include "console/console.h"

#include <algorithm>
#include <map>

#include "platform/services.h"

namespace torvik::console {

ConsoleRecord masterRecord;
int ScreenTextColour = 0x70;
int InputFieldColour = 0x1F;
int RowHighlightColour = 0x4F;

namespace {

using platform::Cell;
using platform::kScreenColumns;
using platform::kScreenRows;

// Memory set aside for saved areas, in bytes (two per cell).
constexpr int kAreaReserve = 17000;

// The cells are stored row by row from the top left, and RestoreArea walks the same bounds in the
// same order, so bounds and cells must stay as SaveArea wrote them.
struct SavedArea {
  int top, left, bottom, right;  // clipped, 1-based, inclusive
  std::vector<Cell> cells;
};

struct ConsoleState {
  int screenColour = 0x07;
  std::map<int, SavedArea> areas;
  // InitConsole clears the areas but lets this counter run on, so a handle kept from before it
  // finds no entry instead of a newer area.
  int nextHandle = 1;
  // Equals two bytes for each cell held in areas: SaveArea adds to it, ReleaseArea subtracts. At
  // 80x25 a full screen takes 4000 bytes, so four fit in the 17000 reserve and a fifth is refused.
  int reserveUsed = 0;
  // Handle held by SaveScreenArea, or -1 when there is none.
  int singleSlot = -1;
  bool lastKeyCtrl = false;
};

ConsoleState& state() {
  static ConsoleState s;
  return s;
}

platform::TextScreen& scr() { return platform::console().screen; }

bool onScreen(int row, int column) {
  return row >= 1 && row <= kScreenRows && column >= 1 && column <= kScreenColumns;
}

// Does no range check; callers test onScreen or clip their bounds first.
Cell& cellAt(int row, int column) { return scr().cells[row - 1][column - 1]; }

void putChar(int row, int column, std::uint8_t ch, int attr) {
  if (!onScreen(row, column)) return;
  Cell& c = cellAt(row, column);
  c.ch = ch;
  // Attribute 0 means "keep the colour already there", so callers can change characters without
  // touching the colour.
  if (attr != 0) c.attr = static_cast<std::uint8_t>(attr);
}

// Recolours a cell and leaves its character, which is why text under a shadow stays readable.
void paint(int row, int column, int attr) {
  if (onScreen(row, column)) cellAt(row, column).attr = static_cast<std::uint8_t>(attr);
}

// The rectangle of the record grown by its shadow strips, clipped to the screen.
void areaBounds(const ConsoleRecord& r, int& top, int& left, int& bottom, int& right) {
  top = r.top;
  left = r.left;
  bottom = r.bottom;
  right = r.right;
  // Positions 0 and 1 put the shadow below, 2 and 3 above; 0 and 2 put it to the right, 1 and 3 to
  // the left. A box from 5,10 to 10,40 with position 0, width 2 and height 1 grows to 11,42.
  // DrawBoxFromRecord uses the same conditions; if the two drift apart, a restored area leaves
  // shadow cells behind.
  if (r.shadowColour != 0 && r.shadowPosition >= 0 && r.shadowPosition <= 3) {
    bool below = r.shadowPosition == 0 || r.shadowPosition == 1;
    bool rightSide = r.shadowPosition == 0 || r.shadowPosition == 2;
    if (below) bottom += r.shadowHeight; else top -= r.shadowHeight;
    if (rightSide) right += r.shadowWidth; else left -= r.shadowWidth;
  }
  // A rectangle wholly off the screen comes out with top above bottom or left above right (rows 30
  // to 35 become 30 to 25), and SaveArea tests for that.
  top = std::max(top, 1);
  left = std::max(left, 1);
  bottom = std::min(bottom, kScreenRows);
  right = std::min(right, kScreenColumns);
}

}  // namespace

bool InitConsole(ConsoleRecord& master) {
  // A failed start returns before the state, the palette or the record is touched.
  if (!platform::console().start()) return false;
  auto& st = state();
  st.areas.clear();
  st.reserveUsed = 0;
  st.singleSlot = -1;
  st.lastKeyCtrl = false;
  bool mono = platform::console().isMonochrome();
  // Starting from a default record also resets the fields not set below, such as the rectangle,
  // the selected index and the last event.
  master = ConsoleRecord{};
  // Both segments exceed the signed 16-bit range and are stored as negative numbers: 0xB800
  // becomes -18432. Mask with 0xFFFF to get the segment back.
  master.videoSegment = static_cast<std::int16_t>(mono ? 0xB000 : 0xB800);
  master.videoMode = mono ? 7 : 3;
  master.screenRows = kScreenRows;
  master.screenColumns = kScreenColumns;
  master.mouseButtons = 2;
  master.listMode = 0;
  master.boxStyle = 1;
  master.shadowColour = 8;
  master.shadowPosition = 0;
  master.shadowWidth = 2;
  master.shadowHeight = 1;
  master.helpRow = 5;
  master.menuBeep = 11;
  master.wrapAround = 0;
  ScreenTextColour = 0x70;
  if (mono) {
    InputFieldColour = 0x07;
    RowHighlightColour = 0x0F;
    master.frameColour = 0x07;
    master.fillColour = 0x07;
    master.highlightColour = 0x70;
    master.letterColour = 0x0F;
    master.fieldTextColour = 0x0F;
    master.disabledColour = 0x07;
    master.disabledHighlightColour = 0x70;
    master.barColour = 0x07;
    master.titleHighlightColour = 0x70;
    master.titleLetterColour = 0x0F;
  } else {
    InputFieldColour = 0x1F;
    RowHighlightColour = 0x4F;
    master.frameColour = 0x34;
    master.fillColour = 0x30;
    master.highlightColour = 0x4F;
    master.letterColour = 0x31;
    master.fieldTextColour = 0x1F;
    master.disabledColour = 0x38;
    master.disabledHighlightColour = 0x47;
    master.barColour = 0x30;
    master.titleHighlightColour = 0x4F;
    master.titleLetterColour = 0x34;
    // Set in the colour branch alone; on a monochrome display the screen colour keeps the value it
    // had, 0x07 at program start.
    st.screenColour = 0x1F;
  }
  return true;
}

void ReleaseConsole() {
  HideMouse();
  platform::console().stop();
}

void SetScreenColour(int foreground, int background) {
  // Background goes in the high four bits, foreground in the low four: 15 on 1 gives 0x1F. Cells
  // already on the screen keep their colour until ClearScreen runs.
  state().screenColour = ((background & 0x0F) << 4) | (foreground & 0x0F);
}

int ScreenColour() { return state().screenColour; }

void ClearScreen() {
  Cell blank{' ', static_cast<std::uint8_t>(state().screenColour)};
  for (auto& row : scr().cells)
    for (auto& c : row) c = blank;
  // The screen object counts the cursor from 0, so this is row 1, column 1.
  scr().cursorRow = 0;
  scr().cursorColumn = 0;
}

void PrintAt(int row, int column, const std::string& text, int colour) {
  for (std::size_t i = 0; i < text.size(); ++i)
    putChar(row, column + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), colour);
  int end = column + static_cast<int>(text.size());
  // Printing moves the cursor as a side effect, to the cell after the text, or to column 1 of the
  // same row once that cell would be column 80 or beyond. A caller that wants it elsewhere must
  // call SetCursor afterwards.
  SetCursor(row, end < kScreenColumns ? end : 1);
}

std::string BoxCharacters(int style) {
  // Each result must hold eight characters, because DrawBoxFromRecord indexes 0 to 7 unchecked. A
  // style outside 0-7 is itself used as the character: 42 draws the frame in asterisks.
  switch (style) {
    case 0: return std::string(8, ' ');
    case 1: return "\xDA\xBF\xC0\xD9\xC4\xB3\xC4\xB3";
    case 2: return "\xC9\xBB\xC8\xBC\xCD\xBA\xCD\xBA";
    case 3: return "\xD5\xB8\xD4\xBE\xCD\xB3\xCD\xB3";
    case 4: return "\xD6\xB7\xD3\xBD\xC4\xBA\xC4\xBA";
    case 5: return "\xDB\xDB\xDB\xDB\xDF\xDD\xDC\xDE";
    case 6: return "\xDC\xDC\xDF\xDF\xDC\xDD\xDF\xDE";
    case 7: return "\xDB\xDB\xDB\xDB\xDF\xDB\xDC\xDB";
    default: return std::string(8, static_cast<char>(style & 0xFF));
  }
}

void DrawBoxFromRecord(const ConsoleRecord& r) {
  const std::string f = BoxCharacters(r.boxStyle);
  auto ch = [&](int i) { return static_cast<std::uint8_t>(f[i]); };
  const int fc = r.frameColour;
  for (int c = r.left + 1; c < r.right; ++c) {
    putChar(r.top, c, ch(4), fc);
    putChar(r.bottom, c, ch(6), fc);
  }
  for (int row = r.top + 1; row < r.bottom; ++row) {
    putChar(row, r.left, ch(5), fc);
    putChar(row, r.right, ch(7), fc);
    // Fill colour 0 skips the interior altogether, so what was inside the frame stays visible.
    if (r.fillColour != 0)
      for (int c = r.left + 1; c < r.right; ++c) putChar(row, c, ' ', r.fillColour);
  }
  putChar(r.top, r.left, ch(0), fc);
  putChar(r.top, r.right, ch(1), fc);
  putChar(r.bottom, r.left, ch(2), fc);
  putChar(r.bottom, r.right, ch(3), fc);

  if (r.shadowColour == 0 || r.shadowPosition < 0 || r.shadowPosition > 3) return;
  const int w = r.shadowWidth, h = r.shadowHeight;
  const bool below = r.shadowPosition == 0 || r.shadowPosition == 1;
  const bool rightSide = r.shadowPosition == 0 || r.shadowPosition == 2;
  // The shadow is the box moved by dx and dy, of which just the uncovered strips are painted. For
  // a box from 5,10 to 10,40 with position 0, width 2 and height 1, that is row 11, columns 12 to
  // 42, and columns 41 to 42, rows 6 to 11.
  const int dx = rightSide ? w : -w;
  const int dy = below ? h : -h;
  // The strip along the bottom (or top), shifted sideways by the shadow width.
  for (int k = 1; k <= h; ++k) {
    int row = below ? r.bottom + k : r.top - k;
    for (int c = r.left + dx; c <= r.right + dx; ++c) paint(row, c, r.shadowColour);
  }
  // The strip along the right (or left) side, shifted up or down by the shadow height.
  for (int k = 1; k <= w; ++k) {
    int column = rightSide ? r.right + k : r.left - k;
    for (int row = r.top + dy; row <= r.bottom + dy; ++row) paint(row, column, r.shadowColour);
  }
}

void DrawBox(int top, int left, int bottom, int right, int style, int colour, int shadow) {
  // Works on a copy, so the master keeps its own rectangle and colours while lending its shadow
  // colour and size.
  ConsoleRecord r = masterRecord;
  r.top = static_cast<std::int16_t>(top);
  r.left = static_cast<std::int16_t>(left);
  r.bottom = static_cast<std::int16_t>(bottom);
  r.right = static_cast<std::int16_t>(right);
  // Styles here count from 0, so 0 selects box style 1, the single line frame.
  r.boxStyle = static_cast<std::int16_t>(style + 1);
  r.frameColour = static_cast<std::int16_t>(colour);
  r.fillColour = static_cast<std::int16_t>(colour);
  // A value outside 0-3 draws the box without a shadow.
  r.shadowPosition = static_cast<std::int16_t>(shadow);
  DrawBoxFromRecord(r);
}

int SaveArea(const ConsoleRecord& record) {
  SavedArea a;
  areaBounds(record, a.top, a.left, a.bottom, a.right);
  // -1 also stands for a rectangle with no cell on the screen.
  if (a.top > a.bottom || a.left > a.right) return -1;
  // Rows 5 to 11 and columns 10 to 42 make 7 * 33 cells, or 462 bytes.
  const int bytes = (a.bottom - a.top + 1) * (a.right - a.left + 1) * 2;
  auto& st = state();
  if (st.reserveUsed + bytes > kAreaReserve) return -1;
  for (int row = a.top; row <= a.bottom; ++row)
    for (int c = a.left; c <= a.right; ++c) a.cells.push_back(cellAt(row, c));
  st.reserveUsed += bytes;
  int handle = st.nextHandle++;
  st.areas.emplace(handle, std::move(a));
  return handle;
}

void ReleaseArea(int handle) {
  auto& st = state();
  auto it = st.areas.find(handle);
  // Unknown handles, -1 included, are ignored, so releasing twice does not lower the byte total
  // twice.
  if (it == st.areas.end()) return;
  st.reserveUsed -= static_cast<int>(it->second.cells.size()) * 2;
  st.areas.erase(it);
}

void RestoreArea(int handle) {
  auto& st = state();
  auto it = st.areas.find(handle);
  if (it == st.areas.end()) return;
  const SavedArea& a = it->second;
  std::size_t i = 0;
  for (int row = a.top; row <= a.bottom; ++row)
    for (int c = a.left; c <= a.right; ++c) cellAt(row, c) = a.cells[i++];
  // Must come last: it erases the map entry that the reference above points into.
  ReleaseArea(handle);
}

void SaveScreenArea(int top, int left, int bottom, int right) {
  auto& st = state();
  // The old slot is given back before the new save, so its bytes count towards the space
  // available.
  if (st.singleSlot >= 0) ReleaseArea(st.singleSlot);
  ConsoleRecord r = masterRecord;
  r.top = static_cast<std::int16_t>(top);
  r.left = static_cast<std::int16_t>(left);
  r.bottom = static_cast<std::int16_t>(bottom);
  r.right = static_cast<std::int16_t>(right);
  // A failed save stores -1 here, which makes the next RestoreScreenArea do nothing.
  st.singleSlot = SaveArea(r);
}

void RestoreScreenArea() {
  auto& st = state();
  if (st.singleSlot < 0) return;
  RestoreArea(st.singleSlot);
  st.singleSlot = -1;
}

void ScrollScreenArea(int top, int left, int bottom, int right, int lines, int direction) {
  top = std::max(top, 1);
  left = std::max(left, 1);
  bottom = std::min(bottom, kScreenRows);
  right = std::min(right, kScreenColumns);
  if (top > bottom || left > right || lines <= 0) return;
  if (direction != 1 && direction != 2) return;
  const Cell blank{' ', static_cast<std::uint8_t>(InputFieldColour)};
  const int height = bottom - top + 1;
  for (int k = 0; k < height; ++k) {
    // Rows are filled in the direction that reads a source before it is overwritten. Moving rows 3
    // to 7 up by 2 copies 5 to 3, 6 to 4 and 7 to 5, then blanks 6 and 7. With lines at or above
    // the height, the whole rectangle is blanked.
    int row = direction == 1 ? top + k : bottom - k;
    int from = direction == 1 ? row + lines : row - lines;
    for (int c = left; c <= right; ++c)
      cellAt(row, c) = (from >= top && from <= bottom) ? cellAt(from, c) : blank;
  }
}

void SetAreaColour(const ConsoleRecord& r) {
  if (r.areaColour == 0) return;  // attribute 0 keeps what the cells have
  for (int row = r.top; row <= r.bottom; ++row)
    for (int c = r.left; c <= r.right; ++c) paint(row, c, r.areaColour);
}

void SetCursor(int row, int column) {
  // Positions off the screen are pulled to the nearest edge, then turned into the 0-based form of
  // the screen object.
  scr().cursorRow = std::clamp(row, 1, kScreenRows) - 1;
  scr().cursorColumn = std::clamp(column, 1, kScreenColumns) - 1;
}

void GetCursor(int& row, int& column) {
  row = scr().cursorRow + 1;
  column = scr().cursorColumn + 1;
}

void ShowCursor() { scr().cursorVisible = true; }
void HideCursor() { scr().cursorVisible = false; }

namespace {

// Every loop that waits for a key passes here, so a termination signal is acted on within
// one key's handling, even while keys keep coming.
void endIfTerminated() {
  if (const int signal = platform::console().terminationSignal(); signal != 0)
    throw TerminationRequested{signal};
}

}  // namespace

void ReadInput(ConsoleRecord& record, std::string& keyText) {
  endIfTerminated();
  // Cleared before polling, so an empty poll cannot show the previous key again.
  record.shiftState = record.scanCode = record.charCode = 0;
  record.leftButton = record.rightButton = 0;
  keyText.clear();
  platform::InputEvent e;
  if (platform::console().pollEvent(e)) {
    if (e.isMouse) {
      if (e.leftButton || e.rightButton) {
        record.leftButton = e.leftButton ? 1 : 0;
        record.rightButton = e.rightButton ? 1 : 0;
        // A press puts the mouse position where key codes normally go. The key text stays empty,
        // and that is how callers tell a press from a key. Mouse events without a button look like
        // no event.
        record.scanCode = static_cast<std::int16_t>(e.mouseColumn);
        record.charCode = static_cast<std::int16_t>(e.mouseRow);
      }
    } else {
      record.scanCode = static_cast<std::int16_t>(e.scanCode);
      // A character of 0xE0 is turned into 0, so the key is handled as an extended one below.
      record.charCode = static_cast<std::int16_t>(e.charCode == 0xE0 ? 0 : e.charCode);
      record.shiftState = static_cast<std::int16_t>(e.shiftState & 0x0F);
      if (record.scanCode == 0 && record.charCode == 0) record.scanCode = 70;  // Ctrl-Break
      // Brings this form of Enter to scan code 28, so an exit list that holds 28 catches it too.
      if (record.scanCode == 224 && record.charCode == 13) record.scanCode = 28;
      if (record.charCode == 0 && record.scanCode >= 120 && record.scanCode <= 129)
        record.scanCode = static_cast<std::int16_t>(record.scanCode - 118);
      // The key text always agrees with the codes reported: NUL + scan code for an
      // extended key, the character otherwise.
      if (record.charCode == 0)
        keyText = std::string(1, '\0') + static_cast<char>(record.scanCode);
      else
        keyText = std::string(1, static_cast<char>(record.charCode));
      // Updated by key events alone; mouse events and empty polls leave the answer of IsCtrlHeld
      // as it was.
      state().lastKeyCtrl = (record.shiftState & platform::kCtrl) != 0;
    }
  }
  record.keyText = keyText;
}

void WaitForInput() {
  endIfTerminated();
  platform::console().waitForInput();
  // A signal that came in during the wait is raised here, not at the caller's next poll.
  endIfTerminated();
}

bool IsCtrlHeld() { return state().lastKeyCtrl; }

// Discards waiting mouse events along with keys, and leaves the Ctrl flag and the record's event
// fields alone.
void FlushKeyboard() {
  platform::InputEvent e;
  while (platform::console().pollEvent(e)) {
  }
}

void Beep() { platform::console().beep(); }
void ShowMouse() {}
void HideMouse() {}

int ReadScreenChar(int row, int column) {
  return onScreen(row, column) ? cellAt(row, column).ch : 0;
}

int ReadScreenAttr(int row, int column) {
  return onScreen(row, column) ? cellAt(row, column).attr : 0;
}

int ReadDirectory(const std::string& pattern, int attributeMask,
                  std::vector<platform::DirectoryEntry>& buffer) {
  std::vector<platform::DirectoryEntry> found;
  const int n =
      platform::files().readDirectory(pattern, attributeMask, found, platform::kNoEntryLimit);
  // The search fills a local list first, so a failure leaves the caller's buffer unchanged.
  if (n < 0) return -1;
  buffer = std::move(found);
  return static_cast<int>(buffer.size());
}

}  // namespace torvik::console
