// The SL files of the printing tests: the header every fixture printout shows and the
// items of the fixtures.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/sl_builder.h"

namespace torvik::testing {

// Item k of the fixtures: "k", "5120000000kkk", "Item k", EA, 1, "Pk", "Rk".
inline SlItem plainItem(int k) {
  char nsn[16];
  std::snprintf(nsn, sizeof nsn, "5120000000%03d", k);
  return {std::to_string(k), nsn, "Item " + std::to_string(k), "EA", "1",
          "P" + std::to_string(k), "R" + std::to_string(k)};
}
inline std::vector<SlItem> plainItems(int n) {
  std::vector<SlItem> items;
  for (int k = 1; k <= n; ++k) items.push_back(plainItem(k));
  return items;
}

// The header every fixture printout shows.
inline const SlHeader kBenchKitHeader{.title = "Bench Kit", .slNumber = "SL 4910-A",
                                      .date = "0124", .tam = "T123", .id = "ID9",
                                      .kitNsn = "4910001234567"};

inline std::string slBytes(const std::vector<SlItem>& items) {
  return slBytes(kBenchKitHeader, items);
}

// The 18 items of inventory_18.txt: every shading rule and two NOTE lines.
inline std::vector<SlItem> shadingItems() {
  std::vector<SlItem> items = plainItems(18);
  items[2].quantity = "NR";     // shaded
  items[4].number = "    ";     // four blanks: shaded
  items[6].quantity = "nr";     // lower case: open cells
  items[8] = {std::nullopt, ">>> NOTE >>> ", "Check the case first", "", "", "", ""};
  items[10] = {"    ", ">>> NOTE >>> ", "Spares below", "", "", "", ""};
  items[12].number = std::nullopt;  // NULs are not blanks: open cells
  return items;
}

}  // namespace torvik::testing
