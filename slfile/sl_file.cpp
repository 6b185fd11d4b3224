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

std::int16_t& recordCount() { return console::shared.recordCount; }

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

// The view position as the list view will use it: a damaged file may carry anything.
void takeViewPosition(int n) {
  int top = getWord(ItemTable[Header::savedTopEntry], Header::savedTopOffset);
  int row = getWord(ItemTable[Header::savedCursorRowEntry], Header::savedCursorRowOffset);
  top = std::max(std::min(top, n - 13), kFirstItemIndex);
  row = std::max(row, 3);
  if (row > 15 || top + row - 3 > n) row = std::clamp(n - 1 - top + 3, 3, 15);
  viewTopIndex = static_cast<std::int16_t>(top);
  viewCursorRow = static_cast<std::int16_t>(row);
}

int sizeOf(const std::string& path, std::int64_t& bytes) {
  auto& files = platform::files();
  platform::FileHandle h = 0;
  if (int code = files.open(path, platform::OpenMode::Read, h); code != 0) return code;
  int code = files.size(h, bytes);
  files.close(h);
  return code;
}

}  // namespace

bool loadSlFile(bool showWait) {
  auto& files = platform::files();
  const std::string full = currentFullName();
  closeCurrentFile();
  ItemTable.clear();
  recordCount() = 0;
  if (showWait) showWaitNotice();
  auto done = [&] {
    if (showWait) console::RestoreScreenArea();
  };

  platform::FileHandle h = 0;
  std::int64_t bytes = 0;
  try {
    console::WithRetry([&] { return files.open(full, platform::OpenMode::Read, h); });
    console::WithRetry([&] { return files.size(h, bytes); });
  } catch (...) {
    done();
    throw;
  }

  const std::int64_t n = bytes / kRecordSize;
  if (n < kHeaderRecords || n > kMaxRecords) {
    files.close(h);
    done();
    const std::string& name = console::shared.currentFileName;
    refuse(n < kHeaderRecords ? name + " Is Not An SL File." : name + " Has Too Many Items.");
    return false;
  }

  std::string raw(static_cast<std::size_t>(n) * kRecordSize, '\0');
  try {
    console::WithRetry([&] {
      std::size_t got = 0;
      int code = files.readAt(h, 0, raw.data(), raw.size(), got);
      // A file that shrank since its size was taken reads as zeros past its end.
      if (code == 0 && got < raw.size()) std::memset(raw.data() + got, 0, raw.size() - got);
      return code;
    });
  } catch (...) {
    files.close(h);
    done();
    throw;
  }
  files.close(h);

  ItemTable.assign(static_cast<std::size_t>(n) + 1, Record{});
  for (std::int64_t k = 0; k < n; ++k)
    std::memcpy(ItemTable[k].data(), raw.data() + k * kRecordSize, kRecordSize);
  recordCount() = static_cast<std::int16_t>(n);
  autoNumberFlag = getWord(ItemTable[Header::autoNumberedEntry], Header::autoNumberedOffset);
  takeViewPosition(static_cast<int>(n));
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

  std::string bytes(static_cast<std::size_t>(n) * kRecordSize, '\0');
  for (int k = 0; k < n; ++k)
    std::memcpy(bytes.data() + static_cast<std::size_t>(k) * kRecordSize, ItemTable[k].data(),
                kRecordSize);
  if (int code = platform::files().replaceFile(fullName, bytes); code != 0) return code;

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
  platform::FileHandle h = 0;
  console::WithRetry([&] { return files.open(full, platform::OpenMode::ReadWrite, h); });
  std::int64_t bytes = 0;
  try {
    console::WithRetry([&] { return files.size(h, bytes); });
    // A file cut short behind our back is not grown by the rewrite.
    if (bytes >= kHeaderRecords * kRecordSize) {
      std::string two(2 * kRecordSize, '\0');
      std::memcpy(two.data(), ItemTable[1].data(), kRecordSize);
      std::memcpy(two.data() + kRecordSize, ItemTable[2].data(), kRecordSize);
      console::WithRetry([&] { return files.writeAt(h, kRecordSize, two.data(), two.size()); });
      console::WithRetry([&] { return files.sync(h); });
    }
  } catch (...) {
    files.close(h);
    throw;
  }
  files.close(h);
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

void releaseCurrentFile() { closeCurrentFile(); }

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
