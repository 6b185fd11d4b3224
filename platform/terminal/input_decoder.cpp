#include "platform/terminal/input_decoder.h"

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"
#include "platform/keyboard_layout.h"

namespace torvik::platform {
namespace {

// Longer sequences are not keys; the rest of one is skipped up to its final byte. The
// bound counts the bytes between the introducer and the final byte, however they were
// split into reads.
constexpr std::size_t kMaxCsiBody = 96;
constexpr std::size_t kMaxSs3Body = 16;
constexpr std::string_view kPasteEnd = "\x1B[201~";

bool isCsiBody(unsigned char b) { return b >= 0x20 && b <= 0x3F; }
bool isSs3Body(unsigned char b) { return (b >= '0' && b <= '9') || b == ';'; }
bool isFinal(unsigned char b) { return b >= 0x40 && b <= 0x7E; }

InputEvent makeKey(int scanCode, int charCode, int shiftState) {
  return keyEvent(scanCode, charCode, shiftState);
}

struct Mods {
  bool shift = false, ctrl = false, alt = false;
  int flags() const { return (shift ? kLeftShift : 0) | (ctrl ? kCtrl : 0) | (alt ? kAlt : 0); }
};

// xterm modifier parameter: 1 + bits (1 Shift, 2 Alt, 4 Ctrl, 8 Super, 32 Meta, ...).
Mods modsFromParam(int param) {
  Mods m;
  if (param < 1) return m;
  int bits = param - 1;
  m.shift = bits & 1;
  m.alt = (bits & 2) || (bits & 32);
  m.ctrl = bits & 4;
  return m;
}

char shiftedUs(char c) {
  static const char kPlain[] = "1234567890-=[]\\;',./`";
  static const char kShift[] = "!@#$%^&*()_+{}|:\"<>?~";
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if (const char* p = std::strchr(kPlain, c); p && *p) return kShift[p - kPlain];
  return c;
}

// A key that types (or with modifiers would type) the character ch, as the PC BIOS
// reports it.
void pushCharKey(int ch, Mods m, std::vector<InputEvent>& out) {
  if (isShiftedChar(ch)) m.shift = true;
  const int flags = m.flags();
  switch (ch) {
    case 13:
      out.push_back(makeKey(scan::Enter, m.alt ? 0 : m.ctrl ? 10 : 13, flags));
      return;
    case 9:
      if (m.alt) out.push_back(makeKey(165, 0, flags));
      else if (m.ctrl) out.push_back(makeKey(148, 0, flags));
      else out.push_back(makeKey(scan::Tab, m.shift ? 0 : 9, flags));
      return;
    case 8:
    case 127:
      out.push_back(makeKey(scan::Backspace, m.alt ? 0 : m.ctrl ? 127 : 8, flags));
      return;
    case 27:
      out.push_back(makeKey(scan::Esc, m.alt ? 0 : 27, flags));
      return;
    case ' ':
      out.push_back(makeKey(scan::Space, ' ', flags));
      return;
    default:
      break;
  }
  if (ch < 32 || ch > 126) {
    if (ch >= 128 && ch <= 255) out.push_back(makeKey(0, ch, flags));
    return;
  }
  const int scanCode = scanCodeForChar(ch);
  if (m.alt) {
    // The top row with Alt has codes of its own: Alt+1..Alt+0 120..129, - 130, = 131.
    if (scanCode >= 2 && scanCode <= 13) out.push_back(makeKey(scanCode + 118, 0, flags));
    else if (scanCode != 0) out.push_back(makeKey(scanCode, 0, flags));
    return;
  }
  if (m.ctrl) {
    int code = -1;
    if ((ch | 0x20) >= 'a' && (ch | 0x20) <= 'z') code = (ch | 0x20) - 'a' + 1;
    else if (ch == '[' || ch == '{') code = 27;
    else if (ch == '\\' || ch == '|') code = 28;
    else if (ch == ']' || ch == '}') code = 29;
    else if (ch == '6' || ch == '^') code = 30;
    else if (ch == '-' || ch == '_') code = 31;
    else if (ch == '2' || ch == '@') code = 0;
    if (code >= 0) {
      out.push_back(makeKey(scanCode, code, flags));
      return;
    }
  }
  out.push_back(makeKey(scanCode, ch, flags));
}

// A byte typed on its own: printable ASCII or a C0 control.
void pushByteKey(unsigned char b, std::vector<InputEvent>& out) {
  switch (b) {
    case 0x09: out.push_back(makeKey(scan::Tab, 9, 0)); return;
    case 0x0D: out.push_back(makeKey(scan::Enter, 13, 0)); return;
    case 0x08:
    case 0x7F: out.push_back(makeKey(scan::Backspace, 8, 0)); return;
    case 0x1B: out.push_back(makeKey(scan::Esc, 27, 0)); return;
    case 0x00: out.push_back(makeKey(scan::Space, ' ', kCtrl)); return;
    case 0x1C: out.push_back(makeKey(43, 28, kCtrl)); return;
    case 0x1D: out.push_back(makeKey(27, 29, kCtrl)); return;
    case 0x1E: out.push_back(makeKey(7, 30, kCtrl)); return;
    case 0x1F: out.push_back(makeKey(12, 31, kCtrl)); return;
    default: break;
  }
  if (b >= 0x01 && b <= 0x1A) {
    out.push_back(makeKey(scanCodeForChar('a' + b - 1), b, kCtrl));
    return;
  }
  pushCharKey(b, Mods{}, out);
}

// ESC followed by a byte: the key with Alt.
void pushAltByte(unsigned char b, std::vector<InputEvent>& out) {
  Mods m;
  m.alt = true;
  switch (b) {
    case 0x09: case 0x0D: case 0x08: case 0x7F: pushCharKey(b, m, out); return;
    case 0x00: pushCharKey(' ', m, out); return;
    default: break;
  }
  if (b >= 0x01 && b <= 0x1A) {
    m.ctrl = true;
    pushCharKey('a' + b - 1, m, out);
    return;
  }
  if (b >= 0x20 && b < 0x7F) pushCharKey(b, m, out);
}

enum class Nav { Home, Up, PgUp, Left, Right, End, Down, PgDn, Ins, Del };

void pushNavKey(Nav k, Mods m, std::vector<InputEvent>& out) {
  struct Codes { int plain, ctrl, alt; };
  static const Codes kCodes[] = {
      {scan::Home, 119, 151}, {scan::Up, 141, 152},    {scan::PgUp, 132, 153},
      {scan::Left, 115, 155}, {scan::Right, 116, 157}, {scan::End, 117, 159},
      {scan::Down, 145, 160}, {scan::PgDn, 118, 161},  {scan::Ins, 146, 162},
      {scan::Del, 147, 163},
  };
  const Codes& c = kCodes[static_cast<int>(k)];
  out.push_back(makeKey(m.alt ? c.alt : m.ctrl ? c.ctrl : c.plain, 0, m.flags()));
}

// F1..F12 (n = 1..12).
void pushFunctionKey(int n, Mods m, std::vector<InputEvent>& out) {
  int code;
  if (n <= 10) {
    code = (m.alt ? 104 : m.ctrl ? 94 : m.shift ? 84 : 59) + n - 1;
  } else {
    code = (m.alt ? 139 : m.ctrl ? 137 : m.shift ? 135 : 133) + n - 11;
  }
  out.push_back(makeKey(code, 0, m.flags()));
}

// Keypad Enter is Enter.
void pushKeypadEnter(Mods m, std::vector<InputEvent>& out) { pushCharKey(13, m, out); }

// A key reported by number (CSI-u, kitty, modifyOtherKeys): code is the key's
// character, shifted the character with Shift when the terminal says.
void pushCodeKey(long code, long shifted, Mods m, std::vector<InputEvent>& out) {
  if (code >= 57399 && code <= 57427) {
    // The keypad as the main keys, except its Enter.
    static const char kKeypadChars[] = "0123456789./*-+\r=,";
    static const Nav kKeypadNav[] = {Nav::Left, Nav::Right, Nav::Up,   Nav::Down,
                                     Nav::PgUp, Nav::PgDn,  Nav::Home, Nav::End,
                                     Nav::Ins,  Nav::Del};
    long i = code - 57399;
    if (code == 57414) return pushKeypadEnter(m, out);
    if (i < 18) return pushCharKey(kKeypadChars[i], m, out);
    if (i - 18 < 10) return pushNavKey(kKeypadNav[i - 18], m, out);
    return;
  }
  if (code >= 57344) return;  // lock, media and modifier keys
  if (code == 13 || code == 9 || code == 127 || code == 8 || code == 27)
    return pushCharKey(static_cast<int>(code), m, out);
  if (code < 32) return;
  if (code < 127) {
    int ch = static_cast<int>(code);
    if (m.shift) {
      if (shifted >= 32 && shifted < 127) ch = static_cast<int>(shifted);
      else ch = shiftedUs(static_cast<char>(ch));
    }
    return pushCharKey(ch, m, out);
  }
  long cp = (m.shift && shifted > 0) ? shifted : code;
  int byte = unicodeToCp437(static_cast<char32_t>(cp));
  if (byte >= 128) out.push_back(makeKey(0, byte, m.flags()));
}

// Parameters of a control sequence: ';'-separated fields of ':'-separated numbers;
// -1 stands for an empty number.
struct Params {
  std::vector<std::vector<long>> fields;
  long at(std::size_t field, std::size_t sub = 0, long fallback = -1) const {
    if (field >= fields.size() || sub >= fields[field].size() || fields[field][sub] < 0)
      return fallback;
    return fields[field][sub];
  }
};

Params parseParams(std::string_view p) {
  Params out;
  out.fields.emplace_back();
  long value = -1;
  for (char c : p) {
    if (c >= '0' && c <= '9') {
      value = std::min<long>((value < 0 ? 0 : value) * 10 + (c - '0'), 10000000);
    } else if (c == ':') {
      out.fields.back().push_back(value);
      value = -1;
    } else if (c == ';') {
      out.fields.back().push_back(value);
      out.fields.emplace_back();
      value = -1;
    }
  }
  out.fields.back().push_back(value);
  return out;
}

bool isRelease(const Params& p) { return p.at(1, 1, 1) == 3; }

// Letter-final keys (CSI 1;m A, SS3 A): cursor keys and F1-F4.
bool pushLetterKey(char final, Mods m, std::vector<InputEvent>& out) {
  switch (final) {
    case 'A': pushNavKey(Nav::Up, m, out); return true;
    case 'B': pushNavKey(Nav::Down, m, out); return true;
    case 'C': pushNavKey(Nav::Right, m, out); return true;
    case 'D': pushNavKey(Nav::Left, m, out); return true;
    case 'H': pushNavKey(Nav::Home, m, out); return true;
    case 'F': pushNavKey(Nav::End, m, out); return true;
    case 'P': pushFunctionKey(1, m, out); return true;
    case 'Q': pushFunctionKey(2, m, out); return true;
    case 'R': pushFunctionKey(3, m, out); return true;
    case 'S': pushFunctionKey(4, m, out); return true;
    case 'Z': {
      Mods t = m;
      t.shift = true;
      pushCharKey(9, t, out);
      return true;
    }
    default: return false;
  }
}

void pushTildeKey(long n, Mods m, std::vector<InputEvent>& out) {
  switch (n) {
    case 1: case 7: pushNavKey(Nav::Home, m, out); return;
    case 2: pushNavKey(Nav::Ins, m, out); return;
    case 3: pushNavKey(Nav::Del, m, out); return;
    case 4: case 8: pushNavKey(Nav::End, m, out); return;
    case 5: pushNavKey(Nav::PgUp, m, out); return;
    case 6: pushNavKey(Nav::PgDn, m, out); return;
    case 11: case 12: case 13: case 14: case 15:
      pushFunctionKey(static_cast<int>(n - 10), m, out);
      return;
    case 17: case 18: case 19: case 20: case 21:
      pushFunctionKey(static_cast<int>(n - 11), m, out);
      return;
    case 23: case 24: pushFunctionKey(static_cast<int>(n - 12), m, out); return;
    default: return;
  }
}

void pushMouse(long button, long column, long row, std::vector<InputEvent>& out) {
  if (button < 0 || (button & (32 | 64 | 128)) != 0) return;  // motion, wheel, extra buttons
  const long b = button & 3;
  if (b != 0 && b != 2) return;
  if (column < 1 || row < 1) return;
  InputEvent e;
  e.isMouse = true;
  e.leftButton = b == 0;
  e.rightButton = b == 2;
  e.mouseRow = static_cast<int>(std::min(row, 10000L));
  e.mouseColumn = static_cast<int>(std::min(column, 10000L));
  out.push_back(e);
}

// An X10 report's three bytes are button + 32, column + 32, row + 32. Bytes that cannot
// be a place on the 80x25 screen are not taken for one.
bool x10OnScreen(unsigned char cx, unsigned char cy) {
  return cx >= 33 && cx <= 32 + kScreenColumns && cy >= 33 && cy <= 32 + kScreenRows;
}

// GNU screen has been seen passing SGR reports on without their '<', behind an X10
// introducer: ESC [ M b;x;y M. From the first byte after ESC [ M: the length through
// the final M or m, 0 while the bytes so far could still be one, -1 when they are not.
long mangledSgrLength(std::string_view s, std::size_t from) {
  constexpr int kMaxDigits = 4;
  int field = 0, digits = 0;
  for (std::size_t i = from; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      if (++digits > kMaxDigits) return -1;
    } else if (c == ';' && digits > 0 && field < 2) {
      ++field;
      digits = 0;
    } else if ((c == 'M' || c == 'm') && digits > 0 && field == 2) {
      return static_cast<long>(i + 1 - from);
    } else {
      return -1;
    }
  }
  return 0;
}

bool isEightBitAltLetter(long cp) {
  const long low = cp & 0x7F;
  return cp >= 0xC1 && cp <= 0xFA && ((low >= 'A' && low <= 'Z') || (low >= 'a' && low <= 'z'));
}

// Length of the UTF-8 sequence a lead byte opens, 0 for a byte that opens none.
int utf8Length(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

// Decodes one UTF-8 character at the start of s. Returns the bytes it takes (1 for an
// invalid byte, cp then -1), or 0 when s ends inside the character.
std::size_t decodeUtf8(std::string_view s, long& cp) {
  const auto lead = static_cast<unsigned char>(s[0]);
  const int n = utf8Length(lead);
  cp = -1;
  if (n == 0) return 1;
  long value = lead & (0xFF >> (n + 1));
  for (int i = 1; i < n; ++i) {
    if (static_cast<std::size_t>(i) >= s.size()) return 0;
    const auto c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) != 0x80) return static_cast<std::size_t>(i);
    value = (value << 6) | (c & 0x3F);
  }
  static const long kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value >= kMin[n] && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF)) cp = value;
  return static_cast<std::size_t>(n);
}

