#include "platform/posix/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

namespace torvik::platform {

namespace {

// Run-time codes and DOS extended error numbers used below.
constexpr int kIllegalFunctionCall = 5;
constexpr int kOutOfMemory = 7;
constexpr int kDeviceTimeout = 24;
constexpr int kBadFileNumber = 52;
constexpr int kFileNotFound = 53;
constexpr int kDeviceIoError = 57;
constexpr int kFileAlreadyExists = 58;
constexpr int kDiskFull = 61;
constexpr int kBadFilename = 64;
constexpr int kTooManyFiles = 67;
constexpr int kDeviceUnavailable = 68;
constexpr int kPermissionDenied = 70;
constexpr int kDiskNotReady = 71;
constexpr int kDiskMediaError = 72;
constexpr int kCannotRenameAcrossDisks = 74;
constexpr int kPathFileAccessError = 75;
constexpr int kPathNotFound = 76;

constexpr int kDosInvalidFunction = 1;
constexpr int kDosFileNotFound = 2;
constexpr int kDosPathNotFound = 3;
constexpr int kDosTooManyFiles = 4;
constexpr int kDosAccessDenied = 5;
constexpr int kDosInvalidHandle = 6;
constexpr int kDosInsufficientMemory = 8;
constexpr int kDosInvalidEnvironment = 10;
constexpr int kDosInvalidFormat = 11;
constexpr int kDosNotSameDevice = 17;
constexpr int kDosWriteProtected = 19;
constexpr int kDosNotReady = 21;
constexpr int kDosDataError = 23;
constexpr int kDosWriteFault = 29;
constexpr int kDosGeneralFailure = 31;
constexpr int kDosSharingViolation = 32;
constexpr int kDosLockViolation = 33;
constexpr int kDosFileExists = 80;
constexpr int kDosInvalidParameter = 87;

constexpr int kAttrReadOnly = 0x01;
constexpr int kAttrDirectory = 0x10;
constexpr int kAttrArchive = 0x20;

// The directory part of a path, with its final "/"; empty for a bare name.
std::string directoryPart(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string namePart(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A directory part as a path the system calls accept.
std::string openableDirectory(const std::string& directory) {
  return directory.empty() ? std::string(".") : directory;
}

bool statIsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int closeDescriptor(int fd) {
  // Linux releases the descriptor even when close is interrupted: never retry.
  if (::close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

int writeAll(int fd, std::int64_t offset, const char* data, std::size_t n) {
  while (n > 0) {
    ssize_t put = ::pwrite(fd, data, n, static_cast<off_t>(offset));
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (put == 0) return ENOSPC;
    data += put;
    offset += put;
    n -= static_cast<std::size_t>(put);
  }
  return 0;
}

// A name no other process is using, made from random letters; the caller creates it
// with O_EXCL and tries again on EEXIST.
std::string randomSuffix() {
  static std::mt19937_64 generator{std::random_device{}() ^
                                   (static_cast<std::uint64_t>(::getpid()) << 32)};
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string s(6, 'X');
  for (char& c : s) c = letters[generator() % (sizeof letters - 1)];
  return s;
}

// An advisory write lock on the whole of an open file, held by its open file description
// (an OFD lock: other descriptions conflict with it, in this process too, and it works
// over NFS). 0, or the errno of the failure (EAGAIN or EACCES: another holds it).
int lockWhole(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;
  while (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

bool heldByAnother(int err) { return err == EAGAIN || err == EACCES; }

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// "." + NAME + ".tmp-": the start of every temporary of a target called NAME.
std::string temporaryStem(const std::string& base) {
  // Keep the temporary's name within NAME_MAX even for a long target name.
  return "." + base.substr(0, 200) + ".tmp-";
}

// Opens a new hidden temporary beside the target, named with this process's id and held
// locked while it is written, so that a cleaner can tell it from one whose writer was
// killed. fd and name receive it.
int createTemporary(const std::string& directory, const std::string& base, mode_t mode,
                    int& fd, std::string& name) {
  const std::string stem = temporaryStem(base) + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = directory + stem + randomSuffix();
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      // Without locking on this file system the temporary is simply never cleaned up.
      lockWhole(fd);
      return 0;
    }
    if (errno != EEXIST && errno != EINTR) return errno;
  }
  return EEXIST;
}

void syncDirectory(const std::string& directory) {
  int fd = ::open(openableDirectory(directory).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // The rename has happened: a failing directory flush cannot undo it, so it is not
  // reported as a failed save.
  while (::fsync(fd) != 0 && errno == EINTR) {
  }
  closeDescriptor(fd);
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool isDosNameChar(unsigned char c) {
  if (c <= 0x20 || c >= 0x7F) return false;
  switch (c) {
    case '"': case '*': case '+': case ',': case '.': case '/': case ':': case ';':
    case '<': case '=': case '>': case '?': case '[': case '\\': case ']': case '|':
      return false;
    default:
      return true;
  }
}

// The 11-character form of a directory slot ("NAME    EXT"), with "*" expanded to "?"s
// as DOS expands a search pattern. False when a part is too long for its field.
bool slotForm(const std::string& text, bool truncate, std::string& slot) {
  slot.assign(11, ' ');
  std::size_t dot = text.find('.');
  std::string name = text.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : text.substr(dot + 1);
  auto fill = [&](const std::string& part, std::size_t at, std::size_t width) {
    std::size_t i = 0;
    for (; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        for (std::size_t j = i; j < width; ++j) slot[at + j] = '?';
        return true;
      }
      slot[at + i] = upper(part[i]);
    }
    return truncate || i == part.size();
  };
  return fill(name, 0, 8) && fill(ext, 8, 3);
}

void packDosTime(std::time_t when, std::uint16_t& dosTime, std::uint16_t& dosDate) {
  std::tm t{};
  if (::localtime_r(&when, &t) == nullptr || t.tm_year < 80) {
    dosTime = 0;
    dosDate = (1 << 5) | 1;  // 1 January 1980, the earliest the fields can hold
    return;
  }
  if (t.tm_year > 80 + 127) {
    dosTime = static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29);
    dosDate = static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31);
    return;
  }
  dosTime = static_cast<std::uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
  dosDate = static_cast<std::uint16_t>(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) |
                                       t.tm_mday);
}

}  // namespace

int runtimeCodeForErrno(int err) {
  switch (err) {
    case 0: return 0;
    case ENOENT: return kFileNotFound;
    case EACCES: case EPERM: case EROFS: case ETXTBSY: case EBUSY:
      return kPermissionDenied;
    case ENOSPC: case EDQUOT: case EFBIG: return kDiskFull;
    case EIO: return kDeviceIoError;
    case EMFILE: case ENFILE: return kTooManyFiles;
    case ENAMETOOLONG: return kBadFilename;
    case EEXIST: return kFileAlreadyExists;
    case EISDIR: case ENOTDIR: case ELOOP: case ENOTEMPTY: case ENOEXEC:
      return kPathFileAccessError;
    case EBADF: return kBadFileNumber;
    case EINVAL: return kIllegalFunctionCall;
    case EXDEV: return kCannotRenameAcrossDisks;
    case ENOMEM: case EAGAIN: return kOutOfMemory;
    case ENXIO: case ENODEV: return kDeviceUnavailable;
    case ENOMEDIUM: return kDiskNotReady;
    case EMEDIUMTYPE: return kDiskMediaError;
    case ETIMEDOUT: return kDeviceTimeout;
    default: return kDeviceIoError;
  }
}

int dosCodeForErrno(int err) {
  switch (err) {
    case 0: return 0;
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR: case ELOOP: case ENAMETOOLONG: return kDosPathNotFound;
    case EMFILE: case ENFILE: return kDosTooManyFiles;
    case EACCES: case EPERM: case EISDIR: case ENOTEMPTY: return kDosAccessDenied;
    case EBADF: return kDosInvalidHandle;
    case ENOMEM: case EAGAIN: return kDosInsufficientMemory;
    case E2BIG: return kDosInvalidEnvironment;
    case ENOEXEC: return kDosInvalidFormat;
    case EXDEV: return kDosNotSameDevice;
    case EROFS: return kDosWriteProtected;
    case ENXIO: case ENODEV: case ENOMEDIUM: case ETIMEDOUT: return kDosNotReady;
    case EMEDIUMTYPE: return kDosDataError;
    case ENOSPC: case EDQUOT: case EFBIG: return kDosWriteFault;
    case EIO: return kDosGeneralFailure;
    case ETXTBSY: case EBUSY: return kDosSharingViolation;
    case ENOLCK: return kDosLockViolation;
    case EEXIST: return kDosFileExists;
    case EINVAL: return kDosInvalidParameter;
    case ENOSYS: case ENOTSUP: return kDosInvalidFunction;
    default: return kDosGeneralFailure;
  }
}

bool isDosName(const std::string& name) {
  std::size_t dot = name.find('.');
  std::size_t nameLength = dot == std::string::npos ? name.size() : dot;
  if (nameLength < 1 || nameLength > 8) return false;
  if (dot != std::string::npos) {
    std::size_t extLength = name.size() - dot - 1;
    if (extLength < 1 || extLength > 3) return false;
  }
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (i == dot) continue;
    if (!isDosNameChar(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

bool matchesDosPattern(const std::string& pattern, const std::string& name) {
  std::string want;
  std::string have;
  if (pattern.empty() || !slotForm(pattern, true, want) || !slotForm(name, false, have)) {
    return false;
  }
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (want[i] != '?' && want[i] != have[i]) return false;
  }
  return true;
}

namespace {

// A holder's name as another program wrote it: shown on the screen, so only printable
// ASCII, and short.
std::string printableField(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c > 0x20 && c < 0x7F) out += static_cast<char>(c);
    if (out.size() == 32) break;
  }
  return out;
}

std::string thisUser() {
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_name != nullptr && found->pw_name[0] != '\0')
    return found->pw_name;
  for (const char* name : {"USER", "LOGNAME"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return "uid " + std::to_string(::geteuid());
}

std::string thisHost() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) == 0 && name[0] != '\0') return name;
  return "localhost";
}

// The three lines of a lock file: user, host, process id.
std::string holderRecord() {
  static const std::string names =
      printableField(thisUser()) + "\n" + printableField(thisHost()) + "\n";
  return names + std::to_string(::getpid()) + "\n";
}

bool readHolder(int fd, LockHolder& holder) {
  char buffer[512];
  ssize_t n;
  do {
    n = ::pread(fd, buffer, sizeof buffer, 0);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return false;
  std::string text(buffer, static_cast<std::size_t>(n));
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at <= text.size() && lines.size() < 3) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  lines.resize(3);
  holder.user = printableField(lines[0]);
  holder.host = printableField(lines[1]);
  holder.pid = std::strtol(lines[2].c_str(), nullptr, 10);
  return !holder.user.empty() || !holder.host.empty();
}

// A file system shared by other machines: what is written there reaches them only once it
// is flushed. On a local one every program sees it at once.
bool onNetworkFileSystem(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return true;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFE534D42:  // SMB2
    case 0xFF534D42:  // CIFS
    case 0x65735546:  // FUSE (sshfs, GlusterFS, ...)
    case 0x01021997:  // 9P
    case 0x00C36400:  // Ceph
    case 0x5346414F:  // AFS
    case 0x0BD00BD0:  // Lustre
    case 0x01161970:  // GFS2
    case 0x7461636F:  // OCFS2
      return true;
    default:
      return false;
  }
}

// The holder of a lock that was refused. It writes its names right after taking the lock:
// a refusal that comes in between waits a moment for them.
void readHolderOfBusyLock(int fd, LockHolder& holder) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (readHolder(fd, holder)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

std::string PosixFiles::lockFileName(const std::string& path) {
  const std::string base = namePart(path);
  return base.empty() ? std::string() : directoryPart(path) + "." + base + ".lock";
}

LockResult PosixFiles::lock(const std::string& path, LockHandle& handle, LockHolder& holder) {
  handle = 0;
  holder = LockHolder{};
  const std::string lockPath = lockFileName(path);
  if (lockPath.empty()) return LockResult::Unavailable;
  // Whoever may write the SL may lock it: the lock file takes the SL's permissions.
  struct stat sl {};
  const bool slFound = ::stat(path.c_str(), &sl) == 0;
  const mode_t mode = slFound ? (sl.st_mode & 0666) : 0666;
  // A lock file that vanished between its opening and its locking (its holder removed it
  // on the way out) is opened again.
  for (int attempt = 0; attempt < 10; ++attempt) {
    bool created = true;
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0 && errno == EEXIST) {
      created = false;
      fd = ::open(lockPath.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0 && errno == ENOENT) continue;
    }
    if (fd < 0) {
      if (errno == EINTR) continue;
      // A lock file that may not be written (another user's, a read-only directory) can
      // still tell whether its lock is held.
      if (errno == EACCES || errno == EPERM) {
        int probe = ::open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (probe >= 0) {
          struct flock fl {};
          fl.l_type = F_WRLCK;
          fl.l_whence = SEEK_SET;
          struct stat st {};
          const bool busy = ::fstat(probe, &st) == 0 && S_ISREG(st.st_mode) &&
                            ::fcntl(probe, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
          if (busy) readHolderOfBusyLock(probe, holder);
          closeDescriptor(probe);
          if (busy) return LockResult::HeldByAnother;
        }
      }
      return LockResult::Unavailable;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
      closeDescriptor(fd);
      return LockResult::Unavailable;  // something else stands there: left alone
    }
    if (created && slFound) ::fchmod(fd, mode);  // past the umask
    if (int err = lockWhole(fd); err != 0) {
      if (heldByAnother(err)) readHolderOfBusyLock(fd, holder);
      if (created && !heldByAnother(err)) ::unlink(lockPath.c_str());
      closeDescriptor(fd);
      return heldByAnother(err) ? LockResult::HeldByAnother : LockResult::Unavailable;
    }
    struct stat named {};
    if (::lstat(lockPath.c_str(), &named) != 0 || !sameFile(opened, named)) {
      closeDescriptor(fd);
      continue;
    }
    const std::string record = holderRecord();
    // Written first and cut to its length after: a file cut to nothing and written again
    // is flushed to the disk when it is closed (ext4 does so), which costs a lock dearly.
    if (writeAll(fd, 0, record.data(), record.size()) == 0 &&
        (created || ::ftruncate(fd, static_cast<off_t>(record.size())) == 0) &&
        onNetworkFileSystem(fd)) {
      // Flushed, so that programs on other machines can read it.
      ::fdatasync(fd);
    }
    while (locks_.count(nextLock_) != 0 || nextLock_ <= 0) nextLock_ = nextLock_ <= 0 ? 1 : nextLock_ + 1;
    handle = nextLock_++;
    locks_[handle] = HeldLock{fd, lockPath, opened.st_dev, opened.st_ino};
    return LockResult::Taken;
  }
  return LockResult::Unavailable;
}

void PosixFiles::unlock(LockHandle handle) {
  auto it = locks_.find(handle);
  if (it == locks_.end()) return;
  const HeldLock held = it->second;
  locks_.erase(it);
  struct stat named {};
  // Removed while still locked: a program that opened it meanwhile finds, once it has the
  // lock, that the name is gone, and starts again with a new file.
  if (::lstat(held.path.c_str(), &named) == 0 && named.st_dev == held.device &&
      named.st_ino == held.inode)
    ::unlink(held.path.c_str());
  closeDescriptor(held.fd);
}

PosixFiles::PosixFiles() {
  // A write past the file-size limit must fail with EFBIG (reported as a full disk), not
  // end the program.
  ::signal(SIGXFSZ, SIG_IGN);
}

PosixFiles::~PosixFiles() {
  closeAll();
  while (!locks_.empty()) unlock(locks_.begin()->first);
}

int PosixFiles::fail(int err) {
  last_.runtimeCode = runtimeCodeForErrno(err);
  last_.dosCode = dosCodeForErrno(err);
  last_.sysErrno = err;
  return last_.runtimeCode;
}

int PosixFiles::failPath(int err, const std::string& path) {
  if (err == ENOENT && !statIsDirectory(openableDirectory(directoryPart(path)))) {
    last_.runtimeCode = kPathNotFound;
    last_.dosCode = kDosPathNotFound;
    last_.sysErrno = err;
    return last_.runtimeCode;
  }
  return fail(err);
}

int PosixFiles::descriptor(FileHandle handle) const {
  auto it = open_.find(handle);
  return it == open_.end() ? -1 : it->second;
}

int PosixFiles::open(const std::string& path, OpenMode mode, FileHandle& handle) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::Read: flags |= O_RDONLY; break;
    case OpenMode::ReadWrite: flags |= O_RDWR | O_NOFOLLOW; break;
    case OpenMode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW; break;
  }
  // O_NONBLOCK keeps a FIFO given as a file name from hanging the program at open.
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return failPath(errno, path);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
    closeDescriptor(fd);
    return fail(err);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  while (open_.count(nextHandle_) != 0 || nextHandle_ <= 0) {
    nextHandle_ = nextHandle_ <= 0 ? 1 : nextHandle_ + 1;
  }
  handle = nextHandle_++;
  open_[handle] = fd;
  return 0;
}

