#include "console/field_editor.h"

namespace torvik::console {

int FirstKeyReplaces = 0;
bool InEditorGrid = false;

bool InExitKeyList(const ExitKeyList& list, int code) {
  return list.find(":" + std::to_string(code) + ":") != std::string::npos;
}
void EditField(std::string&, int, int, const ExitKeyList&, int& exitCode) { exitCode = 1; }
std::string TrimField(const std::string& text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\0'; };
  std::size_t b = 0, e = text.size();
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

}  // namespace torvik::console
