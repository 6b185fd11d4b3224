// File > New and File > Delete in the real program, in a real terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/e2e/end_to_end.h"
#include "tests/support/test_env.h"
#include "tests/support/tmux_session.h"

namespace torvik::testing {
namespace {

using namespace std::chrono_literals;

TEST(SlFileEndToEnd, FileNewWithALowerCaseNameCreatesTheUpperCaseFile) {
  TmuxSession t;
  startAtTheMenu(t);
  t.sendKeys({"Down", "Enter"});
  ASSERT_TRUE(t.waitFor("What is the File's Name>")) << t.capture();
  EXPECT_NE(t.capture().find("NEW FILE"), std::string::npos);
  t.sendText("toolkit1");
  // The field already shows capitals while typing, so this wait also proves that the whole name
  // arrived before Enter is sent.
  ASSERT_TRUE(t.waitFor("[TOOLKIT1].KTL")) << t.capture();
  t.sendKey("Enter");
  const std::string file = t.dataDirectory() + "TOOLKIT1.KTL";
  ASSERT_TRUE(waitForFile(file, true, 8000ms)) << t.capture();
  // The file is complete once the program has gone on past the load.
  std::this_thread::sleep_for(200ms);
  // 512 zero bytes are four records of 128, the part that stands before the first item.
  EXPECT_EQ(readBytes(file), std::string(512, '\0'));
  // On a file system that tells case apart, the lower-case name would be a second file.
  EXPECT_FALSE(std::filesystem::exists(t.dataDirectory() + "toolkit1.KTL"));
}

TEST(SlFileEndToEnd, FileDeleteAsksForEachTaggedFile) {
  TmuxSession t;
  startAtTheMenu(t);
  for (const char* name : {"A.KTL", "B.KTL", "C.KTL"})
    writeBytes(t.dataDirectory() + name, std::string(640, '\0'));

  t.sendKeys({"Down", "Down", "Enter"});
  ASSERT_TRUE(t.waitFor("DELETE WHICH FILE(S)")) << t.capture();
  ASSERT_TRUE(t.waitFor("C.KTL")) << t.capture();
  // Each Space tags the file under the bar and moves on, so A and B are tagged and C is not.
  t.sendKeys({"Space", "Space", "Enter"});

  ASSERT_TRUE(t.waitFor("File> A.KTL  <Y> = Yes  <N> = No")) << t.capture();
  EXPECT_NE(t.capture().find("Are you sure you want to delete:"), std::string::npos);
  // N spares this one file; the question for the next tagged file still comes.
  t.sendText("N");
  ASSERT_TRUE(t.waitFor("File> B.KTL  <Y> = Yes  <N> = No")) << t.capture();
  t.sendText("Y");
  ASSERT_TRUE(waitForFile(t.dataDirectory() + "B.KTL", false, 8000ms)) << t.capture();
  // With B answered the questions end, which shows that the untagged C is not asked about.
  ASSERT_TRUE(t.waitForAbsent("Are you sure")) << t.capture();
  EXPECT_TRUE(std::filesystem::exists(t.dataDirectory() + "A.KTL"));
  EXPECT_TRUE(std::filesystem::exists(t.dataDirectory() + "C.KTL"));
}

}  // namespace
}  // namespace torvik::testing
