#include "shell/program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/field_editor.h"
#include "console/run_time_error.h"
#include "platform/command_interpreter.h"
#include "shell/menu_bar.h"
#include "shell/title_screen.h"
#include "tests/shell/shell_fixture.h"

namespace torvik::shell {
namespace {

namespace keys = platform::keys;

class FakeInterpreter : public platform::CommandInterpreter {
 public:
  explicit FakeInterpreter(platform::HeadlessConsole& c) : con(c) {}
  int runInteractive(const std::string& greetingLine) override {
    greeting = greetingLine;
    startedDuringRun.push_back(con.started);
    screenDuringRun = con.row(1);
    int code = codes.empty() ? 0 : codes.front();
    if (!codes.empty()) codes.erase(codes.begin());
    return code;
  }
  platform::HeadlessConsole& con;
  std::vector<int> codes;
  std::vector<bool> startedDuringRun;
  std::string screenDuringRun;
  std::string greeting;
};

class Program : public testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    platform::services().commandInterpreter = &interpreter;
  }
  void TearDown() override {
    platform::services().commandInterpreter = nullptr;
    ShellTest::TearDown();
  }
  // From the menu open on File > Open: Quit > Quit and the key for "Press Any Key.".
  static std::vector<platform::InputEvent> quitFromFileOpen() {
    return {keys::Left, keys::Enter, keys::Space};
  }
  void expectFileOpenMenu() {
    EXPECT_NE(con.row(3).find(kTitleLine), std::string::npos);
    EXPECT_NE(con.row(6).find("View and Edit SL's you have on file."), std::string::npos);
    EXPECT_EQ(con.attr(7, 3), 0x4F);
    EXPECT_EQ(con.attr(9, 3), 0x4F);
  }
  FakeInterpreter interpreter{con};
};

TEST_F(Program, FirstRunShowsTheTitleScreenWithTheMenuOnFileOpen) {
  EXPECT_THROW(StartProgram(), platform::ScriptExhausted);
  expectFileOpenMenu();
  EXPECT_EQ(con.row(25).substr(0, 12 + dataDir().size()), " Data Path> " + dataDir());
  EXPECT_EQ(testing::readBytes(programDir() + "TORVIK.cfg"), "1\r\n\"" + dataDir() + "\"\r\n");
  EXPECT_EQ(testing::readBytes(programDir() + "TORVIK.prn").size(), 300u);
}

TEST_F(Program, QuitShowsTheFarewellBoxesAndEndsWithStatusZero) {
  con.push({keys::Left, keys::Enter});
  EXPECT_THROW(StartProgram(), platform::ScriptExhausted);
  EXPECT_NE(con.row(9).find("Thank You For Using This Program."), std::string::npos);
  EXPECT_NE(con.row(11).find(kFarewellLine), std::string::npos);
  EXPECT_NE(con.row(21).find("Press Any Key."), std::string::npos);

  con.script.clear();
  con.push(quitFromFileOpen());
  EXPECT_EQ(StartProgram(), 0);
  EXPECT_EQ(con.toString().find_first_not_of(" \n"), std::string::npos);  // cleared
  EXPECT_EQ(con.attr(1, 1), 0x07);
}

TEST_F(Program, NoConsoleEndsAtOnceWithoutDrawing) {
  con.startResult = false;
  const std::string before = con.toString();
  EXPECT_EQ(StartProgram(), 1);
  EXPECT_EQ(con.toString(), before);
}

TEST_F(Program, EscOnTheBarReopensOnTheQuitMenuWithoutRedrawing) {
  con.push({keys::Esc, keys::ch('x')});
  EXPECT_THROW(StartProgram(), platform::ScriptExhausted);
  // Esc closed File; x beeped on the bar.
  con.script.clear();
  con.push({keys::Esc, keys::Esc});
  EXPECT_THROW(StartProgram(), platform::ScriptExhausted);
  EXPECT_EQ(con.attr(7, 70), 0x4F);        // Quit title
  EXPECT_EQ(con.text(9, 69, 74), " Quit ");  // Quit menu open
  EXPECT_EQ(con.attr(9, 70), 0x4F);        // on Quit
  EXPECT_NE(con.row(3).find(kTitleLine), std::string::npos);

  // Esc twice more leaves the Quit title alone highlighted; Enter opens it; Enter quits.
  con.script.clear();
  con.push({keys::Esc, keys::Esc, keys::Esc, keys::Esc, keys::Enter, keys::Enter, keys::Space});
  EXPECT_EQ(StartProgram(), 0);
}

TEST_F(Program, TestPrintingAndBlankReopenOnFileOpen) {
  for (char letter : {'t', 'b'}) {
    SCOPED_TRACE(letter);
    con.script.clear();
    // Esc at the start prompt: nothing is printed.
    con.push({keys::Right, keys::ch(letter), keys::Esc});
    con.push(quitFromFileOpen());
    EXPECT_EQ(StartProgram(), 0);
  }
}

