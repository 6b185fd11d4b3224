#include "platform/terminal/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <vector>

#include "platform/terminal/input_decoder.h"
#include "platform/terminal/renderer.h"
#include "platform/terminal/terminal_modes.h"

namespace torvik::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Keyboard-protocol flags, then device attributes: every terminal answers the
// second, so its answer tells that the first will not come.
constexpr char kQueries[] = "\x1B[?u\x1B[c";

constexpr auto kEscapeDelay = std::chrono::milliseconds(50);
// A terminal sends Alt+key as one write; an ESC that came on its own and is followed
// this much later by anything but the rest of a control sequence was the Esc key,
// typed just before the next key.
constexpr auto kAltSplitWindow = std::chrono::milliseconds(10);
// With the keyboard protocol on, Esc never comes bare; a bare one is still taken
// after a while, should a terminal send it anyway.
constexpr auto kEscapeDelayWithProtocol = std::chrono::milliseconds(1000);
constexpr auto kFrameInterval = std::chrono::milliseconds(33);
constexpr int kAnswerWaitMs = 100;

// What the signal handlers need: plain globals, one terminal per process.
int g_fd = -1;
termios g_saved{};
// The leave string of the modes in force, copied here before they are turned on.
char g_leave[256];
std::size_t g_leaveSize = 0;
volatile sig_atomic_t g_active = 0;
int g_pipe[2] = {-1, -1};
struct sigaction g_previous[NSIG];
std::terminate_handler g_previousTerminate = nullptr;

void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
        continue;
      }
      return;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// The one way back to the terminal the program was started in. Async-signal-safe and
// idempotent: every exit path calls it.
// The flag drops only once the terminal is back: a signal that interrupts a restore
// restores once more rather than not at all.
void restoreTerminal() {
  if (!g_active) return;
  const int savedErrno = errno;
  writeAll(g_fd, g_leave, g_leaveSize);
  ::tcsetattr(g_fd, TCSANOW, &g_saved);
  g_active = 0;
  errno = savedErrno;
}

void restoreAtExit() { restoreTerminal(); }

void onTerminate() {
  restoreTerminal();
  if (g_previousTerminate != nullptr) g_previousTerminate();
  std::abort();
}

void onFatalSignal(int sig) {
  restoreTerminal();
  ::sigaction(sig, &g_previous[sig], nullptr);
  ::raise(sig);  // delivered with the previous action once this handler returns
}

void notify(char what) {
  const int savedErrno = errno;
  if (g_pipe[1] >= 0) {
    ssize_t ignored = ::write(g_pipe[1], &what, 1);
    (void)ignored;
  }
  errno = savedErrno;
}

// A termination signal (or the terminal hanging up) asks the program to end: it puts
// unsaved work aside first. Should it not end within the grace, the terminal is restored
// and the program ends by the signal all the same.
volatile sig_atomic_t g_termination = 0;
volatile sig_atomic_t g_hungUp = 0;
unsigned g_endGraceSeconds = 5;

[[noreturn]] void endBySignal(int sig) {
  restoreTerminal();
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  ::sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  sigset_t set;
  ::sigemptyset(&set);
  ::sigaddset(&set, sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
  ::_exit(128 + sig);
}

void onEndGraceOver(int) { endBySignal(g_termination != 0 ? g_termination : SIGTERM); }

void askToEnd(int sig) {
  g_termination = sig;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = onEndGraceOver;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(SIGALRM, &action, nullptr);
  ::alarm(g_endGraceSeconds);
}

void onTerminationSignal(int sig) {
  const int savedErrno = errno;
  if (g_termination == 0) {
    askToEnd(sig);
    notify('T');
  } else if (sig == g_termination && sig != SIGHUP) {
    // Asked the same way twice: now. A hang-up often comes twice (the kernel and the
    // shell), and a session's end sends SIGTERM and SIGHUP together: neither cuts the
    // rescue of unsaved work short.
    endBySignal(sig);
  }
  errno = savedErrno;
}

void onWindowChange(int) { notify('W'); }
void onContinue(int) { notify('C'); }

void onTerminalStop(int sig) {
  const int savedErrno = errno;
  restoreTerminal();
  struct sigaction ours, dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  ::sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, &ours);
  ::raise(sig);
  sigset_t set;
  ::sigemptyset(&set);
  ::sigaddset(&set, sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);  // stops here until SIGCONT
  ::sigaction(sig, &ours, nullptr);
  // An orphaned process group (the program started directly by tmux, ssh or a
  // terminal window) is never stopped and gets no SIGCONT: come back all the same.
  notify('C');
  errno = savedErrno;
}

