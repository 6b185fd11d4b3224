#include "slfile/file_list.h"

namespace torvik::slfile {

void NewFile(std::int16_t& result) { result = -2; }
void DeleteFile(std::int16_t&) {}

}  // namespace torvik::slfile