int PosixFiles::close(FileHandle handle) {
  auto it = open_.find(handle);
  if (it == open_.end()) return fail(EBADF);
  int fd = it->second;
  open_.erase(it);
  int err = closeDescriptor(fd);
  return err != 0 ? fail(err) : 0;
}

int PosixFiles::closeAll() {
  int first = 0;
  for (auto& [handle, fd] : open_) {
    int err = closeDescriptor(fd);
    if (err != 0 && first == 0) first = fail(err);
  }
  open_.clear();
  return first;
}

int PosixFiles::readAt(FileHandle handle, std::int64_t offset, void* buffer, std::size_t n,
                       std::size_t& got) {
  got = 0;
  int fd = descriptor(handle);
  if (fd < 0) return fail(EBADF);
  if (offset < 0) return fail(EINVAL);
  char* out = static_cast<char*>(buffer);
  while (got < n) {
    ssize_t r = ::pread(fd, out + got, n - got, static_cast<off_t>(offset) +
                                                    static_cast<off_t>(got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return 0;
}

int PosixFiles::writeAt(FileHandle handle, std::int64_t offset, const void* data,
                        std::size_t n) {
  int fd = descriptor(handle);
  if (fd < 0) return fail(EBADF);
  if (offset < 0) return fail(EINVAL);
  int err = writeAll(fd, offset, static_cast<const char*>(data), n);
  return err != 0 ? fail(err) : 0;
}

int PosixFiles::size(FileHandle handle, std::int64_t& bytes) {
  bytes = 0;
  int fd = descriptor(handle);
  if (fd < 0) return fail(EBADF);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(errno);
  bytes = st.st_size;
  return 0;
}

int PosixFiles::truncate(FileHandle handle, std::int64_t bytes) {
  int fd = descriptor(handle);
  if (fd < 0) return fail(EBADF);
  if (bytes < 0) return fail(EINVAL);
  while (::ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    if (errno != EINTR) return fail(errno);
  }
  return 0;
}

int PosixFiles::sync(FileHandle handle) {
  int fd = descriptor(handle);
  if (fd < 0) return fail(EBADF);
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    // Devices and pipes cannot be flushed; there is nothing to lose there.
    if (errno == EINVAL || errno == EROFS) return 0;
    return fail(errno);
  }
  return 0;
}

namespace {

FileIdentity identityOf(const struct stat& st) {
  FileIdentity id;
  id.size = st.st_size;
  id.modifiedNanoseconds =
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  return id;
}

}  // namespace

int PosixFiles::identify(FileHandle handle, FileIdentity& identity) {
  identity = FileIdentity{};
  int fd = descriptor(handle);
  if (fd < 0) return fail(EBADF);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(errno);
  identity = identityOf(st);
  return 0;
}

int PosixFiles::identify(const std::string& path, FileIdentity& identity) {
  identity = FileIdentity{};
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return failPath(errno, path);
  identity = identityOf(st);
  return 0;
}

int PosixFiles::readFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  FileHandle handle = 0;
  if (int rc = open(path, OpenMode::Read, handle); rc != 0) return rc;
  int fd = descriptor(handle);
  char chunk[65536];
  for (;;) {
    ssize_t r = ::read(fd, chunk, sizeof chunk);
    if (r < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      close(handle);
      bytes.clear();
      return fail(err);
    }
    if (r == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(r));
  }
  return close(handle);
}

int PosixFiles::replaceFile(const std::string& path, const std::string& bytes) {
  const std::string directory = directoryPart(path);
  const std::string base = namePart(path);
  if (base.empty()) return fail(EISDIR);

  struct stat st {};
  const bool existed = ::lstat(path.c_str(), &st) == 0;
  if (!existed && errno != ENOENT) return failPath(errno, path);
  if (existed && S_ISDIR(st.st_mode)) return fail(EISDIR);
  // Renaming over a link would put the file where the link was; writing where it points
  // would let whoever made the link choose which file a save replaces. Neither is done.
  if (existed && !S_ISREG(st.st_mode)) return fail(ELOOP);
  // The rename would go through even over a file the user may not write; refuse it as
  // writing the file in place would have been refused.
  if (existed && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 &&
      (errno == EACCES || errno == EPERM || errno == EROFS)) {
    return fail(errno);
  }

  int fd = -1;
  std::string temporary;
  // A new file gets the usual 0666 less the umask; an existing one keeps its bits.
  if (int err = createTemporary(directory, base, existed ? 0600 : 0666, fd, temporary);
      err != 0) {
    return failPath(err, path);
  }
  int err = 0;
  if (existed) {
    if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
      // Only possible with the privilege to do so; otherwise the saver owns the file.
      [[maybe_unused]] int ignored = ::fchown(fd, st.st_uid, st.st_gid);
    }
    if (::fchmod(fd, st.st_mode & 07777) != 0) err = errno;
  }
  if (err == 0) err = writeAll(fd, 0, bytes.data(), bytes.size());
  if (err == 0) {
    while (::fsync(fd) != 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
  }
  // The temporary stays open, and so locked, until it has its final name.
  if (err == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temporary.c_str());
    closeDescriptor(fd);
    return failPath(err, path);
  }
  closeDescriptor(fd);  // flushed already: nothing is left for close to report
  syncDirectory(directory);
  return 0;
}

