/*
 * Runs PosixCommandInterpreter with small shell scripts in place of the user's shell, chosen
 * through COMSPEC and SHELL. What happened inside a script is seen through files it leaves in the
 * temporary directory, while the return value tells whether the program could be started. The
 * signal tests change the dispositions and mask of the test process itself, so they put them back
 * before checking results. The test without a terminal works in a child process, because it gives
 * up the session and replaces the standard streams.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <string>

#include "platform/posix/command_interpreter.h"
#include "tests/platform/posix_test_util.h"
#include "tests/support/test_env.h"

namespace torvik::platform {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

class CommandInterpreterTest : public ::testing::Test {
 protected:
  // A shell script standing in for the user's interpreter.
  std::string script(const std::string& name, const std::string& body) {
    dir.write(name, "#!/bin/sh\n" + body);
    ::chmod(dir.file(name).c_str(), 0755);
    return dir.file(name);
  }

  int run(std::optional<std::string> comspec, std::optional<std::string> shell) {
    // A nullopt stands for an unset variable, which is a different case from an empty one. Both
    // settings last only until this call returns.
    ScopedEnv c("COMSPEC", std::move(comspec));
    ScopedEnv s("SHELL", std::move(shell));
    return interpreter.runInteractive("");
  }

  TempDir dir;
  PosixCommandInterpreter interpreter;
};

TEST_F(CommandInterpreterTest, ChoosesComspecThenShellAndReportsWhatCannotStart) {
  // The script leaves the file "ran", so the last column of the table tells whether this script
  // was the one started.
  std::string marker = script("MARK", "echo ran > " + dir.file("ran") + "\n");
  dir.write("NOEXEC", "not a program");
  // The fallback to SHELL depends on COMSPEC being unset or empty, not on whether its program
  // starts: a missing COMSPEC program gives 53 and the marker in SHELL stays unused. A file that
  // exists but cannot be executed gives 70. The exit status of a shell that did start is not
  // passed on, so /bin/false gives 0.
  const struct {
    const char* what;
    std::optional<std::string> comspec;
    std::optional<std::string> shell;
    int result;
    bool marked;
  } cases[] = {
      {"COMSPEC set", marker, "/bin/false", 0, true},
      {"COMSPEC wins over SHELL", "/bin/true", marker, 0, false},
      {"empty COMSPEC falls back to SHELL", "", marker, 0, true},
      {"unset COMSPEC falls back to SHELL", std::nullopt, marker, 0, true},
      {"missing program", dir.file("NONE/SH"), marker, 53, false},
      {"missing SHELL", std::nullopt, dir.file("NONE"), 53, false},
      {"not executable", dir.file("NOEXEC"), std::nullopt, 70, false},
      {"a failing shell still returns normally", "/bin/false", std::nullopt, 0, false},
  };
  for (const auto& c : cases) {
    ::unlink(dir.file("ran").c_str());
    EXPECT_EQ(run(c.comspec, c.shell), c.result) << c.what;
    EXPECT_EQ(dir.exists("ran"), c.marked) << c.what;
  }
}

TEST_F(CommandInterpreterTest, ShellStartsWithDefaultSignalsAndEmptyMask) {
  // With exec, grep takes the place of the script's shell and reports the signal state of its own
  // process.
  std::string probe = script(
      "PROBE", "exec grep -E '^Sig(Blk|Ign):' /proc/self/status > " + dir.file("sig") + "\n");
  struct sigaction ignore {};
  struct sigaction oldUsr1 {};
  // Ignored signals and the blocked mask are both inherited through exec, so without a reset in
  // the interpreter SIGUSR1 and SIGUSR2 would show up as set bits in the probe's output.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGUSR1, &ignore, &oldUsr1);
  sigset_t block;
  sigset_t oldMask;
  sigemptyset(&block);
  sigaddset(&block, SIGUSR2);
  ::sigprocmask(SIG_BLOCK, &block, &oldMask);

  int rc = run(probe, std::nullopt);

  // Restoring the old mask also hands back the one in force after the run, which is checked below.
  sigset_t after;
  ::sigprocmask(SIG_SETMASK, &oldMask, &after);
  ::sigaction(SIGUSR1, &oldUsr1, nullptr);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(dir.read("sig"), "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
  // Our own mask is as it was: SIGUSR2 blocked, SIGCHLD not.
  EXPECT_TRUE(sigismember(&after, SIGUSR2));
  EXPECT_FALSE(sigismember(&after, SIGCHLD));
}

volatile std::sig_atomic_t interrupts = 0;
void countInterrupt(int) { interrupts = interrupts + 1; }

TEST_F(CommandInterpreterTest, CtrlCGoesToTheShellNotToTheWaitingProgram) {
  // The script signals its parent, the process waiting in runInteractive. The short sleep keeps
  // the shell alive while the signals arrive.
  std::string killer = script("KILLER", "kill -INT $PPID\nkill -QUIT $PPID\nsleep 0.1\n");
  struct sigaction count {};
  struct sigaction oldInt {};
  struct sigaction oldQuit {};
  count.sa_handler = countInterrupt;
  sigemptyset(&count.sa_mask);
  ::sigaction(SIGINT, &count, &oldInt);
  ::sigaction(SIGQUIT, &count, &oldQuit);
  interrupts = 0;

  int rc = run(killer, std::nullopt);
  // Taken before the raise, so the two counts separate signals during the wait (0) from the one
  // afterwards (1).
  int duringShell = interrupts;
  ::raise(SIGINT);  // our handler is back
  int afterShell = interrupts;

  ::sigaction(SIGINT, &oldInt, nullptr);
  ::sigaction(SIGQUIT, &oldQuit, nullptr);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(duringShell, 0);
  EXPECT_EQ(afterShell, 1);
}

TEST_F(CommandInterpreterTest, WithoutATerminalTheShellUsesTheInheritedStreams) {
  std::string talker = script("TALK", "echo out\necho err >&2\n");
  std::string captured = dir.file("captured");
  int result = testing::inChild([&] {
    ::setsid();  // no controlling terminal: /dev/tty cannot be opened
    // Output and errors share this one open file and its position, so "err" lands after "out" and
    // does not overwrite it.
    int fd = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int null = ::open("/dev/null", O_RDONLY);
    // A distinct result, so that a failed setup is not mistaken for a code from the interpreter.
    if (fd < 0 || null < 0) return 200;
    ::dup2(null, STDIN_FILENO);
    ::dup2(fd, STDOUT_FILENO);
    ::dup2(fd, STDERR_FILENO);
    ::setenv("COMSPEC", talker.c_str(), 1);
    PosixCommandInterpreter child;
    return child.runInteractive("");
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(dir.read("captured"), "out\nerr\n");
}

}  // namespace
}  // namespace torvik::platform
