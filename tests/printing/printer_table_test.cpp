/*
 * Checks how printers travel between TORVIK.prn, the table in memory and the active printer.
 * Loading reads the whole records of the file, or creates it with two built-in printers, brings
 * the default into range and activates it. Activation trims the fields and stores them back in the
 * table, and writing pads them to 25 bytes again and keeps any bytes after the last record. The
 * table, the active printer and the default are shared variables, so the default has to be set
 * before a load.
 */
#include "printing/printer_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace std::string_literals;

#include "console/run_time_error.h"
#include "console/shared_state.h"
#include "platform/headless/faulty_files.h"
#include "platform/services.h"
#include "tests/support/test_env.h"

namespace torvik::printing {
namespace {

// The text may have at most 25 characters; beyond that the unsigned count of blanks would wrap.
std::string field(const std::string& text) { return text + std::string(25 - text.size(), ' '); }

// Two records of six fields of 25 bytes: 300 bytes with no separators or line ends.
const std::string kBuiltIn =
    field("Line/Dot Matrix Printer") + field("@") + field("2") + field("R1") + field("P") +
    field("M") + field("Laser/Deskjet Printer") + field("E") + field("&16D") + field("(10U") +
    field("(sp10H") + field("(sp12H");

// One code fills all five code fields, which is enough to tell the records apart.
std::string record(const std::string& name, const std::string& code) {
  return field(name) + field(code) + field(code) + field(code) + field(code) + field(code);
}

class PrinterTable : public testing::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // These variables outlive a test, so printers from the one before must be removed.
    printerTable.clear();
    activePrinter = {};
  }
  std::string prn() const { return dir.read("TORVIK.prn"); }
};

TEST_F(PrinterTable, FirstRunCreatesTheTwoBuiltInPrintersByteExactly) {
  console::shared.defaultPrinter = 1;
  loadPrinterTable();
  // Checks the expected text itself, so a slip in it is not blamed on the loader.
  ASSERT_EQ(kBuiltIn.size(), 300u);
  EXPECT_EQ(prn(), kBuiltIn);
  ASSERT_EQ(printerTable.size(), 2u);
  EXPECT_EQ(activePrinter.name, "Line/Dot Matrix Printer");
  EXPECT_EQ(activePrinter.initCode, "@");
  EXPECT_EQ(activePrinter.lpi6Code, "2");
  EXPECT_EQ(activePrinter.ibmSetCode, "R1");
  EXPECT_EQ(activePrinter.cpi10Code, "P");
  EXPECT_EQ(activePrinter.cpi12Code, "M");
  EXPECT_EQ(console::shared.defaultPrinter, 1);
  // Nothing but the table is left in the program directory.
  int entries = 0;
  // A temporary file left over from the creation would make the count 2.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

// A file of wholeRecords * 150 + tailBytes bytes and what loading it should give. When
// treatedAsMissing is set, the file is replaced by the built-in printers.
struct SizeCase {
  int wholeRecords;
  int tailBytes;
  bool treatedAsMissing;
  std::size_t printers;
};

TEST_F(PrinterTable, FileSizeGivesThePrinterCountAndKeepsATrailingPartialRecord) {
  // The size is divided by 150 and rounded down: 149 bytes hold no printer and are replaced, 310
  // hold two, 599 hold three with 149 bytes over.
  const SizeCase cases[] = {
      {0, 0, true, 2},   {0, 1, true, 2},   {0, 149, true, 2}, {1, 0, false, 1},
      {2, 10, false, 2}, {3, 0, false, 3},  {3, 149, false, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.wholeRecords) + " records + " + std::to_string(c.tailBytes));
    std::string bytes;
    for (int k = 1; k <= c.wholeRecords; ++k)
      bytes += record("Printer " + std::to_string(k), "X" + std::to_string(k));
    bytes += std::string(static_cast<std::size_t>(c.tailBytes), 'T');
    dir.write("TORVIK.prn", bytes);
    console::shared.defaultPrinter = 1;
    loadPrinterTable();
    EXPECT_EQ(printerTable.size(), c.printers);
    if (c.treatedAsMissing) {
      EXPECT_EQ(prn(), kBuiltIn);
      EXPECT_EQ(activePrinter.name, "Line/Dot Matrix Printer");
    } else {
      EXPECT_EQ(prn(), bytes);  // read only: the file, tail included, is untouched
      EXPECT_EQ(activePrinter.name, "Printer 1");
      EXPECT_EQ(activePrinter.initCode, "X1");
    }
  }
}

