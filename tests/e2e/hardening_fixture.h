// What the end-to-end tests of a shared data directory share: SL files built record by
// record, programs started on a data directory of another session, and waits on files.
#pragma once

#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_env.h"
#include "tests/support/tmux_session.h"

namespace torvik::testing::hardening {

using namespace std::chrono_literals;
using Record = std::array<std::uint8_t, 128>;

struct Field {
  int offset, width;
};
constexpr Field kNumber{0, 4}, kNsn{4, 13}, kName{17, 25}, kUnit{42, 2}, kQty{44, 3},
    kPart{47, 13}, kRemark{63, 6}, kTitle{17, 25};

inline void put(Record& r, Field f, const std::string& text) {
  for (int i = 0; i < f.width; ++i)
    r[f.offset + i] = i < static_cast<int>(text.size()) ? static_cast<std::uint8_t>(text[i]) : ' ';
}

inline void putWord(Record& r, int offset, int value) {
  r[offset] = static_cast<std::uint8_t>(value & 0xFF);
  r[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

inline Record item(const std::string& number, const std::string& nsn, const std::string& name,
                   const std::string& part, const std::string& qty, const std::string& unit,
                   const std::string& remark) {
  Record r{};
  put(r, kNumber, number);
  put(r, kNsn, nsn);
  put(r, kName, name);
  put(r, kPart, part);
  put(r, kQty, qty);
  put(r, kUnit, unit);
  put(r, kRemark, remark);
  return r;
}

inline std::string bytesOf(const std::vector<Record>& records) {
  std::string out;
  for (const Record& r : records) out.append(reinterpret_cast<const char*>(r.data()), r.size());
  return out;
}

// A titled header with the view on the first item, and `items` complete items.
inline std::vector<Record> benchKit(int items) {
  std::vector<Record> records(4, Record{});
  put(records[1], kTitle, "Bench Kit");
  putWord(records[1], 84, 4);
  putWord(records[2], 84, 3);
  for (int i = 1; i <= items; ++i) {
    const std::string n = std::to_string(i);
    records.push_back(item(n, "51200" + n, "Tool " + n, "P" + n, "1", "EA", "R" + n));
  }
  return records;
}

inline std::vector<std::string> namesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(directory))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 8000ms) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return done();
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

// From the title screen: File > Open, the first file.
inline void openFirstFile(TmuxSession& t) {
  t.sendKey("Enter");
  t.waitFor("OPEN WHICH FILE(S)");
  t.sendKey("Enter");
}

}  // namespace torvik::testing::hardening
