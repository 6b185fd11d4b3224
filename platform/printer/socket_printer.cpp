#include "platform/printer/socket_printer.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace torvik::platform {

using namespace printer_io;

namespace {

using Clock = std::chrono::steady_clock;

// A small send buffer keeps "bytes not sent" close to what the printer really took, so a
// printer that stops shows within seconds, not after megabytes were queued for it.
constexpr int kSendBuffer = 64 * 1024;

constexpr int kLookupFailed = EHOSTUNREACH;

struct AddressList {
  addrinfo* list = nullptr;
  ~AddressList() {
    if (list != nullptr) ::freeaddrinfo(list);
  }
};

// getaddrinfo has no time-out of its own: a name is looked up on a helper thread that is
// left behind when it does not answer in time.
struct Lookup {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  int rc = EAI_FAIL;
  AddressList result;
};

bool resolve(const std::string& host, const std::string& port, Duration timeout,
             AddressList& out) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &out.list) == 0) return true;
  out.list = nullptr;

  auto lookup = std::make_shared<Lookup>();
  std::thread([lookup, host, port] {
    addrinfo h{};
    h.ai_family = AF_UNSPEC;
    h.ai_socktype = SOCK_STREAM;
    h.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), port.c_str(), &h, &list);
    std::lock_guard<std::mutex> lock(lookup->mutex);
    lookup->rc = rc;
    lookup->result.list = rc == 0 ? list : nullptr;
    lookup->finished = true;
    lookup->done.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(lookup->mutex);
  if (!lookup->done.wait_for(lock, timeout, [&] { return lookup->finished; })) return false;
  if (lookup->rc != 0) return false;
  out.list = lookup->result.list;
  lookup->result.list = nullptr;
  return true;
}

// One non-blocking connect, bounded by the deadline. 0 or an errno.
int connectOne(const addrinfo* a, Clock::time_point deadline, int& fd) {
  fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
  if (fd < 0) return errno;
  ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSendBuffer, sizeof kSendBuffer);
  if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) return 0;
  if (errno != EINPROGRESS) {
    const int err = errno;
    closeQuietly(fd);
    return err;
  }
  for (;;) {
    const auto left = std::chrono::duration_cast<Duration>(deadline - Clock::now()).count();
    if (left <= 0) {
      closeQuietly(fd);
      return ETIMEDOUT;
    }
    pollfd p{fd, POLLOUT, 0};
    const int r = ::poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) continue;
    int soError = 0;
    socklen_t len = sizeof soError;
    if (r < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0) soError = errno;
    if (soError == 0) return 0;
    closeQuietly(fd);
    return soError;
  }
}

}  // namespace

SocketPrinter::SocketPrinter(std::string host, std::string port)
    : SocketPrinter(std::move(host), std::move(port), Timeouts{}) {}

SocketPrinter::SocketPrinter(std::string host, std::string port, Timeouts timeouts)
    : host_(std::move(host)), port_(std::move(port)), timeouts_(timeouts) {}

SocketPrinter::~SocketPrinter() { disconnect(); }

bool SocketPrinter::parseAddress(const std::string& address, std::string& host, std::string& port,
                                 std::string& error) {
  std::size_t colon;
  if (!address.empty() && address[0] == '[') {
    const std::size_t close = address.find(']');
    if (close == std::string::npos || close + 1 >= address.size() || address[close + 1] != ':') {
      error = "expected [ADDRESS]:PORT";
      return false;
    }
    host = address.substr(1, close - 1);
    colon = close + 1;
  } else {
    colon = address.rfind(':');
    if (colon == std::string::npos) {
      error = "expected HOST:PORT";
      return false;
    }
    host = address.substr(0, colon);
  }
  port = address.substr(colon + 1);
  if (host.empty()) {
    error = "no host before the port";
    return false;
  }
  if (port.empty() || port.size() > 5 ||
      !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
      std::stoi(port) < 1 || std::stoi(port) > 65535) {
    error = "the port must be a number from 1 to 65535";
    return false;
  }
  return true;
}

