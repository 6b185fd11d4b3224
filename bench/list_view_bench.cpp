// The list view over the largest SL file (32767 records, 4 MB): time to the first list
// screen, End, PgDn through the whole file and the save on leaving, each beside `cp` +
// `sync` of the same file; and the bytes the terminal renderer sends for a one-line
// scroll against a full frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_environment.h"
#include "console/console.h"
#include "console/shared_state.h"
#include "editor/editor.h"
#include "platform/headless/headless_console.h"
#include "platform/keyboard_layout.h"
#include "platform/posix/posix_files.h"
#include "platform/services.h"
#include "platform/terminal/renderer.h"
#include "slfile/item_table.h"
#include "tests/support/sl_builder.h"

namespace {

using namespace torvik;
namespace keys = platform::keys;
using Clock = std::chrono::steady_clock;
using Keys = std::vector<platform::InputEvent>;

// The headless console fed one burst of keys at a time: every wait (the moment the real
// console presents the screen) is timed and, with a renderer, turned into a frame.
class PhasedConsole : public platform::HeadlessConsole {
 public:
  void waitForInput() override {
    if (renderer != nullptr) frameBytes.push_back(renderer->frame(screen).size());
    marks.push_back(Clock::now());
    if (next < phases.size()) {
      push(phases[next++]);
      return;
    }
    throw platform::ScriptExhausted();
  }

  std::vector<Keys> phases;
  std::size_t next = 0;
  std::vector<Clock::time_point> marks;
  std::vector<std::size_t> frameBytes;
  platform::Renderer* renderer = nullptr;
};

// Every item filled in as a real list would be.
std::string bigSl() {
  const std::size_t n = slfile::kMaxRecords;
  std::string bytes(n * slfile::kRecordSize, '\0');
  testing::putText(bytes, slfile::kRecordSize + 17, 25, "Tool Kit, Shop Equipment");
  testing::putText(bytes, 2 * slfile::kRecordSize + 17, 25, "SC 4940-97-CL-E05");
  char text[32];
  for (std::size_t k = 4; k < n; ++k) {
    const std::size_t r = k * slfile::kRecordSize;
    std::snprintf(text, sizeof text, "%zu", (k - 3) % 10000);
    testing::putText(bytes, r + 0, 4, text);
    std::snprintf(text, sizeof text, "51200%08zu", k * 7919 % 100000000);
    testing::putText(bytes, r + 4, 13, text);
    std::snprintf(text, sizeof text, "Wrench, Open End %zu", k % 97);
    testing::putText(bytes, r + 17, 25, text);
    testing::putText(bytes, r + 42, 2, "EA");
    testing::putText(bytes, r + 44, 3, "1");
    std::snprintf(text, sizeof text, "GGG-W-%zu", k % 641);
    testing::putText(bytes, r + 47, 13, text);
    testing::putText(bytes, r + 63, 6, "");
  }
  return bytes;
}

struct Environment : BenchEnvironment<PhasedConsole> {
  std::string bytes = bigSl();

  Environment() {
    console::shared.currentFileName = "BIG.KTL";
    write();
  }
  void write() const { BenchEnvironment::write("BIG.KTL", bytes); }

