// The terminal console on a pseudo-terminal: the test holds the master side, reads
// what the console sends and types at it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/headless_console.h"
#include "platform/keyboard_layout.h"
#include "platform/terminal/terminal_console.h"
#include "tests/platform/terminal_event_printer.h"
#include "tests/platform/terminal_pty.h"
#include "tests/platform/terminal_vterm.h"

namespace torvik::platform {
namespace {

class TerminalConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    ASSERT_TRUE(console.openDevice(pty.slave(), reason)) << reason;
  }
  // What start sent.
  std::string startAndAnswer(const std::string& answers = "\x1B[?62;22c") {
    EXPECT_TRUE(console.start());
    std::string sent = pty.readUntil("\x1B[c");
    pty.type(answers);
    return sent;
  }
  // What a start after a stop sent, the terminal answering again.
  std::string startAndAnswerAgain() {
    std::string sent = pty.readUntil("\x1B[c");
    pty.type("\x1B[?62;22c");
    return sent;
  }
  // Takes n events, waiting as the program does. Should fewer come, a late wake-up
  // ends the wait so that the test fails instead of hanging.
  std::vector<InputEvent> take(std::size_t n) {
    std::vector<InputEvent> got;
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread watchdog([&] {
      std::unique_lock lock(m);
      while (!cv.wait_for(lock, std::chrono::seconds(3), [&] { return done; }))
        ::kill(::getpid(), SIGWINCH);
    });
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (got.size() < n && Clock::now() < deadline) {
      InputEvent e;
      if (console.pollEvent(e)) got.push_back(e);
      else console.waitForInput();
    }
    {
      std::lock_guard lock(m);
      done = true;
    }
    cv.notify_one();
    watchdog.join();
    return got;
  }

  Pty pty;
  TerminalConsole console;
};

TEST_F(TerminalConsoleTest, StartSetsModesAndStopRestoresThem) {
  const tcflag_t cooked = pty.localModes();
  ASSERT_TRUE(console.start());
  const std::string sent = pty.readUntil("\x1B[c");
  for (const char* s : kEnterSequences) EXPECT_NE(sent.find(s), std::string::npos) << s;
  EXPECT_EQ(pty.localModes() & (ICANON | ECHO | ISIG), 0u);

  pty.type("\x1B[?1u\x1B[?62;22c");
  InputEvent e;
  for (int i = 0; i < 20 && !console.terminalAnswered(); ++i) {
    EXPECT_FALSE(console.pollEvent(e)) << "an answer leaked as a key";
    ::usleep(5000);
  }
  EXPECT_TRUE(console.terminalAnswered());
  EXPECT_TRUE(console.keyboardProtocolActive());

  console.stop();
  const std::string restored = pty.readUntil("\x1B[?1049l");
  expectLeft(sent + restored, "stop");
  EXPECT_EQ(pty.localModes(), cooked);

  console.stop();
  EXPECT_EQ(pty.drain(), "") << "a second stop sends nothing";
}

TEST_F(TerminalConsoleTest, KeysAndClicksQueueInOrder) {
  startAndAnswer();
  pty.type("\x1B[Aab\x1B[<0;90;30M\x1B[<0;40;12M\x1B[27;5;105~\x03\x1A");
  using keys::key;
  const std::vector<InputEvent> want = {key(scan::Up), key(30, 'a'), key(48, 'b'), keys::mouse(12, 40),
                                        key(23, 9, kCtrl), key(46, 3, kCtrl), key(44, 26, kCtrl)};
  EXPECT_EQ(take(want.size()), want);
}

TEST_F(TerminalConsoleTest, LoneEscArrivesAfterThePause) {
  startAndAnswer();
  pty.type("\x1B");
  using keys::key;
  EXPECT_EQ(take(1), std::vector<InputEvent>{key(scan::Esc, 27)});
  pty.type("\x1B" "x");
  EXPECT_EQ(take(1), std::vector<InputEvent>{key(45, 0, kAlt)});
}

