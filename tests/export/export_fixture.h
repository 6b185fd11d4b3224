// SL records for the export tests, written field by field; bytes not given stay NUL, as
// in a file whose fields were never written.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "slfile/item_table.h"

namespace torvik::exporting::fixture {

using slfile::Record;

// Raw bytes at an offset, nothing padded.
inline void raw(Record& r, int offset, const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size() && offset + i < r.size(); ++i)
    r[offset + i] = static_cast<std::uint8_t>(bytes[i]);
}

// A field as the program writes it: blank-padded; std::nullopt leaves it never written.
using Text = std::optional<std::string>;
inline void field(Record& r, slfile::Field f, const Text& text) {
  if (text) slfile::setField(r, f, *text);
}

struct Item {
  Text number = std::nullopt, nsn = std::nullopt, name = std::nullopt, unit = std::nullopt,
       quantity = std::nullopt, part = std::nullopt, remark = std::nullopt;
};

inline Record item(const Item& it) {
  namespace F = slfile::ItemField;
  Record r{};
  field(r, F::itemNumber, it.number);
  field(r, F::nsn, it.nsn);
  field(r, F::nomenclature, it.name);
  field(r, F::unitOfIssue, it.unit);
  field(r, F::quantity, it.quantity);
  field(r, F::partNumber, it.part);
  field(r, F::remark, it.remark);
  return r;
}

inline Record noteLine(const std::string& text) {
  return item({std::nullopt, ">>> NOTE >>> ", text, "  ", "   ", std::nullopt, std::nullopt});
}

struct Header {
  Text title = std::nullopt, slNumber = std::nullopt, date = std::nullopt, tam = std::nullopt,
       id = std::nullopt, kitNsn = std::nullopt;
};

inline const Header kHeader{"Hand Tools, Mechanic", "SC 5180-90-CL-N26", "0397", "W32593",
                            "A12", "5180001234567"};
// The SL part of every line of kHeader: the comma of the title is a ";".
inline const std::string kHeaderPart =
    ",Hand Tools; Mechanic,SC 5180-90-CL-N26,0397,W32593,A12,5180001234567\r\n";

inline std::vector<Record> sl(const Header& h, const std::vector<Record>& items) {
  namespace H = slfile::Header;
  std::vector<Record> records(4);
  field(records[H::title.entry], H::title.field, h.title);
  field(records[H::slNumber.entry], H::slNumber.field, h.slNumber);
  field(records[H::date.entry], H::date.field, h.date);
  field(records[H::tamNumber.entry], H::tamNumber.field, h.tam);
  field(records[H::idNumber.entry], H::idNumber.field, h.id);
  field(records[H::kitNsn.entry], H::kitNsn.field, h.kitNsn);
  records.insert(records.end(), items.begin(), items.end());
  return records;
}

inline std::string bytesOf(const std::vector<Record>& records) {
  std::string out;
  for (const Record& r : records) out.append(reinterpret_cast<const char*>(r.data()), r.size());
  return out;
}

inline const std::string kHeading =
    "ITEM#,ITEM NSN,ITEM NOMENCLATURE,UOI,QTY,PART #,REMARK,REC#,SL TITLE,SL NUMBER,SL DATE,"
    "TAM#,ID#,KIT NSN\r\n";

}  // namespace torvik::exporting::fixture
