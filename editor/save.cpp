#include "editor/editor.h"

namespace torvik::editor {

void saveSlFile(SaveMode) {}

}  // namespace torvik::editor
