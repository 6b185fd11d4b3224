// The command-interpreter service: runs the user's shell in the foreground and waits.
#pragma once

#include <string>

namespace torvik::platform {

class CommandInterpreter {
 public:
  virtual ~CommandInterpreter() = default;
  // Runs the interpreter interactively ($COMSPEC, else $SHELL, else /bin/sh) on the
  // terminal and waits until the user leaves it. The greeting line is shown on the
  // terminal first. Returns 0, or a run-time error code when it could not be started.
  virtual int runInteractive(const std::string& greeting) = 0;
};

}  // namespace torvik::platform
