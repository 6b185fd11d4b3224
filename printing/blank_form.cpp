#include "console/shared_state.h"
#include "printing/print_output.h"
#include "printing/printing.h"
#include "printing/printouts.h"
#include "slfile/item_table.h"

namespace torvik::printing {

namespace {

constexpr int kBlankFormRecords = 30;  // four header records and 26 empty rows

void prepareBlankForm() {
  // Never-written bytes: every row gets open check cells, every value prints empty.
  slfile::ItemTable.assign(kBlankFormRecords + 1, slfile::Record{});
  console::shared.recordCount = kBlankFormRecords;
  printJob = PrintJob{};
  printJob.toPrinter = true;
}

void printPreparedBlankForm() {
  printOwnDocument(platform::DocumentKind::BlankForm, [] { printInventory(PrintMode::Blank, ""); });
}

}  // namespace

void printBlankForm() {
  prepareBlankForm();
  if (!waitForStartKey()) return;
  printPreparedBlankForm();
}

void printBlankFormNow() {
  prepareBlankForm();
  printPreparedBlankForm();
}

}  // namespace torvik::printing
