// The exported text, byte for byte, from small SL fixtures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "export/convert.h"
#include "tests/export/export_fixture.h"

namespace torvik::exporting {
namespace {

using namespace fixture;
using std::nullopt;

// Commas in both the nomenclature and the remark exercise the replacement in two fields of one
// line.
const Record kWrench = item({"1", "5120001234567", "Wrench, Open End", "EA", "2", "GGG-W-636",
                             "SET,2"});
const Record kPliers = item({"2", "5120009876543", "Pliers Slip Joint", "EA", "1", "W-P-1", ""});

struct Case {
  const char* name;
  std::vector<Record> records;
  std::string expected;
};

TEST(DelimitedText, GoldenBytes) {
  Record fullWidth = item({"1234", "5120001234567", "ABCDEFGHIJKLMNOPQRSTUVWXY", "EA", "999",
                           "PART123456789", "REMARK"});
  // The part number ends at byte 59 and the remark starts at 63. If the export read past a field's
  // end, a "Z" would appear in the expected line.
  raw(fullWidth, 60, "ZZZ");                    // the reserved bytes between part and remark
  raw(fullWidth, 69, std::string(59, 'Z'));     // and after the remark
  std::vector<Record> fullHeader =
      sl({"TITLE678901234567890123TT", "NUMBER7890123456789012345", "DATE56", "TAM456",
          "ID3456", "KITNSN7890123"},
         {fullWidth});
  // Bytes 0 to 16 and 42 to 69 are filled, leaving the 25 bytes from 17 to 41 untouched, which is
  // the full width of the title.
  raw(fullHeader[1], 0, std::string(17, 'Z'));  // bytes around the header fields
  raw(fullHeader[1], 42, std::string(28, 'Z'));
  raw(fullHeader[2], 0, "ZZZZ");

  Record padded = item({" 12 ", nullopt, nullopt, nullopt, nullopt, nullopt, nullopt});
  // The length of 15 is needed because the text starts with a NUL, at which a plain literal would
  // end. Offset 17 is where the nomenclature starts, after 4 bytes of item number and 13 of NSN.
  raw(padded, 17, std::string("\0 Wrench  Box \0", 15));
  raw(padded, 63, "\tX");

  // Two cases need tracing. For REC#, a NOTE, two unnumbered items and another NOTE take 1 to 4,
  // so the Hammer gets 5 although it is the first line exported. For the item numbers, "!" sorts
  // above a blank and is exported, while a TAB sorts below it and drops the record; "A1" still
  // gets REC# 3, because the dropped record was counted.
  const Case cases[] = {
      {"an SL without items gives the heading alone", sl(kHeader, {}), kHeading},
      {"NOTE lines and unnumbered items give the heading alone",
       sl(kHeader, {noteLine("Check the lid"), item({"    ", "5120001112223", "Hammer"}),
                    item({nullopt, "5120004445556", "Chisel"})}),
       kHeading},
      {"a NOTE line is skipped even with a number",
       sl(kHeader, {item({"5", ">>> NOTE >>> ", "Spare parts"})}), kHeading},
      {"commas of the nomenclature, the remark and the title become semicolons",
       sl(kHeader, {kWrench, kPliers}),
       kHeading + "1,5120001234567,Wrench; Open End,EA,2,GGG-W-636,SET;2,1" + kHeaderPart +
           "2,5120009876543,Pliers Slip Joint,EA,1,W-P-1,,2" + kHeaderPart},
      {"a comma in any field becomes a semicolon",
       sl({"A,B", "SC,1", "03,97", "W,3", "A,1", "51,80"},
          {item({"1,2", "51,20", "X", ",E", "1,", "P,1", ",R,"})}),
       kHeading + "1;2,51;20,X,;E,1;,P;1,;R;,1,A;B,SC;1,03;97,W;3,A;1,51;80\r\n"},
      {"fields never written are empty: no NUL in the text",
       sl({}, {item({"1", nullopt, nullopt, nullopt, nullopt, nullopt, nullopt})}),
       kHeading + "1,,,,,,,1,,,,,,\r\n"},
      {"blanks and NULs are trimmed at both ends, kept inside; a TAB is text",
       sl(kHeader, {padded}), kHeading + "12,,Wrench  Box,,,,\tX,1" + kHeaderPart},
      {"REC# counts every item record, the skipped ones too",
       sl(kHeader, {noteLine("First"), item({"    ", "1"}), item({nullopt, "2"}),
                    noteLine("Second"), item({"7", "5120001112223", "Hammer"})}),
       kHeading + "7,5120001112223,Hammer,,,,,5" + kHeaderPart},
      {"item numbers compare with four blanks byte by byte",
       sl(kHeader, {item({"!", "A"}), item({"\t9", "B"}), item({"A1", "C"})}),
       kHeading + "!,A,,,,,,1" + kHeaderPart + "A1,C,,,,,,3" + kHeaderPart},
      {"code page 437 bytes go out as they are",
       sl(kHeader, {item({"1", nullopt, "Schl\x81ssel \x8E", "EA"})}),
       kHeading + "1,,Schl\x81ssel \x8E,EA,,,,1" + kHeaderPart},
      {"every field at its full width", fullHeader,
       kHeading +
           "1234,5120001234567,ABCDEFGHIJKLMNOPQRSTUVWXY,EA,999,PART123456789,REMARK,1,"
           "TITLE678901234567890123TT,NUMBER7890123456789012345,DATE56,TAM456,ID3456,"
           "KITNSN7890123\r\n"},
      {"a table without its header records", {Record{}, Record{}}, kHeading},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(delimitedText(c.records), c.expected) << c.name;
  }
}

// Every line ends with CR LF, and the fourteen fields of a line are always there.
TEST(DelimitedText, LinesAndFields) {
  // The NOTE gives no line, so four are expected: the heading, the wrench, the pliers and item 3.
  const std::string text =
      delimitedText(sl(kHeader, {kWrench, noteLine("x"), kPliers, item({"3"})}));
  std::size_t lines = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    // This must stop the test: with npos, adding 2 below would wrap round to 1 and the loop would
    // scan the text again without end.
    ASSERT_NE(end, std::string::npos) << "an unended line at " << at;
    const std::string line = text.substr(at, end - at);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // Thirteen commas separate fourteen fields. The wrench's own commas would raise the count if
    // they were not replaced.
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), 13) << line;
    // Steps over the CR LF, so a text that ends properly leaves the position exactly at its size.
    at = end + 2;
    ++lines;
  }
  EXPECT_EQ(lines, 4u);
}

}  // namespace
}  // namespace torvik::exporting
