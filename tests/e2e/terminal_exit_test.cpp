// The real program on a pseudo-terminal of the test's own: the bytes it sends on every
// way out, and what it does on a terminal it cannot draw on.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/terminal_pty.h"
#include "tests/platform/terminal_vterm.h"
#include "tests/support/test_env.h"

namespace torvik::platform {
namespace {

namespace fs = std::filesystem;
using Environment = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kFileOpenHelp = "View and Edit SL's you have on file.";
constexpr const char* kLeft = "\x1B[D";

std::u32string widened(const std::string& ascii) { return std::u32string(ascii.begin(), ascii.end()); }

class ProgramOnPty {
 public:
  explicit ProgramOnPty(const Environment& extra = {}) {
    fs::create_directories(dir.file("prog"));
    fs::create_directories(dir.file("data"));
    fs::create_directories(dir.file("home"));
    fs::copy_file(TORVIK_BINARY, dir.file("prog/torvik"));
    fs::permissions(dir.file("prog/torvik"), fs::perms::owner_all);
    Environment env = {{"HOME", dir.file("home")},
                       {"XDG_CONFIG_HOME", dir.file("home/.config")},
                       {"PATH", "/usr/bin:/bin"},
                       {"TERM", "xterm-256color"},
                       {"SHELL", "/bin/sh"},
                       {"PS1", "dos$ "},
                       {"LANG", "C.UTF-8"}};
    for (const auto& e : extra) {
      bool replaced = false;
      for (auto& have : env)
        if (have.first == e.first) have.second = e.second, replaced = true;
      if (!replaced) env.push_back(e);
    }
    std::vector<std::string> strings;
    for (const auto& [name, value] : env) strings.push_back(name + "=" + value);
    const std::string program = dir.file("prog/torvik");
    const std::string data = dir.file("data");
    const std::string out = dir.file("out"), err = dir.file("err");
    pid = ::fork();
    if (pid != 0) return;
    ::setsid();
    // Opening the slave as a session leader makes it the controlling terminal.
    const int tty = ::open(pty.slave().c_str(), O_RDWR);
    if (tty < 0 || ::chdir(data.c_str()) != 0) ::_exit(120);
    ::ioctl(tty, TIOCSCTTY, 0);
    ::dup2(tty, 0);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(o, 1);
    ::dup2(e, 2);
    std::vector<char*> envp;
    for (auto& s : strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    ::execve(program.c_str(), argv, envp.data());
    ::_exit(121);
  }
  ~ProgramOnPty() {
    if (pid > 0 && !ended) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }

  // Reads and shows what the program sends until the screen holds the text.
  bool waitForText(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (shows(text)) return true;
      take(50);
    }
    return shows(text);
  }
  bool shows(const std::string& text) const {
    std::u32string all;
    for (int r = 0; r < 25; ++r) all += screen.row(r, 80) + U'\n';
    return all.find(widened(text)) != std::u32string::npos;
  }
  void type(const std::string& bytes) { pty.type(bytes); }
  void take(int ms) {
    const std::string bytes = pty.readFor(ms);
    sent += bytes;
    screen.feed(bytes);
  }
  // The exit status as the shell reports it (128 + signal when killed), -1 on time-out.
  int waitForExit() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      take(20);
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        ended = true;
        take(20);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
    }
    return -1;
  }
  // The bytes up to and including the first leave that follows `from`.
  std::string throughLeave(std::size_t from = 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::size_t at;
    while ((at = sent.find("\x1B[?1049l", from)) == npos && std::chrono::steady_clock::now() < deadline)
      take(50);
    return at == npos ? sent : sent.substr(0, at + 8);
  }

  testing::TempDir dir;
  Pty pty;
  testing::Emulator screen{25, 80};
  std::string sent;
  pid_t pid = -1;
  bool ended = false;
};

// From the menu on File > Open, or (moveToQuit = Up) on Quit > Dos.
void quitQuit(ProgramOnPty& p, const char* moveToQuit = kLeft) {
  p.type(moveToQuit);
  ASSERT_TRUE(p.waitForText("Exit to DOS, quit program."));
  p.type("\r");
  ASSERT_TRUE(p.waitForText("Press Any Key."));
  p.type("\r");
}

