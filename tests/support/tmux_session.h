// End-to-end driver: the real torvik binary in a detached tmux session of exactly 80x25
// on a tmux server of its own (its socket in a fresh temporary directory, so tests can
// run in parallel), with keys sent in and the pane read back as text and colours.
//
// Layout of the temporary directory:
//   prog/torvik  a copy of the binary and of the printing module beside it (its
//                directory is the program directory, so TORVIK.cfg and TORVIK.prn
//                land there)
//   data/        the working directory the program starts in
//   home/, xdg/  HOME and XDG_CONFIG_HOME, so nothing touches the real home
// The pane runs a wrapper shell: it starts the binary, then records its exit status and
// `stty -a`, prints kEndedMarker and stays alive, so the restored terminal can be checked.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace torvik::testing {

class TmuxSession {
 public:
  struct Options {
    std::string binary = TORVIK_BINARY;
    bool copyBinary = true;  // false: run `binary` where it is
    // Extra environment for the program (TERM, COLORTERM, NO_COLOR, SHELL, ...).
    std::vector<std::pair<std::string, std::string>> environment;
    // Replaces the program command inside the wrapper, e.g. "torvik </dev/null >out".
    // The binary's path is available to it as "$TORVIK".
    std::string command;
    int columns = 80;
    int rows = 25;
  };

  // One cell of the pane, decoded from `capture-pane -e`: the CP437 byte (or '?') and a
  // PC attribute byte (low nibble foreground, high nibble background).
  struct Cell {
    std::string glyph = " ";  // UTF-8 as tmux shows it
    int ch = ' ';             // CP437 byte
    int attr = 0x07;
    bool bold = false;
  };

  static constexpr const char* kEndedMarker = "TORVIK-WRAPPER-ENDED";

  TmuxSession();
  explicit TmuxSession(Options options);
  ~TmuxSession();  // kills the server and removes the temporary directory
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Starts the pane. False (with the reason in error()) when tmux could not start.
  bool start();
  const std::string& error() const { return error_; }

  const std::string& root() const { return root_; }               // ends with "/"
  const std::string& programDirectory() const { return prog_; }   // ends with "/"
  const std::string& dataDirectory() const { return data_; }      // ends with "/"
  const std::string& homeDirectory() const { return home_; }      // ends with "/"
  const std::string& configHome() const { return xdg_; }          // ends with "/"
  std::string file(const std::string& pathInRoot) const { return root_ + pathInRoot; }

  // tmux key names ("Down", "Enter", "Escape", "M-f", "C-m", "F3"), one per argument.
  void sendKeys(const std::vector<std::string>& keyNames);
  void sendKey(const std::string& keyName) { sendKeys({keyName}); }
  // Literal text, typed as it is.
  void sendText(const std::string& text);
  // Raw bytes, as the terminal would receive them (escape sequences, UTF-8).
  void sendBytes(const std::string& bytes);

  // The pane as rows of UTF-8 text joined with '\n' (trailing blanks kept to the width).
  std::string capture();
  // The pane with SGR escapes (`capture-pane -e`), as tmux prints it.
  std::string captureEscapes();
  // The pane decoded into cells.
  std::vector<std::vector<Cell>> cells();
  // One row (1-based) of a fresh capture, UTF-8.
  std::string row(int row);

  // Polls the pane every ~20 ms until it contains text (or the predicate holds).
  bool waitFor(const std::string& text, std::chrono::milliseconds timeout = kDefaultTimeout);
  bool waitUntil(const std::function<bool(const std::string& screen)>& predicate,
                 std::chrono::milliseconds timeout = kDefaultTimeout);
  // Waits until the text has been absent for a whole poll after being present or not.
  bool waitForAbsent(const std::string& text,
                     std::chrono::milliseconds timeout = kDefaultTimeout);

  // The program's process id (0 until it has started).
  int programPid(std::chrono::milliseconds timeout = kDefaultTimeout);
  // True once the program has ended (the wrapper recorded its status).
  bool hasEnded();
  // Waits for the end; the exit status (128 + signal when killed), or -1 on time-out.
  int waitForExit(std::chrono::milliseconds timeout = kDefaultTimeout);
  // `stty -a` as the wrapper saw it right after the program ended.
  std::string sttyAfterExit();
  // Sends a signal to the program.
  bool signal(int signalNumber);

  // `display-message -p FORMAT` for the pane, e.g. "#{cursor_flag}", "#{alternate_on}".
  std::string display(const std::string& format);

  static constexpr std::chrono::milliseconds kDefaultTimeout{8000};

 private:
  std::string tmux(const std::string& arguments, int* status = nullptr);
  Options options_;
  std::string root_, prog_, data_, home_, xdg_, socket_, error_;
  bool started_ = false;
};

// Runs a shell command, returns its standard output; status receives the exit status.
std::string runCommand(const std::string& command, int* status = nullptr);
// Quotes a text for sh.
std::string shellQuote(const std::string& text);

}  // namespace torvik::testing
