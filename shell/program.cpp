#include "shell/program.h"

namespace torvik::shell {

int StartProgram() { return 0; }

}  // namespace torvik::shell