int PosixFiles::removeStaleTemporaries(const std::string& path) {
  const std::string directory = openableDirectory(directoryPart(path));
  const std::string stem = temporaryStem(namePart(path));
  int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return 0;
  // Reading a large directory for every file a search or a print job opens would cost
  // more than the rest of the load: the temporaries found are kept for a few seconds. One
  // left meanwhile is found by a later look.
  TemporaryScan& scan = scans_[directory];
  const auto now = std::chrono::steady_clock::now();
  if (scan.names.empty() || now - scan.when > std::chrono::seconds(2)) {
    scan = TemporaryScan{now, {}};
    int listFd = ::dup(dirFd);
    DIR* dir = listFd < 0 ? nullptr : ::fdopendir(listFd);
    if (dir == nullptr) {
      if (listFd >= 0) closeDescriptor(listFd);
      closeDescriptor(dirFd);
      return 0;
    }
    while (struct dirent* d = ::readdir(dir)) {
      const std::string_view name(d->d_name);
      if (name.size() > 1 && name[0] == '.' && name.find(".tmp-") != std::string_view::npos)
        scan.names.emplace_back(name);
    }
    ::closedir(dir);
    if (scan.names.empty()) scan.names.emplace_back();  // looked: none
  }
  int removed = 0;
  for (auto it = scan.names.begin(); it != scan.names.end();) {
    const std::string& name = *it;
    if (name.empty() || name.compare(0, stem.size(), stem) != 0) {
      ++it;
      continue;
    }
    bool gone = false;
    int fd = ::openat(dirFd, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      gone = errno == ENOENT;  // a link, or not ours to remove, stays listed
    } else {
      struct stat opened {}, named {};
      // A writer that is still at work holds its temporary locked: only one whose lock is
      // free, and that is still the file of that name, is removed.
      if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && lockWhole(fd) == 0 &&
          ::fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
          sameFile(opened, named) && ::unlinkat(dirFd, name.c_str(), 0) == 0) {
        ++removed;
        gone = true;
      }
      closeDescriptor(fd);
    }
    it = gone ? scan.names.erase(it) : it + 1;
  }
  closeDescriptor(dirFd);
  return removed;
}

