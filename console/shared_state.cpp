/*
 * Defines the program-wide state once; pendingChanges starts out clear.
 */
#include "console/shared_state.h"

namespace torvik::console {
SharedState shared;
bool pendingChanges = false;
}  // namespace torvik::console
