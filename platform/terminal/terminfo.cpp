// Kept apart: <term.h> defines macros with everyday names (columns, lines, ...), so
// it comes after every other header.
#include <cstring>

#include "platform/terminal/renderer.h"
#include "platform/terminal/terminal_modes.h"

#include <curses.h>
#include <term.h>

namespace torvik::platform {
namespace {

// Loads TERM's entry without touching any terminal, runs `use` on it and puts back
// whatever entry was current. False when there is no entry.
template <class Use>
bool withEntry(const char* term, Use use) {
  int error = 0;
  TERMINAL* saved = cur_term;
  // The output descriptor only matters for terminfo's own output, which is never used.
  if (setupterm(term, -1, &error) != OK) {
    set_curterm(saved);
    return false;
  }
  use();
  TERMINAL* mine = set_curterm(saved);
  del_curterm(mine);
  return true;
}

}  // namespace

int terminfoColours(const char* term) {
  if (term == nullptr || *term == '\0') return -2;
  int colours = -1;
  if (!withEntry(term, [&] { colours = tigetnum(const_cast<char*>("colors")); })) return -2;
  return colours < 0 ? -1 : colours;
}

bool terminalCanAddressCursor(const char* term, std::string& reason) {
  if (term == nullptr || *term == '\0') return true;
  bool addressable = std::strcmp(term, "dumb") != 0;
  if (addressable) {
    withEntry(term, [&] {
      const char* cup = tigetstr(const_cast<char*>("cup"));
      addressable = cup != nullptr && cup != reinterpret_cast<const char*>(-1);
    });
  }
  if (!addressable) {
    reason = std::string("this terminal (TERM=") + term +
             ") cannot address the cursor; use a terminal such as xterm, tmux or the Linux "
             "console";
  }
  return addressable;
}

}  // namespace torvik::platform
