/*
 * Keeps the printer table in memory and in a file of fixed 150-byte records. Loading decodes the
 * whole records, or creates the file from the built-in printers, and then activates the default
 * printer. Activation trims a record's fields in the table, and encoding pads them again, so field
 * lengths in memory may vary while the file layout stays fixed. The file's path comes from
 * shared.programDirectory, which has to be set before loading or writing.
 */
#include "printing/printer_table.h"

#include "console/field_editor.h"
#include "console/run_time_error.h"
#include "console/shared_state.h"
#include "platform/services.h"

namespace torvik::printing {

const char kPrinterTableName[] = "TORVIK.prn";

std::vector<PrinterRecord> printerTable;
PrinterRecord activePrinter;

namespace {

std::string tablePath() { return console::shared.programDirectory + kPrinterTableName; }

std::string padded(const std::string& field) {
  std::string out = field.substr(0, kPrinterFieldWidth);
  out.resize(kPrinterFieldWidth, ' ');
  return out;
}

std::string encodeTable() {
  std::string bytes;
  for (const auto& record : printerTable) bytes += encodePrinterRecord(record);
  return bytes;
}

// The bytes past the last whole record.
std::string partialTail(const std::string& bytes) {
  // Integer division drops the fraction: 320 bytes hold two whole records, so the 20 bytes from
  // offset 300 are returned. An exact multiple gives an empty string.
  return bytes.substr(bytes.size() / kPrinterRecordSize * kPrinterRecordSize);
}

}  // namespace

std::vector<PrinterRecord> BuiltInPrinters() {
  return {{"Line/Dot Matrix Printer", "@", "2", "R1", "P", "M"},
          {"Laser/Deskjet Printer", "E", "&16D", "(10U", "(sp10H", "(sp12H"}};
}

// The order here must match decodePrinterRecord, which finds each field by its position alone.
std::string encodePrinterRecord(const PrinterRecord& r) {
  return padded(r.name) + padded(r.initCode) + padded(r.lpi6Code) + padded(r.ibmSetCode) +
         padded(r.cpi10Code) + padded(r.cpi12Code);
}

PrinterRecord decodePrinterRecord(const std::string& bytes) {
  std::string b = bytes.substr(0, kPrinterRecordSize);
  // Short input is filled up so that the last field, at offset 125, can be cut out; substr throws
  // when its start lies past the end.
  b.resize(kPrinterRecordSize, '\0');
  auto field = [&](int k) { return b.substr(k * kPrinterFieldWidth, kPrinterFieldWidth); };
  return {field(0), field(1), field(2), field(3), field(4), field(5)};
}

void loadPrinterTable() {
  auto& files = platform::files();
  const std::string path = tablePath();
  std::string bytes;
  bool loaded = false;
  if (files.exists(path)) {
    console::WithRetry([&] { return files.readFile(path, bytes); });
    const std::size_t n = bytes.size() / kPrinterRecordSize;
    if (n > 0) {
      printerTable.clear();
      for (std::size_t k = 0; k < n; ++k)
        printerTable.push_back(decodePrinterRecord(bytes.substr(k * kPrinterRecordSize, kPrinterRecordSize)));
      loaded = true;
    }
  }
  if (!loaded) {
    printerTable = BuiltInPrinters();
    const std::string fresh = encodeTable();
    console::WithRetry([&] { return files.replaceFile(path, fresh); });
  }
  auto& defaultPrinter = console::shared.defaultPrinter;
  // The corrected number goes into the shared state only; the configuration file is not written
  // here.
  if (defaultPrinter < 1 || defaultPrinter > static_cast<int>(printerTable.size()))
    defaultPrinter = 1;
  activatePrinter(defaultPrinter);
}

void activatePrinter(int n) {
  if (n < 1 || n > static_cast<int>(printerTable.size())) return;
  PrinterRecord& r = printerTable[n - 1];
  for (std::string* field : {&r.name, &r.initCode, &r.lpi6Code, &r.ibmSetCode, &r.cpi10Code,
                             &r.cpi12Code})
    *field = console::TrimField(*field);
  // This is a copy, so a later edit in the table reaches activePrinter only through another call.
  activePrinter = r;
}

void writePrinterTable() {
  auto& files = platform::files();
  const std::string path = tablePath();
  std::string old;
  // The old file is read first because replacing it would lose its tail. With 620 bytes on disk
  // and three records left in the table, the new file has 450 + 20 = 470 bytes.
  if (files.exists(path)) console::WithRetry([&] { return files.readFile(path, old); });
  const std::string bytes = encodeTable() + partialTail(old);
  console::WithRetry([&] { return files.replaceFile(path, bytes); });
}

}  // namespace torvik::printing
