// torvik import: the text of a file (the export's own format, or CSV naming its columns)
// turned into the records of an SL file. Pure: no files, no console, no shared state.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "slfile/item_table.h"

namespace torvik::cli {

// One fault of the file. column is the 1-based position of the value in its row, 0 when
// the fault is the row's or the file's; columnName names the column when there is one.
struct ImportFault {
  int line = 0;
  int column = 0;
  std::string columnName;
  std::string message;
};

struct ImportedSl {
  std::vector<slfile::Record> records;  // four header records, then the items
  std::vector<ImportFault> faults;      // nothing may be written while there are any
};

// The export's own format: exactly its heading line, then lines of fourteen fields split
// at every "," (the export writes no comma inside a value and quotes nothing), bytes kept
// as they are. Any other first row: RFC 4180 CSV whose heading row names the columns, in
// any order and either case (kColumnHelp). UTF-8 (a BOM, or well-formed UTF-8 holding
// characters beyond ASCII) becomes code page 437; anything else is taken as code page 437
// already. Lines end with CR LF or LF; empty lines are passed over.
//
// Every value is trimmed of blanks and must fit its field; an NSN written with the dashes
// of 5120-00-123-4567 is taken as its 13 digits. The SL fields (title, number,
// date, TAM#, ID#, kit NSN) take the value the rows give them; rows that give a different
// one are at fault. A row whose NSN is the NOTE marker is a NOTE line: its NOMENCLATURE
// is the text, and it has no other value. REC#, where a row gives it, is the row's record
// number (the export's REC#, so an export imported and exported again is the same text):
// records it passes over stay blank items, which the export leaves out, and it must grow
// from row to row.
ImportedSl ImportTable(std::string_view bytes);

}  // namespace torvik::cli