void installHandler(int sig, void (*handler)(int), bool keepIgnored) {
  struct sigaction previous;
  if (::sigaction(sig, nullptr, &previous) != 0) return;
  // A signal the user chose to ignore (nohup) stays ignored.
  if (keepIgnored && !(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN)
    return;
  g_previous[sig] = previous;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  ::sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(sig, &action, nullptr);
}

void installHandlersOnce() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  if (::pipe(g_pipe) == 0) {
    for (int fd : g_pipe) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  std::atexit(restoreAtExit);
  g_previousTerminate = std::set_terminate(onTerminate);
  // Every signal whose default action ends the program hands the terminal back first.
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL, SIGTRAP, SIGSYS, SIGUSR1, SIGUSR2,
                  SIGPIPE, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO, SIGPWR, SIGSTKFLT})
    installHandler(sig, onFatalSignal, true);
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) installHandler(sig, onTerminationSignal, true);
  installHandler(SIGTSTP, onTerminalStop, true);
  installHandler(SIGCONT, onContinue, false);
  installHandler(SIGWINCH, onWindowChange, false);
}

termios rawMode(termios t) {
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                      ICRNL | IXON | IXOFF);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

}  // namespace

struct TerminalConsole::Impl {
  int fd = -1;
  bool started = false;
  Renderer renderer;
  InputDecoder decoder;
  std::deque<InputEvent> events;
  Clock::time_point lastByte{};
  Clock::time_point lastFrame{};
  int answersBeforeStart = 0;
  TerminalSequences sequences;

  Clock::duration escapeDelay() const {
    return decoder.kittyActive() ? Clock::duration(kEscapeDelayWithProtocol)
                                 : Clock::duration(kEscapeDelay);
  }

  void querySize() {
    winsize ws{};
    if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      renderer.setSize(ws.ws_row, ws.ws_col);
    } else {
      renderer.setSize(kScreenRows, kScreenColumns);
    }
  }

  void enter() {
    ::tcgetattr(fd, &g_saved);
    g_leaveSize = std::min(sequences.leave.size(), sizeof g_leave);
    std::memcpy(g_leave, sequences.leave.data(), g_leaveSize);
    g_active = 1;
    termios raw = rawMode(g_saved);
    ::tcsetattr(fd, TCSANOW, &raw);
    std::string init = sequences.enter;
    init += kQueries;
    answersBeforeStart = decoder.attributeAnswers();
    writeAll(fd, init.data(), init.size());
    querySize();
    renderer.invalidate();
  }

  // While the terminal is too small the user cannot see what a key would act on: each
  // key gets a bell instead, and clicks are dropped.
  void take(std::vector<InputEvent>& decoded) {
    for (auto& e : decoded) {
      if (renderer.showingNotice()) {
        if (!e.isMouse && g_active) writeAll(fd, "\a", 1);
        continue;
      }
      if (e.isMouse && (e.mouseRow > kScreenRows || e.mouseColumn > kScreenColumns)) continue;
      events.push_back(std::move(e));
    }
    decoded.clear();
  }

  // The terminal went away: nothing more can be read or shown. It counts as a hang-up
  // signal, whether or not one is delivered.
  void hangUp() {
    g_hungUp = 1;
    if (g_termination == 0) askToEnd(SIGHUP);
  }

  void readAvailable() {
    if (fd < 0 || g_hungUp) return;
    std::vector<InputEvent> decoded;
    for (int rounds = 0; rounds < 64; ++rounds) {
      pollfd p{fd, POLLIN, 0};
      int r = ::poll(&p, 1, 0);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      if (!(p.revents & POLLIN)) {
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) hangUp();
        break;
      }
      char buf[4096];
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n > 0) {
        const auto now = Clock::now();
        if (decoder.holdsLoneEsc() && now - lastByte >= kAltSplitWindow && buf[0] != '[' &&
            buf[0] != 'O')
          decoder.resolvePending(decoded);
        decoder.feed(std::string_view(buf, static_cast<std::size_t>(n)), decoded);
        lastByte = now;
        continue;
      }
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      hangUp();
      break;
    }
    if (decoder.pending() && Clock::now() - lastByte >= escapeDelay())
      decoder.resolvePending(decoded);
    take(decoded);
  }

  void handleSignals() {
    if (g_pipe[0] < 0) return;
    char buf[64];
    ssize_t n;
    while ((n = ::read(g_pipe[0], buf, sizeof buf)) > 0) {
      for (ssize_t i = 0; i < n; ++i) {
        if (!started) continue;
        if (buf[i] == 'C') {
          if (!g_active) {
            enter();
          } else {
            termios raw = rawMode(g_saved);
            ::tcsetattr(fd, TCSANOW, &raw);
          }
          renderer.invalidate();
        } else if (buf[i] == 'W') {
          querySize();
          renderer.invalidate();
        }
      }
    }
  }

  void draw(const TextScreen& screen, bool force) {
    handleSignals();
    if (!started || !g_active) return;
    const auto now = Clock::now();
    if (!force && now - lastFrame < kFrameInterval) return;
    const std::string bytes = renderer.frame(screen);
    if (!bytes.empty()) writeAll(fd, bytes.data(), bytes.size());
    lastFrame = now;
  }
};

