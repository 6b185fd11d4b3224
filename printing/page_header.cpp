/*
 * Prints the three lines that open a page of the inventory form or of the listing: the top of the
 * frame and two lines of labels with values from the header records in ItemTable. The style
 * selects double or single frame characters and whether the second line ends with the serial
 * number or the file name. The frame is left open at the bottom, so the caller has to continue it
 * with a line of its own. The name of an output file is also derived here.
 */
#include "console/field_editor.h"
#include "printing/print_output.h"
#include "printing/print_text.h"
#include "printing/printouts.h"
#include "slfile/item_table.h"

namespace torvik::printing {

namespace {

// Columns of the header values.
constexpr int kTitleColumn = 16, kKitNsnLabelColumn = 44, kKitNsnColumn = 49,
              kIdLabelColumn = 65, kIdColumn = 70, kTamLabelColumn = 79, kTamColumn = 85;
constexpr int kSlNumberColumn = 16, kDatedLabelColumn = 44, kDateColumn = 51,
              kSerialLabelColumn = 65, kSerialColumn = 76, kFileNameColumn = 63;
// The serial number (and the file name) stop before the frame.
constexpr int kLastValueColumn = 95;
constexpr int kSerialWidth = 25;

std::string headerValue(const slfile::HeaderField& f, PrintMode mode) {
  // The blank form gets underscores as wide as the field and does not look at the table.
  if (mode == PrintMode::Blank) return std::string(static_cast<std::size_t>(f.field.width), '_');
  // A table too short to hold the entry gives an empty value instead of a read past its end.
  if (static_cast<int>(slfile::ItemTable.size()) <= f.entry) return "";
  return console::TrimField(slfile::getField(slfile::ItemTable[f.entry], f.field));
}

}  // namespace

void printPageHeader(HeaderStyle style, PrintMode mode, const std::string& serial,
                     const std::string& fileName) {
  const bool inventory = style == HeaderStyle::Inventory;
  const std::string side = Cp437(inventory ? "║" : "│");

  // Converted text has one byte per character, so the corners and 94 copies of one byte fill the
  // 96 columns.
  const std::string top = inventory ? Cp437("╔") + std::string(94, Cp437("═")[0]) + Cp437("╗")
                                    : Cp437("┌") + std::string(94, Cp437("─")[0]) + Cp437("┐");
  printLine(top, true);
  // Stops at once, because the next send would clear the pending fault and the caller could no
  // longer see it.
  if (printerFault != 0) return;

  using namespace slfile;
  std::string line = BlankLine();
  PutAt(line, 1, side);
  PutAt(line, 96, side);
  PutAt(line, 2, inventory ? "INVENTORY OF: " : "SL LISTING OF:");
  PutAt(line, kTitleColumn, headerValue(Header::title, mode));
  PutAt(line, kKitNsnLabelColumn, "NSN: ");
  PutAt(line, kKitNsnColumn, headerValue(Header::kitNsn, mode));
  PutAt(line, kIdLabelColumn, "ID#: ");
  PutAt(line, kIdColumn, headerValue(Header::idNumber, mode));
  PutAt(line, kTamLabelColumn, "TAM#: ");
  PutAt(line, kTamColumn, headerValue(Header::tamNumber, mode));
  printLine(line, true);
  if (printerFault != 0) return;

  line = BlankLine();
  PutAt(line, 1, side);
  PutAt(line, 96, side);
  PutAt(line, 2, "EXTRACT OF: ");
  PutAt(line, kSlNumberColumn, headerValue(Header::slNumber, mode));
  PutAt(line, kDatedLabelColumn, "DATED: ");
  PutAt(line, kDateColumn, headerValue(Header::date, mode));
  if (inventory) {
    PutAt(line, kSerialLabelColumn, "SERIAL NO: ");
    // Columns 76 to 95 hold 20 characters, so the 25 underscores, like a longer serial number, are
    // cut there and the frame at 96 stays.
    const std::string shown = mode == PrintMode::Blank ? std::string(kSerialWidth, '_') : serial;
    PutAt(line, kSerialColumn, shown, kLastValueColumn);
  } else {
    PutAt(line, kFileNameColumn, "Filename: " + fileName, kLastValueColumn);
  }
  printLine(line, true);
}

// Cuts at the first dot: "A.B.C" with "INV" gives "A.INV", and a name without a dot just gets the
// extension added.
std::string OutputFileName(const std::string& fileName, const std::string& extension) {
  const std::size_t dot = fileName.find('.');
  const std::string stem = dot == std::string::npos ? fileName : fileName.substr(0, dot);
  return stem + "." + extension;
}

}  // namespace torvik::printing
