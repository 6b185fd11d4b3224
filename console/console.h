// Screen and keyboard primitives: the console settings record, the palette, and the
// drawing, area, cursor and input operations every screen is built from.
// Rows and columns are 1-based; all drawing is clipped to the 80x25 screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

namespace torvik::console {

// The console settings record. Every field is a signed 16-bit value.
struct ConsoleRecord {
  // The last input event.
  std::int16_t shiftState = 0;
  std::int16_t scanCode = 0;
  std::int16_t charCode = 0;
  std::int16_t leftButton = 0;
  std::int16_t rightButton = 0;
  // The display.
  std::int16_t videoSegment = 0;
  std::int16_t screenRows = 25;
  std::int16_t screenColumns = 80;
  std::int16_t videoMode = 3;
  std::int16_t mouseButtons = 0;
  // Lists and menus.
  std::int16_t listMode = 0;
  std::int16_t top = 1, left = 1, bottom = 25, right = 80;
  std::int16_t boxStyle = 1;
  std::int16_t frameColour = 0;
  std::int16_t shadowColour = 0;
  std::int16_t shadowPosition = 0;
  std::int16_t fillColour = 0;
  std::int16_t highlightColour = 0;
  std::int16_t letterColour = 0;
  std::int16_t fieldTextColour = 0;
  std::int16_t wrapAround = 0;
  std::int16_t disabledColour = 0;
  std::int16_t disabledHighlightColour = 0;
  std::int16_t barColour = 0;
  std::int16_t titleHighlightColour = 0;
  std::int16_t titleLetterColour = 0;
  std::int16_t helpRow = 5;
  std::int16_t menu = 0;
  std::int16_t selectedIndex = 0;
  std::int16_t menuBeep = 0;
  std::int16_t areaColour = 0;
  std::int16_t shadowWidth = 2;
  std::int16_t shadowHeight = 1;
  // Key text of the last event: one character, NUL + scan code, or empty.
  std::string keyText;
};

// The master record, filled by InitConsole.
extern ConsoleRecord masterRecord;

// Stand-alone palette values.
extern int ScreenTextColour;
extern int InputFieldColour;
extern int RowHighlightColour;

// Detects the display, fills the master record and picks the colour or monochrome set.
// False when the console cannot be initialised.
bool InitConsole(ConsoleRecord& master);
// Hands back what InitConsole took over.
void ReleaseConsole();

// The colour ClearScreen fills with (foreground 0-15, background 0-7).
void SetScreenColour(int foreground, int background);
int ScreenColour();
void ClearScreen();
void PrintAt(int row, int column, const std::string& text, int colour);
void DrawBox(int top, int left, int bottom, int right, int style, int colour, int shadow);
// Frame, fill and shadow of the record's rectangle.
void DrawBoxFromRecord(const ConsoleRecord& record);

// Area save and restore: the rectangle plus its shadow strips (when shadowColour is
// not 0), clipped to the screen. SaveArea returns a handle, or -1 when the reserve for
// saved areas is used up.
int SaveArea(const ConsoleRecord& record);
void RestoreArea(int handle);  // writes the cells back and releases the handle
void ReleaseArea(int handle);  // releases without writing back
// The single-slot form over a copy of the master record.
void SaveScreenArea(int top, int left, int bottom, int right);
void RestoreScreenArea();

// Moves the rows of the rectangle up (direction 1) or down (direction 2); the rows
// uncovered are blanked in InputFieldColour.
void ScrollScreenArea(int top, int left, int bottom, int right, int lines, int direction);
void SetAreaColour(const ConsoleRecord& record);

void SetCursor(int row, int column);
void GetCursor(int& row, int& column);
void ShowCursor();
void HideCursor();

// Thrown by ReadInput and WaitForInput once the console reports a termination signal
// (a hang-up, SIGTERM, ...): every screen is left as it stands, and the program's top
// level puts unsaved changes aside and ends with 128 + signal.
struct TerminationRequested {
  int signal;
};

// Polls once without waiting and reports the event into the record's event fields and
// keyText (see ConsoleRecord). No event: scanCode and charCode both 0.
void ReadInput(ConsoleRecord& record, std::string& keyText);
// Blocks until input may be waiting. Loops that wait for a key call this between polls.
void WaitForInput();
// True when the last key event carried Ctrl.
bool IsCtrlHeld();
void FlushKeyboard();
void Beep();
void ShowMouse();
void HideMouse();
int ReadScreenChar(int row, int column);
int ReadScreenAttr(int row, int column);

// DOS-style directory search into the buffer, which is made to hold every match.
// Returns the count, or -1 (the failure is recorded for ReportDosError).
int ReadDirectory(const std::string& pattern, int attributeMask,
                  std::vector<platform::DirectoryEntry>& buffer);

// Frame characters of a box style, in the order TL TR BL BR top left bottom right.
std::string BoxCharacters(int boxStyle);

}  // namespace torvik::console
