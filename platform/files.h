// The file service: random-access and text files, directory search, exists, delete,
// rename, and the last failure for the operating system's error texts.
//
// Every operation returns 0 on success or a run-time error code (53 file not found,
// 61 disk full, 70 permission denied, 76 path not found, ...), and records the failure
// so that lastError() can describe it.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace torvik::platform {

using FileHandle = int;

// The maxEntries of a directory search that lists every match.
constexpr int kNoEntryLimit = std::numeric_limits<int>::max();

enum class OpenMode {
  Read,           // existing file, read only; a symbolic link is followed
  ReadWrite,      // existing file, read and write; never creates, never through a link
  Create,         // create or truncate, read and write; never through a link
};

// One slot of a directory search, in the 32-byte layout of the DOS find buffer.
struct DirectoryEntry {
  std::uint16_t attribute = 0;
  std::uint16_t time = 0;
  std::uint16_t date = 0;
  std::uint32_t size = 0;
  std::string name;  // 8.3 name as found on disk, at most 12 characters
};

// What identifies the contents of a file on disk: another program's save (a new inode) or
// a write in place (size, modification time) changes it.
struct FileIdentity {
  std::int64_t size = -1;
  std::int64_t modifiedNanoseconds = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The program that holds a file's lock, as its lock file names it.
struct LockHolder {
  std::string user;
  std::string host;
  long pid = 0;
};

enum class LockResult {
  Taken,          // this program holds the lock now
  HeldByAnother,  // another program holds it; the holder is filled in
  Unavailable,    // no lock can be had here (read-only directory, no locking there)
};

using LockHandle = int;

// The last failure: the run-time code and the DOS extended error number.
struct LastError {
  int runtimeCode = 0;
  int dosCode = 0;
  int sysErrno = 0;
};

class Files {
 public:
  virtual ~Files() = default;

  virtual int open(const std::string& path, OpenMode mode, FileHandle& handle) = 0;
  virtual int close(FileHandle handle) = 0;
  virtual int closeAll() = 0;
  // Reads up to n bytes at offset; got receives the count (short at end of file).
  virtual int readAt(FileHandle handle, std::int64_t offset, void* buffer, std::size_t n,
                     std::size_t& got) = 0;
  virtual int writeAt(FileHandle handle, std::int64_t offset, const void* data,
                      std::size_t n) = 0;
  virtual int size(FileHandle handle, std::int64_t& bytes) = 0;
  virtual int truncate(FileHandle handle, std::int64_t bytes) = 0;
  virtual int sync(FileHandle handle) = 0;

  // The identity of an open file, or of the file a path leads to.
  virtual int identify(FileHandle handle, FileIdentity& identity) = 0;
  virtual int identify(const std::string& path, FileIdentity& identity) = 0;

  // Whole-file helpers.
  virtual int readFile(const std::string& path, std::string& bytes) = 0;
  // Writes bytes to a temporary file beside path, flushes it and renames it over path.
  // On failure the temporary is removed and path is untouched. A path that is a symbolic
  // link or not a regular file is refused (75): a save never goes through a link. The
  // temporary's name carries the writer's process id, and the writer holds it locked
  // until it is renamed.
  virtual int replaceFile(const std::string& path, const std::string& bytes) = 0;
  // Removes the temporaries of path whose writer is gone (a save that was killed). Only a
  // program that holds path's lock calls it. Returns how many were removed.
  virtual int removeStaleTemporaries(const std::string& path) = 0;

  // The lock of a file that one program at a time may have open: an advisory lock on a
  // hidden lock file beside it, which names the holder. A lock whose holder is gone is
  // free. The lock is not given up by close or closeAll, only by unlock.
  virtual LockResult lock(const std::string& path, LockHandle& handle, LockHolder& holder) = 0;
  // Gives the lock up and removes the lock file.
  virtual void unlock(LockHandle handle) = 0;

  virtual bool exists(const std::string& path) = 0;
  // True when path itself is a regular file: not a symbolic link (not even to a regular
  // file), directory, device or pipe.
  virtual bool isRegularFile(const std::string& path) = 0;
  virtual bool isDirectory(const std::string& path) = 0;
  // True when a file could be created in the directory.
  virtual bool isWritableDirectory(const std::string& directory) = 0;
  virtual int makeDirectories(const std::string& directory) = 0;
  virtual int remove(const std::string& path) = 0;
  virtual int rename(const std::string& from, const std::string& to) = 0;

  // DOS-style directory search: pattern is a directory followed by a wildcard name
  // ("*.KTL", "*.*"), matched case-insensitively; only valid 8.3 names are listed.
  // Mask 32 lists regular files only. Returns the count, or -1 when the pattern is
  // empty, the directory cannot be searched, or more than maxEntries match.
  virtual int readDirectory(const std::string& pattern, int attributeMask,
                            std::vector<DirectoryEntry>& entries, int maxEntries) = 0;

  // The running program's full path and the current directory (ending with "/").
  virtual std::string programPath() = 0;
  virtual std::string currentDirectory() = 0;
  virtual std::string environment(const std::string& name) = 0;

  virtual LastError lastError() const = 0;
  // Records a failure that is not a file operation's (a full directory buffer).
  virtual void setLastError(const LastError& error) = 0;
};

}  // namespace torvik::platform
