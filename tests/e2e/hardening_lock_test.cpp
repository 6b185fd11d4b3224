// Two programs on one data directory, each in a terminal of its own: the second cannot
// open the SL the first has open and is told who has it; once the first left, it can.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/e2e/hardening_fixture.h"

namespace torvik::testing::hardening {
namespace {

TEST(SharedDirectoryEndToEnd, TheSecondProgramIsToldWhoHasTheFileUntilTheFirstLeavesIt) {
  TmuxSession first;
  ASSERT_TRUE(first.start()) << first.error();
  ASSERT_TRUE(first.waitFor("View and Edit SL's you have on file.")) << first.capture();
  const std::string path = first.dataDirectory() + "BENCH.KTL";
  const std::string original = bytesOf(benchKit(3));
  writeBytes(path, original);
  auto second = programOn(first.dataDirectory());
  ASSERT_TRUE(second->start()) << second->error();
  ASSERT_TRUE(second->waitFor("View and Edit SL's you have on file.")) << second->capture();

  openFirstFile(first);
  ASSERT_TRUE(first.waitFor("File > " + path)) << first.capture();

  openFirstFile(*second);
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  const std::string lockRecord = readBytes(first.dataDirectory() + ".BENCH.KTL.lock");
  const std::string user = lockRecord.substr(0, lockRecord.find('\n'));
  const std::string told = "BENCH.KTL Is Being Edited By " + user + " On " + std::string(host) + ".";
  ASSERT_TRUE(second->waitFor(told)) << second->capture();
  EXPECT_TRUE(second->waitFor("Press Any Key."));
  EXPECT_NE(lockRecord.find("\n" + std::to_string(first.programPid()) + "\n"), std::string::npos)
      << lockRecord;
  second->sendKey("Space");
  ASSERT_TRUE(second->waitFor("View and Edit SL's you have on file.")) << second->capture();
  EXPECT_EQ(readBytes(path), original) << "nothing written";

  // The first leaves (no changes: only the view position is written); the second opens it.
  first.sendKey("Escape");
  ASSERT_TRUE(first.waitFor("View and Edit SL's you have on file.")) << first.capture();
  EXPECT_EQ(namesIn(first.dataDirectory()), std::vector<std::string>{"BENCH.KTL"});
  second->sendKey("Enter");
  ASSERT_TRUE(second->waitFor("OPEN WHICH FILE(S)")) << second->capture();
  second->sendKey("Enter");
  ASSERT_TRUE(second->waitFor("File > " + path)) << second->capture();
  ASSERT_TRUE(second->waitFor("Tool 3")) << second->capture();

  // Now the first is refused, naming the second.
  openFirstFile(first);
  ASSERT_TRUE(first.waitFor(told)) << first.capture();
  const std::string nowHeld = readBytes(first.dataDirectory() + ".BENCH.KTL.lock");
  EXPECT_NE(nowHeld.find("\n" + std::to_string(second->programPid()) + "\n"), std::string::npos)
      << nowHeld;
}

}  // namespace
}  // namespace torvik::testing::hardening
