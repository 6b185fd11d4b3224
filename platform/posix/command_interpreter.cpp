#include "platform/posix/command_interpreter.h"

namespace torvik::platform {

int PosixCommandInterpreter::runInteractive() { return 0; }

}  // namespace torvik::platform
