// File > Convert: SL files as comma-delimited text for other programs, NAME.TXT in the
// data path beside NAME.KTL.
#pragma once

#include <span>
#include <string>

#include "slfile/item_table.h"

namespace torvik::exporting {

extern const char kHeadingLine[];

// The text of NAME.TXT. Pure: no console, no files, no shared state.
// `records` are the SL's file records: four header records, then the items. The heading
// line comes first, then one line per item that is neither a NOTE line nor unnumbered,
// fourteen fields joined by "," (no quoting), every line ended by CR LF. Each field is
// trimmed of blanks and NULs at both ends and has every "," turned into ";", so the
// fields of a line can always be told apart. REC# counts every item record.
std::string delimitedText(std::span<const slfile::Record> records);

// "TOOLS.KTL" -> "TOOLS.TXT": the name up to and including its ".", then "TXT".
std::string convertOutputName(const std::string& fileName);

// The text of the loaded SL (the item table) written to outputPath: to a temporary beside
// it and renamed, so a failure never leaves half a file in place of the old one.
void writeConvertedFile(const std::string& outputPath);

// Set by "Yes To All": the batch overwrites existing output files without asking.
extern bool overwriteAll;

// Converts one SL file of a File > Convert batch; taggedFiles above 1 offers "Yes To All"
// at the overwrite question. The output replaces an old one only once it is complete.
void convertFile(const std::string& fileName, int taggedFiles);
// The batch is over: the next one asks again.
void endConvertBatch();

}  // namespace torvik::exporting
