// The file selection list, and new file / delete file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"
#include "slfile/item_table.h"

namespace torvik::slfile {

constexpr std::int16_t MultiSelect = 500;

// Shared selection arrays, positions 0..count (0 unused): the file-list lines of the last
// file list and their tags. They hold every SL file of the directory.
extern std::vector<std::string> fileListEntries;
extern std::vector<int> TagFlags;
// The directory buffer of the last directory search.
extern std::vector<platform::DirectoryEntry> directoryBuffer;

// The 71-character line of one file.
std::string FileListLine(const platform::DirectoryEntry& entry, const Record& record2,
                         const Record& record3);

// Shows the SL files of dataPath; result 1 when nothing was chosen, otherwise pattern
// holds the first 12 characters of the highlighted line and the tags the user's tags.
void PickFiles(const std::string& dataPath, std::string& pattern, std::vector<int>& tags,
               std::int16_t& result);

// The name and extension at the start of a file-list line ("TOOLS.KTL").
std::string FileNameOfLine(const std::string& line);
// The files a selection chose, in list order: the tagged lines of the last file list, or
// the highlighted one alone (pickedName, its first 12 characters) when none was tagged.
std::vector<std::string> ChosenFileNames(const std::vector<int>& tags,
                                         const std::string& pickedName);

// File > New: result -2 when no file was made; otherwise the file exists and is loaded.
void NewFile(std::int16_t& result);
// File > Delete of currentFileName: result 2 when the user answered Esc.
void DeleteFile(std::int16_t& result);

}  // namespace torvik::slfile
