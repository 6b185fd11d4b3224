// What the list view, its item operations and the numbering share inside the editor.
// The window is slfile::viewTopIndex / slfile::viewCursorRow; N is
// console::shared.recordCount; the table always holds N + 1 entries.
#pragma once

#include <string>

#include "slfile/item_table.h"

namespace torvik::editor::listview {

constexpr int kFirstRow = 3;
constexpr int kLastRow = 15;
constexpr int kWindowRows = kLastRow - kFirstRow + 1;

int recordCount();
int topIndex();
int cursorRow();
void setWindow(int top, int row);
// top index + cursor row - 3.
int currentIndex();

// The 80 characters of one item line (the frame's empty line with the record's fields
// and its record number put in).
std::string itemLine(const slfile::Record& record, int recordNumber);
// Draws one screen row of the window (the empty line below the last item) and gives it
// the bar when it is the cursor row.
void drawRow(int row);
void drawAllRows();
void drawBar(int row);
void drawStatusLine();
void drawAutoNumberMark();
void drawScreen();

// Bar down one line: cursor row + 1, or top index + 1 on the last row.
void moveBarDown();
// The bar on the table: never past the new-item slot, top index at least 4.
void keepBarOnTable();
// Entries the 16-bit record count still has room for.
int roomForItems();
// `count` blank items at index (4..N + 1: behind the slot, which then becomes an item), in
// one move of the table; the caller checks room.
void insertBlanks(int index, int count);

// F4, F5 (true when an item was deleted), F6.
void insertItems();
bool deleteCurrentItem();
void noteLine();

// Set when a Save As to another name took changes that the current file does not have:
// nothing is pending any more, yet the table is not the current file's, so leaving must
// neither take N from that file nor write the table's header records into it. Cleared by
// opening a file and by a save to the current file.
extern bool changesOnlyInACopy;

// Leaving a file without pending changes: the view position goes into the file (only its
// two words), unless the file is a link or not a regular file; when another program
// changed the file since it was loaded, the user is asked first (No: Save As).
void writeViewPositionOnLeaving();

// A number typed into a text field: leading blanks skipped, an optional sign, digits and
// an optional fraction, rounded to the nearest integer with a half going to the even
// neighbour. Whatever follows the number is ignored; a text that does not start with a
// number counts 0.
long numberValue(const std::string& text);

}  // namespace torvik::editor::listview
