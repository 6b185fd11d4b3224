// The program told to end (a hang-up, SIGTERM, ...) while a file is open: what was
// typed goes to NAME.SAV, the SL stays as it was, and the next start names the rescue
// file. Main Menu after an error gives the file up.
#include <gtest/gtest.h>

#include <csignal>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/shared_state.h"
#include "platform/posix/posix_files.h"
#include "shell/program.h"
#include "shell/rescue_notice.h"
#include "slfile/item_table.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/sl_builder.h"

namespace torvik::shell {
namespace {

namespace keys = platform::keys;
namespace fs = std::filesystem;
using Keys = std::vector<platform::InputEvent>;
using testing::rawRecord, testing::wordBytes;

// The headless console with two more kinds of scripted event: the termination signal
// arriving between two keys, as the terminal backend reports it, and a step of the test.
class SignalledConsole : public platform::HeadlessConsole {
 public:
  static constexpr int kSignalScan = 998, kStepScan = 997;
  bool pollEvent(platform::InputEvent& event) override {
    while (!script.empty() && script.front().scanCode == kStepScan) {
      script.pop_front();
      auto step = std::move(steps.front());
      steps.pop_front();
      step();
    }
    if (!script.empty() && script.front().scanCode == kSignalScan) {
      termination = script.front().charCode;
      script.pop_front();
      return false;
    }
    return HeadlessConsole::pollEvent(event);
  }
  std::deque<std::function<void()>> steps;
};

Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

platform::InputEvent signalArrives(int signal) {
  platform::InputEvent e;
  e.scanCode = SignalledConsole::kSignalScan;
  e.charCode = signal;
  return e;
}

// Two items, the view on the first.
std::string kitBytes() {
  std::string h = rawRecord({}) + rawRecord({{17, "Bench Kit"}, {84, wordBytes(4)}}) +
                  rawRecord({{84, wordBytes(3)}}) + rawRecord({});
  return h +
         rawRecord({{0, "1   "}, {4, "5120001      "}, {17, "Hammer"}, {42, "EA"}, {44, "1  "}}) +
         rawRecord({{0, "2   "}, {4, "5120002      "}, {17, "Chisel"}, {42, "EA"}, {44, "1  "}});
}

class Rescue : public testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    platform::services().console = &tty;
    console::InitConsole(console::masterRecord);
    testing::writeBytes(programDir() + "TORVIK.cfg", "1\r\n\"" + dataDir() + "\"\r\n");
    testing::writeBytes(programDir() + "TORVIK.prn", std::string(300, ' '));
    testing::writeBytes(kit(), kitBytes());
    console::shared.dataPath = dataDir();
  }
  void TearDown() override {
    slfile::releaseCurrentFile();
    platform::services().console = &con;
    ShellTest::TearDown();
  }
  std::string kit() const { return dataDir() + "KIT.KTL"; }
  std::string sav() const { return dataDir() + "KIT.SAV"; }
  // File > Open, the only file, Enter on the first item: the item editor on its number.
  static Keys intoTheItemEditor() { return {keys::Enter, keys::Enter, keys::Enter}; }
  static Keys quit() { return {keys::Left, keys::Enter, keys::Space}; }
  int run(const Keys& script) {
    tty.script.clear();
    tty.termination = 0;
    tty.push(script);
    return StartProgram();
  }
  std::vector<std::string> dataFiles() const {
    return testing::namesIn(dataDir());
  }
  platform::InputEvent then(std::function<void()> step) {
    tty.steps.push_back(std::move(step));
    platform::InputEvent e;
    e.scanCode = SignalledConsole::kStepScan;
    return e;
  }
  SignalledConsole tty;
};

// Today a hang-up or SIGTERM in the middle of editing loses every unsaved change.
TEST_F(Rescue, ATerminationSignalPutsEveryChangeIntoTheRescueFile) {
  for (int signal : {SIGHUP, SIGTERM, SIGQUIT, SIGINT}) {
    SCOPED_TRACE(signal);
    fs::remove(sav());
    // A change kept in the table (the number), then a name half typed.
    Keys script = intoTheItemEditor() + Keys{keys::ch('9'), keys::Enter, keys::Enter};
    script = script + keys::text("-ball p") + Keys{signalArrives(signal)};
    EXPECT_EQ(run(script), 128 + signal);
    EXPECT_FALSE(tty.started) << "the console is handed back";
    EXPECT_EQ(testing::readBytes(kit()), kitBytes()) << "the SL is left as it was";
    std::string expected = kitBytes();
    expected.replace(4 * 128, 4, "19  ");
    expected.replace(4 * 128 + 17, 25, "Hammer-Ball P            ");
    EXPECT_EQ(testing::readBytes(sav()), expected);
    EXPECT_EQ(dataFiles(), (std::vector<std::string>{"KIT.KTL", "KIT.SAV"}))
        << "no lock file, no temporary";
    EXPECT_FALSE(slfile::currentFileLoaded());
  }
}

TEST_F(Rescue, AHalfTypedTitleIsKeptToo) {
  EXPECT_EQ(run(intoTheItemEditor() + Keys{keys::Tab} + keys::text(" two") +
                Keys{signalArrives(SIGTERM)}),
            128 + SIGTERM);
  std::string expected = kitBytes();
  expected.replace(128 + 17, 25, "Bench Kit Two            ");
  EXPECT_EQ(testing::readBytes(sav()), expected);
}

