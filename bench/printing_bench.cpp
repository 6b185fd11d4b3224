// The inventory form of the largest SL file (32767 records: the header and 32763 items)
// printed to a file, beside `cp` of a file of the same size as the printout. The
// printout is written as a save is (temporary, flush to disk, rename), so `cp` followed
// by `sync` of the copy is shown as well.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/bench_environment.h"
#include "console/shared_state.h"
#include "platform/headless/headless_console.h"
#include "printing/print_output.h"
#include "printing/printouts.h"
#include "slfile/item_table.h"

namespace {

using namespace torvik;

using Environment = BenchEnvironment<platform::HeadlessConsole>;

// Every item filled in, so each row carries all its values.
std::string largestSlFile() {
  const int records = slfile::kMaxRecords;
  std::string bytes(static_cast<std::size_t>(records) * slfile::kRecordSize, ' ');
  std::memcpy(&bytes[slfile::kRecordSize + 17], "BENCH KIT", 9);
  for (int k = slfile::kHeaderRecords; k < records; ++k) {
    char item[72];
    std::snprintf(item, sizeof item, "%-4d%013d%-25s%-2s%-3s%-13s   %-6s", (k - 3) % 10000, k,
                  "SOCKET WRENCH 3/8 DRIVE", "EA", k % 17 == 0 ? "NR" : "1", "PN-12345", "OK");
    std::memcpy(&bytes[static_cast<std::size_t>(k) * slfile::kRecordSize], item, 69);
  }
  return bytes;
}

struct Printout {
  Environment env;
  std::string outDir;
  Printout() {
    env.write("BIG.KTL", largestSlFile());
    outDir = env.dir + "out/";
    std::filesystem::create_directories(outDir);
    console::shared.currentFileName = "BIG.KTL";
    if (!slfile::loadSlFile(false)) std::abort();
    printing::printJob = printing::PrintJob{};
    printing::printJob.toPrinter = false;
    printing::printJob.outputDir = outDir;
  }
  std::size_t size() const { return std::filesystem::file_size(outDir + "BIG.INV"); }
};

void BM_InventoryOf32763ItemsToAFile(benchmark::State& state) {
  Printout p;
  for (auto _ : state) {
    if (printing::printInventory(printing::PrintMode::Normal, "SN-1")) state.SkipWithError("aborted");
    printing::closeOutputFile();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(p.size()));
  state.counters["bytes"] = static_cast<double>(p.size());
}
BENCHMARK(BM_InventoryOf32763ItemsToAFile)->Unit(benchmark::kMillisecond);

void BM_InventoryOf32763ItemsBuiltOnly(benchmark::State& state) {
  Printout p;
  for (auto _ : state) {
    if (printing::printInventory(printing::PrintMode::Normal, "SN-1")) state.SkipWithError("aborted");
    printing::dropOutputFile();
  }
}
BENCHMARK(BM_InventoryOf32763ItemsBuiltOnly)->Unit(benchmark::kMillisecond);

// The yardsticks: the shell copies a file of the printout's size, without and with a
// flush of the copy to disk.
void copyOfTheSameSize(benchmark::State& state, bool sync) {
  Printout p;
  printing::printInventory(printing::PrintMode::Normal, "SN-1");
  printing::closeOutputFile();
  std::string command = "cp '" + p.outDir + "BIG.INV' '" + p.outDir + "COPY.INV'";
  if (sync) command += " && sync '" + p.outDir + "COPY.INV'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(p.size()));
}
void BM_CpOfTheSameSize(benchmark::State& state) { copyOfTheSameSize(state, false); }
void BM_CpAndSyncOfTheSameSize(benchmark::State& state) { copyOfTheSameSize(state, true); }
BENCHMARK(BM_CpOfTheSameSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CpAndSyncOfTheSameSize)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
