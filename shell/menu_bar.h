// The pull-down menu bar: a bar of titles, a help line and a drop-down box of items,
// driven by the menu tables and the settings of the console record it is given.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"

namespace torvik::shell {

constexpr int kMenuCount = 5;    // menus 1..5; 0 is not used
constexpr int kMenuEntries = 6;  // entry 0 is the title, 1..6 the items

// Four parallel tables indexed [menu][entry].
struct MenuTablesRecord {
  std::string menuTexts[kMenuCount + 1][kMenuEntries + 1];
  std::string helpTexts[kMenuCount + 1][kMenuEntries + 1];
  std::int16_t letterPositions[kMenuCount + 1][kMenuEntries + 1] = {};
  std::int16_t disabledFlags[kMenuCount + 1][kMenuEntries + 1] = {};
};

// Key texts 1..4 that end a menu call when no other rule takes the key; entry 0 unused.
using HotKeyList = std::string[5];

extern MenuTablesRecord MenuTables;
extern HotKeyList hotKeys;

// Fills MenuTables with the program's menus (once per run).
void FillMenuTables(MenuTablesRecord& tables);

// The scan code of the key that carries an access character ("0".."Z", upper-cased
// first), or 0 when the character has none.
int AccessKeyScanCode(int character);

// Runs one menu call. On return the record holds the highlighted title (menu), the
// chosen item (selectedIndex, 0 when no menu was open) and the key that ended the call.
// A mouse press is never taken as a key: a press on a title opens its menu, a press on
// an enabled item chooses it (reported as Enter), any other press is ignored.
// False when the screen could not be saved: nothing was drawn and no key was read.
bool PullDownMenu(console::ConsoleRecord& record, const MenuTablesRecord& tables,
                  const HotKeyList& keys);

}  // namespace torvik::shell
