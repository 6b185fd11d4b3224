// The output layer every printout uses: a line to the printer or to the output file, the
// printer status dialog, the abort check after every line, the pending printer fault, and
// where each printed document begins and ends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/printer_port.h"
#include "printing/printing.h"

namespace torvik::printing {

// The job in progress (one at a time).
struct PrintJob {
  PrintKind kind = PrintKind::Inventory;
  bool toPrinter = true;
  std::string outputDir;           // file output: ends with "/"
  std::vector<std::string> files;  // "TOOLS.KTL", in file-list order
  std::vector<std::string> serials;
  int printed = 0;
  bool lastAborted = false;
};
extern PrintJob printJob;

// Non-zero while a printer fault is pending: set when the printer refuses bytes, 100 when
// the user cancels in the status dialog; the abort check reads and clears it. Only zero
// or non-zero matters.
extern std::int16_t printerFault;
constexpr std::int16_t kCancelledFault = 100;

// The ESC every printer code is sent behind.
inline std::string EscapeCode(const std::string& code) { return "\x1B" + code; }

// One line out. File output: text and CR LF, always. Printer output: the text, then CR LF
// when endLine; a refusal runs the status dialog, and Retry sends what was refused again.
void printLine(const std::string& text, bool endLine);

enum class PrinterAnswer {
  Ready,     // the printer was ready; no question was asked
  Retried,   // ready after the user chose Retry
  ByPassed,  // the user chose By-Pass Check
  Cancelled, // Esc, or a status without a message of its own
};
// Reads the status and asks until the printer is ready or the user decides.
PrinterAnswer printerStatusDialog();

// After every printed line: a pending fault, or Esc answered Y, ends the file's printing.
bool abortCheck(const std::string& fileName);

// A print job begins: the documents prepared from now on belong to it.
void beginPrintJob();
// The next bytes for the printer start this document; it begins with the first of them
// (a printout that sends nothing is no document).
void prepareDocument(platform::DocumentKind kind, const std::string& fileName);
// Ends the document that began, if one did: when the port cannot deliver it the status
// dialog runs (Retry tries again; By-Pass or Cancel give it up). False when given up.
bool finishDocument();
// Ends a document on the way out of an error, without questions.
void abandonDocument();
// A printout that is a job and a document of its own, always to the printer (the test
// print, the blank form): the document prepared, `print` run, the document finished, or
// given up when `print` throws.
void printOwnDocument(platform::DocumentKind kind, const std::function<void()>& print);

// File output: the printout's lines collect for `path` and replace it at once when the
// printout is closed, so a file that cannot be written whole never replaces an old one.
// sizeHint: about how many bytes the printout will have.
void beginOutputFile(const std::string& path, std::size_t sizeHint = 0);
// Writes the collected printout (run-time errors through the handler: Retry writes again).
void closeOutputFile();
// Forgets a printout that will not be written (the job was left by an error).
void dropOutputFile();
bool outputFileOpen();

// Waits for one key; its key text ("\x1B" for Esc).
std::string waitForKey();
// "Press Any Key To Begin Printing." and a key; false for Esc.
bool waitForStartKey();

}  // namespace torvik::printing
