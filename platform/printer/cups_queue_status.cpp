/*
 * Reduces what a queue reported about itself to one port status and a sentence for the user; the
 * first test that matches decides.
 */
#include "platform/printer/cups_queue_status.h"

namespace torvik::platform {

namespace {

bool hasReason(const std::vector<std::string>& reasons, const std::string& keyword) {
  for (const std::string& r : reasons) {
    if (r == keyword) return true;
    if (r.starts_with(keyword + "-")) {
      std::string suffix = r.substr(keyword.size() + 1);
      // The whole remainder must match: "paused-warning" counts as "paused", but "paused-soon"
      // would not.
      if (suffix == "report" || suffix == "warning" || suffix == "error") return true;
    }
  }
  return false;
}

}  // namespace

QueueStatus queueStatus(const std::string& queue, int printerState, bool acceptingJobs,
                        const std::vector<std::string>& reasons) {
  std::string name = "queue " + queue;
  if (hasReason(reasons, "media-empty") || hasReason(reasons, "media-needed")) {
    return {kPortOutOfPaper, name + " is out of paper"};
  }
  if (printerState == kQueueStopped) return {kPortNotAvailable, name + " is stopped"};
  if (hasReason(reasons, "paused")) return {kPortNotAvailable, name + " is paused"};
  if (hasReason(reasons, "offline")) return {kPortNotAvailable, name + " is offline"};
  // Must come before the ready test, since an idle queue can still be refusing jobs.
  if (!acceptingJobs) return {kPortNotAvailable, name + " does not accept jobs"};
  if (printerState == kQueueIdle || printerState == kQueueProcessing) return {kPortReady, {}};
  // State 0, which queryQueue passes when the answer has no printer-state, ends here if jobs are
  // accepted.
  return {kPortNotAvailable, name + " is in an unknown state"};
}

}  // namespace torvik::platform
