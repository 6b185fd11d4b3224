// Carrying out a menu choice: the owning operation, the file selection and the run over
// the selected files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace torvik::shell {

enum class MenuOutcome { Continue, BackToStart, Quit };

// The result code shared by the dispatcher and the operations it calls.
extern std::int16_t operationResult;

// Titles of the file selections, [menu 1..3][item 1..6].
extern std::string SelectionTitles[4][7];
void FillSelectionTitles();

struct Selection {
  std::string pickedName;  // the picked name when no file was tagged
  int tagged = 0;          // tagged positions 1..200
  bool singleFile() const { return tagged == 0; }
};

// The operations the dispatcher hands files to; tests put their own in.
struct FileOperations {
  void (*pickFiles)(const std::string& dataPath, std::string& pattern, std::vector<int>& tags,
                    std::int16_t& result);
  void (*openListView)(std::int16_t& result);
  void (*newFile)(std::int16_t& result);
  void (*deleteFile)(std::int16_t& result);
  void (*convertFile)(const std::string& name, int tagged);
  void (*endConvertBatch)();
};
extern FileOperations fileOperations;
// The real operations.
FileOperations DefaultFileOperations();

// The selection title, then the file list. False when the user cancelled.
bool SelectFiles(int menu, int item, Selection& selection);
// The run over the selection for File > Open (1), Delete (3) and Convert (5).
void RunFileOperation(int item, const Selection& selection);

MenuOutcome DispatchMenuChoice(int menu, int item);

}  // namespace torvik::shell
