// SL records for the export tests, built with the tests' SL builder; bytes not given stay
// NUL, as in a file whose fields were never written.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "slfile/item_table.h"
#include "tests/support/sl_builder.h"

namespace torvik::exporting::fixture {

using slfile::Record;
using testing::bytesOf;
using Text = testing::SlText;
using Item = testing::SlItem;
using Header = testing::SlHeader;

// Raw bytes at an offset, nothing padded.
inline void raw(Record& r, int offset, const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size() && offset + i < r.size(); ++i)
    r[offset + i] = static_cast<std::uint8_t>(bytes[i]);
}

inline Record item(const Item& it) { return testing::itemRecord(it); }

inline Record noteLine(const std::string& text) {
  return item({std::nullopt, ">>> NOTE >>> ", text, "  ", "   ", std::nullopt, std::nullopt});
}

inline const Header kHeader{"Hand Tools, Mechanic", "SC 5180-90-CL-N26", "0397", "W32593",
                            "A12", "5180001234567"};
// The SL part of every line of kHeader: the comma of the title is a ";".
inline const std::string kHeaderPart =
    ",Hand Tools; Mechanic,SC 5180-90-CL-N26,0397,W32593,A12,5180001234567\r\n";

inline std::vector<Record> sl(const Header& h, const std::vector<Record>& items) {
  std::vector<Record> records = testing::slRecords(h);
  records.insert(records.end(), items.begin(), items.end());
  return records;
}

inline const std::string kHeading =
    "ITEM#,ITEM NSN,ITEM NOMENCLATURE,UOI,QTY,PART #,REMARK,REC#,SL TITLE,SL NUMBER,SL DATE,"
    "TAM#,ID#,KIT NSN\r\n";

}  // namespace torvik::exporting::fixture
