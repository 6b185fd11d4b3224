// A file service for fault tests: forwards everything to another file service and
// fails where it is told to, as a full disk or a failing device would.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/files.h"

namespace torvik::platform {

class FaultyFiles : public Files {
 public:
  explicit FaultyFiles(Files& inner) : inner_(inner) {}

  // After `bytes` more bytes have been written (writeAt and replaceFile), writes fail
  // with 61 "Disk full" (DOS 29). A writeAt that crosses the limit writes the bytes
  // that fit, then fails, as a real full disk does; a replaceFile that does not fit
  // fails without touching its target. The budget stays used up until clearFaults().
  void failWritesAfter(std::int64_t bytes);
  // The next `times` calls of `operation` fail with runtimeCode and dosCode without
  // reaching the inner service. Operations are named as the members: "open", "close",
  // "readAt", "writeAt", "size", "truncate", "sync", "identify", "readFile", "replaceFile",
  // "makeDirectories", "remove", "rename", "readDirectory", "lock" (a refused lock is
  // Unavailable). An unknown name throws std::invalid_argument.
  void failNext(const std::string& operation, int times, int runtimeCode, int dosCode);
  // The disk has room again and nothing else fails.
  void clearFaults();
  // Calls of an operation so far (made or refused).
  int calls(const std::string& operation) const;

  int open(const std::string& path, OpenMode mode, FileHandle& handle) override;
  int close(FileHandle handle) override;
  int closeAll() override { return inner_.closeAll(); }
  int readAt(FileHandle handle, std::int64_t offset, void* buffer, std::size_t n,
             std::size_t& got) override;
  int writeAt(FileHandle handle, std::int64_t offset, const void* data, std::size_t n) override;
  int size(FileHandle handle, std::int64_t& bytes) override;
  int truncate(FileHandle handle, std::int64_t bytes) override;
  int sync(FileHandle handle) override;
  int identify(FileHandle handle, FileIdentity& identity) override;
  int identify(const std::string& path, FileIdentity& identity) override;
  int readFile(const std::string& path, std::string& bytes) override;
  int replaceFile(const std::string& path, const std::string& bytes) override;
  int removeStaleTemporaries(const std::string& path) override {
    ++calls_["removeStaleTemporaries"];
    return inner_.removeStaleTemporaries(path);
  }
  LockResult lock(const std::string& path, LockHandle& handle, LockHolder& holder) override;
  void unlock(LockHandle handle) override {
    ++calls_["unlock"];
    inner_.unlock(handle);
  }
  bool exists(const std::string& path) override { return inner_.exists(path); }
  bool isRegularFile(const std::string& path) override { return inner_.isRegularFile(path); }
  bool isDirectory(const std::string& path) override { return inner_.isDirectory(path); }
  bool isWritableDirectory(const std::string& directory) override {
    return inner_.isWritableDirectory(directory);
  }
  int makeDirectories(const std::string& directory) override;
  int remove(const std::string& path) override;
  int rename(const std::string& from, const std::string& to) override;
  int readDirectory(const std::string& pattern, int attributeMask,
                    std::vector<DirectoryEntry>& entries, int maxEntries) override;
  std::string programPath() override { return inner_.programPath(); }
  std::string currentDirectory() override { return inner_.currentDirectory(); }
  std::string environment(const std::string& name) override {
    return inner_.environment(name);
  }
  LastError lastError() const override { return inner_.lastError(); }
  void setLastError(const LastError& error) override { inner_.setLastError(error); }

 private:
  struct Fault {
    int times = 0;
    int runtimeCode = 0;
    int dosCode = 0;
  };
  // Counts the call; true (with the failure recorded) when it is to fail.
  bool injected(const char* operation, int& code);
  int diskFull();

  Files& inner_;
  std::map<std::string, Fault> faults_;
  std::map<std::string, int> calls_;
  std::int64_t writeBudget_ = -1;  // bytes left before the disk is full; -1 no limit
};

}  // namespace torvik::platform
