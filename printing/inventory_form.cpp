/*
 * Prints the inventory form of the loaded SL page by page: the page header, a table of up to 26
 * rows, the legend and, in normal mode, the signature block. Each line is built at fixed columns
 * as CP437 text and handed to printLine, which sends it to the printer or collects it for a file.
 * Between lines the code checks for a fault or Esc, while the screen shows the item and page in
 * progress. The item table, the record count, the current file name and printJob must be set up
 * before the call.
 */
#include <algorithm>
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

constexpr int kRowsPerPage = 26;
// The signature block stays on the last page when that page has at most this many rows.
constexpr int kRowsBesideSignatures = 18;

// The joints of these lines stand at columns 6, 20, 46, 50, 53 and so on up to 96. emptyRow and
// itemRow place their bars and values by the same columns, so a change of width has to be made in
// both.
const char kTableTop[] =
    "╠════╤═════════════╤═════════════════════════╤═══╤══╦══╤══╤══╤══╤══╤══╤══╤══╤══╤══╤══╤══╤══════╣";
const char kColumnHeads[] =
    "║Item│    NSN      │      Nomenclature       │Qty│UI╟──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┤Remark║";
const char kUnderHeads[] =
    "╠════╪═════════════╪═════════════════════════╪═══╪══╬══╪══╪══╪══╪══╪══╪══╪══╪══╪══╪══╪══╪══════╣";
const char kBetweenRows[] =
    "╟────┼─────────────┼─────────────────────────┼───┼──╫──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──────╢";
const char kTableBottom[] =
    "╚════╧═════════════╧═════════════════════════╧═══╧══╩══╧══╧══╧══╧══╧══╧══╧══╧══╧══╧══╧══╧══════╝";
const char kCheckCells[] = "║  │  │  │  │  │  │  │  │  │  │  │  │";
const char kShading[] = "║░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░│";
const char kLegend[] = "LEGEND:  √ = Complete  M = Missing  U = Unserviceable";
const char kSignatureHeads[] =
    " INVENTORIED BY      SUPERVISED BY      DATE       INVENTORIED BY      SUPERVISED BY      DATE";
const char kSignatureLines[] =
    "_________________  _________________  ________    _________________  _________________  ________";
constexpr int kSignaturePairs = 6;

constexpr int kLegendColumn = 41;
constexpr int kPageColumn = 2;

// The screen while the form prints.
const char kHeaderMessage[] = "Downloading Header Info To Printer";
constexpr int kHeaderMessageRow = 19, kHeaderMessageColumn = 23;
constexpr int kItemMessageRow = 18, kPageMessageRow = 20;

// The lines sent in CP437, made once.
struct Lines {
  std::string top = Cp437(kTableTop), heads = Cp437(kColumnHeads), underHeads = Cp437(kUnderHeads),
              between = Cp437(kBetweenRows), bottom = Cp437(kTableBottom),
              checkCells = Cp437(kCheckCells), shading = Cp437(kShading), legend = Cp437(kLegend),
              signatureHeads = kSignatureHeads, signatureLines = kSignatureLines,
              frame = Cp437("║"), bar = Cp437("│");
};
const Lines& lines() {
  static const Lines l;
  return l;
}

// A row without its values: the frame, the separators and the check cells or shading.
std::string emptyRow(bool shaded) {
  const Lines& l = lines();
  std::string row = BlankLine();
  PutAt(row, 1, l.frame);
  for (int column : {6, 20, 46, 50}) PutAt(row, column, l.bar);
  // Both texts bring their own double bar at column 53 and end with a bar at 89, which leaves 90
  // to 95 for the remark.
  PutAt(row, 53, shaded ? l.shading : l.checkCells);
  PutAt(row, 96, l.frame);
  return row;
}

