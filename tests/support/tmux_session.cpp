/*
 * Runs a program in a real terminal, a tmux session with its own socket, configuration and
 * directory tree, and reads back what it shows. start() writes two nested shell scripts and
 * launches them in the pane; keys go in through tmux, and the screen comes back as text or as
 * coloured cells. The scripts report through files under the root directory: the process id, the
 * terminal settings after exit and the exit status. The waiting methods poll the screen or these
 * files until a deadline, so they need a session that start() has launched.
 */
#include "tests/support/tmux_session.h"

#include "tests/support/test_env.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/types.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/cp437.h"

namespace torvik::testing {

namespace fs = std::filesystem;

// Inside single quotes the shell takes every character as it stands except the quote itself, which
// has to close the string, add an escaped quote and open it again: it's becomes 'it'\''s'.
std::string shellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// Returns what the command wrote to standard output; error output is included only if the command
// redirects it. The status is the exit code, or -1 when the pipe could not be opened or the
// command did not exit normally.
std::string runCommand(const std::string& command, int* status) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    if (status != nullptr) *status = -1;
    return out;
  }
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  int rc = ::pclose(pipe);
  if (status != nullptr) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

namespace {

// The standard VGA text palette, PC colour order.
constexpr std::array<std::array<int, 3>, 16> kVga = {{{0x00, 0x00, 0x00},
                                                      {0x00, 0x00, 0xAA},
                                                      {0x00, 0xAA, 0x00},
                                                      {0x00, 0xAA, 0xAA},
                                                      {0xAA, 0x00, 0x00},
                                                      {0xAA, 0x00, 0xAA},
                                                      {0xAA, 0x55, 0x00},
                                                      {0xAA, 0xAA, 0xAA},
                                                      {0x55, 0x55, 0x55},
                                                      {0x55, 0x55, 0xFF},
                                                      {0x55, 0xFF, 0x55},
                                                      {0x55, 0xFF, 0xFF},
                                                      {0xFF, 0x55, 0x55},
                                                      {0xFF, 0x55, 0xFF},
                                                      {0xFF, 0xFF, 0x55},
                                                      {0xFF, 0xFF, 0xFF}}};

// Picks the palette entry with the smallest squared RGB distance; on a tie the lower index stays.
// Grey 95,95,95 is 300 away from 0x55,0x55,0x55 and so gives 8.
int nearestVga(int r, int g, int b) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    long dr = r - kVga[i][0], dg = g - kVga[i][1], db = b - kVga[i][2];
    long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

// ANSI colour order (1 red, 4 blue) to PC order (1 blue, 4 red).
int ansiToPc(int ansi) { return (ansi & 0x0A) | ((ansi & 1) << 2) | ((ansi & 4) >> 2); }

// Numbers below 16 are the ANSI colours, 16 to 231 a 6x6x6 colour cube, and the rest a grey ramp
// from 8 to 238. For 196, 180 is left after the subtraction, which splits into steps 5, 0, 0: the
// colour 255,0,0, nearest to PC colour 4.
int xterm256ToPc(int n) {
  if (n < 16) return ansiToPc(n);
  if (n < 232) {
    n -= 16;
    static const int steps[6] = {0, 95, 135, 175, 215, 255};
    return nearestVga(steps[n / 36], steps[(n / 6) % 6], steps[n % 6]);
  }
  int v = 8 + (n - 232) * 10;
  return nearestVga(v, v, v);
}

// The colours in PC order as they were set, before any reversal; cells() swaps them when it builds
// an attribute. The defaults are what code 0 returns to.
struct Pen {
  int fg = 7, bg = 0;
  bool bold = false, reverse = false;
};

// Applies the codes from left to right on top of what the pen already holds. "1;31" turns bold on
// and sets the foreground to 4, because ANSI red 1 is PC red 4.
void applySgr(Pen& pen, const std::string& params) {
  std::vector<int> p;
  std::stringstream s(params);
  std::string item;
  while (std::getline(s, item, ';')) p.push_back(item.empty() ? 0 : std::atoi(item.c_str()));
  // An escape with no parameters means a reset, the same as code 0.
  if (p.empty()) p.push_back(0);
  for (std::size_t i = 0; i < p.size(); ++i) {
    int v = p[i];
    if (v == 0) {
      pen = Pen{};
    } else if (v == 1) {
      pen.bold = true;
    } else if (v == 22) {
      pen.bold = false;
    } else if (v == 7) {
      pen.reverse = true;
    } else if (v == 27) {
      pen.reverse = false;
    } else if (v >= 30 && v <= 37) {
      pen.fg = ansiToPc(v - 30);
    } else if (v == 39) {
      pen.fg = 7;
    } else if (v >= 40 && v <= 47) {
      pen.bg = ansiToPc(v - 40);
    } else if (v == 49) {
      pen.bg = 0;
    } else if (v >= 90 && v <= 97) {
      pen.fg = ansiToPc(v - 90) + 8;
    } else if (v >= 100 && v <= 107) {
      pen.bg = ansiToPc(v - 100) + 8;
    } else if ((v == 38 || v == 48) && i + 1 < p.size()) {
      // Extended colours take their arguments from the same list, so the index has to move past
      // them. Otherwise the last number of "38;5;1" would be read again as bold. The pen keeps its
      // colour when the arguments are incomplete or of another kind.
      int colour = -1;
      if (p[i + 1] == 5 && i + 2 < p.size()) {
        colour = xterm256ToPc(p[i + 2]);
        i += 2;
      } else if (p[i + 1] == 2 && i + 4 < p.size()) {
        colour = nearestVga(p[i + 2], p[i + 3], p[i + 4]);
        i += 4;
      }
      if (colour >= 0) (v == 38 ? pen.fg : pen.bg) = colour;
    }
  }
}

// Reads one character at i, which must be inside the string, and leaves i just after it. The lead
// byte gives the number of continuation bytes and the mask for its own bits: E2 96 80 has two, the
// mask is 0x0F, and the result is U+2580. A sequence cut off by the end of the string stops there.
char32_t decodeUtf8(const std::string& s, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  char32_t cp = b & (0x3F >> extra);
  for (int k = 0; k < extra && i < s.size(); ++k)
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return cp;
}

}  // namespace

