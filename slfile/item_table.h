// The SL file format and the in-memory item table: the one place that knows the
// 128-byte record layout.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace torvik::slfile {

constexpr int kRecordSize = 128;
constexpr int kHeaderRecords = 4;
constexpr int kMaxRecords = 32767;  // the record count is a signed 16-bit value
constexpr int kFirstItemIndex = 4;

using Record = std::array<std::uint8_t, kRecordSize>;

// A fixed-width text field of a record.
struct Field {
  int offset;
  int width;
};

// Item record fields.
namespace ItemField {
constexpr Field itemNumber{0, 4};
constexpr Field nsn{4, 13};
constexpr Field nomenclature{17, 25};
constexpr Field unitOfIssue{42, 2};
constexpr Field quantity{44, 3};
constexpr Field partNumber{47, 13};
constexpr Field remark{63, 6};
}  // namespace ItemField

// Header fields, with the table entry (0-3) that holds each.
struct HeaderField {
  int entry;
  Field field;
};
namespace Header {
constexpr HeaderField title{1, {17, 25}};
constexpr HeaderField date{1, {70, 6}};
constexpr HeaderField kitNsn{2, {4, 13}};
constexpr HeaderField slNumber{2, {17, 25}};
constexpr HeaderField tamNumber{2, {70, 6}};
constexpr HeaderField idNumber{3, {70, 6}};
// 16-bit words.
constexpr int autoNumberedEntry = 0, autoNumberedOffset = 80;
constexpr int reservedEntry = 0, reservedOffset = 84;
constexpr int savedTopEntry = 1, savedTopOffset = 84;
constexpr int savedCursorRowEntry = 2, savedCursorRowOffset = 84;
}  // namespace Header

extern const char kNoteMarker[];     // ">>> NOTE >>> "
extern const char kCommentMarker[];  // "COMMENT      "

// The raw bytes of a field.
std::string getField(const Record& record, Field field);
// Writes text blank-padded (or cut) to the field width.
void setField(Record& record, Field field, const std::string& text);
// Every byte <= blank (blank- or zero-filled).
bool isEmpty(const Record& record, Field field);
// Every byte is a blank.
bool equalsBlanks(const Record& record, Field field);
bool isNoteLine(const Record& record);
bool isCommentLine(const Record& record);
std::int16_t getWord(const Record& record, int offset);
void setWord(Record& record, int offset, std::int16_t value);

// The item table of the open SL file: entries 0..N, entry N the new-item slot.
// N is console::shared.recordCount.
extern std::vector<Record> ItemTable;
// The autonumber flag of the open file.
extern std::int16_t autoNumberFlag;
// The list view position written with the file.
extern std::int16_t viewTopIndex;
extern std::int16_t viewCursorRow;
// The item editor's current item (a table index).
extern std::int16_t currentItemIndex;

// dataPath + currentFileName.
std::string currentFullName();

// What the bytes of an SL file hold, as parseSlFile finds it.
struct ParsedSl {
  std::vector<Record> table;  // entries 0..N; entry N is the blank new-item slot
  int recordCount = 0;        // N
  std::int16_t autoNumbered = 0;
  // The saved list view position brought within its bounds (a damaged file may carry
  // anything): top index >= 4, cursor row 3..15 on an item or the first row.
  std::int16_t viewTop = kFirstItemIndex;
  std::int16_t viewRow = 3;
};

enum class SlRefusal { None, TooShort, TooLong };

// Pure: the bytes of a file -> the item table, or why it is no SL file (fewer than four
// records, or more than the record count can hold). Trailing bytes of an incomplete
// last record are ignored. No files, no globals, no console.
SlRefusal parseSlFile(std::string_view bytes, ParsedSl& parsed);
// Pure: the bytes of records 0..n-1 of table, with the header words (autonumber flag,
// the reserved word 0, the view position) put into them.
std::string encodeSlFile(const std::vector<Record>& table, int n, std::int16_t autoNumbered,
                         std::int16_t viewTop, std::int16_t viewRow);

// Loads the current file into the table (with the "Please Wait" notice when showWait)
// and clears the pending-changes mark: the table is the file. The file is the program's
// until releaseCurrentFile (or the load of another file): it holds the file's lock, so
// that no other program opens it meanwhile, and removes the file's temporaries left by
// saves that were killed. The size, modification time and inode of what was read are
// kept for currentFileChangedOnDisk.
// False when the file is refused (another program has it open, or it is too short or too
// long: a message naming it was shown, nothing was written); other failures go through
// the run-time error handler.
// take false only reads the file (a search going through files, which needs no lock):
// it is not taken until takeCurrentFile, and is left with releaseCurrentFile all the same.
bool loadSlFile(bool showWait, bool take = true);
// Takes the current file, loaded without taking it, before it is shown for editing. False
// when another program has it open (the message naming it was shown).
bool takeCurrentFile();
// The program is done with the current file (the list view left it, a print job or a
// search went past it): gives up what loadSlFile took for it. Every caller of loadSlFile
// calls it when done, also on the way out of an error.
void releaseCurrentFile();
// Writes entries 0..N-1 to fullName (replacing it atomically) with the header words.
// Returns 0 or the run-time error code; on failure the old file is untouched.
int writeSlFile(const std::string& fullName);
// Stores the view position into entries 1 and 2 and patches only those two 16-bit words
// of the current file in place; nothing else of the file is written. A current file that
// is a link or not a regular file is not written.
void writeViewPosition(std::int16_t topIndex, std::int16_t cursorRow);

// True when the path is there but is a symbolic link or not a regular file: such a file
// is read (viewed, searched, printed, converted) but never written.
bool isLinkOrOddFile(const std::string& fullName);
// True when something other than this program changed the current file since it was
// loaded (its size, modification time or inode differ). A vanished file is not changed:
// there is nothing on disk a save would overwrite.
bool currentFileChangedOnDisk();

// A file is loaded and not yet released.
bool currentFileLoaded();
// "NAME.SAV" for "NAME.KTL": where unsaved changes go when the program is told to end.
std::string rescueFileName(const std::string& fileName);
// Writes the table of the current file, with an item typed into the new-item slot, to
// NAME.SAV beside it (replacing it atomically); the SL itself is not touched. Returns 0 or
// the run-time error code; fullName receives the file's full name.
int writeRescueFile(std::string& fullName);
// Creates fullName as four zero-filled header records.
void createSlFile(const std::string& fullName);
// Opens the current file again and takes N from its size. Returns 0 or an error code.
int reopenCurrentFile();
// Closes the current file (if open); it stays the program's (a save closes it to replace
// it, then opens it again).
void closeCurrentFile();

// Table primitives.
void insertBlank(int index);  // 4 <= index <= N
void removeEntry(int index);  // 4 <= index <= N-1

}  // namespace torvik::slfile
