// The real binary in tmux at 80x25: start-up, the menu bar, the data path dialogue,
// Quit > Dos, Quit > Quit and the terminal handed back on every way out.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_env.h"
#include "tests/support/tmux_session.h"

namespace torvik::testing {
namespace {

// Its absence matters as much as its presence: the error box tests take a screen without it as
// proof that the program has not moved on.
constexpr const char* kTitle = "VELDRAN KIT LIST BUILDER (TORVIK), v1.0";

// Each test starts with the program running and the File menu open on Open. The tests send keys
// from that position, so their Left and Right counts depend on it.
class ShellEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    TmuxSession::Options o;
    // PS1 gives the shell started by Quit > Dos a prompt that the test can recognise on the
    // screen.
    o.environment = {{"SHELL", "/bin/sh"}, {"COMSPEC", ""}, {"PS1", "e2e$ "}};
    t = std::make_unique<TmuxSession>(o);
    ASSERT_TRUE(t->start()) << t->error();
    ASSERT_TRUE(t->waitFor("View and Edit SL's you have on file.")) << t->capture();
  }
  // row() counts from 1, so 25 is the last line of the screen, while cells() counts from 0 and
  // reaches the same line as cells[24].
  std::string statusLine() { return t->row(25); }
  bool help(const std::string& text) { return t->waitFor(" " + text); }
  // The exit is awaited first, because the terminal settings are only meaningful once the program
  // has ended. For an end by signal the caller passes 128 plus the signal number.
  void expectRestoredAfter(int status) {
    EXPECT_EQ(t->waitForExit(), status) << t->capture();
    const std::string stty = t->sttyAfterExit();
    // stty prints a mode that is off with a minus in front, so the leading blank here matches only
    // the enabled form.
    EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
    EXPECT_EQ(stty.find("-icanon"), std::string::npos) << stty;
    // The trailing blank keeps the test to echo itself. Without it "-echonl" or "-echoprt", which
    // are normally off, would match too.
    EXPECT_EQ(stty.find("-echo "), std::string::npos) << stty;
    EXPECT_TRUE(t->waitFor(TmuxSession::kEndedMarker));
    // tmux reports 1 here while the alternate screen is in use, and 1 for the cursor flag below
    // while the cursor is visible.
    EXPECT_EQ(t->display("#{alternate_on}"), "0");
    EXPECT_EQ(t->display("#{cursor_flag}"), "1");
  }
  std::unique_ptr<TmuxSession> t;
};

TEST_F(ShellEndToEnd, FirstRunCreatesBothFilesAndOpensTheMenuOnFileOpen) {
  const std::string data = t->dataDirectory();
  // The file is two CRLF lines, the second being the data path in quotes. The path ends in a
  // slash, as the data path test below shows.
  EXPECT_EQ(readBytes(t->programDirectory() + "TORVIK.cfg"), "1\r\n\"" + data + "\"\r\n");
  // Fields are padded to 25 bytes and joined without separators, so two printers of six fields
  // make 300 bytes. A field over 25 characters would wrap the subtraction.
  auto record = [](std::vector<std::string> fields) {
    std::string bytes;
    for (auto& f : fields) bytes += f + std::string(25 - f.size(), ' ');
    return bytes;
  };
  EXPECT_EQ(readBytes(t->programDirectory() + "TORVIK.prn"),
            record({"Line/Dot Matrix Printer", "@", "2", "R1", "P", "M"}) +
                record({"Laser/Deskjet Printer", "E", "&16D", "(10U", "(sp10H", "(sp12H"}));

  const std::string screen = t->capture();
  EXPECT_NE(screen.find(kTitle), std::string::npos) << screen;
  // 12 is the length of " Data Path> ". The cut leaves out whatever follows the path on the status
  // line.
  EXPECT_EQ(statusLine().substr(0, 12 + data.size()), " Data Path> " + data);
  EXPECT_NE(t->row(7).find("File            Printing         Search           set Up           Quit"),
            std::string::npos);
  EXPECT_EQ(t->row(9).rfind("│ Open    │", 0), 0u) << t->row(9);
  auto cells = t->cells();
  // Row first, then column, both from 0: cells[6] is row(7) above. With the F of File in column 2,
  // the P of Printing is 16 further on, in column 18.
  EXPECT_EQ(cells[6][2].attr, 0x4F);   // File highlighted
  EXPECT_EQ(cells[6][18].attr, 0x34);  // the P of Printing
  EXPECT_EQ(cells[8][2].attr, 0x4F);   // Open highlighted
  EXPECT_EQ(cells[9][2].attr, 0x31);   // the N of New
  EXPECT_EQ(cells[12][40].attr, 0x19);  // dot field
  EXPECT_EQ(cells[24][0].attr, 0x70);   // status line
}

