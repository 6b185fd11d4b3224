/*
 * Turns characters into US-layout scan codes by their position in the key rows, and packs key
 * codes into input events.
 */
#include "platform/keyboard_layout.h"

#include <cctype>
#include <cstring>

namespace torvik::platform {

int scanCodeForChar(int ch) {
  static const char* const kRows[] = {
      "1234567890-=",  // 2..13
      "qwertyuiop[]",  // 16..27
      "asdfghjkl;'`",  // 30..41
      "zxcvbnm,./",    // 44..53
  };
  static const char* const kShifted[] = {
      "!@#$%^&*()_+",
      "QWERTYUIOP{}",
      "ASDFGHJKL:\"~",
      "ZXCVBNM<>?",
  };
  static const int kFirst[] = {2, 16, 30, 44};
  switch (ch) {
    case 8: case 127: return scan::Backspace;
    case 9: return scan::Tab;
    case 13: case 10: return scan::Enter;
    case 27: return scan::Esc;
    case ' ': return scan::Space;
    // Code 43 lies outside the four consecutive runs below, so position arithmetic cannot produce
    // it.
    case '\\': case '|': return 43;
    default: break;
  }
  // Runs after the switch, so 8, 9, 10 and 13 keep their own keys; 3 becomes 'c', third in the row
  // starting at 44, giving 46.
  if (ch >= 1 && ch <= 26) ch = 'a' + ch - 1;
  if (ch <= 0 || ch > 126) return 0;
  for (int r = 0; r < 4; ++r) {
    if (const char* p = std::strchr(kRows[r], ch); p && *p) return kFirst[r] + int(p - kRows[r]);
    if (const char* p = std::strchr(kShifted[r], ch); p && *p) return kFirst[r] + int(p - kShifted[r]);
  }
  return 0;
}

InputEvent keyEvent(int scanCode, int charCode, int shiftState) {
  InputEvent e;
  e.scanCode = scanCode;
  e.charCode = charCode;
  e.shiftState = shiftState;
  if (charCode != 0) {
    e.keyText = std::string(1, static_cast<char>(charCode));
  } else {
    // Built by count because a "\0" literal would convert to an empty string.
    e.keyText = std::string(1, '\0');
    e.keyText += static_cast<char>(scanCode);
  }
  return e;
}

bool isShiftedChar(int ch) {
  if (ch >= 'A' && ch <= 'Z') return true;
  // Without the ch > 0 test, strchr would match the terminator and report 0 as shifted.
  return ch > 0 && ch < 127 && std::strchr("!@#$%^&*()_+{}:\"~<>?|", ch) != nullptr;
}

}  // namespace torvik::platform
