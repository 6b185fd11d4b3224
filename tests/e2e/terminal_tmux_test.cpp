// The real binary in tmux: the keypad in application mode, and a terminal made too
// small while the program runs.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/tmux_session.h"

namespace torvik::testing {
namespace {

constexpr const char* kFileOpenHelp = " View and Edit SL's you have on file.";

class TerminalInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    t = std::make_unique<TmuxSession>();
    ASSERT_TRUE(t->start()) << t->error();
    ASSERT_TRUE(t->waitFor(kFileOpenHelp)) << t->capture();
  }
  // The window's size, as a terminal window is dragged smaller or larger.
  void resize(int columns, int rows) {
    runCommand("tmux -S " + shellQuote(t->root() + "sock") + " resize-window -t torvik -x " +
               std::to_string(columns) + " -y " + std::to_string(rows) + " 2>&1");
  }
  std::unique_ptr<TmuxSession> t;
};

// tmux sends keypad Enter as a line feed unless the program asks for application mode;
// the menu then took it for Ctrl+J and beeped.
TEST_F(TerminalInTmux, KeypadEnterChoosesLikeEnter) {
  t->sendKeys({"Left", "KPEnter"});
  ASSERT_TRUE(t->waitFor("Thank You For Using This Program.")) << t->capture();
  ASSERT_TRUE(t->waitFor("Press Any Key."));
  t->sendKey("KPEnter");
  EXPECT_EQ(t->waitForExit(), 0) << t->capture();
  EXPECT_EQ(t->display("#{keypad_flag}"), "0") << "keypad application mode left on";
}

TEST_F(TerminalInTmux, KeypadDigitsAndPointAreTyped) {
  EXPECT_EQ(t->display("#{keypad_flag}"), "1");
  t->sendKey("Escape");
  ASSERT_TRUE(t->waitFor(" SL file utilities."));
  t->sendKeys({"u", "p"});
  ASSERT_TRUE(t->waitFor("What Is Your Default Data Path?")) << t->capture();
  for (int i = 0; i < 4; ++i) t->sendKeys(std::vector<std::string>(30, "BSpace"));
  t->sendKeys({"KP1", "KP2", "KP.", "KP0", "KP/", "KP-"});
  EXPECT_TRUE(t->waitUntil([](const std::string& screen) {
    return screen.find("12.0/-") != std::string::npos;
  })) << t->capture();
  t->sendKey("Escape");
  EXPECT_TRUE(t->waitForAbsent("What Is Your Default Data Path?"));
}

// Keys typed while the notice asks for a larger terminal act on nothing: each rings the
// bell, and the screen the user gets back is the one they left.
TEST_F(TerminalInTmux, KeysWhileTheTerminalIsTooSmallAreRefused) {
  const std::string before = t->capture();
  EXPECT_EQ(t->display("#{window_bell_flag}"), "0");
  resize(70, 20);
  ASSERT_TRUE(t->waitFor("Please enlarge the terminal to 80x25")) << t->capture();
  EXPECT_TRUE(t->waitFor("(now 70x20)"));
  t->sendKeys({"Right", "Right", "Left", "Enter", "y"});
  EXPECT_TRUE(t->waitUntil([&](const std::string&) { return t->display("#{window_bell_flag}") == "1"; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  resize(80, 25);
  ASSERT_TRUE(t->waitFor(kFileOpenHelp)) << t->capture();
  EXPECT_TRUE(t->waitUntil([&](const std::string& screen) { return screen == before; }))
      << t->capture();
  EXPECT_FALSE(t->hasEnded());
  t->sendKey("Down");  // and keys act again
  EXPECT_TRUE(t->waitFor(" Start a new SL file.")) << t->capture();
}

}  // namespace
}  // namespace torvik::testing

namespace torvik::testing {
namespace {

TEST(TerminalDumb, TermDumbGetsOneLineAndStatusOne) {
  TmuxSession::Options o;
  o.environment = {{"TERM", "dumb"}};
  TmuxSession t(o);
  ASSERT_TRUE(t.start()) << t.error();
  EXPECT_EQ(t.waitForExit(), 1) << t.capture();
  const std::string screen = t.capture();
  const std::string wrapped = screen.substr(0, 80) + screen.substr(81, 80);  // one line, wrapped
  EXPECT_EQ(wrapped.find("torvik: this terminal (TERM=dumb) cannot address the cursor; use a "
                         "terminal such as xterm, tmux or the Linux console"),
            0u)
      << screen;
  EXPECT_EQ(t.display("#{alternate_on}"), "0");
  EXPECT_EQ(screen.find("VELDRAN"), std::string::npos);
}

}  // namespace
}  // namespace torvik::testing
