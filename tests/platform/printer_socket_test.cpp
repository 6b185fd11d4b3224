// The socket: printer port against listeners on 127.0.0.1: one that takes every
// connection and reads it, none at all, one that never reads, and one that never accepts.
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

#include "platform/printer/socket_printer.h"

namespace torvik::testing {
namespace {

using namespace std::chrono_literals;
using platform::DocumentInfo;
using platform::SocketPrinter;
using Clock = std::chrono::steady_clock;

// All three waits are short, so that a test that runs into one, or into several in a row, stays
// inside its own time bound.
const SocketPrinter::Timeouts kShort{300ms, 300ms, 300ms};

// A TCP listener on an ephemeral port of 127.0.0.1.
class Listener {
 public:
  // Port 0 lets the system pick a free one, which getsockname then reads back; a given port lets a
  // test come back at an address it used before.
  explicit Listener(int receiveBuffer = 0, int backlog = 8, int port = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Set before listen, so that accepted connections start out with the small buffer.
    if (receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, backlog);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = std::to_string(ntohs(a.sin_port));
  }
  ~Listener() {
    // The flag is set before the shutdown, which wakes a thread blocked in accept; that thread
    // then sees an error and returns, so the join below comes to an end.
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    if (thread_.joinable()) thread_.join();
    // Closed only after the join, because the thread adds to held_ without taking the mutex.
    for (int c : held_) ::close(c);
  }
  const std::string& port() const { return port_; }

