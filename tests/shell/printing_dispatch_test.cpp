// The Printing and Set Up printer entries through the dispatcher: the file list, then the
// print job, the test print, the blank form and the two printer dialogs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/shared_state.h"
#include "platform/headless/headless_printer.h"
#include "printing/printer_table.h"
#include "shell/dispatch.h"
#include "tests/shell/shell_fixture.h"

namespace torvik::shell {
namespace {

namespace keys = platform::keys;

// Runs menu choices against a printer that records its documents, with three small list files and
// a printer table set up afresh for each test.
class PrintingDispatch : public testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    FillSelectionTitles();
    fileOperations = DefaultFileOperations();
    // The services hold a plain pointer to a fixture member, so TearDown must clear it before the
    // printer is destroyed.
    platform::services().printer = &printer;
    console::shared.dataPath = dataDir();
    // Set before the printer table is loaded, since the table's file lives in this directory.
    console::shared.programDirectory = programDir();
    console::shared.defaultPrinter = 1;
    printing::loadPrinterTable();
    for (const char* name : {"ALPHA.KTL", "BRAVO.KTL", "CHARLIE.KTL"})
      testing::writeBytes(dataDir() + name, std::string(4 * 128, '\0') + std::string(128, ' '));
  }
  void TearDown() override {
    platform::services().printer = nullptr;
    ShellTest::TearDown();
  }
  MenuOutcome choose(int menu, int item) {
    // The result is shared state, so it is cleared to keep one choice from affecting the next.
    operationResult = 0;
    return DispatchMenuChoice(menu, item);
  }
  std::vector<std::string> printedFiles() const {
    std::vector<std::string> names;
    for (const auto& d : printer.documents) names.push_back(d.info.fileName);
    return names;
  }
  platform::HeadlessPrinter printer;
};

TEST_F(PrintingDispatch, InventoryAndListingPrintTheTaggedFilesInListOrder) {
  // Listing takes one answer fewer than Inventory, as it has no serial number question.
  const struct {
    int item;
    std::vector<platform::InputEvent> keys;
    std::vector<std::string> printed;
    platform::DocumentKind kind;
  } cases[] = {
      // Tag ALPHA and CHARLIE (Space moves on), printer, no serial numbers, start.
      {1, {keys::Space, keys::Down, keys::Space, keys::Enter, keys::ch('p'), keys::ch('n'), keys::Space},
       {"ALPHA.KTL", "CHARLIE.KTL"}, platform::DocumentKind::Inventory},
      // Nothing tagged: the highlighted file alone.
      {2, {keys::Down, keys::Enter, keys::ch('p'), keys::Space}, {"BRAVO.KTL"}, platform::DocumentKind::Listing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    // Assigning in place empties the printer but keeps its address, so the pointer registered in
    // SetUp stays valid.
    printer = platform::HeadlessPrinter{};
    // Starts the list on the first file; the second case counts on this, as one Down must land on
    // BRAVO.
    console::masterRecord.selectedIndex = 1;
    con.push(c.keys);
    EXPECT_EQ(choose(2, c.item), MenuOutcome::Continue);
    // Also guards the loop below, which would pass without checking anything if no document had
    // been printed.
    EXPECT_EQ(printedFiles(), c.printed);
    for (const auto& d : printer.documents) EXPECT_EQ(d.info.kind, c.kind);
    EXPECT_TRUE(con.script.empty());
    EXPECT_EQ(console::shared.dataPath, dataDir());
  }
}

TEST_F(PrintingDispatch, EscInTheFileListPrintsNothing) {
  con.push(keys::Esc);
  EXPECT_EQ(choose(2, 1), MenuOutcome::Continue);
  EXPECT_NE(con.row(3).find("PRINT INVENTORY OF"), std::string::npos);
  EXPECT_TRUE(printer.documents.empty());
}

TEST_F(PrintingDispatch, TestPrintingAndBlankPrintAndGoBackToTheStart) {
  const struct {
    int item;
    platform::DocumentKind kind;
  } cases[] = {{3, platform::DocumentKind::TestPrint}, {4, platform::DocumentKind::BlankForm}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    printer = platform::HeadlessPrinter{};
    con.push(keys::Enter);
    // Unlike the file list entries, these two report BackToStart, after which the main program
    // reopens the menu on File > Open.
    EXPECT_EQ(choose(2, c.item), MenuOutcome::BackToStart);
    // Must be an ASSERT, because the next lines index the first document.
    ASSERT_EQ(printer.documents.size(), 1u);
    EXPECT_EQ(printer.documents[0].info.kind, c.kind);
    EXPECT_TRUE(printer.documents[0].ended);
  }
}

TEST_F(PrintingDispatch, TheSetUpPrinterEntriesRunTheirDialogs) {
  con.push({keys::Down, keys::Enter});
  // Default Printer is item 3 because the separator above it counts as item 2. Down moves from
  // printer 1, set in SetUp, to printer 2.
  EXPECT_EQ(choose(4, 3), MenuOutcome::Continue);
  EXPECT_EQ(console::shared.defaultPrinter, 2);
  EXPECT_EQ(testing::readBytes(programDir() + "TORVIK.cfg"), "2\r\n\"" + dataDir() + "\"\r\n");

  con.push({keys::ch('Z'), keys::Esc});
  EXPECT_EQ(choose(4, 4), MenuOutcome::Continue);
  // The table counts from zero, so printer 2 is entry 1. The typed Z is appended to its name, and
  // Esc keeps the change.
  EXPECT_EQ(printing::printerTable[1].name, "Laser/Deskjet PrinterZ");
  // The name is stored blank-padded to 25 characters: 22 for the edited name plus three blanks.
  EXPECT_EQ(testing::readBytes(programDir() + "TORVIK.prn").substr(150, 25), "Laser/Deskjet PrinterZ   ");
}

}  // namespace
}  // namespace torvik::shell