// A typed non-ASCII character, when code page 437 has it. Code points that the page
// shows in its control range (smileys, arrows, the house) are not typeable there.
void pushUnicodeChar(long cp, std::vector<InputEvent>& out) {
  if (cp < 0x80) return;
  int byte = unicodeToCp437(static_cast<char32_t>(cp));
  if (byte >= 0x80) out.push_back(makeKey(0, byte, 0));
}

}  // namespace

void InputDecoder::feed(std::string_view bytes, std::vector<InputEvent>& out) {
  held_.append(bytes.data(), bytes.size());
  std::size_t i = 0;
  while (i < held_.size()) {
    if (pasting_) {
      held_.erase(0, i);
      i = 0;
      feedPaste(out, false);
      if (pasting_) return;
      continue;
    }
    std::string_view rest(held_.data() + i, held_.size() - i);
    if (skip_ != Skip::None) {
      // The rest of an over-long sequence, read as parseCsi and parseSs3 read one.
      const auto b = static_cast<unsigned char>(rest[0]);
      if (skip_ == Skip::Csi ? isCsiBody(b) : isSs3Body(b)) {
        ++i;
        continue;
      }
      skip_ = Skip::None;
      if (isFinal(b)) ++i;
      continue;
    }
    std::size_t used = parseOne(rest, out);
    if (used == 0) break;
    i += used;
  }
  held_.erase(0, i);
}

