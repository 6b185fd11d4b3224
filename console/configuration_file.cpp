/*
 * Builds the settings text from the shared printer number and data path and replaces the
 * configuration file with it.
 */
#include "console/configuration_file.h"

#include "console/run_time_error.h"
#include "console/shared_state.h"
#include "platform/services.h"

namespace torvik::console {

const char kConfigurationName[] = "TORVIK.cfg";

// Printer 2 and path /a/ give 2 on the first line and "/a/" on the second.
std::string EncodeConfiguration(const Configuration& c) {
  return std::to_string(c.defaultPrinter) + "\r\n\"" + c.dataPath + "\"\r\n";
}

std::string ConfigurationPath() { return shared.programDirectory + kConfigurationName; }

void WriteConfiguration() {
  const std::string& path =
      shared.configuredDataPath.empty() ? shared.dataPath : shared.configuredDataPath;
  const std::string bytes = EncodeConfiguration({shared.defaultPrinter, path});
  WithRetry([&] { return platform::files().replaceFile(ConfigurationPath(), bytes); });
}

}  // namespace torvik::console
