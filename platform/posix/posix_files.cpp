#include "platform/posix/posix_files.h"

namespace torvik::platform {

PosixFiles::~PosixFiles() = default;
int PosixFiles::open(const std::string&, OpenMode, FileHandle&) { return 53; }
int PosixFiles::close(FileHandle) { return 0; }
int PosixFiles::closeAll() { return 0; }
int PosixFiles::readAt(FileHandle, std::int64_t, void*, std::size_t, std::size_t& got) { got = 0; return 0; }
int PosixFiles::writeAt(FileHandle, std::int64_t, const void*, std::size_t) { return 0; }
int PosixFiles::size(FileHandle, std::int64_t& b) { b = 0; return 0; }
int PosixFiles::truncate(FileHandle, std::int64_t) { return 0; }
int PosixFiles::sync(FileHandle) { return 0; }
int PosixFiles::readFile(const std::string&, std::string&) { return 53; }
int PosixFiles::replaceFile(const std::string&, const std::string&) { return 0; }
bool PosixFiles::exists(const std::string&) { return false; }
bool PosixFiles::isDirectory(const std::string&) { return false; }
bool PosixFiles::isWritableDirectory(const std::string&) { return false; }
int PosixFiles::makeDirectories(const std::string&) { return 0; }
int PosixFiles::remove(const std::string&) { return 0; }
int PosixFiles::rename(const std::string&, const std::string&) { return 0; }
int PosixFiles::readDirectory(const std::string&, int, std::vector<DirectoryEntry>&, int) { return -1; }
std::string PosixFiles::programPath() { return {}; }
std::string PosixFiles::currentDirectory() { return {}; }
std::string PosixFiles::environment(const std::string&) { return {}; }
int PosixFiles::fail(int) { return 0; }

}  // namespace torvik::platform
