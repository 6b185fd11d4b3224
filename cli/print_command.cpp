// torvik print: the Printing menu's printouts without its questions. The destination and
// the serial numbers come from the arguments; the printer's status box, which would ask
// Retry, By-Pass or Cancel, ends the printing with its message instead.
#include <memory>

#include "cli/commands.h"
#include "cli/cp437_text.h"
#include "console/shared_state.h"
#include "platform/services.h"
#include "printing/print_output.h"
#include "printing/printer_table.h"
#include "printing/printing.h"
#include "slfile/item_table.h"

namespace torvik::cli {

namespace {

constexpr std::size_t kSerialWidth = 22;

// The printer table as the program would have it, without making TORVIK.prn on a first
// run: the built-in printers then, with the default printer active.
bool loadPrinters(Batch& batch) {
  if (!batch.settings()) return false;
  const std::string path = console::shared.programDirectory + printing::kPrinterTableName;
  try {
    if (platform::files().exists(path)) {
      printing::loadPrinterTable();
      return true;
    }
  } catch (const Stop& stop) {
    batch.report(path, stop.message, kTrouble);
    return false;
  }
  printing::printerTable = printing::BuiltInPrinters();
  auto& defaultPrinter = console::shared.defaultPrinter;
  if (defaultPrinter < 1 || defaultPrinter > static_cast<int>(printing::printerTable.size()))
    defaultPrinter = 1;
  printing::activatePrinter(defaultPrinter);
  return true;
}

std::unique_ptr<platform::PrinterPort> openPort(const CommandLine& c, const BatchPlatform& p,
                                                Batch& batch) {
  const bool given = !c.port.empty();
  std::string why = "no printer ports in this program";
  std::unique_ptr<platform::PrinterPort> port;
  if (given && p.makePrinterPort != nullptr) port = p.makePrinterPort(c.port, why);
  if (!given && p.printerPort != nullptr) port = p.printerPort(why);
  if (!port) batch.report(given ? "--to " + c.port : "TORVIK_LPT1", why, kTrouble);
  return port;
}

// The serial numbers in code page 437, each within the menu's field.
bool serialsOf(const CommandLine& c, std::size_t files, std::vector<std::string>& serials,
               Batch& batch) {
  serials.assign(files, std::string());
  for (std::size_t k = 0; k < c.serials.size() && k < files; ++k) {
    std::size_t badAt = 0;
    if (!Utf8ToCp437(c.serials[k], serials[k], badAt)) {
      batch.report("--serial " + c.serials[k],
                   "not UTF-8, or holds a character code page 437 lacks", kTrouble);
      return false;
    }
    if (serials[k].size() > kSerialWidth) {
      batch.report("--serial " + c.serials[k], "longer than 22 characters", kTrouble);
      return false;
    }
  }
  return true;
}

// A Stop while printing ends the printing of this file and the files after it: a box is
// the printer's status; a run-time error (an output file that cannot be written) is
// trouble.
void reportPrintingStop(const Stop& stop, const std::string& subject, bool toPrinter,
                        Batch& batch) {
  platform::PrinterPort* port = platform::services().printer;
  if (stop.fromBox && toPrinter && port != nullptr) {
    // The description says why the port cannot print while it still holds the document.
    const std::string why = port->description();
    port->discardDocument();
    batch.report(subject, stop.message + " (" + why + ")", kDeclined);
  } else {
    batch.report(subject, stop.message, kTrouble);
  }
}

// Puts the port in place for the printing and takes it away again.
struct InstalledPort {
  explicit InstalledPort(platform::PrinterPort* port) { platform::services().printer = port; }
  ~InstalledPort() { platform::services().printer = nullptr; }
  InstalledPort(const InstalledPort&) = delete;
  InstalledPort& operator=(const InstalledPort&) = delete;
};

void printFiles(const CommandLine& c, const BatchPlatform& ports, Batch& batch) {
  std::string dataPath;
  if (!batch.dataPath(c, dataPath)) return;
  std::vector<SlFile> files;
  for (const std::string& name : c.operands) batch.slFiles(name, dataPath, files);
  if (files.empty()) return;

  printing::PrintJob job;
  job.kind = c.printout == Printout::Inventory ? printing::PrintKind::Inventory
                                                : printing::PrintKind::Listing;
  job.toPrinter = c.outputDirectory.empty();
  if (!job.toPrinter && !batch.directory(c.outputDirectory, job.outputDir)) return;
  std::vector<std::string> serials;
  if (!serialsOf(c, files.size(), serials, batch)) return;

  std::unique_ptr<platform::PrinterPort> port;
  if (job.toPrinter && !(port = openPort(c, ports, batch))) return;
  InstalledPort installed(port.get());

  // The files that print; the listing of an SL without items is a message and nothing
  // printed, as from the menu.
  std::vector<std::size_t> printable;
  for (std::size_t k = 0; k < files.size(); ++k) {
    try {
      LoadedSlFile loaded(files[k]);
      if (job.kind == printing::PrintKind::Listing &&
          console::shared.recordCount <= slfile::kHeaderRecords) {
        batch.report(files[k].path(), "The File> " + files[k].name + " Is Empty.", kDeclined);
        continue;
      }
      printable.push_back(k);
    } catch (const Stop& stop) {
      batch.report(files[k].path(), stop.message, kTrouble);
    }
  }

  // One print job for the files of one directory, as the menu prints its chosen files (a
  // spooler gets them as one job).
  for (std::size_t from = 0; from < printable.size();) {
    const std::string& directory = files[printable[from]].directory;
    job.files.clear();
    job.serials.clear();
    std::size_t to = from;
    for (; to < printable.size() && files[printable[to]].directory == directory; ++to) {
      job.files.push_back(files[printable[to]].name);
      job.serials.push_back(serials[printable[to]]);
    }
    console::shared.dataPath = directory;
    try {
      printing::runPreparedPrintJob(job);
    } catch (const Stop& stop) {
      reportPrintingStop(stop, directory + console::shared.currentFileName, job.toPrinter, batch);
      return;
    }
    // A file whose printing ended early without a box (a printer that refuses what it
    // says it is ready for): the last of the job, since an earlier one asks about the rest.
    if (printing::printJob.lastAborted) {
      batch.report(directory + console::shared.currentFileName,
                   "the printer did not take the whole printout; its printing was stopped",
                   kDeclined);
      return;
    }
    from = to;
  }
}

}  // namespace

void RunPrint(const CommandLine& c, const BatchPlatform& ports, Batch& batch) {
  if (!loadPrinters(batch)) return;
  if (c.printout == Printout::Inventory || c.printout == Printout::Listing) {
    printFiles(c, ports, batch);
    return;
  }
  std::unique_ptr<platform::PrinterPort> port = openPort(c, ports, batch);
  if (!port) return;
  InstalledPort installed(port.get());
  const char* subject = c.printout == Printout::Blank ? "blank form" : "test print";
  try {
    if (c.printout == Printout::Blank)
      printing::printBlankFormNow();
    else
      printing::printTestPageNow();
  } catch (const Stop& stop) {
    reportPrintingStop(stop, subject, true, batch);
  }
}

}  // namespace torvik::cli
