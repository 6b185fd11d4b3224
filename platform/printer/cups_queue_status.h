// A CUPS queue's state -> the parallel-port status byte the printer status dialog reads.
// Pure.
#pragma once

#include <string>
#include <vector>

namespace torvik::platform {

constexpr int kPortReady = 0x10;
constexpr int kPortTimeOut = 0x01;
constexpr int kPortNotAvailable = 0x02;
constexpr int kPortOutOfPaper = 0x30;

// IPP printer-state values.
constexpr int kQueueIdle = 3;
constexpr int kQueueProcessing = 4;
constexpr int kQueueStopped = 5;

struct QueueStatus {
  int status = kPortNotAvailable;
  std::string reason;  // why it cannot print, for the user; empty when ready
};

// Out of paper before anything else (a queue stops itself when its printer runs out);
// then stopped, paused, offline or not accepting jobs: not available; idle or processing
// is ready. Reason keywords may carry a -report, -warning or -error suffix.
QueueStatus queueStatus(const std::string& queue, int printerState, bool acceptingJobs,
                        const std::vector<std::string>& reasons);

}  // namespace torvik::platform
