#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "search/search.h"

namespace torvik::search {
namespace {

using slfile::kRecordSize;

// Records are folded and searched a block at a time: a call that stops at an early hit
// has folded little beyond it.
constexpr int kBlockRecords = 64;

// ASCII letters only: CP437 bytes above 127 have no case here.
inline char fold(std::uint8_t b) {
  return static_cast<char>(static_cast<unsigned>(b - 'A') < 26u ? b | 0x20 : b);
}

// The hits from start to last in order; with `all` false only the first. Each record is
// folded once.
void scan(std::string_view text, std::span<const slfile::Record> table, int start, int last,
          bool all, std::vector<int>& hits) {
  const std::size_t length = text.size();
  if (length == 0 || length > static_cast<std::size_t>(kRecordSize) || table.empty()) return;
  const int first = std::max(start, slfile::kFirstItemIndex);
  last = std::min(last, static_cast<int>(table.size()) - 1);

  std::array<char, kRecordSize> folded;
  for (std::size_t i = 0; i < length; ++i) folded[i] = fold(static_cast<std::uint8_t>(text[i]));
  const std::string_view pattern(folded.data(), length);

  std::array<char, kBlockRecords * kRecordSize> block;
  for (int index = first; index <= last; index += kBlockRecords) {
    const int records = std::min(kBlockRecords, last - index + 1);
    const std::size_t bytes = static_cast<std::size_t>(records) * kRecordSize;
    // Record by record: a fixed count the compiler can vectorise.
    for (int r = 0; r < records; ++r) {
      const slfile::Record& record = table[static_cast<std::size_t>(index + r)];
      char* out = block.data() + static_cast<std::size_t>(r) * kRecordSize;
      for (int i = 0; i < kRecordSize; ++i) out[i] = fold(record[i]);
    }

    const std::string_view haystack(block.data(), bytes);
    for (std::size_t from = 0;;) {
      const std::size_t at = haystack.find(pattern, from);
      if (at == std::string_view::npos) break;
      const std::size_t record = at / kRecordSize;
      // A match that runs into the next record is no hit; a record is a hit once.
      if (at % kRecordSize + length <= static_cast<std::size_t>(kRecordSize)) {
        hits.push_back(index + static_cast<int>(record));
        if (!all) return;
      }
      from = (record + 1) * kRecordSize;
    }
  }
}

}  // namespace

int findNextHit(std::string_view text, std::span<const slfile::Record> table, int start,
                int last) {
  std::vector<int> hits;
  scan(text, table, start, last, false, hits);
  return hits.empty() ? kNoHit : hits.front();
}

std::vector<int> findAllHits(std::string_view text, std::span<const slfile::Record> table,
                             int start, int last) {
  std::vector<int> hits;
  scan(text, table, start, last, true, hits);
  return hits;
}

}  // namespace torvik::search
