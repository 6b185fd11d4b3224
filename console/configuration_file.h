// TORVIK.cfg: its name, its two lines and its writer. It sits below the subsystems whose
// dialogs change a setting (the data path, the default printer).
#pragma once

#include <cstdint>
#include <string>

namespace torvik::console {

extern const char kConfigurationName[];  // "TORVIK.cfg"

struct Configuration {
  std::int16_t defaultPrinter = 1;
  std::string dataPath;  // ends with "/"
};

// The two CR LF lines, the path quoted.
std::string EncodeConfiguration(const Configuration& configuration);
// programDirectory + "TORVIK.cfg".
std::string ConfigurationPath();
// Replaces TORVIK.cfg with the shared defaultPrinter and dataPath (configuredDataPath
// while the run works elsewhere).
void WriteConfiguration();

}  // namespace torvik::console