std::string SocketPrinter::description() const {
  const bool v6 = host_.find(':') != std::string::npos;
  return "socket " + (v6 ? "[" + host_ + "]" : host_) + ":" + port_;
}

void SocketPrinter::disconnect() { closeQuietly(fd_); }

bool SocketPrinter::ensureConnected() {
  if (fd_ >= 0) return true;
  AddressList addresses;
  if (!resolve(host_, port_, timeouts_.resolve, addresses)) {
    failure_ = kLookupFailed;
    return false;
  }
  const auto deadline = Clock::now() + timeouts_.connect;
  int err = ECONNREFUSED;
  for (const addrinfo* a = addresses.list; a != nullptr; a = a->ai_next) {
    int fd = -1;
    err = connectOne(a, deadline, fd);
    if (err == 0) {
      fd_ = fd;
      failure_ = 0;
      return true;
    }
    if (err == ETIMEDOUT) break;
  }
  failure_ = err;
  return false;
}

int SocketPrinter::statusOfFailure() const {
  switch (failure_) {
    case 0: return kReady;
    case ETIMEDOUT: return kTimeOut;
    default: return kNotAvailable;
  }
}

void SocketPrinter::beginDocument(const DocumentInfo&) {
  disconnect();
  connectJustFailed_ = false;
  inDocument_ = true;
  draining_ = false;
  failure_ = 0;
}

std::size_t SocketPrinter::send(const std::string& bytes) {
  if (bytes.empty()) return 0;
  if (!ensureConnected()) {
    connectJustFailed_ = true;
    return bytes.size();
  }
  int err = 0;
  const std::size_t written =
      writeBounded(fd_, bytes.data(), bytes.size(), timeouts_.stall, true, err);
  failure_ = err;
  if (err == ETIMEDOUT) stalledQueue_ = queuedBytes();
  // A connection the printer dropped is made again when the user retries.
  if (err != 0 && err != ETIMEDOUT) disconnect();
  return bytes.size() - written;
}

int SocketPrinter::status() {
  // The status right after a send that could not connect is that failure: a second
  // attempt at once would only double the wait before the user hears of it.
  if (connectJustFailed_) {
    connectJustFailed_ = false;
    return statusOfFailure();
  }
  if (fd_ < 0) {
    const bool up = ensureConnected();
    // Outside a document the printer is only looked at.
    if (!inDocument_) disconnect();
    return up ? kReady : statusOfFailure();
  }
  if (draining_) {
    if (queuedBytes() > 0) return kTimeOut;
    failure_ = 0;
    return kReady;
  }
  // A socket reads as writable while a third of its buffer is free; only bytes the
  // printer took since the time-out show that it is printing again.
  if (failure_ == ETIMEDOUT && queuedBytes() < stalledQueue_) failure_ = 0;
  return statusOfFailure();
}

int SocketPrinter::queuedBytes() const {
  int queued = 0;
  return fd_ >= 0 && ::ioctl(fd_, SIOCOUTQ, &queued) == 0 ? queued : 0;
}

bool SocketPrinter::endDocument() {
  if (!inDocument_) return true;
  if (fd_ >= 0) {
    // Bytes still queued in this end of the connection have not reached the printer.
    int queued = 0, last = -1;
    auto deadline = Clock::now() + timeouts_.stall;
    while ((queued = queuedBytes()) > 0) {
      if (queued != last) {
        last = queued;
        deadline = Clock::now() + timeouts_.stall;
      }
      if (Clock::now() >= deadline) {
        failure_ = ETIMEDOUT;
        draining_ = true;
        return false;
      }
      const timespec pause{0, 10'000'000};
      nanosleep(&pause, nullptr);
    }
    ::shutdown(fd_, SHUT_WR);
    disconnect();
  }
  inDocument_ = false;
  draining_ = false;
  failure_ = 0;
  return true;
}

void SocketPrinter::discardDocument() {
  if (fd_ >= 0) {
    // Reset rather than close gracefully: the printer should not print a cut-off job as
    // if it were complete.
    linger hard{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  }
  disconnect();
  inDocument_ = false;
  draining_ = false;
  failure_ = 0;
}

}  // namespace torvik::platform
