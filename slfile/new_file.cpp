#include <cstdint>
#include <vector>

#include "console/console.h"
#include "console/field_editor.h"
#include "console/prompt_box.h"
#include "console/shared_state.h"
#include "console/text.h"
#include "platform/services.h"
#include "slfile/file_list.h"

namespace torvik::slfile {

namespace {

// Read-only, hidden, system, directory and archive: a search that finds any entry.
constexpr int kAnyAttributes = 0x37;
constexpr std::uint16_t kProtectedAttributes = 0x07;  // read-only, hidden, system

// The directory entries of a name, found the way DOS finds them: regardless of case.
std::vector<platform::DirectoryEntry> findEntries(const std::string& fullName) {
  std::vector<platform::DirectoryEntry> entries;
  if (platform::files().readDirectory(fullName, kAnyAttributes, entries, platform::kNoEntryLimit) < 0)
    entries.clear();
  return entries;
}


}  // namespace

void NewFile(std::int16_t& result) {
  auto& shared = console::shared;
  const std::string remembered = shared.currentFileName;

  console::PromptLayout.topRow = 2;
  console::PromptLayout.bottomRow = 4;
  console::PromptLayout.line1Offset = 1;
  console::PromptLayout.shadowPosition = 4;
  int notice = console::NoWait;
  console::PromptBox("NEW FILE", "", "", notice);
  console::PromptLayout = console::DefaultPromptLayout;

  const int colour = console::masterRecord.fillColour;
  console::DrawBox(8, 18, 10, 62, 1, colour, 0);
  console::PrintAt(9, 20, "What is the File's Name> [        ].KTL", colour);

  console::SetCursor(9, 46);
  console::FirstKeyReplaces = 1;
  std::string name;
  int exitCode = 0;
  console::EditAnswerField(name, 8, console::FieldKind::Code, ":1:", exitCode);
  name = console::TrimField(name);
  if (exitCode == 1 || name.empty()) {
    result = -2;
    return;
  }

  currentItemIndex = kFirstItemIndex;
  shared.currentFileName = console::UpperCase(name) + ".KTL";

  // On a case-sensitive file system name.ktl is another file than NAME.KTL, but the file
  // list would show both alike: a name taken in any case counts as taken.
  const std::string full = currentFullName();
  if (platform::files().exists(full) || !findEntries(full).empty()) {
    shared.currentFileName = remembered;
    result = -2;
    int answer = 0;
    console::PromptBox("File Already Exists.", "Press Any Key.", "", answer);
    return;
  }

  createSlFile(full);
  loadSlFile(true);
}

void DeleteFile(std::int16_t& result) {
  const std::string& name = console::shared.currentFileName;
  int answer = 0;
  console::PromptBox("Are you sure you want to delete:",
                     "File> " + name + "  <Y> = Yes  <N> = No", "YyNn", answer);
  if (answer == 27) {
    result = 2;
    return;
  }
  if (answer != 'Y' && answer != 'y') return;

  const std::string full = currentFullName();
  for (const auto& entry : findEntries(full))
    if (entry.name == name && (entry.attribute & kProtectedAttributes) != 0) return;
  if (platform::files().remove(full) != 0) console::ReportDosError(-1);
}

}  // namespace torvik::slfile
