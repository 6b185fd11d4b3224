// Printer faults through the headless printer: the status dialog's messages and answers,
// a printer that is off or runs out of paper part way through a row, Esc while printing,
// and how an aborted file leads to the question about the rest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/field_editor.h"
#include "console/prompt_box.h"
#include "console/shared_state.h"
#include "platform/headless/headless_console.h"
#include "printing/print_output.h"
#include "printing/printing.h"
#include "printing/printouts.h"
#include "tests/printing/printing_fixture.h"

namespace torvik::testing {
namespace {

namespace keys = platform::keys;
using printing::PrinterAnswer;
using printing::PrintKind;

const char kRestQuestion[] = "Do You Want To Abort Printing The Rest Of The Files?";

// Where row k of an inventory starts in the printed bytes.
std::size_t rowOffset(const std::string& printout, int k) {
  // A row begins with the double bar, the item number padded to four columns and a single bar. For
  // item 5 the search is for the bar, "5", three blanks and the next bar, which item 15 cannot
  // match.
  const std::string start = "\xBA" + std::to_string(k);
  const std::size_t at = printout.find(start + std::string(4 - std::to_string(k).size(), ' ') + "\xB3");
  // The callers add to the offset, so a missing row has to stop the test here instead of giving a
  // meaningless position.
  if (at == std::string::npos) throw std::runtime_error("no row " + std::to_string(k));
  return at;
}

// Holds two item lists and the exact bytes each should print. The tests make the printer fail at a
// chosen byte or status read and then compare what it took with these texts, cut or joined.
class PrinterFaults : public PrintingTest {
 protected:
  void SetUp() override {
    PrintingTest::SetUp();
    writeSl("KIT19.KTL", plainItems(19));
    writeSl("KIT27.KTL", plainItems(27));
    inventory19 = goldenPrintout("inventory_19.txt", Destination::Printer);
    // The fixture's serial number is not asked for here.
    inventory27 = replaceAll(goldenPrintout("inventory_27.txt", Destination::Printer),
                             "SERIAL NO: SN-27", "SERIAL NO:      ");
  }
  // Keys typed once the printer's status has been read `read` times: keys waiting in the
  // buffer earlier would be taken by the checks between lines.
  void answerAtStatusRead(int read, std::vector<platform::InputEvent> answer) {
    // The read in progress is already counted, so 1 means the first status read. The values are
    // copied into the hook because it runs long after this function has returned.
    printer.onStatusRead = [this, read, answer](platform::HeadlessPrinter& p) {
      if (p.statusReads == read) con.push(answer);
    };
  }
  // Printing > Inventory to the printer, no serial numbers, started.
  void startInventory() { con.push({keys::ch('p'), keys::ch('n'), keys::Space}); }
  // A listing has one question fewer than an inventory: there is no N for the serial numbers.
  void startListing() { con.push({keys::ch('p'), keys::Space}); }
  // The status box's message line as the screen shows it.
  std::string boxMessage() const { return boxLine(9); }
  // Takes what lies between the first and last solid block of the row, which are the box's sides.
  // A row with fewer than two blocks gives an empty text, so a box that is not there cannot match
  // a message.
  std::string boxLine(int row) const {
    std::string line = con.text(row);
    const std::size_t first = line.find('\xDB'), last = line.rfind('\xDB');
    if (first == std::string::npos || first == last) return "";
    return console::TrimField(line.substr(first + 1, last - first - 1));
  }