TEST_F(ShellEndToEnd, ArrowsLettersEscAndSpaceOnTheBarAndInAMenu) {
  t->sendKey("Right");
  EXPECT_TRUE(help("Print out inventories of SL's."));
  t->sendKey("Down");
  EXPECT_TRUE(help("Print out all information currently on file about SL's."));
  // Esc in an open menu closes it but stays on the same bar entry, so the help changes from the
  // item's to that of Printing as a whole.
  t->sendKey("Escape");
  EXPECT_TRUE(help("SL printing utilities."));
  t->sendKey("Left");  // on the bar only the highlight moves
  EXPECT_TRUE(help("SL file utilities."));
  t->sendKey("M-u");  // Alt+U opens set Up
  EXPECT_TRUE(help("Set the default data path where the SL files will be stored."));
  // Space moves down one entry, just as Down does.
  t->sendKey("Space");
  EXPECT_TRUE(help("Set the program to use certain criteria as the default."));
  t->sendKey("Escape");  // Esc on the bar: the Quit menu opens on Quit
  EXPECT_TRUE(help("Exit to DOS, quit program."));
  t->sendKey("Down");
  EXPECT_TRUE(help("Use DOS then return to program by typing <Exit> at DOS prompt."));
  // Right from Quit, the last entry, wraps round to File. As a menu was open, the File menu opens
  // too, on its first item.
  t->sendKey("Right");
  EXPECT_TRUE(help("View and Edit SL's you have on file."));
  // There is no new text to wait for after a refused key. The check is the next step: Esc must
  // lead to File on the bar, which it would not if "s" had opened Search.
  t->sendKey("s");  // not an item letter of File: a beep, nothing else
  t->sendKey("Escape");
  EXPECT_TRUE(help("SL file utilities."));
  // The same letter now works, because on the bar it is matched against the menu names and not the
  // items of File.
  t->sendKey("s");
  EXPECT_TRUE(help("Searches SL's for matching letters or numbers you supply."));
}

TEST_F(ShellEndToEnd, DefaultDataPathAcceptsRefusesAndKeeps) {
  const std::string kits = t->root() + "Kits";
  std::filesystem::create_directories(kits);
  // A failed ASSERT inside this lambda returns from the lambda only, and the test body carries on
  // after the call.
  auto openDialogue = [&](bool fromFileOpen) {
    if (fromFileOpen) {
      // A lone Esc needs its pause before the next key, or the two read as Alt+U.
      t->sendKey("Escape");
      ASSERT_TRUE(help("SL file utilities."));
      t->sendKey("u");
      ASSERT_TRUE(help("Set the default data path where the SL files will be stored."));
    }
    t->sendKey("p");
    ASSERT_TRUE(t->waitFor("What Is Your Default Data Path?")) << t->capture();
    // 120 backspaces in four batches clear the path already in the field without its length being
    // known. A path longer than that would leave a remainder.
    for (int i = 0; i < 4; ++i)
      t->sendKeys(std::vector<std::string>(30, "BSpace"));
  };
  openDialogue(true);
  // This directory is never created, so the path has to be refused.
  t->sendText(t->root() + "missing");
  t->sendKey("Enter");
  ASSERT_TRUE(t->waitFor("Bad Path Name.  Rewrite it.")) << t->capture();
  EXPECT_TRUE(t->waitFor("Press Any Key"));
  t->sendKey("x");
  // The message must be gone before Esc is sent, so that Esc reaches the dialogue and not the
  // message, which takes any key.
  ASSERT_TRUE(t->waitForAbsent("Bad Path Name."));
  t->sendKey("Escape");
  ASSERT_TRUE(t->waitFor(kTitle));
  EXPECT_TRUE(t->waitFor(" Data Path> " + t->dataDirectory()));
  ASSERT_TRUE(help("Set the default data path where the SL files will be stored."));

  // The abandoned dialogue left the menu on the data path entry, so the steps from File > Open are
  // skipped.
  openDialogue(false);
  // Typed without a final slash. The program adds it, and both the status line and TORVIK.cfg must
  // show the result.
  t->sendText(kits);
  t->sendKey("Enter");
  ASSERT_TRUE(t->waitFor(" Data Path> " + kits + "/")) << t->capture();
  EXPECT_TRUE(help("Set the default data path where the SL files will be stored."));
  EXPECT_EQ(readBytes(t->programDirectory() + "TORVIK.cfg"), "1\r\n\"" + kits + "/\"\r\n");
}