  // Accepts connections and reads each to its end.
  void serve() {
    thread_ = std::thread([this] {
      while (!stop_) {
        int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        std::string got;
        char buf[4096];
        // Reads until the other side closes, so a connection is recorded only once the port has
        // ended it. Connections are served one at a time and recorded in the order they were
        // accepted.
        for (ssize_t n; (n = ::read(c, buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
        ::close(c);
        std::lock_guard<std::mutex> lock(mutex_);
        connections_.push_back(got);
      }
    });
  }
  // Accepts connections and never reads them.
  void acceptAndHold() {
    thread_ = std::thread([this] {
      while (!stop_) {
        int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        // Kept open but unread, so the buffers fill up and the sender stalls instead of seeing a
        // closed connection.
        held_.push_back(c);
      }
    });
  }
  std::vector<std::string> connections() {
    // The copy is made under the lock because the serving thread may be adding to the list
    // meanwhile.
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
  }
  // The serving thread records a connection some time after endDocument has returned, so tests
  // wait here before they compare. It looks every 10 ms and gives up after 5 s.
  bool waitForConnections(std::size_t n) {
    const auto end = Clock::now() + 5s;
    while (Clock::now() < end) {
      if (connections().size() >= n) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

 private:
  int fd_ = -1;
  std::string port_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> connections_;
  std::vector<int> held_;
};

std::string freePort() {
  // Binding a listener yields a port number that was free; once it is destroyed on return, nothing
  // listens there and a connection is refused.
  Listener gone;
  return gone.port();  // closed again when it goes
}

TEST(SocketPrinterPort, AddressesAreHostAndPort) {
  const struct {
    const char* address;
    bool ok;
    const char* host;
    const char* port;
  } cases[] = {
      {"printer.example:9100", true, "printer.example", "9100"},
      {"10.0.0.7:1", true, "10.0.0.7", "1"},
      {"[::1]:9100", true, "::1", "9100"},
      {"host:65535", true, "host", "65535"},
      {"host", false, "", ""},
      {":9100", false, "", ""},
      {"host:", false, "", ""},
      {"host:0", false, "", ""},
      {"host:65536", false, "", ""},
      {"host:91a0", false, "", ""},
      {"host:123456", false, "", ""},
      {"[::1]9100", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    std::string host, port, error;
    // Host and port are compared only for good addresses; a bad one must come with an error text.
    // The rows probe both ends of the port range, with 65535 accepted and 0 and 65536 refused.
    EXPECT_EQ(SocketPrinter::parseAddress(c.address, host, port, error), c.ok);
    if (c.ok) {
      EXPECT_EQ(host, c.host);
      EXPECT_EQ(port, c.port);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
  // parseAddress takes the brackets off an IPv6 host and description puts them back, since its
  // colons would otherwise run into the port.
  EXPECT_EQ(SocketPrinter("::1", "9100").description(), "socket [::1]:9100");
  EXPECT_EQ(SocketPrinter("lp.local", "9100").description(), "socket lp.local:9100");
}

TEST(SocketPrinterPort, EachDocumentIsOneConnection) {
  Listener printer;
  printer.serve();
  SocketPrinter port("127.0.0.1", printer.port(), kShort);
  EXPECT_EQ(port.status(), 0x10);
  for (const char* text : {"\x1B@first\r\n\f", "second\f"}) {
    port.beginDocument(DocumentInfo{});
    // Within a document the status uses the document's own connection; one of its own would raise
    // the total above the 3 expected below.
    EXPECT_EQ(port.status(), 0x10);
    EXPECT_EQ(port.send(text), 0u);
    EXPECT_TRUE(port.endDocument());
  }
  ASSERT_TRUE(printer.waitForConnections(3));
  // The status outside a document looked once, sending nothing.
  EXPECT_EQ(printer.connections(), (std::vector<std::string>{"", "\x1B@first\r\n\f", "second\f"}));
}

TEST(SocketPrinterPort, ARefusedConnectionIsNotAvailableAtOnce) {
  SocketPrinter port("127.0.0.1", freePort(), kShort);
  // A refusal on loopback is answered immediately, so none of the waits should be used up.
  const auto start = Clock::now();
  EXPECT_EQ(port.status(), 0x02);
  port.beginDocument(DocumentInfo{});
  EXPECT_EQ(port.send("abc"), 3u);
  EXPECT_EQ(port.status(), 0x02);
  port.discardDocument();
  EXPECT_LT(Clock::now() - start, 1s);
}

TEST(SocketPrinterPort, APrinterThatComesBackIsFoundByTheNextStatus) {
  const std::string where = freePort();
  SocketPrinter port("127.0.0.1", where, kShort);
  port.beginDocument(DocumentInfo{});
  EXPECT_EQ(port.send("abc"), 3u);
  EXPECT_EQ(port.status(), 0x02);
  // Switched on: Retry's status read connects, and the rest goes out.
  Listener printer(0, 8, std::stoi(where));
  printer.serve();
  EXPECT_EQ(port.status(), 0x10);
  EXPECT_EQ(port.send("abc"), 0u);
  EXPECT_TRUE(port.endDocument());
  ASSERT_TRUE(printer.waitForConnections(1));
  // One connection only: the one opened by the status read is also the one that carries the bytes.
  EXPECT_EQ(printer.connections(), std::vector<std::string>{"abc"});
}

TEST(SocketPrinterPort, AListenerThatNeverReadsTimesOutWithinSeconds) {
  // The small receive buffer, together with 8 MiB of data, makes sure the buffers on both sides
  // fill up before send is through.
  Listener printer(4096);
  printer.acceptAndHold();
  SocketPrinter port("127.0.0.1", printer.port(), kShort);
  port.beginDocument(DocumentInfo{});
  const std::string big(8 << 20, 'x');
  const auto start = Clock::now();
  const std::size_t left = port.send(big);
  EXPECT_LT(Clock::now() - start, 3s);
  EXPECT_GT(left, 0u);
  EXPECT_EQ(port.status(), 0x01);
  // What was taken never reached the printer: the document cannot be delivered.
  EXPECT_FALSE(port.endDocument());
  EXPECT_EQ(port.status(), 0x01);
  port.discardDocument();
  EXPECT_LT(Clock::now() - start, 5s);
}

TEST(SocketPrinterPort, AConnectionNobodyAcceptsTimesOut) {
  // A backlog already full: the handshake is never answered.
  Listener printer(0, 0);
  std::vector<int> fillers;
  // Nobody accepts, so these connections stay in the queue and use up its places. They are
  // non-blocking because a connect that gets no answer would otherwise hold up the test itself.
  for (int k = 0; k < 4; ++k) {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(std::stoi(printer.port())));
    ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fillers.push_back(s);
  }
  // Gives the handshakes time to finish, so the queue is full before the port tries.
  std::this_thread::sleep_for(50ms);
  SocketPrinter port("127.0.0.1", printer.port(), kShort);
  port.beginDocument(DocumentInfo{});
  const auto start = Clock::now();
  EXPECT_EQ(port.send("abc"), 3u);
  // Silence gives 0x01, the timeout, unlike a refusal, which gives 0x02.
  EXPECT_EQ(port.status(), 0x01);
  EXPECT_LT(Clock::now() - start, 2s);
  port.discardDocument();
  for (int s : fillers) ::close(s);
}

TEST(SocketPrinterPort, AnUnknownHostIsNotAvailable) {
  // Names under .invalid are reserved and do not resolve, so the failure comes from the lookup,
  // before any connection is tried. It counts as not available, not as a timeout.
  SocketPrinter port("no-such-printer.invalid", "9100", kShort);
  port.beginDocument(DocumentInfo{});
  const auto start = Clock::now();
  EXPECT_EQ(port.send("abc"), 3u);
  EXPECT_EQ(port.status(), 0x02);
  EXPECT_LT(Clock::now() - start, 2s);
  port.discardDocument();
}

}  // namespace
}  // namespace torvik::testing
