// Search > Match: a text looked for in the chosen SL files, each hit shown in turn, with
// the item editor one key away.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "slfile/item_table.h"

namespace torvik::search {

constexpr int kNoHit = -1;
constexpr int kSearchTextWidth = 21;

// The matching rule. Pure: no console, no files, no shared state.
// Each record from table index `start` to `last` (both inclusive, brought within the
// table) is one text of 128 bytes, its fields side by side, so a hit may span two fields.
// A–Z and a–z match either case; every other byte must be equal. Records 0-3 are header
// records: a hit there is passed over. Returns the index of the first hit, or kNoHit;
// an empty text finds nothing.
int findNextHit(std::string_view text, std::span<const slfile::Record> table, int start,
                int last);
// Every hit from start to last, in order: the indexes findNextHit gives from each hit on.
std::vector<int> findAllHits(std::string_view text, std::span<const slfile::Record> table,
                             int start, int last);

// The search text: kept for the whole run of the program, offered again by every search.
extern std::string searchText;

// The search over the chosen files (names in the data path, in list order), with its
// screens, the item editor on a hit, "Search Again", until the user goes back to the menu.
void searchFiles(const std::vector<std::string>& files);

}  // namespace torvik::search
