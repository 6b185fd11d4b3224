/*
 * Builds a sorted list of the files that match a pattern, one text line each, and lets the user
 * tag or highlight them. PickFiles fills the shared lines and the caller's tags with matching
 * positions, and ChosenFileNames reads the two together afterwards, so the list must not be
 * rebuilt in between. File names are taken back out of the line text, which ties the line layout
 * to the functions that cut names from it.
 */
#include "slfile/file_list.h"

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "console/pick_list.h"
#include "console/prompt_box.h"
#include "console/run_time_error.h"
#include "console/text.h"
#include "platform/services.h"

namespace torvik::slfile {

std::vector<std::string> fileListEntries(1);
std::vector<int> TagFlags(1);
std::vector<platform::DirectoryEntry> directoryBuffer;

namespace {

// The headings stand over the columns of FileListLine: TAM# begins after 13 characters, the 12 of
// the name and a blank.
const char kListTitle[] =
    "File Name\xC4\xC4\xC4\xC4TAM#\xC4\xC4\xC4Tool Kit Title"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4SL Number"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4#ofItems";
const char kKeyLegend[] = "<SPACE> = Tag/Untag A File    <\x11\xC4\xD9> = Start";

constexpr int kDirectoryAttributes = 32;

std::string fixed(const std::string& text, std::size_t width) {
  std::string s = text.substr(0, width);
  s.resize(width, ' ');
  return s;
}

// Records 2 and 3 of one file; a record beyond the end of a short file reads as zeros.
void readHeaderRecords(const std::string& path, Record& record2, Record& record3) {
  // Reading starts one record into the file, which skips record 1, and fetches the next two in one
  // go.
  auto& files = platform::files();
  platform::FileHandle h = 0;
  console::WithRetry([&] { return files.open(path, platform::OpenMode::Read, h); });
  std::uint8_t both[2 * kRecordSize] = {};
  try {
    console::WithRetry([&] {
      std::size_t got = 0;
      int code = files.readAt(h, kRecordSize, both, sizeof both, got);
      if (code == 0) std::memset(both + got, 0, sizeof both - got);
      return code;
    });
  } catch (...) {
    files.close(h);
    throw;
  }
  files.close(h);
  std::memcpy(record2.data(), both, kRecordSize);
  std::memcpy(record3.data(), both + kRecordSize, kRecordSize);
}

// Reports the same result as Esc in the list, so the caller handles both alike.
void noFilesFound(std::int16_t& result) {
  int answer = 0;
  console::PromptBox(" No Files Found. ", "Press Any Key.", "", answer);
  result = 1;
}

}  // namespace

std::string FileListLine(const platform::DirectoryEntry& entry, const Record& record2,
                         const Record& record3) {
  // The division drops an incomplete last record; a file shorter than its header records gives a
  // negative count.
  const long items = static_cast<long>(entry.size / kRecordSize) - kHeaderRecords;
  std::string count = std::to_string(items);
  // The blank stands where a minus sign would, so the digits of 12 and -3 start in the same
  // column.
  if (items >= 0) count.insert(count.begin(), ' ');
  std::string line = fixed(entry.name, 12);
  line += ' ';
  line += getField(record3, Header::tamNumber.field);
  line += ' ';
  line += getField(record2, Header::title.field);
  line += ' ';
  line += getField(record3, Header::slNumber.field).substr(0, 17);
  line += fixed(count, 8);
  return line;
}

std::string FileNameOfLine(const std::string& line) {
  // In "TOOLS.KTL" the dot is at position 5, so 9 characters are taken; this counts on a
  // three-character extension.
  std::size_t dot = line.find('.');
  if (dot == std::string::npos) return console::TrimTrailingBlanks(line.substr(0, 12));
  return line.substr(0, std::min(line.size(), dot + 4));
}

std::vector<std::string> ChosenFileNames(const std::vector<int>& tags,
                                         const std::string& pickedName) {
  std::vector<std::string> names;
  // Both sizes are checked because the tags come from the caller and may not match the last list.
  for (std::size_t p = 1; p < tags.size() && p < fileListEntries.size(); ++p)
    if (tags[p] != 0) names.push_back(FileNameOfLine(fileListEntries[p]));
  if (names.empty()) names.push_back(console::TrimTrailingBlanks(pickedName));
  return names;
}

void PickFiles(const std::string& dataPath, std::string& pattern, std::vector<int>& tags,
               std::int16_t& result) {
  fileListEntries.assign(1, std::string());
  tags.assign(1, 0);

  int count = console::ReadDirectory(dataPath + pattern, kDirectoryAttributes, directoryBuffer);
  // After the report a failed search goes on as an empty one and ends in the "No Files Found" box.
  if (count < 0) {
    console::ReportDosError(-1);
    count = 0;
  }
  // One line and one tag per file, and one empty line after the last.
  fileListEntries.assign(static_cast<std::size_t>(count) + 2, std::string());
  // Three files give five positions, 0 to 4, in both arrays.
  tags.assign(fileListEntries.size(), 0);

  for (int i = 0; i < count; ++i) {
    const platform::DirectoryEntry& entry = directoryBuffer[i];
    Record record2{}, record3{};
    readHeaderRecords(dataPath + entry.name, record2, record3);
    fileListEntries[i + 1] = FileListLine(entry, record2, record3);
  }
  if (count == 0) {
    noFilesFound(result);
    return;
  }

  // Position 0 and the empty last line stay in place. The tags are all zero at this point and need
  // not move along, but line positions no longer match directoryBuffer.
  std::sort(fileListEntries.begin() + 1, fileListEntries.begin() + 1 + count);

  auto& master = console::masterRecord;
  master.top = 7;
  master.left = 2;
  master.right = 77;
  // The box grows with the list, to row 11 for 3 files and 16 for 8, and stops at row 17 from 9
  // files on.
  master.bottom = static_cast<std::int16_t>(count >= 9 ? 17 : 8 + count);

  console::SaveScreenArea(10, 1, 24, 80);
  console::PromptLayout.topRow = 20;
  console::PromptLayout.bottomRow = 22;
  console::PromptLayout.line1Offset = 1;
  int notice = console::NoWait;
  console::PromptBox(kKeyLegend, "", "", notice);
  console::PromptLayout = console::DefaultPromptLayout;

  const std::vector<std::string> exitKeys = {"", "\x1B", "\r", "", "", "", "", "", "", "", ""};
  console::PickList(master, fileListEntries, kListTitle, tags, exitKeys);

  console::RestoreScreenArea();

  // Leaves pattern as it was. On a choice it is result that stays untouched, so the caller must
  // clear it before the call.
  if (master.keyText == "\x1B" || master.charCode == 27) {
    result = 1;
    return;
  }
  const int chosen = std::clamp<int>(master.selectedIndex, 1, count);
  pattern = fileListEntries[chosen].substr(0, 12);
}

}  // namespace torvik::slfile
