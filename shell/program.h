// Start-up, the main loop, the run-time error handler and the exit.
#pragma once

namespace torvik::shell {

// The program: returns the exit status.
int StartProgram();

}  // namespace torvik::shell
