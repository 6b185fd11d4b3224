/*
 * Paints the 25-row title screen in layers, where later output covers earlier output. The title
 * box takes rows 2 to 4 and the dot field rows 8 to 24; the credit line then overwrites part of
 * the last dot row, and the status line fills row 25. Along the way it sets the rows the menu bar
 * will use.
 */
#include "shell/title_screen.h"

#include "console/console.h"
#include "console/prompt_box.h"
#include "console/shared_state.h"

namespace torvik::shell {

const char kTitleLine[] = "VELDRAN KIT LIST BUILDER (TORVIK), v1.0";
const char kCreditLine[] = " TORVIK: supply lists for your tool kits and equipment ";
const char kFarewellLine[] = "TORVIK will keep your supply lists until next time.";

// A tool box: handle, lid with its seam, latch, body.
const char* const kDotPicture[14] = {
    "............................",
    "..........        ..........",
    "..........  ....  ..........",
    "....                    ....",
    "....  ................  ....",
    "....                    ....",
    "....  ......    ......  ....",
    "....  ......    ......  ....",
    "....                    ....",
    "....  ................  ....",
    "....  ................  ....",
    "....                    ....",
    "............................",
    "............................",
};

namespace {
constexpr char kDot = '\xF9';

std::string dots(int n) { return std::string(n, kDot); }
}  // namespace

std::string StatusLine(const std::string& dataPath) {
  std::string line = " Data Path> " + dataPath;
  // The label takes 12 columns, which leaves 68 for the path; a longer path loses its end.
  line.resize(80, ' ');
  return line;
}

void DrawDotBackground(int firstRow, int column, int foreground, int background) {
  // The background goes in the high four bits: foreground 9 on background 1 gives 16 + 9 = 25.
  const int colour = ((background & 0x0F) << 4) | (foreground & 0x0F);
  int row = firstRow;
  console::PrintAt(row++, column, dots(80), colour);
  for (const char* picture : kDotPicture) {
    // 24 dots, 28 picture columns and 28 dots make up the 80 columns.
    std::string line = dots(24);
    for (const char* p = picture; *p != '\0'; ++p) line += *p == '.' ? kDot : ' ';
    line += dots(28);
    console::PrintAt(row++, column, line, colour);
  }
  // With the row above the picture and its 14 rows, these two make 17 rows in all.
  console::PrintAt(row++, column, dots(80), colour);
  console::PrintAt(row, column, dots(80), colour);
}

void ShowTitleScreen() {
  using console::PromptLayout;
  console::ClearScreen();
  // RunMainLoop copies the master record over the menu record, so these rows must be set before
  // the menu is first drawn.
  console::shared.menuRecord.top = 7;
  console::shared.menuRecord.helpRow = 6;
  PromptLayout.topRow = 2;
  PromptLayout.bottomRow = 4;
  PromptLayout.line1Offset = 1;
  PromptLayout.shadowPosition = 4;
  int result = console::NoWait;
  console::PromptBox(kTitleLine, "", "", result);
  DrawDotBackground(8, 1, 9, 1);
  // Has to follow the dot field, which would otherwise cover it in row 24.
  console::PrintAt(24, 15, kCreditLine, console::InputFieldColour);
  console::PrintAt(25, 1, StatusLine(console::shared.dataPath), console::ScreenTextColour);
  // The layout is shared by all prompt boxes, so the usual one is put back for the next.
  PromptLayout = console::DefaultPromptLayout;
}

}  // namespace torvik::shell