TEST(TerminalExit, QuitQuitLeavesACleanScreenAndTheUsersOwnSettings) {
  ProgramOnPty p;
  ASSERT_TRUE(p.waitForText(kFileOpenHelp));
  quitQuit(p);
  EXPECT_EQ(p.waitForExit(), 0);
  expectLeft(p.sent, "Quit > Quit");
}

TEST(TerminalExit, SignalsThatEndTheProgramLeaveTheSame) {
  for (int sig : {SIGTERM, SIGHUP}) {
    ProgramOnPty p;
    ASSERT_TRUE(p.waitForText(kFileOpenHelp));
    ::kill(p.pid, sig);
    EXPECT_EQ(p.waitForExit(), 128 + sig) << strsignal(sig);
    expectLeft(p.sent, strsignal(sig));
  }
}

// Quit > Dos hands the terminal to the shell exactly as an exit would, and takes it
// back with every mode on again.
TEST(TerminalExit, QuitDosHandsTheTerminalBackAndTakesItAgain) {
  ProgramOnPty p;
  ASSERT_TRUE(p.waitForText(kFileOpenHelp));
  p.type(kLeft);
  ASSERT_TRUE(p.waitForText("Exit to DOS, quit program."));
  p.type("d");
  const std::string toTheShell = p.throughLeave();
  expectLeft(toTheShell, "Quit > Dos");
  ASSERT_TRUE(p.waitForText("dos$ "));
  p.type("exit\r");
  ASSERT_TRUE(p.waitForText("Use DOS then return to program by typing <Exit> at DOS prompt."));
  const std::string back = p.sent.substr(toTheShell.size());
  for (const char* mode : {"\x1B[?1049h", "\x1B=", "\x1B[?1000h", "\x1B[>4;2m", "\x1B[4 q"})
    EXPECT_NE(back.find(mode), npos) << mode;
  quitQuit(p, "\x1B[A");
  EXPECT_EQ(p.waitForExit(), 0);
  expectLeft(p.sent, "Quit > Quit after Dos");
}

// Started by a terminal directly (its own session), a stop request cannot stop the
// program: the terminal is handed back all the same, and then taken again.
TEST(TerminalExit, StopRequestHandsTheTerminalBack) {
  ProgramOnPty p;
  ASSERT_TRUE(p.waitForText(kFileOpenHelp));
  const std::size_t before = p.sent.size();
  ::kill(p.pid, SIGTSTP);
  const std::string stopped = p.throughLeave(before);
  expectLeft(stopped, "SIGTSTP");
  p.type("\x1B[B");  // Down: the program answers again
  ASSERT_TRUE(p.waitForText("Start a new SL file."));
  quitQuit(p);
  EXPECT_EQ(p.waitForExit(), 0);
}

// A terminal that cannot address the cursor gets one line on standard error and
// nothing at all on the terminal; a TERM without a terminfo entry runs as an xterm.
TEST(TerminalExit, ATerminalWithoutCursorAddressingIsRefusedBeforeItIsTouched) {
  testing::TempDir info;
  info.write("nocup.src", "torvik-nocup|a printing terminal,\n\tam, cols#80, bel=^G, cr=\\r,\n");
  const std::string tic = "tic -o " + info.path() + " " + info.file("nocup.src") + " 2>&1";
  ASSERT_EQ(std::system(tic.c_str()), 0);
  for (const char* term : {"dumb", "torvik-nocup"}) {
    ProgramOnPty p(Environment{{"TERM", term}, {"TERMINFO", info.path()}});
    EXPECT_EQ(p.waitForExit(), 1) << term;
    EXPECT_EQ(p.sent, "") << term;
    EXPECT_EQ(p.dir.read("err"), std::string("torvik: this terminal (TERM=") + term +
                                     ") cannot address the cursor; use a terminal such as "
                                     "xterm, tmux or the Linux console\n");
    EXPECT_FALSE(p.dir.exists("prog/TORVIK.cfg")) << term;
  }
  ProgramOnPty unknown(Environment{{"TERM", "no-such-terminal-type"}});
  EXPECT_TRUE(unknown.waitForText(kFileOpenHelp));
}

}  // namespace
}  // namespace torvik::platform
