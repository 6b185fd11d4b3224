/*
 * Prints the inventory form over made-up records, followed by a fixed explanation, so that the
 * user can judge the printer codes by how the form's lines come out. Preparation overwrites the
 * shared item table and resets printJob, which printInventory then works from, so it has to run
 * before the printing step. Both entry points share these two steps and differ only in the wait
 * for a start key.
 */
#include <string>

#include "console/shared_state.h"
#include "printing/print_output.h"
#include "printing/printing.h"
#include "printing/printouts.h"
#include "slfile/item_table.h"

namespace torvik::printing {

namespace {

// The explanation under the test form, as the user reads it (several lines end with a
// blank). The table repeats the built-in printers' codes; it is not the printer table.
const char* const kExplanation[] = {
    "   This is a test print.  If there are double lines present then the ",
    "test was successful.  Your inventories will turn out looking OK.",
    "   If there are no double lines, but letters and/or strange symbols or no lines",
    "at all where the lines are supposed to be, then the Printer Codes being sent",
    "to your printer by the program need to be changed from the Set Up/Printer Codes",
    "menu selection.  Check your printer's manual for the proper codes.  Try by ",
    "changing the IBM Character Set Code first.",
    "",
    "The default codes are:  Printer Name                  IBM Set   10cpi   12cpi   6 lpi   Initiate",
    "                        Epson, IBM, and Compatables      R1       P       M       2         @",
    "                        HP Lazer and Compatables        (10U    (sp10H  (sp12H  &16D        E",
    "",
    "The codes are case sensitive meaning that if the letter is capital that's exactly ",
    "what it needs to be.  For example: To initiate a Lazer printer an E must be sent to",
    "your printer.  A small letter e will not do the trick.",
};

// Four header records and one item, every printed field full of "X".
void prepareTestData() {
  using namespace slfile;
  // Indexes 0 to 3 are the header records and 4 is the single item. Index 5 stays empty: it is the
  // slot after the last item, where recordCount points.
  ItemTable.assign(6, Record{});
  console::shared.recordCount = 5;
  // The text is exactly as wide as the field, so a field of width 5 gets "XXXXX" and the form
  // shows the full extent of each column.
  auto fill = [](Record& r, Field f) { setField(r, f, std::string(static_cast<std::size_t>(f.width), 'X')); };
  Record& item = ItemTable[kFirstItemIndex];
  for (Field f : {ItemField::itemNumber, ItemField::nsn, ItemField::nomenclature, ItemField::partNumber,
                  ItemField::quantity, ItemField::unitOfIssue, ItemField::remark})
    fill(item, f);
  for (const HeaderField& h : {Header::title, Header::slNumber, Header::date, Header::tamNumber,
                               Header::idNumber, Header::kitNsn})
    fill(ItemTable[h.entry], h.field);
}

void prepareTestPrint() {
  prepareTestData();
  // A fresh job drops the output directory, files, serial numbers and abort mark of the job
  // before.
  printJob = PrintJob{};
  printJob.toPrinter = true;
}

void printPreparedTestPage() {
  printOwnDocument(platform::DocumentKind::TestPrint, [] {
    printInventory(PrintMode::Test, "");
    for (const char* line : kExplanation) printLine(line, true);
    // The form feed ends the page. It goes out without CR LF, which would otherwise move the next
    // page down a line.
    printLine("\f", false);
  });
}

}  // namespace

void printTestPage() {
  prepareTestPrint();
  // Esc sends nothing to the printer, but the item table and printJob have already been replaced
  // by then.
  if (!waitForStartKey()) return;
  printPreparedTestPage();
}

void printTestPageNow() {
  prepareTestPrint();
  printPreparedTestPage();
}

}  // namespace torvik::printing
