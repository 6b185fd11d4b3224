/*
 * Puts error codes into words and decides what follows a failure. Returning from the handler means
 * that the failed operation is tried again; the other two ways out are exceptions that
 * StartProgram catches, one to restart and one to end the program. The step noted at Main Menu
 * outlives the restart, which is how a second failure of the same step is recognised.
 */
#include "shell/run_time_errors.h"

#include "console/prompt_box.h"
#include "console/run_time_error.h"
#include "platform/services.h"
#include "shell/configuration.h"
#include "slfile/item_table.h"

namespace torvik::shell {

const char kUnknownErrorText[] = "Unrecognized error number";

// A code without a case of its own, such as 51, gets the unknown-error text, so the result is
// never empty.
std::string RunTimeErrorText(int code) {
  switch (code) {
    case 5: return "Illegal function call";
    case 6: return "Arithmetic overflow error";
    case 7: return "Out of memory";
    case 9: return "Array subscript out of range";
    case 11: return "Division by zero";
    case 13: return "Type mismatch";
    case 14: return "Out of string space";
    case 24: return "Device timeout";
    case 25: return "Device fault";
    case 27: return "Printer out of paper";
    case 52: return "Bad filename or number";
    case 53: return "File not found";
    case 54: return "Bad file mode";
    case 55: return "File already OPEN";
    case 57: return "Device I/O error";
    case 58: return "File already exists";
    case 59: return "Bad record length";
    case 61: return "Disk full";
    case 62: return "INPUT past end of file";
    case 63: return "Bad record number";
    case 64: return "Bad filename";
    case 67: return "Too many files";
    case 68: return "Device unavailable";
    case 70: return "Permission denied";
    case 71: return "Disk not ready";
    case 72: return "Disk media error";
    case 74: return "Cannot NAME across disks";
    case 75: return "Path or file access error";
    case 76: return "Path not found";
    default: return kUnknownErrorText;
  }
}

namespace {

// The start-up step whose failure the user answered with Main Menu.
std::string restartedAt;

}  // namespace

// Forgets the noted step, so that a later failure brings up the box again.
void StartupFilesReady() { restartedAt.clear(); }

void HandleRunTimeError(int code) {
  // If step X fails, Main Menu notes X and restarts; when X fails again the names match and the
  // run ends. The test for an empty step keeps errors outside any step from matching an empty
  // note.
  if (!startupStep.empty() && startupStep == restartedAt) {
    platform::files().closeAll();
    throw StartupFailed{code, startupStep};
  }
  int answer = 0;
  console::PromptBox(RunTimeErrorText(code), "<R> = Retry    <Esc> = Main Menu", "Rr", answer);
  if (answer == 'R' || answer == 'r') return;
  restartedAt = startupStep;
  // Main Menu leaves the open SL: another program may have it now.
  slfile::releaseCurrentFile();
  platform::files().closeAll();
  throw console::RestartProgram{};
}

}  // namespace torvik::shell
