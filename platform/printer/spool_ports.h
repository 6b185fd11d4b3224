// The printer ports that spool a whole document and deliver it at its end: a PDF file,
// or a CUPS queue taking PDF or the bytes unchanged.
//
// While a port cannot print (the font is missing, the PDF directory is missing or
// full, the queue is stopped or gone) description() names the port and then says why,
// after ": ", for the program to show beside the printer status dialog.
#pragma once

#include <memory>
#include <string>

#include "platform/printer_port.h"

namespace torvik::platform {

// pdf:PATH. PATH an existing directory, or one not ending in ".pdf": a file per
// document in it, NAME.INV.pdf or NAME.LST.pdf for an SL NAME.KTL, "Test Print.pdf" and
// "Blank Form.pdf" for the others. PATH ending in ".pdf": that file, holding the
// documents of the last print job (the files of one job follow each other in it). The paper is read now (systemPaper); null, with error set, for an empty PATH
// or an unknown paper.
std::unique_ptr<PrinterPort> makePdfPort(const std::string& path, std::string& error);

// cups:QUEUE (raw false: the document is sent as the rendered PDF) or cups-raw:QUEUE (the
// bytes as they came). An empty QUEUE is the CUPS default destination, looked up at each
// print. Null, with error set, for a name CUPS cannot have or (PDF) an unknown paper.
std::unique_ptr<PrinterPort> makeCupsPort(const std::string& queue, bool raw,
                                          std::string& error);

// The CUPS default destination (LPDEST, PRINTER, lpoptions, else the server's default)
// when a server answers within timeoutMs and holds that queue; empty otherwise.
std::string probeCupsDefaultDestination(int timeoutMs);

// The three above, as the module that holds them hands them out (spool_loader.h).
struct SpoolPorts {
  std::unique_ptr<PrinterPort> (*makePdfPort)(const std::string& path, std::string& error);
  std::unique_ptr<PrinterPort> (*makeCupsPort)(const std::string& queue, bool raw,
                                               std::string& error);
  std::string (*probeCupsDefaultDestination)(int timeoutMs);
};

// The module's one entry point.
extern "C" const SpoolPorts* torvik_spool_ports();

}  // namespace torvik::platform
