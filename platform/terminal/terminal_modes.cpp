#include "platform/terminal/terminal_modes.h"

#include <cstring>

namespace torvik::platform {

bool insideGnuScreen(const char* sty, const char* term, const char* tmux) {
  if (sty != nullptr && *sty != '\0') return true;
  // tmux also names itself "screen" in TERM; it sets TMUX.
  const bool termSaysScreen = term != nullptr && std::strncmp(term, "screen", 6) == 0;
  return termSaysScreen && (tmux == nullptr || *tmux == '\0');
}

TerminalSequences terminalSequences(const TerminalModes& modes) {
  struct Mode {
    const char* on;
    const char* off;
  };
  // In the order they are turned on; they are turned off in the reverse order.
  static const Mode kScreenModes[] = {
      {"\x1B[?1049h", "\x1B[?1049l"},  // alternate screen
      {"\x1B[?7l", "\x1B[?7h"},        // no auto-wrap
      {"\x1B[?25l", "\x1B[?25h"},      // cursor hidden
      {"\x1B=", "\x1B>"},              // keypad application mode: keypad Enter is not Ctrl+J
      {"\x1B[?2004h", "\x1B[?2004l"},  // bracketed paste
  };
  static const Mode kMouseModes[] = {
      {"\x1B[?1000h", "\x1B[?1000l"},  // presses and releases
      {"\x1B[?1006h", "\x1B[?1006l"},  // in SGR form
  };
  static const Mode kKeyModes[] = {
      {"\x1B[>1u", "\x1B[<u"},     // keyboard protocol, disambiguation flag
      {"\x1B[>4;2m", "\x1B[>4m"},  // modifyOtherKeys 2; off means back to the user's own
      {"\x1B[4 q", "\x1B[0 q"},    // steady underline cursor; off is the terminal's default
  };

  TerminalSequences s;
  std::string offInReverse;
  auto add = [&](const Mode& m) {
    s.enter += m.on;
    offInReverse.insert(0, m.off);
  };
  for (const Mode& m : kScreenModes) add(m);
  if (modes.mouse)
    for (const Mode& m : kMouseModes) add(m);
  for (const Mode& m : kKeyModes) add(m);

  // The alternate screen goes last, so the clear lands on it, or on the only screen of
  // a terminal that has none.
  const std::string alternateOff = kScreenModes[0].off;
  s.leave = offInReverse.substr(0, offInReverse.size() - alternateOff.size());
  s.leave += Renderer::sgr(0x07, modes.colours) + "\x1B[H\x1B[2J\x1B[0m";
  s.leave += alternateOff;
  return s;
}

}  // namespace torvik::platform