TerminalConsole::TerminalConsole() : impl_(std::make_unique<Impl>()) {}

TerminalConsole::~TerminalConsole() {
  stop();
  if (impl_->fd >= 0) {
    if (g_fd == impl_->fd) g_fd = -1;
    ::close(impl_->fd);
  }
}

bool TerminalConsole::open(std::string& reason) {
  if (!terminalCanAddressCursor(std::getenv("TERM"), reason)) return false;
  return openDevice("/dev/tty", reason);
}

bool TerminalConsole::openDevice(const std::string& path, std::string& reason) {
  Impl& m = *impl_;
  if (m.fd >= 0) return true;
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    reason = "no terminal to run in (" + path + ": " + std::strerror(errno) + ")";
    return false;
  }
  termios t;
  if (!::isatty(fd) || ::tcgetattr(fd, &t) != 0) {
    reason = path + " is not a terminal";
    ::close(fd);
    return false;
  }
  m.fd = fd;
  g_fd = fd;
  m.renderer.setMode(chooseColourMode(std::getenv("NO_COLOR"), std::getenv("COLORTERM"),
                                      terminfoColours(std::getenv("TERM"))));
  TerminalModes modes;
  modes.mouse = !insideGnuScreen(std::getenv("STY"), std::getenv("TERM"), std::getenv("TMUX"));
  modes.colours = m.renderer.mode();
  m.sequences = terminalSequences(modes);
  return true;
}

bool TerminalConsole::start() {
  Impl& m = *impl_;
  if (m.fd < 0) {
    std::string reason;
    if (!open(reason)) return false;
  }
  if (m.started) {
    m.renderer.invalidate();
    return true;
  }
  installHandlersOnce();
  g_fd = m.fd;
  m.enter();
  m.started = true;
  return true;
}

void TerminalConsole::stop() {
  Impl& m = *impl_;
  if (!m.started) return;
  // Answers to the start-up queries still on their way would reach the shell as typed
  // text; give them a moment and take them here.
  const auto deadline = Clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
  while (g_active && !g_hungUp && m.decoder.attributeAnswers() == m.answersBeforeStart) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{m.fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) > 0) m.readAvailable();
  }
  m.started = false;
  restoreTerminal();
}

bool TerminalConsole::pollEvent(InputEvent& event) {
  Impl& m = *impl_;
  m.handleSignals();
  if (m.events.empty()) m.readAvailable();
  if (m.events.empty()) return false;
  event = std::move(m.events.front());
  m.events.pop_front();
  return true;
}

void TerminalConsole::waitForInput() {
  Impl& m = *impl_;
  if (g_termination != 0) return;
  m.draw(screen, true);
  if (!m.events.empty() || m.fd < 0) return;
  m.readAvailable();
  if (!m.events.empty()) return;
  int timeout = -1;
  if (m.decoder.pending()) {
    const auto left = m.escapeDelay() - (Clock::now() - m.lastByte);
    timeout = static_cast<int>(
        std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1));
  }
  pollfd p[2] = {{m.fd, POLLIN, 0}, {g_pipe[0], POLLIN, 0}};
  const int r = ::poll(p, g_pipe[0] >= 0 ? 2 : 1, timeout);
  if (r == 0 && m.decoder.pending()) {
    std::vector<InputEvent> decoded;
    m.decoder.resolvePending(decoded);
    m.take(decoded);
  }
  if (r > 0 && (p[1].revents & POLLIN)) {
    m.handleSignals();
    m.draw(screen, true);
  }
}

void TerminalConsole::present() { impl_->draw(screen, false); }

void TerminalConsole::beep() {
  if (impl_->started && g_active) writeAll(impl_->fd, "\a", 1);
}

bool TerminalConsole::isMonochrome() const {
  return impl_->renderer.mode() == ColourMode::Monochrome;
}

int TerminalConsole::terminationSignal() const { return g_termination; }

void TerminalConsole::setEndGrace(unsigned seconds) { g_endGraceSeconds = seconds; }

bool TerminalConsole::keyboardProtocolActive() const { return impl_->decoder.kittyActive(); }

bool TerminalConsole::terminalAnswered() const { return impl_->decoder.attributesAnswered(); }

}  // namespace torvik::platform
