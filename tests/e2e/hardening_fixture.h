// What the end-to-end tests of a shared data directory share: an SL of numbered tools,
// programs started on a data directory of another session, and the end of a process.
#pragma once

#include <signal.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/end_to_end.h"
#include "tests/support/sl_builder.h"
#include "tests/support/test_env.h"
#include "tests/support/tmux_session.h"

namespace torvik::testing::hardening {

using namespace std::chrono_literals;

// A titled header with the view on the first item, and `items` complete items.
inline std::vector<SlRecord> benchKit(int items) {
  std::vector<SlItem> tools;
  for (int i = 1; i <= items; ++i) {
    const std::string n = std::to_string(i);
    tools.push_back({n, "51200" + n, "Tool " + n, "EA", "1", "P" + n, "R" + n});
  }
  return slRecords({.title = "Bench Kit", .viewTop = 4, .viewRow = 3}, tools);
}

// Gone, or a zombie that its new parent has not reaped yet.
inline bool processGone(int pid) {
  if (pid <= 0) return false;
  if (::kill(pid, 0) != 0) return true;
  const std::string stat = readBytes("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

// A program of its own (its own program directory and settings) whose first run takes
// `dataDirectory` as its data path.
inline std::unique_ptr<TmuxSession> programOn(const std::string& dataDirectory) {
  TmuxSession::Options o;
  // The wrapper runs the command with exec, so it is one process from start to end.
  o.command = "sh -c " + shellQuote("cd " + shellQuote(dataDirectory) + " && exec \"$TORVIK\"");
  return std::make_unique<TmuxSession>(o);
}

}  // namespace torvik::testing::hardening
