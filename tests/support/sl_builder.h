// SL files for the tests and benchmarks, built at their byte offsets: the tests' own
// layout, not the system's, so that a wrong offset in the system shows. Bytes that no
// call writes stay NUL, as in a file whose fields were never written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace torvik::testing {

constexpr std::size_t kSlRecordSize = 128;
using SlRecord = std::array<std::uint8_t, kSlRecordSize>;

struct SlField {
  int offset, width;
};
// Item fields.
constexpr SlField kItemNumber{0, 4}, kNsn{4, 13}, kNomenclature{17, 25}, kUnit{42, 2},
    kQuantity{44, 3}, kPart{47, 13}, kRemark{63, 6};
// Header fields and 16-bit words, each with the header record (0-3) that holds it.
struct SlHeaderField {
  int record;
  SlField field;
};
constexpr SlHeaderField kTitle{1, {17, 25}}, kDate{1, {70, 6}}, kKitNsn{2, {4, 13}},
    kSlNumber{2, {17, 25}}, kTam{2, {70, 6}}, kId{3, {70, 6}};
constexpr SlHeaderField kAutoNumbered{0, {80, 2}}, kViewTop{1, {84, 2}}, kViewRow{2, {84, 2}};

// Text blank-padded (or cut) to `width` bytes at `at`: into a record, or into the bytes
// of a whole file.
template <class Bytes>
void putText(Bytes& bytes, std::size_t at, std::size_t width, std::string_view text) {
  using Byte = typename Bytes::value_type;
  for (std::size_t i = 0; i < width; ++i)
    bytes[at + i] = static_cast<Byte>(i < text.size() ? text[i] : ' ');
}

// A 16-bit word, low byte first.
template <class Bytes>
void putWord(Bytes& bytes, std::size_t at, int value) {
  using Byte = typename Bytes::value_type;
  bytes[at] = static_cast<Byte>(value & 0xFF);
  bytes[at + 1] = static_cast<Byte>((value >> 8) & 0xFF);
}

inline void put(SlRecord& r, SlField f, std::string_view text) {
  putText(r, static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.width), text);
}

// The text of a field; std::nullopt leaves the field never written.
using SlText = std::optional<std::string>;

struct SlItem {
  SlText number = std::nullopt, nsn = std::nullopt, name = std::nullopt, unit = std::nullopt,
         quantity = std::nullopt, part = std::nullopt, remark = std::nullopt;
};

inline SlRecord itemRecord(const SlItem& it) {
  SlRecord r{};
  const std::pair<SlField, const SlText&> fields[] = {
      {kItemNumber, it.number}, {kNsn, it.nsn},   {kNomenclature, it.name}, {kUnit, it.unit},
      {kQuantity, it.quantity}, {kPart, it.part}, {kRemark, it.remark}};
  for (const auto& [field, text] : fields)
    if (text) put(r, field, *text);
  return r;
}

// The header records; fields left std::nullopt and words left 0 are never written.
struct SlHeader {
  SlText title = std::nullopt, slNumber = std::nullopt, date = std::nullopt, tam = std::nullopt,
         id = std::nullopt, kitNsn = std::nullopt;
  int autoNumbered = 0, viewTop = 0, viewRow = 0;
};

inline std::vector<SlRecord> slRecords(const SlHeader& h, const std::vector<SlItem>& items = {}) {
  std::vector<SlRecord> records(4, SlRecord{});
  const std::pair<SlHeaderField, const SlText&> fields[] = {
      {kTitle, h.title}, {kSlNumber, h.slNumber}, {kDate, h.date},
      {kTam, h.tam},     {kId, h.id},             {kKitNsn, h.kitNsn}};
  for (const auto& [f, text] : fields)
    if (text) put(records[static_cast<std::size_t>(f.record)], f.field, *text);
  const std::pair<SlHeaderField, int> words[] = {
      {kAutoNumbered, h.autoNumbered}, {kViewTop, h.viewTop}, {kViewRow, h.viewRow}};
  for (const auto& [f, value] : words)
    putWord(records[static_cast<std::size_t>(f.record)], static_cast<std::size_t>(f.field.offset),
            value);
  for (const SlItem& it : items) records.push_back(itemRecord(it));
  return records;
}

inline std::string bytesOf(const SlRecord& r) {
  return std::string(reinterpret_cast<const char*>(r.data()), r.size());
}

inline std::string bytesOf(const std::vector<SlRecord>& records) {
  std::string out;
  out.reserve(records.size() * kSlRecordSize);
  for (const SlRecord& r : records) out += bytesOf(r);
  return out;
}

inline std::string itemBytes(const SlItem& it) { return bytesOf(itemRecord(it)); }

inline std::string slBytes(const SlHeader& h, const std::vector<SlItem>& items) {
  return bytesOf(slRecords(h, items));
}

// Raw records, for files no program of ours would write: each text at its offset as it
// stands (nothing padded), every other byte `fill`.
inline std::string rawRecord(std::initializer_list<std::pair<int, std::string>> parts,
                             char fill = '\0') {
  std::string r(kSlRecordSize, fill);
  for (const auto& [offset, text] : parts)
    r.replace(static_cast<std::size_t>(offset), text.size(), text);
  return r;
}

// The two bytes of a 16-bit word, low byte first.
inline std::string wordBytes(int value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

}  // namespace torvik::testing
