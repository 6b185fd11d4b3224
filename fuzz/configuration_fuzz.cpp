// TORVIK.cfg: whatever the file holds, what is read from it is written back so that it
// reads the same; and every setting the program can hold survives being written and
// read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_check.h"
#include "shell/configuration.h"

namespace shell = torvik::shell;

namespace {

std::string describe(const shell::Configuration& c) {
  return "{" + std::to_string(c.defaultPrinter) + ", \"" + torvik::fuzz::escaped(c.dataPath) + "\"}";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  shell::Configuration read{1, "/default/"};
  shell::DecodeConfiguration(bytes, read);
  TORVIK_FUZZ_CHECK(!read.dataPath.empty() && read.dataPath.back() == '/',
                    torvik::fuzz::escaped(bytes));
  shell::Configuration again{7, "/other/"};
  shell::DecodeConfiguration(shell::EncodeConfiguration(read), again);
  TORVIK_FUZZ_CHECK(again.defaultPrinter == read.defaultPrinter && again.dataPath == read.dataPath,
                    torvik::fuzz::escaped(bytes) + "\nread " + describe(read) + ", then " + describe(again));

  // A setting from the bytes: the printer number, and a directory as the file system
  // allows one (no NUL), ending in "/" as the program keeps it. A line of the file cannot
  // hold CR or LF, so neither can the path.
  if (size >= 2) {
    shell::Configuration held;
    held.defaultPrinter = static_cast<std::int16_t>(data[0] | (data[1] << 8));
    held.dataPath = bytes.substr(2);
    std::erase_if(held.dataPath, [](char c) { return c == '\0' || c == '\r' || c == '\n'; });
    held.dataPath += "/";
    shell::Configuration back{1, "/default/"};
    shell::DecodeConfiguration(shell::EncodeConfiguration(held), back);
    TORVIK_FUZZ_CHECK(back.defaultPrinter == held.defaultPrinter && back.dataPath == held.dataPath,
                      "held " + describe(held) + ", read back " + describe(back));
  }
  return 0;
}
