/*
 * Keeps the shared table of records with its view and cursor positions, and reads and writes
 * fields at fixed offsets inside a record. Text fields have no terminator and are filled up with
 * blanks; numbers are 16-bit words with the low byte first.
 */
#include "slfile/item_table.h"

#include <cstring>

#include "console/shared_state.h"

namespace torvik::slfile {

// Compared with the whole field, so the trailing blanks count.
const char kNoteMarker[] = ">>> NOTE >>> ";
const char kCommentMarker[] = "COMMENT      ";

std::vector<Record> ItemTable;
std::int16_t autoNumberFlag = 0;
std::int16_t viewTopIndex = 4;
std::int16_t viewCursorRow = 3;
std::int16_t currentItemIndex = 4;

std::string getField(const Record& r, Field f) {
  return std::string(reinterpret_cast<const char*>(r.data()) + f.offset, f.width);
}

void setField(Record& r, Field f, const std::string& text) {
  for (int i = 0; i < f.width; ++i)
    r[f.offset + i] = i < static_cast<int>(text.size()) ? static_cast<std::uint8_t>(text[i]) : ' ';
}

// Bytes below a blank count as empty too, so a zero-filled field passes here but fails
// equalsBlanks.
bool isEmpty(const Record& r, Field f) {
  for (int i = 0; i < f.width; ++i)
    if (r[f.offset + i] > ' ') return false;
  return true;
}

bool equalsBlanks(const Record& r, Field f) {
  for (int i = 0; i < f.width; ++i)
    if (r[f.offset + i] != ' ') return false;
  return true;
}

bool isNoteLine(const Record& r) { return getField(r, ItemField::nsn) == kNoteMarker; }
bool isCommentLine(const Record& r) { return getField(r, ItemField::nsn) == kCommentMarker; }

std::int16_t getWord(const Record& r, int offset) {
  return static_cast<std::int16_t>(r[offset] | (r[offset + 1] << 8));
}

void setWord(Record& r, int offset, std::int16_t value) {
  // Going through the unsigned type keeps negatives intact: -2 is stored as FE FF and getWord
  // returns -2.
  auto v = static_cast<std::uint16_t>(value);
  r[offset] = static_cast<std::uint8_t>(v & 0xFF);
  r[offset + 1] = static_cast<std::uint8_t>(v >> 8);
}

std::string currentFullName() {
  // No separator is added, so dataPath must already end with one.
  return console::shared.dataPath + console::shared.currentFileName;
}

}  // namespace torvik::slfile