void InputDecoder::resolvePending(std::vector<InputEvent>& out) {
  skip_ = Skip::None;  // the pause ended the over-long sequence too
  if (held_.empty()) return;
  if (pasting_) {
    feedPaste(out, true);
    return;
  }
  if (held_ == "\x1B") {
    pushByteKey(0x1B, out);
  } else if (held_ == "\x1B[" || held_ == "\x1BO") {
    pushAltByte(static_cast<unsigned char>(held_[1]), out);
  }
  held_.clear();
}

std::size_t InputDecoder::parseOne(std::string_view s, std::vector<InputEvent>& out) {
  const auto b = static_cast<unsigned char>(s[0]);
  if (b == 0x1B) {
    if (s.size() < 2) return 0;
    const auto c = static_cast<unsigned char>(s[1]);
    if (c == '[') return parseCsi(s, out);
    if (c == 'O') return parseSs3(s, out);
    if (c == 0x1B) {
      // Esc pressed twice (or Esc before a sequence): the first one is the key.
      pushByteKey(0x1B, out);
      return 1;
    }
    if (c >= 0x80) return 1;  // Alt with a non-ASCII character: the character alone
    pushAltByte(c, out);
    return 2;
  }
  if (b < 0x80) {
    pushByteKey(b, out);
    return 1;
  }
  long cp;
  std::size_t used = decodeUtf8(s, cp);
  if (used == 0) return 0;
  // xterm's eight-bit input sends Alt+letter as the letter with its top bit set. Those
  // the code page has arrive as typed characters, which the menus take for Alt+letter;
  // the others could never be typed into the system, so they are Alt+letter here.
  if (isEightBitAltLetter(cp) && unicodeToCp437(static_cast<char32_t>(cp)) < 0) {
    Mods m;
    m.alt = true;
    pushCharKey(static_cast<int>(cp & 0x7F), m, out);
    return used;
  }
  pushUnicodeChar(cp, out);
  return used;
}

