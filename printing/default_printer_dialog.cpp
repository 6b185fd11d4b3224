/*
 * Lets the user pick one of the stored printers from a list, keeps its number as the default and
 * makes it the active one. The number is the position in printerTable counted from 1, brought into
 * range before the list opens and again after it closes. On Esc too, the configuration is written
 * and the printer activated at the end.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "console/configuration_file.h"
#include "console/console.h"
#include "console/pick_list.h"
#include "console/prompt_box.h"
#include "console/shared_state.h"
#include "printing/print_text.h"
#include "printing/printer_table.h"
#include "printing/printing.h"

namespace torvik::printing {

namespace {

const char kTitle[] = "── Available Printers ───";
constexpr int kListTop = 8, kListLastBottom = 15, kListLeft = 26, kListRight = 54;

void showBanner(int top, const std::string& text) {
  using console::PromptLayout;
  // PromptLayout is shared state, so it goes back to the default once the notice is drawn. With
  // top 2 the box spans rows 2 to 4 and its text stands on row 3.
  PromptLayout.topRow = static_cast<std::int16_t>(top);
  PromptLayout.bottomRow = static_cast<std::int16_t>(top + 2);
  PromptLayout.line1Offset = 1;
  console::ShowNotice(text);
  PromptLayout = console::DefaultPromptLayout;
}

}  // namespace

void defaultPrinterDialog() {
  auto& shared = console::shared;
  const int n = static_cast<int>(printerTable.size());
  if (shared.defaultPrinter < 1 || shared.defaultPrinter > n) shared.defaultPrinter = 1;

  showBanner(2, "SET DEFAULT PRINTER");
  showBanner(20, "Highlight Desired Printer and Press <ENTER>");

  // Every name as its 25 stored characters: a never-edited printer is not an empty entry,
  // which would end the list.
  std::vector<std::string> entries(1);
  // Entry 0 is a filler, so entry k is printer k and selectedIndex needs no shift.
  for (const PrinterRecord& r : printerTable) {
    std::string name = r.name.substr(0, kPrinterFieldWidth);
    name.resize(kPrinterFieldWidth, ' ');
    entries.push_back(name);
  }
  entries.emplace_back();
  std::vector<int> noTags;
  const std::vector<std::string> exitKeys = {"", "\x1B", "\r", ""};

  console::ConsoleRecord list = console::masterRecord;
  list.listMode = 0;
  list.top = kListTop;
  // Three printers put the bottom at row 12; from six on it stays at row 15.
  list.bottom = static_cast<std::int16_t>(std::min(n + 9, kListLastBottom));
  list.left = kListLeft;
  list.right = kListRight;
  list.selectedIndex = shared.defaultPrinter;
  if (n > 0) console::PickList(list, entries, Cp437(kTitle), noTags, exitKeys);

  const bool cancelled = list.keyText == "\x1B";
  // Esc keeps the earlier number; with no printers the list never ran, so its key and index mean
  // nothing.
  if (n > 0 && !cancelled) shared.defaultPrinter = static_cast<std::int16_t>(std::clamp<int>(list.selectedIndex, 1, n));
  console::WriteConfiguration();
  activatePrinter(shared.defaultPrinter);
}

}  // namespace torvik::printing
