// torvik print in a session without a terminal: the bytes the Printing menu writes to its
// output files and sends to the printer, the default printer's codes, and printer faults
// as a message and status 1 with no question asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/shared_state.h"
#include "platform/headless/headless_printer.h"
#include "platform/services.h"
#include "printing/printer_table.h"
#include "printing/printing.h"
#include "tests/e2e/command_line_run.h"

namespace torvik::testing {
namespace {

namespace keys = platform::keys;

// 30 items: two inventory pages; a NOTE line and an NR item among them.
std::string alpha() {
  std::vector<KitItem> items;
  for (int k = 1; k <= 30; ++k)
    items.push_back({std::to_string(k), "51200012345" + std::to_string(10 + k),
                     "Item " + std::to_string(k), "EA", k == 7 ? "NR" : "1",
                     "P" + std::to_string(k), ""});
  items[4] = kitNote("Tray 2 Below");
  return kitBytes({"Tool Kit, Mechanic's", "SC 5180-90-CL-N26", "9801", "T0331", "ID7",
                   "4910001234567"},
                  items);
}

std::string bravo() {
  return kitBytes({"First Aid", "", "", "", "", ""},
                  {{"1", "6510001234567", "Bandage, Gauze", "BX", "4", "", ""}});
}

class PrintCommand : public CommandLineTest {
 protected:
  void SetUp() override {
    CommandLineTest::SetUp();
    writeBytes(data + "ALPHA.KTL", alpha());
    writeBytes(data + "BRAVO.KTL", bravo());
    std::filesystem::create_directories(dir.file("out"));
    std::filesystem::create_directories(dir.file("menu"));
    console::shared.dataPath = data;
    usePrinter(1);
  }
  void TearDown() override {
    platform::services().printer = nullptr;
    CommandLineTest::TearDown();
  }

  void usePrinter(int n) {
    printing::printerTable = printing::BuiltInPrinters();
    console::shared.defaultPrinter = static_cast<std::int16_t>(n);
    printing::activatePrinter(n);
  }

  // Printing > Inventory or Listing of the files to files in menu/, as a user answers the
  // questions: F, the directory, the serial numbers (inventory), any key to start.
  void menuToFiles(printing::PrintKind kind, const std::vector<std::string>& files,
                   const std::vector<std::string>& serials) {
    con.push(keys::ch('f'));
    for (std::size_t k = 0; k < data.size(); ++k) con.push(keys::Backspace);
    con.push(keys::text(dir.file("menu"))).push(keys::Enter);
    if (kind == printing::PrintKind::Inventory) {
      con.push(keys::ch('y'));
      for (const std::string& s : serials) con.push(keys::text(s)).push(keys::Enter);
    }
    con.push(keys::Space);
    printing::runPrintJob(kind, files);
    EXPECT_TRUE(con.script.empty());
  }

  // The bytes the menu sends to the printer for the files (P, no serial numbers).
  std::string menuToPrinter(printing::PrintKind kind, const std::vector<std::string>& files) {
    platform::HeadlessPrinter printer;
    platform::services().printer = &printer;
    con.push(keys::ch('p'));
    if (kind == printing::PrintKind::Inventory) con.push(keys::ch('n'));
    con.push(keys::Space);
    printing::runPrintJob(kind, files);
    platform::services().printer = nullptr;
    return printer.taken;
  }

