// The matching rule on a table of records: case folding, fields side by side, header
// records passed over, the bounds of the range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/search.h"
#include "slfile/item_table.h"

namespace torvik::search {
namespace {

using slfile::Record;

Record recordOf(int offset, const std::string& bytes) {
  Record r{};
  for (std::size_t i = 0; i < bytes.size() && offset + i < r.size(); ++i)
    r[offset + i] = static_cast<std::uint8_t>(bytes[i]);
  return r;
}

Record item(const std::string& number, const std::string& nsn, const std::string& name,
            const std::string& unit, const std::string& remark = "") {
  Record r{};
  slfile::setField(r, slfile::ItemField::itemNumber, number);
  slfile::setField(r, slfile::ItemField::nsn, nsn);
  slfile::setField(r, slfile::ItemField::nomenclature, name);
  slfile::setField(r, slfile::ItemField::unitOfIssue, unit);
  if (!remark.empty()) slfile::setField(r, slfile::ItemField::remark, remark);
  return r;
}

// Index 0-3 the header (a title that no item shares), 4.. the items, the last entry the
// new-item slot.
std::vector<Record> fixture() {
  std::vector<Record> t(4);
  slfile::setField(t[1], slfile::Header::title.field, "Hand Tools, Mechanic");
  slfile::setField(t[2], slfile::Header::slNumber.field, "SC 5180-90-CL-N26");
  t.push_back(item("1", "5120001234567", "Wrench, Open End", "EA", "SET"));    // 4
  t.push_back(item("2", "5120009876543", "Pliers \x8E" "Big", "PR"));          // 5: Ä
  t.push_back(item("", ">>> NOTE >>> ", "Keep the lid shut", ""));             // 6
  t.push_back(item("4", "5120001112223", "Hammer `Ball` [Peen]", "EA"));       // 7
  t.push_back(item("5", "6520001112223", "Probe", "ea"));                      // 8
  t.push_back(Record{});                                                       // 9: slot
  return t;
}

struct Case {
  const char* name;
  std::string text;
  int start;
  int expected;
};

TEST(FindNextHit, MatchingRule) {
  const std::vector<Record> table = fixture();
  const int last = static_cast<int>(table.size()) - 1;
  const Case cases[] = {
      {"as stored", "Wrench", 0, 4},
      {"capitals find small letters", "WRENCH", 0, 4},
      {"mixed case", "wReNcH", 0, 4},
      {"ea finds EA, Ea and ea", "ea", 0, 4},
      {"ea, the next after the first", "ea", 5, 7},
      {"ea in a unit of issue typed small", "ea", 8, 8},
      {"a hit spanning the NSN and the nomenclature", "4567wrench", 0, 4},
      {"a hit spanning the nomenclature's blanks and the unit of issue",
       "end" + std::string(9, ' ') + "EA", 0, 4},
      {"a byte above 0x7F as stored", "pliers \x8E", 0, 5},
      {"a byte above 0x7F is only equal to itself", "pliers \x84", 0, kNoHit},
      {"@ is not the capital of `", "@ball@", 0, kNoHit},
      {"` as stored", "`ball`", 0, 7},
      {"[ is not the capital of {", "{peen}", 0, kNoHit},
      {"[ as stored", "[peen]", 0, 7},
      {"a NOTE line is a record like the others", "lid shut", 0, 6},
      {"a text only in the header finds nothing", "mechanic", 0, kNoHit},
      {"a text in the header and no item", "5180", 0, kNoHit},
      {"the empty text finds nothing", "", 0, kNoHit},
      {"the start record itself is examined", "probe", 8, 8},
      {"nothing after the last hit", "probe", 9, kNoHit},
      {"a start past the table", "probe", 40, kNoHit},
      {"a negative start is the first item", "wrench", -5, 4},
      {"a text absent everywhere", "zz", 0, kNoHit},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(findNextHit(c.text, table, c.start, last), c.expected) << c.name;
  }
}

TEST(FindNextHit, HeaderHitsArePassedOverAndTheSearchGoesOn) {
  std::vector<Record> table = fixture();
  const int last = static_cast<int>(table.size()) - 1;
  EXPECT_EQ(findNextHit("sc 5180", table, 0, last), kNoHit);
  slfile::setField(table[8], slfile::ItemField::remark, "SC5180");
  slfile::setField(table[7], slfile::ItemField::partNumber, "SC 5180");
  EXPECT_EQ(findNextHit("sc 5180", table, 0, last), 7);
  EXPECT_EQ(findNextHit("sc 5180", table, 2, last), 7);
}

TEST(FindNextHit, TheNewItemSlotIsSearchedAndTheEndIndexBoundsTheRange) {
  std::vector<Record> table = fixture();
  slfile::setField(table[9], slfile::ItemField::nomenclature, "Wrench, Box");
  const int slot = 9;
  EXPECT_EQ(findNextHit("box", table, 0, slot), slot);
  // Items beyond the end index the search started with are not searched.
  table.push_back(item("6", "", "Socket Set", "EA"));
  EXPECT_EQ(findNextHit("socket", table, 0, slot), kNoHit);
  EXPECT_EQ(findNextHit("socket", table, 0, slot + 1), slot + 1);
  // An end index past the table is brought back to it.
  EXPECT_EQ(findNextHit("socket", table, 0, 1000), slot + 1);
  EXPECT_EQ(findNextHit("wrench", table, 5, 8), kNoHit);
}

// A text that starts at the end of one record and goes on in the next is no hit, also
// where the records are folded and searched in separate blocks.
TEST(FindNextHit, RecordsAreSeparateTexts) {
  for (int at : {4, 5, 66, 67, 68, 131, 132, 300}) {
    SCOPED_TRACE("record " + std::to_string(at));
    std::vector<Record> table(400);
    table[at] = recordOf(124, "WREN");
    table[at + 1] = recordOf(0, "CH");
    EXPECT_EQ(findNextHit("wrench", table, 0, 399), kNoHit);
    EXPECT_EQ(findNextHit("wren", table, 0, 399), at);
    EXPECT_EQ(findNextHit("ch", table, 0, 399), at + 1);
    // A false match at a record's end does not hide a real one later in the next.
    table[at + 1] = recordOf(0, "CH wrench");
    EXPECT_EQ(findNextHit("wrench", table, 0, 399), at + 1);
  }
}

TEST(FindNextHit, TextLengthUpToAWholeRecord) {
  std::vector<Record> table(6);
  std::string whole(128, 'x');
  whole[0] = 'A';
  whole[127] = 'Z';
  table[5] = recordOf(0, whole);
  std::string folded = whole;
  folded[0] = 'a';
  EXPECT_EQ(findNextHit(folded, table, 0, 5), 5);
  EXPECT_EQ(findNextHit(folded + "x", table, 0, 5), kNoHit);
  EXPECT_EQ(findNextHit(std::string(1, '\0'), table, 0, 5), 4);  // a NUL byte is a byte
}

// Every hit at once (the command line's search) is every hit one at a time (the screen's),
// across block edges and with several matches in a record or a block.
TEST(FindAllHits, AreTheHitsFindNextHitGivesOneAfterTheOther) {
  std::vector<Record> table = fixture();
  for (int k = 0; k < 300; ++k)
    table.push_back(item(std::to_string(k), "", k % 7 == 0 ? "Wrench, Wrench" : "Pliers", "EA"));
  table.push_back(Record{});
  const int last = static_cast<int>(table.size()) - 1;
  for (const std::string text : {"wrench", "ea", "pliers", "lid", "mechanic", "zz", ""}) {
    for (int start : {0, 5, 70, last}) {
      std::vector<int> oneByOne;
      for (int hit = findNextHit(text, table, start, last); hit != kNoHit;
           hit = findNextHit(text, table, hit + 1, last))
        oneByOne.push_back(hit);
      EXPECT_EQ(findAllHits(text, table, start, last), oneByOne) << text << " from " << start;
    }
  }
}

TEST(FindNextHit, TablesWithoutItems) {
  EXPECT_EQ(findNextHit("a", std::vector<Record>{}, 0, 10), kNoHit);
  std::vector<Record> headersOnly(4);
  slfile::setField(headersOnly[1], slfile::Header::title.field, "Abc");
  EXPECT_EQ(findNextHit("abc", headersOnly, 0, 3), kNoHit);
}

}  // namespace
}  // namespace torvik::search
