// The real binary inside GNU screen (itself in tmux at 80x25), with screen's own
// defaults: no alternate screen, and a lone ESC held for its key-map time-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>

#include "tests/support/test_env.h"
#include "tests/support/tmux_session.h"

namespace torvik::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kFileOpenHelp = " View and Edit SL's you have on file.";
constexpr const char* kEnded = "torvik ended with";

class TerminalInScreen : public ::testing::Test {
 protected:
  // screenrc: the lines of screen's configuration beyond the start-up message.
  void startInScreen(const std::string& screenrc) {
    ASSERT_FALSE(runCommand("command -v screen").empty()) << "GNU screen is missing: scripts/setup installs it";
    TmuxSession::Options o;
    o.command = "env SCREENDIR=\"$HOME/screens\" screen -q -c \"$HOME/screenrc\" "
                "sh -c '\"$TORVIK\"; echo " + std::string(kEnded) + " $?; exec sleep 100000'";
    t = std::make_unique<TmuxSession>(o);
    writeBytes(t->homeDirectory() + "screenrc", "startup_message off\n" + screenrc);
    ASSERT_TRUE(t->start()) << t->error();
    ASSERT_TRUE(t->waitFor(kFileOpenHelp)) << t->capture();
  }
  // How long a lone Esc takes to close the File menu, the fastest of three tries.
  std::chrono::milliseconds escClosesTheMenu() {
    auto best = std::chrono::milliseconds::max();
    for (int i = 0; i < 3; ++i) {
      const auto sent = Clock::now();
      t->sendKey("Escape");
      if (!t->waitFor(" SL file utilities.", std::chrono::milliseconds(3000))) break;
      best = std::min(best, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent));
      t->sendKey("Down");
      if (!t->waitFor(kFileOpenHelp)) break;
    }
    return best;
  }
  std::unique_ptr<TmuxSession> t;
};

TEST_F(TerminalInScreen, MenusWorkAndQuitLeavesAClearedScreen) {
  startInScreen("");
  if (HasFatalFailure()) return;
  EXPECT_NE(t->capture().find("VELDRAN KIT LIST BUILDER (TORVIK), v1.0"), std::string::npos);
  t->sendKeys({"Right", "Down"});
  EXPECT_TRUE(t->waitFor(" Print out all information currently on file about SL's.")) << t->capture();
  t->sendKey("Escape");
  EXPECT_TRUE(t->waitFor(" SL printing utilities.")) << t->capture();
  t->sendKey("M-q");
  EXPECT_TRUE(t->waitFor(" Exit to DOS, quit program.")) << t->capture();

  t->sendKey("Enter");
  ASSERT_TRUE(t->waitFor("Press Any Key.")) << t->capture();
  t->sendKey("Enter");
  ASSERT_TRUE(t->waitFor(std::string(kEnded) + " 0")) << t->capture();
  // screen shows the program's only screen: nothing of it may be left.
  std::istringstream rows(t->capture());
  std::string row;
  for (int r = 1; std::getline(rows, row); ++r) {
    if (row.find(kEnded) != std::string::npos) continue;
    EXPECT_EQ(row.find_first_not_of(' '), std::string::npos) << "row " << r << ": " << row;
  }
  for (const auto& line : t->cells())
    for (const auto& cell : line) EXPECT_EQ(cell.attr & 0xF0, 0) << "a background left behind";
}

// With mouse tracking on, screen held a lone ESC until the next key came. Now only its
// own key-map time-out (300 ms unless set) stands before ours.
TEST_F(TerminalInScreen, ALoneEscClosesAMenuWithScreensDefaults) {
  startInScreen("");
  if (HasFatalFailure()) return;
  const auto took = escClosesTheMenu();
  EXPECT_LT(took.count(), 1000) << "the Esc never arrived on its own";
}

TEST_F(TerminalInScreen, ALoneEscClosesAMenuWithinAFifthOfASecond) {
  startInScreen("maptimeout 10\n");
  if (HasFatalFailure()) return;
  const auto took = escClosesTheMenu();
  EXPECT_LT(took.count(), 200);
}

}  // namespace
}  // namespace torvik::testing
