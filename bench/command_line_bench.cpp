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

namespace {

constexpr int kFiles = 200;
constexpr int kItems = 500;
const char* const kTexts[] = {"xylophone", "torque"};  // in none; in every 50th record

void put(std::string& bytes, std::size_t at, std::size_t width, const std::string& text) {
  for (std::size_t i = 0; i < width; ++i) bytes[at + i] = i < text.size() ? text[i] : ' ';
}

const char* const kNames[] = {"Wrench, Open End", "Pliers, Slip Joint", "Hammer, Ball Peen",
                              "Screwdriver, Flat Tip", "Chisel, Cold", "File, Hand, Flat",
                              "Punch, Center", "Socket Set, 3/8 Drive"};

std::string slFile(int seed) {
  std::string bytes(static_cast<std::size_t>(4 + kItems) * 128, '\0');
  put(bytes, 128 + 17, 25, "Tool Kit " + std::to_string(seed));
  put(bytes, 256 + 17, 25, "SC 5180-90-CL-N" + std::to_string(seed % 100));
  for (int k = 0; k < kItems; ++k) {
    const std::size_t at = static_cast<std::size_t>(4 + k) * 128;
    put(bytes, at, 4, std::to_string(k + 1));
    char nsn[16];
    std::snprintf(nsn, sizeof nsn, "5120%09d", seed * 1000 + k);
    put(bytes, at + 4, 13, nsn);
    put(bytes, at + 17, 25, (k + 1) % 50 == 0 ? "Wrench, Torque" : kNames[(k + seed) % 8]);
    put(bytes, at + 42, 2, "EA");
    put(bytes, at + 44, 3, std::to_string(1 + k % 9));
    put(bytes, at + 47, 13, "P-" + std::to_string(k));
  }
  return bytes;
}

// The 200 files in a fresh directory, removed at the end.
struct Kits {
  std::string dir;  // ends with "/"
  Kits() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "torvik-bench-XXXXXX").string();
    dir = std::string(::mkdtemp(tmpl.data())) + "/";
    for (int i = 0; i < kFiles; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "K%04d.KTL", i);
      std::ofstream(dir + name, std::ios::binary) << slFile(i);
    }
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