TEST_F(ShellEndToEnd, QuitDosRunsAShellAndComesBackToTheTitleScreen) {
  // Left from File wraps round to Quit, and "d" picks Dos there.
  t->sendKeys({"Left", "d"});
  ASSERT_TRUE(t->waitFor("e2e$ ")) << t->capture();
  EXPECT_TRUE(t->waitFor("Type <EXIT> to return to TORVIK.")) << t->capture();
  // The terminal echoes the typed expression, not its value, so "inside-42" can appear only if a
  // shell really ran the command.
  t->sendText("echo inside-$((6*7))");
  t->sendKey("Enter");
  ASSERT_TRUE(t->waitFor("inside-42"));
  t->sendText("exit");
  t->sendKey("Enter");
  ASSERT_TRUE(t->waitFor(kTitle)) << t->capture();
  EXPECT_TRUE(help("Use DOS then return to program by typing <Exit> at DOS prompt."));
  EXPECT_EQ(t->cells()[0][0].attr, 0x1F);
  // The menu comes back on the Dos entry that was used, so Quit is one step up.
  t->sendKeys({"Up", "Enter"});
  ASSERT_TRUE(t->waitFor("Press Any Key."));
  t->sendKey("Space");
  expectRestoredAfter(0);
}

TEST_F(ShellEndToEnd, QuitEndsWithStatusZeroAndTheTerminalRestored) {
  t->sendKeys({"Left", "Enter"});
  ASSERT_TRUE(t->waitFor("Thank You For Using This Program.")) << t->capture();
  ASSERT_TRUE(t->waitFor("Press Any Key."));
  t->sendKey("Enter");
  expectRestoredAfter(0);
}

TEST_F(ShellEndToEnd, TermAndHangUpWhileTheMenuIsOpenRestoreTheTerminal) {
  ASSERT_TRUE(t->signal(SIGTERM));
  expectRestoredAfter(128 + SIGTERM);

  // The first program has ended, so the hang-up needs a session of its own. The checks are written
  // out because expectRestoredAfter looks only at the fixture's session.
  TmuxSession second;
  ASSERT_TRUE(second.start()) << second.error();
  ASSERT_TRUE(second.waitFor("View and Edit SL's you have on file."));
  ASSERT_TRUE(second.signal(SIGHUP));
  EXPECT_EQ(second.waitForExit(), 128 + SIGHUP);
  EXPECT_NE(second.sttyAfterExit().find(" icanon"), std::string::npos);
  EXPECT_TRUE(second.waitFor(TmuxSession::kEndedMarker));
  EXPECT_EQ(second.display("#{alternate_on}"), "0");
  EXPECT_EQ(second.display("#{cursor_flag}"), "1");
}

