// The scrolling pick list with tagging and its scroll bar.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"

namespace torvik::console {

// entries[0] is not shown; the list ends at the first empty entry. Tagging is enabled
// when tags has the same size as entries (flags 0 or -1). exitKeys[0] is unused; an
// event whose key text equals one of exitKeys[1..] ends the list (an empty entry matches
// a mouse press).
void PickList(ConsoleRecord& record, std::vector<std::string>& entries, const std::string& title,
              std::vector<int>& tags, const std::vector<std::string>& exitKeys);

// Draws or updates the vertical scroll bar on the record's right frame line.
void ScrollBar(const ConsoleRecord& record, int total, int position);

}  // namespace torvik::console
