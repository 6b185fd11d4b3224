// The console for tests: the same 80x25 cells, input from a script of events, and a
// wait that throws when the script is used up so a test can never hang.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/console.h"

namespace torvik::platform {

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("headless console: input script used up") {}
};

class HeadlessConsole : public Console {
 public:
  bool start() override { started = true; return startResult; }
  void stop() override { started = false; }
  bool pollEvent(InputEvent& event) override;
  void waitForInput() override;
  void present() override { ++presents; }
  void beep() override { ++beeps; }
  bool isMonochrome() const override { return monochrome; }
  int terminationSignal() const override { return termination; }

  // Script input.
  HeadlessConsole& push(const InputEvent& event);
  HeadlessConsole& push(const std::vector<InputEvent>& events);

  // The screen as 25 UTF-8 lines (CP437 glyphs), joined with '\n'.
  std::string toString() const;
  // One row (1-based) as UTF-8.
  std::string row(int row) const;
  // The attribute of a cell (1-based).
  int attr(int row, int column) const;
  // The characters of a row, columns first..last (1-based), as CP437 bytes.
  std::string text(int row, int first = 1, int last = kScreenColumns) const;

  std::deque<InputEvent> script;
  bool monochrome = false;
  int termination = 0;  // what terminationSignal() reports; a test sets it
  bool startResult = true;
  bool started = false;
  int beeps = 0;
  int presents = 0;
  int waits = 0;
};

// Events for scripts.
namespace keys {
InputEvent key(int scanCode, int charCode = 0, int shiftState = 0);
InputEvent ch(char c);                  // a typed character, US layout, Shift for capitals
InputEvent ctrl(char letter);           // Ctrl+letter as a terminal with key reports sends it
InputEvent alt(char letter);            // Alt+letter (char code 0)
InputEvent mouse(int row, int column, bool left = true);
std::vector<InputEvent> text(const std::string& s);
extern const InputEvent Enter, Esc, Tab, Backspace, Space, Up, Down, Left, Right, Home, End,
    PgUp, PgDn, Ins, Del, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10;
}  // namespace keys

}  // namespace torvik::platform
