// "dev:PATH": a printer device (/dev/lp0, /dev/usb/lp0). Opened without blocking and with
// LPABORT, so a printer fault makes a write return instead of waiting; a write that makes
// no progress for a few seconds gives up.
#pragma once

#include <string>

#include "platform/printer/port_io.h"
#include "platform/printer_port.h"

namespace torvik::platform {

// How a device reports its status register.
enum class DeviceKind {
  Parallel,  // the parallel port's status register (lp)
  Usb,       // the USB printer class port status: only not-error, select and paper-empty
  Other,     // no status register (a terminal, a pipe device): ready while it takes bytes
};

// The status byte from a device's register, by the kind of device.
int deviceStatusFromRegister(DeviceKind kind, int reg);
// The status byte when opening the device failed with errno.
int deviceStatusFromOpenError(int err);

class DevicePrinter : public PrinterPort {
 public:
  explicit DevicePrinter(std::string path, printer_io::Duration stall = kDefaultStall);
  ~DevicePrinter() override;

  void beginDocument(const DocumentInfo& document) override;
  std::size_t send(const std::string& bytes) override;
  int status() override;
  bool endDocument() override;
  void discardDocument() override;
  std::string description() const override { return "device " + path_; }

  static constexpr printer_io::Duration kDefaultStall{3000};

 private:
  bool ensureOpen();
  int liveStatus();

  std::string path_;
  printer_io::Duration stall_;
  int fd_ = -1;
  DeviceKind kind_ = DeviceKind::Other;
  int openError_ = 0;
  int writeError_ = 0;
  bool inDocument_ = false;
};

}  // namespace torvik::platform
