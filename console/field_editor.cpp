/*
 * Lets the user type at the end of one line of text, with Backspace but no movement inside it,
 * until a listed exit key or Enter. EditField takes the field's place from the cursor, reads
 * events into masterRecord, tests the exit list first, then filters printable characters by field
 * kind and draws them within the field's cells. Callers must therefore position the cursor before
 * the call. The replace flag, the grid flag and the pending-changes mark are globals shared with
 * the callers.
 */
#include "console/field_editor.h"

#include <algorithm>

#include "console/console.h"
#include "console/shared_state.h"

namespace torvik::console {

int FirstKeyReplaces = 0;
bool InEditorGrid = false;

bool InExitKeyList(const ExitKeyList& list, int code) {
  // The colons on both sides keep 1 from matching inside 21. Neighbours may share a colon:
  // ":1:28:" contains both ":1:" and ":28:".
  return list.find(":" + std::to_string(code) + ":") != std::string::npos;
}

std::string TrimField(const std::string& text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\0'; };
  std::size_t b = 0, e = text.size();
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// True when one or both of the two lowest shift bits are set and no higher one is.
bool onlyShift(int shiftState) { return shiftState >= 1 && shiftState <= 3; }

// The Ctrl keys the item editor turns into its navigation codes; 0 when not remapped.
int remappedCtrlKey(int charCode) {
  switch (charCode) {
    case 1: return 300;
    case 9: return 82;
    case 10: return 71;
    case 12: return 80;
    case 13: return 81;
    case 15: return 72;
    case 21: return 73;
    default: return 0;
  }
}

// Applies the character rules of the field kind; false when the character is refused.
bool filterByKind(char& c, int kind, const std::string& text, int pos, int shiftState) {
  if (kind > 20) {
    static const std::string numeric = "+-.0123456789";
    if (numeric.find(c) == std::string::npos) return false;
    const bool sign = c == '+' || c == '-';
    // Position 0 is the sole place for a sign: "-12.5" passes for kind 21, "1-2" loses its minus.
    if (sign && pos != 0) return false;
    if (c == '.' && (kind == 22 || text.find('.') != std::string::npos)) return false;
    if (kind > 30 && (sign || c == '.')) return false;
  }
  if (kind == 1 || kind == 12) c = upper(c);
  if (kind == 12 && !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
  if (kind == 13) {
    const bool wordStart = pos == 0 || (!text.empty() && (text.back() == ' ' || text.back() == '-'));
    if (wordStart) {
      c = upper(c);
      // Shift reverses the automatic capital: at the start of a word a plain y becomes Y, while
      // Shift+Y gives y.
      if (onlyShift(shiftState)) c = lower(c);
    }
  }
  // The colon follows 9 in ASCII, so one range covers digits and colon. Letters were upper-cased
  // above; without that, lower-case input would be refused here.
  if (kind == 1 && c != '\\' && !((c >= '0' && c <= ':') || (c >= 'A' && c <= 'Z'))) return false;
  if (kind == 15) c = upper(c);
  return true;
}

// The field's cells; nothing is ever drawn outside them. A text longer than the
// field (an old value wider than the field, such as a deep data path) is kept whole;
// while it is edited the field shows its end, where Backspace works, and once the
// edit is over its beginning.
struct Field {
  int row, column, width;

  void fill(int colour) const { PrintAt(row, column, std::string(width, ' '), colour); }
  void show(const std::string& text, int colour) const {
    PrintAt(row, column, text.substr(0, static_cast<std::size_t>(width)), colour);
  }
  void showEnd(const std::string& text, int colour) const {
    const std::size_t w = static_cast<std::size_t>(width);
    PrintAt(row, column, text.size() > w ? text.substr(text.size() - w) : text, colour);
  }
  void put(int offset, char c, int colour) const {
    if (offset >= 0 && offset < width) PrintAt(row, column + offset, std::string(1, c), colour);
  }
};

}  // namespace

void EditField(std::string& text, int width, int kind, const ExitKeyList& exitKeys,
               int& exitCode) {
  exitCode = 0;
  text = TrimField(text);
  // Equals the text length throughout the edit, which is why Backspace can simply cut the text at
  // this position.
  int pos = static_cast<int>(text.size());
  Field field{0, 0, std::max(width, 0)};
  // Must be read before the first drawing, because PrintAt moves the cursor.
  GetCursor(field.row, field.column);
  const int textColour = masterRecord.fieldTextColour;

  field.fill(InputFieldColour);
  ShowCursor();
  // Printed after the fill so that the cursor ends up behind the text.
  field.showEnd(text, textColour);

  // Events land in the master record, so the key that ended the edit can still be read there
  // afterwards.
  ConsoleRecord& ev = masterRecord;
  std::string key;
  for (;;) {
    ReadInput(ev, key);
    if (ev.scanCode == 0 && ev.charCode == 0) {
      if (ev.leftButton == 0 && ev.rightButton == 0) WaitForInput();
      continue;
    }
    if (key.empty()) continue;  // mouse buttons
    const bool ctrl = IsCtrlHeld();

    int scan = ev.scanCode;
    // Characters 9 and 13 also come from plain TAB and Enter, so the remapping asks for Ctrl as
    // the sole modifier.
    if (ctrl && InEditorGrid && ev.shiftState == 4) {
      if (int mapped = remappedCtrlKey(ev.charCode); mapped != 0) {
        scan = mapped;
        if (ev.charCode == 9) FirstKeyReplaces = 2;
      }
    }

    const int cc = ev.charCode;
    // The character test keeps typed characters from ending the edit through their scan code. With
    // 71 listed, Home (character 0) ends it, but a keypad 7 has the same scan code and is typed.
    if (InExitKeyList(exitKeys, scan) && (cc == 0 || cc == 13 || cc == 27 || cc == 9 || ctrl)) {
      if (scan == 82) pendingChanges = true;
      exitCode = scan;
      break;
    }
    if (cc == 0) continue;

    // Character keys that get this far count as a change, an unlisted Enter included.
    pendingChanges = true;

    const auto typed = static_cast<unsigned char>(key[0]);
    if (key.size() == 1 && typed == 8) {
      if (pos == 0) {
        Beep();
      } else {
        --pos;
        text.resize(static_cast<std::size_t>(pos));
        // Once the text is shorter than the field, blanking one cell is enough. While it still
        // fills the field, the visible end shifts and must be redrawn: at width 10, going from 12
        // to 11 characters redraws the field, going from 10 to 9 blanks the last cell.
        if (pos < field.width) {
          field.put(pos, ' ', textColour);
          // Printing the blank moved the cursor one cell on; this brings it back to where the next
          // character goes.
          SetCursor(field.row, field.column + pos);
        } else {
          field.showEnd(text, textColour);
        }
      }
      continue;
    }

    if (typed >= 32 && typed <= 126) {
      char c = static_cast<char>(typed);
      if (filterByKind(c, kind, text, pos, ev.shiftState)) {
        if (pos < field.width) {
          ++pos;
          if (FirstKeyReplaces == 1) {
            pos = 1;
            text.clear();
            if (kind == FieldKind::Words) c = ev.shiftState == 0 ? upper(c) : lower(c);
            field.fill(textColour);
            FirstKeyReplaces = 2;
          }
          text += c;
          field.put(pos - 1, c, textColour);
        } else if (FirstKeyReplaces == 1 && field.width > 0) {
          FirstKeyReplaces = 2;
          pos = 1;
          if (kind == FieldKind::Words && ev.shiftState == 0) c = upper(c);
          field.fill(textColour);
          text = std::string(1, c);
          field.put(0, c, textColour);
        } else {
          Beep();
        }
      }
    }

    // A listed Enter has already left the loop above, so this one ends the edit with exitCode
    // still 0.
    if (key.size() == 1 && typed == 13) break;
  }

  while (!text.empty() && text.back() == ' ') text.pop_back();
  HideCursor();
  field.fill(ScreenTextColour);
  field.show(text, ScreenTextColour);
}

void EditAnswerField(std::string& text, int width, int kind, const ExitKeyList& exitKeys,
                     int& exitCode) {
  const bool pendingBefore = pendingChanges;
  try {
    EditField(text, width, kind, exitKeys, exitCode);
  } catch (...) {
    // ReadInput and WaitForInput can throw TerminationRequested out of the edit; whoever catches
    // it must see the mark as it was before the question.
    pendingChanges = pendingBefore;
    throw;
  }
  pendingChanges = pendingBefore;
}

}  // namespace torvik::console
