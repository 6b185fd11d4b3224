#include "console/stored_screen.h"

namespace torvik::console {

void StoredScreen(int, int, int) {}

}  // namespace torvik::console