std::size_t InputDecoder::parseCsi(std::string_view s, std::vector<InputEvent>& out) {
  // s starts with ESC [.
  std::size_t i = 2;
  if (s.size() <= i) return 0;
  // The Linux console's F1-F5: ESC [ [ A .. ESC [ [ E.
  if (s[i] == '[') {
    if (s.size() <= i + 1) return 0;
    const char k = s[i + 1];
    if (k < 0x40 || k > 0x7E) return i + 1;  // not a final byte: it starts what follows
    if (k >= 'A' && k <= 'E') pushFunctionKey(k - 'A' + 1, Mods{}, out);
    return i + 2;
  }
  // Legacy mouse report: ESC [ M and three raw bytes; never typed as keys.
  if (s[i] == 'M') {
    if (s.size() < i + 2) return 0;
    if (s[i + 1] >= '0' && s[i + 1] <= '9') {
      const long mangled = mangledSgrLength(s, i + 1);
      if (mangled == 0) return 0;
      if (mangled > 0) {
        const std::size_t length = i + 1 + static_cast<std::size_t>(mangled);
        const Params p = parseParams(s.substr(i + 1, length - i - 2));
        if (s[length - 1] == 'M') pushMouse(p.at(0), p.at(1), p.at(2), out);
        return length;
      }
    }
    if (s.size() < i + 4) return 0;
    const auto cb = static_cast<unsigned char>(s[i + 1]);
    const auto cx = static_cast<unsigned char>(s[i + 2]);
    const auto cy = static_cast<unsigned char>(s[i + 3]);
    if (cb >= 32 && ((cb - 32) & 3) != 3 && x10OnScreen(cx, cy)) pushMouse(cb - 32, cx - 32, cy - 32, out);
    return i + 4;
  }
  // Parameter and intermediate bytes, then the final byte. Any other byte cuts the
  // sequence off and starts what follows.
  const std::size_t paramStart = i;
  while (i < s.size() && isCsiBody(static_cast<unsigned char>(s[i]))) ++i;
  if (i >= s.size()) {
    if (i - paramStart > kMaxCsiBody) {
      skip_ = Skip::Csi;
      return s.size();
    }
    return 0;
  }
  const auto final = static_cast<unsigned char>(s[i]);
  if (!isFinal(final)) return i;
  const std::size_t length = i + 1;
  if (i - paramStart > kMaxCsiBody) return length;
  std::size_t paramEnd = paramStart;
  while (paramEnd < i && static_cast<unsigned char>(s[paramEnd]) >= 0x30) ++paramEnd;
  const bool intermediates = paramEnd != i;

  std::string_view params = s.substr(paramStart, paramEnd - paramStart);
  char prefix = 0;
  if (!params.empty() && (params[0] == '<' || params[0] == '=' || params[0] == '>' ||
                          params[0] == '?')) {
    prefix = params[0];
    params.remove_prefix(1);
  }
  if (intermediates) return length;
  const Params p = parseParams(params);

  if (prefix == '?') {
    if (final == 'u') {
      kittyAnswered_ = true;
      kittyActive_ = (p.at(0, 0, 0) & 1) != 0;
    } else if (final == 'c') {
      ++attributeAnswers_;
    }
    return length;
  }
  if (prefix == '<') {
    if (final == 'M') pushMouse(p.at(0), p.at(1), p.at(2), out);
    return length;
  }
  if (prefix != 0) return length;
  // Mouse reports in forms never asked for (urxvt's, a mangled SGR one): nothing.
  if ((final == 'M' || final == 'm') && !params.empty()) return length;
  if (isRelease(p)) return length;

  const Mods m = modsFromParam(static_cast<int>(p.at(1, 0, 1)));
  switch (final) {
    case '~':
    case '^':
    case '$': {
      const long n = p.at(0);
      if (n == 200) {
        pasting_ = true;
        pasteAfterCr_ = false;
        return length;
      }
      if (n == 201) return length;
      if (n == 27) {
        pushCodeKey(p.at(2), -1, modsFromParam(static_cast<int>(p.at(1, 0, 1))), out);
        return length;
      }
      Mods t = m;
      if (final == '^') t.ctrl = true;
      if (final == '$') t.shift = true;
      pushTildeKey(n, t, out);
      return length;
    }
    case 'u':
      pushCodeKey(p.at(0), p.at(0, 1), m, out);
      return length;
    case 'a': case 'b': case 'c': case 'd': {
      Mods t = m;  // rxvt's Shift+cursor keys
      t.shift = true;
      if (params.empty()) pushLetterKey(static_cast<char>(final - 'a' + 'A'), t, out);
      return length;
    }
    default:
      if (p.at(0, 0, 1) == 1) pushLetterKey(static_cast<char>(final), m, out);
      return length;
  }
}