TEST_F(PrinterTable, DefaultPrinterOutsideTheTableIsBroughtBackToOne) {
  dir.write("TORVIK.prn", record("One", "a") + record("Two", "b") + record("Three", "c"));
  // The valid numbers are 1 to 3 here. Anything else, zero and negatives included, becomes 1 and
  // does not stop at the nearest end.
  const struct {
    int configured, expected;
    const char* active;
  } cases[] = {{1, 1, "One"}, {3, 3, "Three"}, {4, 1, "One"}, {0, 1, "One"}, {-2, 1, "One"},
               {32767, 1, "One"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.configured);
    console::shared.defaultPrinter = static_cast<std::int16_t>(c.configured);
    loadPrinterTable();
    EXPECT_EQ(console::shared.defaultPrinter, c.expected);
    EXPECT_EQ(activePrinter.name, c.active);
  }
}

TEST_F(PrinterTable, ActivationTrimsBlanksTabsAndNulsAndStoresTheFieldsBack) {
  // The s suffix keeps the NULs inside the strings; a plain literal would end at the first one.
  printerTable = {BuiltInPrinters()[0],
                  {"  Wide\t\0"s, "\0\0\0\0"s, " \t&l6D ", "(10U", "\t(s10H", "(s12H\0 "s}};
  activatePrinter(2);
  EXPECT_EQ(activePrinter.name, "Wide");
  EXPECT_EQ(activePrinter.initCode, "");
  EXPECT_EQ(activePrinter.lpi6Code, "&l6D");
  EXPECT_EQ(activePrinter.cpi10Code, "(s10H");
  EXPECT_EQ(activePrinter.cpi12Code, "(s12H");
  // The trimmed fields replace those in the table, so the next write puts blanks where tabs and
  // NULs were.
  EXPECT_EQ(printerTable[1].name, "Wide");
  EXPECT_EQ(encodePrinterRecord(printerTable[1]),
            field("Wide") + field("") + field("&l6D") + field("(10U") + field("(s10H") +
                field("(s12H"));
  // Outside the table: nothing changes.
  activatePrinter(3);
  activatePrinter(0);
  EXPECT_EQ(activePrinter.name, "Wide");
}

TEST_F(PrinterTable, RecordsEncodeAndDecodeAtTheirOffsets) {
  PrinterRecord r{"N", "init", "lpi", "ibm", "10", std::string(30, 'z')};
  std::string bytes = encodePrinterRecord(r);
  ASSERT_EQ(bytes.size(), 150u);
  // Field k, counted from 0, starts at 25 * k: the first code at 25, the last at 125.
  EXPECT_EQ(bytes.substr(25, 4), "init");
  EXPECT_EQ(bytes.substr(50, 3), "lpi");
  EXPECT_EQ(bytes.substr(75, 3), "ibm");
  EXPECT_EQ(bytes.substr(100, 2), "10");
  EXPECT_EQ(bytes.substr(125), std::string(25, 'z'));  // cut at 25
  PrinterRecord back = decodePrinterRecord(bytes);
  // Decoding keeps the padding. Trimming is left to activation.
  EXPECT_EQ(back.ibmSetCode, field("ibm"));
  // A record never edited holds NULs, which decode keeps as they are.
  EXPECT_EQ(decodePrinterRecord(std::string(150, '\0')).name, std::string(25, '\0'));
}

TEST_F(PrinterTable, WritingTheTableReplacesTheFileAndKeepsItsTail) {
  dir.write("TORVIK.prn", kBuiltIn + "0123456789");
  loadPrinterTable();
  printerTable.push_back({"Third", "c", "c", "c", "c", "c"});
  writePrinterTable();
  // The tail moves from offset 300 to 450, behind the added record.
  EXPECT_EQ(prn(), kBuiltIn + record("Third", "c") + "0123456789");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(PrinterTable, AFailedCreationIsARunTimeErrorAndLeavesNoFile) {
  platform::FaultyFiles faulty(files);
  platform::services().files = &faulty;
  // The very first write fails, as when there is no room for the new file.
  faulty.failWritesAfter(0);
  console::shared.defaultPrinter = 1;
  try {
    loadPrinterTable();
    FAIL() << "no run-time error";
  } catch (const console::RunTimeError& e) {
    EXPECT_EQ(e.code, 61);
  }
  // No partial file may stay behind, since the next load would take its size for a number of
  // printers.
  EXPECT_FALSE(dir.exists("TORVIK.prn"));
  // The faulty layer is a local variable, so the shared pointer goes back to the fixture's files
  // before it is destroyed.
  platform::services().files = &files;
}

}  // namespace
}  // namespace torvik::printing
