#include <algorithm>
#include <string>

#include "export/convert.h"

namespace torvik::exporting {

const char kHeadingLine[] =
    "ITEM#,ITEM NSN,ITEM NOMENCLATURE,UOI,QTY,PART #,REMARK,REC#,SL TITLE,SL NUMBER,SL DATE,"
    "TAM#,ID#,KIT NSN";

namespace {

using slfile::Field;
using slfile::Record;
namespace ItemField = slfile::ItemField;
namespace Header = slfile::Header;

const char kLineEnd[] = "\r\n";

// The fields of a line in the order of the heading: the item's, its record number, then
// the SL's.
constexpr Field kItemFields[] = {ItemField::itemNumber, ItemField::nsn, ItemField::nomenclature,
                                 ItemField::unitOfIssue, ItemField::quantity,
                                 ItemField::partNumber, ItemField::remark};
constexpr slfile::HeaderField kSlFields[] = {Header::title, Header::slNumber, Header::date,
                                             Header::tamNumber, Header::idNumber, Header::kitNsn};

// Bytes never written are NULs; they are trimmed like blanks. A comma inside a field would
// split it for every program that reads the line.
std::string fieldText(const Record& record, Field field) {
  const auto* begin = record.data() + field.offset;
  const auto* end = begin + field.width;
  auto pad = [](std::uint8_t b) { return b == ' ' || b == '\0'; };
  while (begin < end && pad(*begin)) ++begin;
  while (end > begin && pad(end[-1])) --end;
  std::string text(begin, end);
  std::replace(text.begin(), text.end(), ',', ';');
  return text;
}

std::string headerText(std::span<const Record> records, const slfile::HeaderField& f) {
  return fieldText(records[static_cast<std::size_t>(f.entry)], f.field);
}

// Above four blanks, byte by byte: blank and never-written item numbers are not exported.
bool isNumbered(const Record& item) {
  const std::uint8_t blanks[] = {' ', ' ', ' ', ' '};
  const auto* number = item.data() + ItemField::itemNumber.offset;
  return std::lexicographical_compare(blanks, blanks + ItemField::itemNumber.width, number,
                                      number + ItemField::itemNumber.width);
}

}  // namespace

std::string delimitedText(std::span<const slfile::Record> records) {
  std::string out = std::string(kHeadingLine) + kLineEnd;
  if (records.size() < static_cast<std::size_t>(slfile::kHeaderRecords)) return out;

  std::string slPart;
  for (const slfile::HeaderField& f : kSlFields) slPart += "," + headerText(records, f);
  slPart += kLineEnd;

  for (std::size_t k = slfile::kFirstItemIndex; k < records.size(); ++k) {
    const Record& item = records[k];
    if (slfile::isNoteLine(item) || !isNumbered(item)) continue;
    for (Field f : kItemFields) {
      out += fieldText(item, f);
      out += ',';
    }
    out += std::to_string(k - 3);
    out += slPart;
  }
  return out;
}

}  // namespace torvik::exporting
