// The inventory of the largest SL file (32767 records: 32763 items, 1261 pages) printed to
// a PDF: the page renderer alone, and the whole pdf: port (render, draw, write, rename).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/printer/page_renderer.h"
#include "platform/printer/spool_ports.h"
#include "tests/platform/printout_fixture.h"

namespace {

using namespace torvik;

constexpr int kItems = 32767 - 4;

// The form is built on the first call and kept for the life of the process, so both benchmarks
// share one copy. Each asks for it before its timed loop, which keeps the building of the form out
// of the measured time.
const testing::InventoryForm& largestInventory() {
  static const testing::InventoryForm form =
      testing::inventoryForm(testing::kEpsonCodes, testing::fixtureItems(kItems));
  return form;
}

void BM_RenderPages(benchmark::State& state) {
  const auto& form = largestInventory();
  std::size_t pages = 0;
  for (auto _ : state) {
    // The codes passed here must be the ones the form was built with, since the bytes carry them
    // as printer commands.
    platform::RenderedDocument d = platform::renderPages(form.bytes, testing::kEpsonCodes);
    pages = d.pages.size();
    benchmark::DoNotOptimize(d);
  }
  state.counters["pages"] = static_cast<double>(pages);
  // kIsRate divides the value by the elapsed time, so it has to be the total over the run: 10
  // iterations of 1261 pages give 12610.
  state.counters["pages_per_s"] = benchmark::Counter(
      static_cast<double>(pages) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderPages)->Unit(benchmark::kMillisecond);

void BM_PdfPort(benchmark::State& state) {
  const auto& form = largestInventory();
  ::setenv("TORVIK_PAPER", "a4", 1);
  // mkdtemp writes the final name over the X's in place, so it needs this writable string.
  std::string tmpl = (std::filesystem::temp_directory_path() / "torvik-bench-XXXXXX").string();
  std::string dir = std::string(::mkdtemp(tmpl.data())) + "/";
  std::string error;
  auto port = platform::makePdfPort(dir, error);
  if (!port) {
    state.SkipWithError(error.c_str());
    return;
  }
  platform::DocumentInfo info{platform::DocumentKind::Inventory, "LARGEST.KTL", "LARGEST.KTL",
                              testing::kEpsonCodes};
  for (auto _ : state) {
    port->beginDocument(info);
    port->send(form.bytes);
    if (!port->endDocument()) state.SkipWithError(port->description().c_str());
  }
  const std::size_t pages = form.pages.size();
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["pages_per_s"] = benchmark::Counter(
      static_cast<double>(pages) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
  std::error_code ec;
  // The size must be read before the directory is removed below. With ec, neither call throws on
  // failure.
  state.counters["pdf_MB"] =
      static_cast<double>(std::filesystem::file_size(dir + "LARGEST.INV.pdf", ec)) / 1e6;
  state.counters["document_MB"] = static_cast<double>(form.bytes.size()) / 1e6;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_PdfPort)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
