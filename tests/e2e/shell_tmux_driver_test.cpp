// The tmux driver itself, on plain shell commands: size, keys, colours, exit status.
#include <gtest/gtest.h>

#include <csignal>

#include "tests/support/tmux_session.h"

namespace torvik::testing {
namespace {

// Runs a shell command in place of the program: nothing is copied, and the options name /bin/sh as
// the binary, so a failure here points at the driver.
TmuxSession::Options commandOnly(const std::string& command) {
  TmuxSession::Options o;
  o.copyBinary = false;
  o.binary = "/bin/sh";
  o.command = command;
  return o;
}

TEST(TmuxDriver, PaneIsExactly80By25AndReportsTheExitStatus) {
  TmuxSession t(commandOnly("sh -c 'stty size; read line; echo \"got:$line\"; exit 7'"));
  ASSERT_TRUE(t.start()) << t.error();
  // stty prints rows before columns, so 25 80 is a pane 80 wide.
  ASSERT_TRUE(t.waitFor("25 80")) << t.capture();
  t.sendText("a b");
  t.sendKey("Enter");
  EXPECT_EQ(t.waitForExit(), 7) << t.capture();
  EXPECT_TRUE(t.waitFor("got:a b"));
  EXPECT_TRUE(t.waitFor(TmuxSession::kEndedMarker));
  EXPECT_NE(t.sttyAfterExit().find("icanon"), std::string::npos);
}

TEST(TmuxDriver, DecodesColoursIntoPcAttributes) {
  // Bright white on blue, then red on cyan, written by the command itself.
  TmuxSession t(commandOnly(
      "sh -c 'printf \"\\033[97;44mAB\\033[31;46mC\\033[0m\\n\"; sleep 30'"));
  ASSERT_TRUE(t.start()) << t.error();
  ASSERT_TRUE(t.waitFor("ABC"));
  // The sleep keeps the command alive while the cells are read.
  auto cells = t.cells();
  EXPECT_EQ(cells[0][0].ch, 'A');
  // Background in the high four bits, PC colour order: blue 1 and bright white 15 give 0x1F;
  // below, cyan 3 and red 4 give 0x34.
  EXPECT_EQ(cells[0][0].attr, 0x1F);
  EXPECT_EQ(cells[0][1].attr, 0x1F);
  EXPECT_EQ(cells[0][2].ch, 'C');
  EXPECT_EQ(cells[0][2].attr, 0x34);
  EXPECT_EQ(cells[0][3].attr, 0x07);
}

TEST(TmuxDriver, RawBytesAndSignalsReachTheProgram) {
  // Raw mode hands over each byte without waiting for a line; od ends by itself after three.
  TmuxSession t(commandOnly("sh -c 'stty raw -echo; od -An -tx1 -N3'"));
  ASSERT_TRUE(t.start()) << t.error();
  ASSERT_GT(t.programPid(), 0);
  t.sendBytes("\x1b[A");
  EXPECT_TRUE(t.waitFor("1b 5b 41")) << t.capture();
  EXPECT_EQ(t.waitForExit(), 0);

  TmuxSession s(commandOnly("sleep 30"));
  ASSERT_TRUE(s.start()) << s.error();
  ASSERT_GT(s.programPid(), 0);
  EXPECT_TRUE(s.signal(SIGTERM));
  // Follows the shell's rule for a killed program: 128 + 15 = 143.
  EXPECT_EQ(s.waitForExit(), 128 + SIGTERM);
}

}  // namespace
}  // namespace torvik::testing
