// "file:PATH": the raw bytes appended to a file (a capture file, a FIFO, a device node
// without a status register). When PATH is a directory (a spool directory) each document
// becomes a new file in it, written under a hidden name and renamed when it is complete.
#pragma once

#include <string>

#include "platform/printer/port_io.h"
#include "platform/printer_port.h"

namespace torvik::platform {

class FilePrinter : public PrinterPort {
 public:
  explicit FilePrinter(std::string path, printer_io::Duration stall = kDefaultStall);
  ~FilePrinter() override;

  void beginDocument(const DocumentInfo& document) override;
  std::size_t send(const std::string& bytes) override;
  // 0x10 while the file can be written; 0x02 when it cannot be opened (no such directory,
  // no permission, a FIFO nobody reads); 0x08 after a failed write (disk full, I/O error)
  // until there is room again; 0x01 while a FIFO takes nothing.
  int status() override;
  bool endDocument() override;
  void discardDocument() override;
  std::string description() const override { return "file " + path_; }

  static constexpr printer_io::Duration kDefaultStall{3000};

 private:
  bool ensureOpen();
  int statusOfFailure() const;
  void closeFile();

  std::string path_;
  printer_io::Duration stall_;
  int fd_ = -1;
  int failure_ = 0;  // errno of the last failed open or write
  bool inDocument_ = false;
  bool spool_ = false;
  bool complete_ = false;  // a spool file written and closed, waiting for its rename
  std::string partPath_, finalPath_;
  int sequence_ = 0;
};

}  // namespace torvik::platform
