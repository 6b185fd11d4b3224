/*
 * Checks the settings text (a printer number and a quoted data path) as plain strings, then the
 * startup that reads or creates it, then the dialogue in which a user changes the path. The
 * fixtures run the real code on a scripted console and a test platform, so keys have to be pushed
 * before the call that consumes them. A call that waits after the last key throws
 * platform::ScriptExhausted, which several tests use to look at the screen in mid-dialogue.
 * Results are read from the global shared state and from the bytes of TORVIK.cfg.
 */
#include "shell/configuration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "console/console.h"
#include "console/field_editor.h"
#include "console/prompt_box.h"
#include "printing/printer_table.h"
#include "shell/run_time_errors.h"
#include "tests/shell/shell_fixture.h"

namespace torvik::shell {
namespace {

namespace keys = platform::keys;
using console::shared;

// The quotes let a path hold a comma: /a, b/ is written as it stands, where an unquoted path would
// be cut at the comma when read back.
TEST(ConfigurationFile, IsWrittenAsTwoCrLfLinesWithTheQuotedPath) {
  EXPECT_EQ(EncodeConfiguration({1, "/home/kits/"}), "1\r\n\"/home/kits/\"\r\n");
  EXPECT_EQ(EncodeConfiguration({-3, "/a, b/"}), "-3\r\n\"/a, b/\"\r\n");
}

// Each line is judged alone: "abc" costs only the printer number and /x/ is still taken. A comma
// ends the number, so "  4 ,junk" gives 4, but "4x" is refused whole and gives 1. 99999 is past
// the 16-bit limit of 32767. In a quoted path only the last quote closes, so /it"s/ keeps its
// inner one.
TEST(ConfigurationFile, ReadingFallsBackPerSetting) {
  const struct {
    const char* name;
    std::string bytes;
    int printer;
    std::string path;
  } cases[] = {
      {"as written", "2\r\n\"/a/b/\"\r\n", 2, "/a/b/"},
      {"empty file", "", 1, "/default/"},
      {"missing line 2", "3\r\n", 3, "/default/"},
      {"no line end at all", "7", 7, "/default/"},
      {"first line not a number", "abc\r\n\"/x/\"\r\n", 1, "/x/"},
      {"number followed by text", "4x\r\n\"/x/\"\r\n", 1, "/x/"},
      {"empty first line", "\r\n\"/x/\"\r\n", 1, "/x/"},
      {"number up to a comma", "  4 ,junk\r\n\"/x/\"\r\n", 4, "/x/"},
      {"too big for 16 bits", "99999\r\n\"/x/\"\r\n", 1, "/x/"},
      {"negative", "-2\r\n\"/x/\"\r\n", -2, "/x/"},
      {"unquoted path with comma", "2\r\n  /a/b,c/\r\n", 2, "/a/b/"},
      {"quoted path with comma", "2\r\n\"/a,b/\"\r\n", 2, "/a,b/"},
      {"path without final slash", "2\r\n\"/kits\"\r\n", 2, "/kits/"},
      {"quote inside the path", "2\r\n\"/it\"s/\"\r\n", 2, "/it\"s/"},
      {"no closing quote", "2\r\n\"/open/\r\n", 2, "/open/"},
      {"empty quoted path", "2\r\n\"\"\r\n", 2, "/default/"},
      {"line feeds only", "5\n\"/q/\"\n", 5, "/q/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The decoder changes this object in place, so a path it cannot read shows as the preset
    // /default/. A new object for each case keeps one result from passing as the next one's
    // fallback.
    Configuration config{1, "/default/"};
    DecodeConfiguration(c.bytes, config);
    EXPECT_EQ(config.defaultPrinter, c.printer);
    EXPECT_EQ(config.dataPath, c.path);
  }
}

// Inner quotes must not end the path early on the way back. The printer is 9 because the preset is
// 1: a decoder that left the object alone would fail here.
TEST(ConfigurationFile, PathsSurviveAWriteAndARead) {
  for (std::string path : {"/", "/a, b/", "/with \"quotes\"/", "/x/y z/"}) {
    Configuration back{1, "/default/"};
    DecodeConfiguration(EncodeConfiguration({9, path}), back);
    EXPECT_EQ(back.dataPath, path);
    EXPECT_EQ(back.defaultPrinter, 9);
  }
}

// Relative entries are resolved against the second argument, so ../other/ from /home/u/ gives
// /home/other/. Surplus .. steps stop at the root, and doubled slashes and single dots drop out.
TEST(ConfigurationFile, TypedDirectoriesBecomeAbsolute) {
  const struct {
    const char* typed;
    const char* expected;
  } cases[] = {
      {"/kits/", "/kits/"},      {"kits/", "/home/u/kits/"}, {"./kits/", "/home/u/kits/"},
      {"../other/", "/home/other/"}, {"/", "/"},             {"/a//b/./c/../", "/a/b/"},
      {"../../../../", "/"},     {"Mixed Case/", "/home/u/Mixed Case/"},
  };
  for (const auto& c : cases) EXPECT_EQ(AbsoluteDirectory(c.typed, "/home/u/"), c.expected) << c.typed;
}

class StartupFiles : public testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The table is global and outlives a test, so it is emptied to let each startup begin without
    // printers from an earlier one.
    printing::printerTable.clear();
  }
  std::string cfg() const { return testing::readBytes(programDir() + "TORVIK.cfg"); }
};

TEST_F(StartupFiles, FirstRunWritesBothFilesBesideTheProgram) {
  PrepareStartupFiles();
  EXPECT_EQ(shared.programDirectory, programDir());
  EXPECT_EQ(shared.dataPath, dataDir());
  EXPECT_EQ(shared.defaultPrinter, 1);
  EXPECT_EQ(cfg(), "1\r\n\"" + dataDir() + "\"\r\n");
  EXPECT_EQ(testing::readBytes(programDir() + "TORVIK.prn").size(), 300u);
  EXPECT_EQ(printing::activePrinter.name, "Line/Dot Matrix Printer");
  EXPECT_EQ(console::PromptLayout.topRow, 7);
  EXPECT_EQ(console::DefaultPromptLayout.bottomRow, 13);
}

// The first-run path comes from the current directory and ends in a slash; the root already has
// its slash and must not become "//".
TEST_F(StartupFiles, RootAsCurrentDirectoryGivesASingleSlash) {
  placed.current = "/";
  PrepareStartupFiles();
  EXPECT_EQ(cfg(), "1\r\n\"/\"\r\n");
}

// The printer number from the kept file has to work with a table that is created in the same
// startup: 2 selects the laser entry, not the first-run default.
TEST_F(StartupFiles, ConfigurationKeptWhenOnlyThePrinterTableIsMissing) {
  testing::writeBytes(programDir() + "TORVIK.cfg", "2\r\n\"/srv/kits/\"\r\n");
  PrepareStartupFiles();
  EXPECT_EQ(shared.defaultPrinter, 2);
  EXPECT_EQ(shared.dataPath, "/srv/kits/");
  EXPECT_EQ(printing::activePrinter.name, "Laser/Deskjet Printer");
  EXPECT_EQ(cfg(), "2\r\n\"/srv/kits/\"\r\n");  // read, not rewritten
}

// With no line feed in these bytes there is no second line, so both settings fall back, the path
// to the one a first run would use.
TEST_F(StartupFiles, DamagedConfigurationFallsBackWithoutACrash) {
  testing::writeBytes(programDir() + "TORVIK.cfg", "\xFF\xFE garbage\r");
  PrepareStartupFiles();
  EXPECT_EQ(shared.defaultPrinter, 1);
  EXPECT_EQ(shared.dataPath, dataDir());
}

// A relative XDG_CONFIG_HOME counts as unset. The last two cases therefore share a directory, and
// the third starts with the files that the second left there.
TEST_F(StartupFiles, UnwritableProgramDirectoryMovesTheFilesToTheConfigHome) {
  const struct {
    const char* name;
    std::string xdg;
    std::string expected;
  } cases[] = {
      {"XDG_CONFIG_HOME set", dir.path() + "xdg", dir.path() + "xdg/torvik/"},
      {"XDG_CONFIG_HOME unset", "", dir.path() + "home/.config/torvik/"},
      {"XDG_CONFIG_HOME relative", "relative/xdg", dir.path() + "home/.config/torvik/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The parent directory does not exist, so nothing can be created beside the program.
    placed.program = dir.path() + "no-such-directory/torvik";
    placed.variables["XDG_CONFIG_HOME"] = c.xdg;
    PrepareStartupFiles();
    EXPECT_EQ(shared.programDirectory, c.expected);
    EXPECT_EQ(testing::readBytes(c.expected + "TORVIK.cfg"), "1\r\n\"" + dataDir() + "\"\r\n");
    EXPECT_TRUE(std::filesystem::exists(c.expected + "TORVIK.prn"));
  }
}

TEST_F(StartupFiles, AFailedWriteShowsTheErrorAndRetryCarriesOn) {
  console::SetRunTimeErrorHandler(HandleRunTimeError);
  placed.failNext("replaceFile", 1, 70, 5);
  con.push(keys::ch('x')).push(keys::ch('r'));  // x is not an answer
  PrepareStartupFiles();
  EXPECT_EQ(cfg(), "1\r\n\"" + dataDir() + "\"\r\n");
  EXPECT_EQ(placed.calls("replaceFile"), 3);  // the refused write, its retry, the table

  // While the box waits it shows the error's text.
  std::filesystem::remove(programDir() + "TORVIK.cfg");
  placed.failNext("replaceFile", 1, 70, 5);
  // No key is queued this time, so the wait in the error box throws and leaves the box on the
  // screen for the checks below.
  EXPECT_THROW(PrepareStartupFiles(), platform::ScriptExhausted);
  const std::string screen = con.toString();
  EXPECT_NE(screen.find("Permission denied"), std::string::npos) << screen;
  EXPECT_NE(screen.find("<R> = Retry    <Esc> = Main Menu"), std::string::npos);
}

TEST_F(StartupFiles, EscAtTheErrorClosesFilesAndRestarts) {
  console::SetRunTimeErrorHandler(HandleRunTimeError);
  platform::FileHandle handle;
  testing::writeBytes(dataDir() + "OPEN.KTL", std::string(512, ' '));
  // This must stop the test on failure: with no open file, the refused read at the end would prove
  // nothing.
  ASSERT_EQ(placed.open(dataDir() + "OPEN.KTL", platform::OpenMode::Read, handle), 0);
  placed.failNext("replaceFile", 1, 61, 29);
  con.push(keys::Esc);
  EXPECT_THROW(PrepareStartupFiles(), console::RestartProgram);
  std::size_t got = 0;
  char byte;
  EXPECT_NE(placed.readAt(handle, 0, &byte, 1, got), 0);  // closed by the handler
}

// Startup is not run here, so the shared settings are filled in by hand and no TORVIK.cfg exists
// until the dialogue writes one. Printer 3 differs from the default 1, which shows that saving a
// path carries the current printer along.
class DataPathDialogue : public testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    shared.programDirectory = programDir();
    shared.dataPath = dataDir();
    shared.defaultPrinter = 3;
    std::filesystem::create_directories(dir.path() + "Kits Here");
  }
  // Erases the field's current content, then types text.
  void retype(const std::string& text) {
    // The count only has to exceed the length of the path in the field; further Backspaces in an
    // empty field do nothing.
    for (std::size_t i = 0; i < 200; ++i) con.push(keys::Backspace);
    con.push(keys::text(text));
  }
  std::string cfg() const { return testing::readBytes(programDir() + "TORVIK.cfg"); }
};

