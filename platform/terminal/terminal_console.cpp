#include "platform/terminal/terminal_console.h"

namespace torvik::platform {

struct TerminalConsole::Impl {};
TerminalConsole::TerminalConsole() : impl_(std::make_unique<Impl>()) {}
TerminalConsole::~TerminalConsole() = default;
bool TerminalConsole::open(std::string& reason) { reason = "not built yet"; return false; }
bool TerminalConsole::start() { return false; }
void TerminalConsole::stop() {}
bool TerminalConsole::pollEvent(InputEvent&) { return false; }
void TerminalConsole::waitForInput() {}
void TerminalConsole::present() {}
void TerminalConsole::beep() {}
bool TerminalConsole::isMonochrome() const { return false; }

}  // namespace torvik::platform
