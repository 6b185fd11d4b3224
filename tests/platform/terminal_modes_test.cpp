/*
 * Checks how the program prepares a terminal: telling GNU screen from tmux, building the byte
 * strings sent on entry and exit, and refusing terminals that cannot move the cursor. The first
 * two tests pass in their inputs and inspect the result. The last one compiles a terminfo entry
 * and points the process-wide TERMINFO at it, so it must put the variable back before it ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/terminal/terminal_modes.h"
#include "tests/support/test_env.h"

namespace torvik::platform {
namespace {

// A non-empty STY decides alone, even with TMUX set. Without it, a TERM of screen counts only
// while TMUX is unset, because tmux may use that name too.
TEST(TerminalModes, GnuScreenIsToldApartFromTmux) {
  struct Case {
    const char* name;
    const char *sty, *term, *tmux;
    bool screen;
  } cases[] = {
      {"STY set", "1234.pts-0.host", "xterm-256color", nullptr, true},
      {"TERM screen, no TMUX", nullptr, "screen", nullptr, true},
      {"TERM screen.xterm-256color", nullptr, "screen.xterm-256color", nullptr, true},
      {"TERM screen inside tmux", nullptr, "screen", "/tmp/tmux-0/default,1,0", false},
      {"tmux's own TERM", nullptr, "tmux-256color", "/tmp/tmux-0/default,1,0", false},
      {"screen inside tmux inside screen", "99.x", "screen", "/tmp/t,1,0", true},
      {"empty STY", "", "xterm", nullptr, false},
      {"xterm", nullptr, "xterm", nullptr, false},
      {"nothing set", nullptr, nullptr, nullptr, false},
  };
  for (const auto& c : cases) EXPECT_EQ(insideGnuScreen(c.sty, c.term, c.tmux), c.screen) << c.name;
}

TEST(TerminalModes, LeaveTurnsOffWhatEnterTurnedOnAndClearsLast) {
  for (bool mouse : {true, false}) {
    TerminalModes modes;
    modes.mouse = mouse;
    const TerminalSequences s = terminalSequences(modes);
    EXPECT_EQ(s.enter.find("\x1B[?1049h"), 0u);
    EXPECT_EQ(s.enter.find("\x1B[?1000h") != std::string::npos, mouse);
    EXPECT_EQ(s.enter.find("\x1B[?1006h") != std::string::npos, mouse);
    EXPECT_EQ(s.leave.find("\x1B[?1000l") != std::string::npos, mouse);
    EXPECT_NE(s.enter.find("\x1B="), std::string::npos);
    EXPECT_NE(s.leave.find("\x1B>"), std::string::npos);
    EXPECT_NE(s.enter.find("\x1B[4 q"), std::string::npos);
    EXPECT_NE(s.leave.find("\x1B[0 q"), std::string::npos);
    EXPECT_NE(s.leave.find("\x1B[>4m"), std::string::npos);
    // Order matters: the erase fills with the current background, so grey on black is set first,
    // and the alternate screen is left last so that the erase does not hit the user's main screen.
    const std::string end = "\x1B[0;37;40m\x1B[H\x1B[2J\x1B[0m\x1B[?1049l";
    ASSERT_GE(s.leave.size(), end.size());
    EXPECT_EQ(s.leave.substr(s.leave.size() - end.size()), end) << "mouse " << mouse;
  }
  TerminalModes mono;
  mono.colours = ColourMode::Monochrome;
  const std::string leave = terminalSequences(mono).leave;
  // Without colours, a plain reset stands before the clear instead of 0;37;40.
  EXPECT_NE(leave.find("\x1B[0m\x1B[H\x1B[2J"), std::string::npos);
}

// A terminfo directory of the test's own holds an entry without cursor addressing.
TEST(TerminalModes, ATerminalThatCannotAddressTheCursorIsRefused) {
  testing::TempDir dir;
  dir.write("nocup.src", "torvik-nocup|a printing terminal,\n\tam, cols#80, bel=^G, cr=\\r,\n");
  const std::string tic = "tic -o " + dir.path() + "terminfo " + dir.file("nocup.src") + " 2>&1";
  // Stops before TERMINFO is touched, so a failed tic leaves the environment as it was.
  ASSERT_EQ(std::system(tic.c_str()), 0) << tic;
  const char* previous = std::getenv("TERMINFO");
  // Copied because setenv may invalidate the pointer from getenv; afterwards previous serves just
  // to tell unset from empty.
  const std::string saved = previous != nullptr ? previous : "";
  ::setenv("TERMINFO", (dir.path() + "terminfo").c_str(), 1);

  struct Case {
    const char* term;
    bool runs;
  } cases[] = {
      {"dumb", false}, {"torvik-nocup", false}, {"xterm", true}, {"linux", true},
      {"tmux-256color", true}, {"no-such-terminal-type", true}, {nullptr, true}, {"", true},
  };
  for (const auto& c : cases) {
    std::string reason;
    EXPECT_EQ(terminalCanAddressCursor(c.term, reason), c.runs) << (c.term ? c.term : "unset");
    // The refused rows all have a non-null term, so building the message from it is valid.
    if (!c.runs) {
      EXPECT_EQ(reason, std::string("this terminal (TERM=") + c.term +
                            ") cannot address the cursor; use a terminal such as xterm, tmux or "
                            "the Linux console");
    } else {
      EXPECT_EQ(reason, "");
    }
  }
  // The loop uses EXPECT, not ASSERT, so a mismatch still reaches this restore.
  if (previous != nullptr) ::setenv("TERMINFO", saved.c_str(), 1);
  else ::unsetenv("TERMINFO");
}

}  // namespace
}  // namespace torvik::platform
