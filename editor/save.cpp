#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/field_editor.h"
#include "console/prompt_box.h"
#include "console/run_time_error.h"
#include "console/shared_state.h"
#include "console/text.h"
#include "editor/editor.h"
#include "editor/list_view_internal.h"
#include "editor/save_name.h"
#include "platform/files.h"
#include "platform/services.h"
#include "slfile/item_table.h"

namespace torvik::editor {
namespace {

const char kBadName[] = "BAD FILE NAME AND/OR PATH OR DRIVE ERROR";
const char kPressAnyKey[] = "Press Any Key.";
const char kYesNo[] = "<Y> = Yes   <N> = No";
const char kYesNoShort[] = "<Y> = Yes  <N> = No";
const char kIsALink[] = " Is A Link.  Save It Under Another Name.";
const char kWasChanged[] = " Was Changed Since It Was Opened.  Overwrite It?";
constexpr int kDiskFull = 61;
constexpr int kEsc = 27;

// The failures that send the user back to the name question: bad file name or number,
// file not found, device unavailable, drive not ready, access refused, path not found.
bool isBadNameCode(int code) {
  switch (code) {
    case 52: case 53: case 64: case 68: case 70: case 71: case 75: case 76:
      return true;
    default:
      return false;
  }
}

std::string directoryPart(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string fileNamePart(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Checks that can be made before anything is written.
bool isUsableTarget(const std::string& target) {
  auto& files = platform::files();
  if (!IsDosFileName(fileNamePart(target))) return false;
  std::string directory = directoryPart(target);
  if (directory.empty()) directory = "./";
  if (!files.isDirectory(directory) || !files.isWritableDirectory(directory)) return false;
  return !files.isDirectory(target);
}

// An existing file is replaced by a rename, which a read-only file would not stop;
// it must refuse as it would refuse being removed.
int checkReplaceable(const std::string& target) {
  auto& files = platform::files();
  platform::FileHandle handle = 0;
  const int code = files.open(target, platform::OpenMode::ReadWrite, handle);
  if (code == 0) files.close(handle);
  return code;
}

// The name question. False when it was left with Esc.
bool askTargetName(const std::string& full, std::string& target) {
  using namespace console;
  SaveScreenArea(5, 10, 15, 70);
  PromptLayout = DefaultPromptLayout;
  PromptLayout.topRow = 5;
  PromptLayout.bottomRow = 7;
  PromptLayout.line1Offset = 1;
  PromptLayout.shadowPosition = 0;
  int result = NoWait;
  PromptBox("SAVE AS", "", "", result);
  PromptLayout = DefaultPromptLayout;
  DrawBox(10, 10, 12, 70, 6, 0x34, 0);
  SetCursor(11, 12);
  FirstKeyReplaces = 2;
  std::string text = full;
  int exitCode = 0;
  EditAnswerField(text, 56, FieldKind::FreeText, ":1:", exitCode);
  if (exitCode == 1) {
    RestoreScreenArea();
    return false;
  }
  target = text == full ? full : SaveAsTarget(text, shared.dataPath);
  RestoreScreenArea();
  return true;
}

enum class Outcome { Written, NotWritten, BadName };

// From the existence test to the written file, with the disk-full retries.
Outcome writeTarget(const std::string& target, bool saveAs) {
  using namespace console;
  if (!isUsableTarget(target)) return Outcome::BadName;
  for (;;) {
    int code = 0;
    if (platform::files().exists(target)) {
      if (saveAs) {
        const int answer = AskQuestion("File " + fileNamePart(target) + " Exists. Overwrite?",
                                       kYesNo, "YyNn");
        if (answer != 'Y' && answer != 'y') return Outcome::NotWritten;
      }
      code = checkReplaceable(target);
    }
    for (;;) {
      if (code == 0) {
        SaveScreenArea(7, 10, 15, 70);
        ShowNotice("Saving File.", "Please Wait.");
        code = slfile::writeSlFile(target);
        if (code == 0) {
          pendingChanges = false;
          RestoreScreenArea();
          return Outcome::Written;
        }
        if (code == kDiskFull) {
          const int answer = AskQuestion("Not Enough Space On Disk To Hold File.",
                                         "<R> = Retry   <Esc> = Abourt Save", "Rr");
          RestoreScreenArea();
          if (answer == kEsc) return Outcome::NotWritten;
          break;  // back to the existence test
        }
        RestoreScreenArea();
      }
      if (isBadNameCode(code)) return Outcome::BadName;
      // The general handler returns for Retry: the write runs again.
      RaiseRunTimeError(code);
      code = 0;
    }
  }
}

// The current file is open for the editor again. N is taken from it only after the
// table was written into it; otherwise the table is not the file's and N stays.
void reopenCurrentFile(bool takeRecordCount, std::int16_t recordCount) {
  const int code = slfile::reopenCurrentFile();
  if (!takeRecordCount || code != 0) console::shared.recordCount = recordCount;
}

enum class Check { Write, SaveAs, Stop };

// Before anything is written: never through a link, and never over the current file
// after another program changed it without asking. confirmed: the user said to overwrite.
Check checkTarget(const std::string& target, const std::string& full, bool& confirmed) {
  confirmed = false;
  // A directory of that name is a bad name, as it always was.
  if (slfile::isLinkOrOddFile(target) && !platform::files().isDirectory(target)) {
    console::ShowMessage(fileNamePart(target) + kIsALink, kPressAnyKey);
    return Check::SaveAs;
  }
  if (target == full && slfile::currentFileChangedOnDisk()) {
    const int answer = console::AskQuestion(fileNamePart(full) + kWasChanged, kYesNoShort, "YyNn");
    if (answer == 'Y' || answer == 'y') {
      confirmed = true;
      return Check::Write;
    }
    return answer == 'N' || answer == 'n' ? Check::SaveAs : Check::Stop;
  }
  return Check::Write;
}

}  // namespace

// The file list shows only names DOS could hold, so a name outside that form would be
// saved where the user can never open it again.
bool IsDosFileName(const std::string& name) {
  auto allowed = [](unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) != std::string_view::npos;
  };
  const auto dot = name.find('.');
  const std::string base = name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string::npos && ext.empty()) return false;
  for (unsigned char c : base + ext)
    if (!allowed(c)) return false;
  return true;
}

std::string SaveAsTarget(const std::string& typed, const std::string& dataPath) {
  const bool hasDirectory = typed.find('/') != std::string::npos;
  const std::string directory = hasDirectory ? directoryPart(typed) : dataPath;
  std::string name = hasDirectory ? fileNamePart(typed) : typed;
  const auto dot = name.find('.');
  if (dot != std::string::npos && dot >= 1)
    name = console::UpperCase(name.substr(0, dot + 1)) + "KTL";
  else
    name = console::UpperCase(name) + ".KTL";
  return directory + name;
}

void listview::writeViewPositionOnLeaving() {
  const std::string full = slfile::currentFullName();
  if (slfile::isLinkOrOddFile(full)) return;
  if (slfile::currentFileChangedOnDisk()) {
    const int answer =
        console::AskQuestion(fileNamePart(full) + kWasChanged, kYesNoShort, "YyNn");
    if (answer == 'N' || answer == 'n') saveSlFile(SaveMode::SaveAs);
    if (answer != 'Y' && answer != 'y') return;
  }
  slfile::writeViewPosition(slfile::viewTopIndex, slfile::viewCursorRow);
}

void saveSlFile(SaveMode mode) {
  const std::string full = slfile::currentFullName();
  std::string target = full;
  bool saveAs = mode == SaveMode::SaveAs;
  const std::int16_t recordCount = console::shared.recordCount;
  const bool pendingBefore = console::pendingChanges;
  bool closed = false;
  for (;;) {
    if (saveAs) {
      target = full;
      if (!askTargetName(full, target)) break;
    }
    bool confirmed = false;
    const Check check = checkTarget(target, full, confirmed);
    if (check == Check::Stop) break;
    if (check == Check::SaveAs) {
      saveAs = true;
      continue;
    }
    slfile::closeCurrentFile();
    closed = true;
    // An overwrite the user just agreed to is not asked about a second time.
    const Outcome outcome = writeTarget(target, saveAs && !confirmed);
    if (outcome == Outcome::Written) {
      if (target == full)
        listview::changesOnlyInACopy = false;
      else if (pendingBefore)
        listview::changesOnlyInACopy = true;
      reopenCurrentFile(target == full, recordCount);
      return;
    }
    if (outcome == Outcome::NotWritten) break;
    console::ShowMessage(kBadName, kPressAnyKey);
    saveAs = true;
  }
  if (closed) reopenCurrentFile(false, recordCount);
}

}  // namespace torvik::editor
