// Kept apart: <term.h> defines macros with everyday names (columns, lines, ...).
#include "platform/terminal/renderer.h"

#include <curses.h>
#include <term.h>

namespace torvik::platform {

int terminfoColours(const char* term) {
  if (term == nullptr || *term == '\0') return -2;
  int error = 0;
  TERMINAL* saved = cur_term;
  // The output descriptor only matters for terminfo's own output, which is never used.
  if (setupterm(term, -1, &error) != OK) {
    set_curterm(saved);
    return -2;
  }
  int colours = tigetnum(const_cast<char*>("colors"));
  TERMINAL* mine = set_curterm(saved);
  del_curterm(mine);
  return colours < 0 ? -1 : colours;
}

}  // namespace torvik::platform
