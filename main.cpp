// TORVIK: keeps supply lists of tool kits and sets of equipment.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "platform/headless/headless_console.h"
#include "platform/posix/command_interpreter.h"
#include "platform/posix/posix_files.h"
#include "platform/printer/printer_ports.h"
#include "platform/services.h"
#include "platform/terminal/terminal_console.h"
#include "shell/program.h"

namespace {

using namespace torvik::platform;

// The port TORVIK_LPT1 names, or the one found on this machine.
std::unique_ptr<PrinterPort> printerPort(std::string& why) {
  const char* lpt1 = std::getenv("TORVIK_LPT1");
  return lpt1 != nullptr && *lpt1 != '\0' ? makePrinterPort(lpt1, why) : makeDefaultPrinterPort();
}

int runFullScreen() {
  // The printer port is chosen once, before the terminal is touched, so a bad choice is
  // reported on a plain standard error.
  std::string why;
  std::unique_ptr<PrinterPort> printer = printerPort(why);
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
  PosixCommandInterpreter interpreter;
  auto& s = services();
  s.console = &terminal;
  s.commandInterpreter = &interpreter;
  s.printer = printer.get();
  int status = torvik::shell::StartProgram();
  terminal.stop();
  if (!torvik::shell::StartupFailureText.empty())
    std::fprintf(stderr, "torvik: %s\n", torvik::shell::StartupFailureText.c_str());
  return status;
}

// The batch commands never touch the terminal: the screens they run draw on a console
// that nobody watches.
int runCommand(const torvik::cli::CommandLine& commandLine) {
  HeadlessConsole console;
  services().console = &console;
  const torvik::cli::BatchPlatform platform{makePrinterPort, printerPort};
  return torvik::cli::RunCommand(commandLine, platform, stdout, stderr);
}

}  // namespace

int main(int argc, char** argv) {
  const auto commandLine =
      torvik::cli::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  PosixFiles files;
  services().files = &files;
  if (commandLine.command != torvik::cli::Command::FullScreen) return runCommand(commandLine);
  if (!torvik::cli::PrepareFullScreen(commandLine, stderr)) return torvik::cli::kTrouble;
  return runFullScreen();
}
