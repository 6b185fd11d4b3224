// "socket:HOST:PORT": raw TCP to a network printer (port 9100), one connection per
// document. Name look-up, connect and every write are bounded by a few seconds.
#pragma once

#include <string>

#include "platform/printer/port_io.h"
#include "platform/printer_port.h"

namespace torvik::platform {

class SocketPrinter : public PrinterPort {
 public:
  struct Timeouts {
    printer_io::Duration resolve{3000};
    printer_io::Duration connect{3000};
    printer_io::Duration stall{3000};  // a write or the final drain making no progress
  };

  SocketPrinter(std::string host, std::string port);
  SocketPrinter(std::string host, std::string port, Timeouts timeouts);
  ~SocketPrinter() override;

  // Splits "HOST:PORT" or "[V6ADDRESS]:PORT"; false (with a reason) when malformed.
  static bool parseAddress(const std::string& address, std::string& host, std::string& port,
                           std::string& error);

  void beginDocument(const DocumentInfo& document) override;
  std::size_t send(const std::string& bytes) override;
  // 0x02 when the connection is refused or lost (or the host is unknown or unreachable),
  // 0x01 when connecting or writing timed out, else 0x10. Outside a document it connects
  // and closes again to find out.
  int status() override;
  // Waits (bounded) until the printer has taken every byte, then closes the connection.
  bool endDocument() override;
  void discardDocument() override;
  std::string description() const override;

 private:
  bool ensureConnected();
  int statusOfFailure() const;
  void disconnect();
  // Bytes this end still holds for the printer (unsent or not yet acknowledged).
  int queuedBytes() const;

  std::string host_, port_;
  Timeouts timeouts_;
  int fd_ = -1;
  int failure_ = 0;  // errno of the last failed connect, write or drain
  bool inDocument_ = false;
  bool draining_ = false;
  bool connectJustFailed_ = false;
  int stalledQueue_ = 0;  // bytes held when a write last timed out  // the document's end is waiting for the printer to take the rest
};

}  // namespace torvik::platform
