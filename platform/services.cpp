/*
 * Holds the one shared Services record, built on first use.
 */
#include "platform/services.h"

namespace torvik::platform {

Services& services() {
  static Services s;
  return s;
}

}  // namespace torvik::platform
