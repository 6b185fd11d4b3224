// The command line in a session without a terminal: --help, --version, wrong arguments;
// and torvik --data DIR in tmux, on DIR, with TORVIK.cfg unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "cli/command_line.h"
#include "tests/e2e/command_line_run.h"

namespace torvik::testing {
namespace {

// Runs the program and checks its answers to help, faulty arguments and a given data directory.
// The first three tests start a copy of the binary through torvik(), which hands back the exit
// status and the two output streams apart: 2 stands for wrong arguments or a missing directory, 1
// for no terminal. The last test needs a screen, so it drives the program in tmux and waits for
// the screen to answer one key before it sends the next.
class CommandLineBasics : public CommandLineTest {};

TEST_F(CommandLineBasics, HelpAndVersionGoToStandardOutput) {
  const TorvikRun help = torvik({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, cli::HelpText());
  EXPECT_EQ(help.err, "");
  // -h wins over the command before it: the general text comes, though search was given nothing to
  // look for.
  EXPECT_EQ(torvik({"search", "-h"}).out, cli::HelpText());

  const TorvikRun version = torvik({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(std::regex_match(version.out, std::regex("torvik [0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << version.out;
  EXPECT_EQ(version.err, "");
}

TEST_F(CommandLineBasics, WrongArgumentsGiveTheUsageOnStandardErrorAndStatusTwo) {
  for (const auto& [args, reason] :
       {std::pair<std::vector<std::string>, std::string>{{"--bogus"}, "unknown option '--bogus'"},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"export"}, "export: no NAME given"},
        {{"search", "--to", "x", "text"}, "search takes no --to"},
        {{"\x1B[2J"}, "unknown command '?[2J'"}}) {
    // The last case holds an escape byte that would clear a terminal if echoed, so the message
    // must show "?" in its place.
    const TorvikRun run = torvik(args);
    EXPECT_EQ(run.status, 2) << reason;
    EXPECT_EQ(run.out, "") << reason;
    EXPECT_EQ(run.err, "torvik: " + reason + "\n\n" + cli::UsageText());
  }
}

TEST_F(CommandLineBasics, TheFullScreenProgramNeedsATerminalAndADataPathThatIsThere) {
  const TorvikRun missing = torvik({"--data", dir.file("nowhere")});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "torvik: " + dir.file("nowhere") + ": no such directory\n");

  // Without a controlling terminal the full-screen program says so and ends.
  const TorvikRun noTerminal = torvik({"--data", data});
  EXPECT_EQ(noTerminal.status, 1);
  EXPECT_NE(noTerminal.err.find("torvik: no terminal"), std::string::npos) << noTerminal.err;
  // Neither refused run may leave a TORVIK.cfg behind; SetUp puts only the binary in prog/.
  EXPECT_FALSE(std::filesystem::exists(dir.file("prog/TORVIK.cfg")));
}

TEST(CommandLineFullScreen, DataStartsOnThatDirectoryAndLeavesTorvikCfgAsItWas) {
  TmuxSession::Options options;
  options.command = "\"$TORVIK\" --data ../other";
  // The session is made first because it gives the paths, and started only once the files lie
  // there.
  TmuxSession t(options);
  std::filesystem::create_directories(t.file("other"));
  writeBytes(t.file("other/OTHER.KTL"), kitBytes({"Other Kit", "", "", "", "", ""}, {}));
  // The file names another directory than the option does, so the path on the screen tells which
  // of the two was used.
  const std::string cfg = "1\r\n\"" + t.dataDirectory() + "\"\r\n";
  writeBytes(t.programDirectory() + "TORVIK.cfg", cfg);
  ASSERT_TRUE(t.start()) << t.error();

  ASSERT_TRUE(t.waitFor(" Data Path> " + t.root() + "other/")) << t.capture();
  t.sendKey("Enter");  // File > Open
  ASSERT_TRUE(t.waitFor("OTHER.KTL")) << t.capture();
  t.sendKey("Escape");
  ASSERT_TRUE(t.waitFor("View and Edit SL's you have on file.")) << t.capture();
  t.sendKey("Left");
  ASSERT_TRUE(t.waitFor("Exit to DOS, quit program.")) << t.capture();
  t.sendKey("Enter");
  ASSERT_TRUE(t.waitFor("Press Any Key.")) << t.capture();
  t.sendKey("Enter");
  EXPECT_EQ(t.waitForExit(), 0);
  // Compared after the exit, so a write on the way out would show too.
  EXPECT_EQ(readBytes(t.programDirectory() + "TORVIK.cfg"), cfg);
}

}  // namespace
}  // namespace torvik::testing
