// Printing > Inventory and Listing: destination, output directory, serial numbers, the
// start key and the run over the files, with output files that are written whole or not
// at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "console/field_editor.h"
#include "console/prompt_box.h"
#include "console/run_time_error.h"
#include "console/shared_state.h"
#include "platform/headless/headless_console.h"
#include "printing/print_output.h"
#include "printing/printing.h"
#include "printing/printouts.h"
#include "tests/printing/printing_fixture.h"

namespace torvik::testing {
namespace {

namespace keys = platform::keys;
using printing::PrintKind;

// The run-time error handler's answers, in turn: true Retry, false Main Menu.
std::vector<int> errorCodes;
// Used up from the front, one per error. When none is left the handler takes Main Menu, so an
// unexpected error ends the job instead of retrying forever.
std::vector<bool> errorAnswers;
// The handler is a plain function and cannot reach the fixture, so SetUp stores the current test's
// fault injector here.
platform::FaultyFiles* faultyFiles = nullptr;
// Returning means Retry, and the faults are cleared first so that the repeated operation can
// succeed. Main Menu is an exception that unwinds out of the print job to the test.
void scriptedHandler(int code) {
  errorCodes.push_back(code);
  const bool retry = !errorAnswers.empty() && errorAnswers.front();
  if (!errorAnswers.empty()) errorAnswers.erase(errorAnswers.begin());
  if (retry) {
    faultyFiles->clearFaults();
    return;
  }
  throw console::RestartProgram{};
}

class PrintJob : public WithFileFaults<PrintingTest> {
 protected:
  void SetUp() override {
    WithFileFaults<PrintingTest>::SetUp();
    writeSl("KIT19.KTL", plainItems(19));
    writeSl("KIT27.KTL", plainItems(27));
    // These are globals that outlive a single test, so codes and unused answers of the previous
    // one are dropped here.
    errorCodes.clear();
    errorAnswers.clear();
    faultyFiles = &faulty;
  }
  // File output to out/, typed over the data path.
  void chooseFileOutput(const std::string& directory) {
    // The directory field opens filled with the data path, so one Backspace per character empties
    // it before the new text is typed. This holds only while the shared data path is still
    // dir.path().
    con.push(keys::ch('f'));
    for (std::size_t k = 0; k < dir.path().size(); ++k) con.push(keys::Backspace);
    con.push(keys::text(directory));
    con.push(keys::Enter);
  }
  std::string inv(const std::string& name) const { return readBytes(outDir() + name); }
  std::vector<std::string> outFiles() const {
    return namesIn(outDir());
  }
  std::string fileGolden(const char* fixture) const { return goldenPrintout(fixture, Destination::File); }
};

TEST_F(PrintJob, TheOutputDirectoryDialogStartsWithTheDataPath) {
  // The field is 40 columns wide: the 11 characters of this path plus the 29 blanks drawn after it
  // in the expected screen.
  console::shared.dataPath = "/kits/data/";
  con.push({keys::ch('F'), keys::Esc});
  printing::runPrintJob(PrintKind::Inventory, {"KIT19.KTL"});
  const std::string sp12(12, ' '), sp19(19, ' ');
  EXPECT_EQ(con.toString(),
            screenOf({
                "", "", "", "", "", "",
                sp12 + "█" + repeated("▀", 53) + "█",
                sp12 + "█" + std::string(53, ' ') + "█",
                sp12 + "█    Save To?  (Enter Path Only.  Not File Name.)     █",
                sp12 + "█" + std::string(53, ' ') + "█",
                sp12 + "█   Path> /kits/data/" + std::string(29, ' ') + "    █",
                sp12 + "█" + std::string(53, ' ') + "█",
                sp12 + "█" + repeated("▄", 53) + "█",
                "", "",
                sp19 + "█" + repeated("▀", 39) + "█",
                sp19 + "█    Current Data Path > /kits/data/    █",
                sp19 + "█" + std::string(39, ' ') + "█",
                sp19 + "█   <◄─┘> = Done   <Esc> = Main Menu    █",
                sp19 + "█" + repeated("▄", 39) + "█",
                "", "", "", "", "",
            }));
  EXPECT_TRUE(printer.taken.empty());
  EXPECT_EQ(console::shared.dataPath, "/kits/data/");
}

// Each case answers the questions before the named one and then presses Esc there. The second
// serial number case also shows that a number already entered for the first file does not lead to
// any output.
TEST_F(PrintJob, EscAtAnyQuestionLeavesWithNothingPrinted) {
  const struct {
    const char* name;
    PrintKind kind;
    std::vector<platform::InputEvent> keys;
  } cases[] = {
      {"destination", PrintKind::Inventory, {keys::Esc}},
      {"output directory", PrintKind::Listing, {keys::ch('f'), keys::Esc}},
      {"serial number question", PrintKind::Inventory, {keys::ch('p'), keys::Esc}},
      {"second serial number", PrintKind::Inventory,
       {keys::ch('p'), keys::ch('y'), keys::ch('A'), keys::Enter, keys::ch('B'), keys::Esc}},
      {"start key", PrintKind::Inventory, {keys::ch('p'), keys::ch('n'), keys::Esc}},
      {"start key of a listing", PrintKind::Listing, {keys::ch('P'), keys::Esc}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    con.push(c.keys);
    printing::runPrintJob(c.kind, {"KIT19.KTL", "KIT27.KTL"});
    // An empty script proves that the job got as far as the named question and took the Esc there,
    // rather than leaving earlier.
    EXPECT_TRUE(con.script.empty());
    EXPECT_TRUE(printer.taken.empty());
    EXPECT_TRUE(printer.documents.empty());
    EXPECT_TRUE(outFiles().empty());
  }
}

TEST_F(PrintJob, ABadOutputDirectoryComesBackAsTypedWithItsSlash) {
  con.push(keys::ch('f'));
  for (std::size_t k = 0; k < dir.path().size(); ++k) con.push(keys::Backspace);
  con.push(keys::text(dir.path() + "nowhere"));
  con.push(keys::Enter);
  // The script runs out while the message waits for a key. The exception leaves the box on the
  // screen, where the next checks read it.
  EXPECT_THROW(printing::runPrintJob(PrintKind::Listing, {"KIT19.KTL"}), platform::ScriptExhausted);
  EXPECT_NE(con.row(9).find("Bad Path Name.  Rewrite it."), std::string::npos);
  EXPECT_NE(con.row(11).find("Press Any Key"), std::string::npos);

  con.script.clear();
  con.push({keys::Space});
  console::ClearScreen();
  con.push({keys::ch('f')});
  for (std::size_t k = 0; k < dir.path().size(); ++k) con.push(keys::Backspace);
  con.push(keys::text(dir.path() + "nowhere"));
  con.push({keys::Enter, keys::Space});
  EXPECT_THROW(printing::runPrintJob(PrintKind::Listing, {"KIT19.KTL"}), platform::ScriptExhausted);
  // Back in the field, the slash added.
  EXPECT_EQ(console::TrimField(con.text(11, 23, 62)), (dir.path() + "nowhere/").substr(0, 40));
}

TEST_F(PrintJob, AnOutputDirectoryWithoutItsFinalSlashIsAccepted) {
  chooseFileOutput(dir.path() + "out");
  // A listing asks for no serial number, so the start key follows the directory directly.
  con.push(keys::Space);
  printing::runPrintJob(PrintKind::Listing, {"KIT19.KTL"});
  EXPECT_EQ(outFiles(), std::vector<std::string>{"KIT19.LST"});
  EXPECT_TRUE(printer.taken.empty());
  // The directory typed for the output is used for this job only and does not replace the data
  // path.
  EXPECT_EQ(console::shared.dataPath, dir.path());
}

TEST_F(PrintJob, TwoFilesWithTwoSerialNumbersEachCarryTheirOwn) {
  chooseFileOutput(outDir());
  // Both numbers are asked for in file order before the single start key, not between the two
  // printouts.
  con.push(keys::ch('Y'));
  con.push(keys::text("FIRST-1"));
  con.push(keys::Enter);
  con.push(keys::text("SN-27"));
  con.push({keys::Enter, keys::Space});
  printing::runPrintJob(PrintKind::Inventory, {"KIT19.KTL", "KIT27.KTL"});
  // The fixture for 19 items has a blank serial number: eight spaces after the colon. One space
  // and the seven characters of FIRST-1 fill the same width, so the rest of the line stays in
  // place. The fixture for 27 items already holds SN-27.
  EXPECT_TRUE(samePrintout(inv("KIT19.INV"), replaceAll(fileGolden("inventory_19.txt"),
                                                          "SERIAL NO:        ", "SERIAL NO: FIRST-1")));
  EXPECT_TRUE(samePrintout(inv("KIT27.INV"), fileGolden("inventory_27.txt")));
  EXPECT_TRUE(con.script.empty());
}

TEST_F(PrintJob, TheSerialNumberBoxNamesTheFileAsTheListShowsIt) {
  con.push({keys::ch('p'), keys::ch('y')});
  EXPECT_THROW(printing::runPrintJob(PrintKind::Inventory, {"KIT19.KTL"}), platform::ScriptExhausted);
  EXPECT_NE(con.row(9).find("What Is The Serial Number For KIT19.KTL   "), std::string::npos);
  // 24 columns: two brackets around 22 blanks. Column 29, checked next, is the first one inside
  // the brackets.
  EXPECT_EQ(con.text(11, 28, 51), "[" + std::string(22, ' ') + "]");
  EXPECT_EQ(con.attr(11, 29), 0x1F);
}

TEST_F(PrintJob, AFileThatIsNoSlIsSkippedAndTheRestPrinted) {
  // The bad file comes first in the list, so the listing of KIT19.KTL shows that the run goes on
  // after a refusal.
  dir.write("BAD.KTL", std::string(300, 'x'));
  chooseFileOutput(outDir());
  con.push({keys::Space, keys::Enter});  // start, then the refusal's key
  printing::runPrintJob(PrintKind::Listing, {"BAD.KTL", "KIT19.KTL"});
  EXPECT_EQ(outFiles(), std::vector<std::string>{"KIT19.LST"});
  EXPECT_TRUE(con.script.empty());
}

TEST_F(PrintJob, AListingOfAnEmptyFileSaysSoAndWritesNothing) {
  writeSl("EMPTY.KTL", {});
  chooseFileOutput(outDir());
  con.push(keys::Space);
  EXPECT_THROW(printing::runPrintJob(PrintKind::Listing, {"EMPTY.KTL"}), platform::ScriptExhausted);
  EXPECT_NE(con.row(9).find("The File> EMPTY.KTL Is Empty."), std::string::npos);
  EXPECT_NE(con.row(11).find("Press Any Key To Return To The Menu."), std::string::npos);
  EXPECT_TRUE(outFiles().empty());

  // printListing is called directly this time, with no file name as well as no records. The
  // missing name must win over the message about an empty file.
  console::shared.currentFileName = "";
  console::shared.recordCount = 0;
  EXPECT_THROW(printing::printListing(), platform::ScriptExhausted);
  EXPECT_NE(con.row(9).find("No File Specified."), std::string::npos);
  EXPECT_NE(con.row(11).find("Press Any Key."), std::string::npos);
}

TEST_F(PrintJob, AFullDiskLeavesEarlierOutputsCompleteAndTheOldFileInPlace) {
  dir.write("out/KIT27.INV", "the inventory of last week");
  const std::string first = fileGolden("inventory_19.txt");
  // The first output fits; the second does not.
  faulty.failWritesAfter(static_cast<std::int64_t>(first.size()) + 100);
  console::SetRunTimeErrorHandler(scriptedHandler);
  errorAnswers = {false};  // Main Menu
  chooseFileOutput(outDir());
  con.push({keys::ch('n'), keys::Space});
  EXPECT_THROW(printing::runPrintJob(PrintKind::Inventory, {"KIT19.KTL", "KIT27.KTL"}),
               console::RestartProgram);
  EXPECT_EQ(errorCodes, std::vector<int>{61});
  EXPECT_TRUE(samePrintout(inv("KIT19.INV"), first));
  // The old contents survive because a new printout takes over the name only once it is whole. The
  // list of names below also shows that no partial file is left beside it.
  EXPECT_EQ(inv("KIT27.INV"), "the inventory of last week");
  EXPECT_EQ(outFiles(), (std::vector<std::string>{"KIT19.INV", "KIT27.INV"}));
  EXPECT_FALSE(printing::outputFileOpen());
}

TEST_F(PrintJob, RetryAfterTheOutputDirectoryWentAwayWritesTheFile) {
  console::SetRunTimeErrorHandler(scriptedHandler);
  errorAnswers = {true};  // Retry, once the directory is back
  // The fault strikes when the finished output is to take its final name. The handler clears it on
  // Retry, so exactly one error is recorded and the file must still come out complete.
  faulty.failNext("replaceFile", 1, 76, 3);
  chooseFileOutput(outDir());
  con.push({keys::ch('n'), keys::Space});
  printing::runPrintJob(PrintKind::Inventory, {"KIT27.KTL"});
  EXPECT_EQ(errorCodes, std::vector<int>{76});
  // The answer n leaves the serial number blank, while the fixture carries SN-27. Five spaces take
  // the place of its five characters to keep the line width.
  EXPECT_TRUE(samePrintout(inv("KIT27.INV"), replaceAll(fileGolden("inventory_27.txt"),
                                                          "SERIAL NO: SN-27", "SERIAL NO:      ")));
}

TEST_F(PrintJob, AnAbortedFileKeepsWhatWasPrinted) {
  chooseFileOutput(outDir());
  con.push({keys::Space});
  // A file gets no codes: three checks go by, then Esc and Y at the one after row 1.
  for (int k = 0; k < 3; ++k) con.push(keys::ch('x'));
  // Esc interrupts the printing and Y confirms the abort.
  con.push({keys::Esc, keys::ch('y')});
  printing::runPrintJob(PrintKind::Listing, {"KIT19.KTL"});
  const std::string listing = readBytes(outDir() + "KIT19.LST");
  // The abort adds no form feed to the file.
  EXPECT_EQ(listing.find('\f'), std::string::npos);
  // 0xB3 is the vertical line of code page 437. The literal is split because a hex escape takes in
  // every hex digit that follows, so the row number 1 would become part of it. Row 1 is present
  // and row 2 is not, which places the stop between them.
  EXPECT_NE(listing.find("\xB3" "1   \xB3"), std::string::npos);
  EXPECT_EQ(listing.find("\xB3" "2   \xB3"), std::string::npos);
}

}  // namespace
}  // namespace torvik::testing
