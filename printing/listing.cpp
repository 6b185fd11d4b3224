/*
 * Prints the loaded SL as a plain listing with 50 items a page and the position of each item in
 * its own column. A missing file name or an SL without items ends in a message before any output
 * is begun. Otherwise the printer is asked for its status or an output file is opened, and then
 * each page goes out as header, column heads, rows, page line and form feed. Between lines the
 * code checks for a fault or Esc, which ends the listing early.
 */
#include <string>

#include "console/console.h"
#include "console/field_editor.h"
#include "console/prompt_box.h"
#include "console/shared_state.h"
#include "printing/print_output.h"
#include "printing/print_text.h"
#include "printing/printer_table.h"
#include "printing/printouts.h"
#include "slfile/item_table.h"

namespace torvik::printing {

namespace {

// With three header lines, three lines of column heads, the bottom line and the page line, 50 rows
// make a page of 58 lines.
constexpr int kRowsPerPage = 50;

const char kUnderHeader[] =
    "├────┬─────────────┬─────────────────────────┬───┬──┬─────────────┬───┬──────┬─────┬───────────┤";
const char kColumnHeads[] =
    "│Itm#│     NSN     │      Nomenclature       │Qty│UI│ Part Number │   │Remark│Rec# │           │";
const char kUnderHeads[] =
    "├────┼─────────────┼─────────────────────────┼───┼──┼─────────────┼───┼──────┼─────┼───────────┤";
const char kTableBottom[] =
    "└────┴─────────────┴─────────────────────────┴───┴──┴─────────────┴───┴──────┴─────┴───────────┘";

constexpr int kRecordColumn = 79;
constexpr int kRecordWidth = 5;  // columns 79-83

// The screen while the listing prints.
const char kDownloading[] = "Downloading Item Number      To Printer";
constexpr int kBoxTop = 16, kBoxBottom = 20, kTextRow = 18, kNumberColumn = 45;

struct Lines {
  std::string underHeader = Cp437(kUnderHeader), heads = Cp437(kColumnHeads),
              underHeads = Cp437(kUnderHeads), bottom = Cp437(kTableBottom), bar = Cp437("│");
};
const Lines& lines() {
  static const Lines l;
  return l;
}

// The row of an item; the text is valid until the next call.
const std::string& itemRow(const slfile::Record& r, int recordNumber) {
  using namespace slfile;
  // The frame is built once and copied for each item, which also wipes the values of the row
  // before. Columns 68 to 70 and 85 to 95 have no heading and get no value.
  static const std::string frame = [] {
    std::string row = BlankLine();
    for (int column : {1, 6, 20, 46, 50, 53, 67, 71, 78, 84, 96}) PutAt(row, column, lines().bar);
    return row;
  }();
  static std::string row;
  row = frame;
  PutAt(row, 2, TrimmedField(r, ItemField::itemNumber));
  PutAt(row, 7, TrimmedField(r, ItemField::nsn));
  PutAt(row, 21, TrimmedField(r, ItemField::nomenclature));
  PutAt(row, 47, TrimmedField(r, ItemField::quantity));
  PutAt(row, 51, TrimmedField(r, ItemField::unitOfIssue));
  PutAt(row, 54, TrimmedField(r, ItemField::partNumber));
  PutAt(row, 72, TrimmedField(r, ItemField::remark));
  // Five digits fill the column without the sign blank rather than overwrite its frame.
  std::string number = SignSpace(recordNumber);
  // " 9999" is five characters and stays as it is; " 12345" is six, so it becomes "12345".
  if (static_cast<int>(number.size()) > kRecordWidth) number = std::to_string(recordNumber);
  PutAt(row, kRecordColumn, number);
  return row;
}

// The numbers have fixed places: the sign blank at column 6 puts the page's first digit at 7, and
// up to four digits fit before "of" at 11.
std::string pageLine(int page, int pages) {
  std::string line = BlankLine();
  PutAt(line, 1, "Page");
  PutAt(line, 6, SignSpace(page));
  PutAt(line, 11, "of");
  PutAt(line, 15, SignSpace(pages));
  return line;
}

void showDownloadBox() {
  using console::PromptLayout;
  // The text offset is derived from kTextRow, the row where printListing later writes the number,
  // so the two stay together when the box moves. The shared layout is put back afterwards.
  PromptLayout.topRow = kBoxTop;
  PromptLayout.bottomRow = kBoxBottom;
  PromptLayout.line1Offset = kTextRow - kBoxTop;
  console::ShowNotice(kDownloading);
  PromptLayout = console::DefaultPromptLayout;
}

}  // namespace

// Returns true when the listing was aborted. The two message cases return false, so the job goes
// on to its next file without a question.
bool printListing() {
  const Lines& l = lines();
  const std::string fileName = console::shared.currentFileName;
  const bool toPrinter = printJob.toPrinter;
  auto aborted = [&] {
    if (!abortCheck(fileName)) return false;
    printerFault = 0;
    return true;
  };

  console::ClearScreen();
  // Both refusals come before beginOutputFile and before anything is sent, so they leave neither
  // an empty file nor a begun printer document.
  if (fileName.empty()) {
    console::ShowMessage("No File Specified.", "Press Any Key.");
    return false;
  }
  const int records = console::shared.recordCount;
  if (records <= slfile::kHeaderRecords) {
    console::ShowMessage("The File> " + fileName + " Is Empty.", "Press Any Key To Return To The Menu.");
    return false;
  }
  if (toPrinter) {
    // Only a cancelled answer stops here; a ready printer and a by-passed check both go on.
    if (printerStatusDialog() == PrinterAnswer::Cancelled) return true;
  } else {
    beginOutputFile(printJob.outputDir + OutputFileName(fileName, "LST"),
                    (static_cast<std::size_t>(records - slfile::kHeaderRecords) + 60) * 98);
  }

  const int items = records - slfile::kHeaderRecords;
  // Rounds up: 50 items make one page, 51 make two. At least one item is certain here.
  const int pages = (items + kRowsPerPage - 1) / kRowsPerPage;
  int page = 0;
  int next = slfile::kFirstItemIndex;

  // A fault left over from earlier would make the first check below abort the listing.
  printerFault = 0;
  if (toPrinter) {
    printLine(EscapeCode(activePrinter.initCode), false);
    if (aborted()) return true;
    printLine(EscapeCode(activePrinter.ibmSetCode), false);
    if (aborted()) return true;
    printLine(EscapeCode(activePrinter.cpi12Code), false);
    if (aborted()) return true;
  }

  while (next < records) {
    ++page;
    printPageHeader(HeaderStyle::Listing, PrintMode::Normal, "", fileName);
    printLine(l.underHeader, true);
    if (aborted()) return true;
    printLine(l.heads, true);
    if (aborted()) return true;
    printLine(l.underHeads, true);
    if (aborted()) return true;
    // The box is drawn anew on each page and then only the number in it changes. The number keeps
    // growing across pages, so no digit of a longer one is left behind.
    showDownloadBox();
    int rows = 0;
    do {
      // Counts on from page to page, unlike rows, which starts again at 0.
      const int recordNumber = next - slfile::kFirstItemIndex + 1;
      console::PrintAt(kTextRow, kNumberColumn, std::to_string(recordNumber), 0);
      printLine(itemRow(slfile::ItemTable[next], recordNumber), true);
      ++next;
      if (aborted()) return true;
      ++rows;
    } while (rows < kRowsPerPage && next < records);
    printLine(l.bottom, true);
    if (aborted()) return true;
    // On the printer the form feed follows directly on this line, without a CR LF between them; in
    // a file both get one.
    printLine(pageLine(page, pages), false);
    if (aborted()) return true;
    printLine("\f", false);
    if (aborted()) return true;
  }
  // One more look, so that an Esc pressed after the last form feed can still abort the job.
  return aborted();
}

}  // namespace torvik::printing
