// Searching 200 SL files of 500 items for a text that is in none of them and for one that
// is in every 50th record, beside `grep -ciF` over the same files.
//   BM_SearchLoadAndMatch: each file loaded and every hit found, as the search does it.
//   BM_MatchOnly: the matching rule over the 200 tables already in memory.
//   BM_SearchRun: the whole Search > Match run on the headless console: the field, a
//     "Please Wait" per file, every hit shown and N pressed, "Search Is Complete.".
//   BM_GrepOfTheSameFiles: `grep -ciF TEXT *.KTL` in the data directory.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_environment.h"
#include "bench/search_kits.h"
#include "console/shared_state.h"
#include "platform/headless/headless_console.h"
#include "search/search.h"
#include "slfile/item_table.h"
#include "tests/support/typing_console.h"

namespace {

using namespace torvik;
using bench::kFiles, bench::kItems, bench::kTexts;

// Keys as a person types them (N flushes the keyboard).
using Environment = BenchEnvironment<testing::TypingConsole>;

std::vector<std::string> writeFiles(const Environment& env) {
  std::vector<std::string> names;
  for (int i = 0; i < kFiles; ++i) {
    names.push_back(bench::kitName(i));
    env.write(names.back(), bench::kitBytes(i));
  }
  return names;
}

void BM_SearchLoadAndMatch(benchmark::State& state) {
  Environment env;
  const std::vector<std::string> names = writeFiles(env);
  const std::string text = kTexts[state.range(0)];
  long hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const std::string& name : names) {
      console::shared.currentFileName = name;
      // Read, not taken, as the search reads the files it goes through.
      if (!slfile::loadSlFile(false, false)) state.SkipWithError("refused");
      const int last = console::shared.recordCount;
      for (int at = search::findNextHit(text, slfile::ItemTable, 0, last); at != search::kNoHit;
           at = search::findNextHit(text, slfile::ItemTable, at + 1, last))
        ++hits;
      slfile::releaseCurrentFile();
    }
  }
  state.counters["hits"] = static_cast<double>(hits);
  state.SetBytesProcessed(state.iterations() * kFiles * (4 + kItems) * 128);
}
BENCHMARK(BM_SearchLoadAndMatch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The matching rule alone, over the 200 tables already in memory.
void BM_MatchOnly(benchmark::State& state) {
  Environment env;
  const std::vector<std::string> names = writeFiles(env);
  std::vector<std::vector<slfile::Record>> tables;
  for (const std::string& name : names) {
    console::shared.currentFileName = name;
    if (!slfile::loadSlFile(false)) state.SkipWithError("refused");
    tables.push_back(slfile::ItemTable);
    slfile::releaseCurrentFile();
  }
  const std::string text = kTexts[state.range(0)];
  long hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const auto& table : tables) {
      const int last = static_cast<int>(table.size()) - 1;
      for (int at = search::findNextHit(text, table, 0, last); at != search::kNoHit;
           at = search::findNextHit(text, table, at + 1, last))
        ++hits;
    }
  }
  state.counters["hits"] = static_cast<double>(hits);
  state.SetBytesProcessed(state.iterations() * kFiles * (4 + kItems) * 128);
}
BENCHMARK(BM_MatchOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SearchRun(benchmark::State& state) {
  Environment env;
  const std::vector<std::string> names = writeFiles(env);
  const std::string text = kTexts[state.range(0)];
  const int hits = state.range(0) == 0 ? 0 : kFiles * (kItems / 50);
  for (auto _ : state) {
    search::searchText.clear();
    env.con.script.clear();
    env.con.push(platform::keys::text(text)).push(platform::keys::Enter);
    for (int i = 0; i < hits; ++i) env.con.push(platform::keys::ch('n'));
    env.con.push(platform::keys::Esc);
    search::searchFiles(names);
    if (!env.con.script.empty()) state.SkipWithError("keys left over");
  }
}
BENCHMARK(BM_SearchRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GrepOfTheSameFiles(benchmark::State& state) {
  Environment env;
  writeFiles(env);
  const std::string command =
      "cd '" + env.dir + "' && grep -ciF '" + kTexts[state.range(0)] + "' *.KTL >/dev/null";
  for (auto _ : state) {
    const int status = std::system(command.c_str());
    // grep answers 1 when nothing matched.
    if (status != 0 && status != 256) state.SkipWithError("grep failed");
  }
  state.SetBytesProcessed(state.iterations() * kFiles * (4 + kItems) * 128);
}
BENCHMARK(BM_GrepOfTheSameFiles)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