// A directory in place of TORVIK.cfg can be neither read nor replaced, even by root.
class ShellErrorsEndToEnd : public ::testing::Test {
 protected:
  static constexpr const char* kBox = "<R> = Retry    <Esc> = Main Menu";
  static constexpr const char* kFileOpenHelp = " View and Edit SL's you have on file.";
  static constexpr const char* kDataPathHelp =
      " Set the default data path where the SL files will be stored.";
  std::string cfgPath() const { return t.programDirectory() + "TORVIK.cfg"; }
  // remove() does not fail when the file is not there yet, so this works before the first start as
  // well as on a running program.
  void breakConfiguration() {
    std::filesystem::remove(cfgPath());
    std::filesystem::create_directory(cfgPath());
  }
  // remove() also deletes an empty directory, which is what breakConfiguration leaves. The
  // caller's path must end in a slash, as it is written just as given.
  void mendConfiguration(const std::string& dataPath) {
    std::filesystem::remove(cfgPath());
    writeBytes(cfgPath(), "1\r\n\"" + dataPath + "\"\r\n");
  }
  // The program stays in the error box: it neither left it nor drew the title screen.
  void expectStillInTheErrorBox() {
    // A fixed pause, because the box was already on the screen before the key was sent: a wait for
    // its text could succeed at once on the old picture.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string screen = t.capture();
    EXPECT_NE(screen.find("Path or file access error"), std::string::npos) << screen;
    EXPECT_NE(screen.find(kBox), std::string::npos) << screen;
    EXPECT_EQ(screen.find(kTitle), std::string::npos) << screen;
  }
  // Not started by the fixture, unlike the session of ShellEndToEnd, so that a test can break the
  // configuration before the program first reads it.
  TmuxSession t;
};

TEST_F(ShellErrorsEndToEnd, AStartUpErrorMendedWhileTheBoxShowsCarriesOnWithRetry) {
  const std::string kits = t.root() + "Kits/";
  std::filesystem::create_directories(kits);
  breakConfiguration();
  ASSERT_TRUE(t.start()) << t.error();
  ASSERT_TRUE(t.waitFor(kBox)) << t.capture();
  t.sendKey("r");  // the cause persists: the box comes back
  expectStillInTheErrorBox();

  mendConfiguration(kits);
  t.sendKey("r");
  ASSERT_TRUE(t.waitFor(" Data Path> " + kits)) << t.capture();
  EXPECT_TRUE(t.waitFor(kFileOpenHelp)) << t.capture();
  EXPECT_TRUE(t.waitFor(kTitle));
  // The file is as the test mended it, so Retry read it and did not put the default data path in
  // its place.
  EXPECT_EQ(readBytes(cfgPath()), "1\r\n\"" + kits + "\"\r\n");
}

// Main Menu starts again; when the same step fails again the program ends rather than
// keep the user in the box.
TEST_F(ShellErrorsEndToEnd, AStartUpErrorThatStaysAfterMainMenuEndsTheProgram) {
  breakConfiguration();
  ASSERT_TRUE(t.start()) << t.error();
  ASSERT_TRUE(t.waitFor(kBox)) << t.capture();
  t.sendKey("Escape");
  EXPECT_EQ(t.waitForExit(), 1);
  EXPECT_TRUE(t.waitFor("torvik: Path or file access error: " + cfgPath())) << t.capture();
  EXPECT_NE(t.sttyAfterExit().find(" icanon"), std::string::npos);
  EXPECT_EQ(t.display("#{alternate_on}"), "0");
}

