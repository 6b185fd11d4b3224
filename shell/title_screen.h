// The title screen: boxed title, dot field with its picture, credit line, status line.
#pragma once

#include <string>

namespace torvik::shell {

extern const char kTitleLine[];
// 55 characters, beginning and ending with a blank.
extern const char kCreditLine[];
// The second line of the farewell box.
extern const char kFarewellLine[];
// The 14 rows of 28 columns in the middle of the dot field: '.' a dot, ' ' a blank.
extern const char* const kDotPicture[14];

void ShowTitleScreen();
void DrawDotBackground(int firstRow, int column, int foreground, int background);
// " Data Path> " and the path, blank-padded and cut to the 80 columns.
std::string StatusLine(const std::string& dataPath);

}  // namespace torvik::shell
