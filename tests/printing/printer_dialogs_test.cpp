// Set Up > Printer Codes and Set Up > Default Printer: the form, its keys, adding and
// deleting printers, the table written back whole, and which printer's codes the next
// printout sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/field_editor.h"
#include "console/shared_state.h"
#include "platform/headless/headless_console.h"
#include "printing/print_output.h"
#include "printing/printer_table.h"
#include "printing/printing.h"
#include "printing/printouts.h"
#include "tests/printing/printing_fixture.h"

namespace torvik::testing {
namespace {

namespace keys = platform::keys;
using namespace std::string_literals;

// Pads to the 25 bytes a field takes in the file, so "@" gets 24 blanks. The text must not be
// longer than 25: the unsigned subtraction would wrap and the string constructor throw.
std::string field(const std::string& text) { return text + std::string(25 - text.size(), ' '); }
// Joins the fields in file order: name, initialize, 6 lines per inch, IBM set, pica, elite. Six of
// 25 make a record of 150 bytes. The form lists the codes in another order, so a field number on
// the screen is not a position in here.
std::string record(const std::vector<std::string>& six) {
  std::string out;
  for (const auto& f : six) out += field(f);
  return out;
}
// The stored codes carry no escape character; it is put in front when they are sent. On the form
// these five codes appear as R1, P, M, 2, @.
const std::string kDotMatrix = record({"Line/Dot Matrix Printer", "@", "2", "R1", "P", "M"});
const std::string kLaser = record({"Laser/Deskjet Printer", "E", "&16D", "(10U", "(sp10H", "(sp12H"});

// Rows of the six fields in the form, in field order.
const int kFieldRows[] = {5, 7, 10, 12, 14, 16};

// Drives the two dialogs with scripted keys, then looks at the screen, the two files, the shared
// settings and the bytes the printer took. The file layer counts its calls, which lets a test tell
// an atomic replace from a write in place.
class PrinterDialogs : public WithFileFaults<PrintingTest> {
 protected:
  std::string prn() const { return dir.read("TORVIK.prn"); }
  std::string cfg() const { return dir.read("TORVIK.cfg"); }
  // The field being edited shows in the input colour.
  int editedField() const {
    // Column 49 is the first column inside a field, just after the bracket or arrow. The answer
    // counts from 1 in form order, and 0 means that no field has the input colour.
    for (int k = 0; k < 6; ++k)
      if (con.attr(kFieldRows[k], 49) == 0x1F) return k + 1;
    return 0;
  }
  // Columns 26 to 51 are the whole width kept for the count, so digits left over from a longer
  // count would be caught as well.
  std::string countText() const { return console::TrimField(con.text(4, 26, 51)); }
  // Runs the codes dialog until the keys are used up, then leaves it with Esc.
  void codesDialogWith(const std::vector<platform::InputEvent>& keysIn) {
    // The dialog asks for a key that is not there and is left by the exception. The screen
    // therefore stays as the last key made it, and the work done on a regular exit does not
    // happen.
    con.push(keysIn);
    EXPECT_THROW(printing::printerCodesDialog(), platform::ScriptExhausted);
  }
  // Prints straight through printInventory, without the questions of a print job, so no keys are
  // needed. What was taken before is cleared first, so the tests can compare from the first byte.
  void printNineteen() {
    printer.taken.clear();
    writeSl("KIT19.KTL", plainItems(19));
    load("KIT19.KTL");
    toPrinter();
    printing::printInventory(printing::PrintMode::Normal, "");
  }
};

TEST_F(PrinterDialogs, TheCodesFormShowsTheDefaultPrinter) {
  codesDialogWith({});
  // The arrow stands where the name field has its opening bracket, as a sign that the escape
  // character is not typed. Each field is 25 columns wide, 49 to 73, with the closing bracket in
  // 74.
  EXPECT_EQ(con.toString(),
            screenOf({
                "",
                "",
                " ╔══════════════════╦═════════════════════════════════════════════════════════╗",
                " ║  PRINTER CODES   ║    Printer #  1 of  2        DEFAULT PRINTER            ║",
                " ╟──────────────────╢            PRINTER NAME: [Line/Dot Matrix Printer  ]    ║",
                " ║This program uses ║                                                         ║",
                " ║the printer escape║  1. IBM Character Set:   →R1                       ]    ║",
                " ║codes listed to   ║     (Allows your printer to print box characters.)      ║",
                " ║the right. These  ║                                                         ║",
                " ║codes can be ob-  ║  2. Pica Pitch (10cpi):  →P                        ]    ║",
                " ║tained from your  ║                                                         ║",
                " ║printer's user    ║  3. Elite Pitch (12cpi): →M                        ]    ║",
                " ║manual.The default║                                                         ║",
                " ║codes are for a   ║  4. 6 Lines Per Inch:    →2                        ]    ║",
                " ║Line and a Lazer  ║                                                         ║",
                " ║printer. The above║  5. Initialize Printer:  →@                        ]    ║",
                " ║codes are kept in ║                                                         ║",
                " ║the program direc-║   * * *  ESCAPE Code (→) is Automatically Added * * *   ║",
                " ║tory in a file    ╠═════════════════════════════════════════════════════════╣",
                " ║called: TORVIK.PRN║ <PgUp>=Next Printer           <F10>=Add a Printer       ║",
                " ║                  ║ <PgDn>=Previous Printer       <Esc>=Done/Main Menu      ║",
                " ║                  ║  <↓↑> =Next/Previous Field                              ║",
                " ╚══════════════════╩═════════════════════════════════════════════════════════╝",
                "",
                "",
            }));
  EXPECT_EQ(editedField(), 1);
}

TEST_F(PrinterDialogs, TheKeysMoveBetweenFieldsAndPrinters) {
  // PgUp goes to the higher printer number and PgDn to the lower. Both put the editor back on the
  // name, even at an end of the table where the printer does not change; the Down before them
  // makes that visible.
  const struct {
    const char* name;
    std::vector<platform::InputEvent> keys;
    int field;
    const char* count;
    const char* active;
  } cases[] = {
      {"Up on the name goes to Initialize Printer", {keys::Up}, 6, "Printer #  1 of  2", "Line/Dot Matrix Printer"},
      {"Enter on the last field goes back to the name", {keys::Up, keys::Enter}, 1, "Printer #  1 of  2", "Line/Dot Matrix Printer"},
      {"Down moves on", {keys::Down, keys::Down}, 3, "Printer #  1 of  2", "Line/Dot Matrix Printer"},
      {"Down wraps", {keys::Down, keys::Down, keys::Down, keys::Down, keys::Down, keys::Down}, 1, "Printer #  1 of  2", "Line/Dot Matrix Printer"},
      {"PgDn on the first keeps it", {keys::Down, keys::PgDn}, 1, "Printer #  1 of  2", "Line/Dot Matrix Printer"},
      {"PgUp shows the next", {keys::Down, keys::PgUp}, 1, "Printer #  2 of  2", "Laser/Deskjet Printer"},
      {"PgUp on the last keeps it", {keys::PgUp, keys::Down, keys::PgUp}, 1, "Printer #  2 of  2", "Laser/Deskjet Printer"},
      {"PgDn goes back", {keys::PgUp, keys::PgDn}, 1, "Printer #  1 of  2", "Line/Dot Matrix Printer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with printer 1 active, whatever printer the case before ended on.
    printing::activatePrinter(1);
    codesDialogWith(c.keys);
    EXPECT_EQ(editedField(), c.field);
    EXPECT_EQ(countText(), c.count);
    EXPECT_EQ(printing::activePrinter.name, c.active);
    // No key here changes the default, which stays printer 1, so the count alone tells whether the
    // 15 columns of the mark must be filled or blank.
    const bool isDefault = std::string(c.count) == "Printer #  1 of  2";
    EXPECT_EQ(con.text(4, 52, 66), isDefault ? "DEFAULT PRINTER" : std::string(15, ' '));
  }
}

TEST_F(PrinterDialogs, ATypedCodeIsWrittenBackAndSentByTheNextPrintout) {
  // Field 2 is the IBM set code.
  con.push({keys::Down, keys::Backspace, keys::Backspace});
  // The two backspaces have emptied "R1", so this text becomes the whole code.
  con.push(keys::text("(s0T"));
  con.push(keys::Esc);
  printing::printerCodesDialog();
  // Field 2 of the form lands in the fourth field of the record. The second printer must come
  // through unchanged, since the table is written back whole.
  EXPECT_EQ(prn(), record({"Line/Dot Matrix Printer", "@", "2", "(s0T", "P", "M"}) + kLaser);
  EXPECT_EQ(printing::activePrinter.ibmSetCode, "(s0T");
  printNineteen();
  // The inventory opens with initialize, IBM set, 6 lines per inch and elite: 2 + 5 + 2 + 2 = 11
  // bytes. The literal is split before the 2 because it would otherwise be read as one more hex
  // digit of the escape.
  EXPECT_EQ(printer.taken.substr(0, 11), "\x1B@\x1B(s0T\x1B" "2\x1BM");
}

// The active printer and the default are separate: browsing in the codes dialog moves the first
// and leaves the second. The printout follows the active one.
TEST_F(PrinterDialogs, LeavingOnPrinterTwoMakesItsCodesActiveUntilTheDefaultPrinterDialog) {
  con.push({keys::PgUp, keys::Esc});
  printing::printerCodesDialog();
  EXPECT_EQ(console::shared.defaultPrinter, 1);
  printNineteen();
  // The expected text is the dot matrix printout with its codes swapped for the laser's, so
  // everything but the codes must be the same.
  EXPECT_TRUE(samePrintout(printer.taken, withCodes(goldenPrintout("inventory_19.txt", Destination::Printer),
                                                    kDotMatrixInventoryCodes, kLaserInventoryCodes)));
  // Even a cancelled default printer dialog activates the default again, so the next printout is
  // back to printer 1's codes.
  con.push(keys::Esc);
  printing::defaultPrinterDialog();
  printNineteen();
  EXPECT_TRUE(samePrintout(printer.taken, goldenPrintout("inventory_19.txt", Destination::Printer)));
}

TEST_F(PrinterDialogs, AddingAPrinterShowsItEmptyAndKeepsItWithoutEdits) {
  // With no answer in the script the dialog stops at the question, whose two lines can then be
  // read from the screen.
  codesDialogWith({keys::F10});
  EXPECT_NE(con.row(9).find("Add A New Printer To List?"), std::string::npos);
  EXPECT_NE(con.row(11).find("<Y> = Yes   <N> = No"), std::string::npos);

  con.script.clear();
  faulty.clearFaults();
  codesDialogWith({keys::F10, keys::ch('n')});
  EXPECT_EQ(countText(), "Printer #  1 of  2");

  // The calls are compared with this count, so that replaces made earlier in the test do not
  // matter.
  const int replacesBefore = faulty.calls("replaceFile");
  // The new printer goes to the end of the table and is shown at once, ready for its name.
  codesDialogWith({keys::F10, keys::ch('y')});
  EXPECT_EQ(countText(), "Printer #  3 of  3");
  EXPECT_EQ(editedField(), 1);
  for (int row : kFieldRows) EXPECT_EQ(console::TrimField(con.text(row, 49, 73)), "");
  // The add is in the file at once, through the atomic replace.
  EXPECT_EQ(prn(), kDotMatrix + kLaser + std::string(150, '\0'));
  EXPECT_EQ(faulty.calls("replaceFile"), replacesBefore + 1);
  // With neither a truncate nor a write in place, the old file stays whole until the new one takes
  // its place.
  EXPECT_EQ(faulty.calls("truncate"), 0);
  EXPECT_EQ(faulty.calls("writeAt"), 0);

  con.script.clear();
  con.push(keys::Esc);
  printing::printerCodesDialog();
  // Leaving the dialog writes the table again. The new record's fields are empty by then and are
  // padded with blanks, so its NULs are gone although nothing was typed.
  EXPECT_EQ(prn(), kDotMatrix + kLaser + std::string(150, ' '));
}

TEST_F(PrinterDialogs, TheBuiltInPrintersCannotBeDeleted) {
  // The empty path stays on printer 1 and the other goes to printer 2, the two records that F5
  // refuses.
  for (const auto& path : {std::vector<platform::InputEvent>{}, {keys::PgUp}}) {
    con.script.clear();
    std::vector<platform::InputEvent> k = path;
    k.push_back(keys::F5);
    codesDialogWith(k);
    EXPECT_NE(con.row(9).find("This Printer Can Not Be Deleted."), std::string::npos);
    EXPECT_NE(con.row(11).find("Press Any Key."), std::string::npos);
  }
  EXPECT_EQ(prn(), kDotMatrix + kLaser);
}

TEST_F(PrinterDialogs, DeletingTheLastPrinterShowsTheNewLastAndKeepsTheTail) {
  const std::string third = record({"Third", "3", "3", "3", "3", "3"});
  dir.write("TORVIK.prn", kDotMatrix + kLaser + third + "0123456789");
  printing::loadPrinterTable();
  // F5 without an answer deletes nothing: the second run below still finds the third printer.
  codesDialogWith({keys::PgUp, keys::PgUp, keys::F5});
  EXPECT_NE(con.row(9).find("Delete This Printer?"), std::string::npos);
  EXPECT_NE(con.row(11).find("<Y> = Yes <N> = No"), std::string::npos);

  con.script.clear();
  codesDialogWith({keys::PgUp, keys::PgUp, keys::F5, keys::ch('Y')});
  EXPECT_EQ(countText(), "Printer #  2 of  2");
  EXPECT_EQ(printing::activePrinter.name, "Laser/Deskjet Printer");
  // The 10 bytes after the last whole record move up behind the new last one: 460 bytes become
  // 310.
  EXPECT_EQ(prn(), kDotMatrix + kLaser + "0123456789");
  EXPECT_EQ(faulty.calls("truncate"), 0);
}

TEST_F(PrinterDialogs, TheCountLeavesNoDigitsBehindWhenItShrinks) {
  std::string bytes = kDotMatrix + kLaser;
  for (int k = 3; k <= 10; ++k) bytes += record({"Printer " + std::to_string(k), "x", "x", "x", "x", "x"});
  dir.write("TORVIK.prn", bytes);
  printing::loadPrinterTable();
  // Nine steps up from printer 1 reach printer 10.
  std::vector<platform::InputEvent> path(9, keys::PgUp);
  codesDialogWith(path);
  // Compared untrimmed: 20 characters of text and 6 blanks fill the 26 columns.
  EXPECT_EQ(con.text(4, 26, 51), "Printer #  10 of  10" + std::string(6, ' '));
  con.script.clear();
  path.push_back(keys::F5);
  path.push_back(keys::ch('y'));
  codesDialogWith(path);
  // The new count is two characters shorter. Were the rest of the width not blanked, the old 10
  // would stay behind it and the line would read "9 of  910".
  EXPECT_EQ(con.text(4, 26, 51), "Printer #  9 of  9" + std::string(8, ' '));
}

TEST_F(PrinterDialogs, DeletingTheDefaultPrinterFallsBackToTheFirst) {
  const std::string third = record({"Third", "3", "3", "3", "3", "3"});
  const std::string fourth = record({"Fourth", "4", "4", "4", "4", "4"});
  dir.write("TORVIK.prn", kDotMatrix + kLaser + third + fourth);
  // Set before the load, which activates the default. With four records in the file, 4 is in range
  // and is kept.
  console::shared.defaultPrinter = 4;
  printing::loadPrinterTable();
  // No PgUp is needed, because the dialog opens on the default printer.
  con.push({keys::F5, keys::ch('y')});
  EXPECT_THROW(printing::printerCodesDialog(), platform::ScriptExhausted);
  EXPECT_EQ(console::shared.defaultPrinter, 1);
  // The new default is in the file already, though the dialog was left by the exception. The file
  // has two lines, the number and the program directory in quotes.
  EXPECT_EQ(cfg(), "1\r\n\"" + dir.path() + "\"\r\n");
  EXPECT_EQ(countText(), "Printer #  3 of  3");
  // Printer 3 is on the screen while the default is now printer 1, so the mark must be gone.
  EXPECT_EQ(con.text(4, 52, 66), std::string(15, ' '));
}

TEST_F(PrinterDialogs, RecordsOfNulsAndCodesOfTwentyFiveCharactersAreShownEditedAndSent) {
  const std::string wide(25, 'W');
  const std::string third = record({"Wide", wide, wide, wide, wide, wide});
  // 604 bytes: four whole records, the last one of NULs, and 4 bytes that belong to no printer.
  dir.write("TORVIK.prn", kDotMatrix + kLaser + third + std::string(150, '\0') + "tail");
  printing::loadPrinterTable();

  codesDialogWith({keys::PgUp, keys::PgUp, keys::PgUp});
  EXPECT_EQ(countText(), "Printer #  4 of  4");
  for (int row : kFieldRows) EXPECT_EQ(con.text(row, 49, 73), std::string(25, ' '));

  con.script.clear();
  // The dialog starts again from the default printer, not from printer 4 where the last run
  // stopped, so two steps reach the third.
  codesDialogWith({keys::PgUp, keys::PgUp, keys::Down});
  EXPECT_EQ(con.text(7, 49, 73), wide);
  // Text that fills all 25 columns must not run over the bracket.
  EXPECT_EQ(con.text(7, 74, 74), "]");
  // A full field takes no more.
  con.script.clear();
  con.push({keys::PgUp, keys::PgUp, keys::Down, keys::ch('X'), keys::Esc});
  printing::printerCodesDialog();
  // The X is not taken, and the NULs of printer 4 come out as blanks although this run goes no
  // further than printer 3.
  EXPECT_EQ(prn(), kDotMatrix + kLaser + third + std::string(150, ' ') + "tail");
  printNineteen();
  // Each code is one escape and 25 characters, so the four at the start of an inventory take 4 *
  // 26 = 104 bytes. No blank may be trimmed or added between them.
  EXPECT_EQ(printer.taken.substr(0, 26 + 26 + 52), "\x1B" + wide + "\x1B" + wide + "\x1B" + wide + "\x1B" + wide);
}

TEST_F(PrinterDialogs, TheDefaultPrinterListOffersTheNamesWithTheDefaultHighlighted) {
  // Changed after the table was loaded: the dialog takes the highlighted entry from the shared
  // setting, not from the active printer.
  console::shared.defaultPrinter = 2;
  EXPECT_THROW(printing::defaultPrinterDialog(), platform::ScriptExhausted);
  EXPECT_EQ(con.toString(),
            screenOf({
                "",
                "                          █▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█",
                "                          █   SET DEFAULT PRINTER   █",
                "                          █▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█",
                "",
                "",
                "",
                "                         ┌─── Available Printers ────┐",
                "                         │ Line/Dot Matrix Printer   │",
                "                         │ Laser/Deskjet Printer     │",
                "                         └───────────────────────────┘",
                "",
                "",
                "",
                "",
                "",
                "",
                "",
                "",
                "              █▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█",
                "              █   Highlight Desired Printer and Press <ENTER>   █",
                "              █▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█",
                "",
                "",
                "",
            }));
  // The list starts on row 9, so printer 2 is on row 10; the row above must have the plain colour.
  EXPECT_EQ(con.attr(10, 28), console::masterRecord.highlightColour);
  EXPECT_EQ(con.attr(9, 28), console::masterRecord.fillColour);
}

TEST_F(PrinterDialogs, TheDefaultPrinterDialogRewritesTheConfigurationEvenWhenCancelled) {
  // Down moves the highlight to printer 2 in all three cases, so they differ in the last key
  // alone. A mouse press takes the highlighted printer, as Enter does.
  const struct {
    const char* name;
    std::vector<platform::InputEvent> keys;
    int defaultPrinter;
  } cases[] = {
      {"Enter chooses", {keys::Down, keys::Enter}, 2},
      {"Esc keeps", {keys::Down, keys::Esc}, 1},
      {"a mouse press chooses", {keys::Down, keys::mouse(9, 30)}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    console::shared.defaultPrinter = 1;
    // Contents that cannot pass for a real configuration, so the comparison below proves the file
    // was written, after Esc too.
    dir.write("TORVIK.cfg", "stale");
    // Another printer active, as after the codes dialog.
    printing::activatePrinter(c.defaultPrinter == 1 ? 2 : 1);
    con.push(c.keys);
    printing::defaultPrinterDialog();
    EXPECT_EQ(console::shared.defaultPrinter, c.defaultPrinter);
    EXPECT_EQ(cfg(), std::to_string(c.defaultPrinter) + "\r\n\"" + dir.path() + "\"\r\n");
    EXPECT_EQ(printing::activePrinter.name,
              c.defaultPrinter == 1 ? "Line/Dot Matrix Printer" : "Laser/Deskjet Printer");
  }
}

TEST_F(PrinterDialogs, ALongTableScrollsAndAnUnnamedPrinterStaysInTheList) {
  std::string bytes = kDotMatrix + kLaser;
  for (int k = 3; k <= 9; ++k) bytes += record({"Printer " + std::to_string(k), "x", "x", "x", "x", "x"});
  bytes += std::string(150, '\0');  // printer 10 was added and never named
  dir.write("TORVIK.prn", bytes);
  console::shared.defaultPrinter = 10;
  printing::loadPrinterTable();
  // Enter at once takes the entry the list opens on. The default stays 10, which shows that the
  // highlight starts on it beyond the first page.
  con.push({keys::Enter});
  printing::defaultPrinterDialog();
  EXPECT_EQ(console::shared.defaultPrinter, 10);

  // Opened again without keys to look at the screen.
  EXPECT_THROW(printing::defaultPrinterDialog(), platform::ScriptExhausted);
  EXPECT_EQ(con.text(15, 26, 26), "\xC0");  // the frame ends on row 15
  // The last page: printers 7 to 10, the unnamed one highlighted.
  EXPECT_EQ(con.text(9, 28, 36), "Printer 7");
  // The list has six rows, 9 to 14, and this page begins with printer 7, so printer 10 is on row 9
  // + 3 = 12. Its empty name shows as blanks.
  EXPECT_EQ(con.text(12, 28, 52), std::string(25, ' '));
  EXPECT_EQ(con.attr(12, 28), console::masterRecord.highlightColour);
  EXPECT_EQ(con.text(9, 54, 54), "\x18");  // a scroll bar
}

TEST_F(PrinterDialogs, ADefaultOutsideTheTableIsBroughtBackToTheFirst) {
  // The table has two printers and is not loaded again here, so it is the dialog that brings the 7
  // into range, and it saves the result even after Esc.
  console::shared.defaultPrinter = 7;
  con.push(keys::Esc);
  printing::defaultPrinterDialog();
  EXPECT_EQ(console::shared.defaultPrinter, 1);
  EXPECT_EQ(cfg(), "1\r\n\"" + dir.path() + "\"\r\n");
}

}  // namespace
}  // namespace torvik::testing
