// The printer-port service (LPT1): bytes out with a status check, and the status byte.
// 0x10 alone in the status byte means ready.
//
// The port is told where each printed document begins and ends. Raw backends (a device,
// a file, a socket, a raw spooler queue) pass the bytes on as they come; spooling
// backends (PDF, a spooler queue that takes PDF) collect a document and deliver it at its
// end, reading the bytes with the printer's codes to know what they mean.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace torvik::platform {

// The five escape codes of the active printer, without their ESC, as the printer table
// holds them (trimmed). A spooling backend reads the document's bytes by these.
struct PrinterCodes {
  std::string init;    // reset the printer
  std::string lpi6;    // 6 lines per inch
  std::string ibmSet;  // the IBM character set (box characters)
  std::string cpi10;   // 10 characters per inch
  std::string cpi12;   // 12 characters per inch
};

enum class DocumentKind { Inventory, Listing, TestPrint, BlankForm };

struct DocumentInfo {
  DocumentKind kind = DocumentKind::Inventory;
  // The printed SL file's name ("TOOLS.KTL"); empty for the test print and the blank form.
  std::string fileName;
  // A title for spoolers: the file name, or "Test Print" / "Blank Form".
  std::string title;
  PrinterCodes codes;
  // The print job the document belongs to: the documents of one job (the files of one
  // Printing > Inventory run) share the number, and every job has a new one. A port that
  // puts everything into one named file keeps a job's documents together in it.
  std::uint32_t job = 0;
};

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;

  // A printed document (one SL's printout, a test print, a blank form) begins. Every
  // send until endDocument belongs to it.
  virtual void beginDocument(const DocumentInfo& document) = 0;
  // Sends the bytes, checking the printer before each; stops at the first the printer
  // does not take. Returns the number of bytes NOT sent (0 = all sent). Returns within a
  // few seconds whatever the printer does.
  virtual std::size_t send(const std::string& bytes) = 0;
  // The status byte as the parallel port reports it (0x10 ready, 0x20 out of paper,
  // 0x02 not available, 0x01 time-out, 0x08 I/O error, 0x80 busy; exactly 2 when there
  // is no printer). Returns within a few seconds.
  virtual int status() = 0;
  // The document is complete. Spooling backends deliver it now. True when it was
  // delivered (or went out as it came); false when it could not be, and status() says
  // why: the document is kept, so a later endDocument() tries again and
  // discardDocument() gives it up.
  virtual bool endDocument() = 0;
  // Gives up a document that endDocument could not deliver (the user cancelled);
  // nothing half-made stays under its final name. A printout that was aborted part way is
  // still ended with endDocument: what was printed is delivered, as paper would be.
  virtual void discardDocument() = 0;

  // Names the port for the user ("file /tmp/out.prn", "no printer").
  virtual std::string description() const = 0;
};

}  // namespace torvik::platform
