#include "slfile/item_table.h"

namespace torvik::slfile {

bool loadSlFile(bool) { return false; }
int writeSlFile(const std::string&) { return 0; }
void writeViewPosition(std::int16_t, std::int16_t) {}
void createSlFile(const std::string&) {}
int reopenCurrentFile() { return 0; }
void closeCurrentFile() {}
void insertBlank(int) {}
void removeEntry(int) {}

}  // namespace torvik::slfile
