/*
 * Turns the bytes of an export or CSV text into SL records, or into a list of faults. One of two
 * splitters cuts the text into rows; the first row fixes which position holds which column, and
 * the later rows are checked and appended as items. Faults are gathered rather than thrown, so one
 * run can show many of them, and a single one leaves the result without records.
 */
#include "cli/import_table.h"

#include <array>
#include <optional>

#include "cli/cp437_text.h"
#include "export/convert.h"

namespace torvik::cli {

namespace {

using slfile::Field;
using slfile::Record;
namespace ItemField = slfile::ItemField;
namespace Header = slfile::Header;

constexpr int kMaxItems = slfile::kMaxRecords - slfile::kHeaderRecords;
// Values are trimmed before the comparison, so a marker that ended in a blank would never match.
const char kNoteText[] = ">>> NOTE >>>";  // the NOTE marker without its closing blank

// The order is relied on: it indexes kColumnInfo and the Importer's arrays, and two loops walk
// kItem to kRemark (item fields) and kTitle to kKitNsn (SL fields). A new column must keep both
// runs unbroken.
enum Column {
  kItem, kNsn, kNomenclature, kUi, kQty, kPart, kRemark, kRecNo,
  kTitle, kSlNumber, kDate, kTam, kId, kKitNsn, kColumnCount
};

struct ColumnInfo {
  const char* names[4];  // the first is the column's own name; nullptr ends the list
  bool required;
  bool header;       // an SL field: entry and field below
  int entry;
  Field field;
};

// Rows stand in the order of Column, with names in capitals because columnNamed raises the
// heading's text before comparing. REC# has no field: its value picks the record's place.
const std::array<ColumnInfo, kColumnCount> kColumnInfo = {{
    {{"ITEM", "ITEM#", "ITM#", nullptr}, true, false, 0, ItemField::itemNumber},
    {{"NSN", "ITEM NSN", nullptr}, true, false, 0, ItemField::nsn},
    {{"NOMENCLATURE", "ITEM NOMENCLATURE", nullptr}, true, false, 0, ItemField::nomenclature},
    {{"UI", "UOI", nullptr}, false, false, 0, ItemField::unitOfIssue},
    {{"QTY", nullptr}, false, false, 0, ItemField::quantity},
    {{"PART NUMBER", "PART #", "PART#", nullptr}, false, false, 0, ItemField::partNumber},
    {{"REMARK", nullptr}, false, false, 0, ItemField::remark},
    {{"REC#", nullptr}, false, false, 0, {0, 0}},
    {{"SL TITLE", "TITLE", nullptr}, false, true, Header::title.entry, Header::title.field},
    {{"SL NUMBER", nullptr}, false, true, Header::slNumber.entry, Header::slNumber.field},
    {{"SL DATE", "DATE", nullptr}, false, true, Header::date.entry, Header::date.field},
    {{"TAM#", "TAM", nullptr}, false, true, Header::tamNumber.entry, Header::tamNumber.field},
    {{"ID#", "ID", nullptr}, false, true, Header::idNumber.entry, Header::idNumber.field},
    {{"KIT NSN", nullptr}, false, true, Header::kitNsn.entry, Header::kitNsn.field},
}};

struct Row {
  int line = 0;
  std::vector<std::string> values;
};

std::string trimBlanks(std::string_view text) {
  std::size_t first = 0, last = text.size();
  while (first < last && text[first] == ' ') ++first;
  while (last > first && text[last - 1] == ' ') --last;
  return std::string(text.substr(first, last - first));
}

std::string upperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::optional<Column> columnNamed(const std::string& name) {
  const std::string wanted = upperCase(trimBlanks(name));
  for (int c = 0; c < kColumnCount; ++c)
    for (const char* const* n = kColumnInfo[c].names; *n != nullptr; ++n)
      if (wanted == *n) return static_cast<Column>(c);
  return std::nullopt;
}

// True also for a row of bare commas or blanks, so such a row is dropped and not taken for an item
// with missing values.
bool allEmpty(const Row& row) {
  for (const std::string& v : row.values)
    if (!trimBlanks(v).empty()) return false;
  return true;
}

// The physical lines, each without its CR LF or LF.
template <class Each>
void eachLine(std::string_view text, Each each) {
  int line = 1;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view l = text.substr(at, end - at);
    // end is short of the text's size only when an LF was found, so a CR that merely ends the text
    // stays in the value.
    if (!l.empty() && l.back() == '\r' && end < text.size()) l.remove_suffix(1);
    each(line, l);
    at = next;
    ++line;
  }
}

void splitExportFormat(std::string_view text, std::vector<Row>& rows) {
  eachLine(text, [&](int line, std::string_view l) {
    Row row{line, {}};
    std::size_t at = 0;
    for (;;) {
      const std::size_t comma = l.find(',', at);
      row.values.emplace_back(l.substr(at, comma == std::string_view::npos ? l.npos : comma - at));
      if (comma == std::string_view::npos) break;
      at = comma + 1;
    }
    if (!allEmpty(row)) rows.push_back(std::move(row));
  });
}

// RFC 4180: values separated by ",", rows ended by CR LF or LF, a value in double quotes
// may hold commas, line breaks and doubled quotes. A quote inside an unquoted value is
// taken as it is, as spreadsheets read it.
void splitCsv(std::string_view text, std::vector<Row>& rows, std::vector<ImportFault>& faults) {
  int line = 1;
  Row row{1, {}};
  std::string value;
  // quoted stays set after the closing quote, so a quoted empty value is told from one not begun;
  // closed means only a separator may follow; faultInValue limits this fault to one per value.
  bool quoted = false, inQuotes = false, closed = false, faultInValue = false;
  auto endValue = [&] {
    row.values.push_back(value);
    value.clear();
    quoted = inQuotes = closed = faultInValue = false;
  };
  // Runs before line is advanced past the break, hence line + 1 for the next row.
  auto endRow = [&] {
    endValue();
    if (!allEmpty(row)) rows.push_back(std::move(row));
    row = Row{line + 1, {}};
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inQuotes) {
      // A doubled quote stands for one: "5"" pipe" becomes 5" pipe.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        value += '"';
        ++i;
      } else if (c == '"') {
        inQuotes = false;
        closed = true;
      } else {
        // Breaks inside quotes do not end the row but must be counted, or later faults would name
        // the wrong line.
        if (c == '\n') ++line;
        value += c;
      }
      continue;
    }
    if (c == ',') {
      endValue();
    } else if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
      if (c == '\r') ++i;
      endRow();
      ++line;
    } else if (c == '"' && value.empty() && !quoted) {
      // Only a quote at the very start opens a quoted value; in 5" pipe the value is no longer
      // empty and the quote is kept.
      inQuotes = quoted = true;
    } else if (closed) {
      if (!faultInValue)
        faults.push_back({line, static_cast<int>(row.values.size()) + 1, "",
                          "text after the closing quote of a value"});
      faultInValue = true;
    } else {
      value += c;
    }
  }
  if (inQuotes)
    faults.push_back({row.line, static_cast<int>(row.values.size()) + 1, "",
                      "a quote that is never closed"});
  // Ends a last row that has no line break. After a final LF all three tests are false and no
  // extra row is made.
  if (!value.empty() || quoted || !row.values.empty()) endRow();
}

