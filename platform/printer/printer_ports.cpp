#include "platform/printer/printer_ports.h"

#include <sys/stat.h>

#include "platform/printer/device_printer.h"
#include "platform/printer/file_printer.h"
#include "platform/printer/no_printer.h"
#include "platform/printer/socket_printer.h"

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
  if (!SocketPrinter::parseAddress(address, host, port, why)) {
    error = "socket:" + address + ": " + why + " (socket:HOST:PORT)";
    return nullptr;
  }
  return std::make_unique<SocketPrinter>(host, port);
}

std::unique_ptr<PrinterPort> makeNone(const std::string& rest, std::string& error) {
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
    {"file:", "file:PATH", makeFile},
    {"dev:", "dev:PATH", makeDevice},
    {"socket:", "socket:HOST:PORT", makeSocket},
    {"none", "none", makeNone},
};

bool isCharacterDevice(const char* path) {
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

}  // namespace torvik::platform
