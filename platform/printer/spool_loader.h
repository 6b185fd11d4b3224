// The PDF and CUPS ports live in a module beside the program, torvik-spool.so, so that
// cairo, fontconfig and libcups (and the fifty libraries behind them) are loaded only
// when a printout goes to a PDF or a CUPS queue; every other run starts without them.
#pragma once

#include <string>

#include "platform/printer/spool_ports.h"

namespace torvik::platform {

// The module's ports, loaded at the first call (from any thread). Null, with why, when the
// module is not beside the program or cannot be loaded.
const SpoolPorts* spoolPorts(std::string& why);

// Ports linked into the program itself take the module's place (tests link them).
void useSpoolPorts(const SpoolPorts* ports);

// The file name of the module.
extern const char kSpoolModuleName[];

}  // namespace torvik::platform
