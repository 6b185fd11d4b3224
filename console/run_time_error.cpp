/*
 * Keeps one handler for the whole program and passes raised codes to it, throwing RunTimeError
 * while none is installed.
 */
#include "console/run_time_error.h"

namespace torvik::console {
namespace {
RunTimeErrorHandler g_handler = nullptr;
}

void SetRunTimeErrorHandler(RunTimeErrorHandler handler) { g_handler = handler; }
RunTimeErrorHandler GetRunTimeErrorHandler() { return g_handler; }

void RaiseRunTimeError(int code) {
  if (g_handler == nullptr) throw RunTimeError(code);
  g_handler(code);
}

}  // namespace torvik::console
