// torvik --data DIR: the run works on DIR while TORVIK.cfg keeps the user's own data path,
// until the user sets another in Set Up > Default Data Path.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/shared_state.h"
#include "printing/printer_table.h"
#include "shell/configuration.h"
#include "tests/shell/shell_fixture.h"

namespace torvik::shell {
namespace {

namespace keys = platform::keys;
using console::shared;

class DataPathForThisRun : public testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    printing::printerTable.clear();
    std::filesystem::create_directories(other());
    dataPathForThisRun = other();
  }
  void TearDown() override {
    dataPathForThisRun.clear();
    ShellTest::TearDown();
  }
  std::string other() const { return dir.path() + "other/"; }
  std::string cfg() const { return testing::readBytes(programDir() + "TORVIK.cfg"); }
};

TEST_F(DataPathForThisRun, TheRunWorksThereAndTorvikCfgKeepsItsOwnPath) {
  testing::writeBytes(programDir() + "TORVIK.cfg", "2\r\n\"/srv/kits/\"\r\n");
  PrepareStartupFiles();
  EXPECT_EQ(shared.dataPath, other());
  EXPECT_EQ(cfg(), "2\r\n\"/srv/kits/\"\r\n");

  // A setting written meanwhile (the default printer) keeps the configured path.
  shared.defaultPrinter = 1;
  WriteConfiguration();
  EXPECT_EQ(cfg(), "1\r\n\"/srv/kits/\"\r\n");

  // Main Menu starts again: still this run's path.
  PrepareStartupFiles();
  EXPECT_EQ(shared.dataPath, other());
}

TEST_F(DataPathForThisRun, AFirstRunWritesTheUsualFirstRunPath) {
  PrepareStartupFiles();
  EXPECT_EQ(shared.dataPath, other());
  EXPECT_EQ(cfg(), "1\r\n\"" + dataDir() + "\"\r\n");
}

TEST_F(DataPathForThisRun, SetUpDefaultDataPathMakesTheUsersChoiceCount) {
  testing::writeBytes(programDir() + "TORVIK.cfg", "1\r\n\"/srv/kits/\"\r\n");
  PrepareStartupFiles();

  // Esc: nothing chosen, nothing changed.
  con.push(keys::Esc);
  EditDefaultDataPath();
  EXPECT_EQ(shared.dataPath, other());
  EXPECT_EQ(cfg(), "1\r\n\"/srv/kits/\"\r\n");

  for (int i = 0; i < 200; ++i) con.push(keys::Backspace);
  con.push(keys::text(dataDir())).push(keys::Enter);
  EditDefaultDataPath();
  EXPECT_EQ(shared.dataPath, dataDir());
  EXPECT_EQ(cfg(), "1\r\n\"" + dataDir() + "\"\r\n");
  EXPECT_TRUE(dataPathForThisRun.empty());
  PrepareStartupFiles();
  EXPECT_EQ(shared.dataPath, dataDir());
}

}  // namespace
}  // namespace torvik::shell
