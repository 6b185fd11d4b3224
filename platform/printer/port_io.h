// Writing to a printer's descriptor without ever blocking for long, shared by the raw
// backends, and the status bits they report.
#pragma once

#include <chrono>
#include <cstddef>

namespace torvik::platform::printer_io {

// Status byte bits as the parallel port reports them.
constexpr int kTimeOut = 0x01;
constexpr int kNotAvailable = 0x02;
constexpr int kIoError = 0x08;
constexpr int kReady = 0x10;  // selected; alone it means ready
constexpr int kOutOfPaper = 0x20;
constexpr int kBusy = 0x80;
constexpr int kNoPort = 2;

using Duration = std::chrono::milliseconds;

// Writes to a non-blocking descriptor until everything is written, an error occurs, or
// no byte has been taken for `stall`. Returns the bytes written; err receives 0, the
// errno of the failure, or ETIMEDOUT. A reader that went away is EPIPE, never SIGPIPE.
std::size_t writeBounded(int fd, const char* data, std::size_t n, Duration stall, bool socket,
                         int& err);

// True when the descriptor would take a byte now.
bool writableNow(int fd);

// Closes the descriptor if open and marks it closed.
void closeQuietly(int& fd);

}  // namespace torvik::platform::printer_io