std::size_t InputDecoder::parseSs3(std::string_view s, std::vector<InputEvent>& out) {
  // s starts with ESC O; some terminals put a modifier number before the final.
  std::size_t i = 2;
  while (i < s.size() && isSs3Body(static_cast<unsigned char>(s[i]))) ++i;
  if (i >= s.size()) {
    if (i - 2 > kMaxSs3Body) {
      skip_ = Skip::Ss3;
      return s.size();
    }
    return 0;
  }
  const auto final = static_cast<unsigned char>(s[i]);
  if (!isFinal(final)) {
    // ESC O and a byte that ends no sequence: Alt+Shift+O, then that byte.
    if (i == 2) pushAltByte('O', out);
    return i;
  }
  if (i - 2 > kMaxSs3Body) return i + 1;
  const Params p = parseParams(s.substr(2, i - 2));
  long mod = p.fields.size() > 1 ? p.at(1, 0, 1) : p.at(0, 0, 1);
  const Mods m = modsFromParam(static_cast<int>(mod));
  if (final == 'M') {
    pushKeypadEnter(m, out);
  } else if (final >= 'j' && final <= 'y') {
    static const char kKeypad[] = "*+,-./0123456789";
    pushCharKey(kKeypad[final - 'j'], m, out);
  } else if (final == 'X') {
    pushCharKey('=', m, out);
  } else if (final >= 'a' && final <= 'd') {
    Mods t = m;  // rxvt's Ctrl+cursor keys
    t.ctrl = true;
    pushLetterKey(static_cast<char>(final - 'a' + 'A'), t, out);
  } else {
    pushLetterKey(static_cast<char>(final), m, out);  // an unknown one is dropped whole
  }
  return i + 1;
}

