/*
 * Writes a document's raw bytes straight to one path or, when that path is a directory, to a
 * hidden .part file there that is renamed at the end. beginDocument picks the mode; send, status
 * and endDocument then share one descriptor, which ensureOpen opens again when it is missing. A
 * failed open, write, sync or rename leaves its errno in failure_, from which status derives the
 * status byte. When endDocument returns false the document stays open, so the call can be
 * repeated.
 */
#include "platform/printer/file_printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace torvik::platform {

using namespace printer_io;

namespace {

bool isDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string withSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// A spooled document's name: when it was printed, its place in this run, what it is.
std::string spoolName(const DocumentInfo& document, int sequence) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string what = document.fileName.empty() ? document.title : document.fileName;
  std::string safe;
  // A slash becomes a hyphen too, so the name stays inside the directory. "MY LIST.LST", third
  // document of process 412, ends in "-412-3-MY-LIST.LST.prn".
  for (char c : what) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_';
    safe += plain ? c : '-';
  }
  if (safe.empty()) safe = "document";
  return std::string(stamp) + "-" + std::to_string(::getpid()) + "-" + std::to_string(sequence) +
         "-" + safe + ".prn";
}

}  // namespace

FilePrinter::FilePrinter(std::string path, Duration stall) : path_(std::move(path)), stall_(stall) {}

FilePrinter::~FilePrinter() {
  // An unended spool document goes with its .part file; bytes already sent to a plain file stay
  // there.
  if (spool_ && inDocument_) discardDocument();
  closeFile();
}

void FilePrinter::closeFile() { closeQuietly(fd_); }

void FilePrinter::beginDocument(const DocumentInfo& document) {
  if (inDocument_) endDocument();
  inDocument_ = true;
  complete_ = false;
  failure_ = 0;
  spool_ = isDirectory(path_);
  if (spool_) {
    const std::string name = spoolName(document, ++sequence_);
    finalPath_ = withSlash(path_) + name;
    partPath_ = withSlash(path_) + "." + name + ".part";
  }
  ensureOpen();
}

bool FilePrinter::ensureOpen() {
  if (fd_ >= 0) return true;
  // The finished .part file only waits for its rename; opening it again would truncate it.
  if (complete_) return false;
  // O_NONBLOCK: opening a FIFO nobody reads fails (ENXIO) instead of waiting for a reader,
  // and its writes return instead of waiting for room.
  if (spool_) {
    fd_ = ::open(partPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  } else {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                 0666);
  }
  if (fd_ < 0) {
    failure_ = errno;
    return false;
  }
  failure_ = 0;
  return true;
}

std::size_t FilePrinter::send(const std::string& bytes) {
  if (!inDocument_) beginDocument(DocumentInfo{});
  if (bytes.empty()) return 0;
  // The result counts the bytes not taken, so a failed open hands all of them back.
  if (!ensureOpen()) return bytes.size();
  int err = 0;
  const std::size_t written = writeBounded(fd_, bytes.data(), bytes.size(), stall_, false, err);
  if (err != 0) {
    failure_ = err;
    // A FIFO whose reader left is opened again when a reader may be back.
    if (err == EPIPE) closeFile();
  } else {
    failure_ = 0;
  }
  return bytes.size() - written;
}

int FilePrinter::statusOfFailure() const {
  switch (failure_) {
    case 0: return kReady;
    case ETIMEDOUT: return kTimeOut;
    case ENOSPC: case EDQUOT: case EFBIG: case EIO: return kIoError;
    default: return kNotAvailable;
  }
}

int FilePrinter::status() {
  if (!inDocument_) {
    // Nothing is opened outside a document: a FIFO's reader would see an end of file.
    if (::access(path_.c_str(), F_OK) == 0) return ::access(path_.c_str(), W_OK) == 0 ? kReady : kNotAvailable;
    const std::size_t slash = path_.find_last_of('/');
    // The slash is kept so that "/out" gives "/"; a bare "out" gives ".". Creating the file needs
    // write and search permission there.
    const std::string parent = slash == std::string::npos ? "." : path_.substr(0, slash + 1);
    return ::access(parent.c_str(), W_OK | X_OK) == 0 ? kReady : kNotAvailable;
  }
  if (complete_) {
    // A finished spool file that could not be renamed yet.
    return ::access(path_.c_str(), W_OK | X_OK) == 0 ? kReady : kNotAvailable;
  }
  // Each status call retries the open, which is how a FIFO whose reader has returned becomes
  // ready.
  if (fd_ < 0) return ensureOpen() ? kReady : statusOfFailure();
  if (failure_ == ETIMEDOUT && writableNow(fd_)) failure_ = 0;
  // Free blocks clear only ENOSPC; EDQUOT, EFBIG and EIO last until a send succeeds or the
  // document ends.
  if (failure_ == ENOSPC) {
    struct statvfs vfs {};
    if (::fstatvfs(fd_, &vfs) == 0 && vfs.f_bavail > 0) failure_ = 0;
  }
  return statusOfFailure();
}

bool FilePrinter::endDocument() {
  if (!inDocument_) return true;
  if (spool_) {
    if (!complete_) {
      if (fd_ < 0 && !ensureOpen()) return false;
      // EINVAL means the file does not support syncing, so it does not count as a failure.
      if (::fsync(fd_) != 0 && errno != EINVAL) {
        failure_ = errno;
        return false;
      }
      closeFile();
      // Set before the rename, so that after a failed rename the next call repeats only that step.
      complete_ = true;
    }
    if (::rename(partPath_.c_str(), finalPath_.c_str()) != 0) {
      failure_ = errno;
      return false;
    }
  }
  closeFile();
  inDocument_ = false;
  complete_ = false;
  failure_ = 0;
  return true;
}

void FilePrinter::discardDocument() {
  closeFile();
  if (spool_ && inDocument_) ::unlink(partPath_.c_str());
  inDocument_ = false;
  complete_ = false;
  failure_ = 0;
}

}  // namespace torvik::platform
