// The file service on POSIX: native paths, errno mapped to the run-time error codes and
// to the DOS extended error numbers.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"

namespace torvik::platform {

class PosixFiles : public Files {
 public:
  PosixFiles();
  ~PosixFiles() override;
  int open(const std::string& path, OpenMode mode, FileHandle& handle) override;
  int close(FileHandle handle) override;
  int closeAll() override;
  int readAt(FileHandle handle, std::int64_t offset, void* buffer, std::size_t n,
             std::size_t& got) override;
  int writeAt(FileHandle handle, std::int64_t offset, const void* data, std::size_t n) override;
  int size(FileHandle handle, std::int64_t& bytes) override;
  int truncate(FileHandle handle, std::int64_t bytes) override;
  int sync(FileHandle handle) override;
  int identify(FileHandle handle, FileIdentity& identity) override;
  int identify(const std::string& path, FileIdentity& identity) override;
  int readFile(const std::string& path, std::string& bytes) override;
  // The temporary is ".NAME.tmp-PID-XXXXXX" beside the target (hidden, so never listed),
  // OFD-locked by its writer until the rename. An existing target's permission bits (and,
  // where allowed, its owner) are kept.
  int replaceFile(const std::string& path, const std::string& bytes) override;
  // Removes the ".NAME.tmp-*" files beside path whose lock is free. The directory is read
  // at most every two seconds; what it held then is used in between.
  int removeStaleTemporaries(const std::string& path) override;
  // An OFD write lock on ".NAME.lock" beside path; the file holds three lines: user, host
  // and process id, flushed on a network file system. A lock file created here takes
  // path's permission bits (without x), so that everyone who may write the file may lock it.
  LockResult lock(const std::string& path, LockHandle& handle, LockHolder& holder) override;
  void unlock(LockHandle handle) override;
  static std::string lockFileName(const std::string& path);
  bool exists(const std::string& path) override;
  bool isRegularFile(const std::string& path) override;
  bool isDirectory(const std::string& path) override;
  // Tries to create (and removes) a file in the directory, so permissions, ACLs,
  // read-only mounts and root's privileges all count as they would for a real save.
  bool isWritableDirectory(const std::string& directory) override;
  // Like mkdir -p; directories it creates get mode 0700 (they hold settings).
  int makeDirectories(const std::string& directory) override;
  // Deletes a file; a directory is refused (75).
  int remove(const std::string& path) override;
  // Never replaces an existing target (58), as DOS renaming never did.
  int rename(const std::string& from, const std::string& to) override;
  // Regular files (and links to them) are always listed; mask bit 16 adds directories.
  // Hidden names (leading "."), names that are not 8.3, and other kinds of file are
  // never listed.
  int readDirectory(const std::string& pattern, int attributeMask,
                    std::vector<DirectoryEntry>& entries, int maxEntries) override;
  std::string programPath() override;
  std::string currentDirectory() override;
  std::string environment(const std::string& name) override;
  LastError lastError() const override { return last_; }
  void setLastError(const LastError& error) override { last_ = error; }

 private:
  int fail(int err);  // records errno err, returns its run-time code
  // As fail, but a missing file whose directory is missing too is "path not found".
  int failPath(int err, const std::string& path);
  int descriptor(FileHandle handle) const;  // -1 when the handle is not open
  struct HeldLock {
    int fd;
    std::string path;
    std::uint64_t device, inode;
  };
  std::map<FileHandle, int> open_;  // handle -> descriptor
  FileHandle nextHandle_ = 1;
  std::map<LockHandle, HeldLock> locks_;
  LockHandle nextLock_ = 1;
  struct TemporaryScan {
    std::chrono::steady_clock::time_point when;
    std::vector<std::string> names;  // the temporaries a directory held then
  };
  std::map<std::string, TemporaryScan> scans_;
  LastError last_;
};

// errno -> run-time error code (53 file not found, 61 disk full, ...).
int runtimeCodeForErrno(int err);
// errno -> DOS extended error number (2 file not found, 5 access denied, ...).
int dosCodeForErrno(int err);
// True for a valid DOS 8.3 name (1-8 name characters, optional 1-3 extension, no
// blanks or other characters DOS refuses).
bool isDosName(const std::string& name);
// DOS wildcard match ("*.KTL", "A?.*"), case-insensitive.
bool matchesDosPattern(const std::string& pattern, const std::string& name);

}  // namespace torvik::platform
