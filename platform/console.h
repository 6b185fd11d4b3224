// The text-screen service: an 80x25 array of CP437 cells with PC attributes, the text
// cursor, input events with PC scan codes, the blocking wait and the bell.
#pragma once

#include <cstdint>
#include <string>

namespace torvik::platform {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// The program's text memory. Rows and columns are 0-based here; the toolkit above
// works 1-based as the rest of the system does.
struct TextScreen {
  Cell cells[kScreenRows][kScreenColumns];
  int cursorRow = 0;
  int cursorColumn = 0;
  bool cursorVisible = false;
};

// Shift flags of an event, PC keyboard order.
enum ShiftFlags : int {
  kRightShift = 1,
  kLeftShift = 2,
  kCtrl = 4,
  kAlt = 8,
};

// One key press or mouse press, already in PC terms.
//   key:   scanCode/charCode as the BIOS reports them (charCode 0 for extended keys),
//          keyText one character, or NUL + scan code for extended keys.
//   mouse: isMouse set, row/column 1-based, button flags; keyText empty.
struct InputEvent {
  int scanCode = 0;
  int charCode = 0;
  int shiftState = 0;
  std::string keyText;
  bool isMouse = false;
  bool leftButton = false;
  bool rightButton = false;
  int mouseRow = 0;
  int mouseColumn = 0;
  bool operator==(const InputEvent&) const = default;
};

class Console {
 public:
  virtual ~Console() = default;

  // Sets up the device (raw mode, alternate screen, ...). False when no console can be had.
  virtual bool start() = 0;
  // Hands the device back (cooked mode, main screen, cursor shown). Idempotent.
  virtual void stop() = 0;

  // Takes one pending event without waiting. False when none is pending.
  virtual bool pollEvent(InputEvent& event) = 0;
  // Shows the screen, then blocks until input may be pending (or a repaint was asked
  // for). Never burns CPU while idle.
  virtual void waitForInput() = 0;
  // Shows the screen now (long output calls this; the backend may rate-limit).
  virtual void present() = 0;
  virtual void beep() = 0;

  // True when the display can only show the monochrome set.
  virtual bool isMonochrome() const = 0;

  // The signal that asked the program to end (SIGHUP for a terminal that went away,
  // SIGTERM, SIGQUIT, SIGINT), or 0. Once set it stays set, and waitForInput returns at
  // once; the program is expected to put unsaved work aside and end. The backend ends the
  // program itself, terminal restored, when that does not happen within a few seconds.
  virtual int terminationSignal() const = 0;

  TextScreen screen;
};

}  // namespace torvik::platform
