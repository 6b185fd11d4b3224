// Small text helpers shared by the screens.
#pragma once

#include <string>

namespace torvik::console {

// ASCII letters to capitals; CP437 bytes above 127 are left as they are.
std::string UpperCase(std::string text);
// The text without its trailing blanks.
std::string TrimTrailingBlanks(const std::string& text);

}  // namespace torvik::console
