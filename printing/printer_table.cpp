#include "printing/printer_table.h"

namespace torvik::printing {

std::vector<PrinterRecord> printerTable;
PrinterRecord activePrinter;

void loadPrinterTable() {}
void activatePrinter(int) {}
std::string encodePrinterRecord(const PrinterRecord&) { return std::string(kPrinterRecordSize, ' '); }
PrinterRecord decodePrinterRecord(const std::string&) { return {}; }

}  // namespace torvik::printing