  std::string inventory19, inventory27;
};

TEST_F(PrinterFaults, TheStatusDialogShowsTheFirstMessageThatApplies) {
  // Several bits can be set at once and the order of the tests decides. 0x39 contains 0x01 and
  // reads as a time out; 0x0A contains 0x08, as 0x18 does, but 0x02 comes first; 0xB8 contains the
  // bits of 0x30, yet the input error wins.
  const struct {
    int status;
    const char* message;
  } cases[] = {
      {0x00, "Turn Your Printer On."},
      {0x01, "Printer Had A Time Out Device Error."},
      {0x39, "Printer Had A Time Out Device Error."},
      {0x02, "Printer Is Off-line Or Not Available."},
      {0x0A, "Printer Is Off-line Or Not Available."},
      {0x18, "Printer Has An Input Error."},
      {0xB8, "Printer Has An Input Error."},
      {0x30, "Printer Is Out Of Paper."},
      {0xB0, "Printer Is Out Of Paper."},
      {0x90, "Printer Is Busy."},
      {0x50, "There Is A Problem Accessing Your Printer."},
      {0x40, "There Is A Problem Accessing Your Printer."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    con.script.clear();
    // Wipes the box of the case before, whose message could otherwise be taken for this one's.
    console::ClearScreen();
    printer.statusByte = c.status;
    // There is no key to answer with, so the dialog is left with its box still on the screen.
    EXPECT_THROW(printing::printerStatusDialog(), platform::ScriptExhausted);
    EXPECT_EQ(boxMessage(), c.message);
    EXPECT_EQ(boxLine(11),
              "<R> = Retry  <B> = By-Pass Check   <Esc> = Cancel Print Job");
  }
}

TEST_F(PrinterFaults, TheStatusDialogsAnswers) {
  // Each retry reads the status again. With a mend after read 2, the first r meets the fault once
  // more and the second finds the printer ready: three reads. For 0x50 the answer is Cancelled
  // even when the retry finds it ready, and unlike Esc it leaves no fault pending.
  const struct {
    const char* name;
    int status;
    std::vector<platform::InputEvent> keys;
    int mendAfterRead;
    PrinterAnswer answer;
    int fault;
    int reads;
  } cases[] = {
      {"ready: no question", 0x10, {}, 0, PrinterAnswer::Ready, 0, 1},
      {"retry until ready", 0x30, {keys::ch('r'), keys::ch('R')}, 2, PrinterAnswer::Retried, 0, 3},
      {"by-pass", 0x30, {keys::ch('b')}, 0, PrinterAnswer::ByPassed, 0, 1},
      {"Esc cancels", 0x02, {keys::Esc}, 0, PrinterAnswer::Cancelled, 100, 1},
      {"other keys do nothing", 0x02, {keys::ch('x'), keys::F1, keys::ch('B')}, 0,
       PrinterAnswer::ByPassed, 0, 1},
      {"no message of its own: cancelled whatever follows", 0x50, {keys::ch('r')}, 1,
       PrinterAnswer::Cancelled, 0, 2},
      {"no message of its own, then by-pass", 0x50, {keys::ch('b')}, 0, PrinterAnswer::Cancelled, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    printer.mend();
    printer.statusByte = c.status;
    printer.statusReads = 0;
    printer.mendAfterStatusRead = c.mendAfterRead;
    // Esc leaves 100 here, which must not be carried into the next case.
    printing::printerFault = 0;
    con.push(c.keys);
    EXPECT_EQ(printing::printerStatusDialog(), c.answer);
    EXPECT_EQ(printing::printerFault, c.fault);
    EXPECT_EQ(printer.statusReads, c.reads);
    // Keys that mean nothing must have been taken and dropped, not left for the next question.
    EXPECT_TRUE(con.script.empty());
  }
}

TEST_F(PrinterFaults, OffBeforeTheStartThenRetryPrintsTheWholeForm) {
  printer.statusByte = 0x00;
  // The first read still says off and the second finds the printer ready.
  printer.mendAfterStatusRead = 1;
  startInventory();
  // This key can be queued in advance because the status question comes before any line is
  // printed, so no check between lines can take it.
  con.push(keys::ch('r'));
  printing::runPrintJob(PrintKind::Inventory, {"KIT19.KTL"});
  EXPECT_TRUE(samePrintout(printer.taken, inventory19));
  EXPECT_EQ(printer.statusReads, 2);
  ASSERT_EQ(printer.documents.size(), 1u);
  EXPECT_TRUE(printer.documents[0].ended);
}

TEST_F(PrinterFaults, OffBeforeTheStartThenByPassLosesTheCodeAndEndsTheFile) {
  printer.statusByte = 0x00;
  printer.mendAfterStatusRead = 1;
  startInventory();
  // The refused code is lost and its fault still pending, so the file ends; the second
  // file is printed after N at the question about the rest.
  con.push({keys::ch('b'), keys::ch('n')});
  printing::runPrintJob(PrintKind::Inventory, {"KIT19.KTL", "KIT27.KTL"});
  EXPECT_TRUE(samePrintout(printer.taken, inventory27));
  ASSERT_EQ(printer.documents.size(), 2u);
  // The document was opened and closed again without a byte in it.
  EXPECT_EQ(printer.documents[0].bytes, "");
  EXPECT_TRUE(printer.documents[0].ended);
  EXPECT_TRUE(samePrintout(printer.documents[1].bytes, inventory27));
  EXPECT_TRUE(con.script.empty());
}

TEST_F(PrinterFaults, OutOfPaperInTheMiddleOfARowThenRetrySendsTheWholeRow) {
  // Forty bytes into row 5, so the first part of the row has been taken when the paper runs out.
  const std::size_t cut = rowOffset(inventory19, 5) + 40;
  printer.paperOutAfter(static_cast<std::int64_t>(cut));
  printer.mendAfterStatusRead = 1;
  std::string screen;
  // The screen is saved on the first read, before the status box is drawn over it. The hook may
  // refer to local variables because it runs while this test is still in its body.
  printer.onStatusRead = [&](platform::HeadlessPrinter& p) {
    if (p.statusReads != 1) return;
    screen = con.toString();
    con.push(keys::ch('r'));
  };
  startInventory();
  printing::runPrintJob(PrintKind::Inventory, {"KIT19.KTL"});
  // The text must match exactly, so the 40 bytes already taken may not be printed twice: the retry
  // goes on from the cut.
  EXPECT_TRUE(samePrintout(printer.taken, inventory19));
  EXPECT_EQ(printer.statusReads, 2);
  // The screen while row 5 was being sent.
  EXPECT_EQ(screen, screenOf({
                        "",
                        "",
                        "",
                        "",
                        "",
                        "",
                        "                         █▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█",
                        "                         █                           █",
                        "                         █    Printing> KIT19.KTL    █",
                        "                         █                           █",
                        "                         █   Press <Esc> to Quit.    █",
                        "                         █                           █",
                        "                         █▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█",
                        "",
                        "",
                        "              ┌─────────────────────────────────────────────────┐",
                        "              │                                                 │",
                        "              │      Downloading Item Number 5 To Printer.      │",
                        "              │                                                 │",
                        "              │                 On Page 1 Of 1.                 │",
                        "              │                                                 │",
                        "              └─────────────────────────────────────────────────┘",
                        "",
                        "",
                        "",
                    }));
}

TEST_F(PrinterFaults, OutOfPaperInTheMiddleOfARowThenByPassDropsTheRestOfThatRowOnly) {
  const std::size_t cut = rowOffset(inventory19, 5) + 40;
  printer.paperOutAfter(static_cast<std::int64_t>(cut));
  printer.mendAfterStatusRead = 1;
  answerAtStatusRead(1, {keys::ch('b')});
  startInventory();
  printing::runPrintJob(PrintKind::Inventory, {"KIT19.KTL"});
  // The search starts at the cut, so this is the end of row 5 itself. Its CR LF is still sent,
  // which keeps the rows below on their own lines.
  const std::size_t rowEnd = inventory19.find("\r\n", cut);
  EXPECT_TRUE(samePrintout(printer.taken, inventory19.substr(0, cut) + inventory19.substr(rowEnd)));
}

TEST_F(PrinterFaults, EscInTheStatusDialogEndsTheFileWithoutItsLineEnd) {
  const std::size_t cut = rowOffset(inventory19, 5) + 40;
  // With N the second file follows the cut directly, without a line end between them. The question
  // about the rest comes up only if there is a rest, so the single file needs no second key.
  const struct {
    const char* name;
    std::vector<std::string> files;
    std::vector<platform::InputEvent> keys;
    std::string taken;
  } cases[] = {
      {"one file: no question", {"KIT19.KTL"}, {keys::Esc}, inventory19.substr(0, cut)},
      {"the rest is not printed after Y", {"KIT19.KTL", "KIT27.KTL"}, {keys::Esc, keys::ch('y')},
       inventory19.substr(0, cut)},
      {"nor after Esc", {"KIT19.KTL", "KIT27.KTL"}, {keys::Esc, keys::Esc}, inventory19.substr(0, cut)},
      {"N prints the rest", {"KIT19.KTL", "KIT27.KTL"}, {keys::Esc, keys::ch('N')},
       inventory19.substr(0, cut) + inventory27},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new printer has no hook, no counts and no limits, so the hook and the paper limit must be
    // set after this line.
    printer = platform::HeadlessPrinter{};
    printer.paperOutAfter(static_cast<std::int64_t>(cut));
    printer.mendAfterStatusRead = 1;
    answerAtStatusRead(1, c.keys);
    startInventory();
    printing::runPrintJob(PrintKind::Inventory, c.files);
    EXPECT_TRUE(samePrintout(printer.taken, c.taken));
    EXPECT_TRUE(con.script.empty());
    // The fault left by Esc has been used to end the file and must not end the next job too.
    EXPECT_EQ(printing::printerFault, 0);
  }
}

TEST_F(PrinterFaults, EscWhilePrintingAsksWhetherToAbort) {
  // One key is taken after every line: seven keys go by before the Esc meets the check
  // after row 1.
  const std::size_t afterRow1 = inventory19.find("\r\n", rowOffset(inventory19, 1)) + 2;
  // Esc has a different effect at each question. Here it means go on, as N does; in the status
  // dialog it cancels the file, and at the question about the rest it stops, as Y does.
  const struct {
    const char* name;
    std::vector<std::string> files;
    platform::InputEvent answer;
    std::vector<platform::InputEvent> more;
    std::string taken;
  } cases[] = {
      {"N goes on", {"KIT19.KTL"}, keys::ch('n'), {}, inventory19},
      {"Esc goes on", {"KIT19.KTL"}, keys::Esc, {}, inventory19},
      {"Y stops without a form feed", {"KIT19.KTL"}, keys::ch('Y'), {}, inventory19.substr(0, afterRow1)},
      {"Y, then the rest after N", {"KIT19.KTL", "KIT27.KTL"}, keys::ch('y'), {keys::ch('n')},
       inventory19.substr(0, afterRow1) + inventory27},
      {"Y, then Y at the rest", {"KIT19.KTL", "KIT27.KTL"}, keys::ch('y'), {keys::ch('y')},
       inventory19.substr(0, afterRow1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    printer = platform::HeadlessPrinter{};
    startInventory();
    for (int k = 0; k < 7; ++k) con.push(keys::ch('x'));
    // The answer has to follow the Esc directly, since the question reads the very next key. After
    // it an empty script does no harm: the checks between lines do not wait for a key.
    con.push({keys::Esc, c.answer});
    con.push(c.more);
    printing::runPrintJob(PrintKind::Inventory, c.files);
    EXPECT_TRUE(samePrintout(printer.taken, c.taken));
    EXPECT_TRUE(con.script.empty());
  }
}

TEST_F(PrinterFaults, TheAbortQuestionNamesTheFile) {
  load("KIT19.KTL");
  con.push(keys::Esc);
  // The check finds the Esc and asks, then runs out of keys. The blanks after the name are
  // trimmed, so one blank is left before the question mark.
  EXPECT_THROW(printing::abortCheck("KIT19.KTL   "), platform::ScriptExhausted);
  EXPECT_EQ(boxMessage(), "Abort Printing Of> KIT19.KTL ?");
  EXPECT_NE(con.row(11).find("<Y> = Yes  <N> = No"), std::string::npos);
}

TEST_F(PrinterFaults, ThePendingFaultEndsTheFileAtTheNextCheckAndIsCleared) {
  // The script is empty, so a question would throw: a pending fault ends the file without asking.
  // The second call shows that it does so once.
  printing::printerFault = 7;
  EXPECT_TRUE(printing::abortCheck("KIT19.KTL"));
  EXPECT_EQ(printing::printerFault, 0);
  EXPECT_FALSE(printing::abortCheck("KIT19.KTL"));
}

TEST_F(PrinterFaults, ListingChecksThePrinterBeforeSendingAnything) {
  writeSl("LIST51.KTL", plainItems(51));
  const std::string listing = goldenPrintout("listing_51.txt", Destination::Printer);
  // The same file is printed twice, so one listing in the output means the first was given up. In
  // that case there is one document, not two: none is opened for a file cancelled before its
  // start.
  const struct {
    const char* name;
    std::vector<platform::InputEvent> keys;
    std::string taken;
    std::size_t documents;
  } cases[] = {
      {"Esc: the file is aborted, nothing sent", {keys::Esc, keys::ch('n')}, listing, 1},
      {"Retry once the printer is on", {keys::ch('r')}, listing + listing, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    printer = platform::HeadlessPrinter{};
    printer.statusByte = 0x00;
    // The printer is back after one read, so the second file meets no fault.
    printer.mendAfterStatusRead = 1;
    startListing();
    con.push(c.keys);
    printing::runPrintJob(PrintKind::Listing, {"LIST51.KTL", "LIST51.KTL"});
    EXPECT_TRUE(samePrintout(printer.taken, c.taken));
    EXPECT_EQ(printer.documents.size(), c.documents);
    EXPECT_TRUE(con.script.empty());
  }
}

TEST_F(PrinterFaults, APrinterThatRefusesWhileReportingReadyIsNotAskedAboutForever) {
  // The cut is 10 bytes into row 2, and the rest of that row is what gets lost.
  const std::size_t cut = rowOffset(inventory19, 2) + 10;
  printer.paperOutAfter(static_cast<std::int64_t>(cut));
  // The status always reads ready; after three more refusals the printer takes again.
  printer.onStatusRead = [](platform::HeadlessPrinter& p) {
    // Ready at each read, so the status dialog never has a question to ask; the empty script would
    // turn one into an exception.
    p.statusByte = 0x10;
    if (p.statusReads == 4) p.takeLimit = -1;
  };
  load("KIT19.KTL");
  toPrinter();
  // False means the file was not aborted, although part of a row was lost.
  EXPECT_FALSE(printing::printInventory(printing::PrintMode::Normal, ""));
  // The printer takes bytes again after the fourth read, yet the rest of the row is missing. So
  // the fourth read ends the tries, and the row is treated as after a by-pass: its line end and
  // the later rows are printed.
  const std::size_t rowEnd = inventory19.find("\r\n", cut);
  EXPECT_TRUE(samePrintout(printer.taken, inventory19.substr(0, cut) + inventory19.substr(rowEnd)));
  EXPECT_EQ(printer.statusReads, 4);
  EXPECT_TRUE(con.script.empty());
}

TEST_F(PrinterFaults, ADocumentThePortCannotDeliverIsRetriedOrGivenUp) {
  const struct {
    const char* name;
    std::vector<platform::InputEvent> keys;
    bool delivered;
    bool asksAboutTheRest;
  } cases[] = {
      {"retry delivers it", {keys::ch('r')}, true, false},
      {"by-pass gives it up", {keys::ch('b')}, false, true},
      {"Esc gives it up", {keys::Esc}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    printer = platform::HeadlessPrinter{};
    // The first attempt to end a document fails; the bytes have all been taken by then.
    printer.endAnswers = {false};
    // A spooler that could not take the job says why, and is fine again after a retry.
    std::vector<platform::InputEvent> answer = c.keys;
    // Y at the question about the rest stops the job, which is why one document is expected in
    // these cases.
    if (c.asksAboutTheRest) answer.push_back(keys::ch('y'));
    printer.onStatusRead = [this, answer](platform::HeadlessPrinter& p) {
      // The fault is set up during the first read, which comes after the failed end. From the
      // second read on the printer is ready, so a retry can deliver the same document.
      if (p.statusReads != 1) return;
      p.statusByte = 0x02;
      p.mendAfterStatusRead = 1;
      con.push(answer);
    };
    startInventory();
    printing::runPrintJob(PrintKind::Inventory, {"KIT19.KTL", "KIT27.KTL"});
    ASSERT_GE(printer.documents.size(), 1u);
    EXPECT_EQ(printer.documents[0].ended, c.delivered);
    EXPECT_EQ(printer.documents[0].discarded, !c.delivered);
    // A retry that works lets the job go on to the second file, without a question.
    EXPECT_EQ(printer.documents.size(), c.delivered ? 2u : 1u);
    EXPECT_TRUE(con.script.empty());
  }
}

TEST_F(PrinterFaults, NoPrinterAtAllIsOffLine) {
  // With no printer service the dialog must behave as with one that is off-line, asking for an
  // answer instead of using the pointer.
  platform::services().printer = nullptr;
  con.push(keys::Esc);
  EXPECT_EQ(printing::printerStatusDialog(), PrinterAnswer::Cancelled);
  load("KIT19.KTL");
  toPrinter();
  con.push(keys::ch('b'));
  // One by-pass is enough. The file is then ended, which the true result says, and there is no new
  // question for each line.
  EXPECT_TRUE(printing::printInventory(printing::PrintMode::Normal, ""));
  EXPECT_TRUE(con.script.empty());
}

}  // namespace
}  // namespace torvik::testing
