#include "printing/print_output.h"

#include "console/console.h"
#include "console/field_editor.h"
#include "console/prompt_box.h"
#include "console/run_time_error.h"
#include "platform/services.h"
#include "printing/printer_table.h"

namespace torvik::printing {

PrintJob printJob;
std::int16_t printerFault = 0;

namespace {

const char kStatusKeysLine[] = "<R> = Retry  <B> = By-Pass Check   <Esc> = Cancel Print Job";
const char kYesNoLine[] = "<Y> = Yes  <N> = No";
constexpr int kPortRow = 25;

// The fault of a send to no port at all.
constexpr std::int16_t kNoPortFault = 3;
// A refusal whose status still reads ready is sent again this often before its rest is
// given up as By-Pass would.
constexpr int kUnaskedResends = 3;

struct Document {
  bool prepared = false;
  bool begun = false;
  platform::DocumentInfo info;
};
Document document;
std::uint32_t jobNumber = 0;

struct OutputFile {
  bool open = false;
  std::string path;
  std::string bytes;
};
OutputFile outputFile;

platform::PrinterPort* port() { return platform::services().printer; }

// The printer service's send: clears the pending fault, and sets it again when the
// printer does not take everything. Returns the bytes not sent.
std::size_t sendToPrinter(const std::string& bytes) {
  platform::PrinterPort* p = port();
  if (p == nullptr) {
    printerFault = kNoPortFault;
    return bytes.size();
  }
  if (document.prepared && !document.begun) {
    p->beginDocument(document.info);
    document.begun = true;
  }
  printerFault = 0;
  const std::size_t left = p->send(bytes);
  // Only zero or non-zero matters: a refusal always leaves a fault pending.
  if (left > 0) printerFault = 1;
  return left;
}

int printerStatus() {
  platform::PrinterPort* p = port();
  return p == nullptr ? 2 : p->status();
}

// Sends until everything went out or the user gave up; false when cancelled.
bool sendWithStatus(const std::string& bytes) {
  std::string rest = bytes;
  int unasked = 0;
  for (;;) {
    const std::size_t left = sendToPrinter(rest);
    if (left == 0) return true;
    switch (printerStatusDialog()) {
      case PrinterAnswer::Cancelled: return false;
      case PrinterAnswer::ByPassed: return true;  // the rest of the text is dropped
      case PrinterAnswer::Ready:
        if (++unasked > kUnaskedResends) return true;
        break;
      case PrinterAnswer::Retried: break;
    }
    rest = rest.substr(rest.size() - left);
  }
}

const char* statusMessage(int s, bool& ready, bool& problem) {
  ready = problem = false;
  if (s == 0) return "Turn Your Printer On.";
  if (s & 0x01) return "Printer Had A Time Out Device Error.";
  if (s & 0x02) return "Printer Is Off-line Or Not Available.";
  if (s & 0x08) return "Printer Has An Input Error.";
  if (s & 0x20) return "Printer Is Out Of Paper.";
  if (s & 0x80) return "Printer Is Busy.";
  if (s == 0x10) {
    ready = true;
    return "";
  }
  problem = true;
  return "There Is A Problem Accessing Your Printer.";
}

// The status question, with the port's own account of itself (a PDF directory that is
// gone, a stopped queue, a missing font) on the bottom line while it is asked.
int askAboutThePrinter(const std::string& message) {
  const platform::PrinterPort* p = port();
  if (p == nullptr) return console::AskQuestion(message, kStatusKeysLine, "RrBb");
  console::SaveScreenArea(kPortRow, 1, kPortRow, 80);
  std::string line = " Printer> " + p->description();
  line.resize(80, ' ');
  console::PrintAt(kPortRow, 1, line, console::InputFieldColour);
  const int answer = console::AskQuestion(message, kStatusKeysLine, "RrBb");
  console::RestoreScreenArea();
  return answer;
}

}  // namespace

void printLine(const std::string& text, bool endLine) {
  if (!printJob.toPrinter) {
    outputFile.bytes += text;
    outputFile.bytes += "\r\n";
    return;
  }
  if (!sendWithStatus(text)) return;
  if (endLine) sendWithStatus("\r\n");
}

PrinterAnswer printerStatusDialog() {
  bool retried = false, cancelled = false;
  for (;;) {
    bool ready = false, problem = false;
    const char* message = statusMessage(printerStatus(), ready, problem);
    if (ready) {
      if (cancelled) return PrinterAnswer::Cancelled;
      return retried ? PrinterAnswer::Retried : PrinterAnswer::Ready;
    }
    // A status without a message of its own cancels whatever the user answers.
    if (problem) cancelled = true;
    const int answer = askAboutThePrinter(message);
    if (answer == 'R' || answer == 'r') {
      retried = true;
      continue;
    }
    if (answer == 'B' || answer == 'b') return cancelled ? PrinterAnswer::Cancelled : PrinterAnswer::ByPassed;
    printerFault = kCancelledFault;
    return PrinterAnswer::Cancelled;
  }
}

bool abortCheck(const std::string& fileName) {
  platform::console().present();
  if (printerFault != 0) {
    printerFault = 0;
    return true;
  }
  std::string key;
  console::ReadInput(console::masterRecord, key);
  if (key != "\x1B") return false;
  const int answer = console::AskQuestion(
      "Abort Printing Of> " + console::TrimField(fileName) + " ?", kYesNoLine, "YyNn");
  return answer == 'Y' || answer == 'y';
}

void beginPrintJob() { ++jobNumber; }

void prepareDocument(platform::DocumentKind kind, const std::string& fileName) {
  document = Document{};
  document.info.job = jobNumber;
  document.prepared = true;
  document.info.kind = kind;
  document.info.fileName = fileName;
  switch (kind) {
    case platform::DocumentKind::TestPrint: document.info.title = "Test Print"; break;
    case platform::DocumentKind::BlankForm: document.info.title = "Blank Form"; break;
    default: document.info.title = fileName; break;
  }
  document.info.codes = {activePrinter.initCode, activePrinter.lpi6Code, activePrinter.ibmSetCode,
                         activePrinter.cpi10Code, activePrinter.cpi12Code};
}

bool finishDocument() {
  const bool begun = document.begun;
  document = Document{};
  platform::PrinterPort* p = port();
  if (!begun || p == nullptr) return true;
  bool delivered = false;
  int unasked = 0;
  for (;;) {
    if (p->endDocument()) {
      delivered = true;
      break;
    }
    const PrinterAnswer answer = printerStatusDialog();
    if (answer == PrinterAnswer::Retried) continue;
    if (answer == PrinterAnswer::Ready && ++unasked <= 1) continue;
    p->discardDocument();
    break;
  }
  // The document is over: nothing of it is pending any more.
  printerFault = 0;
  return delivered;
}

void abandonDocument() {
  const bool begun = document.begun;
  document = Document{};
  platform::PrinterPort* p = port();
  if (begun && p != nullptr && !p->endDocument()) p->discardDocument();
}

void printOwnDocument(platform::DocumentKind kind, const std::function<void()>& print) {
  beginPrintJob();
  prepareDocument(kind, "");
  try {
    print();
  } catch (...) {
    abandonDocument();
    throw;
  }
  finishDocument();
}

void beginOutputFile(const std::string& path, std::size_t sizeHint) {
  outputFile = OutputFile{true, path, {}};
  outputFile.bytes.reserve(sizeHint);
}

void closeOutputFile() {
  if (!outputFile.open) return;
  console::WithRetry([] { return platform::files().replaceFile(outputFile.path, outputFile.bytes); });
  outputFile = OutputFile{};
}

void dropOutputFile() { outputFile = OutputFile{}; }

bool outputFileOpen() { return outputFile.open; }

std::string waitForKey() {
  std::string key;
  for (;;) {
    console::ReadInput(console::masterRecord, key);
    if (!key.empty()) return key;
    const auto& ev = console::masterRecord;
    if (ev.scanCode == 0 && ev.charCode == 0 && ev.leftButton == 0 && ev.rightButton == 0)
      console::WaitForInput();
  }
}

bool waitForStartKey() {
  console::ShowNotice("Press Any Key To Begin Printing.", "<Esc> = Abort Printing");
  return waitForKey() != "\x1B";
}

}  // namespace torvik::printing
