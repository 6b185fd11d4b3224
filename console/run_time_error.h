// Run-time errors: every file, directory and device primitive that a screen does not
// handle itself runs through WithRetry, which hands a failure to the program-wide
// handler. The handler returns for Retry (the primitive runs again) or throws
// RestartProgram for Main Menu.
#pragma once

#include <stdexcept>

namespace torvik::console {

using RunTimeErrorHandler = void (*)(int code);

// Thrown by the handler's Main Menu answer; caught at the program's restart point.
struct RestartProgram {};

// Thrown when an error is raised and no handler is installed (tests).
struct RunTimeError : std::runtime_error {
  explicit RunTimeError(int c) : std::runtime_error("run-time error"), code(c) {}
  int code;
};

void SetRunTimeErrorHandler(RunTimeErrorHandler handler);
RunTimeErrorHandler GetRunTimeErrorHandler();
// Hands the error to the installed handler (returns for Retry).
void RaiseRunTimeError(int code);

// Runs op (returning 0 or a run-time error code) until it succeeds.
template <class Op>
void WithRetry(Op&& op) {
  for (;;) {
    int code = op();
    if (code == 0) return;
    RaiseRunTimeError(code);
  }
}

}  // namespace torvik::console
