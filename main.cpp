// TORVIK: keeps supply lists of tool kits and sets of equipment.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/posix/command_interpreter.h"
#include "platform/posix/posix_files.h"
#include "platform/printer/printer_ports.h"
#include "platform/services.h"
#include "platform/terminal/terminal_console.h"
#include "shell/program.h"

int main() {
  using namespace torvik::platform;
  // The printer port is chosen once, before the terminal is touched, so a bad choice is
  // reported on a plain standard error.
  const char* lpt1 = std::getenv("TORVIK_LPT1");
  std::string why;
  std::unique_ptr<PrinterPort> printer = lpt1 != nullptr && *lpt1 != '\0'
                                             ? makePrinterPort(lpt1, why)
                                             : makeDefaultPrinterPort();
  if (!printer) {
    std::fprintf(stderr, "torvik: TORVIK_LPT1: %s\n", why.c_str());
    return 1;
  }

  TerminalConsole terminal;
  std::string reason;
  if (!terminal.open(reason)) {
    std::fprintf(stderr, "torvik: %s\n", reason.c_str());
    return 1;
  }
  PosixFiles files;
  PosixCommandInterpreter interpreter;
  auto& s = services();
  s.console = &terminal;
  s.files = &files;
  s.commandInterpreter = &interpreter;
  s.printer = printer.get();
  int status = torvik::shell::StartProgram();
  terminal.stop();
  if (!torvik::shell::StartupFailureText.empty())
    std::fprintf(stderr, "torvik: %s\n", torvik::shell::StartupFailureText.c_str());
  return status;
}
