/*
 * Changes only a to z, whatever the locale, and strips trailing spaces; text of nothing but spaces
 * becomes empty.
 */
#include "console/text.h"

namespace torvik::console {

std::string UpperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string TrimTrailingBlanks(const std::string& text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

}  // namespace torvik::console