void InputDecoder::feedPaste(std::vector<InputEvent>& out, bool flushAll) {
  const std::size_t end = held_.find(kPasteEnd);
  if (end != std::string::npos) {
    pasteText(std::string_view(held_).substr(0, end), out, true);
    held_.erase(0, end + kPasteEnd.size());
    pasting_ = false;
    return;
  }
  // Hold back what could be the start of the end marker.
  std::size_t keep = 0;
  for (std::size_t k = std::min(held_.size(), kPasteEnd.size() - 1); k > 0; --k) {
    if (held_.compare(held_.size() - k, k, kPasteEnd.substr(0, k)) == 0) {
      keep = k;
      break;
    }
  }
  if (flushAll) keep = 0;
  std::size_t used = pasteText(std::string_view(held_).substr(0, held_.size() - keep), out, flushAll);
  held_.erase(0, used);
}

std::size_t InputDecoder::pasteText(std::string_view s, std::vector<InputEvent>& out,
                                    bool flushAll) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      const bool afterCr = pasteAfterCr_;
      pasteAfterCr_ = b == '\r';
      if (b == '\r' || (b == '\n' && !afterCr)) out.push_back(makeKey(scan::Enter, 13, 0));
      else if (b == '\t') out.push_back(makeKey(scan::Tab, 9, 0));
      else if (b >= 0x20 && b < 0x7F) pushCharKey(b, Mods{}, out);
      ++i;
      continue;
    }
    pasteAfterCr_ = false;
    long cp;
    std::size_t used = decodeUtf8(s.substr(i), cp);
    if (used == 0) {
      if (!flushAll) break;
      used = s.size() - i;
    }
    pushUnicodeChar(cp, out);
    i += used;
  }
  return i;
}

}  // namespace torvik::platform
