// Set-up shared by the benchmarks: a console of the given kind and the real file service
// over a fresh temporary data directory, installed as the platform services.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "console/console.h"
#include "console/shared_state.h"
#include "platform/posix/posix_files.h"
#include "platform/services.h"

template <class Console>
struct BenchEnvironment {
  Console con;
  torvik::platform::PosixFiles files;
  std::string dir;  // ends with "/"

  BenchEnvironment() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "torvik-bench-XXXXXX").string();
    dir = std::string(::mkdtemp(tmpl.data())) + "/";
    torvik::platform::services().console = &con;
    torvik::platform::services().files = &files;
    torvik::console::InitConsole(torvik::console::masterRecord);
    torvik::console::shared.dataPath = dir;
  }
  ~BenchEnvironment() {
    files.closeAll();
    std::filesystem::remove_all(dir);
    torvik::platform::services().console = nullptr;
    torvik::platform::services().files = nullptr;
  }
  BenchEnvironment(const BenchEnvironment&) = delete;
  BenchEnvironment& operator=(const BenchEnvironment&) = delete;

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir + name, std::ios::binary | std::ios::trunc) << bytes;
  }
};
