// TORVIK: keeps supply lists of tool kits and sets of equipment.
#include <cstdio>
#include <string>

#include "platform/posix/command_interpreter.h"
#include "platform/posix/posix_files.h"
#include "platform/services.h"
#include "platform/terminal/terminal_console.h"
#include "shell/program.h"

int main() {
  using namespace torvik::platform;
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
  int status = torvik::shell::StartProgram();
  terminal.stop();
  if (!torvik::shell::StartupFailureText.empty())
    std::fprintf(stderr, "torvik: %s\n", torvik::shell::StartupFailureText.c_str());
  return status;
}
