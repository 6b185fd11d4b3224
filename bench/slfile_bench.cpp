// The file list over a data directory of many SL files, and the load and save of the largest SL file,
// with `cp` + `sync` of the same file as the yardstick for the save.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_environment.h"
#include "console/console.h"
#include "console/shared_state.h"
#include "platform/headless/headless_console.h"
#include "platform/posix/posix_files.h"
#include "platform/services.h"
#include "slfile/file_list.h"
#include "slfile/item_table.h"

namespace {

using namespace torvik;

using Environment = BenchEnvironment<platform::HeadlessConsole>;

// A file with its list fields filled in (NUL-free names keep the lines realistic).
std::string slFile(int records, int seed) {
  std::string bytes(static_cast<std::size_t>(records) * slfile::kRecordSize, '\0');
  char text[32];
  std::snprintf(text, sizeof text, "TOOL KIT %d", seed % 1000);
  bytes.replace(slfile::kRecordSize + 17, std::strlen(text), text);
  std::snprintf(text, sizeof text, "SL-%d", seed);
  bytes.replace(2 * slfile::kRecordSize + 17, std::strlen(text), text);
  std::snprintf(text, sizeof text, "T%05d", seed % 100000);
  bytes.replace(2 * slfile::kRecordSize + 70, 6, text);
  for (int k = 4; k < records; ++k)
    bytes.replace(static_cast<std::size_t>(k) * slfile::kRecordSize + 17, 6, "WRENCH");
  return bytes;
}

void writeDataDirectory(const Environment& env, int files) {
  for (int i = 0; i < files; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "K%07d.KTL", (i * 7919) % 10000000);
    env.write(name, slFile(4 + i % 40, i));
  }
}

// The file list over a data directory of range(0) SL files: opened, End, Enter.
void BM_FileListOpenAndEnd(benchmark::State& state) {
  Environment env;
  writeDataDirectory(env, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    env.con.push(platform::keys::End).push(platform::keys::Enter);
    std::string pattern = "*.KTL";
    std::int16_t result = slfile::MultiSelect;
    slfile::PickFiles(env.dir, pattern, slfile::TagFlags, result);
    if (result != slfile::MultiSelect) state.SkipWithError("the list was not shown");
    benchmark::DoNotOptimize(slfile::fileListEntries.data());
  }
}
BENCHMARK(BM_FileListOpenAndEnd)->Arg(200)->Arg(5000)->Unit(benchmark::kMillisecond);

// The yardstick: `ls -f` of the same directory (names only, unsorted).
void BM_LsOfTheSameDirectory(benchmark::State& state) {
  Environment env;
  writeDataDirectory(env, static_cast<int>(state.range(0)));
  const std::string command = "ls -f '" + env.dir + "' >/dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("ls failed");
}
BENCHMARK(BM_LsOfTheSameDirectory)->Arg(200)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_LoadAndSaveOf32767Records(benchmark::State& state) {
  Environment env;
  env.write("BIG.KTL", slFile(slfile::kMaxRecords, 1));
  console::shared.currentFileName = "BIG.KTL";
  for (auto _ : state) {
    if (!slfile::loadSlFile(true)) state.SkipWithError("refused");
    if (slfile::writeSlFile(slfile::currentFullName()) != 0) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(state.iterations() * 2 * slfile::kMaxRecords * slfile::kRecordSize);
}
BENCHMARK(BM_LoadAndSaveOf32767Records)->Unit(benchmark::kMillisecond);

// One small SL after another loaded and given up, as a search or a print job of many files
// does: each load takes the file's lock (a lock file made, flushed and removed) and looks
// for temporaries left beside it, in a data directory of range(0) files.
void BM_LoadAndReleaseOfSmallFiles(benchmark::State& state) {
  Environment env;
  const int files = static_cast<int>(state.range(0));
  writeDataDirectory(env, files);
  std::vector<std::string> names;
  for (int i = 0; i < files; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "K%07d.KTL", (i * 7919) % 10000000);
    names.push_back(name);
  }
  std::size_t next = 0;
  for (auto _ : state) {
    console::shared.currentFileName = names[next++ % names.size()];
    if (!slfile::loadSlFile(true)) state.SkipWithError("refused");
    slfile::releaseCurrentFile();
  }
}
BENCHMARK(BM_LoadAndReleaseOfSmallFiles)->Arg(200)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The yardstick: the shell copies the same 4 MB file and flushes the copy to disk.
void BM_CpAndSyncOfTheSameFile(benchmark::State& state) {
  Environment env;
  env.write("BIG.KTL", slFile(slfile::kMaxRecords, 1));
  const std::string command = "cp '" + env.dir + "BIG.KTL' '" + env.dir + "COPY.KTL' && sync '" +
                              env.dir + "COPY.KTL'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
  state.SetBytesProcessed(state.iterations() * 2 * slfile::kMaxRecords * slfile::kRecordSize);
}
BENCHMARK(BM_CpAndSyncOfTheSameFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
