// The pure SL parser and encoder: bytes in, table or refusal out, and back.
#include <gtest/gtest.h>

#include <string>

#include "slfile/item_table.h"
#include "tests/support/sl_builder.h"

namespace torvik::slfile {
namespace {

using testing::wordBytes;

// n records, each filled with its own number, the view words set.
std::string records(int n, int top = 4, int row = 3) {
  std::string bytes;
  for (int k = 0; k < n; ++k) bytes += std::string(kRecordSize, static_cast<char>('A' + k % 26));
  // The second view word ends at byte 342, so fewer than three records could not hold it and
  // replace would throw. All other header words keep the fill letter and are therefore not zero.
  if (n >= 3) {
    bytes.replace(kRecordSize + 84, 2, wordBytes(top));
    bytes.replace(2 * kRecordSize + 84, 2, wordBytes(row));
  }
  return bytes;
}

TEST(SlParser, SizesThatAreNoSlFileAreRefused) {
  struct Case {
    const char* name;
    std::size_t size;
    SlRefusal refusal;
    int n;
  };
  // The tail case is 32767 * 128 + 127 = 4194303 bytes, one byte below the refused size. An
  // incomplete record is dropped before the limit is applied.
  const Case cases[] = {
      {"empty", 0, SlRefusal::TooShort, 0},
      {"one byte short of four records", 4 * 128 - 1, SlRefusal::TooShort, 0},
      {"four records", 4 * 128, SlRefusal::None, 4},
      {"an incomplete fifth record", 5 * 128 - 1, SlRefusal::None, 4},
      {"the largest record count", 32767 * 128, SlRefusal::None, 32767},
      {"with a tail past it", 32767 * 128 + 127, SlRefusal::None, 32767},
      {"one record more", 32768 * 128, SlRefusal::TooLong, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ParsedSl parsed;
    // A value that no case expects shows that the parser sets the count itself: a refusal has to
    // reset it to 0 and leave an empty table.
    parsed.recordCount = 99;
    const std::string bytes(c.size, '\x01');
    EXPECT_EQ(parseSlFile(bytes, parsed), c.refusal);
    EXPECT_EQ(parsed.recordCount, c.n);
    EXPECT_EQ(parsed.table.size(), c.n == 0 ? 0u : static_cast<std::size_t>(c.n) + 1);
  }
}

TEST(SlParser, TheTableIsTheRecordsAndABlankSlot) {
  std::string bytes = records(6);
  bytes.replace(80, 2, wordBytes(1));
  ParsedSl parsed;
  ASSERT_EQ(parseSlFile(bytes + "tail", parsed), SlRefusal::None);
  ASSERT_EQ(parsed.recordCount, 6);
  ASSERT_EQ(parsed.table.size(), 7u);
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(std::string(parsed.table[k].begin(), parsed.table[k].end()), bytes.substr(k * 128, 128));
  EXPECT_EQ(parsed.table[6], Record{});
  EXPECT_EQ(parsed.autoNumbered, 1);
  // The loop above matched the table with the original bytes, so parsing keeps the reserved word
  // as it was found; it becomes 0 only in the encoded output.
  EXPECT_EQ(encodeSlFile(parsed.table, 6, 1, 4, 3), bytes.replace(84, 2, wordBytes(0)))
      << "encoding gives the bytes back, the reserved word written as 0";
}

TEST(SlParser, TheViewPositionIsBroughtWithinBounds) {
  struct Case {
    int n, top, row, wantTop, wantRow;
  };
  // With 10 records and top 4 the new-item slot falls on row 9, which is allowed; row 10 lies past
  // it and goes to 8, the last item. The largest top for 40 records is 40 - 13 = 27. The final
  // case uses both extremes of a signed 16-bit word.
  const Case cases[] = {
      {10, 0, 0, 4, 3},         {10, 4, 3, 4, 3},     {10, 4, 9, 4, 9},
      {10, 4, 10, 4, 8},        {10, 9, 3, 4, 3},     {40, 27, 15, 27, 15},
      {40, 30, 3, 27, 3},       {40, -5, 200, 4, 15}, {4, 4, 15, 4, 3},
      {40, 32767, -32768, 27, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("n " + std::to_string(c.n) + " top " + std::to_string(c.top) + " row " +
                 std::to_string(c.row));
    ParsedSl parsed;
    ASSERT_EQ(parseSlFile(records(c.n, c.top, c.row), parsed), SlRefusal::None);
    EXPECT_EQ(parsed.viewTop, c.wantTop);
    EXPECT_EQ(parsed.viewRow, c.wantRow);
  }
}

TEST(SlParser, EncodingPutsTheHeaderWordsIntoTheBytesOnly) {
  ParsedSl parsed;
  ASSERT_EQ(parseSlFile(records(5), parsed), SlRefusal::None);
  const auto table = parsed.table;
  // The encoder does not bring values into bounds: a top of 300 is written as given although there
  // are only 5 records. Checking the position is left to the parser and the caller.
  const std::string out = encodeSlFile(parsed.table, 5, -2, 300, 12);
  ASSERT_EQ(out.size(), 5u * 128);
  EXPECT_EQ(out.substr(80, 2), wordBytes(-2));
  EXPECT_EQ(out.substr(84, 2), wordBytes(0));
  EXPECT_EQ(out.substr(128 + 84, 2), wordBytes(300));
  EXPECT_EQ(out.substr(256 + 84, 2), wordBytes(12));
  EXPECT_EQ(parsed.table, table) << "the table is not touched";
  // Two records are fewer than the header has, so the third record's view word must be skipped. A
  // count of 99 is cut to the 6 table entries, the blank slot included, giving 768 bytes.
  EXPECT_EQ(encodeSlFile(parsed.table, 2, 1, 1, 1).size(), 2u * 128) << "fewer records";
  EXPECT_EQ(encodeSlFile(parsed.table, 99, 0, 4, 3).size(), 6u * 128) << "never past the table";
}

}  // namespace
}  // namespace torvik::slfile
