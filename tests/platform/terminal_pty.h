// A pseudo-terminal whose master side a test holds: it reads what a console (or the
// real program) sends and types at it; and what every way out must leave behind.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "tests/platform/terminal_vterm.h"

namespace torvik::platform {
namespace {

using Clock = std::chrono::steady_clock;

const char* const kEnterSequences[] = {"\x1B[?1049h", "\x1B=",     "\x1B[?2004h", "\x1B[?1000h",
                                       "\x1B[?1006h", "\x1B[>1u",  "\x1B[>4;2m",  "\x1B[4 q",
                                       "\x1B[?u",     "\x1B[c"};
const char* const kLeaveSequences[] = {"\x1B[<u",     "\x1B[>4m",    "\x1B[?1006l", "\x1B[?1000l",
                                       "\x1B[?2004l", "\x1B>",       "\x1B[0 q",    "\x1B[0m",
                                       "\x1B[?25h",   "\x1B[?1049l"};
constexpr auto npos = std::string::npos;

// What every way out leaves behind: each mode off (modifyOtherKeys and the cursor shape
// back to the user's own, not forced to a value), and a blank screen in light grey on
// black where the terminal has no alternate screen; where it has one, the main screen
// as the program found it.
inline void expectLeft(const std::string& sent, const std::string& name) {
  const auto lastStart = sent.rfind("\x1B[?1049h");
  ASSERT_NE(lastStart, npos) << name;
  const std::string tail = sent.substr(lastStart);
  for (const char* s : kLeaveSequences) EXPECT_NE(tail.find(s), npos) << name << ": " << s;
  EXPECT_EQ(sent.find("\x1B[>4;0m"), npos) << name;
  const auto clear = tail.rfind("\x1B[2J");
  ASSERT_NE(clear, npos) << name;
  EXPECT_LT(clear, tail.rfind("\x1B[?1049l")) << name << ": cleared after leaving the alternate screen";

  testing::Emulator single(25, 80, false);
  single.feed("\x1B[44;33mthe program's last screen\x1B[25;70Hdown here");
  single.feed(sent);
  int notBlank = 0, notGreyOnBlack = 0;
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      const testing::ShownCell cell = single.cell(r, c);
      if (cell.ch != U' ') ++notBlank;
      if (!(cell.bgDefault || (cell.bgIndexed && cell.bg == 0))) ++notGreyOnBlack;
    }
  }
  EXPECT_EQ(notBlank, 0) << name << ": " << std::string(single.row(0, 80).begin(), single.row(0, 80).end());
  EXPECT_EQ(notGreyOnBlack, 0) << name;

  testing::Emulator withAlternate(25, 80);
  withAlternate.feed("user$ ls");
  withAlternate.feed(sent);
  EXPECT_FALSE(withAlternate.altScreen()) << name;
  EXPECT_EQ(withAlternate.cell(0, 6).ch, U'l') << name << ": the main screen was touched";
  EXPECT_TRUE(withAlternate.cursorVisible()) << name;
}

class Pty {
 public:
  Pty() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
      throw std::runtime_error("no pseudo-terminal");
    slave_ = ::ptsname(master_);
    setSize(25, 80);
    // Held open by the test so the console never sees a hang-up.
    slaveFd_ = ::open(slave_.c_str(), O_RDWR | O_NOCTTY);
  }
  ~Pty() {
    ::close(slaveFd_);
    ::close(master_);
  }
  const std::string& slave() const { return slave_; }

  void setSize(int rows, int columns) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    ::ioctl(master_, TIOCSWINSZ, &ws);
  }
  void type(const std::string& bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

  // Everything the console sent until `needle` appeared (or a generous bound passed).
  std::string readUntil(const std::string& needle) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (received_.find(needle) == std::string::npos && Clock::now() < deadline) readSome(100);
    std::string out = received_;
    const auto at = received_.find(needle);
    received_ = at == std::string::npos ? "" : received_.substr(at + needle.size());
    return out;
  }
  // What arrives within a short quiet spell.
  std::string drain() {
    while (readSome(100)) {
    }
    std::string out = received_;
    received_.clear();
    return out;
  }
  // What arrives within ms (at most one read).
  std::string readFor(int ms) {
    readSome(ms);
    std::string out = received_;
    received_.clear();
    return out;
  }
  tcflag_t localModes() const {
    termios t{};
    ::tcgetattr(slaveFd_, &t);
    return t.c_lflag;
  }

 private:
  bool readSome(int ms) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return false;
    char buf[8192];
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    received_.append(buf, static_cast<std::size_t>(n));
    return true;
  }
  int master_ = -1;
  int slaveFd_ = -1;
  std::string slave_;
  std::string received_;
};

}  // namespace
}  // namespace torvik::platform
