// The command interpreter on POSIX: $COMSPEC, else $SHELL, else /bin/sh.
#pragma once

#include "platform/command_interpreter.h"

namespace torvik::platform {

class PosixCommandInterpreter : public CommandInterpreter {
 public:
  int runInteractive(const std::string& greeting) override;
};

}  // namespace torvik::platform
