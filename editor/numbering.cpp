#include "editor/editor.h"

namespace torvik::editor {

int lastInsertCount = 0;
void autoNumberMenu(int) {}
void numberItems(NumberingMode, int) {}

}  // namespace torvik::editor