std::string quotedForMessage(const std::string& cp437) { return "\"" + Cp437ToUtf8(cp437) + "\""; }

// "5120-00-123-4567", the way stock numbers are often written, is the 13 digits the field
// holds.
std::string withoutNsnDashes(const std::string& text) {
  // A zero stands for any digit and a dash for itself; text of another form is returned unchanged
  // and left to the width check.
  static constexpr char kForm[] = "0000-00-000-0000";
  if (text.size() != sizeof kForm - 1) return text;
  std::string digits;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = kForm[i] == '-';
    if (dash ? text[i] != '-' : text[i] < '0' || text[i] > '9') return text;
    if (!dash) digits += text[i];
  }
  return digits;
}

// At most five digits, so std::stoi in take and item cannot meet a number too large for int and
// throw.
bool isDigits(const std::string& text) {
  if (text.empty() || text.size() > 5) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Call heading first and go on only if it leaves no fault, since item reads the positions it sets;
// result comes last, as it moves the faults out.
class Importer {
 public:
  explicit Importer(bool utf8) : utf8_(utf8) {}

  void heading(const Row& row) {
    headingLine_ = row.line;
    for (std::size_t i = 0; i < row.values.size(); ++i) {
      const int column = static_cast<int>(i) + 1;
      const std::string name = trimBlanks(row.values[i]);
      const auto c = columnNamed(name);
      if (!c) {
        fault(row.line, column, "", name.empty() ? "a column without a name"
                                                 : "unknown column \"" + name + "\"");
        continue;
      }
      if (position_[*c] >= 0) {
        fault(row.line, column, name, "a second " + std::string(kColumnInfo[*c].names[0]) +
                                          " column");
        continue;
      }
      position_[*c] = static_cast<int>(i);
      headingName_[*c] = name;
    }
    for (int c = 0; c < kColumnCount; ++c)
      if (kColumnInfo[c].required && position_[c] < 0)
        fault(row.line, 0, "", std::string("no ") + kColumnInfo[c].names[0] + " column");
    // Each later row must have this many values, so an unquoted comma inside a value is a fault
    // instead of shifting the columns after it.
    columns_ = row.values.size();
  }

  void item(const Row& row) {
    if (row.values.size() != columns_) {
      fault(row.line, 0, "",
            std::to_string(row.values.size()) + " values; the heading on line " +
                std::to_string(headingLine_) + " names " + std::to_string(columns_) + " columns");
      return;
    }
    std::array<std::string, kColumnCount> v;
    bool good = true;
    // &= does not short-circuit, so every present column is tried and each bad value reported. An
    // absent column leaves its string empty.
    for (int c = 0; c < kColumnCount; ++c)
      if (position_[c] >= 0) good &= take(row, static_cast<Column>(c), v[c]);
    if (!good) return;

    const bool note = v[kNsn] == kNoteText;
    if (note)
      for (Column c : {kItem, kUi, kQty, kPart, kRemark})
        if (!v[c].empty()) {
          fault(row.line, position_[c] + 1, headingName_[c],
                "a NOTE line has only its text, in " + headingName_[kNomenclature]);
          good = false;
        }
    for (int c = kTitle; c <= kKitNsn; ++c) good &= agree(row, static_cast<Column>(c), v[c]);
    if (!good) return;

    // Without REC# a row takes the next record. With three items held, number is 4: REC# 3 is
    // refused, while REC# 7 leaves 4 to 6 blank and becomes the seventh.
    int number = static_cast<int>(items_.size()) + 1;
    if (!v[kRecNo].empty()) {
      const int given = std::stoi(v[kRecNo]);
      if (given < number) {
        fault(row.line, position_[kRecNo] + 1, headingName_[kRecNo],
              "record " + v[kRecNo] + " again or out of order: the rows before reach record " +
                  std::to_string(number - 1));
        return;
      }
      number = given;
    }
    // Tested before the resize, so a large REC# cannot allocate a long run of blank records.
    if (number > kMaxItems) {
      fault(row.line, 0, "", "more than " + std::to_string(kMaxItems) + " items");
      return;
    }
    items_.resize(static_cast<std::size_t>(number - 1), Record{});
    Record record{};
    if (note) {
      slfile::setField(record, ItemField::nsn, slfile::kNoteMarker);
      slfile::setField(record, ItemField::unitOfIssue, "");
      slfile::setField(record, ItemField::quantity, "");
      slfile::setField(record, ItemField::nomenclature, v[kNomenclature]);
    } else {
      for (int c = kItem; c <= kRemark; ++c)
        slfile::setField(record, kColumnInfo[c].field, v[c]);
    }
    items_.push_back(record);
  }

  // Any fault returns an empty records list. Otherwise the header records come first, so an SL
  // field's entry is its index in the list.
  ImportedSl result() {
    ImportedSl out;
    out.faults = std::move(faults_);
    if (!out.faults.empty()) return out;
    out.records.assign(slfile::kHeaderRecords, Record{});
    for (int c = kTitle; c <= kKitNsn; ++c)
      if (!slValue_[c].empty())
        slfile::setField(out.records[static_cast<std::size_t>(kColumnInfo[c].entry)],
                         kColumnInfo[c].field, slValue_[c]);
    out.records.insert(out.records.end(), items_.begin(), items_.end());
    return out;
  }

  bool faulty() const { return !faults_.empty(); }

  void fault(int line, int column, const std::string& name, const std::string& message) {
    faults_.push_back({line, column, name, message});
  }

 private:
  // The value of a column, trimmed and in code page 437; false (at fault) when it does
  // not fit its field.
  bool take(const Row& row, Column c, std::string& value) {
    const int column = position_[c] + 1;
    const std::string& name = headingName_[c];
    std::string text = trimBlanks(row.values[static_cast<std::size_t>(position_[c])]);
    // A quoted CSV value can hold a break, and a lone CR is kept as text by the splitters; neither
    // may reach a record.
    if (text.find_first_of("\r\n") != std::string::npos) {
      fault(row.line, column, name, "a line break inside a value");
      return false;
    }
    // Converted before the width test, which counts code page 437 bytes: é is two bytes in UTF-8
    // and one there.
    if (utf8_) {
      std::size_t badAt = 0;
      std::string bytes;
      if (!Utf8ToCp437(text, bytes, badAt)) {
        fault(row.line, column, name,
              "\"" + text + "\" is not UTF-8 or holds a character code page 437 lacks");
        return false;
      }
      text = std::move(bytes);
    }
    // Also before the width test, since the dashed form has 16 characters and the digits 13.
    if (c == kNsn || c == kKitNsn) text = withoutNsnDashes(text);
    if (c == kRecNo) {
      if (!text.empty() && (!isDigits(text) || std::stoi(text) < 1)) {
        fault(row.line, column, name, quotedForMessage(text) + " is no record number");
        return false;
      }
    } else if (static_cast<int>(text.size()) > kColumnInfo[c].field.width) {
      fault(row.line, column, name,
            quotedForMessage(text) + " is wider than its field (" +
                std::to_string(kColumnInfo[c].field.width) + " characters)");
      return false;
    }
    value = std::move(text);
    return true;
  }

  // An SL field: every row that gives it gives the same value.
  bool agree(const Row& row, Column c, const std::string& value) {
    // An empty value makes no claim, so a title given on one row serves for the whole file.
    if (value.empty()) return true;
    if (slValue_[c].empty()) {
      slValue_[c] = value;
      slLine_[c] = row.line;
      return true;
    }
    if (slValue_[c] == value) return true;
    fault(row.line, position_[c] + 1, headingName_[c],
          quotedForMessage(value) + " differs from " + quotedForMessage(slValue_[c]) +
              " on line " + std::to_string(slLine_[c]));
    return false;
  }

  bool utf8_;
  int headingLine_ = 0;
  std::size_t columns_ = 0;
  // -1 means the heading lacks the column; 0 could not serve, being the first position.
  std::array<int, kColumnCount> position_ = [] {
    std::array<int, kColumnCount> a;
    a.fill(-1);
    return a;
  }();
  std::array<std::string, kColumnCount> headingName_;
  std::array<std::string, kColumnCount> slValue_;
  std::array<int, kColumnCount> slLine_{};
  std::vector<Record> items_;
  std::vector<ImportFault> faults_;
};

bool hasHighByte(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

// The line must end right after the heading, so a first row that adds a column goes to the CSV
// splitter.
bool startsWithExportHeading(std::string_view text) {
  const std::string_view heading = exporting::kHeadingLine;
  if (text.substr(0, heading.size()) != heading) return false;
  const std::string_view rest = text.substr(heading.size());
  return rest.empty() || rest[0] == '\n' || rest.substr(0, 2) == "\r\n";
}

}  // namespace

ImportedSl ImportTable(std::string_view bytes) {
  const std::string_view bom = "\xEF\xBB\xBF";
  const bool hasBom = bytes.substr(0, bom.size()) == bom;
  // Left in place, the mark would spoil the heading comparison and the first column's name.
  if (hasBom) bytes.remove_prefix(bom.size());
  // Text without high bytes needs no conversion. After a BOM malformed UTF-8 is still treated as
  // UTF-8, so take reports it instead of reading it as code page 437.
  const bool utf8 = hasBom || (hasHighByte(bytes) && IsUtf8(bytes));

  std::vector<Row> rows;
  std::vector<ImportFault> splitFaults;
  if (startsWithExportHeading(bytes))
    splitExportFormat(bytes, rows);
  else
    splitCsv(bytes, rows, splitFaults);

  Importer importer(utf8);
  for (const ImportFault& f : splitFaults)
    importer.fault(f.line, f.column, f.columnName, f.message);
  if (rows.empty()) {
    importer.fault(1, 0, "", "no heading row naming the columns");
    return importer.result();
  }
  importer.heading(rows.front());
  // Items cannot be read without a complete set of columns; faults found while splitting stop the
  // work here too.
  if (importer.faulty()) return importer.result();
  for (std::size_t r = 1; r < rows.size(); ++r) importer.item(rows[r]);
  return importer.result();
}

}  // namespace torvik::cli
