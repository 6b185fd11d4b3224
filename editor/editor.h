// The SL editor: the list view, the item operations, numbering, save and the item editor.
#pragma once

#include <cstdint>

namespace torvik::editor {

// File > Open / New: result 0 after F2, 1 after Esc, 2 after Esc at "No Items In>",
// kRefusedFile when the file could not be opened (another program has it, or it is no SL
// file: the message was shown).
constexpr std::int16_t kRefusedFile = 3;
void openListView(std::int16_t& result);

enum class EditorCaller { ListView, Search };
// The item editor; returns the table index it was left on.
int editItems(int startIndex, EditorCaller caller, bool titleMode);

enum class SaveMode { Plain, SaveAs };
// Saves the table; a completed save clears the pending-changes mark.
void saveSlFile(SaveMode mode);

enum class NumberingMode { Initial, Renumber, NewItems };
void autoNumberMenu(int currentIndex);
void numberItems(NumberingMode mode, int currentIndex);

// The count last entered at "Add How Many Items?".
extern int lastInsertCount;

}  // namespace torvik::editor
