// The SL files the search and command line benchmarks go through: 200 files of 500 items,
// K0000.KTL to K0199.KTL, with a text that is in none of them and one in every 50th record.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/sl_builder.h"

namespace torvik::bench {

constexpr int kFiles = 200;
constexpr int kItems = 500;
inline const char* const kTexts[] = {"xylophone", "torque"};  // in none; in every 50th record

inline std::string kitName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "K%04d.KTL", i);
  return name;
}

// File `seed` of the set.
inline std::string kitBytes(int seed) {
  static const char* const kNames[] = {"Wrench, Open End",      "Pliers, Slip Joint",
                                       "Hammer, Ball Peen",     "Screwdriver, Flat Tip",
                                       "Chisel, Cold",          "File, Hand, Flat",
                                       "Punch, Center",         "Socket Set, 3/8 Drive"};
  std::vector<testing::SlItem> items;
  for (int k = 0; k < kItems; ++k) {
    char nsn[16];
    std::snprintf(nsn, sizeof nsn, "5120%09d", seed * 1000 + k);
    // Record numbers 50, 100, ... name a torque wrench.
    const char* name = (k + 1) % 50 == 0 ? "Wrench, Torque" : kNames[(k + seed) % 8];
    items.push_back({std::to_string(k + 1), nsn, name, "EA", std::to_string(1 + k % 9),
                     "P-" + std::to_string(k)});
  }
  return testing::slBytes({.title = "Tool Kit " + std::to_string(seed),
                           .slNumber = "SC 5180-90-CL-N" + std::to_string(seed % 100)},
                          items);
}

}  // namespace torvik::bench