// Esc to close a menu and the next key typed at once: two keys, not Alt+key. The
// rest of a control sequence coming late still joins its ESC.
TEST_F(TerminalConsoleTest, EscThenQuickKeyIsNotAlt) {
  startAndAnswer();
  using keys::key;
  struct Case {
    const char* name;
    const char* after;
    std::vector<InputEvent> want;
  } cases[] = {
      {"letter", "f", {key(scan::Esc, 27), key(33, 'f')}},
      {"Enter", "\r", {key(scan::Esc, 27), key(scan::Enter, 13)}},
      {"cursor key's rest", "[B", {key(scan::Down)}},
  };
  for (const auto& c : cases) {
    pty.type("\x1B");
    InputEvent e;
    EXPECT_FALSE(console.pollEvent(e)) << c.name;  // takes the ESC, holds it
    ::usleep(25000);
    pty.type(c.after);
    EXPECT_EQ(take(c.want.size()), c.want) << c.name;
  }
}

TEST_F(TerminalConsoleTest, WaitDrawsTheScreenFirst) {
  testing::Emulator emulator(25, 80);
  emulator.feed(startAndAnswer());
  console.screen.cells[2][3] = Cell{0xC9, 0x1F};
  console.screen.cells[2][4] = Cell{0x1B, 0x4F};
  pty.type("k");
  console.waitForInput();
  emulator.feed(pty.drain());
  EXPECT_TRUE(emulator.altScreen());
  EXPECT_EQ(emulator.cell(2, 3).ch, U'\u2554');
  EXPECT_EQ(emulator.cell(2, 4).ch, U'\u2190');
  EXPECT_EQ(emulator.cell(2, 4).bg, 1);  // red background, ANSI order

  console.beep();
  emulator.feed(pty.drain());
  EXPECT_EQ(emulator.bells(), 1);
}

TEST_F(TerminalConsoleTest, StartingAgainRepaintsEverything) {
  startAndAnswer();
  pty.type("k");
  console.waitForInput();
  pty.drain();
  ASSERT_TRUE(console.start());
  EXPECT_EQ(pty.drain(), "");
  pty.type("k");
  console.waitForInput();
  EXPECT_NE(pty.drain().find("\x1B[2J"), std::string::npos);
}

// Quit > Dos: the console is handed back, the shell runs, and starting again sets every
// mode anew and repaints the whole screen, whatever the shell left on the terminal.
TEST_F(TerminalConsoleTest, StopThenStartReinitialisesAndRepaints) {
  const tcflag_t cooked = pty.localModes();
  startAndAnswer();
  console.screen.cells[10][20] = Cell{0xB0, 0x4E};
  pty.type("k");
  console.waitForInput();
  pty.drain();
  console.stop();
  pty.readUntil("\x1B[?1049l");
  EXPECT_EQ(pty.localModes(), cooked);

  ASSERT_TRUE(console.start());
  const std::string sent = startAndAnswerAgain();
  for (const char* s : kEnterSequences) EXPECT_NE(sent.find(s), std::string::npos) << s;
  EXPECT_EQ(pty.localModes() & (ICANON | ECHO | ISIG), 0u);
  testing::Emulator emulator(25, 80);
  emulator.feed("\x1B[?1049hshell output left behind");
  pty.type("z");
  console.waitForInput();
  emulator.feed(pty.drain());
  EXPECT_EQ(emulator.cell(10, 20).ch, U'\u2591');
  EXPECT_EQ(emulator.cell(0, 0).ch, U' ');
  using keys::key;
  EXPECT_EQ(take(2), (std::vector<InputEvent>{key(37, 'k'), key(44, 'z')}));
}

// While the notice shows, the user cannot see what a key would act on: a key typed then
// gets a bell and is gone, a click is dropped. A key typed before the shrink still counts.
TEST_F(TerminalConsoleTest, SmallSizeShowsNoticeAndRefusesInputUntilEnlarged) {
  startAndAnswer();
  pty.type("k");
  console.waitForInput();
  pty.drain();

  pty.setSize(20, 70);
  ::raise(SIGWINCH);
  console.waitForInput();
  EXPECT_NE(pty.drain().find("80x25"), std::string::npos);
  pty.type("y");
  pty.type("\x1B[C\x1B[<0;5;5M\r");
  using keys::key;
  EXPECT_EQ(take(1), std::vector<InputEvent>{key(37, 'k')});
  InputEvent e;
  std::string rung;
  for (int i = 0; i < 20 && rung.size() < 3; ++i) {
    EXPECT_FALSE(console.pollEvent(e)) << "acted on while the notice shows: " << e.scanCode;
    ::usleep(10000);
    for (char c : pty.drain()) if (c == '\a') rung += c;
  }
  EXPECT_EQ(rung.size(), 3u) << "one bell for each of y, Right and Enter, none for the click";

  pty.setSize(30, 100);
  ::raise(SIGWINCH);
  pty.type("z");
  console.waitForInput();
  EXPECT_NE(pty.drain().find("\x1B[2J"), std::string::npos);
  EXPECT_EQ(take(1), std::vector<InputEvent>{key(44, 'z')});
}

