/*
 * Lets the user page through the printer table on a stored form and edit one field at a time. Each
 * pass of the loop draws the shown printer, edits the current field, puts the text back into
 * printerTable, acts on the key that ended the edit and activates the shown printer. The table
 * file is written when a printer is added or deleted and again on leaving, so plain edits stay in
 * memory until then.
 */
#include <algorithm>
#include <string>

#include "console/configuration_file.h"
#include "console/console.h"
#include "console/field_editor.h"
#include "console/prompt_box.h"
#include "console/shared_state.h"
#include "console/stored_screen.h"
#include "printing/print_text.h"
#include "printing/printer_table.h"
#include "printing/printing.h"

namespace torvik::printing {

namespace {

// The six fields in the form's order (1 to 6) and their rows; the text starts inside the
// form's brackets.
struct FormField {
  std::string PrinterRecord::*member;
  int row;
};
// Up, Down and Enter step through this order. It differs from the order in the file, which
// encodePrinterRecord sets, so rows can move here without changing TORVIK.prn.
const FormField kFields[] = {
    {&PrinterRecord::name, 5},      {&PrinterRecord::ibmSetCode, 7}, {&PrinterRecord::cpi10Code, 10},
    {&PrinterRecord::cpi12Code, 12}, {&PrinterRecord::lpi6Code, 14}, {&PrinterRecord::initCode, 16},
};
constexpr int kFieldCount = 6;
constexpr int kFieldColumn = 49;
constexpr int kCountRow = 4, kCountColumn = 26, kDefaultColumn = 52;
// The count text runs up to where "DEFAULT PRINTER" starts.
constexpr int kCountWidth = kDefaultColumn - kCountColumn;

// These scan codes and the Key values must agree, since the dialog's switch acts on the code that
// ended the edit.
const char kExitKeys[] = ":28:1:68:72:80:73:81:63:";
enum Key { kEnter = 28, kEsc = 1, kF10 = 68, kUp = 72, kDown = 80, kPgUp = 73, kPgDn = 81, kF5 = 63 };
constexpr int kBuiltInPrinters = 2;

// The padding matters on screen too: a short value wipes out the rest of a longer one drawn before
// it.
std::string stored(const std::string& text) {
  std::string out = text.substr(0, kPrinterFieldWidth);
  out.resize(kPrinterFieldWidth, ' ');
  return out;
}

int printerCount() { return static_cast<int>(printerTable.size()); }

void drawPrinter(int shown) {
  const PrinterRecord& r = printerTable[static_cast<std::size_t>(shown - 1)];
  for (const FormField& f : kFields)
    console::PrintAt(f.row, kFieldColumn, stored(r.*f.member), console::ScreenTextColour);
  const bool isDefault = shown == console::shared.defaultPrinter;
  console::PrintAt(kCountRow, kDefaultColumn, isDefault ? "DEFAULT PRINTER" : std::string(15, ' '),
                   console::ScreenTextColour);
  std::string count = "Printer # " + SignSpace(shown) + " of " + SignSpace(printerCount());
  // Printer 3 of 5 reads "Printer #  3 of  5"; the blanks up to 26 characters erase a longer count
  // left from the previous drawing.
  count.resize(kCountWidth, ' ');
  console::PrintAt(kCountRow, kCountColumn, count, console::ScreenTextColour);
}

void addPrinter(int& shown, int& current) {
  const int answer = console::AskQuestion("Add A New Printer To List?", "<Y> = Yes   <N> = No", "YyNn");
  if (answer != 'Y' && answer != 'y') return;
  const std::string never(kPrinterFieldWidth, '\0');
  printerTable.push_back({never, never, never, never, never, never});
  // New printers go at the end, so the new count is also the new printer's number, and the next
  // pass opens its name field.
  shown = printerCount();
  current = 1;
  writePrinterTable();
}

void deletePrinter(int& shown, int& current) {
  if (shown <= kBuiltInPrinters) {
    console::ShowMessage("This Printer Can Not Be Deleted.", "Press Any Key.");
    return;
  }
  const int answer = console::AskQuestion("Delete This Printer?", "<Y> = Yes <N> = No", "YyNn");
  if (answer != 'Y' && answer != 'y') return;
  // Here shown is at least 3, so two or more printers remain and the table cannot become empty.
  // The next printer moves into the gap; after deleting the last one, shown steps back by one.
  printerTable.erase(printerTable.begin() + (shown - 1));
  writePrinterTable();
  current = 1;
  shown = std::min(shown, printerCount());
  // A default that no longer exists falls back to the first printer.
  if (console::shared.defaultPrinter > printerCount()) {
    console::shared.defaultPrinter = 1;
    console::WriteConfiguration();
  }
}

}  // namespace

void printerCodesDialog() {
  // Must come before the clamp, whose upper bound would otherwise be 0, below its lower bound of
  // 1.
  if (printerTable.empty()) return;
  console::StoredScreen(console::StoredImage::PrinterCodes, 0, 0);
  int shown = std::clamp<int>(console::shared.defaultPrinter, 1, printerCount());
  int current = 1;
  // Codes are edited, not retyped, whatever an earlier field left in the shared mark.
  console::FirstKeyReplaces = 0;
  for (;;) {
    drawPrinter(shown);
    const FormField& f = kFields[current - 1];
    // This reference holds only until the switch: adding or deleting a printer can move the
    // table's records.
    PrinterRecord& record = printerTable[static_cast<std::size_t>(shown - 1)];
    std::string text = record.*f.member;
    console::SetCursor(f.row, kFieldColumn);
    int key = 0;
    console::EditAnswerField(text, kPrinterFieldWidth, console::FieldKind::FreeText, kExitKeys, key);
    record.*f.member = text.substr(0, kPrinterFieldWidth);

    switch (key) {
      case kUp: current = current == 1 ? kFieldCount : current - 1; break;
      case kDown:
      case kEnter:
      case 0: current = current == kFieldCount ? 1 : current + 1; break;
      case kPgUp:
        current = 1;
        // Printers stop at either end, while fields wrap around.
        if (shown < printerCount()) ++shown;
        break;
      case kPgDn:
        current = 1;
        if (shown > 1) --shown;
        break;
      case kF10: addPrinter(shown, current); break;
      case kF5: deletePrinter(shown, current); break;
      default: break;
    }
    // What the form shows is what the next printout sends, the last edit included.
    activatePrinter(shown);
    // Esc is tested only after the edit is stored and activated, so it leaves the form without
    // undoing anything.
    if (key == kEsc) break;
  }
  writePrinterTable();
}

}  // namespace torvik::printing
