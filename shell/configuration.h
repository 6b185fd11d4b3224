// TORVIK.cfg (default printer and data path), the program directory, the start-up files
// and the Set Up > Default Data Path dialogue.
#pragma once

#include <cstdint>
#include <string>

namespace torvik::shell {

extern const char kConfigurationName[];  // "TORVIK.cfg"
extern const char kBadPathText[];

struct Configuration {
  std::int16_t defaultPrinter = 1;
  std::string dataPath;  // ends with "/"
};

// The two CR LF lines, the path quoted.
std::string EncodeConfiguration(const Configuration& configuration);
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
void WriteConfiguration();
void PrepareStartupFiles();
void EditDefaultDataPath();

}  // namespace torvik::shell
