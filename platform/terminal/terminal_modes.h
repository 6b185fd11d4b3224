// The terminal modes the program runs with, and the one string that puts them all
// back. Pure: the caller passes what it found in the environment.
#pragma once

#include <string>

#include "platform/terminal/renderer.h"

namespace torvik::platform {

// GNU screen holds a lone ESC while mouse tracking is on (Esc then waits for the next
// key) and can pass mouse reports on mangled: inside it no mouse mode is turned on.
// Arguments are the environment's STY, TERM and TMUX (nullptr when unset).
bool insideGnuScreen(const char* sty, const char* term, const char* tmux);

struct TerminalModes {
  bool mouse = true;
  ColourMode colours = ColourMode::Colours16;  // for the clear on the way out
};

struct TerminalSequences {
  std::string enter;  // alternate screen, keypad, paste, mouse, key protocols, cursor shape
  std::string leave;  // everything enter turned on turned off, the screen cleared in
                      // light grey on black, then the main screen
};

TerminalSequences terminalSequences(const TerminalModes& modes);

// Whether the program can draw on the terminal TERM names: false (with the message for
// standard error) when TERM is "dumb" or its terminfo entry has no cursor addressing.
// A TERM without an entry is taken for an xterm-like terminal.
bool terminalCanAddressCursor(const char* term, std::string& reason);

}  // namespace torvik::platform