TEST_F(ShellErrorsEndToEnd, RetryAfterMendingCarriesOnAndMainMenuRestartsAtFileOpen) {
  ASSERT_TRUE(t.start()) << t.error();
  ASSERT_TRUE(t.waitFor(kFileOpenHelp)) << t.capture();
  const std::string data = t.dataDirectory();
  auto openDialogue = [&](bool fromFileOpen) {
    if (fromFileOpen) {
      t.sendKey("Escape");
      ASSERT_TRUE(t.waitFor(" SL file utilities."));
      t.sendKey("u");
    }
    ASSERT_TRUE(t.waitFor(kDataPathHelp));
    t.sendKey("p");
    ASSERT_TRUE(t.waitFor("What Is Your Default Data Path?")) << t.capture();
  };

  // Retry: the failed write runs again and the dialogue ends as if nothing had happened.
  openDialogue(true);
  // Broken only once the dialogue is open, so that the write on Enter fails and not the reading at
  // start-up. The field is left alone, so Enter confirms the present path.
  breakConfiguration();
  t.sendKey("Enter");
  ASSERT_TRUE(t.waitFor(kBox)) << t.capture();
  EXPECT_TRUE(t.waitFor("Path or file access error")) << t.capture();
  // The directory is only removed, with no file put in its place. The TORVIK.cfg checked below can
  // therefore come only from the repeated write.
  std::filesystem::remove(cfgPath());
  t.sendKey("r");
  ASSERT_TRUE(t.waitFor(kTitle)) << t.capture();
  EXPECT_TRUE(t.waitFor(kDataPathHelp)) << t.capture();  // back on the entry just used
  EXPECT_EQ(readBytes(cfgPath()), "1\r\n\"" + data + "\"\r\n");

  // Main Menu: the dialogue is abandoned, the start-up files are read again (here they
  // fail once more until mended) and the menu opens on File > Open.
  const std::string kits = t.root() + "Kits/";
  std::filesystem::create_directories(kits);
  openDialogue(false);
  breakConfiguration();
  t.sendKey("Enter");
  ASSERT_TRUE(t.waitFor(kBox)) << t.capture();
  t.sendKey("Escape");
  expectStillInTheErrorBox();
  // A path other than the one in use, so its appearance on the status line proves that the file
  // was read again.
  mendConfiguration(kits);
  t.sendKey("r");
  ASSERT_TRUE(t.waitFor(" Data Path> " + kits)) << t.capture();
  EXPECT_TRUE(t.waitFor(kFileOpenHelp)) << t.capture();

  t.sendKeys({"Left", "Enter"});
  ASSERT_TRUE(t.waitFor("Press Any Key."));
  t.sendKey("Space");
  EXPECT_EQ(t.waitForExit(), 0);
}

TEST(ShellTerminal, RedirectedStreamsStillRunOnTheTerminal) {
  TmuxSession::Options o;
  // With all three streams on /dev/null, the keys and the screen can pass only through the
  // terminal that the program opens for itself.
  o.command = "\"$TORVIK\" </dev/null >/dev/null 2>/dev/null";
  TmuxSession t(o);
  ASSERT_TRUE(t.start()) << t.error();
  ASSERT_TRUE(t.waitFor("View and Edit SL's you have on file.")) << t.capture();
  t.sendKeys({"Left", "Enter"});
  ASSERT_TRUE(t.waitFor("Press Any Key."));
  t.sendKey("Space");
  EXPECT_EQ(t.waitForExit(), 0);
}

TEST(ShellTerminal, NoControllingTerminalIsOneLineOnStandardErrorAndStatusOne) {
  TempDir dir;
  // A copy in an empty directory, so that any file the program makes beside itself can be noticed.
  std::filesystem::copy_file(TORVIK_BINARY, dir.file("torvik"));
  std::filesystem::permissions(dir.file("torvik"), std::filesystem::perms::owner_all);
  int status = 0;
  // setsid starts a session without a controlling terminal, and -w makes it wait and pass on the
  // program's status. timeout ends a hanging run after 20 seconds, with a status other than 1. The
  // program's own output goes to files, so only the echoed status is returned.
  const std::string out = runCommand(
      "cd " + shellQuote(dir.path()) + " && timeout 20 setsid -w ./torvik </dev/null >out 2>err; "
      "echo $?", &status);
  EXPECT_EQ(out, "1\n");
  const std::string err = dir.read("err");
  EXPECT_FALSE(err.empty());
  // The first newline must be the last byte, which means exactly one line. Empty text would pass
  // as well, since npos equals 0 - 1 in unsigned arithmetic, so the check above is needed.
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
  EXPECT_EQ(dir.read("out"), "");
  // No configuration file means that the program gave up before its first-run set-up.
  EXPECT_FALSE(dir.exists("TORVIK.cfg"));
}

}  // namespace
}  // namespace torvik::testing
