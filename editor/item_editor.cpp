#include "editor/editor.h"

namespace torvik::editor {

int editItems(int startIndex, EditorCaller, bool) { return startIndex; }

}  // namespace torvik::editor