// The name is taken when the directory holds an entry of that name, even a link that
// points nowhere: creating through it would make a file somewhere else.
bool PosixFiles::exists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

bool PosixFiles::isRegularFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PosixFiles::isDirectory(const std::string& path) {
  return !path.empty() && statIsDirectory(path);
}

bool PosixFiles::isWritableDirectory(const std::string& directory) {
  if (!isDirectory(directory)) return false;
  std::string prefix = directory.back() == '/' ? directory : directory + "/";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string probe = prefix + ".write-check-" + randomSuffix();
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      closeDescriptor(fd);
      ::unlink(probe.c_str());
      return true;
    }
    if (errno != EEXIST && errno != EINTR) return false;
  }
  return false;
}

int PosixFiles::makeDirectories(const std::string& directory) {
  if (directory.empty()) return fail(ENOENT);
  std::size_t at = 0;
  while (at != std::string::npos) {
    at = directory.find('/', at + 1);
    std::string prefix = directory.substr(0, at);
    if (prefix.empty() || prefix.back() == '/') continue;  // "/" or a doubled slash
    if (::mkdir(prefix.c_str(), 0700) == 0) continue;
    int err = errno;
    if (err == EEXIST) {
      if (statIsDirectory(prefix)) continue;
      err = ENOTDIR;  // a file stands where a directory should be
    }
    return fail(err);
  }
  return 0;
}

