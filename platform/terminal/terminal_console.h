// The console on a real terminal: /dev/tty in raw mode on the alternate screen, the
// diffing CP437 -> UTF-8 renderer, and the input decoder. The modes it turns on and the
// one restore that turns them off on every way out come from terminal_modes.h.
#pragma once

#include <memory>
#include <string>

#include "platform/console.h"

namespace torvik::platform {

class TerminalConsole : public Console {
 public:
  TerminalConsole();
  ~TerminalConsole() override;
  // Opens /dev/tty. False (with a reason) when there is no controlling terminal, or when
  // TERM names a terminal that cannot address the cursor (nothing is written then).
  bool open(std::string& reason);
  // Opens the given terminal device instead (a pseudo-terminal in tests).
  bool openDevice(const std::string& path, std::string& reason);

  bool start() override;
  void stop() override;
  bool pollEvent(InputEvent& event) override;
  void waitForInput() override;
  void present() override;
  void beep() override;
  bool isMonochrome() const override;
  // SIGHUP, SIGTERM, SIGQUIT and SIGINT, and the terminal hanging up, set it and wake the
  // wait. A program that has not ended some seconds later (5), or that gets the same
  // signal again (SIGHUP excepted), is ended by the signal, terminal restored.
  int terminationSignal() const override;
  // The seconds the program has to end after a termination signal (tests shorten it).
  static void setEndGrace(unsigned seconds);

  // What the terminal told us, for tests and diagnostics.
  bool keyboardProtocolActive() const;
  bool terminalAnswered() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace torvik::platform
