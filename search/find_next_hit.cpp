#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>

#include "search/search.h"

namespace torvik::search {
namespace {

using slfile::kRecordSize;

// Records are folded and searched a block at a time: one pass over the bytes, and a call
// that stops at an early hit has folded little beyond it.
constexpr int kBlockRecords = 64;

static_assert(sizeof(slfile::Record) == kRecordSize, "table entries lie end to end");

// ASCII letters only: CP437 bytes above 127 have no case here.
inline std::uint8_t fold(std::uint8_t b) {
  return static_cast<unsigned>(b - 'A') < 26u ? static_cast<std::uint8_t>(b | 0x20) : b;
}

}  // namespace

int findNextHit(std::string_view text, std::span<const slfile::Record> table, int start,
                int last) {
  const std::size_t length = text.size();
  if (length == 0 || length > static_cast<std::size_t>(kRecordSize) || table.empty())
    return kNoHit;
  const int first = std::max(start, slfile::kFirstItemIndex);
  last = std::min(last, static_cast<int>(table.size()) - 1);

  std::array<std::uint8_t, kRecordSize> pattern;
  for (std::size_t i = 0; i < length; ++i) pattern[i] = fold(static_cast<std::uint8_t>(text[i]));
  const std::boyer_moore_horspool_searcher searcher(pattern.begin(), pattern.begin() + length);

  std::array<std::uint8_t, kBlockRecords * kRecordSize> block;
  for (int index = first; index <= last; index += kBlockRecords) {
    const int records = std::min(kBlockRecords, last - index + 1);
    const std::size_t bytes = static_cast<std::size_t>(records) * kRecordSize;
    const std::uint8_t* source = table[static_cast<std::size_t>(index)].data();
    for (std::size_t i = 0; i < bytes; ++i) block[i] = fold(source[i]);

    const auto end = block.begin() + static_cast<std::ptrdiff_t>(bytes);
    auto from = block.begin();
    while (from != end) {
      const auto found = std::search(from, end, searcher);
      if (found == end) break;
      const auto at = static_cast<std::size_t>(found - block.begin());
      const std::size_t record = at / kRecordSize;
      // A match that runs into the next record is no hit, and neither is any later one
      // starting in the same record.
      if (at % kRecordSize + length <= static_cast<std::size_t>(kRecordSize))
        return index + static_cast<int>(record);
      from = block.begin() + static_cast<std::ptrdiff_t>((record + 1) * kRecordSize);
    }
  }
  return kNoHit;
}

}  // namespace torvik::search
