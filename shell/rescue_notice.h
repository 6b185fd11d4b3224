// The rescue files: NAME.SAV written when the program is told to end with unsaved
// changes, and the notice at start-up that lists those of the data directory.
#pragma once

#include <string>
#include <vector>

namespace torvik::shell {

// The .SAV files of the data directory, in the order the directory lists them.
std::vector<std::string> RescueFiles();
// When the data directory holds .SAV files: a box over the title screen that names them
// and says what to do with them, until a key is pressed. Otherwise nothing.
void ShowRescueNotice();

// The end of the program on a termination signal: the table of an open file with
// pending changes goes to NAME.SAV (the SL itself is left as it is), the file's lock is
// given up and the console handed back. Returns the exit status, 128 + signal; message
// receives what became of the changes, for standard error (empty when nothing was open).
int EndOnSignal(int signal, std::string& message);

}  // namespace torvik::shell
