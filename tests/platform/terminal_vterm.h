// A real terminal emulator in the test process: bytes in, cells out.
#pragma once

#include <vterm.h>

#include <cstdint>
#include <string>

namespace torvik::testing {

// Runs a libvterm terminal inside the test process, so that a test can feed it output bytes and
// look at the screen they produce. Bytes enter through feed; the cells change inside libvterm,
// while cursor visibility, the alternate screen and the bell count arrive through callbacks and
// are kept in the emulator. The query methods read the state as it stands at the call, and a
// ShownCell is a plain copy that later input does not change.
struct ShownCell {
  char32_t ch = 0;
  bool fgIndexed = false, bgIndexed = false;
  bool fgDefault = false, bgDefault = false;
  int fg = -1, bg = -1;  // palette index, or 0xRRGGBB when not indexed
  bool bold = false, underline = false, reverse = false;
};

class Emulator {
 public:
  // Without an alternate screen it behaves as GNU screen does by default and as the
  // Linux console does: everything lands on the one screen.
  Emulator(int rows, int columns, bool alternateScreen = true) : vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_ = {};
    callbacks_.settermprop = [](VTermProp prop, VTermValue* val, void* user) {
      auto* self = static_cast<Emulator*>(user);
      if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = val->boolean != 0;
      if (prop == VTERM_PROP_ALTSCREEN) self->altScreen_ = val->boolean != 0;
      return 1;
    };
    callbacks_.bell = [](void* user) {
      ++static_cast<Emulator*>(user)->bells_;
      return 1;
    };
    // libvterm keeps both pointers rather than copies, so callbacks_ has to be a member and the
    // object must stay at one address; hence no copying.
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_enable_altscreen(screen_, alternateScreen ? 1 : 0);
    // Comes after the callbacks are registered, so the properties set by the reset reach them too.
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void feed(const std::string& bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
  }
  void resize(int rows, int columns) { vterm_set_size(vt_, rows, columns); }

  // 0-based.
  ShownCell cell(int row, int column) const {
    VTermScreenCell c;
    // Row and column must lie inside the current screen size.
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &c);
    ShownCell s;
    s.ch = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
    s.fgIndexed = VTERM_COLOR_IS_INDEXED(&c.fg);
    s.bgIndexed = VTERM_COLOR_IS_INDEXED(&c.bg);
    s.fgDefault = VTERM_COLOR_IS_DEFAULT_FG(&c.fg);
    s.bgDefault = VTERM_COLOR_IS_DEFAULT_BG(&c.bg);
    // Red 0x12, green 0x34 and blue 0x56 give 0x123456. A default colour also gets a number here,
    // so test fgDefault before relying on it.
    s.fg = s.fgIndexed ? c.fg.indexed.idx : (c.fg.rgb.red << 16 | c.fg.rgb.green << 8 | c.fg.rgb.blue);
    s.bg = s.bgIndexed ? c.bg.indexed.idx : (c.bg.rgb.red << 16 | c.bg.rgb.green << 8 | c.bg.rgb.blue);
    s.bold = c.attrs.bold;
    s.underline = c.attrs.underline != 0;
    s.reverse = c.attrs.reverse;
    return s;
  }

  // One row as UTF-32 text, erased cells as blanks.
  std::u32string row(int r, int columns) const {
    std::u32string out;
    for (int c = 0; c < columns; ++c) out += cell(r, c).ch;
    return out;
  }

  void cursor(int& row, int& column) const {
    VTermPos p;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
    row = p.row;
    column = p.col;
  }
  bool cursorVisible() const { return cursorVisible_; }
  bool altScreen() const { return altScreen_; }
  int bells() const { return bells_; }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_;
  bool cursorVisible_ = true;
  bool altScreen_ = false;
  int bells_ = 0;
};

}  // namespace torvik::testing
