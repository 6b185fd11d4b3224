// TextScreen -> the bytes of one terminal frame. Pure: it keeps what the terminal shows
// and sends only what changed, CP437 glyphs as UTF-8, PC attributes as SGR.
#pragma once

#include <string>

#include "platform/console.h"

namespace torvik::platform {

enum class ColourMode {
  Monochrome,  // plain, bold, reverse, underline, dim
  Colours8,    // bright foregrounds as bold, no bright backgrounds
  Colours16,
  TrueColour,  // the VGA palette exactly
};

// NO_COLOR and COLORTERM as found in the environment (nullptr when unset) and the
// terminfo colour count (-1 absent, -2 no terminfo entry at all).
ColourMode chooseColourMode(const char* noColor, const char* colorTerm, int terminfoColours);

// The colour count terminfo gives TERM (-1 when the entry has none, -2 without entry).
int terminfoColours(const char* term);

class Renderer {
 public:
  explicit Renderer(ColourMode mode = ColourMode::Colours16) : mode_(mode) {}

  ColourMode mode() const { return mode_; }
  void setMode(ColourMode mode);
  // The terminal's size; a change means a full repaint.
  void setSize(int rows, int columns);
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // Forget what the terminal shows: the next frame repaints everything.
  void invalidate();
  // True while the terminal is too small and shows the notice instead of the screen.
  bool showingNotice() const { return rows_ < kScreenRows || columns_ < kScreenColumns; }

  // The bytes that bring the terminal from what it shows to the screen. Empty when
  // nothing changed.
  std::string frame(const TextScreen& screen);

  // The SGR sequence for a PC attribute in a colour mode (used by tests and the notice).
  static std::string sgr(std::uint8_t attr, ColourMode mode);

 private:
  struct Line {
    Cell cells[kScreenColumns];
    bool known = false;
  };
  void drawNotice(std::string& out);
  bool scrollBand(const TextScreen& screen, std::string& out);
  void drawRow(const TextScreen& screen, int row, std::string& out);
  void moveTo(int row, int column, std::string& out);
  void setAttr(std::uint8_t attr, std::string& out);
  void hideCursor(std::string& out);

  ColourMode mode_;
  int rows_ = kScreenRows;
  int columns_ = kScreenColumns;
  Line shown_[kScreenRows];
  bool cleared_ = false;       // the terminal was cleared and repainted since invalidate
  bool noticeShown_ = false;
  int attr_ = -1;              // current SGR, -1 unknown
  int curRow_ = -1, curColumn_ = -1;  // terminal cursor, -1 unknown
  int cursorShown_ = -1;              // -1 unknown
};

}  // namespace torvik::platform