TEST_F(DataPathDialogue, ShowsTheQuestionTheFieldAndTheLegend) {
  EXPECT_THROW(EditDefaultDataPath(), platform::ScriptExhausted);
  EXPECT_NE(con.row(9).find("What Is Your Default Data Path?"), std::string::npos);
  EXPECT_EQ(con.text(11, 17, 22), "Path> ");
  // Column bounds are inclusive: a path of 30 characters starting at column 23 ends at column 52,
  // which is 22 + 30.
  EXPECT_EQ(con.text(11, 23, 22 + static_cast<int>(dataDir().size())), dataDir());
  EXPECT_NE(con.row(18).find("<◄─┘> = Done   <Esc> = Main Menu"), std::string::npos);
}

// The entry is typed without a final slash; the stored and the written path both gain one.
TEST_F(DataPathDialogue, AcceptsAnExistingDirectoryKeepingItsCase) {
  retype(dir.path() + "Kits Here");
  con.push(keys::Enter);
  EditDefaultDataPath();
  EXPECT_EQ(shared.dataPath, dir.path() + "Kits Here/");
  EXPECT_EQ(cfg(), "3\r\n\"" + dir.path() + "Kits Here/\"\r\n");
}

TEST_F(DataPathDialogue, TypingExtendsThePathWhateverAnEarlierFieldLeftInTheReplaceMark) {
  std::filesystem::create_directories(dataDir() + "Sub");
  placed.current = dir.path();  // a retyped "Sub" would name a directory that is not there
  // If the dialogue obeyed this leftover mark, the first letter would wipe the field instead of
  // adding to the data directory shown in it.
  console::FirstKeyReplaces = 1;
  con.push(keys::text("Sub")).push(keys::Enter);
  EditDefaultDataPath();
  EXPECT_EQ(shared.dataPath, dataDir() + "Sub/");
}

