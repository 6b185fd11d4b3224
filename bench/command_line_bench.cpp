// The command line over 200 SL files of 500 items, the real binary started each time as a
// script would start it:
//   BM_TorvikSearch: `torvik search --data DIR TEXT`, for a text in none of the files and
//     for one in every 50th record (4000 hits written to standard output).
//   BM_GrepSearch: `grep -ciF -r TEXT DIR` over the same files, the goal to be no faster.
//   BM_TorvikExport: `torvik export --force --data DIR '*'`, 200 NAME.TXT written.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/search_kits.h"

namespace {

using namespace torvik::bench;

// The 200 files in a fresh directory, removed at the end.
struct Kits {
  std::string dir;  // ends with "/"
  Kits() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "torvik-bench-XXXXXX").string();
    dir = std::string(::mkdtemp(tmpl.data())) + "/";
    for (int i = 0; i < kFiles; ++i)
      std::ofstream(dir + kitName(i), std::ios::binary) << kitBytes(i);
  }
  ~Kits() { std::filesystem::remove_all(dir); }
};

// grep's statuses: 0 found, 1 nothing found; anything else is a failure.
void run(benchmark::State& state, const std::string& command) {
  const int status = std::system(command.c_str());
  if (status != 0 && status != 256) state.SkipWithError(("failed: " + command).c_str());
}

void BM_TorvikSearch(benchmark::State& state) {
  Kits kits;
  const std::string command = std::string(TORVIK_BINARY) + " search --data '" + kits.dir + "' '" +
                              kTexts[state.range(0)] + "' >/dev/null";
  for (auto _ : state) run(state, command);
  state.SetBytesProcessed(state.iterations() * kFiles * (4 + kItems) * 128);
}
BENCHMARK(BM_TorvikSearch)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_GrepSearch(benchmark::State& state) {
  Kits kits;
  const std::string command =
      "grep -ciF -r '" + std::string(kTexts[state.range(0)]) + "' '" + kits.dir + "' >/dev/null";
  for (auto _ : state) run(state, command);
  state.SetBytesProcessed(state.iterations() * kFiles * (4 + kItems) * 128);
}
BENCHMARK(BM_GrepSearch)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_TorvikExport(benchmark::State& state) {
  Kits kits;
  const std::string command =
      std::string(TORVIK_BINARY) + " export --force --data '" + kits.dir + "' '*'";
  for (auto _ : state) run(state, command);
  state.counters["files"] = kFiles;
}
BENCHMARK(BM_TorvikExport)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