TEST_F(Rescue, AnItemTypedIntoTheNewItemSlotIsKeptToo) {
  // End, Enter: the last item; seven Enters onto the slot.
  Keys script = {keys::Enter, keys::Enter, keys::End, keys::Enter};
  for (int i = 0; i < 7; ++i) script.push_back(keys::Enter);
  script = script + keys::text("3") + Keys{keys::Enter} + keys::text("512") +
           Keys{signalArrives(SIGHUP)};
  EXPECT_EQ(run(script), 128 + SIGHUP);
  const std::string saved = testing::readBytes(sav());
  ASSERT_EQ(saved.size(), 7u * 128);
  EXPECT_EQ(saved.substr(6 * 128, 17), "3   512          ");
  EXPECT_EQ(testing::readBytes(kit()), kitBytes());
}

TEST_F(Rescue, WithoutChangesNothingIsWritten) {
  struct Case {
    const char* name;
    Keys before;
  };
  const std::vector<Case> cases = {
      {"at the menu", {}},
      {"in the list view", {keys::Enter, keys::Enter}},
      {"in the item editor, nothing typed", intoTheItemEditor()},
      // A question's answer is no change of the SL.
      {"at the Save As name", {keys::Enter, keys::Enter, keys::F3, keys::ch('x')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.before + Keys{signalArrives(SIGTERM)}), 128 + SIGTERM);
    EXPECT_EQ(dataFiles(), std::vector<std::string>{"KIT.KTL"});
    EXPECT_EQ(testing::readBytes(kit()), kitBytes());
  }
}

TEST_F(Rescue, TheNextStartNamesTheRescueFiles) {
  Keys script = intoTheItemEditor() + Keys{keys::ch('7'), signalArrives(SIGTERM)};
  ASSERT_EQ(run(script), 128 + SIGTERM);
  testing::writeBytes(dataDir() + "old.sav", kitBytes());
  EXPECT_THROW(run({}), platform::ScriptExhausted);
  const std::string screen = tty.toString();
  EXPECT_NE(screen.find("Unsaved Changes Were Kept When The Program Was Ended:"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("KIT.SAV"), std::string::npos) << screen;
  EXPECT_NE(screen.find("old.sav"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Rename It To A New NAME.KTL"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Press Any Key."), std::string::npos) << screen;

  // Any key: the title screen and the menu as always.
  EXPECT_EQ(run(Keys{keys::Space} + quit()), 0);
  fs::remove(sav());
  fs::remove(dataDir() + "old.sav");
  EXPECT_THROW(run({}), platform::ScriptExhausted);
  EXPECT_EQ(tty.toString().find("Unsaved Changes"), std::string::npos) << "none: no notice";
}

TEST_F(Rescue, ARescueThatCannotBeWrittenIsReported) {
  placed.failNext("replaceFile", 1, 61, 29);
  ASSERT_EQ(run(intoTheItemEditor() + Keys{keys::ch('7'), signalArrives(SIGTERM)}), 128 + SIGTERM);
  EXPECT_EQ(dataFiles(), std::vector<std::string>{"KIT.KTL"});
  EXPECT_EQ(testing::readBytes(kit()), kitBytes());
  std::string message;
  // The message EndOnSignal gives for standard error.
  ASSERT_TRUE(slfile::loadSlFile(false));
  console::pendingChanges = true;
  placed.failNext("replaceFile", 1, 61, 29);
  EndOnSignal(SIGTERM, message);
  EXPECT_EQ(message, "the unsaved changes of " + kit() + " could not be written to " + sav() +
                         ": Disk full");
  ASSERT_TRUE(slfile::loadSlFile(false));
  console::pendingChanges = true;
  EXPECT_EQ(EndOnSignal(SIGHUP, message), 128 + SIGHUP);
  EXPECT_EQ(message, "the unsaved changes of " + kit() + " are in " + sav());
}

// Main Menu after an error leaves the open SL: another program may have it now.
TEST_F(Rescue, MainMenuAfterAnErrorGivesTheFileUp) {
  platform::PosixFiles other;
  auto freeForAnother = [&] {
    platform::LockHandle h = 0;
    platform::LockHolder holder;
    if (other.lock(kit(), h, holder) != platform::LockResult::Taken) return false;
    other.unlock(h);
    return true;
  };
  // The view position's write on leaving fails; Esc in the error box is Main Menu.
  placed.failNext("writeAt", 1, 57, 31);
  Keys script = {keys::Enter, keys::Enter, keys::Down, keys::Esc, then([&] {
                   EXPECT_NE(tty.toString().find("Device I/O error"), std::string::npos);
                   EXPECT_FALSE(freeForAnother()) << "still open while the error box asks";
                 }),
                 keys::Esc, then([&] { EXPECT_TRUE(freeForAnother()); })};
  EXPECT_EQ(run(script + quit()), 0);
  EXPECT_TRUE(tty.steps.empty());
}

}  // namespace
}  // namespace torvik::shell
