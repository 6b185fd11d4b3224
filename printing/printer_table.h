// The printer table (TORVIK.prn) and the active printer.
#pragma once

#include <string>
#include <vector>

namespace torvik::printing {

constexpr int kPrinterRecordSize = 150;
constexpr int kPrinterFieldWidth = 25;

extern const char kPrinterTableName[];  // "TORVIK.prn"

// Six 25-byte text fields, in file order.
struct PrinterRecord {
  std::string name, initCode, lpi6Code, ibmSetCode, cpi10Code, cpi12Code;
};

// The table, printers 1..N at indexes 0..N-1.
extern std::vector<PrinterRecord> printerTable;
// The active printer's fields, trimmed.
extern PrinterRecord activePrinter;

// The two printers a new TORVIK.prn is made of.
std::vector<PrinterRecord> BuiltInPrinters();

// Reads TORVIK.prn from the program directory, or creates it with the two built-in
// printers; then activates the default printer (brought into 1..N first).
// A file without one whole record counts as missing.
void loadPrinterTable();
// Trims the fields of printer n (1-based), stores them back and makes them active.
void activatePrinter(int n);

// Replaces TORVIK.prn with records 1..N of the table (temporary file, flush, rename);
// a trailing partial record of the old file is kept after them.
void writePrinterTable();

// The 150 bytes of a record, and back.
std::string encodePrinterRecord(const PrinterRecord& record);
PrinterRecord decodePrinterRecord(const std::string& bytes);

}  // namespace torvik::printing
