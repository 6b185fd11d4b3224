/*
 * Draws a framed box with one or two centred lines and, unless it is a notice, waits for a key and
 * then puts back the screen beneath. PromptBox does the work: the incoming result chooses between
 * notice and waiting, and an empty key set between message and question. ShowNotice, ShowMessage,
 * AskQuestion and ReportDosError only choose its arguments. Rows and shadow come from the shared
 * PromptLayout, and an installed unattended handler is called before a waiting box is painted.
 */
#include "console/prompt_box.h"

#include <algorithm>

#include "console/console.h"
#include "platform/console.h"
#include "platform/services.h"

namespace torvik::console {

// PromptBox reads this record at each call, so a change applies to the boxes drawn after it. With
// the default values the frame spans rows 7 to 13 and the two texts land on rows 9 and 11.
PromptLayoutRecord PromptLayout;
PromptLayoutRecord DefaultPromptLayout;

namespace {

constexpr int kEsc = 27;
// PromptBox consults this for waiting boxes only, so notices are still painted while a handler is
// set.
UnattendedBoxHandler unattendedBox = nullptr;

// Centred on column 40 inside the box. The system's own texts are at most 69
// characters, but a message that carries a path can be longer than the screen: the
// box is then held to columns 1 to 80 and the line cut to the box's interior.
void printLine(int row, const std::string& line, int left, int right) {
  const int interior = std::max(right - left - 1, 0);
  std::string shown = line.substr(0, static_cast<std::size_t>(interior));
  const int len = static_cast<int>(shown.size());
  int column = 40 - static_cast<int>(line.size()) / 2;
  // The upper bound keeps the last character one column left of the right frame line. A
  // 100-character line in a box from 1 to 80 is cut to 78, its centred start of -10 is raised to
  // 2, and it ends in column 79. The inner max keeps the bounds in order, which std::clamp
  // requires.
  column = std::clamp(column, left + 1, std::max(right - len, left + 1));
  PrintAt(row, column, shown, 0);
}

void waitForAnswer(const std::string& keySet, int& result) {
  ConsoleRecord& ev = masterRecord;
  std::string key;
  // Esc is added only to a set that has keys. Adding it to an empty set would turn a message that
  // any key ends into one that only Esc ends.
  const std::string answers = keySet.empty() ? std::string() : keySet + static_cast<char>(kEsc);
  for (;;) {
    ReadInput(ev, key);
    // No key and no button means nothing has happened yet, so the loop sleeps in WaitForInput
    // instead of spinning.
    if (ev.scanCode == 0 && ev.charCode == 0 && ev.leftButton == 0 && ev.rightButton == 0) {
      WaitForInput();
      continue;
    }
    // An event without key text, such as a mouse press, does not answer the box.
    if (key.empty()) continue;
    if (answers.empty()) return;
    // The comparison is exact, so a question that takes either case must list both, as in "YyNn".
    // The character is stored as typed.
    if (ev.charCode != 0 && answers.find(static_cast<char>(ev.charCode)) != std::string::npos) {
      result = ev.charCode;
      return;
    }
  }
}

}  // namespace

void PromptBox(const std::string& line1, const std::string& line2, const std::string& keySet,
               int& result) {
  const int len1 = static_cast<int>(line1.size());
  const int len2 = static_cast<int>(line2.size());
  const int L = len2 >= len1 ? len2 : len1;

  // Work on a copy: the box's frame and colours must not stay behind in the shared record, which
  // waitForAnswer also uses for its events.
  ConsoleRecord box = masterRecord;
  box.top = PromptLayout.topRow;
  box.bottom = PromptLayout.bottomRow;
  // The frame grows with the longer line but never gets narrower than columns 29 to 51. A longest
  // line of 20 gives 26 to 54; one of 10 would give 31 to 49 and is widened to 29 to 51.
  box.left = static_cast<std::int16_t>(std::max(std::min(36 - L / 2, 29), 1));
  box.right = static_cast<std::int16_t>(std::min(std::max(44 + L / 2, 51), platform::kScreenColumns));
  box.boxStyle = 7;
  box.shadowPosition = PromptLayout.shadowPosition;
  box.shadowWidth = 2;
  box.shadowHeight = 1;

  // Decided before waiting, because waitForAnswer overwrites result. NoWait is 400, above any
  // one-byte character code.
  const bool wait = result != NoWait;
  if (wait && unattendedBox != nullptr) unattendedBox(line1, line2);
  // The area must be saved before the box is drawn over it. The -1 of a notice is never used,
  // since a notice returns before the restore.
  const int saved = wait ? SaveArea(box) : -1;

  DrawBoxFromRecord(box);
  printLine(box.top + PromptLayout.line1Offset, line1, box.left, box.right);
  if (!line2.empty()) printLine(box.top + PromptLayout.line2Offset, line2, box.left, box.right);

  if (!wait) return;
  try {
    waitForAnswer(keySet, result);
  } catch (...) {
    // An exception out of the wait, such as a request to end the program, must not leave the saved
    // area held.
    ReleaseArea(saved);
    throw;
  }
  RestoreArea(saved);
}

void SetUnattendedBoxHandler(UnattendedBoxHandler handler) { unattendedBox = handler; }

void ShowNotice(const std::string& line1, const std::string& line2) {
  int result = NoWait;
  PromptBox(line1, line2, "", result);
}

void ShowMessage(const std::string& line1, const std::string& line2) {
  int result = 0;
  PromptBox(line1, line2, "", result);
}

// Returns the key's character code, 27 for Esc. With an empty key set any key ends the box and the
// return value stays 0.
int AskQuestion(const std::string& line1, const std::string& line2, const std::string& keySet) {
  int result = 0;
  PromptBox(line1, line2, keySet, result);
  return result;
}

// Numbers in the gaps of the table, such as 14, 37 to 49 and 81, get the default text.
std::string DosErrorText(int dosCode) {
  switch (dosCode) {
    case 1: return "Invalid DOS function number";
    case 2: return "File not found";
    case 3: return "Path not found";
    case 4: return "Too many files - no handles left";
    case 5: return "Access denied";
    case 6: return "Invalid handle";
    case 7: return "Memory control blocks destroyed";
    case 8: return "Insufficient memory";
    case 9: return "Invalid memory block address";
    case 10: return "Invalid environment";
    case 11: return "Invalid format";
    case 12: return "Invalid access code";
    case 13: return "Invalid data";
    case 15: return "Invalid drive";
    case 16: return "Attempt to remove current directory";
    case 17: return "Not same device";
    case 18: return "No (more) matching files";
    case 19: return "Disk write protected";
    case 20: return "Invalid drive or device number";
    case 21: return "Drive or device not ready (no disk, door open, etc)";
    case 22: return "Unknown command sent to device driver";
    case 23: return "Drive or device data (CRC) error";
    case 24: return "Invalid device drive request structure";
    case 25: return "Seek error";
    case 26: return "Unknown media type";
    case 27: return "Sector not found";
    case 28: return "Printer out of paper";
    case 29: return "Drive or device write fault (or Disk Full)";
    case 30: return "Drive or device read fault";
    case 31: return "General drive or device failure";
    case 32: return "Sharing violation";
    case 33: return "Lock violation";
    case 34: return "Invalid disk change";
    case 35: return "FCB unavailable";
    case 36: return "Sharing buffer overflow";
    case 50: return "Network request not supported";
    case 51: return "Remote computer not listening";
    case 52: return "Duplicate name on network";
    case 53: return "Network name not found";
    case 54: return "Network busy";
    case 55: return "Network device no longer exists";
    case 56: return "Net BIOS command limit exceeded";
    case 57: return "Network adapter hardware error";
    case 58: return "Incorrect response from network";
    case 59: return "Unexpected network error";
    case 60: return "Incompatible remote adapter";
    case 61: return "Print queue full";
    case 62: return "Not enough space for print file";
    case 63: return "Print file deleted";
    case 64: return "Network name deleted";
    case 65: return "Access denied";
    case 66: return "Network device type incorrect";
    case 67: return "Network name not found";
    case 68: return "Network name limit exceeded";
    case 69: return "Net BIOS session limit exceeded";
    case 70: return "Temporarily paused";
    case 71: return "Network request not accepted";
    case 72: return "Print/disk redirection paused";
    case 80: return "File already exists";
    case 82: return "Cannot make directory entry";
    case 83: return "Interrupt 24H failure";
    case 84: return "Too many redirections";
    case 85: return "Duplicate redirection";
    case 86: return "Invalid password";
    case 87: return "Invalid parameter";
    case 88: return "Network device fault";
    default: return "Unrecognized error number";
  }
}

// Codes 1 to 12 and 15 carry the same text as DosErrorText gives for the code plus 19: 2 here
// reads like 21 there.
std::string DeviceErrorText(int deviceCode) {
  switch (deviceCode) {
    case 0: return "Attempt to write on write-protected disk";
    case 1: return "Invalid drive or device number";
    case 2: return "Drive or device not ready (no disk, door open, etc)";
    case 3: return "Unknown command sent to device driver";
    case 4: return "Drive or device data (CRC) error";
    case 5: return "Invalid device drive request structure";
    case 6: return "Seek error";
    case 7: return "Unknown media type";
    case 8: return "Sector not found";
    case 9: return "Printer out of paper";
    case 10: return "Drive or device write fault (or Disk Full)";
    case 11: return "Drive or device read fault";
    case 12: return "General drive or device failure";
    case 15: return "Invalid disk change";
    default: return "Unrecognized error number";
  }
}

// The text is looked up from the file services' last error at the time of this call, not from
// code, so call it right after the operation that failed.
void ReportDosError(int code) {
  if (code != -1) return;
  int result = 0;
  PromptBox(DosErrorText(platform::files().lastError().dosCode), "Press Any Key.", "", result);
}

}  // namespace torvik::console
