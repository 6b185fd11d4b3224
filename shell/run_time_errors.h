// The program-wide run-time error handler: the error's text with Retry or Main Menu.
#pragma once

#include <string>

namespace torvik::shell {

extern const char kUnknownErrorText[];

// The text shown for a run-time error code.
std::string RunTimeErrorText(int code);

// R or r returns (the failed primitive runs again); Esc closes every file and throws
// console::RestartProgram.
void HandleRunTimeError(int code);

}  // namespace torvik::shell
