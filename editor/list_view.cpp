#include "editor/editor.h"

namespace torvik::editor {

void openListView(std::int16_t& result) { result = 1; }

}  // namespace torvik::editor
