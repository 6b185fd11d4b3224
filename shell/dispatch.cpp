/*
 * Carries out a menu choice by calling the operation that owns it. Choices that work on files go
 * through SelectFiles first, which leaves the tags in slfile::TagFlags and the picked name in the
 * Selection; the names to work on are then built from both. operationResult is shared with the
 * called operations and steers the flow: 1 after picking means cancelled, and 1 or 2 ends a run
 * over files. Opening, creating, deleting and converting go through the replaceable fileOperations
 * table, while searching and printing are called directly.
 */
#include "shell/dispatch.h"

#include "console/prompt_box.h"
#include "console/shared_state.h"
#include "console/text.h"
#include "editor/editor.h"
#include "export/convert.h"
#include "search/search.h"
#include "printing/printing.h"
#include "shell/configuration.h"
#include "shell/program.h"
#include "slfile/file_list.h"

namespace torvik::shell {

std::int16_t operationResult = 0;
std::string SelectionTitles[4][7];

FileOperations DefaultFileOperations() {
  return {slfile::PickFiles,  editor::openListView,     slfile::NewFile,
          slfile::DeleteFile, exporting::convertFile, exporting::endConvertBatch};
}

FileOperations fileOperations = DefaultFileOperations();

void FillSelectionTitles() {
  // Entries that get no title below stay empty, and row and column 0 are unused because menus and
  // items count from 1.
  for (auto& menu : SelectionTitles)
    for (auto& title : menu) title.clear();
  SelectionTitles[1][1] = "OPEN WHICH FILE(S)";
  SelectionTitles[1][3] = "DELETE WHICH FILE(S)";
  SelectionTitles[1][5] = "CONVERT WHICH FILE(S)";
  SelectionTitles[2][1] = "PRINT INVENTORY OF";
  SelectionTitles[2][2] = "PRINT LISTING OF";
  SelectionTitles[3][1] = "SEARCH WHICH FILE(S)";
}

bool SelectFiles(int menu, int item, Selection& selection) {
  using console::PromptLayout;
  PromptLayout.topRow = 2;
  PromptLayout.bottomRow = 4;
  PromptLayout.line1Offset = 1;
  PromptLayout.shadowPosition = 0;
  int notice = console::NoWait;
  // The range is checked before indexing, so an unexpected menu or item gives an empty title
  // instead of a read outside the table.
  const std::string title =
      menu >= 1 && menu <= 3 && item >= 1 && item <= 6 ? SelectionTitles[menu][item] : "";
  console::PromptBox(title, "", "", notice);
  PromptLayout = console::DefaultPromptLayout;

  selection = Selection{};
  // Goes in as the pattern to list; pickFiles takes it by reference and can put the picked name in
  // its place.
  selection.pickedName = "*.KTL";
  auto& tags = slfile::TagFlags;
  // The same variable carries the selection mode into pickFiles and the outcome back, so it must
  // be set before each call.
  operationResult = slfile::MultiSelect;
  fileOperations.pickFiles(console::shared.dataPath, selection.pickedName, tags, operationResult);
  if (operationResult == 1) return false;
  // Position 0 is not a file position and is left out of the count.
  for (std::size_t p = 1; p < tags.size(); ++p)
    if (tags[p] != 0) ++selection.tagged;
  return true;
}

void RunFileOperation(int item, const Selection& selection) {
  const std::vector<std::string> names =
      slfile::ChosenFileNames(slfile::TagFlags, selection.pickedName);
  for (std::size_t k = 0; k < names.size(); ++k) {
    // Tested before each file, so a 1 left by the previous file stops the run before the next one
    // is touched.
    if (operationResult == 1) break;
    console::shared.currentFileName = names[k];
    if (item == 1) {
      fileOperations.openListView(operationResult);
      if (operationResult == 2) break;
      // With three names and k at 2, k becomes the largest size_t and the loop's ++k brings it to
      // 0. Opening therefore goes round the files until a result of 1 or 2; a single file is
      // simply opened again.
      if (k + 1 == names.size()) k = static_cast<std::size_t>(-1);  // F2 wraps to the first
      continue;
    }
    if (item == 3)
      fileOperations.deleteFile(operationResult);
    else if (item == 5)
      fileOperations.convertFile(console::shared.currentFileName, selection.tagged);
    if (operationResult == 2) break;
  }
  // Runs after an early stop too, and even when there were no names.
  if (item == 5) fileOperations.endConvertBatch();
}

MenuOutcome DispatchMenuChoice(int menu, int item) {
  Selection selection;
  // Menu 2, item 3 gives 23. The codes stay distinct only while item numbers are below 10.
  switch (menu * 10 + item) {
    case 11:  // File > Open
    case 13:  // File > Delete
    case 15:  // File > Convert
      if (SelectFiles(menu, item, selection)) RunFileOperation(item, selection);
      return MenuOutcome::Continue;
    case 12:  // File > New
      fileOperations.newFile(operationResult);
      // A result of -2 from newFile means there is nothing to open.
      if (operationResult != -2) fileOperations.openListView(operationResult);
      return MenuOutcome::Continue;
    case 31:  // Search > Match
      if (SelectFiles(menu, item, selection))
        search::searchFiles(slfile::ChosenFileNames(slfile::TagFlags, selection.pickedName));
      return MenuOutcome::Continue;
    case 21:  // Printing > Inventory
    case 22:  // Printing > Listing
      if (SelectFiles(menu, item, selection))
        printing::runPrintJob(item == 1 ? printing::PrintKind::Inventory : printing::PrintKind::Listing,
                              slfile::ChosenFileNames(slfile::TagFlags, selection.pickedName));
      return MenuOutcome::Continue;
    case 23:  // Printing > Test Printing
      printing::printTestPage();
      return MenuOutcome::BackToStart;
    case 24:  // Printing > Blank
      printing::printBlankForm();
      return MenuOutcome::BackToStart;
    case 41:  // set Up > Default Data Path
      EditDefaultDataPath();
      return MenuOutcome::Continue;
    case 43:  // set Up > Default Printer
      printing::defaultPrinterDialog();
      return MenuOutcome::Continue;
    case 44:  // set Up > Printer Codes
      printing::printerCodesDialog();
      return MenuOutcome::Continue;
    case 51:  // Quit > Quit
      return ExitProgram();
    case 52:  // Quit > Dos
      return ShellToSystem();
    default:  // item 0, and the entries whose operations come later
      return MenuOutcome::Continue;
  }
}

}  // namespace torvik::shell
