/*
 * Feeds a program scripted input and lets a test read back what it drew. Pushed events join the
 * end of a queue and pollEvent takes them from its front. The screen readers take 1-based
 * positions and subtract 1 to reach the cells, without checking the range.
 */
#include "platform/headless/headless_console.h"

#include "platform/cp437.h"
#include "platform/keyboard_layout.h"

namespace torvik::platform {

bool HeadlessConsole::pollEvent(InputEvent& event) {
  if (script.empty()) return false;
  event = script.front();
  script.pop_front();
  return true;
}

// Waiting takes no event from the script. The screen is presented before the throw, so the last
// wait is counted too.
void HeadlessConsole::waitForInput() {
  ++waits;
  present();
  if (script.empty()) throw ScriptExhausted();
}

HeadlessConsole& HeadlessConsole::push(const InputEvent& event) {
  script.push_back(event);
  return *this;
}

HeadlessConsole& HeadlessConsole::push(const std::vector<InputEvent>& events) {
  for (const auto& e : events) script.push_back(e);
  return *this;
}

std::string HeadlessConsole::row(int r) const {
  std::string out;
  for (int c = 0; c < kScreenColumns; ++c) out += cp437ToUtf8(screen.cells[r - 1][c].ch);
  return out;
}

std::string HeadlessConsole::toString() const {
  std::string out;
  for (int r = 1; r <= kScreenRows; ++r) {
    out += row(r);
    if (r < kScreenRows) out += '\n';
  }
  return out;
}

int HeadlessConsole::attr(int r, int c) const { return screen.cells[r - 1][c - 1].attr; }

// Gives the raw bytes, where row() gives UTF-8; an empty range gives an empty string.
std::string HeadlessConsole::text(int r, int first, int last) const {
  std::string out;
  for (int c = first; c <= last; ++c) out += static_cast<char>(screen.cells[r - 1][c - 1].ch);
  return out;
}

namespace keys {

InputEvent key(int scanCode, int charCode, int shiftState) {
  return keyEvent(scanCode, charCode, shiftState);
}

InputEvent ch(char c) {
  // Without this step a char above 127 could turn into a negative code where char is signed.
  auto u = static_cast<unsigned char>(c);
  return key(scanCodeForChar(u), u, isShiftedChar(u) ? kLeftShift : 0);
}

InputEvent ctrl(char letter) {
  // Setting bit 0x20 makes the letter lower case, so 'C' and 'c' both give 99 - 97 + 1 = 3.
  int l = (letter | 0x20) - 'a' + 1;
  return key(scanCodeForChar('a' + l - 1), l, kCtrl);
}

InputEvent alt(char letter) { return key(scanCodeForChar(letter | 0x20), 0, kAlt); }

InputEvent mouse(int row, int column, bool left) {
  InputEvent e;
  e.isMouse = true;
  e.leftButton = left;
  // Exactly one button is down in each event.
  e.rightButton = !left;
  e.mouseRow = row;
  e.mouseColumn = column;
  return e;
}

std::vector<InputEvent> text(const std::string& s) {
  std::vector<InputEvent> v;
  for (char c : s) v.push_back(ch(c));
  return v;
}

// Built during static initialization, so globals of other source files must not rely on them while
// being set up themselves.
const InputEvent Enter = key(scan::Enter, 13), Esc = key(scan::Esc, 27), Tab = key(scan::Tab, 9),
                 Backspace = key(scan::Backspace, 8), Space = key(scan::Space, ' '),
                 Up = key(scan::Up), Down = key(scan::Down), Left = key(scan::Left),
                 Right = key(scan::Right), Home = key(scan::Home), End = key(scan::End),
                 PgUp = key(scan::PgUp), PgDn = key(scan::PgDn), Ins = key(scan::Ins),
                 Del = key(scan::Del), F1 = key(scan::F1), F2 = key(scan::F2),
                 F3 = key(scan::F3), F4 = key(scan::F4), F5 = key(scan::F5),
                 F6 = key(scan::F6), F7 = key(scan::F7), F8 = key(scan::F8),
                 F9 = key(scan::F9), F10 = key(scan::F10);

}  // namespace keys
}  // namespace torvik::platform