// Inside GNU screen no mouse mode is turned on: screen then holds no lone ESC and
// mangles no report. Everything else is as anywhere.
TEST(TerminalConsoleScreen, InsideGnuScreenNoMouseModeIsTurnedOn) {
  ::setenv("STY", "4242.pts-3.host", 1);
  Pty pty;
  TerminalConsole console;
  std::string reason;
  ASSERT_TRUE(console.openDevice(pty.slave(), reason)) << reason;
  ASSERT_TRUE(console.start());
  const std::string sent = pty.readUntil("\x1B[c");
  pty.type("\x1B[?62c");
  console.stop();
  const std::string restored = pty.readUntil("\x1B[?1049l");
  ::unsetenv("STY");
  for (const char* mode : {"\x1B[?1000h", "\x1B[?1002h", "\x1B[?1003h", "\x1B[?1006h"})
    EXPECT_EQ(sent.find(mode), npos) << mode;
  for (const char* s : {"\x1B[?1049h", "\x1B=", "\x1B[?2004h", "\x1B[>1u", "\x1B[>4;2m", "\x1B[4 q"})
    EXPECT_NE(sent.find(s), npos) << s;
  for (const char* s : {"\x1B[<u", "\x1B[>4m", "\x1B>", "\x1B[0 q", "\x1B[2J", "\x1B[?1049l"})
    EXPECT_NE(restored.find(s), npos) << s;
}

TEST(TerminalConsoleOpen, NoControllingTerminalFailsWithReason) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setsid();  // no controlling terminal any more
    ::alarm(10);
    TerminalConsole t;
    std::string reason;
    const bool opened = t.open(reason);
    ::_exit(opened ? 2 : reason.empty() ? 3 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Runs `action` in a child process that started the console on the pty. With
// ownSession the child leads a session of its own, as a program started directly by
// tmux or ssh does, and its process group is orphaned.
pid_t childWithConsole(const std::string& slave, const std::function<void(TerminalConsole&)>& action,
                       bool ownSession = false) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  if (ownSession) ::setsid();
  else ::setpgid(0, 0);
  rlimit none{0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
  ::alarm(20);
  TerminalConsole t;
  std::string reason;
  if (!t.openDevice(slave, reason) || !t.start()) ::_exit(90);
  action(t);
  ::_exit(91);
}

int waitFor(pid_t child, int options = 0) {
  int status = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline) {
    pid_t r = ::waitpid(child, &status, options | WNOHANG);
    if (r == child) return status;
    ::usleep(10000);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  ADD_FAILURE() << "child did not finish";
  return -1;
}

void (*volatile thrower)() = [] { throw std::runtime_error("escaped"); };
void escapeNoexcept() noexcept { thrower(); }

TEST(TerminalConsoleExit, EveryWayOutRestoresTheTerminal) {
  struct Case {
    const char* name;
    std::function<void(TerminalConsole&)> action;
    int signal;  // 0: normal exit
  };
  const Case cases[] = {
      {"SIGUSR1", [](TerminalConsole&) { ::raise(SIGUSR1); }, SIGUSR1},
      {"SIGPIPE", [](TerminalConsole&) { ::raise(SIGPIPE); }, SIGPIPE},
      {"SIGXCPU", [](TerminalConsole&) { ::raise(SIGXCPU); }, SIGXCPU},
      {"exception escaping", [](TerminalConsole&) { escapeNoexcept(); }, SIGABRT},
      {"std::terminate", [](TerminalConsole&) { std::terminate(); }, SIGABRT},
      {"stop, then exit", [](TerminalConsole& t) { t.stop(); std::exit(0); }, 0},
      {"exit without stop", [](TerminalConsole&) { std::exit(0); }, 0},
  };
  for (const auto& c : cases) {
    Pty pty;
    const tcflag_t cooked = pty.localModes();
    const pid_t child = childWithConsole(pty.slave(), c.action);
    ASSERT_GT(child, 0);
    const std::string sent = pty.readUntil("\x1B[?1049l");
    const int status = waitFor(child);
    if (c.signal != 0) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << c.name << " status " << status;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << " status " << status;
    }
    expectLeft(sent, c.name);
    EXPECT_EQ(pty.localModes(), cooked) << c.name;
  }
}

