// The Save As name rules. Pure: no files, no console.
#pragma once

#include <string>

namespace torvik::editor {

// The file a name typed at the Save As question stands for. A name without a directory
// belongs in the data path; only the file-name part is put into capitals and given the
// KTL extension (a "." in a directory is not an extension).
std::string SaveAsTarget(const std::string& typed, const std::string& dataPath);

// A name the file list can show: 1-8 name characters, an optional extension of 1-3, of
// letters, digits and the punctuation DOS allows.
bool IsDosFileName(const std::string& name);

}  // namespace torvik::editor
