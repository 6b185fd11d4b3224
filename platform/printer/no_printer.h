// "none": no printer. Nothing is taken; the status is 2 (no port).
#pragma once

#include "platform/printer_port.h"

namespace torvik::platform {

class NoPrinter : public PrinterPort {
 public:
  void beginDocument(const DocumentInfo&) override {}
  std::size_t send(const std::string& bytes) override { return bytes.size(); }
  int status() override { return 2; }
  bool endDocument() override { return true; }
  void discardDocument() override {}
  std::string description() const override { return "no printer"; }
};

}  // namespace torvik::platform
