// Printing in the real program, in a real terminal at 80x25: inventories of two tagged
// files to an output directory with two serial numbers, a listing to a capture file
// through TORVIK_LPT1, the printer codes form, and a TORVIK_LPT1 that names no printer.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/e2e/end_to_end.h"
#include "tests/printing/golden_printout.h"
#include "tests/printing/printing_kits.h"
#include "tests/support/test_env.h"
#include "tests/support/tmux_session.h"

namespace torvik::testing {
namespace {

using namespace std::chrono_literals;

// Empties a field that holds text of `length` characters.
void clearField(TmuxSession& t, std::size_t length) {
  // One key name for each character, so the caller has to know how long the text already in the
  // field is.
  std::vector<std::string> back(length, "BSpace");
  t.sendKeys(back);
}

TEST(PrintingEndToEnd, InventoriesOfTwoTaggedFilesWithTheirSerialNumbers) {
  TmuxSession t;
  startAtTheMenu(t);
  // Both files are written while the program is already running, but before the Printing menu
  // opens its file list, which must show them.
  writeBytes(t.dataDirectory() + "KIT18.KTL", slBytes(shadingItems()));
  writeBytes(t.dataDirectory() + "KIT27.KTL", slBytes(plainItems(27)));
  const std::string out = t.root() + "out/";
  std::filesystem::create_directories(out);

  t.sendKeys({"Right", "Enter"});
  ASSERT_TRUE(t.waitFor("PRINT INVENTORY OF")) << t.capture();
  ASSERT_TRUE(t.waitFor("KIT27.KTL")) << t.capture();
  // No Down is sent between the two Spaces, so Space has to tag a file and also move the bar on.
  // The serial number prompts for both files further down confirm it.
  t.sendKeys({"Space", "Space", "Enter"});
  ASSERT_TRUE(t.waitFor("Direct Output To Printer Or File")) << t.capture();
  t.sendText("f");
  ASSERT_TRUE(t.waitFor("Save To?  (Enter Path Only.  Not File Name.)")) << t.capture();
  // The path field opens with the data directory in it. Without this the new path would be typed
  // onto the end of the old one.
  clearField(t, t.dataDirectory().size());
  t.sendText(out);
  t.sendKey("Enter");
  ASSERT_TRUE(t.waitFor("Add A Serial Number To The Header?")) << t.capture();
  t.sendText("y");
  // The prompts come one for each file, in list order. Waiting for the file's name keeps a number
  // from being typed into the wrong prompt.
  ASSERT_TRUE(t.waitFor("What Is The Serial Number For KIT18.KTL")) << t.capture();
  t.sendText("SN-0001");
  t.sendKey("Enter");
  ASSERT_TRUE(t.waitFor("What Is The Serial Number For KIT27.KTL")) << t.capture();
  t.sendText("SN-27");
  t.sendKey("Enter");
  ASSERT_TRUE(t.waitFor("Press Any Key To Begin Printing.")) << t.capture();
  t.sendKey("Space");

  EXPECT_TRUE(waitForBytes(out + "KIT18.INV", goldenPrintout("inventory_18.txt", Destination::File)))
      << t.capture();
  EXPECT_TRUE(waitForBytes(out + "KIT27.INV", goldenPrintout("inventory_27.txt", Destination::File)))
      << t.capture();
  ASSERT_TRUE(t.waitFor("Print out inventories of SL's.")) << t.capture();  // back at the menu
  // Counted only once the menu is back, when printing is over, so a leftover working file would
  // show up as a third entry.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(out)) ++entries;
  EXPECT_EQ(entries, 2);
}

TEST(PrintingEndToEnd, AListingToTheCaptureFileOfTorvikLpt1) {
  TmuxSession::Options options;
  // The capture lands beside the program's copy.
  options.command = "env TORVIK_LPT1=\"file:$TORVIK.capture\" \"$TORVIK\"";
  TmuxSession t(options);
  // The shell ends the variable name at the dot, so "$TORVIK.capture" is the program's own path
  // with ".capture" added.
  const std::string capture = t.programDirectory() + "torvik.capture";
  startAtTheMenu(t);
  writeBytes(t.dataDirectory() + "LIST51.KTL", slBytes(plainItems(51)));

  t.sendKeys({"Right", "Down", "Enter"});
  ASSERT_TRUE(t.waitFor("PRINT LISTING OF")) << t.capture();
  ASSERT_TRUE(t.waitFor("LIST51.KTL")) << t.capture();
  t.sendKey("Enter");
  ASSERT_TRUE(t.waitFor("Direct Output To Printer Or File")) << t.capture();
  // "p" means the printer, which TORVIK_LPT1 has turned into the capture file. That is why the
  // golden text is the Printer form, not the File form used above. A listing goes straight to the
  // last prompt, with no serial number question.
  t.sendText("p");
  ASSERT_TRUE(t.waitFor("Press Any Key To Begin Printing.")) << t.capture();
  t.sendKey("Space");
  EXPECT_TRUE(waitForBytes(capture, goldenPrintout("listing_51.txt", Destination::Printer))) << t.capture();
  ASSERT_TRUE(t.waitFor("Print out all information currently on file about SL's.")) << t.capture();
}

TEST(PrintingEndToEnd, PrinterCodesAddAPrinterTypeACodeAndLeave) {
  TmuxSession t;
  startAtTheMenu(t);
  // Three Rights lead from File over Printing and Search to set Up, and two Downs to the third
  // entry there.
  t.sendKeys({"Right", "Right", "Right", "Down", "Down", "Enter"});
  ASSERT_TRUE(t.waitFor("Printer #  1 of  2")) << t.capture();
  EXPECT_NE(t.capture().find("PRINTER NAME: [Line/Dot Matrix Printer  ]"), std::string::npos);
  t.sendKey("F10");
  ASSERT_TRUE(t.waitFor("Add A New Printer To List?")) << t.capture();
  t.sendText("y");
  ASSERT_TRUE(t.waitFor("Printer #  3 of  3")) << t.capture();
  t.sendText("Office Laser");
  // One Down from the name reaches a field that the file stores fourth, so the order on the form
  // is not the order in the record.
  t.sendKey("Down");
  t.sendText("(s0T");
  t.sendKey("Escape");
  ASSERT_TRUE(t.waitFor("Data Path>")) << t.capture();  // the title screen again

  const std::string prn = t.programDirectory() + "TORVIK.prn";
  // Pads to the fixed width of 25. A longer text would make the unsigned subtraction wrap, and the
  // string constructor would throw.
  auto field = [](const std::string& s) { return s + std::string(25 - s.size(), ' '); };
  auto record = [&](const char* name, const char* init, const char* lpi6, const char* ibm,
                    const char* cpi10, const char* cpi12) {
    return field(name) + field(init) + field(lpi6) + field(ibm) + field(cpi10) + field(cpi12);
  };
  // Six fields of 25 make 150 bytes a record, with nothing between records. The new printer starts
  // at byte 300 and its one code at 300 + 75 = 375; untouched fields are all blanks.
  EXPECT_TRUE(waitForBytes(prn, record("Line/Dot Matrix Printer", "@", "2", "R1", "P", "M") +
                                    record("Laser/Deskjet Printer", "E", "&16D", "(10U", "(sp10H", "(sp12H") +
                                    record("Office Laser", "", "", "(s0T", "", "")))
      << readBytes(prn);
}

TEST(PrintingEndToEnd, ATorvikLpt1ThatNamesNoPrinterEndsBeforeTheTerminalIsTouched) {
  TmuxSession::Options options;
  options.environment = {{"TORVIK_LPT1", "lpt1"}};
  // Standard error goes to a file, so the long message can be compared without the terminal's line
  // wrapping.
  options.command = "\"$TORVIK\" 2>\"$TORVIK.err\"";
  TmuxSession t(options);
  ASSERT_TRUE(t.start()) << t.error();
  EXPECT_EQ(t.waitForExit(), 1);
  const std::string err = readBytes(t.programDirectory() + "torvik.err");
  // Searching backwards from position 0 can only match at the start, so this tests a prefix.
  EXPECT_EQ(err.rfind("torvik: TORVIK_LPT1: \"lpt1\" names no printer; use pdf:PATH, cups-raw:QUEUE, cups:QUEUE, file:PATH, dev:PATH, socket:HOST:PORT, none\n", 0), 0u) << err;
  EXPECT_EQ(t.display("#{alternate_on}"), "0");
  const std::string stty = t.sttyAfterExit();
  EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
  EXPECT_NE(stty.find(" echo"), std::string::npos) << stty;
}

}  // namespace
}  // namespace torvik::testing
