/*
 * Takes bytes one by one until the status byte or the limit stops it, and adds them to the newest
 * document while that is open.
 */
#include "platform/headless/headless_printer.h"

namespace torvik::platform {

void HeadlessPrinter::beginDocument(const DocumentInfo& document) {
  documents.push_back(Document{document, {}, false, false});
}

std::size_t HeadlessPrinter::send(const std::string& bytes) {
  ++sends;
  std::size_t n = 0;
  // With a limit of 3, sending 5 bytes takes 3, switches the status and returns 2, the number
  // refused.
  while (n < bytes.size() && statusByte == 0x10) {
    if (takeLimit == 0) {
      statusByte = statusWhenFull;
      break;
    }
    if (takeLimit > 0) --takeLimit;
    ++n;
  }
  const std::string took = bytes.substr(0, n);
  taken += took;
  if (inDocument()) documents.back().bytes += took;
  return bytes.size() - n;
}

int HeadlessPrinter::status() {
  ++statusReads;
  if (onStatusRead) onStatusRead(*this);
  // Copied before mending, so this read still reports the fault.
  const int reported = statusByte;
  if (mendAfterStatusRead != 0 && statusReads == mendAfterStatusRead) mend();
  return reported;
}

bool HeadlessPrinter::endDocument() {
  bool answer = true;
  if (!endAnswers.empty()) {
    answer = endAnswers.front();
    endAnswers.pop_front();
  }
  if (answer && inDocument()) documents.back().ended = true;
  return answer;
}

void HeadlessPrinter::discardDocument() {
  if (inDocument()) documents.back().discarded = true;
}

}  // namespace torvik::platform
