#include "platform/printer/device_printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

namespace torvik::platform {

using namespace printer_io;

namespace {

constexpr unsigned kParallelPrinterMajor = 6;  // lp
constexpr unsigned kUsbPrinterMajor = 180;     // usb/lp*

DeviceKind kindOf(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return DeviceKind::Other;
  if (major(st.st_rdev) == kParallelPrinterMajor) return DeviceKind::Parallel;
  if (major(st.st_rdev) == kUsbPrinterMajor) return DeviceKind::Usb;
  return DeviceKind::Other;
}

int statusOfWriteError(int err) {
  switch (err) {
    case 0: return kReady;
    case ETIMEDOUT: return kTimeOut;
    case ENOSPC: return kReady | kOutOfPaper;
    case EPIPE: case ENODEV: case ENXIO: return kNoPort;
    default: return kIoError;
  }
}

}  // namespace

int deviceStatusFromRegister(DeviceKind kind, int reg) {
  switch (kind) {
    // Bits 0-2 are not status; error (3), acknowledge (6) and busy (7) are active low on
    // the port.
    case DeviceKind::Parallel: return (reg & 0xF8) ^ 0xC8;
    // A USB printer reports no busy or acknowledge line, only its not-error, select and
    // paper-empty bits: read as the port formula would, every ready USB printer is busy.
    case DeviceKind::Usb: return (reg & 0x38) ^ 0x08;
    case DeviceKind::Other: return kReady;
  }
  return kReady;
}

int deviceStatusFromOpenError(int err) {
  switch (err) {
    case 0: return kReady;
    case ENOENT: case ENXIO: case ENODEV: return kNoPort;
    case EBUSY: return kReady | kBusy;
    case EACCES: case EPERM: case EROFS: return kNotAvailable;
    default: return kIoError;
  }
}

DevicePrinter::DevicePrinter(std::string path, Duration stall) : path_(std::move(path)), stall_(stall) {}

DevicePrinter::~DevicePrinter() { closeQuietly(fd_); }

bool DevicePrinter::ensureOpen() {
  if (fd_ >= 0) return true;
  fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) {
    openError_ = errno;
    return false;
  }
  openError_ = 0;
  writeError_ = 0;
  kind_ = kindOf(fd_);
  if (kind_ == DeviceKind::Parallel) ::ioctl(fd_, LPABORT, 1);
  return true;
}

void DevicePrinter::beginDocument(const DocumentInfo&) {
  inDocument_ = true;
  writeError_ = 0;
  ensureOpen();
}

std::size_t DevicePrinter::send(const std::string& bytes) {
  if (bytes.empty()) return 0;
  if (!ensureOpen()) return bytes.size();
  int err = 0;
  const std::size_t written = writeBounded(fd_, bytes.data(), bytes.size(), stall_, false, err);
  writeError_ = err;
  // An unplugged USB printer's descriptor is dead; open the device again next time.
  if (err == ENODEV || err == ENXIO || err == EPIPE) closeQuietly(fd_);
  return bytes.size() - written;
}

int DevicePrinter::liveStatus() {
  if (kind_ != DeviceKind::Other) {
    int reg = 0;
    if (::ioctl(fd_, LPGETSTATUS, &reg) == 0) {
      const int s = deviceStatusFromRegister(kind_, reg);
      if (s == kReady) writeError_ = 0;
      return s;
    }
    if (errno == ENODEV || errno == ENXIO) {
      closeQuietly(fd_);
      return kNoPort;
    }
  }
  if (writeError_ == ETIMEDOUT && writableNow(fd_)) writeError_ = 0;
  return statusOfWriteError(writeError_);
}

int DevicePrinter::status() {
  if (fd_ >= 0) return liveStatus();
  if (!ensureOpen()) return deviceStatusFromOpenError(openError_);
  const int s = liveStatus();
  // Outside a document the device is only looked at, not kept.
  if (!inDocument_) closeQuietly(fd_);
  return s;
}

bool DevicePrinter::endDocument() {
  closeQuietly(fd_);
  inDocument_ = false;
  return true;
}

void DevicePrinter::discardDocument() {
  closeQuietly(fd_);
  inDocument_ = false;
}

}  // namespace torvik::platform