// The row of an item; the text is valid until the next call.
const std::string& itemRow(const slfile::Record& r) {
  using namespace slfile;
  static const std::string open = emptyRow(false), shading = emptyRow(true);
  static std::string row;
  // Shading replaces the check cells when the quantity is "NR" or the item number is all blanks. A
  // record that was never written does not hold blanks, so slfile::Record{} gets open cells; the
  // blank form and the single row of an SL without items depend on that.
  const bool shaded =
      TrimmedField(r, ItemField::quantity) == "NR" || equalsBlanks(r, ItemField::itemNumber);
  row = shaded ? shading : open;
  PutAt(row, 2, TrimmedField(r, ItemField::itemNumber));
  PutAt(row, 7, TrimmedField(r, ItemField::nsn));
  PutAt(row, 21, TrimmedField(r, ItemField::nomenclature));
  PutAt(row, 47, TrimmedField(r, ItemField::quantity));
  PutAt(row, 51, TrimmedField(r, ItemField::unitOfIssue));
  PutAt(row, 90, TrimmedField(r, ItemField::remark));
  return row;
}

std::string legendLine(PrintMode mode, int page, int pages, const std::string& fileName) {
  std::string line = BlankLine();
  PutAt(line, kLegendColumn, lines().legend);
  // With one-digit page numbers the file name starts at column 27, which leaves 14 characters
  // before the legend at 41. The other modes print underscores instead of numbers and no file
  // name.
  if (mode == PrintMode::Normal) {
    PutAt(line, kPageColumn,
          "Page" + SignSpace(page) + " of" + SignSpace(pages) + "   File Name: " + fileName);
  } else {
    PutAt(line, kPageColumn, "Page ___ of ___");
  }
  return line;
}

// Centres on an 80-column screen: "On Page 1 Of 3." has 15 characters and starts at column 33.
int centredColumn(const std::string& text) { return 40 - static_cast<int>(text.size()) / 2; }

void showCentred(int row, const std::string& text) { console::PrintAt(row, centredColumn(text), text, 0); }

// "Downloading Item Number N To Printer." for every item: while its length stays the
// same only the number changes on the screen, so only the number is written.
class ItemMessage {
 public:
  // No number has zero digits, so the first call draws the whole text. From 9 to 10 the text grows
  // to 38 characters and its start moves from column 22 to 21, so it is drawn again in full; from
  // 10 to 99 only the digits are written.
  void show(int position) {
    const std::string number = std::to_string(position);
    if (number.size() == shownDigits_) {
      console::PrintAt(kItemMessageRow, column_ + static_cast<int>(kLead.size()), number, 0);
      return;
    }
    const std::string text = kLead + number + " To Printer.";
    column_ = centredColumn(text);
    shownDigits_ = number.size();
    showCentred(kItemMessageRow, text);
  }

 private:
  inline static const std::string kLead = "Downloading Item Number ";
  std::size_t shownDigits_ = 0;
  int column_ = 0;
};

}  // namespace

