// TORVIK.prn: every 150-byte record reads into six fields that write back as the same
// bytes; fields of any length write as 150 bytes that read back as the fields cut or
// padded to 25; the active printer's codes carry no blanks, TABs or NULs at their ends.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "printing/printer_table.h"

namespace printing = torvik::printing;

namespace {

std::string fit(const std::string& field) {
  std::string out = field.substr(0, printing::kPrinterFieldWidth);
  out.resize(printing::kPrinterFieldWidth, ' ');
  return out;
}

bool trimmed(const std::string& s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\0'; };
  return s.empty() || (!blank(s.front()) && !blank(s.back()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string input = torvik::fuzz::escaped(bytes.substr(0, 600));
  const std::size_t n = size / printing::kPrinterRecordSize;
  printing::printerTable.clear();
  for (std::size_t k = 0; k < n; ++k) {
    const std::string record = bytes.substr(k * printing::kPrinterRecordSize, printing::kPrinterRecordSize);
    const printing::PrinterRecord r = printing::decodePrinterRecord(record);
    TORVIK_FUZZ_CHECK(printing::encodePrinterRecord(r) == record, input);
    printing::printerTable.push_back(r);
  }
  for (std::size_t k = 1; k <= n && k <= 8; ++k) {
    printing::activatePrinter(static_cast<int>(k));
    const auto& a = printing::activePrinter;
    for (const std::string* f : {&a.name, &a.initCode, &a.lpi6Code, &a.ibmSetCode, &a.cpi10Code, &a.cpi12Code})
      TORVIK_FUZZ_CHECK(trimmed(*f) && f->size() <= 25, input);
  }

  // Six fields of any length, split at the bytes 0x1E.
  printing::PrinterRecord fields;
  std::string* slots[] = {&fields.name, &fields.initCode, &fields.lpi6Code,
                          &fields.ibmSetCode, &fields.cpi10Code, &fields.cpi12Code};
  std::size_t slot = 0;
  for (char c : bytes) {
    if (c == '\x1E' && slot < 5) ++slot;
    else *slots[slot] += c;
  }
  const std::string encoded = printing::encodePrinterRecord(fields);
  TORVIK_FUZZ_CHECK(encoded.size() == static_cast<std::size_t>(printing::kPrinterRecordSize), input);
  const printing::PrinterRecord back = printing::decodePrinterRecord(encoded);
  TORVIK_FUZZ_CHECK(back.name == fit(fields.name) && back.initCode == fit(fields.initCode) &&
                        back.lpi6Code == fit(fields.lpi6Code) && back.ibmSetCode == fit(fields.ibmSetCode) &&
                        back.cpi10Code == fit(fields.cpi10Code) && back.cpi12Code == fit(fields.cpi12Code),
                    input);
  return 0;
}
