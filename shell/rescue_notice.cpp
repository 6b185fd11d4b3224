/*
 * Lists the .SAV files of the data directory in a box at start-up, and has such a file written
 * when a signal ends the program. The box works on its own copy of the console record and over a
 * saved screen area, which is given back whether the key wait ends with a key or an exception. The
 * ending on a signal asks the user nothing: its outcome goes back to StartProgram as a status and
 * a message.
 */
#include "shell/rescue_notice.h"

#include <algorithm>

#include "console/console.h"
#include "console/shared_state.h"
#include "platform/files.h"
#include "platform/services.h"
#include "shell/run_time_errors.h"
#include "slfile/item_table.h"

namespace torvik::shell {
namespace {

constexpr int kTop = 6, kLeft = 8, kBottom = 19, kRight = 73;
constexpr int kNameRows = 4, kNamesPerRow = 4, kNameWidth = 14;
constexpr int kRegularFiles = 32;

const char kHeading[] = "Unsaved Changes Were Kept When The Program Was Ended:";
const char* const kAdvice[] = {
    "Each .SAV File Holds An SL With The Changes Not Yet Saved.",
    "To Use One, Rename It To A New NAME.KTL And Open It With",
    "File > Open; Delete It When It Is No Longer Needed.",
};
const char kPressAnyKey[] = "Press Any Key.";

void centred(int row, const std::string& text) {
  // The box has 64 columns inside its frame, so the 53-character heading gets 5 blanks before it
  // and starts in column 14.
  const int width = kRight - kLeft - 1;
  const int column = kLeft + 1 + std::max(0, (width - static_cast<int>(text.size())) / 2);
  console::PrintAt(row, column, text.substr(0, static_cast<std::size_t>(width)), 0);
}

void waitForAnyKey() {
  console::ConsoleRecord& ev = console::masterRecord;
  std::string key;
  for (;;) {
    console::ReadInput(ev, key);
    if (!key.empty()) return;
    // Waits only when the read brought nothing at all; after an event without key text the next
    // read follows at once.
    if (ev.scanCode == 0 && ev.charCode == 0) console::WaitForInput();
  }
}

}  // namespace

std::vector<std::string> RescueFiles() {
  std::vector<platform::DirectoryEntry> entries;
  std::vector<std::string> names;
  // A negative count, a failed search, is treated like an empty directory: the notice is left out.
  if (console::ReadDirectory(console::shared.dataPath + "*.SAV", kRegularFiles, entries) > 0)
    for (const auto& entry : entries) names.push_back(entry.name);
  return names;
}

void ShowRescueNotice() {
  const std::vector<std::string> names = RescueFiles();
  if (names.empty()) return;

  console::ConsoleRecord box = console::masterRecord;
  box.top = kTop;
  box.left = kLeft;
  box.bottom = kBottom;
  box.right = kRight;
  box.boxStyle = 7;
  box.shadowPosition = 0;
  box.shadowWidth = 2;
  box.shadowHeight = 1;
  const int saved = console::SaveArea(box);
  console::DrawBoxFromRecord(box);

  int row = kTop + 2;
  centred(row, kHeading);
  row += 2;
  const int shown = std::min<int>(static_cast<int>(names.size()), kNameRows * kNamesPerRow);
  for (int r = 0; r * kNamesPerRow < shown; ++r) {
    std::string line;
    for (int k = r * kNamesPerRow; k < std::min(shown, (r + 1) * kNamesPerRow); ++k) {
      std::string name = names[static_cast<std::size_t>(k)];
      // Names are padded or cut to 14 columns, so four of them take 56 of the 64.
      name.resize(kNameWidth, ' ');
      line += name;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    centred(row++, line);
  }
  if (static_cast<int>(names.size()) > shown)
    centred(row++, "And " + std::to_string(names.size() - static_cast<std::size_t>(shown)) +
                       " More.");
  row = kBottom - 5;
  for (const char* line : kAdvice) centred(row++, line);
  centred(kBottom - 1, kPressAnyKey);

  try {
    waitForAnyKey();
  } catch (...) {
    // Without this an exception would leave the area taken from the reserve of saved areas.
    if (saved >= 0) console::ReleaseArea(saved);
    throw;
  }
  if (saved >= 0) console::RestoreArea(saved);
}

int EndOnSignal(int signal, std::string& message) {
  message.clear();
  if (slfile::currentFileLoaded() && console::pendingChanges) {
    std::string rescue;
    const int code = slfile::writeRescueFile(rescue);
    // Taken before the release below, while the file is still the current one.
    const std::string sl = slfile::currentFullName();
    message = code == 0 ? "the unsaved changes of " + sl + " are in " + rescue
                        : "the unsaved changes of " + sl + " could not be written to " + rescue +
                              ": " + RunTimeErrorText(code);
  }
  slfile::releaseCurrentFile();
  platform::files().closeAll();
  console::ReleaseConsole();
  // Signal 15, for instance, gives status 143.
  return 128 + signal;
}

}  // namespace torvik::shell
