/*
 * Turns an 80x25 screen of PC cells into terminal escape sequences, sending little more than what
 * changed since the last frame. The renderer keeps a model of the terminal: the cells shown on
 * each row, the current attribute, the cursor's place and whether it is visible. A frame clears
 * the terminal if needed or else tries to scroll a band of rows, then draws the remaining
 * differences and places the cursor last. Each step that writes bytes must update the model as
 * well, or later frames skip cells that are wrong on the terminal; -1 or an unknown row forces the
 * full sequence.
 */
#include "platform/terminal/renderer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/cp437.h"

namespace torvik::platform {
namespace {

// PC colour numbers put blue in bit 0 and red in bit 2; ANSI the other way round.
int ansiColour(int pc) { return (pc & 0x0A) | ((pc & 1) << 2) | ((pc & 4) >> 2); }

struct Rgb { int r, g, b; };
// Indexed by PC colour number, not ANSI order. Entry 6 has half the green of a dark yellow, which
// makes it brown.
constexpr Rgb kVga[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// How light each PC colour 0-7 looks, to decide which of fore- and background is the
// "ink" on a monochrome terminal.
constexpr int kLightness[8] = {0, 1, 4, 5, 2, 3, 6, 7};

enum MonoFlags { kBold = 1, kDim = 2, kUnderline = 4, kReverse = 8 };

int monoFlags(std::uint8_t attr) {
  const int fg = attr & 7, bg = (attr >> 4) & 7;
  int flags = 0;
  if (fg == 0 && bg == 0) return kDim;  // shadows and hidden text stay legible
  if (attr & 8) flags |= kBold;
  // The mask leaves out the bright and blink bits, so blue on black is underlined in its bright
  // form 0x09 too.
  if ((attr & 0x77) == 0x01) flags |= kUnderline;
  // For example 0x70 (black on light grey) compares 7 with 0 and is reversed; 0x1E compares 1 with
  // 6 and is only bold.
  if (kLightness[bg] > kLightness[fg]) flags |= kReverse;
  return flags;
}

// The leading 0 resets the terminal first, so no flag needs a code to turn it off: bold with
// reverse gives "0;1;7".
std::string monoParams(int flags) {
  std::string s = "0";
  if (flags & kBold) s += ";1";
  if (flags & kDim) s += ";2";
  if (flags & kUnderline) s += ";4";
  if (flags & kReverse) s += ";7";
  return s;
}

// In 16 colours attribute 0x1E has foreground 14: the bright bit picks base 90, and PC colour 6
// becomes ANSI 3, giving 93. In 8 colours the bright bit is dropped here and transition() adds it
// as bold.
std::string foreground(std::uint8_t attr, ColourMode mode) {
  const int fg = attr & 15;
  char buf[32];
  switch (mode) {
    case ColourMode::TrueColour:
      std::snprintf(buf, sizeof buf, "38;2;%d;%d;%d", kVga[fg].r, kVga[fg].g, kVga[fg].b);
      break;
    case ColourMode::Colours8:
      std::snprintf(buf, sizeof buf, "%d", 30 + ansiColour(fg & 7));
      break;
    default:
      std::snprintf(buf, sizeof buf, "%d", (fg & 8 ? 90 : 30) + ansiColour(fg & 7));
      break;
  }
  return buf;
}

// The blink bit is taken as a bright background (the VGA with blinking turned off);
// eight-colour terminals have no bright backgrounds and show the dark one.
std::string background(std::uint8_t attr, ColourMode mode) {
  const int bg = attr >> 4;
  char buf[32];
  switch (mode) {
    case ColourMode::TrueColour:
      std::snprintf(buf, sizeof buf, "48;2;%d;%d;%d", kVga[bg].r, kVga[bg].g, kVga[bg].b);
      break;
    case ColourMode::Colours8:
      std::snprintf(buf, sizeof buf, "%d", 40 + ansiColour(bg & 7));
      break;
    default:
      std::snprintf(buf, sizeof buf, "%d", (bg & 8 ? 100 : 40) + ansiColour(bg & 7));
      break;
  }
  return buf;
}

// The SGR that changes the terminal from attribute `from` (-1: unknown) to `to`.
std::string transition(int from, std::uint8_t to, ColourMode mode) {
  // An unknown attribute (-1) equals no real one, so it falls through to a full sequence.
  if (from == to) return {};
  if (mode == ColourMode::Monochrome) {
    const int f = monoFlags(to);
    // Different attributes can look the same in monochrome, and then no bytes are needed.
    if (from >= 0 && monoFlags(static_cast<std::uint8_t>(from)) == f) return {};
    return "\x1B[" + monoParams(f) + "m";
  }
  std::string p;
  auto add = [&](const std::string& part) {
    if (!p.empty()) p += ';';
    p += part;
  };
  if (from < 0) {
    add("0");
    if (mode == ColourMode::Colours8 && (to & 8)) add("1");
    add(foreground(to, mode));
    add(background(to, mode));
  } else {
    const auto f = static_cast<std::uint8_t>(from);
    // Bold stands in for the bright foreground, and 22 takes it off without touching the colours.
    if (mode == ColourMode::Colours8 && (f & 8) != (to & 8)) add((to & 8) ? "1" : "22");
    if (foreground(f, mode) != foreground(to, mode)) add(foreground(to, mode));
    if (background(f, mode) != background(to, mode)) add(background(to, mode));
    // Attributes such as 0x07 and 0x87 have the same codes in 8 colours. Sending the sequence with
    // no parameters would reset the terminal instead of doing nothing.
    if (p.empty()) return {};
  }
  return "\x1B[" + p + "m";
}

// Rows and columns count from 0 here and from 1 on the terminal; a parameter left out means 1,
// which saves bytes.
std::string cup(int row, int column) {
  char buf[32];
  if (row == 0 && column == 0) return "\x1B[H";
  if (column == 0) {
    std::snprintf(buf, sizeof buf, "\x1B[%dH", row + 1);
  } else {
    std::snprintf(buf, sizeof buf, "\x1B[%d;%dH", row + 1, column + 1);
  }
  return buf;
}

// Roughly the bytes it takes to turn row b into row a: the changed cells, and a cursor
// move for each stretch of them.
int rowDifference(const Cell* a, const Cell* b) {
  constexpr int kMoveCost = 6;
  // Starting with a full row of unchanged cells makes the first change pay for a cursor move.
  int n = 0, unchanged = kScreenColumns;
  for (int c = 0; c < kScreenColumns; ++c) {
    if (a[c] == b[c]) {
      ++unchanged;
      continue;
    }
    // Up to three unchanged cells are not charged as a move. Changes in columns 10, 12 and 20 cost
    // 7 + 1 + 7 = 15.
    n += unchanged > 3 ? 1 + kMoveCost : 1;
    unchanged = 0;
  }
  return n;
}

}  // namespace

// The order of the tests decides: a non-empty noColor wins over everything, and too few terminfo
// colours win over colorTerm. A negative count other than -1 does not limit the choice and ends in
// 16 colours unless colorTerm asks for more.
ColourMode chooseColourMode(const char* noColor, const char* colorTerm, int terminfoColours) {
  if (noColor != nullptr && *noColor != '\0') return ColourMode::Monochrome;
  if (terminfoColours == -1 || (terminfoColours >= 0 && terminfoColours < 8))
    return ColourMode::Monochrome;
  if (colorTerm != nullptr &&
      (std::strcmp(colorTerm, "truecolor") == 0 || std::strcmp(colorTerm, "24bit") == 0))
    return ColourMode::TrueColour;
  if (terminfoColours >= 0 && terminfoColours < 16) return ColourMode::Colours8;
  return ColourMode::Colours16;
}

std::string Renderer::sgr(std::uint8_t attr, ColourMode mode) { return transition(-1, attr, mode); }

// What is on the terminal was sent in the old mode, so a change of mode needs a full redraw.
void Renderer::setMode(ColourMode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  invalidate();
}

void Renderer::setSize(int rows, int columns) {
  if (rows <= 0 || columns <= 0) {
    rows = kScreenRows;
    columns = kScreenColumns;
  }
  if (rows == rows_ && columns == columns_) return;
  rows_ = rows;
  columns_ = columns;
  invalidate();
}

// Forgets all that is known of the terminal, so the next frame clears it and draws everything, or
// draws the notice again.
void Renderer::invalidate() {
  cleared_ = false;
  noticeShown_ = false;
  for (auto& line : shown_) line.known = false;
  attr_ = -1;
  curRow_ = curColumn_ = -1;
  cursorShown_ = -1;
}

void Renderer::hideCursor(std::string& out) {
  if (cursorShown_ != 0) {
    out += "\x1B[?25l";
    cursorShown_ = 0;
  }
}

void Renderer::moveTo(int row, int column, std::string& out) {
  if (row == curRow_ && column == curColumn_) return;
  std::string best = cup(row, column);
  // A relative move needs a known column on the same row. From column 10 to 15 on row 5 it takes 4
  // bytes, against 7 for the absolute one.
  if (row == curRow_ && curColumn_ >= 0 && column > curColumn_) {
    char buf[16];
    const int n = column - curColumn_;
    if (n == 1) std::snprintf(buf, sizeof buf, "\x1B[C");
    else std::snprintf(buf, sizeof buf, "\x1B[%dC", n);
    if (std::strlen(buf) < best.size()) best = buf;
  }
  out += best;
  curRow_ = row;
  curColumn_ = column;
}

void Renderer::setAttr(std::uint8_t attr, std::string& out) {
  out += transition(attr_, attr, mode_);
  attr_ = attr;
}

void Renderer::drawNotice(std::string& out) {
  hideCursor(out);
  out += "\x1B[0m\x1B[H\x1B[2J";
  char size[48];
  std::snprintf(size, sizeof size, "(now %dx%d)", columns_, rows_);
  const std::string lines[] = {"Please enlarge the terminal to 80x25", size};
  const int top = std::max(0, rows_ / 2 - 1);
  for (int i = 0; i < 2 && top + i < rows_; ++i) {
    // The text is cut to the terminal's width so that it cannot wrap onto the next line.
    std::string text = lines[i].substr(0, static_cast<std::size_t>(columns_));
    const int column = std::max(0, (columns_ - static_cast<int>(text.size())) / 2);
    out += cup(top + i, column);
    out += text;
  }
  noticeShown_ = true;
  attr_ = -1;
  curRow_ = curColumn_ = -1;
}

// Looks for a band of rows that is cheaper to shift by one line than to redraw, and shifts both
// the terminal and shown_. Returns false, with nothing written, when no band saves enough.
bool Renderer::scrollBand(const TextScreen& screen, std::string& out) {
  constexpr int R = kScreenRows;
  // A row with all its cells changed costs 86, so an unknown row is priced just above that, at 88.
  constexpr int kUnknownRow = kScreenColumns + 8;
  // A region costs its three control sequences and a redraw of the row it uncovers.
  constexpr int kOverhead = 16;
  int same[R], up[R], down[R];
  for (int r = 0; r < R; ++r) {
    same[r] = shown_[r].known ? rowDifference(screen.cells[r], shown_[r].cells) : kUnknownRow;
    up[r] = r + 1 < R && shown_[r + 1].known
                ? rowDifference(screen.cells[r], shown_[r + 1].cells) : kUnknownRow;
    down[r] = r > 0 && shown_[r - 1].known
                  ? rowDifference(screen.cells[r], shown_[r - 1].cells) : kUnknownRow;
  }
  int baseline = 0;
  for (int r = 0; r < R; ++r) baseline += same[r];
  // A scroll has to win clearly. With the 88 and 16 added below, the band's cost in place must
  // exceed its cost after the shift by more than 136.
  int best = baseline - 2 * kOverhead, bestTop = -1, bestBottom = -1;
  bool bestUp = true;
  for (int t = 0; t < R; ++t) {
    int kept = 0, shiftedUp = 0, shiftedDown = 0;
    kept = same[t];
    // The sums grow with the band, so each pair of top and bottom is priced without adding up its
    // rows again. Shifting up leaves row b uncovered and shifting down leaves row t, so neither of
    // these is in its shifted sum.
    for (int b = t + 1; b < R; ++b) {
      kept += same[b];
      shiftedUp += up[b - 1];
      shiftedDown += down[b];
      const int rest = baseline - kept + kUnknownRow + kOverhead;
      if (rest + shiftedUp < best) {
        best = rest + shiftedUp;
        bestTop = t;
        bestBottom = b;
        bestUp = true;
      }
      if (rest + shiftedDown < best) {
        best = rest + shiftedDown;
        bestTop = t;
        bestBottom = b;
        bestUp = false;
      }
    }
  }
  if (bestTop < 0) return false;
  hideCursor(out);
  // The terminal fills the uncovered row, past column 80 too, with the current
  // background: beyond the screen that must be the terminal's own.
  if (columns_ > kScreenColumns) {
    out += "\x1B[0m";
    attr_ = -1;
  }
  // Deleting or inserting a line at the region's top row moves the rest of it: the
  // Linux console knows these, not the scroll-up and scroll-down sequences.
  char buf[48];
  // The cursor goes to the top row after the region is set, because setting it moves the cursor;
  // the final sequence gives the region back to the whole terminal.
  std::snprintf(buf, sizeof buf, "\x1B[%d;%dr%s%s\x1B[r", bestTop + 1, bestBottom + 1,
                cup(bestTop, 0).c_str(), bestUp ? "\x1B[M" : "\x1B[L");
  out += buf;
  // The copies run in the direction of the shift, so each row is read before it is overwritten.
  // The uncovered row becomes unknown, and drawRow writes it in full.
  if (bestUp) {
    for (int r = bestTop; r < bestBottom; ++r) shown_[r] = shown_[r + 1];
    shown_[bestBottom].known = false;
  } else {
    for (int r = bestBottom; r > bestTop; --r) shown_[r] = shown_[r - 1];
    shown_[bestTop].known = false;
  }
  curRow_ = curColumn_ = -1;  // setting the region homes the cursor
  return true;
}

void Renderer::drawRow(const TextScreen& screen, int row, std::string& out) {
  Line& line = shown_[row];
  const Cell* want = screen.cells[row];
  // Writes one cell at the cursor and records it. The cursor must already be on this row at column
  // c.
  auto put = [&](int c) {
    setAttr(want[c].attr, out);
    out += cp437ToUtf8(want[c].ch);
    line.cells[c] = want[c];
    // After the last column the cursor's place depends on the wrap mode: unknown.
    curColumn_ = c + 1 < kScreenColumns ? c + 1 : -1;
  };
  if (!line.known) {
    hideCursor(out);
    moveTo(row, 0, out);
    for (int c = 0; c < kScreenColumns; ++c) put(c);
    line.known = true;
    return;
  }
  for (int c = 0; c < kScreenColumns; ++c) {
    if (line.cells[c] == want[c]) continue;
    hideCursor(out);
    if (curRow_ == row && curColumn_ >= 0 && curColumn_ < c) {
      // Rewriting a few unchanged cells can be shorter than moving over them.
      std::string gap;
      int attr = attr_;
      for (int g = curColumn_; g < c; ++g) {
        gap += transition(attr, want[g].attr, mode_);
        attr = want[g].attr;
        gap += cp437ToUtf8(want[g].ch);
      }
      std::string move;
      // This move is only a trial to measure its length, so the cursor's place is put back
      // afterwards.
      const int savedRow = curRow_, savedColumn = curColumn_;
      moveTo(row, c, move);
      curRow_ = savedRow;
      curColumn_ = savedColumn;
      // Both sides include the attribute change that cell c still needs. One skipped cell of a
      // plain letter in the current attribute costs 1 byte, against 3 for a move.
      if (gap.size() + transition(attr, want[c].attr, mode_).size() <
          move.size() + transition(attr_, want[c].attr, mode_).size()) {
        for (int g = curColumn_; g < c; ++g) put(g);
      }
    }
    // Writes nothing when the gap was filled, since the cursor is then already at c.
    moveTo(row, c, out);
    put(c);
  }
}

std::string Renderer::frame(const TextScreen& screen) {
  std::string out;
  if (showingNotice()) {
    if (!noticeShown_) drawNotice(out);
    return out;
  }
  if (!cleared_) {
    hideCursor(out);
    out += "\x1B[0m\x1B[H\x1B[2J";
    for (auto& line : shown_) line.known = false;
    // The terminal's default colours need not match any PC attribute, so the first cell sends its
    // colours in full.
    attr_ = -1;
    curRow_ = curColumn_ = 0;
    cleared_ = true;
  } else {
    // Must come before the rows are drawn: it changes shown_, and drawRow then repairs whatever
    // the shift left different.
    scrollBand(screen, out);
  }
  for (int r = 0; r < kScreenRows; ++r) drawRow(screen, r, out);

  if (screen.cursorVisible) {
    // The cursor is moved before it is shown, so it does not appear at the last cell drawn. A
    // place off the screen is brought to the nearest edge.
    moveTo(std::clamp(screen.cursorRow, 0, kScreenRows - 1),
           std::clamp(screen.cursorColumn, 0, kScreenColumns - 1), out);
    if (cursorShown_ != 1) {
      out += "\x1B[?25h";
      cursorShown_ = 1;
    }
  } else {
    hideCursor(out);
  }
  return out;
}

}  // namespace torvik::platform
