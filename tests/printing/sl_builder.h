// SL files for the printing tests, built record by record at their byte offsets (the
// test's own layout, not the system's): the header every fixture printout shows and the
// items of the fixtures.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace torvik::testing {

using SlRecord = std::array<std::uint8_t, 128>;

struct SlField {
  int offset, width;
};
// Item fields, and the header fields with the record (0-based) that holds each.
constexpr SlField kItemNumber{0, 4}, kNsn{4, 13}, kNomenclature{17, 25}, kUnit{42, 2},
    kQuantity{44, 3}, kPart{47, 13}, kRemark{63, 6};
constexpr int kTitleRecord = 1, kSlNumberRecord = 2, kIdRecord = 3;
constexpr SlField kTitle{17, 25}, kDate{70, 6}, kKitNsn{4, 13}, kSlNumber{17, 25}, kTam{70, 6},
    kId{70, 6};

// Writes text blank-padded into the field; bytes past a shorter text become blanks.
inline void put(SlRecord& r, SlField f, const std::string& text) {
  for (int i = 0; i < f.width; ++i)
    r[static_cast<std::size_t>(f.offset + i)] =
        i < static_cast<int>(text.size()) ? static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]) : ' ';
}

struct SlItem {
  std::string number, nsn, name, unit, quantity, part, remark;
  bool numberNeverWritten = false;  // the item-number field keeps its NUL bytes
};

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
inline std::vector<SlRecord> benchKitHeader() {
  std::vector<SlRecord> records(4, SlRecord{});
  put(records[kTitleRecord], kTitle, "Bench Kit");
  put(records[kTitleRecord], kDate, "0124");
  put(records[kSlNumberRecord], kKitNsn, "4910001234567");
  put(records[kSlNumberRecord], kSlNumber, "SL 4910-A");
  put(records[kSlNumberRecord], kTam, "T123");
  put(records[kIdRecord], kId, "ID9");
  return records;
}

inline SlRecord itemRecord(const SlItem& it) {
  SlRecord r{};
  if (!it.numberNeverWritten) put(r, kItemNumber, it.number);
  put(r, kNsn, it.nsn);
  put(r, kNomenclature, it.name);
  put(r, kUnit, it.unit);
  put(r, kQuantity, it.quantity);
  put(r, kPart, it.part);
  put(r, kRemark, it.remark);
  return r;
}

inline std::string slBytes(const std::vector<SlItem>& items) {
  std::string out;
  for (const SlRecord& r : benchKitHeader()) out.append(reinterpret_cast<const char*>(r.data()), r.size());
  for (const SlItem& it : items) {
    const SlRecord r = itemRecord(it);
    out.append(reinterpret_cast<const char*>(r.data()), r.size());
  }
  return out;
}

// The 18 items of inventory_18.txt: every shading rule and two NOTE lines.
inline std::vector<SlItem> shadingItems() {
  std::vector<SlItem> items = plainItems(18);
  items[2].quantity = "NR";     // shaded
  items[4].number = "    ";     // four blanks: shaded
  items[6].quantity = "nr";     // lower case: open cells
  items[8] = {"", ">>> NOTE >>> ", "Check the case first", "", "", "", "", true};
  items[10] = {"    ", ">>> NOTE >>> ", "Spares below", "", "", "", ""};
  items[12].numberNeverWritten = true;  // NULs are not blanks: open cells
  return items;
}

}  // namespace torvik::testing