int PosixFiles::remove(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return fail(EISDIR);
  if (::unlink(path.c_str()) != 0) return failPath(errno, path);
  return 0;
}

int PosixFiles::rename(const std::string& from, const std::string& to) {
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) return failPath(errno, from);
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  int err = errno;
  if (err == EINVAL || err == ENOSYS || err == ENOTSUP) {
    // A file system without no-replace renaming: check, then rename.
    if (::lstat(to.c_str(), &st) == 0) return fail(EEXIST);
    if (::rename(from.c_str(), to.c_str()) == 0) return 0;
    err = errno;
  }
  return failPath(err, to);
}

int PosixFiles::readDirectory(const std::string& pattern, int attributeMask,
                              std::vector<DirectoryEntry>& entries, int maxEntries) {
  entries.clear();
  if (pattern.empty()) {
    last_ = LastError{kBadFilename, kDosPathNotFound, ENOENT};
    return -1;
  }
  std::string directory = openableDirectory(directoryPart(pattern));
  std::string wildcard = namePart(pattern);

  int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) {
    int err = errno;
    if (err == ENOENT || err == ENOTDIR) {
      last_ = LastError{kPathNotFound, kDosPathNotFound, err};
    } else {
      fail(err);
    }
    return -1;
  }
  DIR* dir = ::fdopendir(dirFd);
  if (dir == nullptr) {
    fail(errno);
    closeDescriptor(dirFd);
    return -1;
  }

  int count = 0;
  bool overflow = false;
  int readError = 0;
  for (;;) {
    errno = 0;
    struct dirent* d = ::readdir(dir);
    if (d == nullptr) {
      readError = errno;
      break;
    }
    std::string name = d->d_name;
    if (name[0] == '.' || !isDosName(name) || !matchesDosPattern(wildcard, name)) continue;
    struct stat st {};
    if (::fstatat(dirFd, d->d_name, &st, 0) != 0) continue;  // a dangling link
    DirectoryEntry entry;
    if (S_ISREG(st.st_mode)) {
      entry.attribute = kAttrArchive;
      if ((st.st_mode & S_IWUSR) == 0) entry.attribute |= kAttrReadOnly;
    } else if (S_ISDIR(st.st_mode) && (attributeMask & kAttrDirectory) != 0) {
      entry.attribute = kAttrDirectory;
    } else {
      continue;
    }
    if (count == maxEntries || maxEntries < 0) {
      overflow = true;
      break;
    }
    packDosTime(st.st_mtime, entry.time, entry.date);
    entry.size = st.st_size > static_cast<off_t>(UINT32_MAX)
                     ? UINT32_MAX
                     : static_cast<std::uint32_t>(st.st_size);
    entry.name = name;
    entries.push_back(std::move(entry));
    ++count;
  }
  ::closedir(dir);
  if (overflow) {
    // A full buffer is not an operating-system failure and has no text of its own.
    entries.clear();
    last_ = LastError{};
    return -1;
  }
  if (readError != 0) {
    entries.clear();
    fail(readError);
    return -1;
  }
  return count;
}

std::string PosixFiles::programPath() {
  std::string buffer(256, '\0');
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) {
      fail(errno);
      return {};
    }
    if (static_cast<std::size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(n));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string PosixFiles::currentDirectory() {
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(std::char_traits<char>::length(buffer.c_str()));
      if (buffer.empty() || buffer.back() != '/') buffer += '/';
      return buffer;
    }
    if (errno != ERANGE) {
      // The directory was removed under us; "./" still names it for relative paths.
      fail(errno);
      return "./";
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string PosixFiles::environment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace torvik::platform
