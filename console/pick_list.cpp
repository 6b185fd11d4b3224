#include "console/pick_list.h"

namespace torvik::console {

void PickList(ConsoleRecord&, std::vector<std::string>&, const std::string&, std::vector<int>&,
              const std::vector<std::string>&) {}
void ScrollBar(const ConsoleRecord&, int, int) {}

}  // namespace torvik::console
