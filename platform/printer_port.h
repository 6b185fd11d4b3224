// The printer-port service (LPT1): bytes out with a status check, and the status
// register. 0x10 alone in the status byte means ready.
#pragma once

#include <cstddef>
#include <string>

namespace torvik::platform {

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  // Sends the bytes; returns the number of bytes NOT sent (0 = all sent).
  virtual std::size_t send(const std::string& bytes) = 0;
  // The status byte as the parallel port reports it.
  virtual int status() = 0;
  // A printed file begins and ends (spoolers make one job of it).
  virtual void beginDocument() = 0;
  virtual void endDocument() = 0;
};

}  // namespace torvik::platform
