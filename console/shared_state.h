// The program-wide values every part of the system reads or changes.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"

namespace torvik::console {

struct SharedState {
  std::string dataPath;          // directory of the SL files, ends with "/"
  // While a run works on a data path of its own (torvik --data DIR): the one TORVIK.cfg
  // holds, which writing the file keeps. Empty otherwise.
  std::string configuredDataPath;
  std::string currentFileName;   // name and extension of the SL file worked on
  std::string programDirectory;  // where TORVIK.cfg and TORVIK.prn live, ends with "/"
  std::int16_t defaultPrinter = 1;
  std::int16_t printerPort = 1;
  std::int16_t recordCount = 0;  // records of the open SL file
  ConsoleRecord menuRecord;
};

extern SharedState shared;

// The pending-changes mark of the open SL file: set by typing and the item operations,
// cleared by opening a file and by every completed save.
extern bool pendingChanges;

}  // namespace torvik::console
