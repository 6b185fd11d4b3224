// The SL parser: any bytes give a table or a refusal, never anything else; a table is
// the records with a blank slot and a view position in bounds, and writing it back gives
// the same bytes apart from the header words the save sets.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "slfile/item_table.h"

namespace sl = torvik::slfile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string input = torvik::fuzz::escaped(std::string(bytes.substr(0, 1024)));
  sl::ParsedSl parsed;
  const sl::SlRefusal refusal = sl::parseSlFile(bytes, parsed);
  const std::size_t n = size / sl::kRecordSize;
  if (n < sl::kHeaderRecords) {
    TORVIK_FUZZ_CHECK(refusal == sl::SlRefusal::TooShort && parsed.table.empty(), input);
    return 0;
  }
  if (n > static_cast<std::size_t>(sl::kMaxRecords)) {
    TORVIK_FUZZ_CHECK(refusal == sl::SlRefusal::TooLong && parsed.table.empty(), input);
    return 0;
  }
  TORVIK_FUZZ_CHECK(refusal == sl::SlRefusal::None, input);
  TORVIK_FUZZ_CHECK(parsed.recordCount == static_cast<int>(n), input);
  TORVIK_FUZZ_CHECK(parsed.table.size() == n + 1, input);
  TORVIK_FUZZ_CHECK(parsed.table[n] == sl::Record{}, input);
  const int top = parsed.viewTop, row = parsed.viewRow, count = parsed.recordCount;
  TORVIK_FUZZ_CHECK(top >= sl::kFirstItemIndex && row >= 3 && row <= 15, input);
  TORVIK_FUZZ_CHECK(top <= std::max(count - 13, sl::kFirstItemIndex), input);
  TORVIK_FUZZ_CHECK(top + row - 3 <= count, input);  // an item, or the slot after the last
  TORVIK_FUZZ_CHECK(parsed.autoNumbered == static_cast<std::int16_t>(data[80] | (data[81] << 8)), input);

  const std::string written = sl::encodeSlFile(parsed.table, count, parsed.autoNumbered,
                                               parsed.viewTop, parsed.viewRow);
  std::string expected(bytes.substr(0, n * sl::kRecordSize));
  auto putWord = [&](std::size_t at, int value) {
    expected[at] = static_cast<char>(value & 0xFF);
    expected[at + 1] = static_cast<char>((value >> 8) & 0xFF);
  };
  putWord(84, 0);
  putWord(sl::kRecordSize + 84, top);
  putWord(2 * sl::kRecordSize + 84, row);
  TORVIK_FUZZ_CHECK(written == expected, input);

  // What was written reads back as the same table and the same position.
  sl::ParsedSl again;
  TORVIK_FUZZ_CHECK(sl::parseSlFile(written, again) == sl::SlRefusal::None, input);
  TORVIK_FUZZ_CHECK(again.viewTop == parsed.viewTop && again.viewRow == parsed.viewRow, input);
  TORVIK_FUZZ_CHECK(again.recordCount == count, input);
  for (int k = 3; k < count; ++k) TORVIK_FUZZ_CHECK(again.table[k] == parsed.table[k], input);
  return 0;
}
