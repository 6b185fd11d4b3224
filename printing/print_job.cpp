/*
 * Asks where a print job should go, then loads, prints and releases its files one after another.
 * The answers are gathered in a local PrintJob and copied to the shared printJob only when
 * printing starts, so leaving a question with Esc changes nothing there. While the job runs, the
 * printing functions take the destination from printJob and the file name from console::shared.
 * After an aborted file the user decides whether the rest is printed.
 */
#include <string>
#include <vector>

#include "console/console.h"
#include "console/field_editor.h"
#include "console/prompt_box.h"
#include "console/shared_state.h"
#include "printing/print_output.h"
#include "printing/printing.h"
#include "printing/printouts.h"
#include "slfile/item_table.h"

namespace torvik::printing {

namespace {

const char kBadPath[] = "Bad Path Name.  Rewrite it.";
constexpr int kPathRow = 11, kPathColumn = 23, kPathWidth = 40;
constexpr int kSerialRow = 11, kSerialColumn = 29, kSerialWidth = 22;
// The file list shows an entry as its name padded to 12 characters.
constexpr std::size_t kEntryWidth = 12;
constexpr int kOrdinaryFiles = 32;

bool isEsc(int answer) { return answer == 27; }

// An empty path becomes "/"; it is tested first because back() needs at least one character.
std::string withSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// Printer or file; for file output the directory. False when the user left.
bool chooseDestination(PrintJob& job) {
  const int answer = console::AskQuestion("Direct Output To Printer Or File",
                                          "<P> = Printer  <F> = File  <Esc> = Main Menu", "PpFf");
  if (isEsc(answer)) return false;
  job.toPrinter = answer == 'P' || answer == 'p';
  if (job.toPrinter) return true;

  using console::PromptLayout;
  console::ShowNotice("Save To?  (Enter Path Only.  Not File Name.)", "Path> " + std::string(40, ' '));
  // The second notice goes in a box of its own on rows 16 to 20, with its lines on 17 and 19,
  // below the path being edited. The default layout has to be back before the next question.
  PromptLayout.topRow = 16;
  PromptLayout.bottomRow = 20;
  PromptLayout.line1Offset = 1;
  PromptLayout.line2Offset = 3;
  console::ShowNotice("Current Data Path > " + console::shared.dataPath,
                      "<\x11\xC4\xD9> = Done   <Esc> = Main Menu");
  PromptLayout = console::DefaultPromptLayout;

  std::string entry = console::shared.dataPath;
  console::FirstKeyReplaces = 0;
  for (;;) {
    console::SetCursor(kPathRow, kPathColumn);
    int exitCode = 0;
    console::EditAnswerField(entry, kPathWidth, console::FieldKind::FreeText, ":1:", exitCode);
    if (exitCode == 1) return false;
    entry = withSlash(entry);
    std::vector<platform::DirectoryEntry> listing;
    if (console::ReadDirectory(entry + "*.*", kOrdinaryFiles, listing) >= 0) break;
    console::ShowMessage(kBadPath, "Press Any Key");
  }
  job.outputDir = entry;
  return true;
}

// A serial number per file, or none. False when the user left.
bool askSerialNumbers(PrintJob& job) {
  // One entry per file even when the answer is no, since printOneFile indexes serials by the
  // file's position.
  job.serials.assign(job.files.size(), std::string());
  const int answer = console::AskQuestion("Add A Serial Number To The Header?",
                                          "<Y> = Yes   <N> = No   <Esc> = Main Menu", "YyNn");
  if (isEsc(answer)) return false;
  if (answer == 'N' || answer == 'n') return true;
  console::FirstKeyReplaces = 0;
  for (std::size_t k = 0; k < job.files.size(); ++k) {
    std::string entry = job.files[k].substr(0, kEntryWidth);
    entry.resize(kEntryWidth, ' ');
    console::ShowNotice("What Is The Serial Number For " + entry, "[" + std::string(22, ' ') + "]");
    console::SetCursor(kSerialRow, kSerialColumn);
    int exitCode = 0;
    console::EditAnswerField(job.serials[k], kSerialWidth, console::FieldKind::FreeText, ":1:28:",
                             exitCode);
    if (exitCode == 1) return false;
  }
  return true;
}

// Prints one loaded file; true when its printing was aborted.
bool printOneFile(int ordinal) {
  const std::string& name = console::shared.currentFileName;
  // This only notes what the document is; it begins with the first text sent. A file that prints
  // nothing therefore starts no document.
  if (printJob.toPrinter)
    prepareDocument(printJob.kind == PrintKind::Inventory ? platform::DocumentKind::Inventory
                                                          : platform::DocumentKind::Listing,
                    name);
  bool aborted = false;
  try {
    aborted = printJob.kind == PrintKind::Inventory
                  ? printInventory(PrintMode::Normal, printJob.serials[static_cast<std::size_t>(ordinal - 1)])
                  : printListing();
  } catch (...) {
    abandonDocument();
    throw;
  }
  if (printJob.toPrinter) {
    // A document that could not be delivered counts as aborted, so the user is asked before the
    // next file.
    if (!finishDocument()) aborted = true;
  } else {
    // An aborted file is written too, with the lines collected up to then.
    closeOutputFile();
  }
  return aborted;
}

}  // namespace

// Esc at a question or at the start key leaves without printing. Only an inventory asks for serial
// numbers.
void runPrintJob(PrintKind kind, const std::vector<std::string>& files) {
  if (files.empty()) return;
  PrintJob job;
  job.kind = kind;
  job.files = files;
  job.serials.assign(files.size(), std::string());
  if (!chooseDestination(job)) return;
  if (kind == PrintKind::Inventory && !askSerialNumbers(job)) return;
  if (!waitForStartKey()) return;
  runPreparedPrintJob(job);
}

// Asks nothing before the first file. For an inventory the job must bring one serial entry per
// file, empty or not, and outputDir must end with a slash when the output goes to files.
void runPreparedPrintJob(const PrintJob& job) {
  printJob = job;
  printJob.printed = 0;
  printJob.lastAborted = false;
  beginPrintJob();
  for (std::size_t k = 0; k < printJob.files.size(); ++k) {
    // Asked only when another file follows, so aborting the last one ends the job quietly. Any
    // answer but N stops the rest, Esc included.
    if (printJob.lastAborted) {
      const int answer = console::AskQuestion("Do You Want To Abort Printing The Rest Of The Files?",
                                              "<Y> = Yes  <N> = No", "YyNn");
      if (answer != 'N' && answer != 'n') break;
      printJob.lastAborted = false;
    }
    // The name has to be set first: loadSlFile is not given one, and printOneFile reads it from
    // here as well. A file that does not load is skipped and not counted.
    console::shared.currentFileName = printJob.files[k];
    if (!slfile::loadSlFile(true)) continue;
    bool aborted = false;
    try {
      aborted = printOneFile(static_cast<int>(k) + 1);
    } catch (...) {
      // The collected output is dropped unwritten and the file released before the exception goes
      // on to the caller.
      dropOutputFile();
      slfile::releaseCurrentFile();
      throw;
    }
    slfile::releaseCurrentFile();
    // Aborted files are counted too.
    ++printJob.printed;
    printJob.lastAborted = aborted;
  }
}

}  // namespace torvik::printing
