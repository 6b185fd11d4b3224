// The text of an import turned into SL records: the two formats, the NOTE lines, REC#,
// the code pages, and every fault with its line and column.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "cli/import_table.h"
#include "slfile/item_table.h"

namespace torvik::cli {
namespace {

using slfile::Record;
namespace ItemField = slfile::ItemField;
namespace Header = slfile::Header;

std::string field(const Record& r, slfile::Field f) { return slfile::getField(r, f); }
// Fills the text with blanks up to the field's width, so "T1" at width 6 becomes "T1" and four
// blanks. The text must not be longer than the width, because the subtraction is unsigned and
// would wrap to a huge count.
std::string padded(const std::string& text, int width) {
  return text + std::string(static_cast<std::size_t>(width) - text.size(), ' ');
}
// A header field names the record it lives in as well as its place there, so SL fields are read
// from the records ahead of the items. A faulty import has no records to index, which is why the
// tests assert that there are no faults before they call this.
std::string headerField(const ImportedSl& sl, const slfile::HeaderField& f) {
  return field(sl.records[static_cast<std::size_t>(f.entry)], f.field);
}

std::string faultsOf(const ImportedSl& sl) {
  std::string out;
  for (const ImportFault& f : sl.faults)
    out += std::to_string(f.line) + ":" + std::to_string(f.column) + " " + f.columnName + " " +
           f.message + "\n";
  return out;
}

TEST(ImportCsv, ColumnsInAnyOrderAndCaseWithQuotesCommasAndABom) {
  const ImportedSl sl = ImportTable(
      "\xEF\xBB\xBF"
      "Qty,nomenclature,Part Number,item,NSN,ui,REMARK,sl title,TAM#\n"
      "2,\"Wrench, Open End\",\"12\"\" LONG\",1,5120-00-123-4567,EA,\"a,b\",\"Kit, Tool\",T1\n"
      "\n"
      "NR,Pliers,,2,5120001234568,PR,,,\n"
      ",,,,,,,,\n");
  ASSERT_TRUE(sl.faults.empty()) << faultsOf(sl);
  // Four header records come before the items, so the two rows with values make six. Neither the
  // empty line nor the line of nothing but commas adds a record.
  ASSERT_EQ(sl.records.size(), 6u);
  const Record& first = sl.records[4];
  EXPECT_EQ(field(first, ItemField::itemNumber), "1   ");
  // The hyphens of 5120-00-123-4567 are dropped, which leaves the 13 digits that the field holds.
  EXPECT_EQ(field(first, ItemField::nsn), "5120001234567");
  EXPECT_EQ(field(first, ItemField::nomenclature), padded("Wrench, Open End", 25));
  EXPECT_EQ(field(first, ItemField::unitOfIssue), "EA");
  EXPECT_EQ(field(first, ItemField::quantity), "2  ");
  // Inside a quoted value a doubled quote stands for one, so the value is 12" LONG: 8 characters,
  // padded to 13.
  EXPECT_EQ(field(first, ItemField::partNumber), padded("12\" LONG", 13));
  EXPECT_EQ(field(first, ItemField::remark), padded("a,b", 6));
  EXPECT_EQ(field(sl.records[5], ItemField::quantity), "NR ");
  // The title stands in the first row alone. The second row leaves it blank, and that is no
  // conflict.
  EXPECT_EQ(headerField(sl, Header::title), padded("Kit, Tool", 25));
  EXPECT_EQ(headerField(sl, Header::tamNumber), padded("T1", 6));
  // SL fields no row gave are never written, as in a new file.
  EXPECT_EQ(headerField(sl, Header::slNumber), std::string(25, '\0'));
}

// What makes a row a NOTE or COMMENT line is the marker in its NSN column, and its text comes from
// NOMENCLATURE. Neither row has an item number.
TEST(ImportCsv, NoteAndCommentLinesAreTheEditorsOwn) {
  const ImportedSl sl = ImportTable(
      "ITEM,NSN,NOMENCLATURE,UI,QTY\n"
      ",>>> NOTE >>>,Keep Dry,,\n"
      ",COMMENT,Checked 1998,,\n");
  ASSERT_TRUE(sl.faults.empty()) << faultsOf(sl);
  ASSERT_EQ(sl.records.size(), 6u);
  EXPECT_TRUE(slfile::isNoteLine(sl.records[4]));
  EXPECT_EQ(field(sl.records[4], ItemField::nomenclature), padded("Keep Dry", 25));
  // The empty UI and QTY of a NOTE line are written as blanks, unlike the SL fields no row gave,
  // which stay NUL.
  EXPECT_EQ(field(sl.records[4], ItemField::unitOfIssue), "  ");
  EXPECT_EQ(field(sl.records[4], ItemField::quantity), "   ");
  EXPECT_TRUE(slfile::isCommentLine(sl.records[5]));
}

TEST(ImportExportFormat, TakesEveryValueAsItStandsAndPlacesRowsByRecNo) {
  // Quotes are no quoting in the export's own format; REC# 2 and 4 are left blank.
  const ImportedSl sl = ImportTable(
      "ITEM#,ITEM NSN,ITEM NOMENCLATURE,UOI,QTY,PART #,REMARK,REC#,SL TITLE,SL NUMBER,SL DATE,"
      "TAM#,ID#,KIT NSN\r\n"
      "1,5120001234567,\"O\" Ring; Large,EA,2,P-1,,1,Kit; A,SC 1,9801,T1,I1,4910001234567\r\n"
      "3,5120001234569,Pliers \xAB In,PR,1,,,3,Kit; A,SC 1,9801,T1,I1,4910001234567\r\n"
      "5,5120001234570,File,EA,1,,,5,Kit; A,SC 1,9801,T1,I1,4910001234567\r\n");
  ASSERT_TRUE(sl.faults.empty()) << faultsOf(sl);
  // The highest REC#, not the number of rows, sets the size: four header records and REC# 5 make
  // nine. The row with REC# n lands at index n + 3, so REC# 3 is at index 6.
  ASSERT_EQ(sl.records.size(), 9u);
  EXPECT_EQ(field(sl.records[4], ItemField::nomenclature), padded("\"O\" Ring; Large", 25));
  // A skipped REC# leaves a record equal to a fresh one, so the rows after it keep their places.
  EXPECT_EQ(sl.records[5], Record{});
  EXPECT_EQ(field(sl.records[6], ItemField::nomenclature), padded("Pliers \xAB In", 25));
  EXPECT_EQ(sl.records[7], Record{});
  EXPECT_EQ(field(sl.records[8], ItemField::itemNumber), "5   ");
  EXPECT_EQ(headerField(sl, Header::title), padded("Kit; A", 25));
  EXPECT_EQ(headerField(sl, Header::date), "9801  ");
  EXPECT_EQ(headerField(sl, Header::idNumber), padded("I1", 6));
  EXPECT_EQ(headerField(sl, Header::kitNsn), "4910001234567");
}

TEST(ImportCodePages, Utf8BecomesCodePage437AndOtherBytesAreTakenAsTheyAre) {
  const std::string heading = "ITEM,NSN,NOMENCLATURE\n";
  // ½ is 0xAB in code page 437.
  const ImportedSl utf8 = ImportTable(heading + "1,5120001234567,Shim \xC2\xBD In\n");
  ASSERT_TRUE(utf8.faults.empty()) << faultsOf(utf8);
  EXPECT_EQ(field(utf8.records[4], ItemField::nomenclature), padded("Shim \xAB In", 25));

  // A lone AB byte is not valid UTF-8, so this text cannot be taken for UTF-8 and its bytes go
  // into the record unchanged.
  const ImportedSl cp437 = ImportTable(heading + "1,5120001234567,Shim \xAB In\n");
  ASSERT_TRUE(cp437.faults.empty()) << faultsOf(cp437);
  EXPECT_EQ(field(cp437.records[4], ItemField::nomenclature), padded("Shim \xAB In", 25));
}

TEST(ImportCsv, AHeadingAloneIsAnSlWithoutItems) {
  const ImportedSl sl = ImportTable("ITEM,NSN,NOMENCLATURE\r\n");
  ASSERT_TRUE(sl.faults.empty()) << faultsOf(sl);
  // The header records are there even without items, and nothing has been written to them.
  EXPECT_EQ(sl.records, std::vector<Record>(4, Record{}));
}

// One faulty text and the first fault expected from it. Lines and columns count from 1; column 0
// marks a fault of the row or file as a whole, such as a missing column. The last member is a part
// of the message, not the whole of it.
struct FaultCase {
  const char* name;
  std::string text;
  int line;
  int column;
  std::string columnName;
  std::string says;
};

// GoogleTest finds this overload by argument type and shows the case's name instead of dumping the
// struct's bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class ImportFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ImportFaults, NameTheLineAndColumnAndGiveNoRecords) {
  const FaultCase& c = GetParam();
  const ImportedSl sl = ImportTable(c.text);
  ASSERT_FALSE(sl.faults.empty());
  // One fault is enough to withhold the records, so a caller never gets a partly filled SL.
  EXPECT_TRUE(sl.records.empty());
  // Just the first fault is compared, so a text may lead to more of them without failing its case.
  const ImportFault& f = sl.faults.front();
  EXPECT_EQ(f.line, c.line) << faultsOf(sl);
  EXPECT_EQ(f.column, c.column) << faultsOf(sl);
  EXPECT_EQ(f.columnName, c.columnName) << faultsOf(sl);
  EXPECT_NE(f.message.find(c.says), std::string::npos) << faultsOf(sl);
}

const char kHead[] = "ITEM,NSN,NOMENCLATURE,QTY\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportFaults,
    ::testing::Values(
        FaultCase{"value_too_wide", std::string(kHead) + "1,5120001234567,Hammer,1000\n", 2, 4,
                  "QTY", "\"1000\" is wider than its field (3 characters)"},
        FaultCase{"nomenclature_too_wide",
                  std::string(kHead) + "1,5120001234567,Hammer; Ball Peen; 16 Ounce,1\n", 2, 3,
                  "NOMENCLATURE", "wider than its field (25 characters)"},
        FaultCase{"missing_column", "ITEM,nomenclature\n1,Hammer\n", 1, 0, "", "no NSN column"},
        FaultCase{"unknown_column", "ITEM,NSN,NOMENCLATURE,Price\n", 1, 4, "",
                  "unknown column \"Price\""},
        FaultCase{"second_column", "ITEM,NSN,NOMENCLATURE,Item NSN\n", 1, 4, "Item NSN",
                  "a second NSN column"},
        FaultCase{"nameless_column", "ITEM,NSN,NOMENCLATURE,\n", 1, 4, "",
                  "a column without a name"},
        FaultCase{"too_few_values", std::string(kHead) + "1,5120001234567,Hammer,1\n2,Pliers\n",
                  3, 0, "", "2 values; the heading on line 1 names 4 columns"},
        FaultCase{"quote_never_closed", std::string(kHead) + "1,\"5120001234567,Hammer,1\n", 2,
                  2, "", "a quote that is never closed"},
        FaultCase{"text_after_quote", std::string(kHead) + "1,5120001234567,\"Ham\"mer,1\n", 2,
                  3, "", "text after the closing quote"},
        FaultCase{"line_break_in_a_value",
                  std::string(kHead) + "1,5120001234567,\"Ham\r\nmer\",1\n", 2, 3,
                  "NOMENCLATURE", "a line break inside a value"},
        FaultCase{"record_number_not_a_number", "ITEM,NSN,NOMENCLATURE,REC#\n1,5,Saw,x1\n", 2, 4,
                  "REC#", "\"x1\" is no record number"},
        FaultCase{"record_numbers_out_of_order",
                  "ITEM,NSN,NOMENCLATURE,REC#\n1,5,Saw,5\n2,6,Axe,3\n", 3, 4, "REC#",
                  "record 3 again or out of order: the rows before reach record 5"},
        FaultCase{"too_many_items", "ITEM,NSN,NOMENCLATURE,REC#\n1,5,Saw,32764\n", 2, 0, "",
                  "more than 32763 items"},
        FaultCase{"note_line_with_a_quantity",
                  std::string(kHead) + ",>>> NOTE >>>,Keep Dry,2\n", 2, 4, "QTY",
                  "a NOTE line has only its text, in NOMENCLATURE"},
        FaultCase{"sl_field_differs",
                  "ITEM,NSN,NOMENCLATURE,SL TITLE\n1,5,Saw,Kit A\n2,6,Axe,\n3,7,Adze,Kit B\n", 4,
                  4, "SL TITLE", "\"Kit B\" differs from \"Kit A\" on line 2"},
        FaultCase{"character_not_in_code_page_437",
                  std::string(kHead) + "1,5120001234567,Euro \xE2\x82\xAC,1\n", 2, 3,
                  "NOMENCLATURE", "code page 437 lacks"},
        FaultCase{"empty_file", "", 1, 0, "", "no heading row"},
        FaultCase{"export_line_with_a_comma_too_many",
                  "ITEM#,ITEM NSN,ITEM NOMENCLATURE,UOI,QTY,PART #,REMARK,REC#,SL TITLE,"
                  "SL NUMBER,SL DATE,TAM#,ID#,KIT NSN\n"
                  "1,5120001234567,\"Big, Hammer\",EA,1,,,1,,,,,,\n",
                  2, 0, "", "15 values"}));

TEST(ImportFaults, EveryFaultIsReportedAtTheLineItIsOn) {
  // The second row's value runs over two lines, so the third row is on line 4.
  const ImportedSl sl = ImportTable(std::string(kHead) +
                                    "1,5120001234567,Hammer,1000\n"
                                    "2,5120001234568,\"Saw\nBlade\",1\n"
                                    "33333,5120001234569,Axe,1\n");
  // A fault does not end the reading: each of the three rows adds its own, for the quantity 1000,
  // the line break and the item number 33333.
  ASSERT_EQ(sl.faults.size(), 3u) << faultsOf(sl);
  EXPECT_EQ(sl.faults[0].line, 2);
  EXPECT_EQ(sl.faults[1].line, 3);
  EXPECT_EQ(sl.faults[2].line, 5);
  // 33333 has five characters and the item number field holds four.
  EXPECT_EQ(sl.faults[2].column, 1);
}

}  // namespace
}  // namespace torvik::cli