TmuxSession::TmuxSession() : TmuxSession(Options{}) {}

TmuxSession::TmuxSession(Options options) : options_(std::move(options)) {
  std::string tmpl = (fs::temp_directory_path() / "torvik-e2e-XXXXXX").string();
  char* made = ::mkdtemp(tmpl.data());
  if (made == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = std::string(made) + "/";
  prog_ = root_ + "prog/";
  data_ = root_ + "data/";
  home_ = root_ + "home/";
  xdg_ = root_ + "xdg/";
  for (const auto& d : {prog_, data_, home_, xdg_}) fs::create_directories(d);
  // A socket of its own means a separate tmux server, so sessions of the user or of other tests
  // are not touched, and kill-server ends this one alone.
  socket_ = root_ + "sock";
}

// The server is stopped before its directory is removed. Owner permissions are then restored
// throughout the tree, because a test may have taken them away and remove_all could not empty such
// a directory.
TmuxSession::~TmuxSession() {
  if (started_) tmux("kill-server");
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(root_, ec))
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(root_, ec);
}

// Error output is merged in, so on failure the returned text holds tmux's message, which start()
// puts into error_.
std::string TmuxSession::tmux(const std::string& arguments, int* status) {
  return runCommand("tmux -S " + shellQuote(socket_) + " -f " + shellQuote(root_ + "tmux.conf") +
                        " " + arguments + " 2>&1",
                    status);
}

