// The dev: printer port: the status register as the parallel port and a USB printer
// report it, open failures, and a terminal standing in for a printer device.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "platform/printer/device_printer.h"

namespace torvik::testing {
namespace {

using namespace std::chrono_literals;
using platform::DeviceKind;
using platform::DevicePrinter;
using platform::DocumentInfo;
using Clock = std::chrono::steady_clock;

TEST(DevicePrinterPort, TheParallelPortRegisterMapsToTheStatusByte) {
  // Register bits: 3 not-error, 4 select, 5 paper end, 6 not-acknowledge, 7 not-busy.
  const struct {
    int reg, status;
    const char* meaning;
  } cases[] = {
      {0xDF, 0x10, "ready (bits 0-2 are not status)"},
      {0xD8, 0x10, "ready"},
      {0x58, 0x90, "busy"},
      {0xF8, 0x30, "out of paper"},
      {0xD0, 0x18, "error line active"},
      {0xC8, 0x00, "not selected: off"},
      {0x98, 0x50, "acknowledge active"},
      {0x00, 0xC8, "all lines low"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.meaning);
    EXPECT_EQ(platform::deviceStatusFromRegister(DeviceKind::Parallel, c.reg), c.status);
  }
}

TEST(DevicePrinterPort, AUsbPrintersPortStatusMapsToTheStatusByte) {
  // The USB printer class reports only not-error (3), select (4) and paper empty (5).
  const struct {
    int reg, status;
    const char* meaning;
  } cases[] = {
      {0x18, 0x10, "ready"},
      {0x38, 0x30, "out of paper"},
      {0x10, 0x18, "error"},
      {0x08, 0x00, "not selected"},
      {0xD8, 0x10, "reserved bits ignored"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.meaning);
    EXPECT_EQ(platform::deviceStatusFromRegister(DeviceKind::Usb, c.reg), c.status);
  }
}

TEST(DevicePrinterPort, OpenFailuresMapToTheStatusByte) {
  const struct {
    int err, status;
  } cases[] = {{ENOENT, 2}, {ENXIO, 2}, {ENODEV, 2}, {EBUSY, 0x90}, {EACCES, 0x02},
               {EROFS, 0x02}, {EIO, 0x08}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    EXPECT_EQ(platform::deviceStatusFromOpenError(c.err), c.status);
  }
}

TEST(DevicePrinterPort, AMissingDeviceIsNoPortAndNeverBlocks) {
  DevicePrinter port("/dev/no-such-printer", 300ms);
  EXPECT_EQ(port.description(), "device /dev/no-such-printer");
  EXPECT_EQ(port.status(), 2);
  port.beginDocument(DocumentInfo{});
  EXPECT_EQ(port.send("abc"), 3u);
  EXPECT_EQ(port.status(), 2);
  EXPECT_TRUE(port.endDocument());
}

TEST(DevicePrinterPort, ADeviceThatRefusesWritesReportsIt) {
  DevicePrinter port("/dev/full", 300ms);
  port.beginDocument(DocumentInfo{});
  EXPECT_EQ(port.send("abc"), 3u);
  EXPECT_EQ(port.status(), 0x30);
  port.discardDocument();
}

// A pseudo-terminal pair: the slave is the "device", the test reads the master.
class PseudoDevice {
 public:
  PseudoDevice() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ::grantpt(master_);
    ::unlockpt(master_);
    path_ = ::ptsname(master_);
    // Raw, so the bytes arrive as sent; held open so the terminal stays set up.
    keep_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    ::tcgetattr(keep_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(keep_, TCSANOW, &t);
  }
  ~PseudoDevice() {
    ::close(keep_);
    ::close(master_);
  }
  const std::string& path() const { return path_; }
  std::string drain() {
    std::string got;
    char buf[4096];
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) break;
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
  }

 private:
  int master_ = -1, keep_ = -1;
  std::string path_;
};

TEST(DevicePrinterPort, APseudoDeviceTakesTheBytesAsSent) {
  PseudoDevice device;
  DevicePrinter port(device.path(), 300ms);
  EXPECT_EQ(port.status(), 0x10);
  port.beginDocument(DocumentInfo{});
  const std::string text = "\x1B@\xC9\xCD\xBB\r\n\f";
  EXPECT_EQ(port.send(text), 0u);
  EXPECT_TRUE(port.endDocument());
  EXPECT_EQ(device.drain(), text);
}

TEST(DevicePrinterPort, ADeviceThatTakesNothingTimesOutWithinSeconds) {
  PseudoDevice device;
  DevicePrinter port(device.path(), 300ms);
  port.beginDocument(DocumentInfo{});
  const std::string big(1 << 20, 'x');
  const auto start = Clock::now();
  const std::size_t left = port.send(big);
  EXPECT_LT(Clock::now() - start, 3s);
  EXPECT_GT(left, 0u);
  EXPECT_EQ(port.status(), 0x01);
  // Taken off the other end: ready again.
  EXPECT_FALSE(device.drain().empty());
  EXPECT_EQ(port.status(), 0x10);
  port.discardDocument();
}

}  // namespace
}  // namespace torvik::testing
