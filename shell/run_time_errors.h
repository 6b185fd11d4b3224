// The program-wide run-time error handler: the error's text with Retry or Main Menu.
#pragma once

#include <string>

namespace torvik::shell {

extern const char kUnknownErrorText[];

// The text shown for a run-time error code.
std::string RunTimeErrorText(int code);

// Thrown instead of the box when a start-up step fails again right after Main Menu
// restarted the program because of it: the cause is still there, and asking again would
// keep the user in the box for ever.
struct StartupFailed {
  int code;
  std::string step;  // the file or directory of the step
};

// R or r returns (the failed primitive runs again); Esc closes every file and throws
// console::RestartProgram.
void HandleRunTimeError(int code);
// The start-up files are ready: a later failure is no longer a failure of the start-up.
void StartupFilesReady();

}  // namespace torvik::shell
