// The entry point of torvik-spool.so, the module that holds the PDF and CUPS ports and
// the libraries they draw on.
#include "platform/printer/spool_ports.h"

extern "C" __attribute__((visibility("default"))) const torvik::platform::SpoolPorts*
torvik_spool_ports() {
  static const torvik::platform::SpoolPorts ports{torvik::platform::makePdfPort,
                                                 torvik::platform::makeCupsPort,
                                                 torvik::platform::probeCupsDefaultDestination};
  return &ports;
}