  template <class Print>
  std::string menuPrintout(Print print) {
    platform::HeadlessPrinter printer;
    platform::services().printer = &printer;
    con.push(keys::Space);
    print();
    platform::services().printer = nullptr;
    return printer.taken;
  }
};

TEST_F(PrintCommand, FilesInDirAreTheMenusFileOutput) {
  const TorvikRun inventory = torvik({"print", "inventory", "--data", data, "--dir",
                                      dir.file("out"), "--serial", "SN-0042", "--serial",
                                      "SN-0043", "ALPHA", "BRAVO"});
  EXPECT_EQ(inventory.status, 0) << inventory.err;
  EXPECT_EQ(inventory.out + inventory.err, "");
  menuToFiles(printing::PrintKind::Inventory, {"ALPHA.KTL", "BRAVO.KTL"}, {"SN-0042", "SN-0043"});
  for (const char* name : {"ALPHA.INV", "BRAVO.INV"}) {
    const std::string menu = readBytes(dir.file("menu/") + name);
    EXPECT_TRUE(sameBytes(readBytes(dir.file("out/") + name), menu)) << name;
    EXPECT_EQ(menu.find('\x1B'), std::string::npos);
  }
  EXPECT_NE(readBytes(dir.file("out/BRAVO.INV")).find("SERIAL NO: SN-0043"), std::string::npos);

  const TorvikRun listing = torvik({"print", "listing", "--data", data, "--dir", dir.file("out"),
                                    "ALPHA"});
  EXPECT_EQ(listing.status, 0) << listing.err;
  menuToFiles(printing::PrintKind::Listing, {"ALPHA.KTL"}, {});
  EXPECT_TRUE(
      sameBytes(readBytes(dir.file("out/ALPHA.LST")), readBytes(dir.file("menu/ALPHA.LST"))));
}

TEST_F(PrintCommand, APortGetsTheBytesTheMenuSendsWithTheDefaultPrintersCodes) {
  // The default printer of TORVIK.cfg, printer 2: the laser printer's codes.
  writeBytes(dir.file("prog/TORVIK.cfg"), "2\r\n\"" + data + "\"\r\n");
  usePrinter(2);
  const std::string capture = dir.file("capture.prn");
  const TorvikRun run = torvik({"print", "inventory", "--to", "file:" + capture, "ALPHA"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string menu = menuToPrinter(printing::PrintKind::Inventory, {"ALPHA.KTL"});
  EXPECT_TRUE(sameBytes(readBytes(capture), menu));
  EXPECT_EQ(menu.substr(0, 2), "\x1B" "E");  // the laser printer's reset
  // Nothing was made beside the program: the table came from the built-in printers.
  EXPECT_FALSE(std::filesystem::exists(dir.file("prog/TORVIK.prn")));

  // Without --to, TORVIK_LPT1 names the port.
  std::filesystem::remove(capture);
  const TorvikRun viaVariable = torvik({"print", "listing", "BRAVO"}, "file:" + capture);
  EXPECT_EQ(viaVariable.status, 0) << viaVariable.err;
  usePrinter(2);
  EXPECT_TRUE(
      sameBytes(readBytes(capture), menuToPrinter(printing::PrintKind::Listing, {"BRAVO.KTL"})));
}

TEST_F(PrintCommand, TheBlankFormAndTheTestPrintAreTheMenusToo) {
  const std::string capture = dir.file("capture.prn");
  ASSERT_EQ(torvik({"print", "blank", "--to", "file:" + capture}).status, 0);
  EXPECT_TRUE(sameBytes(readBytes(capture), menuPrintout(printing::printBlankForm)));
  std::filesystem::remove(capture);
  ASSERT_EQ(torvik({"print", "test", "--to=file:" + capture}).status, 0);
  EXPECT_TRUE(sameBytes(readBytes(capture), menuPrintout(printing::printTestPage)));
}

TEST_F(PrintCommand, APrinterFaultIsItsStatusOnStandardErrorAndEndsThePrinting) {
  const TorvikRun none = torvik({"print", "listing", "--data", data, "--to", "none", "ALPHA",
                                 "BRAVO"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "torvik: " + data + "ALPHA.KTL: Printer Is Off-line Or Not Available. "
                      "(no printer)\n");

  // A capture in a directory that is not there cannot be written.
  const std::string gone = dir.file("gone/capture.prn");
  const TorvikRun unwritable = torvik({"print", "test", "--to", "file:" + gone});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.err.find("torvik: test print: Printer Is Off-line Or Not Available. ("),
            std::string::npos)
      << unwritable.err;
}

TEST_F(PrintCommand, WrongPortsSerialsAndFilesAreReported) {
  writeBytes(data + "EMPTY.KTL", kitBytes({}, {}));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"print", "blank", "--to", "lpt9"}, 2,
       "torvik: --to lpt9: \"lpt9\" names no printer; use "},
      {{"print", "inventory", "--data", data, "--dir", dir.file("out"), "--serial",
        std::string(23, '7'), "ALPHA"},
       2, "torvik: --serial " + std::string(23, '7') + ": longer than 22 characters\n"},
      {{"print", "listing", "--data", data, "--dir", dir.file("out"), "EMPTY", "MISSING",
        "BRAVO"},
       2,
       "torvik: " + data + "MISSING.KTL: no such SL file\n"
       "torvik: " + data + "EMPTY.KTL: The File> EMPTY.KTL Is Empty.\n"},
      {{"print", "listing", "--data", data, "--dir", dir.file("nowhere"), "BRAVO"}, 2,
       "torvik: " + dir.file("nowhere") + ": no such directory\n"},
  };
  for (const Case& c : cases) {
    const TorvikRun run = torvik(c.args);
    EXPECT_EQ(run.status, c.status) << c.args[1];
    // A message given without its line end is the start of the message: the port forms
    // it lists are the factory's.
    if (c.err.back() == '\n')
      EXPECT_EQ(run.err, c.err);
    else
      EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("out/ALPHA.INV")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("out/EMPTY.LST")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("out/BRAVO.LST")));
}

}  // namespace
}  // namespace torvik::testing