// On false, error_ holds the reason. The outer script prepares the environment and outlives the
// program to record how it ended; the inner one turns into the program.
bool TmuxSession::start() {
  std::string binary = options_.binary;
  if (options_.copyBinary) {
    std::error_code ec;
    std::string target = prog_ + "torvik";
    fs::copy_file(binary, target, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      error_ = "cannot copy " + binary + ": " + ec.message();
      return false;
    }
    // The printing module lives beside the program.
    const fs::path module = fs::path(binary).parent_path() / "torvik-spool.so";
    if (fs::exists(module)) fs::copy_file(module, prog_ + "torvik-spool.so", fs::copy_options::overwrite_existing, ec);
    binary = target;
  }

  // With the status line off, the pane gets the full height of the window, which the size check
  // below expects.
  writeBytes(root_ + "tmux.conf",
             "set -g status off\n"
             "set -g remain-on-exit on\n"
             "set -g escape-time 10\n"
             "set -g extended-keys on\n"
             "set -g default-terminal tmux-256color\n"
             "set -g history-limit 100\n");

  // The shell writes its own process id and then execs the command, which keeps that id. The pid
  // file therefore names the program and not a shell around it.
  std::string inner = "echo $$ > " + shellQuote(root_ + "pid") + "\nexec " +
                      (options_.command.empty() ? std::string("\"$TORVIK\"") : options_.command) +
                      "\n";
  writeBytes(root_ + "inner.sh", inner);

  std::string outer = "export HOME=" + shellQuote(home_) + "\n";
  outer += "export XDG_CONFIG_HOME=" + shellQuote(xdg_) + "\n";
  outer += "export TORVIK=" + shellQuote(binary) + "\n";
  for (const auto& [name, value] : options_.environment)
    outer += "export " + name + "=" + shellQuote(value) + "\n";
  // If this fails, the script ends without writing a status file, and waitForExit() can only time
  // out.
  outer += "cd " + shellQuote(data_) + " || exit 99\n";
  outer += "sh " + shellQuote(root_ + "inner.sh") + "\n";
  // Saved at once, because the next command overwrites $?.
  outer += "st=$?\n";
  outer += "stty -a > " + shellQuote(root_ + "stty.txt") + " 2>&1\n";
  // Written under another name and then renamed, so that hasEnded() never sees a status file that
  // is still empty. The terminal settings are written earlier, so they are complete once the
  // status exists.
  outer += "echo $st > " + shellQuote(root_ + "status.tmp") + "\n";
  outer += "mv " + shellQuote(root_ + "status.tmp") + " " + shellQuote(root_ + "status") + "\n";
  // Printed after the rename: once the marker is on the screen, the status file is there too.
  outer += std::string("printf '%s\\n' ") + kEndedMarker + "\n";
  // Keeps the pane's shell alive, so the last screen can still be captured.
  outer += "exec sleep 100000\n";
  writeBytes(root_ + "run.sh", outer);

  int status = 0;
  // The path is quoted twice: the inner quotes are for the shell that tmux starts in the pane, the
  // outer ones for the shell that runs the tmux command.
  std::string out = tmux("new-session -d -s torvik -x " + std::to_string(options_.columns) +
                             " -y " + std::to_string(options_.rows) + " " +
                             shellQuote("sh " + shellQuote(root_ + "run.sh")),
                         &status);
  if (status != 0) {
    error_ = "tmux new-session failed: " + out;
    return false;
  }
  // Set before the size check, so that the destructor also stops the server when that check fails.
  started_ = true;
  std::string size = display("#{pane_width}x#{pane_height}");
  std::string want = std::to_string(options_.columns) + "x" + std::to_string(options_.rows);
  if (size != want) {
    error_ = "pane is " + size + ", not " + want;
    return false;
  }
  return true;
}

void TmuxSession::sendKeys(const std::vector<std::string>& keyNames) {
  std::string args = "send-keys -t torvik";
  for (const auto& k : keyNames) args += " " + shellQuote(k);
  tmux(args);
}

// With -l tmux types the text literally: "Enter" arrives as five letters, where sendKeys() would
// press the key.
void TmuxSession::sendText(const std::string& text) {
  tmux("send-keys -t torvik -l " + shellQuote(text));
}

void TmuxSession::sendBytes(const std::string& bytes) {
  if (bytes.empty()) return;
  std::string args = "send-keys -t torvik -H";
  char hex[4];
  // Taken as unsigned, since a negative char would be widened and print as ffffff80 instead of 80.
  // An up arrow, ESC [ A, is sent as 1b 5b 41.
  for (unsigned char b : bytes) {
    std::snprintf(hex, sizeof hex, "%02x", b);
    args += " ";
    args += hex;
  }
  tmux(args);
}

std::string TmuxSession::captureEscapes() { return tmux("capture-pane -t torvik -p -e -N"); }

// Returns exactly the configured number of rows, joined by newlines with none after the last.
// Missing rows become blank and short ones are padded, with width counted in characters, not
// bytes.
std::string TmuxSession::capture() {
  std::string raw = tmux("capture-pane -t torvik -p -N");
  std::vector<std::string> lines;
  std::stringstream s(raw);
  std::string line;
  while (std::getline(s, line)) lines.push_back(line);
  lines.resize(options_.rows);
  std::string out;
  for (int r = 0; r < options_.rows; ++r) {
    std::string& l = lines[r];
    std::size_t width = 0;
    for (std::size_t i = 0; i < l.size();) {
      decodeUtf8(l, i);
      ++width;
    }
    if (width < static_cast<std::size_t>(options_.columns))
      l.append(options_.columns - width, ' ');
    out += l;
    if (r + 1 < options_.rows) out += '\n';
  }
  return out;
}

