/*
 * Pushes bytes into a printer's descriptor, waiting only as long as some progress is made.
 * writeBounded loops over writeSome, polls in short slices when nothing is accepted, and holds
 * SIGPIPE back on the calling thread for the whole loop. The count and err belong together, since
 * part of the data may have gone out before a failure.
 */
#include "platform/printer/port_io.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace torvik::platform::printer_io {

namespace {

using Clock = std::chrono::steady_clock;

// SIGPIPE stays blocked while a pipe or device is written, and one raised by the write is
// taken back before it is unblocked, so a reader that went away only shows as EPIPE.
class SigpipeHold {
 public:
  SigpipeHold() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    // A SIGPIPE pending before the hold did not come from this write, so the destructor leaves it
    // alone.
    alreadyPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~SigpipeHold() {
    if (!alreadyPending_) {
      const timespec zero{0, 0};
      while (sigtimedwait(&pipe_, nullptr, &zero) == SIGPIPE) {
      }
    }
    // The old mask goes back whole, so a caller that had already blocked SIGPIPE keeps it blocked.
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeHold(const SigpipeHold&) = delete;
  SigpipeHold& operator=(const SigpipeHold&) = delete;

 private:
  sigset_t pipe_{}, old_{};
  bool alreadyPending_ = false;
};

ssize_t writeSome(int fd, const char* data, std::size_t n, bool socket) {
  // MSG_DONTWAIT makes this one call non-blocking whatever the descriptor's mode; the write below
  // relies on O_NONBLOCK being set.
  if (socket) return ::send(fd, data, n, MSG_NOSIGNAL | MSG_DONTWAIT);
  return ::write(fd, data, n);
}

}  // namespace

std::size_t writeBounded(int fd, const char* data, std::size_t n, Duration stall, bool socket,
                         int& err) {
  err = 0;
  if (fd < 0) {
    err = EBADF;
    return 0;
  }
  SigpipeHold hold;
  std::size_t done = 0;
  auto deadline = Clock::now() + stall;
  while (done < n) {
    const ssize_t w = writeSome(fd, data + done, n - done, socket);
    if (w > 0) {
      done += static_cast<std::size_t>(w);
      // Progress restarts the limit: with a stall of 3000 ms a long job may take minutes, as long
      // as bytes keep moving.
      deadline = Clock::now() + stall;
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      err = errno;
      break;
    }
    const auto left = std::chrono::duration_cast<Duration>(deadline - Clock::now());
    if (left.count() <= 0) {
      err = ETIMEDOUT;
      break;
    }
    pollfd p{fd, POLLOUT, 0};
    // With 3000 ms left this waits 50, with 20 left it waits 20.
    const int slice = static_cast<int>(std::min<long long>(left.count(), 50));
    const int r = ::poll(&p, 1, slice);
    // Device drivers without poll support report writable at once; do not spin on them.
    if (!socket && r > 0 && !(p.revents & (POLLERR | POLLHUP))) {
      const timespec pause{0, 5'000'000};
      nanosleep(&pause, nullptr);
    }
    if (r > 0 && (p.revents & (POLLERR | POLLHUP)) && !(p.revents & POLLOUT)) {
      err = EPIPE;
      break;
    }
  }
  return done;
}

bool writableNow(int fd) {
  if (fd < 0) return false;
  pollfd p{fd, POLLOUT, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLOUT) && !(p.revents & (POLLERR | POLLHUP));
}

void closeQuietly(int& fd) {
  if (fd >= 0) ::close(fd);
  // With -1 stored, a second call cannot close a number the system has since reused.
  fd = -1;
}

}  // namespace torvik::platform::printer_io
