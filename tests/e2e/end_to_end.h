// What the end-to-end tests of the real program share: waits on files (the program writes
// them while the test goes on) and the first steps from the menu.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/test_env.h"
#include "tests/support/tmux_session.h"

namespace torvik::testing {

// Polls every 20 ms until done() holds; false when it still does not at the end.
inline bool waitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = TmuxSession::kDefaultTimeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

// Until the file holds exactly the expected bytes.
inline bool waitForBytes(const std::string& path, const std::string& expected,
                         std::chrono::milliseconds timeout = TmuxSession::kDefaultTimeout) {
  return waitUntil([&] { return readBytes(path) == expected; }, timeout);
}

// Until the file is there (present) or gone.
inline bool waitForFile(const std::string& path, bool present = true,
                        std::chrono::milliseconds timeout = TmuxSession::kDefaultTimeout) {
  return waitUntil([&] { return std::filesystem::exists(path) == present; }, timeout);
}

// Starts the program; the menu opens on File > Open.
inline void startAtTheMenu(TmuxSession& t) {
  ASSERT_TRUE(t.start()) << t.error();
  ASSERT_TRUE(t.waitFor("Open")) << t.capture();
}

// From the title screen: File > Open, the first file.
inline void openFirstFile(TmuxSession& t) {
  t.sendKey("Enter");
  t.waitFor("OPEN WHICH FILE(S)");
  t.sendKey("Enter");
}

}  // namespace torvik::testing
