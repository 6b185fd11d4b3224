// TORVIK.cfg (default printer and data path), the program directory, the start-up files
// and the Set Up > Default Data Path dialogue.
#pragma once

#include <cstdint>
#include <string>

#include "console/configuration_file.h"

namespace torvik::shell {

using console::Configuration;
using console::EncodeConfiguration;
using console::kConfigurationName;
using console::WriteConfiguration;

extern const char kBadPathText[];

// Reads the two lines; a setting that cannot be read keeps the value it has in
// `configuration` (the caller passes the first-run defaults).
void DecodeConfiguration(const std::string& bytes, Configuration& configuration);

// The running program's full path.
std::string FindProgramPath();
// Where TORVIK.cfg and TORVIK.prn live, ending with "/": the program's directory, or
// $XDG_CONFIG_HOME/torvik/ (~/.config/torvik/) when that is not writable (created here).
std::string FindProgramDirectory();
// The first-run data path: the current directory, ending with "/".
std::string DefaultDataPath();
// A typed directory made absolute and tidied ("." and ".." removed), ending with "/".
std::string AbsoluteDirectory(const std::string& typed, const std::string& currentDirectory);

// The file or directory the start-up is working on (the program directory, TORVIK.cfg,
// TORVIK.prn); empty once the start-up files are ready.
extern std::string startupStep;

// The data path of this run (torvik --data DIR), ending with "/"; empty for the one
// TORVIK.cfg holds. Set Up > Default Data Path ends it: the user's choice counts from then.
extern std::string dataPathForThisRun;

void ReadConfiguration();
void PrepareStartupFiles();
void EditDefaultDataPath();

}  // namespace torvik::shell