TEST_F(Program, OtherActionsReopenOnTheEntryJustUsed) {
  // Search > Match does nothing yet; the menu comes back on it, so Enter runs it again
  // and Right then lands on set Up, not on Quit.
  con.push({keys::Esc, keys::alt('s'), keys::Enter});
  con.push({keys::Enter, keys::Right, keys::Right, keys::Enter, keys::Space});
  EXPECT_EQ(StartProgram(), 0);
}

TEST_F(Program, ARunTimeErrorAnsweredWithEscRestartsAtTheConsoleSetUp) {
  testing::writeBytes(programDir() + "TORVIK.cfg", "1\r\n\"" + dataDir() + "\"\r\n");
  testing::writeBytes(programDir() + "TORVIK.prn", std::string(300, ' '));
  // The dialogue's final write fails once; Esc at the error box restarts.
  placed.failNext("replaceFile", 1, 70, 5);
  con.push({keys::Esc, keys::alt('u'), keys::Enter, keys::Esc, keys::Esc});
  con.push(quitFromFileOpen());
  EXPECT_EQ(StartProgram(), 0);
  EXPECT_EQ(placed.calls("replaceFile"), 1);
  EXPECT_EQ(MenuTables.menuTexts[1][1], "Open");
}

// A start-up file that cannot be read: Main Menu starts again, and when the same file
// fails again the program ends with what failed, rather than show the box for ever.
TEST_F(Program, AStartUpStepThatFailsAgainAfterMainMenuEndsTheProgram) {
  for (const char* file : {"TORVIK.cfg", "TORVIK.prn"}) {
    SCOPED_TRACE(file);
    std::filesystem::remove_all(programDir());
    std::filesystem::create_directories(programDir());
    const std::string broken = programDir() + file;
    std::filesystem::create_directory(broken);
    StartupFailureText.clear();
    con.script.clear();
    con.push(keys::Esc);  // Main Menu in the error box
    EXPECT_EQ(StartProgram(), 1);
    EXPECT_EQ(StartupFailureText, "Path or file access error: " + broken);
    EXPECT_FALSE(con.started);
  }
}

TEST_F(Program, AStartUpStepThatFailsOnceCarriesOnAfterMainMenu) {
  testing::writeBytes(programDir() + "TORVIK.cfg", "1\r\n\"" + dataDir() + "\"\r\n");
  placed.failNext("readFile", 1, 75, 5);
  con.push(keys::Esc);
  con.push(quitFromFileOpen());
  EXPECT_EQ(StartProgram(), 0);
  EXPECT_EQ(StartupFailureText, "");
}

TEST_F(Program, MainMenuAfterAnErrorInsideTheItemEditorLeavesNoEditorKeyMappingBehind) {
  struct Restore {
    ~Restore() { fileOperations = DefaultFileOperations(); }
  } restore;
  // File > New stands in for an action that fails while the item editor runs.
  fileOperations.newFile = [](std::int16_t&) {
    console::InEditorGrid = true;
    console::WithRetry([] { return 57; });
  };
  con.push({keys::ch('n')});
  EXPECT_THROW(StartProgram(), platform::ScriptExhausted);
  EXPECT_NE(con.toString().find("Device I/O error"), std::string::npos) << con.toString();

  con.script.clear();
  con.push({keys::ch('n'), keys::Esc});
  con.push(quitFromFileOpen());  // the restart opens the menu on File > Open again
  EXPECT_EQ(StartProgram(), 0);
  EXPECT_FALSE(console::InEditorGrid);
}

TEST_F(Program, DosRunsTheInterpreterOnTheHandedBackTerminal) {
  con.push({keys::Left, keys::ch('d')});
  // Back on Quit > Dos: Up to Quit, Enter, any key.
  con.push({keys::Up, keys::Enter, keys::Space});
  EXPECT_EQ(StartProgram(), 0);
  EXPECT_EQ(interpreter.startedDuringRun, std::vector<bool>{false});
  EXPECT_EQ(interpreter.screenDuringRun.substr(0, 32), "Type <EXIT> to return to TORVIK.");
  EXPECT_EQ(interpreter.greeting, "Type <EXIT> to return to TORVIK.");
}

TEST_F(Program, DosReturnsWithWhiteOnBlueAndAFailedStartIsARunTimeError) {
  interpreter.codes = {53, 0};
  con.push({keys::Left, keys::ch('d'), keys::ch('r')});
  EXPECT_THROW(StartProgram(), platform::ScriptExhausted);
  EXPECT_EQ(interpreter.startedDuringRun, (std::vector<bool>{false, false}));
  EXPECT_TRUE(con.started);
  EXPECT_EQ(console::ScreenColour(), 0x1F);
  EXPECT_EQ(con.attr(1, 1), 0x1F);  // the title screen drawn again
  EXPECT_EQ(con.attr(10, 70), 0x4F);  // menu back on Quit > Dos
}

}  // namespace
}  // namespace torvik::shell
