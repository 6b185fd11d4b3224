// The real program told to end while an item is half typed: SIGHUP, SIGTERM, and the
// terminal itself going away. NAME.SAV holds every change, NAME.KTL is as it was, the
// terminal is handed back, and the next start names the rescue file.
#include <gtest/gtest.h>

#include <csignal>

#include "tests/e2e/hardening_fixture.h"

namespace torvik::testing::hardening {
namespace {

class RescueEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    t = std::make_unique<TmuxSession>();
    ASSERT_TRUE(t->start()) << t->error();
    ASSERT_TRUE(t->waitFor("View and Edit SL's you have on file.")) << t->capture();
    data = t->dataDirectory();
    writeBytes(data + "BENCH.KTL", bytesOf(benchKit(3)));
  }

  // One change kept (a new quantity on item 2), then the name of item 3 half typed.
  void editHalfAnItem() {
    openFirstFile(*t);
    ASSERT_TRUE(t->waitFor("File > " + data + "BENCH.KTL")) << t->capture();
    t->sendKeys({"Down", "Enter"});
    ASSERT_TRUE(t->waitFor("RECORD NUMBER:   2")) << t->capture();
    t->sendKeys({"Enter", "Enter", "Enter", "Enter"});
    t->sendText("7");
    t->sendKeys({"Enter", "Enter", "Enter"});
    ASSERT_TRUE(t->waitFor("RECORD NUMBER:   3")) << t->capture();
    t->sendKeys({"Enter", "Enter"});
    t->sendText(" blade wi");
    ASSERT_TRUE(t->waitFor("Tool 3 Blade Wi")) << t->capture();
  }

  std::string expectedRescue() const {
    std::vector<SlRecord> r = benchKit(3);
    putWord(r[2], 84, 4);  // the list view's bar was on row 4
    put(r[5], kQuantity, "7");
    put(r[6], kNomenclature, "Tool 3 Blade Wi");
    return bytesOf(r);
  }

  void expectTerminalRestored() {
    const std::string stty = t->sttyAfterExit();
    EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
    EXPECT_EQ(stty.find("-icanon"), std::string::npos) << stty;
    EXPECT_EQ(stty.find("-echo "), std::string::npos) << stty;
    EXPECT_TRUE(t->waitFor(TmuxSession::kEndedMarker)) << t->capture();
    EXPECT_EQ(t->display("#{alternate_on}"), "0");
    EXPECT_EQ(t->display("#{cursor_flag}"), "1");
  }

  std::unique_ptr<TmuxSession> t;
  std::string data;
};

TEST_F(RescueEndToEnd, HangUpAndTerminateKeepEveryChangeAndTheNextStartNamesTheFile) {
  for (int signal : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(::strsignal(signal));
    if (signal != SIGHUP) SetUp();
    editHalfAnItem();
    ASSERT_TRUE(t->signal(signal));
    EXPECT_EQ(t->waitForExit(), 128 + signal) << t->capture();
    EXPECT_EQ(readBytes(data + "BENCH.SAV"), expectedRescue());
    EXPECT_EQ(readBytes(data + "BENCH.KTL"), bytesOf(benchKit(3))) << "byte for byte as before";
    EXPECT_EQ(namesIn(data), (std::vector<std::string>{"BENCH.KTL", "BENCH.SAV"}));
    expectTerminalRestored();
    EXPECT_TRUE(t->waitFor("torvik: the unsaved changes of")) << t->capture();

    auto next = programOn(data);
    ASSERT_TRUE(next->start()) << next->error();
    ASSERT_TRUE(next->waitFor("Unsaved Changes Were Kept When The Program Was Ended:")) << next->capture();
    EXPECT_TRUE(next->waitFor("BENCH.SAV")) << next->capture();
    next->sendKey("Space");
    ASSERT_TRUE(next->waitFor("View and Edit SL's you have on file.")) << next->capture();
    EXPECT_EQ(next->capture().find("BENCH.SAV"), std::string::npos);
  }
}

// The terminal window closed: the program loses its terminal and gets a hang-up from the
// kernel, with no one left to see it, and still keeps the changes.
TEST_F(RescueEndToEnd, ALostTerminalKeepsEveryChange) {
  editHalfAnItem();
  const int pid = t->programPid();
  ASSERT_GT(pid, 0);
  runCommand("tmux -S " + shellQuote(t->root() + "sock") + " kill-server");
  ASSERT_TRUE(waitUntil([&] { return processGone(pid); })) << "the program is still running";
  EXPECT_EQ(readBytes(data + "BENCH.SAV"), expectedRescue());
  EXPECT_EQ(readBytes(data + "BENCH.KTL"), bytesOf(benchKit(3)));
  EXPECT_EQ(namesIn(data), (std::vector<std::string>{"BENCH.KTL", "BENCH.SAV"}));
}

}  // namespace
}  // namespace torvik::testing::hardening
