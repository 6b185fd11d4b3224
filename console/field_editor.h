// The field editor: the one routine through which text is typed.
#pragma once

#include <string>

namespace torvik::console {

// Field kinds (character rules).
namespace FieldKind {
constexpr int DriveAndPath = 1;   // backslash, digits, colon, A-Z (upper-cased)
constexpr int Code = 12;          // digits and A-Z (upper-cased)
constexpr int Words = 13;         // 32-126, word capitals
constexpr int FreeText = 14;      // 32-126 as typed (also 2 and any other value)
constexpr int Capitals = 15;      // 32-126, upper-cased
constexpr int Number = 21;        // sign first, one point (21-30 except 22)
constexpr int WholeNumber = 22;   // sign first, no point
constexpr int Digits = 31;        // above 30: digits only
}  // namespace FieldKind

// 1 before a call: the first accepted character replaces the old content; EditField
// sets it to 2 once that has happened. Any other value: characters are appended.
extern int FirstKeyReplaces;
// Set while the item editor runs: enables the Ctrl-key remapping.
extern bool InEditorGrid;

// Exit-key list: decimal scan codes each enclosed in colons, e.g. ":1:28:".
using ExitKeyList = std::string;
bool InExitKeyList(const ExitKeyList& list, int code);

// Edits text in place at the cursor position, width cells wide. exitCode receives the
// scan code of the listed key that ended the edit, or 0 for an unlisted Enter.
void EditField(std::string& text, int width, int kind, const ExitKeyList& exitKeys,
               int& exitCode);

// EditField for the answer to a question (a count, a range, a name, a path, a search
// text): the answer is not SL data, so the open SL's pending-changes mark stays as it was
// before the question; the operation that uses the answer marks its own change.
void EditAnswerField(std::string& text, int width, int kind, const ExitKeyList& exitKeys,
                     int& exitCode);

// Trims blanks, TABs and NULs from both ends.
std::string TrimField(const std::string& text);

}  // namespace torvik::console
