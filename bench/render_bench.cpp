// Bytes and time of terminal frames: a full list screen, a moved highlight bar, a
// one-line scroll of the item band. Prints the byte figures, then times the renderer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "platform/terminal/renderer.h"

namespace {

using torvik::platform::Cell;
using torvik::platform::ColourMode;
using torvik::platform::Renderer;
using torvik::platform::TextScreen;

// Both ends are included, so the band holds 14 - 2 + 1 = 13 items.
constexpr int kBandTop = 2, kBandBottom = 14;  // rows 3-15, 0-based
// The bar covers columns 1 to 30 and leaves the border in column 0 alone.
constexpr int kBarFirst = 1, kBarLength = 30;

const char* const kNames[] = {"WRENCH, OPEN END", "SCREWDRIVER, FLAT TIP", "PLIERS, SLIP JOINT",
                              "HAMMER, BALL PEEN", "SOCKET, 3/8 DRIVE",  "GAUGE, FEELER",
                              "PUNCH, CENTER",     "FILE, HAND, FLAT",   "KNIFE, POCKET",
                              "RULE, STEEL, 12 IN", "BRUSH, WIRE",        "EXTENSION, SOCKET"};

// Text past column 79 is cut off, but the row is not checked and must be in range. Character and
// attribute are both replaced, so a later call wins where two overlap.
void put(TextScreen& s, int row, int column, const std::string& text, std::uint8_t attr) {
  for (std::size_t i = 0; i < text.size() && column + static_cast<int>(i) < 80; ++i)
    s.cells[row][column + i] = Cell{static_cast<std::uint8_t>(text[i]), attr};
}

// The list view with items first.. in the band and the bar on screen row barRow.
TextScreen listScreen(int first, int barRow) {
  TextScreen s;
  for (auto& row : s.cells)
    for (auto& c : row) c = Cell{' ', 0x1F};
  put(s, 0, 0, std::string(80, ' '), 0x70);
  put(s, 0, 1, " File  Printing  Search  set Up  Quit", 0x70);
  put(s, 1, 0, "\xC9" + std::string(78, '\xCD') + "\xBB", 0x1F);
  for (int r = kBandTop; r <= kBandBottom; ++r) {
    // With first = 1, row 2 shows item 1 and row 14 item 13. With first = 2 each item stands one
    // row higher, which is the scroll being measured.
    const int item = first + r - kBandTop;
    char line[128];
    // Every field depends on the item number alone, so an item's text is the same on whichever row
    // it lands and a scroll is an exact shift. Item 7 gives 5107-00-049-0217, "FILE, HAND, FLAT",
    // EA and 8. The line takes 70 columns, ending well before the right border.
    std::snprintf(line, sizeof line, " %4d %04d-00-%03d-%04d %-26s %-2s %4d %-12s", item,
                  5100 + item % 90, item * 7 % 1000, item * 31 % 10000, kNames[item % 12],
                  item % 3 ? "EA" : "PR", item % 17 + 1, item % 5 ? "" : "SEE NOTE");
    put(s, r, 0, "\xBA", 0x1F);
    put(s, r, 1, line, 0x1F);
    put(s, r, 79, "\xBA", 0x1F);
  }
  put(s, 15, 0, "\xC8" + std::string(78, '\xCD') + "\xBC", 0x1F);
  put(s, 17, 2, "Tool Kit: TOOL KIT, GENERAL MECHANIC'S", 0x1F);
  put(s, 18, 2, "SL Number: SC 4910-95-CL-A72    Date: 01/15/1994", 0x1F);
  put(s, 19, 2, "TAM#: W32593    ID#: 000123    NSN: 4910-00-754-0654", 0x1F);
  put(s, 22, 2, "F2 Next  F3 Save As  F4 Insert  F5 Delete  F6 Note  F7 Number  Esc Menu", 0x1F);
  put(s, 24, 0, std::string(80, ' '), 0x30);
  // This line follows first too, so the scroll figure includes a change here besides the band.
  put(s, 24, 1, "Record " + std::to_string(first) + " of 412", 0x30);
  // Only the attribute changes, so the text under the bar stays. This must come after the rows are
  // written, because put would reset the colour.
  for (int c = kBarFirst; c < kBarFirst + kBarLength; ++c) s.cells[barRow][c].attr = 0x4F;
  return s;
}

struct Figures {
  std::size_t full, bar, scroll;
};

// One renderer is carried through all the frames, and each size depends on the frame sent before
// it, so the order of the calls matters. The first frame has nothing before it and is the full
// one.
Figures measure(ColourMode mode) {
  Renderer r(mode);
  Figures f{};
  f.full = r.frame(listScreen(1, 5)).size();
  f.bar = r.frame(listScreen(1, 6)).size();
  // At the bottom of the band, Down scrolls the items by one and the bar stays.
  r.frame(listScreen(1, kBandBottom));
  f.scroll = r.frame(listScreen(2, kBandBottom)).size();
  return f;
}

void printFigures() {
  const struct {
    ColourMode mode;
    const char* name;
  } modes[] = {{ColourMode::Colours16, "16 colours"},
               {ColourMode::TrueColour, "true colour"},
               {ColourMode::Colours8, "8 colours"},
               {ColourMode::Monochrome, "monochrome"}};
  std::printf("%-12s %10s %14s %8s %18s\n", "mode", "full frame", "highlight bar", "share",
              "scroll rows 3-15");
  for (const auto& m : modes) {
    const Figures f = measure(m.mode);
    // The share is the bar's bytes as a percentage of the full frame: 150 of 6000 would print as
    // 2.5%.
    std::printf("%-12s %10zu %14zu %7.1f%% %18zu\n", m.name, f.full, f.bar,
                100.0 * static_cast<double>(f.bar) / static_cast<double>(f.full), f.scroll);
  }
  std::printf("goals: highlight bar under 5%% of a full frame, scroll under 400 bytes\n\n");
}

void BM_FullFrame(benchmark::State& state) {
  const TextScreen s = listScreen(1, 5);
  std::size_t bytes = 0;
  for (auto _ : state) {
    // A new renderer for each pass makes every frame a first frame. Its construction is therefore
    // part of the time.
    Renderer r;
    bytes = r.frame(s).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FullFrame);

void BM_HighlightBarMove(benchmark::State& state) {
  const TextScreen a = listScreen(1, 5), b = listScreen(1, 6);
  Renderer r;
  // This untimed frame puts the bar on row 5, so that the first timed one is already a move.
  r.frame(a);
  std::size_t bytes = 0;
  bool flip = false;
  for (auto _ : state) {
    // The passes send b, a, b and so on, so each frame differs from the last by one bar step.
    bytes = r.frame(flip ? a : b).size();
    flip = !flip;
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_HighlightBarMove);

void BM_BandScroll(benchmark::State& state) {
  TextScreen screens[2] = {listScreen(1, kBandBottom), listScreen(2, kBandBottom)};
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Every pass needs a renderer that has just sent the unscrolled screen, or the second would
    // find nothing to scroll. That preparation runs with the clock stopped.
    state.PauseTiming();
    Renderer r;
    r.frame(screens[0]);
    state.ResumeTiming();
    bytes = r.frame(screens[1]).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BandScroll);

void BM_UnchangedFrame(benchmark::State& state) {
  const TextScreen s = listScreen(1, 5);
  Renderer r;
  // Once this frame is sent, the loop times only how long the renderer takes over a screen
  // identical to its last.
  r.frame(s);
  for (auto _ : state) benchmark::DoNotOptimize(r.frame(s));
}
BENCHMARK(BM_UnchangedFrame);

}  // namespace

int main(int argc, char** argv) {
  // The byte figures come before the arguments are read, so they are printed even when an unknown
  // argument ends the program with status 1.
  printFigures();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
