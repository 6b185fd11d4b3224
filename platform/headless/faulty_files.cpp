/*
 * Wraps another file service and makes chosen calls fail before they reach it. An operation that
 * can be told to fail first asks injected(), which counts the call and uses up one planned failure
 * if any is left; otherwise the call goes on to the inner service. Writes must also fit a byte
 * budget that writeAt and replaceFile share, looked at after the planned failures. Failures made
 * here are recorded in the inner service, so lastError() reports them as it does real ones.
 */
#include "platform/headless/faulty_files.h"

#include <cerrno>
#include <stdexcept>

namespace torvik::platform {

namespace {

constexpr int kDiskFull = 61;
constexpr int kDosWriteFault = 29;

// The names failNext accepts. Each must match the string its method hands to injected(), or a
// planned failure would never be found.
const char* const kOperations[] = {"open",     "close",    "readAt",   "writeAt",
                                   "size",     "truncate", "sync",     "identify",
                                   "readFile", "replaceFile", "makeDirectories", "remove",
                                   "rename",   "readDirectory", "lock"};

bool knownOperation(const std::string& name) {
  for (const char* op : kOperations) {
    if (name == op) return true;
  }
  return false;
}

}  // namespace

// A negative count becomes 0, since a negative budget means no limit.
void FaultyFiles::failWritesAfter(std::int64_t bytes) { writeBudget_ = bytes < 0 ? 0 : bytes; }

// A new plan replaces the old one for that operation: 2 and then 3 times leaves 3, not 5.
void FaultyFiles::failNext(const std::string& operation, int times, int runtimeCode,
                           int dosCode) {
  if (!knownOperation(operation)) {
    throw std::invalid_argument("FaultyFiles: no operation named " + operation);
  }
  faults_[operation] = Fault{times, runtimeCode, dosCode};
}

// The call counts are kept.
void FaultyFiles::clearFaults() {
  faults_.clear();
  writeBudget_ = -1;
}

// Looks the name up with find, so asking adds no entry; an unknown name gives 0.
int FaultyFiles::calls(const std::string& operation) const {
  auto it = calls_.find(operation);
  return it == calls_.end() ? 0 : it->second;
}

// With times 2 the first two calls fail and the third goes through. The code is set only when the
// answer is true.
bool FaultyFiles::injected(const char* operation, int& code) {
  ++calls_[operation];
  auto it = faults_.find(operation);
  if (it == faults_.end() || it->second.times <= 0) return false;
  Fault& fault = it->second;
  --fault.times;
  inner_.setLastError(LastError{fault.runtimeCode, fault.dosCode, 0});
  code = fault.runtimeCode;
  return true;
}

int FaultyFiles::diskFull() {
  inner_.setLastError(LastError{kDiskFull, kDosWriteFault, ENOSPC});
  return kDiskFull;
}

int FaultyFiles::open(const std::string& path, OpenMode mode, FileHandle& handle) {
  int code = 0;
  return injected("open", code) ? code : inner_.open(path, mode, handle);
}

int FaultyFiles::close(FileHandle handle) {
  int code = 0;
  if (injected("close", code)) {
    // A failing close still releases the handle, as the system's close does.
    LastError recorded = inner_.lastError();
    inner_.close(handle);
    // The inner close may record a result of its own, so the planned failure is put back for
    // lastError().
    inner_.setLastError(recorded);
    return code;
  }
  return inner_.close(handle);
}

int FaultyFiles::readAt(FileHandle handle, std::int64_t offset, void* buffer, std::size_t n,
                        std::size_t& got) {
  int code = 0;
  if (injected("readAt", code)) {
    got = 0;
    return code;
  }
  return inner_.readAt(handle, offset, buffer, n, got);
}

int FaultyFiles::writeAt(FileHandle handle, std::int64_t offset, const void* data,
                         std::size_t n) {
  int code = 0;
  if (injected("writeAt", code)) return code;
  if (writeBudget_ < 0) return inner_.writeAt(handle, offset, data, n);
  auto fits = static_cast<std::size_t>(writeBudget_);
  // With a budget of 10, a write of 4 bytes leaves 6; a following write of 8 puts down 6, empties
  // the budget and returns 61.
  if (n <= fits) {
    int rc = inner_.writeAt(handle, offset, data, n);
    // Only a write that succeeded is charged.
    if (rc == 0) writeBudget_ -= static_cast<std::int64_t>(n);
    return rc;
  }
  if (fits > 0) {
    int rc = inner_.writeAt(handle, offset, data, fits);
    // A real failure of the partial write is passed on and leaves the budget as it was.
    if (rc != 0) return rc;
  }
  writeBudget_ = 0;
  return diskFull();
}

int FaultyFiles::size(FileHandle handle, std::int64_t& bytes) {
  int code = 0;
  return injected("size", code) ? code : inner_.size(handle, bytes);
}

int FaultyFiles::truncate(FileHandle handle, std::int64_t bytes) {
  int code = 0;
  return injected("truncate", code) ? code : inner_.truncate(handle, bytes);
}

int FaultyFiles::sync(FileHandle handle) {
  int code = 0;
  return injected("sync", code) ? code : inner_.sync(handle);
}

// Both forms of identify share one count and one plan.
int FaultyFiles::identify(FileHandle handle, FileIdentity& identity) {
  int code = 0;
  if (injected("identify", code)) {
    identity = FileIdentity{};
    return code;
  }
  return inner_.identify(handle, identity);
}

int FaultyFiles::identify(const std::string& path, FileIdentity& identity) {
  int code = 0;
  if (injected("identify", code)) {
    identity = FileIdentity{};
    return code;
  }
  return inner_.identify(path, identity);
}

LockResult FaultyFiles::lock(const std::string& path, LockHandle& handle, LockHolder& holder) {
  int code = 0;
  if (injected("lock", code)) {
    handle = 0;
    holder = LockHolder{};
    // LockResult has no place for the run-time code, which can be read only through lastError().
    return LockResult::Unavailable;
  }
  return inner_.lock(path, handle, holder);
}

int FaultyFiles::readFile(const std::string& path, std::string& bytes) {
  int code = 0;
  if (injected("readFile", code)) {
    bytes.clear();  // as a failed read leaves nothing behind
    return code;
  }
  return inner_.readFile(path, bytes);
}

int FaultyFiles::replaceFile(const std::string& path, const std::string& bytes) {
  int code = 0;
  if (injected("replaceFile", code)) return code;
  if (writeBudget_ >= 0) {
    // Nothing is written in part here: 12 bytes against a budget of 10 write none, yet the budget
    // drops to 0.
    if (static_cast<std::int64_t>(bytes.size()) > writeBudget_) {
      writeBudget_ = 0;
      return diskFull();
    }
    int rc = inner_.replaceFile(path, bytes);
    if (rc == 0) writeBudget_ -= static_cast<std::int64_t>(bytes.size());
    return rc;
  }
  return inner_.replaceFile(path, bytes);
}

int FaultyFiles::makeDirectories(const std::string& directory) {
  int code = 0;
  return injected("makeDirectories", code) ? code : inner_.makeDirectories(directory);
}

int FaultyFiles::remove(const std::string& path) {
  int code = 0;
  return injected("remove", code) ? code : inner_.remove(path);
}

int FaultyFiles::rename(const std::string& from, const std::string& to) {
  int code = 0;
  return injected("rename", code) ? code : inner_.rename(from, to);
}

int FaultyFiles::readDirectory(const std::string& pattern, int attributeMask,
                               std::vector<DirectoryEntry>& entries, int maxEntries) {
  int code = 0;
  if (injected("readDirectory", code)) {
    entries.clear();
    // The result is a count of entries, so failure is -1 and the planned code is left to
    // lastError().
    return -1;
  }
  return inner_.readDirectory(pattern, attributeMask, entries, maxEntries);
}

}  // namespace torvik::platform
