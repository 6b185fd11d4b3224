// The printer-port backends, and the choice of one from a TORVIK_LPT1 value.
#pragma once

#include <memory>
#include <string>

#include "platform/printer_port.h"

namespace torvik::platform {

// The port a TORVIK_LPT1 value names: "pdf:PATH", "cups:", "cups:QUEUE",
// "cups-raw:QUEUE", "file:PATH", "dev:PATH", "socket:HOST:PORT" or "none". Null, with a
// one-line reason in error, for a value that names no port. Nothing is opened or
// connected here: a printer that is off or missing shows when printing.
std::unique_ptr<PrinterPort> makePrinterPort(const std::string& value, std::string& error);

// The printer device used when TORVIK_LPT1 is unset and no CUPS server answers:
// "dev:/dev/usb/lp0" or "dev:/dev/lp0" when that device is present, else "none". Never
// waits.
std::string defaultPrinterPortSpec();

// The port used when TORVIK_LPT1 is unset: the CUPS default destination when a CUPS
// server answers within a fraction of a second, else defaultPrinterPortSpec(). The choice
// is made in the background from here on; the first use of the port waits for it.
std::unique_ptr<PrinterPort> makeDefaultPrinterPort();

// The forms the factory knows, for messages ("file:PATH, dev:PATH, ...").
std::string printerPortForms();

}  // namespace torvik::platform
