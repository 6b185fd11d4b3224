// The shell's tests: the headless console, real files in a temporary directory, and a
// file service that places the program file and the current directory inside it.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "console/run_time_error.h"
#include "console/shared_state.h"
#include "platform/headless/faulty_files.h"
#include "platform/services.h"
#include "tests/support/test_env.h"

namespace torvik::testing {

class PlacedFiles : public platform::FaultyFiles {
 public:
  using FaultyFiles::FaultyFiles;
  std::string programPath() override { return program; }
  std::string currentDirectory() override { return current; }
  std::string environment(const std::string& name) override {
    auto it = variables.find(name);
    return it == variables.end() ? std::string() : it->second;
  }
  std::string program;
  std::string current;
  std::map<std::string, std::string> variables;
};

class ShellTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    std::filesystem::create_directories(programDir());
    std::filesystem::create_directories(dataDir());
    placed.program = programDir() + "torvik";
    placed.current = dataDir();
    placed.variables["HOME"] = dir.path() + "home";
    platform::services().files = &placed;
  }
  void TearDown() override {
    console::SetRunTimeErrorHandler(nullptr);
    HeadlessTest::TearDown();
  }

  std::string programDir() const { return dir.path() + "prog/"; }
  std::string dataDir() const { return dir.path() + "data/"; }

  PlacedFiles placed{files};
};

}  // namespace torvik::testing
