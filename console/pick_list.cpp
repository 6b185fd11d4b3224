/*
 * Shows a boxed list of strings, moves a highlight through it with the cursor keys, and returns on
 * an exit key with the chosen index in the record. PickList saves the screen below, measures the
 * list into a ListState and enters waitForExit, which turns keys into target entries and hands
 * them to showEntry for scrolling and redrawing. Entries, tags and exit keys are used from index
 * 1; element 0 is skipped. ScrollBar holds no state and reads the screen to learn what it drew
 * before.
 */
#include "console/pick_list.h"

#include <algorithm>
#include <optional>

#include "platform/keyboard_layout.h"

namespace torvik::console {

namespace {

constexpr int kTagMarker = 4;
constexpr int kUpArrow = 24;
constexpr int kDownArrow = 25;
constexpr int kTrack = 176;
constexpr int kThumb = 178;
const char* const kNoEntries = " None";

// The key that moved the highlight decides how far the page travels.
enum class Move { Other, Up, DownOrSpace };

struct ListState {
  ConsoleRecord& record;
  const std::vector<std::string>& entries;
  std::vector<int>& tags;
  bool tagging = false;
  bool empty = false;  // shows the single " None" entry
  bool hasScrollBar = false;
  // n is the number of entries, w the text width, r the rows inside the frame and p the rows used,
  // the smaller of r and n.
  int n = 0, w = 0, r = 0, p = 0;
  // t and b are the first and last entry on the page, h the highlighted one. Starting at 0 makes
  // the first showEntry draw the whole page.
  int t = 0, b = 0, h = 0;
};

const std::string& entryText(const ListState& s, int index) {
  static const std::string none = kNoEntries;
  return s.empty && index == 1 ? none : s.entries[index];
}

bool tagged(const ListState& s, int index) {
  // The size test lets a tag list shorter than the entries count as untagged.
  return s.tagging && index < static_cast<int>(s.tags.size()) && s.tags[index] != 0;
}

void colourRow(const ListState& s, int row, int colour) {
  if (colour == 0) return;
  ConsoleRecord area = s.record;
  area.top = area.bottom = static_cast<std::int16_t>(row);
  area.left = static_cast<std::int16_t>(s.record.left + 1);
  area.right = static_cast<std::int16_t>(s.record.right - 1);
  area.areaColour = static_cast<std::int16_t>(colour);
  SetAreaColour(area);
}

void drawRow(const ListState& s, int index, bool highlighted) {
  if (s.p < 1) return;
  // Entry t stands on the first row below the top frame line.
  const int row = s.record.top + (index - s.t + 1);
  std::string line(1, tagged(s, index) ? static_cast<char>(kTagMarker) : ' ');
  std::string text = entryText(s, index);
  text.resize(static_cast<std::size_t>(s.w), ' ');
  line += text;
  const int colour = highlighted ? s.record.highlightColour : s.record.fillColour;
  PrintAt(row, s.record.left + 1, line, colour);
  // Marker and text end one cell short of the inner width; this colours the full row. With columns
  // 10 to 40 the text reaches column 38 and the colour column 39.
  colourRow(s, row, colour);
}

void blankRow(const ListState& s, int pageRow) {
  const int row = s.record.top + pageRow;
  const int width = std::max(0, s.record.right - s.record.left - 1);
  PrintAt(row, s.record.left + 1, std::string(static_cast<std::size_t>(width), ' '),
          s.record.fillColour);
}

void showEntry(ListState& s, int next, Move move) {
  // Page moves may aim past either end of the list, so the target is limited here.
  next = std::clamp(next, 1, s.n);
  if (s.p < 1) {  // a box without inner rows shows nothing but still takes keys
    s.h = next;
    return;
  }
  // Up and Down shift the page by one row, other moves by r rows. With 20 entries, 5 rows and
  // entries 1 to 5 shown, Down from 5 shows 2 to 6, while PgDn aims at 10 and shows 6 to 10. The
  // steps end because p of at least 1 means r is too.
  if (next < s.t || next >= s.b) {
    while (s.t > next) s.t -= move == Move::Up ? 1 : s.r;
    s.t = std::max(s.t, 1);
    while (s.t + s.p - 1 < next) s.t += move == Move::DownOrSpace ? 1 : s.r;
    s.b = std::min(s.t + s.p - 1, s.n);
    for (int i = s.t; i <= s.b; ++i) drawRow(s, i, false);
    // The last page may be short: with 7 entries and 6 to 7 shown in 5 rows, rows 3 to 5 must be
    // cleared of the previous page.
    for (int k = s.b - s.t + 2; k <= s.p; ++k) blankRow(s, k);
    drawRow(s, next, true);
  } else if (next != s.h) {
    drawRow(s, s.h, false);
    drawRow(s, next, true);
  }
  s.h = next;
  if (s.hasScrollBar) ScrollBar(s.record, s.n, s.h);
}

bool isExitKey(const std::string& keyText, const std::vector<std::string>& exitKeys) {
  // Compares whole key texts, so an extended key must be listed as NUL plus its scan code.
  for (std::size_t i = 1; i < exitKeys.size(); ++i)
    if (exitKeys[i] == keyText) return true;
  return false;
}

// The new highlighted entry for a cursor key (limited to 1..N later), or none when the
// key does nothing.
std::optional<int> cursorTarget(const ListState& s, int scanCode) {
  const bool wrap = s.record.wrapAround != 0;
  namespace scan = platform::scan;
  switch (scanCode) {
    case scan::Up:
      if (s.h > 1) return s.h - 1;
      if (wrap) return s.n;
      return std::nullopt;
    case scan::Down:
      if (s.h < s.n) return s.h + 1;
      if (wrap) return 1;
      return std::nullopt;
    case scan::Left:
      // Left and Right move by r entries and stop at the ends; wrapping happens just from the
      // first or last entry itself.
      if (s.h == 1 && wrap) return s.n;
      return std::max(s.h - s.r, 1);
    case scan::Right:
      if (s.h == s.n && wrap) return 1;
      return std::min(s.h + s.r, s.n);
    case scan::Home: return 1;
    case scan::End: return s.n;
    case scan::PgUp:
      // The first press goes to the top of the page, the next one a page further back: with 6 to
      // 10 shown and 8 highlighted, to 6 and then to 1. PgDn mirrors this.
      if (s.h != s.t) return s.t;
      if (s.h > 1) return s.t - s.p;
      return std::nullopt;
    case scan::PgDn:
      if (s.h != s.b) return s.b;
      if (s.h < s.n) return s.b + s.p;
      return std::nullopt;
    default: return std::nullopt;
  }
}

// Reads keys until one of the exit keys; the ending event stays in the record.
void waitForExit(ListState& s, std::string& keyText, const std::vector<std::string>& exitKeys) {
  ConsoleRecord& record = s.record;
  for (;;) {
    ReadInput(record, keyText);
    if (record.scanCode == 0 && record.charCode == 0) {
      WaitForInput();
      continue;
    }
    // Tested before the mouse check below, so a list that holds an empty text also ends on a mouse
    // press.
    if (isExitKey(keyText, exitKeys)) return;
    // A mouse press reports its position in the key fields; it is no key.
    if (keyText.empty()) continue;
    if (record.charCode == 0) {
      const std::optional<int> target = cursorTarget(s, record.scanCode);
      if (target) {
        const Move move = record.scanCode == platform::scan::Up     ? Move::Up
                          : record.scanCode == platform::scan::Down ? Move::DownOrSpace
                                                                    : Move::Other;
        showEntry(s, *target, move);
      }
    } else if (record.scanCode == platform::scan::Space && s.tagging) {
      int& flag = s.tags[static_cast<std::size_t>(s.h)];
      // -1 marks a tagged entry. The index is valid because tagging requires as many tags as
      // entries.
      flag = flag == 0 ? -1 : 0;
      drawRow(s, s.h, true);
      // After toggling, the highlight advances as Down would, wrapping included, so repeated Space
      // tags a run of entries.
      if (const auto target = cursorTarget(s, platform::scan::Down))
        showEntry(s, *target, Move::DownOrSpace);
    }
  }
}

}  // namespace

void PickList(ConsoleRecord& record, std::vector<std::string>& entries, const std::string& title,
              std::vector<int>& tags, const std::vector<std::string>& exitKeys) {
  int saved = -1;
  if (record.listMode == 0) {
    saved = SaveArea(record);
    // Without room to save the screen below, the list is not shown and the selected index stays
    // unchanged.
    if (saved < 0) return;
  }

  // Counting stops at the first empty string after element 0: "", "A", "B", "", "C" gives two
  // entries.
  ListState s{record, entries, tags};
  while (s.n + 1 < static_cast<int>(entries.size()) && !entries[s.n + 1].empty()) ++s.n;
  if (s.n == 0) {
    s.empty = true;
    s.n = 1;
  }
  // " None" is no entry, so it cannot be tagged.
  s.tagging = tags.size() == entries.size() && !s.empty;
  s.w = std::max(0, record.right - record.left - 3);
  s.r = record.bottom - record.top - 1;
  s.p = std::min(s.r, s.n);

  if (record.boxStyle != 0) DrawBoxFromRecord(record);
  PrintAt(record.top, record.left + 2, title, record.frameColour);

  if (s.p < s.n) {
    s.hasScrollBar = true;
    ScrollBar(record, s.n, record.selectedIndex);
  }
  showEntry(s, record.selectedIndex, Move::Other);

  std::string keyText;
  try {
    waitForExit(s, keyText, exitKeys);
  } catch (...) {
    // Whatever ends the wait this way leaves the screen as it is; only the area's
    // memory is given back.
    if (saved >= 0) ReleaseArea(saved);
    throw;
  }

  // An empty list also reports 1, for the " None" row, so callers must check the entries
  // themselves.
  record.selectedIndex = static_cast<std::int16_t>(std::clamp(s.h, 1, s.n));
  if (saved >= 0) RestoreArea(saved);
}

void ScrollBar(const ConsoleRecord& record, int total, int position) {
  const int column = record.right;
  const int firstRow = record.top + 1;
  const int lastRow = record.bottom - 1;
  // The two arrows need a row each; a smaller box gets no bar.
  if (lastRow - firstRow + 1 < 2) return;
  // Rows between the arrows: top 5 and bottom 12 put the arrows on 6 and 11 and leave 4 rows.
  const int trackRows = lastRow - firstRow - 1;

  // The thumb row k = position / (total / L), rounded to nearest with halves to even,
  // computed exactly as (position * L) / total.
  int k = 1;
  if (trackRows > 0) {
    const long long pos = std::min(position, std::max(total, 0));
    if (total <= 0) {
      k = 1;  // a ratio of 0 counts as 1, so the thumb follows the (clamped) position
    } else if (pos > 1) {
      const long long num = pos * trackRows;
      long long q = num / total;
      const long long twiceRest = 2 * (num % total);
      // With 8 entries and 4 track rows, position 5 gives 2.5 and stays at 2, while position 7
      // gives 3.5 and goes up to 4.
      if (twiceRest > total || (twiceRest == total && q % 2 != 0)) ++q;
      k = static_cast<int>(q);
    }
    k = std::clamp(k, 1, trackRows);
  }
  const int thumbRow = firstRow + k;

  ShowMouse();
  const int highlight = record.highlightColour;
  // An up arrow already in place means the bar was drawn earlier, so moving the thumb is enough;
  // otherwise the whole bar is drawn.
  if (ReadScreenChar(firstRow, column) != kUpArrow) {
    PrintAt(firstRow, column, std::string(1, static_cast<char>(kUpArrow)), highlight);
    for (int row = firstRow + 1; row < lastRow; ++row)
      PrintAt(row, column, std::string(1, static_cast<char>(kTrack)), highlight);
    PrintAt(lastRow, column, std::string(1, static_cast<char>(kDownArrow)), highlight);
    if (trackRows > 0)
      PrintAt(thumbRow, column, std::string(1, static_cast<char>(kThumb)), record.letterColour);
  } else if (trackRows > 0) {
    int oldRow = 0;
    for (int row = firstRow + 1; row < lastRow && oldRow == 0; ++row)
      if (ReadScreenChar(row, column) == kThumb) oldRow = row;
    // If the thumb would stay on its row, nothing is written.
    if (oldRow != thumbRow) {
      if (oldRow != 0) PrintAt(oldRow, column, std::string(1, static_cast<char>(kTrack)), highlight);
      PrintAt(thumbRow, column, std::string(1, static_cast<char>(kThumb)), record.letterColour);
    }
  }
  HideMouse();
}

}  // namespace torvik::console