// Walks the captured text once, keeping a pen and a position. The pen is not reset at a newline,
// since a colour stays in force until another escape changes it.
std::vector<std::vector<TmuxSession::Cell>> TmuxSession::cells() {
  std::string raw = captureEscapes();
  std::vector<std::vector<Cell>> grid(options_.rows, std::vector<Cell>(options_.columns));
  Pen pen;
  int r = 0, c = 0;
  for (std::size_t i = 0; i < raw.size() && r < options_.rows;) {
    unsigned char b = static_cast<unsigned char>(raw[i]);
    if (b == '\n') {
      ++r;
      c = 0;
      ++i;
      continue;
    }
    if (b == 0x1B && i + 1 < raw.size() && raw[i + 1] == '[') {
      std::size_t j = i + 2;
      while (j < raw.size() && !(raw[j] >= 0x40 && raw[j] <= 0x7E)) ++j;
      if (j < raw.size() && raw[j] == 'm') applySgr(pen, raw.substr(i + 2, j - i - 2));
      i = j + 1;
      continue;
    }
    std::size_t start = i;
    char32_t cp = decodeUtf8(raw, i);
    if (c < options_.columns) {
      Cell& cell = grid[r][c];
      cell.glyph = raw.substr(start, i - start);
      int byte = cp == ' ' ? ' ' : platform::unicodeToCp437(cp);
      // Characters with no CP437 code show as "?" here, while glyph keeps the original UTF-8.
      cell.ch = byte < 0 ? '?' : byte;
      int fg = pen.fg, bg = pen.bg;
      // Reversal is resolved here, so attr holds the colours as seen: 7 on 0 reversed gives 0x70.
      if (pen.reverse) std::swap(fg, bg);
      cell.attr = ((bg & 0x0F) << 4) | (fg & 0x0F);
      cell.bold = pen.bold;
    }
    ++c;
  }
  return grid;
}

// Rows count from 1; a number outside the screen gives an empty string.
std::string TmuxSession::row(int r) {
  std::string screen = capture();
  std::stringstream s(screen);
  std::string line;
  for (int k = 1; std::getline(s, line); ++k)
    if (k == r) return line;
  return {};
}

// The screen is tested before the clock, so the predicate runs at least once even with a zero
// timeout.
bool TmuxSession::waitUntil(const std::function<bool(const std::string&)>& predicate,
                            std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (predicate(capture())) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool TmuxSession::waitFor(const std::string& text, std::chrono::milliseconds timeout) {
  return waitUntil([&](const std::string& s) { return s.find(text) != std::string::npos; },
                   timeout);
}

// Also succeeds at once if the text has not appeared yet, so wait for it to show first when its
// disappearance matters.
bool TmuxSession::waitForAbsent(const std::string& text, std::chrono::milliseconds timeout) {
  return waitUntil([&](const std::string& s) { return s.find(text) == std::string::npos; },
                   timeout);
}

int TmuxSession::programPid(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::string text = readBytes(root_ + "pid");
    // The closing newline shows that the id was written in full; a missing or unfinished file is
    // polled again. On timeout the result is 0.
    if (!text.empty() && text.back() == '\n') return std::atoi(text.c_str());
    if (std::chrono::steady_clock::now() > deadline) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool TmuxSession::hasEnded() { return fs::exists(root_ + "status"); }

// Returns the recorded exit status, or -1 if none appears in time.
int TmuxSession::waitForExit(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!hasEnded()) {
    if (std::chrono::steady_clock::now() > deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::atoi(readBytes(root_ + "status").c_str());
}

std::string TmuxSession::sttyAfterExit() { return readBytes(root_ + "stty.txt"); }

bool TmuxSession::signal(int signalNumber) {
  int pid = programPid();
  // A pid of 0 means none was found, and kill() with 0 would signal the test's own process group.
  return pid > 0 && ::kill(pid, signalNumber) == 0;
}

// Asks tmux to expand a format such as #{pane_width}. Trailing line ends are cut so that the
// answer can be compared directly.
std::string TmuxSession::display(const std::string& format) {
  std::string out = tmux("display-message -t torvik -p " + shellQuote(format));
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

}  // namespace torvik::testing
