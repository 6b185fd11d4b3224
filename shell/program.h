// Start-up, the main loop, the command-interpreter visit and the exit.
#pragma once

#include "console/field_editor.h"
#include "shell/dispatch.h"

namespace torvik::shell {

// The exit-key list that lets only Esc end a field besides Enter.
extern console::ExitKeyList EscOnlyExitKeys;

// The program: returns the exit status (1 when the console could not be set up, or when a
// start-up step failed again after Main Menu; StartupFailureText then says what failed).
int StartProgram();
extern std::string StartupFailureText;
// The loop of title screen, menu and chosen action; returns after Quit > Quit.
void RunMainLoop();
// Quit > Quit: the farewell boxes, the console handed back.
MenuOutcome ExitProgram();
// Quit > Dos: the command interpreter on the restored terminal, then a full repaint.
MenuOutcome ShellToSystem();

}  // namespace torvik::shell