  // Runs the list view over the bursts; returns the times of its waits and, when it
  // returned, the time it returned last.
  int run(const std::vector<Keys>& phases, Clock::time_point& start) {
    con.phases = phases;
    con.next = 0;
    con.marks.clear();
    con.frameBytes.clear();
    con.script.clear();
    std::int16_t result = -1;
    start = Clock::now();
    try {
      editor::openListView(result);
      con.marks.push_back(Clock::now());
    } catch (const platform::ScriptExhausted&) {
    }
    return result;
  }
};

double seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

constexpr int kPagesToTheEnd = (slfile::kMaxRecords - 13 - 4 + 12) / 13;

void BM_ListViewFirstScreen(benchmark::State& state) {
  Environment env;
  platform::Renderer renderer;
  env.con.renderer = &renderer;
  for (auto _ : state) {
    renderer.invalidate();
    Clock::time_point start;
    env.run({}, start);
    if (env.con.marks.empty()) state.SkipWithError("no screen");
    state.SetIterationTime(seconds(start, env.con.marks[0]));
  }
}
BENCHMARK(BM_ListViewFirstScreen)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ListViewEnd(benchmark::State& state) {
  Environment env;
  platform::Renderer renderer;
  env.con.renderer = &renderer;
  for (auto _ : state) {
    Clock::time_point start;
    env.run({{keys::End}}, start);
    if (env.con.marks.size() < 2 || slfile::viewTopIndex != slfile::kMaxRecords - 13)
      state.SkipWithError("End did not reach the last window");
    state.SetIterationTime(seconds(env.con.marks[0], env.con.marks[1]));
  }
}
BENCHMARK(BM_ListViewEnd)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ListViewPgDnThroughTheFile(benchmark::State& state) {
  Environment env;
  platform::Renderer renderer;
  env.con.renderer = &renderer;
  for (auto _ : state) {
    Clock::time_point start;
    env.run({Keys(kPagesToTheEnd, keys::PgDn)}, start);
    if (env.con.marks.size() < 2 || slfile::viewTopIndex != slfile::kMaxRecords - 13)
      state.SkipWithError("PgDn did not reach the last window");
    state.SetIterationTime(seconds(env.con.marks[0], env.con.marks[1]));
  }
  state.counters["pages"] = kPagesToTheEnd;
}
BENCHMARK(BM_ListViewPgDnThroughTheFile)->UseManualTime()->Unit(benchmark::kMillisecond);

// A change (F5 on the first item), then Esc: the whole file is saved on the way out.
void BM_ListViewSaveOnLeaving(benchmark::State& state) {
  Environment env;
  platform::Renderer renderer;
  env.con.renderer = &renderer;
  for (auto _ : state) {
    env.write();
    Clock::time_point start;
    const int result = env.run({{keys::F5, keys::ch('y')}, {keys::Esc}}, start);
    if (result != 1 || env.con.marks.size() < 3 || console::pendingChanges)
      state.SkipWithError("the file was not saved");
    state.SetIterationTime(seconds(env.con.marks[1], env.con.marks[2]));
  }
  state.SetBytesProcessed(state.iterations() * (slfile::kMaxRecords - 1) * slfile::kRecordSize);
}
BENCHMARK(BM_ListViewSaveOnLeaving)->UseManualTime()->Unit(benchmark::kMillisecond);

// The yardstick for all of the above: the shell copies the same 4 MB file and flushes
// the copy to disk.
void BM_CpAndSyncOfTheSameFile(benchmark::State& state) {
  Environment env;
  const std::string command = "cp '" + env.dir + "BIG.KTL' '" + env.dir + "COPY.KTL' && sync '" +
                              env.dir + "COPY.KTL'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
  state.SetBytesProcessed(state.iterations() * slfile::kMaxRecords * slfile::kRecordSize);
}
BENCHMARK(BM_CpAndSyncOfTheSameFile)->Unit(benchmark::kMillisecond);

// Bytes on the wire: the first full frame, a bar move inside the window, the one-line
// scroll of Down on row 15 (goal: under 400 bytes), and a PgDn that redraws every line.
void BM_ListViewTerminalBytes(benchmark::State& state) {
  Environment env;
  platform::Renderer renderer;
  env.con.renderer = &renderer;
  std::vector<std::size_t> bytes;
  for (auto _ : state) {
    renderer.invalidate();
    Clock::time_point start;
    env.run({{keys::Down}, Keys(11, keys::Down), {keys::Down}, {keys::Up}, {keys::PgDn}}, start);
    bytes = env.con.frameBytes;
    if (bytes.size() < 6 || slfile::viewTopIndex != 4 + 13 + 1)
      state.SkipWithError("the keys did not run");
  }
  if (bytes.size() >= 6) {
    state.counters["full_frame"] = static_cast<double>(bytes[0]);
    state.counters["bar_move"] = static_cast<double>(bytes[1]);
    state.counters["scroll_down_row15"] = static_cast<double>(bytes[3]);
    state.counters["bar_row15_to_14"] = static_cast<double>(bytes[4]);
    state.counters["pgdn"] = static_cast<double>(bytes[5]);
  }
}
BENCHMARK(BM_ListViewTerminalBytes)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
