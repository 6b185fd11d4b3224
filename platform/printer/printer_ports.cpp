/*
 * Turns a printer setting into a PrinterPort. makePrinterPort finds the row of kForms whose prefix
 * starts the value and gives the rest to that row's maker, which returns a port, or null with a
 * reason in error. The PDF and CUPS makers go through spoolPorts, so the module is loaded only
 * when needed. With no setting, DefaultPrinterPort starts chooseDefaultPort on another thread at
 * construction, and its first forwarded call blocks until that choice is ready.
 */
#include "platform/printer/printer_ports.h"

#include <sys/stat.h>

#include <future>

#include "platform/printer/device_printer.h"
#include "platform/printer/file_printer.h"
#include "platform/printer/no_printer.h"
#include "platform/printer/socket_printer.h"
#include "platform/printer/spool_loader.h"

namespace torvik::platform {

namespace {

using Maker = std::unique_ptr<PrinterPort> (*)(const std::string& rest, std::string& error);

std::unique_ptr<PrinterPort> makeFile(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "file: needs a path (file:PATH)";
    return nullptr;
  }
  return std::make_unique<FilePrinter>(path);
}

std::unique_ptr<PrinterPort> makeDevice(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "dev: needs a device path (dev:/dev/usb/lp0)";
    return nullptr;
  }
  return std::make_unique<DevicePrinter>(path);
}

std::unique_ptr<PrinterPort> makeSocket(const std::string& address, std::string& error) {
  std::string host, port, why;
  // A malformed address is refused before a port exists: "socket:printer" gives "socket:printer:
  // expected HOST:PORT (socket:HOST:PORT)".
  if (!SocketPrinter::parseAddress(address, host, port, why)) {
    error = "socket:" + address + ": " + why + " (socket:HOST:PORT)";
    return nullptr;
  }
  return std::make_unique<SocketPrinter>(host, port);
}

std::unique_ptr<PrinterPort> makePdf(const std::string& path, std::string& error) {
  // When the module cannot be loaded, spoolPorts has already put the reason in error, so null
  // needs no message of its own here.
  const SpoolPorts* spool = spoolPorts(error);
  return spool != nullptr ? spool->makePdfPort(path, error) : nullptr;
}

std::unique_ptr<PrinterPort> makeCups(const std::string& queue, std::string& error) {
  const SpoolPorts* spool = spoolPorts(error);
  return spool != nullptr ? spool->makeCupsPort(queue, false, error) : nullptr;
}

std::unique_ptr<PrinterPort> makeCupsRaw(const std::string& queue, std::string& error) {
  // An empty queue is refused here, while makeCups passes it on to mean the CUPS default
  // destination.
  if (queue.empty()) {
    error = "cups-raw: needs a queue (cups-raw:QUEUE)";
    return nullptr;
  }
  const SpoolPorts* spool = spoolPorts(error);
  return spool != nullptr ? spool->makeCupsPort(queue, true, error) : nullptr;
}

std::unique_ptr<PrinterPort> makeNone(const std::string& rest, std::string& error) {
  // The table matches "none" as a prefix too, so "nonesuch" arrives here with "such" and is
  // refused.
  if (!rest.empty()) {
    error = "none takes nothing after it";
    return nullptr;
  }
  return std::make_unique<NoPrinter>();
}

// One row per backend; "none" is matched as the whole value.
struct Form {
  const char* prefix;
  const char* shown;
  Maker make;
};
const Form kForms[] = {
    {"pdf:", "pdf:PATH", makePdf},
    {"cups-raw:", "cups-raw:QUEUE", makeCupsRaw},
    {"cups:", "cups:QUEUE", makeCups},
    {"file:", "file:PATH", makeFile},
    {"dev:", "dev:PATH", makeDevice},
    {"socket:", "socket:HOST:PORT", makeSocket},
    {"none", "none", makeNone},
};

bool isCharacterDevice(const char* path) {
  // stat follows symbolic links, and an ordinary file at the device path does not count as a
  // printer.
  struct stat st {};
  return ::stat(path, &st) == 0 && S_ISCHR(st.st_mode);
}

}  // namespace

std::string printerPortForms() {
  std::string out;
  for (const Form& f : kForms) out += (out.empty() ? "" : ", ") + std::string(f.shown);
  return out;
}

std::unique_ptr<PrinterPort> makePrinterPort(const std::string& value, std::string& error) {
  for (const Form& f : kForms) {
    const std::string prefix = f.prefix;
    // A value shorter than the prefix compares unequal, so "pdf" without its colon falls through
    // to the error below.
    if (value.compare(0, prefix.size(), prefix) == 0) return f.make(value.substr(prefix.size()), error);
  }
  error = "\"" + value + "\" names no printer; use " + printerPortForms();
  return nullptr;
}

std::string defaultPrinterPortSpec() {
  for (const char* device : {"/dev/usb/lp0", "/dev/lp0"})
    if (isCharacterDevice(device)) return std::string("dev:") + device;
  return "none";
}

namespace {

// Well under a second: the user is waiting for the Printing menu or the first line.
constexpr int kCupsProbeMs = 300;

// Falls back step by step from the CUPS default queue to a local device to NoPrinter, dropping the
// reasons on the way. It must not return null, because chosen() dereferences the result unchecked.
std::unique_ptr<PrinterPort> chooseDefaultPort() {
  std::string error;
  // Without the printing module there is no CUPS to ask.
  if (const SpoolPorts* spool = spoolPorts(error)) {
    const std::string queue = spool->probeCupsDefaultDestination(kCupsProbeMs);
    if (!queue.empty())
      if (auto port = spool->makeCupsPort(queue, false, error)) return port;
  }
  if (auto port = makePrinterPort(defaultPrinterPortSpec(), error)) return port;
  return std::make_unique<NoPrinter>();
}

// Hands everything to the port the background choice made, once it is made.
class DefaultPrinterPort : public PrinterPort {
 public:
  // The async policy starts the thread at once instead of deferring the work to the first get().
  // If the port is destroyed unused, the future's destructor still waits for the choice to finish.
  DefaultPrinterPort() : choice_(std::async(std::launch::async, chooseDefaultPort)) {}

  void beginDocument(const DocumentInfo& document) override { chosen().beginDocument(document); }
  std::size_t send(const std::string& bytes) override { return chosen().send(bytes); }
  int status() override { return chosen().status(); }
  bool endDocument() override { return chosen().endDocument(); }
  void discardDocument() override { chosen().discardDocument(); }
  std::string description() const override { return chosen().description(); }

 private:
  PrinterPort& chosen() const {
    // A future yields its value only once, so the port is kept in port_. Both members are mutable
    // because description() const may be the first call. No lock is taken, so first use must not
    // come from two threads at once.
    if (!port_) port_ = choice_.get();
    return *port_;
  }

  mutable std::future<std::unique_ptr<PrinterPort>> choice_;
  mutable std::unique_ptr<PrinterPort> port_;
};

}  // namespace

std::unique_ptr<PrinterPort> makeDefaultPrinterPort() {
  return std::make_unique<DefaultPrinterPort>();
}

}  // namespace torvik::platform
