#include "slfile/file_list.h"

namespace torvik::slfile {

std::vector<std::string> fileListEntries(kMaxFiles + 1);
std::vector<int> TagFlags(kMaxFiles + 1);
std::vector<platform::DirectoryEntry> directoryBuffer(kMaxFiles + 1);

std::string FileListLine(const platform::DirectoryEntry&, const Record&, const Record&) {
  return {};
}
void PickFiles(const std::string&, std::string&, std::vector<int>&, std::int16_t& result) {
  result = 1;
}

}  // namespace torvik::slfile