TEST(TerminalConsoleExit, StopSignalRestoresAndContinueReturns) {
  Pty pty;
  const tcflag_t cooked = pty.localModes();
  const pid_t child = childWithConsole(pty.slave(), [](TerminalConsole& t) {
    ::raise(SIGTSTP);
    InputEvent e;
    for (int i = 0; i < 100; ++i) {
      if (t.pollEvent(e)) ::_exit(e.charCode == 'x' ? 0 : 1);
      t.waitForInput();
    }
    ::_exit(2);
  });
  ASSERT_GT(child, 0);
  const std::string before = pty.readUntil("\x1B[?1049l");
  const int stopped = waitFor(child, WUNTRACED);
  ASSERT_TRUE(WIFSTOPPED(stopped));
  EXPECT_EQ(pty.localModes(), cooked);
  expectLeft(before, "SIGTSTP");

  ::kill(child, SIGCONT);
  const std::string after = pty.readUntil("\x1B[c");
  EXPECT_NE(after.find("\x1B[?1049h"), std::string::npos);
  pty.readUntil("\x1B[2J");
  EXPECT_EQ(pty.localModes() & (ICANON | ECHO), 0u);
  pty.type("x");
  const int status = waitFor(child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The kernel never stops an orphaned process group: the stop request restored the
// terminal, and the program must come back on its own rather than stay in cooked mode.
TEST(TerminalConsoleExit, StopRequestInOrphanedGroupComesBack) {
  Pty pty;
  const pid_t child = childWithConsole(
      pty.slave(),
      [](TerminalConsole& t) {
        ::raise(SIGTSTP);
        InputEvent e;
        for (int i = 0; i < 100; ++i) {
          if (t.pollEvent(e)) ::_exit(e.charCode == 'x' ? 0 : 1);
          t.waitForInput();
        }
        ::_exit(2);
      },
      true);
  ASSERT_GT(child, 0);
  pty.readUntil("\x1B[?1049l");
  const std::string after = pty.readUntil("\x1B[c");
  EXPECT_NE(after.find("\x1B[?1049h"), std::string::npos) << "not re-entered";
  pty.readUntil("\x1B[2J");
  EXPECT_EQ(pty.localModes() & (ICANON | ECHO), 0u);
  pty.type("x");
  const int status = waitFor(child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// ---------------------------------------------------------------- termination signals

struct ChildResult {
  int status = -1;
  std::string sent;
  tcflag_t modesAfter = 0;
  double seconds = 0;
};

// Starts `action` on a fresh pty, sends the signals once the console is up, and waits.
ChildResult runSignalled(const std::function<void(TerminalConsole&)>& action,
                         const std::vector<int>& signals, int pauseMs = 0) {
  Pty pty;
  ChildResult r;
  const pid_t child = childWithConsole(pty.slave(), action);
  if (child <= 0) return r;
  r.sent = pty.readUntil("\x1B[c");
  const auto start = Clock::now();
  for (int sig : signals) {
    ::kill(child, sig);
    if (pauseMs > 0) ::usleep(static_cast<useconds_t>(pauseMs) * 1000);
  }
  r.status = waitFor(child);
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  r.sent += pty.drain();
  r.modesAfter = pty.localModes();
  return r;
}

// The program as it is meant to act: sees the flag at its next wait, puts its work
// aside, hands the terminal back and ends with 128 + signal.
void actOnTermination(TerminalConsole& t) {
  for (;;) {
    if (const int sig = t.terminationSignal(); sig != 0) {
      t.stop();
      ::_exit(128 + sig);
    }
    t.waitForInput();
  }
}

TEST(TerminalConsoleSignals, TerminationSignalsOnlySetTheFlagAndWakeTheWait) {
  for (int sig : {SIGHUP, SIGTERM, SIGQUIT, SIGINT}) {
    SCOPED_TRACE(::strsignal(sig));
    Pty pty;
    const tcflag_t cooked = pty.localModes();
    const ChildResult r = runSignalled(actOnTermination, {sig});
    ASSERT_TRUE(WIFEXITED(r.status)) << "ended by the handler: status " << r.status;
    EXPECT_EQ(WEXITSTATUS(r.status), 128 + sig);
    EXPECT_LT(r.seconds, 3.0) << "the wait was woken";
    for (const char* seq : kLeaveSequences) EXPECT_NE(r.sent.find(seq), std::string::npos) << seq;
    EXPECT_EQ(r.modesAfter, cooked);
  }
}

TEST(TerminalConsoleSignals, AProgramThatDoesNotEndIsEndedAfterTheGrace) {
  const ChildResult r = runSignalled(
      [](TerminalConsole&) {
        TerminalConsole::setEndGrace(1);
        for (;;) ::pause();
      },
      {SIGTERM});
  EXPECT_TRUE(WIFSIGNALED(r.status) && WTERMSIG(r.status) == SIGTERM) << r.status;
  EXPECT_GE(r.seconds, 0.9);
  EXPECT_LT(r.seconds, 4.0);
  for (const char* seq : kLeaveSequences) EXPECT_NE(r.sent.find(seq), std::string::npos) << seq;
}

TEST(TerminalConsoleSignals, TheSameSignalTwiceEndsAtOnceButARepeatedHangUpDoesNot) {
  auto busy = [](TerminalConsole&) {
    for (;;) ::pause();  // the grace (5 s) is not waited for
  };
  const ChildResult twice = runSignalled(busy, {SIGTERM, SIGTERM}, 50);
  EXPECT_TRUE(WIFSIGNALED(twice.status) && WTERMSIG(twice.status) == SIGTERM) << twice.status;
  EXPECT_LT(twice.seconds, 3.0);

  // A hang-up comes from the kernel and again from the shell; a session's end sends
  // SIGTERM and SIGHUP together. The program still gets to act on the first.
  auto slow = [](TerminalConsole& t) {
    while (t.terminationSignal() == 0) t.waitForInput();
    const int first = t.terminationSignal();
    ::usleep(400 * 1000);
    t.stop();
    ::_exit(128 + first);
  };
  for (const std::vector<int>& signals :
       {std::vector<int>{SIGHUP, SIGHUP}, std::vector<int>{SIGTERM, SIGHUP},
        std::vector<int>{SIGHUP, SIGTERM}}) {
    const ChildResult r = runSignalled(slow, signals, 50);
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 128 + signals[0])
        << ::strsignal(signals[0]) << " then " << ::strsignal(signals[1]) << ": " << r.status;
  }
}

// The terminal went away (the window was closed, the connection dropped): reads fail and
// nothing more can be shown, yet the program gets to put its work aside.
TEST(TerminalConsoleSignals, ALostTerminalCountsAsAHangUp) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string slave = ::ptsname(master);
  const pid_t child = childWithConsole(slave, [master](TerminalConsole& t) {
    ::close(master);  // the test's copy is the last one
    TerminalConsole::setEndGrace(3);
    while (t.terminationSignal() == 0) t.waitForInput();
    t.stop();
    ::_exit(t.terminationSignal() == SIGHUP ? 0 : 1);
  });
  ASSERT_GT(child, 0);
  std::string sent;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (sent.find("\x1B[c") == std::string::npos && Clock::now() < deadline) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 100) > 0) {
      char buf[4096];
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n > 0) sent.append(buf, static_cast<std::size_t>(n));
    }
  }
  ::close(master);
  const auto start = Clock::now();
  const int status = waitFor(child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 2.0)
      << "neither spins nor waits out the grace";
}

}  // namespace
}  // namespace torvik::platform
