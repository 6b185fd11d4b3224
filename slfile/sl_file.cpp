#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "console/prompt_box.h"
#include "console/run_time_error.h"
#include "console/shared_state.h"
#include "platform/services.h"
#include "slfile/item_table.h"

namespace torvik::slfile {

namespace {

// "Illegal function call": a table that cannot be written as an SL file.
constexpr int kIllegalFunctionCall = 5;
constexpr int kFileAlreadyExists = 58;
constexpr int kFirstRow = 3, kLastRow = 15, kWindowRows = 13;

std::int16_t& recordCount() { return console::shared.recordCount; }

// The current file as the program holds it between its load and its release.
struct Held {
  std::string path;                // the loaded file; empty when none
  bool claimed = false;            // the file is this program's: its lock was asked for
  bool locked = false;             // the lock was taken (it may be unavailable there)
  platform::LockHandle lock = 0;
  bool identityKnown = false;
  platform::FileIdentity identity;  // of what was read, or last written
};
Held held;

void giveUpLock() {
  if (held.locked) platform::files().unlock(held.lock);
  held = Held{};
}

void rememberIdentity(const std::string& path) {
  held.identityKnown = platform::files().identify(path, held.identity) == 0;
}

void showWaitNotice() {
  const auto& layout = console::PromptLayout;
  console::SaveScreenArea(layout.topRow, 20, layout.topRow + 2, 60);
  console::PromptLayout.line1Offset = 1;
  console::PromptLayout.bottomRow = static_cast<std::int16_t>(layout.topRow + 2);
  int result = console::NoWait;
  console::PromptBox("Please Wait", "", "", result);
  console::PromptLayout = console::DefaultPromptLayout;
}

void refuse(const std::string& line1) {
  int result = 0;
  console::PromptBox(line1, "Press Any Key.", "", result);
}

std::string beingEditedText(const std::string& name, const platform::LockHolder& holder) {
  const std::string user = holder.user.empty() ? "Another User" : holder.user;
  const std::string host = holder.host.empty() ? "Another Computer" : holder.host;
  return name + " Is Being Edited By " + user + " On " + host + ".";
}

// Takes the lock of full unless it is held already. False when another program has it.
// Asks for the lock of held.path. False when another program has it.
bool claim(platform::LockHolder& holder) {
  auto& files = platform::files();
  platform::LockHandle lock = 0;
  switch (files.lock(held.path, lock, holder)) {
    case platform::LockResult::HeldByAnother:
      return false;
    case platform::LockResult::Taken:
      held.locked = true;
      held.lock = lock;
      // Only the holder of the lock can know that no save of this file is under way.
      files.removeStaleTemporaries(held.path);
      files.removeStaleTemporaries(rescueFileName(held.path));
      break;
    case platform::LockResult::Unavailable:
      // A read-only directory, or a file system without locks: the file can still be
      // viewed, and a save still finds out whether it was changed meanwhile.
      break;
  }
  held.claimed = true;
  return true;
}

bool takeLock(const std::string& full, platform::LockHolder& holder) {
  if (held.path == full && held.claimed) return true;
  giveUpLock();
  held.path = full;
  if (claim(holder)) return true;
  held = Held{};
  return false;
}

int sizeOf(const std::string& path, std::int64_t& bytes) {
  auto& files = platform::files();
  platform::FileHandle h = 0;
  if (int code = files.open(path, platform::OpenMode::Read, h); code != 0) return code;
  int code = files.size(h, bytes);
  files.close(h);
  return code;
}

bool holdsText(const Record& record) {
  for (std::uint8_t b : record)
    if (b > ' ') return true;
  return false;
}

}  // namespace

SlRefusal parseSlFile(std::string_view bytes, ParsedSl& parsed) {
  parsed = ParsedSl{};
  const std::size_t n = bytes.size() / kRecordSize;
  if (n < static_cast<std::size_t>(kHeaderRecords)) return SlRefusal::TooShort;
  if (n > static_cast<std::size_t>(kMaxRecords)) return SlRefusal::TooLong;
  parsed.table.assign(n + 1, Record{});
  for (std::size_t k = 0; k < n; ++k)
    std::memcpy(parsed.table[k].data(), bytes.data() + k * kRecordSize, kRecordSize);
  const int count = static_cast<int>(n);
  parsed.recordCount = count;
  parsed.autoNumbered = getWord(parsed.table[Header::autoNumberedEntry], Header::autoNumberedOffset);
  int top = getWord(parsed.table[Header::savedTopEntry], Header::savedTopOffset);
  int row = getWord(parsed.table[Header::savedCursorRowEntry], Header::savedCursorRowOffset);
  top = std::max(std::min(top, count - kWindowRows), kFirstItemIndex);
  row = std::max(row, kFirstRow);
  if (row > kLastRow || top + row - kFirstRow > count)
    row = std::clamp(count - 1 - top + kFirstRow, kFirstRow, kLastRow);
  parsed.viewTop = static_cast<std::int16_t>(top);
  parsed.viewRow = static_cast<std::int16_t>(row);
  return SlRefusal::None;
}

std::string encodeSlFile(const std::vector<Record>& table, int n, std::int16_t autoNumbered,
                         std::int16_t viewTop, std::int16_t viewRow) {
  n = std::clamp(n, 0, static_cast<int>(table.size()));
  std::string bytes(static_cast<std::size_t>(n) * kRecordSize, '\0');
  for (int k = 0; k < n; ++k)
    std::memcpy(bytes.data() + static_cast<std::size_t>(k) * kRecordSize, table[k].data(),
                kRecordSize);
  auto putWord = [&](int entry, int offset, std::int16_t value) {
    if (entry >= n) return;
    const auto v = static_cast<std::uint16_t>(value);
    const std::size_t at = static_cast<std::size_t>(entry) * kRecordSize + offset;
    bytes[at] = static_cast<char>(v & 0xFF);
    bytes[at + 1] = static_cast<char>(v >> 8);
  };
  putWord(Header::autoNumberedEntry, Header::autoNumberedOffset, autoNumbered);
  putWord(Header::reservedEntry, Header::reservedOffset, 0);
  putWord(Header::savedTopEntry, Header::savedTopOffset, viewTop);
  putWord(Header::savedCursorRowEntry, Header::savedCursorRowOffset, viewRow);
  return bytes;
}

bool loadSlFile(bool showWait, bool take) {
  auto& files = platform::files();
  const std::string full = currentFullName();
  const std::string& name = console::shared.currentFileName;
  closeCurrentFile();
  ItemTable.clear();
  recordCount() = 0;
  if (showWait) showWaitNotice();
  auto done = [&] {
    if (showWait) console::RestoreScreenArea();
  };

  platform::LockHolder holder;
  if (!take) {
    // Only read: a file taken already stays taken.
    if (!(held.path == full && held.claimed)) {
      giveUpLock();
      held.path = full;
    }
  } else if (!takeLock(full, holder)) {
    done();
    refuse(beingEditedText(name, holder));
    return false;
  }

  platform::FileHandle h = 0;
  bool opened = false;
  std::int64_t bytes = 0;
  std::string raw;
  platform::FileIdentity identity;
  bool identityKnown = false;
  SlRefusal refusal = SlRefusal::None;
  try {
    console::WithRetry([&] { return files.open(full, platform::OpenMode::Read, h); });
    opened = true;
    console::WithRetry([&] { return files.size(h, bytes); });
    // The size is checked before anything is read: a huge file is never taken in.
    const std::int64_t n = bytes / kRecordSize;
    refusal = n < kHeaderRecords ? SlRefusal::TooShort
              : n > kMaxRecords  ? SlRefusal::TooLong
                                 : SlRefusal::None;
    if (refusal == SlRefusal::None) {
      raw.assign(static_cast<std::size_t>(n) * kRecordSize, '\0');
      console::WithRetry([&] {
        std::size_t got = 0;
        int code = files.readAt(h, 0, raw.data(), raw.size(), got);
        // A file that shrank since its size was taken reads as zeros past its end.
        if (code == 0 && got < raw.size()) std::memset(raw.data() + got, 0, raw.size() - got);
        return code;
      });
      identityKnown = files.identify(h, identity) == 0;
    }
  } catch (...) {
    if (opened) files.close(h);
    giveUpLock();
    done();
    throw;
  }
  files.close(h);

  ParsedSl parsed;
  if (refusal == SlRefusal::None) refusal = parseSlFile(raw, parsed);
  if (refusal != SlRefusal::None) {
    giveUpLock();
    done();
    refuse(refusal == SlRefusal::TooShort ? name + " Is Not An SL File."
                                          : name + " Has Too Many Items.");
    return false;
  }

  ItemTable = std::move(parsed.table);
  recordCount() = static_cast<std::int16_t>(parsed.recordCount);
  autoNumberFlag = parsed.autoNumbered;
  viewTopIndex = parsed.viewTop;
  viewCursorRow = parsed.viewRow;
  held.identityKnown = identityKnown;
  held.identity = identity;
  console::pendingChanges = false;
  done();
  return true;
}

int writeSlFile(const std::string& fullName) {
  const int n = recordCount();
  if (n < kHeaderRecords || n > kMaxRecords || static_cast<int>(ItemTable.size()) < n)
    return kIllegalFunctionCall;
  setWord(ItemTable[Header::autoNumberedEntry], Header::autoNumberedOffset, autoNumberFlag);
  setWord(ItemTable[Header::reservedEntry], Header::reservedOffset, 0);
  setWord(ItemTable[Header::savedTopEntry], Header::savedTopOffset, viewTopIndex);
  setWord(ItemTable[Header::savedCursorRowEntry], Header::savedCursorRowOffset, viewCursorRow);

  const std::string bytes = encodeSlFile(ItemTable, n, autoNumberFlag, viewTopIndex, viewCursorRow);
  if (int code = platform::files().replaceFile(fullName, bytes); code != 0) return code;
  // The file on disk is this program's own now.
  if (!held.path.empty() && fullName == held.path) rememberIdentity(fullName);

  console::pendingChanges = false;
  // The written file is complete; a current file that cannot be reopened (a Save As copy
  // while the current file was removed) keeps the record count the table has.
  reopenCurrentFile();
  return 0;
}

void writeViewPosition(std::int16_t topIndex, std::int16_t cursorRow) {
  if (static_cast<int>(ItemTable.size()) < kHeaderRecords) return;
  setWord(ItemTable[Header::savedTopEntry], Header::savedTopOffset, topIndex);
  setWord(ItemTable[Header::savedCursorRowEntry], Header::savedCursorRowOffset, cursorRow);

  auto& files = platform::files();
  const std::string full = currentFullName();
  if (isLinkOrOddFile(full)) return;
  platform::FileHandle h = 0;
  console::WithRetry([&] { return files.open(full, platform::OpenMode::ReadWrite, h); });
  std::int64_t bytes = 0;
  try {
    console::WithRetry([&] { return files.size(h, bytes); });
    // A file cut short behind our back is not grown by the patch.
    if (bytes >= kHeaderRecords * kRecordSize) {
      // Only the two words: whatever else another program wrote into the header stays.
      const std::uint8_t* top = ItemTable[Header::savedTopEntry].data() + Header::savedTopOffset;
      const std::uint8_t* row =
          ItemTable[Header::savedCursorRowEntry].data() + Header::savedCursorRowOffset;
      console::WithRetry([&] {
        return files.writeAt(h, Header::savedTopEntry * kRecordSize + Header::savedTopOffset, top, 2);
      });
      console::WithRetry([&] {
        return files.writeAt(
            h, Header::savedCursorRowEntry * kRecordSize + Header::savedCursorRowOffset, row, 2);
      });
      console::WithRetry([&] { return files.sync(h); });
    }
  } catch (...) {
    files.close(h);
    throw;
  }
  files.close(h);
  if (held.path == full) rememberIdentity(full);
}

bool isLinkOrOddFile(const std::string& fullName) {
  auto& files = platform::files();
  return files.exists(fullName) && !files.isRegularFile(fullName);
}

bool currentFileChangedOnDisk() {
  if (held.path.empty() || !held.identityKnown) return false;
  platform::FileIdentity now;
  if (platform::files().identify(held.path, now) != 0) return false;
  return !(now == held.identity);
}

bool currentFileLoaded() { return !held.path.empty(); }

std::string rescueFileName(const std::string& fileName) {
  const auto slash = fileName.rfind('/');
  const auto dot = fileName.find('.', slash == std::string::npos ? 0 : slash + 1);
  return (dot == std::string::npos ? fileName : fileName.substr(0, dot)) + ".SAV";
}

int writeRescueFile(std::string& fullName) {
  fullName = rescueFileName(held.path.empty() ? currentFullName() : held.path);
  int n = std::min<int>(recordCount(), static_cast<int>(ItemTable.size()));
  if (n < kHeaderRecords) return kIllegalFunctionCall;
  // What was typed into the new-item slot is a change too.
  if (n < static_cast<int>(ItemTable.size()) && n < kMaxRecords && holdsText(ItemTable[n])) ++n;
  const std::string bytes = encodeSlFile(ItemTable, n, autoNumberFlag, viewTopIndex, viewCursorRow);
  return platform::files().replaceFile(fullName, bytes);
}

void createSlFile(const std::string& fullName) {
  auto& files = platform::files();
  platform::FileHandle h = 0;
  // Creating truncates: a Retry after the directory came back must not empty a file of
  // that name that came back with it.
  console::WithRetry([&] {
    if (files.exists(fullName)) return kFileAlreadyExists;
    return files.open(fullName, platform::OpenMode::Create, h);
  });
  const std::string zeros(kHeaderRecords * kRecordSize, '\0');
  try {
    console::WithRetry([&] { return files.writeAt(h, 0, zeros.data(), zeros.size()); });
    console::WithRetry([&] { return files.sync(h); });
  } catch (...) {
    // A new file that was given up half-written would only be refused as "Not An SL File".
    files.close(h);
    files.remove(fullName);
    throw;
  }
  files.close(h);
}

// The current file is not held open between operations: every access opens it by name,
// so a save that renames a new file over it needs nothing re-attached.
int reopenCurrentFile() {
  std::int64_t bytes = 0;
  if (int code = sizeOf(currentFullName(), bytes); code != 0) return code;
  const std::int64_t n = std::min<std::int64_t>(bytes / kRecordSize, kMaxRecords);
  recordCount() = static_cast<std::int16_t>(n);
  return 0;
}

void closeCurrentFile() {}

void releaseCurrentFile() {
  closeCurrentFile();
  giveUpLock();
}

bool takeCurrentFile() {
  if (held.path.empty() || held.claimed) return true;
  platform::LockHolder holder;
  if (claim(holder)) return true;
  refuse(beingEditedText(console::shared.currentFileName, holder));
  return false;
}

void insertBlank(int index) {
  const int n = recordCount();
  if (n >= kMaxRecords || index < kFirstItemIndex || index > n) return;
  if (static_cast<int>(ItemTable.size()) != n + 1) ItemTable.resize(n + 1);
  ItemTable.insert(ItemTable.begin() + index, Record{});
  recordCount() = static_cast<std::int16_t>(n + 1);
}

void removeEntry(int index) {
  const int n = recordCount();
  if (index < kFirstItemIndex || index > n - 1) return;
  if (static_cast<int>(ItemTable.size()) != n + 1) ItemTable.resize(n + 1);
  ItemTable.erase(ItemTable.begin() + index);
  recordCount() = static_cast<std::int16_t>(n - 1);
}

}  // namespace torvik::slfile
