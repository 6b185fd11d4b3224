// The printer for tests: a status byte the test sets, a number of bytes after which it
// refuses (as a printer running out of paper), every byte it took and the documents it
// was told of.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/printer_port.h"

namespace torvik::platform {

class HeadlessPrinter : public PrinterPort {
 public:
  struct Document {
    DocumentInfo info;
    std::string bytes;
    bool ended = false;
    bool discarded = false;
  };

  // Takes bytes only while this is 0x10 (ready); status() reports it.
  int statusByte = 0x10;
  // Bytes it still takes before it refuses; -1 takes everything. When it reaches 0 with
  // bytes left to take, statusByte becomes statusWhenFull.
  std::int64_t takeLimit = -1;
  int statusWhenFull = 0x30;  // out of paper (selected + paper end)
  // Right after this status read (counting from 1) has reported the fault, the printer is
  // mended: ready, no limit (paper is loaded while the status box shows). 0: never.
  int mendAfterStatusRead = 0;
  // Runs at every status read before it reports; a test looks at the screen or changes
  // the printer here.
  std::function<void(HeadlessPrinter&)> onStatusRead;
  // What endDocument answers, in turn; true once used up.
  std::deque<bool> endAnswers;

  std::string taken;  // every byte taken, in order
  std::vector<Document> documents;
  int statusReads = 0;
  int sends = 0;

  void beginDocument(const DocumentInfo& document) override;
  std::size_t send(const std::string& bytes) override;
  int status() override;
  bool endDocument() override;
  void discardDocument() override;
  std::string description() const override { return "headless printer"; }

  // Out of paper after n more bytes.
  void paperOutAfter(std::int64_t n) {
    takeLimit = n;
    statusWhenFull = 0x30;
  }
  // Ready again, nothing refused.
  void mend() {
    statusByte = 0x10;
    takeLimit = -1;
  }
  bool inDocument() const { return !documents.empty() && !documents.back().ended &&
                                   !documents.back().discarded; }
};

}  // namespace torvik::platform