// The current directory is the data directory, so "." leads back to it and "../Kits Here" to its
// neighbour. An empty entry is not a cancel: it becomes the root.
TEST_F(DataPathDialogue, RelativeAndEmptyEntries) {
  const struct {
    std::string typed, expected;
  } cases[] = {{"../Kits Here", dir.path() + "Kits Here/"}, {".", dataDir()}, {"", "/"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // The field opens with this value and the case before has replaced it, so it is set back each
    // time.
    shared.dataPath = dataDir();
    retype(c.typed);
    con.push(keys::Enter);
    EditDefaultDataPath();
    EXPECT_EQ(shared.dataPath, c.expected);
  }
}

TEST_F(DataPathDialogue, RefusesAMissingDirectoryThenEscKeepsTheOldPath) {
  retype(dir.path() + "missing");
  con.push(keys::Enter);
  EXPECT_THROW(EditDefaultDataPath(), platform::ScriptExhausted);
  EXPECT_NE(con.toString().find("Bad Path Name.  Rewrite it."), std::string::npos);
  EXPECT_NE(con.toString().find("Press Any Key"), std::string::npos);

  // The first call was left by an exception while its message was up, so keys and screen are reset
  // before the dialogue runs again from its start.
  con.script.clear();
  console::ClearScreen();
  retype(dir.path() + "missing");
  con.push(keys::Enter).push(keys::F1);  // any key closes the message
  con.push(keys::Esc);
  EditDefaultDataPath();
  EXPECT_EQ(shared.dataPath, dataDir());
  EXPECT_EQ(cfg(), "3\r\n\"" + dataDir() + "\"\r\n");  // written again after Esc
}

TEST_F(DataPathDialogue, RefusedEntryStaysInTheFieldWithItsSlash) {
  retype(dir.path() + "missing");
  // Space only closes the message; the dialogue then waits in the field again, where the script
  // ends and the entry can be read.
  con.push(keys::Enter).push(keys::Space);
  EXPECT_THROW(EditDefaultDataPath(), platform::ScriptExhausted);
  const std::string want = dir.path() + "missing/";
  // The comparison needs the whole entry visible in the field. A long temporary directory stops
  // the test here rather than showing up as a wrong text.
  ASSERT_LE(want.size(), 40u);
  EXPECT_EQ(con.text(11, 23, 22 + static_cast<int>(want.size())), want);
}

// The number of files inside must not matter to the check. The path is typed with its slash here,
// and no second one is added.
TEST_F(DataPathDialogue, ADirectoryOfAnyNumberOfFilesIsAccepted) {
  const std::string many = dir.path() + "many/";
  std::filesystem::create_directories(many);
  for (int i = 0; i < 450; ++i) testing::writeBytes(many + "F" + std::to_string(i) + ".KTL", "");
  retype(many);
  con.push(keys::Enter);
  EditDefaultDataPath();
  EXPECT_EQ(shared.dataPath, many);
}

}  // namespace
}  // namespace torvik::shell