// Returns true when the printing was aborted, false when the form ran to its end.
bool printInventory(PrintMode mode, const std::string& serial) {
  const Lines& l = lines();
  const std::string fileName = console::shared.currentFileName;
  const bool toPrinter = printJob.toPrinter;
  // abortCheck also brings the screen up to date and reads a key, so calling it after a line keeps
  // the messages current and lets Esc work in mid-page. The fault is cleared so that it does not
  // carry over into the next file.
  auto aborted = [&] {
    if (!abortCheck(fileName)) return false;
    printerFault = 0;
    return true;
  };

  console::ClearScreen();
  // Two lines of 96 characters and CR LF a row, and a page's worth of frame.
  const std::size_t sizeHint = (static_cast<std::size_t>(std::max(console::shared.recordCount - 4, 0)) * 2 + 60) * 98;
  // The lines are only collected in memory here; the caller writes the file with closeOutputFile.
  if (!toPrinter) beginOutputFile(printJob.outputDir + OutputFileName(fileName, "INV"), sizeHint);
  console::ShowNotice("Printing> " + console::TrimField(fileName), "Press <Esc> to Quit.");
  console::DrawBox(16, 15, 22, 65, 0, console::masterRecord.fillColour, 0);
  console::PrintAt(kHeaderMessageRow, kHeaderMessageColumn, kHeaderMessage, 0);

  // The printer codes stay out of a file. They go without a line end, so the header still starts
  // on the first line.
  if (toPrinter) {
    printerFault = 0;
    printLine(EscapeCode(activePrinter.initCode), false);
    if (aborted()) return true;
    printLine(EscapeCode(activePrinter.ibmSetCode), false);
    if (aborted()) return true;
    printLine(EscapeCode(activePrinter.lpi6Code) + EscapeCode(activePrinter.cpi12Code), false);
    if (aborted()) return true;
  }

  const int records = console::shared.recordCount;
  const int items = records - slfile::kHeaderRecords;
  // An SL without items still prints one page with one empty row.
  const int pages = items <= 0 ? 1 : (items + kRowsPerPage - 1) / kRowsPerPage;
  int page = 0;
  int next = slfile::kFirstItemIndex;
  ItemMessage itemMessage;
  auto itemsLeft = [&] { return next < records; };

  for (;;) {
    printPageHeader(HeaderStyle::Inventory, mode, serial, fileName);
    if (aborted()) return true;
    printLine(l.top, true);
    if (aborted()) return true;
    printLine(l.heads, true);
    if (aborted()) return true;
    printLine(l.underHeads, true);
    if (aborted()) return true;
    console::PrintAt(kHeaderMessageRow, kHeaderMessageColumn, std::string(34, ' '), 0);
    ++page;
    int rows = 0;

    // The page text changes only with the page.
    showCentred(kPageMessageRow, "On Page" + SignSpace(page) + " Of" + SignSpace(pages) + ".");
    // The test comes after the row, so a page has at least one. A separator follows only when
    // another item goes on the same page: 30 items give 26 rows with 25 separators, then 4 rows
    // with 3.
    for (;;) {
      if (itemsLeft()) {
        const int position = next - slfile::kFirstItemIndex + 1;
        itemMessage.show(position);
        printLine(itemRow(slfile::ItemTable[next]), true);
        ++next;
      } else {
        printLine(itemRow(slfile::Record{}), true);
      }
      if (aborted()) return true;
      ++rows;
      if (rows < kRowsPerPage && itemsLeft()) {
        printLine(l.between, true);
        if (aborted()) return true;
        continue;
      }
      break;
    }
    printLine(l.bottom, true);
    if (aborted()) return true;
    printLine(legendLine(mode, page, pages, fileName), true);
    if (aborted()) return true;

    // With 18 rows the page, signatures included, takes 58 lines, one less than a full page of 26
    // rows without them. So 30 items leave 4 rows on page 2 and the signatures follow there, while
    // 46 items leave 20 rows and the signatures move to another page.
    if (rows <= kRowsBesideSignatures && page == pages) {
      printLine("", true);
      break;
    }
    // The blank form and the test print end after their first page.
    if (mode != PrintMode::Normal) break;
    // In a file the form feed gets a CR LF after it, because printLine ends each line there
    // whatever endLine says.
    printLine("\f", false);
    if (aborted()) return true;
    if (itemsLeft()) continue;
    // The signatures go on a page of their own.
    printPageHeader(HeaderStyle::Inventory, mode, serial, fileName);
    // With no rows on this page, the table's bottom line closes the header's frame. The page has
    // no legend line and is not counted in pages.
    printLine(l.bottom, true);
    break;
  }

  if (mode == PrintMode::Normal) {
    printLine(l.signatureHeads, true);
    printLine("", true);
    if (aborted()) return true;
    for (int k = 0; k < kSignaturePairs; ++k) {
      printLine(l.signatureLines, true);
      printLine("", true);
      if (aborted()) return true;
    }
  }
  // The test print ends without a form feed.
  if (mode != PrintMode::Test) printLine("\f", false);
  return false;
}

}  // namespace torvik::printing
