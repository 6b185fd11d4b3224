// The PC (US layout) keyboard: the scan code of the key that types a character, and
// the scan codes of the keys the system names.
#pragma once

#include "platform/console.h"

namespace torvik::platform {

namespace scan {
constexpr int Esc = 1, Backspace = 14, Tab = 15, Enter = 28, Space = 57;
constexpr int F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66,
              F9 = 67, F10 = 68, F11 = 133, F12 = 134;
constexpr int CtrlBreak = 70, Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77,
              End = 79, Down = 80, PgDn = 81, Ins = 82, Del = 83;
}  // namespace scan

// Scan code of the US-layout key that types the character (either case, shifted
// symbols too), or 0 for none. Control characters give the key of their letter
// (1 -> A ... 26 -> Z) except the ones with keys of their own (8, 9, 13, 27).
int scanCodeForChar(int ch);

// A key event: keyText is the character, or NUL + scan code for an extended key.
InputEvent keyEvent(int scanCode, int charCode, int shiftState);

// True when the character needs Shift on a US layout (capital letters, !"#$...).
bool isShiftedChar(int ch);

}  // namespace torvik::platform
