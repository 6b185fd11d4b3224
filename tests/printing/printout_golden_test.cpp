// Whole printouts, byte for byte, against fixtures written from the forms' quoted lines:
// to the printer (the active printer's codes first, CR LF where a line ends, form feeds
// alone) and to a file (CR LF after every line, form feeds included, no escape codes).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/shared_state.h"
#include "platform/headless/headless_console.h"
#include "printing/print_output.h"
#include "printing/printing.h"
#include "printing/printouts.h"
#include "tests/printing/printing_fixture.h"

namespace torvik::testing {
namespace {

namespace keys = platform::keys;
using printing::PrintMode;

// One inventory printout: the SL file to build, the serial passed to printInventory, and the
// golden fixture that its bytes must match for either destination.
struct InventoryCase {
  const char* fixture;
  const char* file;
  std::vector<SlItem> items;
  const char* serial;
};

// The same cases serve the printer test and the file test, so a change here alters what both
// compare. The item counts go from none to 53, and one case has a 22-character serial.
std::vector<InventoryCase> inventoryCases() {
  return {
      {"inventory_0.txt", "EMPTY.KTL", {}, ""},
      {"inventory_18.txt", "KIT18.KTL", shadingItems(), "SN-0001"},
      {"inventory_19.txt", "KIT19.KTL", plainItems(19), ""},
      {"inventory_26.txt", "KIT26.KTL", plainItems(26), "ABCDEFGHIJKLMNOPQRSTUV"},
      {"inventory_27.txt", "KIT27.KTL", plainItems(27), "SN-27"},
      {"inventory_53.txt", "KIT53.KTL", plainItems(53), ""},
  };
}

// GoogleTest makes a new fixture object for each test, so the printer's taken and documents start
// empty; between the cases of one test they do not.
class PrintoutGolden : public PrintingTest {};

TEST_F(PrintoutGolden, InventoryFormsToThePrinter) {
  for (const auto& c : inventoryCases()) {
    SCOPED_TRACE(c.fixture);
    // The printer lives as long as the test, so the bytes of the case before must go. The
    // documents stay, which is why the checks below look at back().
    printer.taken.clear();
    writeSl(c.file, c.items);
    load(c.file);
    toPrinter();
    // Names the document's kind and file before any byte is sent; the file name is read back from
    // the document's info below.
    printing::prepareDocument(platform::DocumentKind::Inventory, c.file);
    // The two results run opposite ways: a printout that went through gives false here, while
    // finishDocument gives true.
    EXPECT_FALSE(printing::printInventory(PrintMode::Normal, c.serial));
    EXPECT_TRUE(printing::finishDocument());
    EXPECT_TRUE(samePrintout(printer.taken, goldenPrintout(c.fixture, Destination::Printer)));
    // An ASSERT, because back() on an empty vector is undefined and the checks below could not go
    // on.
    ASSERT_FALSE(printer.documents.empty());
    EXPECT_TRUE(printer.documents.back().ended);
    EXPECT_EQ(printer.documents.back().info.fileName, c.file);
    // As taken was emptied for this case, equality means that no byte went out before or after the
    // document.
    EXPECT_EQ(printer.documents.back().bytes, printer.taken);
  }
}

TEST_F(PrintoutGolden, InventoryFormsToAFile) {
  for (const auto& c : inventoryCases()) {
    SCOPED_TRACE(c.fixture);
    writeSl(c.file, c.items);
    load(c.file);
    toFile();
    EXPECT_FALSE(printing::printInventory(PrintMode::Normal, c.serial));
    // Closed before it is read back, so that no bytes are still waiting in a buffer when the
    // comparison is made.
    printing::closeOutputFile();
    const std::string written = readBytes(outDir() + printing::OutputFileName(c.file, "INV"));
    EXPECT_TRUE(samePrintout(written, goldenPrintout(c.fixture, Destination::File)));
    // The fixture items and header hold no ESC, so one found here could only come from a printer
    // code.
    EXPECT_EQ(written.find('\x1B'), std::string::npos);
  }
  // Checked after the loop, so it covers all the cases: a file job neither sends bytes nor opens a
  // document.
  EXPECT_TRUE(printer.taken.empty());
  EXPECT_TRUE(printer.documents.empty());
}

TEST_F(PrintoutGolden, ListingsToThePrinterAndToAFile) {
  const struct {
    const char* fixture;
    const char* file;
    int items;
  } cases[] = {{"listing_50.txt", "LIST50.KTL", 50}, {"listing_51.txt", "LIST51.KTL", 51}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    writeSl(c.file, plainItems(c.items));
    load(c.file);
    printer.taken.clear();
    toPrinter();
    printing::prepareDocument(platform::DocumentKind::Listing, c.file);
    EXPECT_FALSE(printing::printListing());
    EXPECT_TRUE(printing::finishDocument());
    EXPECT_TRUE(samePrintout(printer.taken, goldenPrintout(c.fixture, Destination::Printer)));

    // Only the destination changes. The table loaded above is printed a second time, so both
    // printouts come from the same records.
    toFile();
    EXPECT_FALSE(printing::printListing());
    printing::closeOutputFile();
    const std::string written = readBytes(outDir() + printing::OutputFileName(c.file, "LST"));
    EXPECT_TRUE(samePrintout(written, goldenPrintout(c.fixture, Destination::File)));
    // The page line has its CR LF in a file, then the form feed and its CR LF.
    EXPECT_NE(written.find("\r\n\f\r\n"), std::string::npos);
  }
}

TEST_F(PrintoutGolden, BlankFormAndTestPrintGoToThePrinterAfterTheStartKey) {
  const struct {
    const char* fixture;
    // Both printouts take no arguments and ask for the start key themselves, so a plain function
    // pointer can run either.
    void (*print)();
    platform::DocumentKind kind;
    const char* title;
  } cases[] = {
      {"blank_form.txt", printing::printBlankForm, platform::DocumentKind::BlankForm, "Blank Form"},
      {"test_print.txt", printing::printTestPage, platform::DocumentKind::TestPrint, "Test Print"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    printer.taken.clear();
    // Even after a file job, these never go to a file.
    toFile();
    // The key is queued before the call, since the prompt reads from the script and a script that
    // runs out throws ScriptExhausted.
    con.push(keys::Space);
    c.print();
    EXPECT_TRUE(samePrintout(printer.taken, goldenPrintout(c.fixture, Destination::Printer)));
    ASSERT_FALSE(printer.documents.empty());
    EXPECT_EQ(printer.documents.back().info.kind, c.kind);
    EXPECT_EQ(printer.documents.back().info.title, c.title);
    // No SL file is loaded in this test, and the document has only a title to go by.
    EXPECT_EQ(printer.documents.back().info.fileName, "");
    EXPECT_TRUE(printer.documents.back().ended);
  }
}

TEST_F(PrintoutGolden, EscAtTheStartPromptPrintsNothing) {
  for (void (*print)() : {printing::printBlankForm, printing::printTestPage}) {
    con.push(keys::Esc);
    print();
    // Neither list is cleared between the passes, so the second pass also checks that the first
    // left nothing behind.
    EXPECT_TRUE(printer.taken.empty());
    EXPECT_TRUE(printer.documents.empty());
    EXPECT_NE(con.row(9).find("Press Any Key To Begin Printing."), std::string::npos);
    EXPECT_NE(con.row(11).find("<Esc> = Abort Printing"), std::string::npos);
  }
}

TEST_F(PrintoutGolden, TheDocumentCarriesTheActivePrintersCodes) {
  writeSl("KIT19.KTL", plainItems(19));
  load("KIT19.KTL");
  toPrinter();
  // SetUp makes printer 1 the default, so printer 2 is activated before the document is prepared
  // and its codes are expected in the info.
  printing::activatePrinter(2);
  printing::prepareDocument(platform::DocumentKind::Inventory, "KIT19.KTL");
  printing::printInventory(PrintMode::Normal, "");
  printing::finishDocument();
  ASSERT_EQ(printer.documents.size(), 1u);
  const auto& codes = printer.documents[0].info.codes;
  // Codes are kept without their leading ESC. The inventory form sends init, ibmSet, lpi6 and
  // cpi12, each after an ESC; cpi10 is in the info but not among the bytes sent.
  EXPECT_EQ(codes.init, "E");
  EXPECT_EQ(codes.lpi6, "&16D");
  EXPECT_EQ(codes.ibmSet, "(10U");
  EXPECT_EQ(codes.cpi10, "(sp10H");
  EXPECT_EQ(codes.cpi12, "(sp12H");
  // The fixture is compared with printer 1's codes replaced by printer 2's, so the form itself
  // must be the same on both.
  EXPECT_TRUE(samePrintout(printer.taken, withCodes(goldenPrintout("inventory_19.txt", Destination::Printer),
                                     kDotMatrixInventoryCodes, kLaserInventoryCodes)));
}

TEST_F(PrintoutGolden, CodesOfTwentyFiveCharactersAndEmptyCodesAreSentWhole) {
  const std::string longCode(25, 'z');
  // Entry 0 is printer 1. It is changed before activatePrinter, and the next test's SetUp loads
  // the table afresh.
  printing::printerTable[0] = {"Long", "", longCode, "R1", "P", "\0\0\0"};
  printing::activatePrinter(1);
  writeSl("KIT19.KTL", plainItems(19));
  load("KIT19.KTL");
  toPrinter();
  printing::printInventory(PrintMode::Normal, "");
  // An empty code is a lone ESC; a never-written one is empty too.
  EXPECT_EQ(printer.taken.substr(0, 31), "\x1B\x1BR1\x1B" + longCode + "\x1B");
  // The codes take 1 + 3 + 26 + 1 = 31 bytes, so the form must begin at offset 31 with nothing in
  // between.
  EXPECT_EQ(printer.taken.substr(31, 3), "\xC9\xCD\xCD");
}

TEST_F(PrintoutGolden, FieldBytesPrintAsStoredAndNeverReachTheScreen) {
  SlItem odd = plainItem(1);
  // The literal is split before B because a hex escape takes every hex digit that follows; the
  // remark is split before 31m for the same reason.
  odd.name = "A\x1B[2J\x07\x0E" "B";
  odd.remark = "\x9B" "31m";
  writeSl("ODD.KTL", {odd});
  load("ODD.KTL");
  toPrinter();
  printing::printInventory(PrintMode::Normal, "");
  EXPECT_NE(printer.taken.find("A\x1B[2J\x07\x0E" "B"), std::string::npos);
  EXPECT_NE(printer.taken.find("\x9B" "31m"), std::string::npos);
  // The cast matters where char is signed: a byte such as 0x9B would otherwise be negative and
  // fail the comparison.
  for (int r = 1; r <= 25; ++r)
    for (char c : con.text(r)) EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20) << "row " << r;
}

TEST_F(PrintoutGolden, FiveDigitRecordNumbersKeepTheListingsFrame) {
  // With four places for the item number, record 10000 shows 1000, the same as record 1000. The
  // first is therefore found from the front and the last from the back.
  writeSl("HUGE.KTL", plainItems(10000));
  load("HUGE.KTL");
  toFile();
  EXPECT_FALSE(printing::printListing());
  printing::closeOutputFile();
  const std::string listing = readBytes(outDir() + "HUGE.LST");
  // Columns 79-84 of the rows of records 1000 and 9999 (item numbers have four places),
  // and of the last row, record 10000.
  auto recordColumns = [&](const std::string& itemNumber) {
    const std::size_t row = listing.find("\r\n\xB3" + itemNumber + "\xB3");
    // The match starts at the CR: 2 skips the CR LF and 78 more reaches column 79. The six bytes
    // are five places for the number and the frame's bar.
    return row == std::string::npos ? std::string() : listing.substr(row + 2 + 78, 6);
  };
  EXPECT_EQ(recordColumns("9999"), " 9999\xB3");
  const std::size_t last = listing.rfind("\r\n\xB3");
  EXPECT_EQ(listing.substr(last + 2 + 78, 6), "10000\xB3");
  EXPECT_EQ(recordColumns("1000"), " 1000\xB3");
}

}  // namespace
}  // namespace torvik::testing
