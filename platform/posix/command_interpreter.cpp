#include "platform/posix/command_interpreter.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/posix/posix_files.h"

namespace torvik::platform {

namespace {

constexpr int kOutOfMemory = 7;

std::string interpreterPath() {
  for (const char* name : {"COMSPEC", "SHELL"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "/bin/sh";
}

// Runs in the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void startChild(const char* program, int tty, int reportFd) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig != SIGKILL && sig != SIGSTOP) ::sigaction(sig, &dfl, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (tty >= 0) {
    ::dup2(tty, STDIN_FILENO);
    ::dup2(tty, STDOUT_FILENO);
    ::dup2(tty, STDERR_FILENO);
    if (tty > STDERR_FILENO) {
      ::close(tty);
    } else {
      ::fcntl(tty, F_SETFD, 0);  // dup2 onto itself keeps close-on-exec
    }
  }
  char* const argv[] = {const_cast<char*>(program), nullptr};
  ::execvp(program, argv);
  int err = errno;
  [[maybe_unused]] ssize_t ignored = ::write(reportFd, &err, sizeof err);
  ::_exit(127);
}

// An interactive shell with job control moves the terminal to its own process group
// and may leave it there; take it back so the program can read the keyboard again.
void reclaimTerminal(int tty) {
  if (tty < 0 || ::tcgetpgrp(tty) == ::getpgrp()) return;
  struct sigaction ignore {};
  struct sigaction old {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGTTOU, &ignore, &old);
  ::tcsetpgrp(tty, ::getpgrp());
  ::sigaction(SIGTTOU, &old, nullptr);
}

void writeGreeting(int fd, const std::string& greeting) {
  if (greeting.empty()) return;
  const std::string line = greeting + "\r\n";
  std::size_t done = 0;
  while (done < line.size()) {
    ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

int PosixCommandInterpreter::runInteractive(const std::string& greeting) {
  std::string program = interpreterPath();

  // Without a terminal (a service, a test run) the shell gets the inherited streams.
  int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  writeGreeting(tty >= 0 ? tty : STDOUT_FILENO, greeting);

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    int err = errno;
    if (tty >= 0) ::close(tty);
    return runtimeCodeForErrno(err);
  }

  // As system() does: the shell owns Ctrl+C and Ctrl+\ while we wait for it, and a
  // SIGCHLD handler elsewhere cannot reap it before we do.
  struct sigaction ignore {};
  struct sigaction oldInt {};
  struct sigaction oldQuit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &oldInt);
  ::sigaction(SIGQUIT, &ignore, &oldQuit);
  sigset_t childMask;
  sigset_t oldMask;
  sigemptyset(&childMask);
  sigaddset(&childMask, SIGCHLD);
  ::sigprocmask(SIG_BLOCK, &childMask, &oldMask);

  int result = 0;
  pid_t child = ::fork();
  if (child == 0) startChild(program.c_str(), tty, report[1]);
  ::close(report[1]);
  if (child < 0) {
    result = (errno == EAGAIN || errno == ENOMEM) ? kOutOfMemory : runtimeCodeForErrno(errno);
  } else {
    int execErr = 0;
    ssize_t got;
    do {
      got = ::read(report[0], &execErr, sizeof execErr);
    } while (got < 0 && errno == EINTR);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (got == static_cast<ssize_t>(sizeof execErr)) result = runtimeCodeForErrno(execErr);
  }
  ::close(report[0]);

  reclaimTerminal(tty);
  if (tty >= 0) ::close(tty);
  ::sigaction(SIGINT, &oldInt, nullptr);
  ::sigaction(SIGQUIT, &oldQuit, nullptr);
  ::sigprocmask(SIG_SETMASK, &oldMask, nullptr);
  return result;
}

}  // namespace torvik::platform
