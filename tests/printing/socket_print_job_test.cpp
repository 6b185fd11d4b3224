// A print job to a network printer (the socket: port) on 127.0.0.1: the bytes arrive
// exactly, and a printer that refuses or never reads brings up the status dialog within
// seconds instead of hanging the program.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/headless_console.h"
#include "platform/printer/socket_printer.h"
#include "printing/printing.h"
#include "tests/printing/printing_fixture.h"

namespace torvik::testing {
namespace {

using namespace std::chrono_literals;
namespace keys = platform::keys;
using Clock = std::chrono::steady_clock;

// Accepts connections on 127.0.0.1; reads them to the end, or holds them unread.
class Printer9100 {
 public:
  // The port is left at zero, so the system picks a free one and getsockname reads it back.
  explicit Printer9100(bool reads) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int small = 4096;
    // Set before listen so that accepted connections inherit the small buffer and an unread sender
    // stalls sooner.
    if (!reads) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 8);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = std::to_string(ntohs(a.sin_port));
    // Started last, when the socket is listening and the port is known; the other members already
    // exist, as they are built before the constructor's body.
    thread_ = std::thread([this, reads] {
      for (;;) {
        const int c = ::accept(fd_, nullptr, nullptr);
        // Accept fails once the destructor has shut the socket down, which is how the thread ends.
        if (c < 0) return;
        if (!reads) {
          // Kept open on purpose: closing it would give the sender an error instead of a stall.
          held_.push_back(c);
          continue;
        }
        std::string got;
        char buf[4096];
        for (ssize_t n; (n = ::read(c, buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
        ::close(c);
        std::lock_guard<std::mutex> lock(mutex_);
        // Added only after the sender has closed, so received() shows whole connections, never a
        // part of one.
        received_ += got;
      }
    });
  }
  // Shutting down wakes the waiting accept, so the join can return. The held connections are
  // closed after it, when the thread can no longer add to them.
  ~Printer9100() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
    for (int c : held_) ::close(c);
  }
  const std::string& port() const { return port_; }
  // Returns a copy made under the lock, because the thread may append while a test is polling.
  std::string received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }

 private:
  int fd_ = -1;
  std::string port_;
  std::thread thread_;
  std::mutex mutex_;
  std::string received_;
  std::vector<int> held_;
};

const platform::SocketPrinter::Timeouts kSecond{1000ms, 1000ms, 1000ms};

class SocketPrintJob : public PrintingTest {
 protected:
  // Replaces the headless printer that SetUp installed. The pointer is to a local of the test, and
  // TearDown sets it back to null.
  void use(platform::SocketPrinter& port) { platform::services().printer = &port; }
};

TEST_F(SocketPrintJob, AListingArrivesExactly) {
  writeSl("LIST51.KTL", plainItems(51));
  Printer9100 printer9100(true);
  platform::SocketPrinter port("127.0.0.1", printer9100.port(), kSecond);
  use(port);
  con.push({keys::ch('p'), keys::Space});
  printing::runPrintJob(printing::PrintKind::Listing, {"LIST51.KTL"});
  const std::string expected = goldenPrintout("listing_51.txt", Destination::Printer);
  // The bytes arrive on another thread, so the test polls; after five seconds it stops and the
  // comparison fails instead of hanging.
  const auto end = Clock::now() + 5s;
  while (printer9100.received().size() < expected.size() && Clock::now() < end) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(samePrintout(printer9100.received(), expected));
}

TEST_F(SocketPrintJob, APrinterThatNeverReadsBringsUpTheStatusDialogWithinSeconds) {
  // A listing row has at least 84 columns and a CR LF, so 4000 rows come to over 344,000 bytes,
  // meant to outgrow the socket buffers.
  writeSl("BIG.KTL", plainItems(4000));
  Printer9100 printer9100(false);
  platform::SocketPrinter port("127.0.0.1", printer9100.port(), kSecond);
  use(port);
  con.push({keys::ch('p'), keys::Space});
  const auto start = Clock::now();
  // The dialog waits for a key that never comes: the script runs out there.
  EXPECT_THROW(printing::runPrintJob(printing::PrintKind::Listing, {"BIG.KTL"}),
               platform::ScriptExhausted);
  // Leaves room for the one-second limits while still catching a job that hangs.
  EXPECT_LT(Clock::now() - start, 5s);
  EXPECT_NE(con.row(9).find("Printer Had A Time Out Device Error."), std::string::npos) << con.toString();
}

TEST_F(SocketPrintJob, ARefusingPrinterIsOffLineBeforeAnythingIsSent) {
  writeSl("LIST51.KTL", plainItems(51));
  // Borrows a port number from a listener that is destroyed at once, so nothing is listening there
  // when the job connects.
  std::string where;
  { Printer9100 gone(true); where = gone.port(); }
  platform::SocketPrinter port("127.0.0.1", where, kSecond);
  use(port);
  con.push({keys::ch('p'), keys::Space});
  const auto start = Clock::now();
  EXPECT_THROW(printing::runPrintJob(printing::PrintKind::Listing, {"LIST51.KTL"}),
               platform::ScriptExhausted);
  // Tighter than the bound above, as a refused connection on the loopback is reported at once
  // instead of by a time-out.
  EXPECT_LT(Clock::now() - start, 2s);
  EXPECT_NE(con.row(9).find("Printer Is Off-line Or Not Available."), std::string::npos) << con.toString();
}

}  // namespace
}  // namespace torvik::testing
