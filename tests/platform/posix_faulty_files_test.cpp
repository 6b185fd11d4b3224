/*
 * Checks FaultyFiles, which passes file calls on to a real PosixFiles and makes chosen ones fail,
 * against a temporary directory. Faults come in two kinds: a byte budget shared by writes and
 * replacements, and a number of failures armed for a named operation. The tests look at the
 * returned code, at the pair of codes kept in lastError and at what is really on disk. Clearing
 * the faults, or using up the armed failures, lets calls through again.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/headless/faulty_files.h"
#include "platform/posix/posix_files.h"
#include "tests/support/test_env.h"

namespace torvik::platform {
namespace {

class FaultyFilesTest : public ::testing::Test {
 protected:
  // Closes handles that a test left open, for example after a failed ASSERT.
  void TearDown() override { real.closeAll(); }

  testing::TempDir dir;
  PosixFiles real;
  // Holds on to the real service, so it has to be declared after it.
  FaultyFiles files{real};
};

TEST_F(FaultyFilesTest, DiskFullWritesWhatFitsThenFailsUntilCleared) {
  FileHandle h = 0;
  ASSERT_EQ(files.open(dir.file("D.KTL"), OpenMode::Create, h), 0);
  files.failWritesAfter(100);
  ASSERT_EQ(files.writeAt(h, 0, std::string(60, 'a').data(), 60), 0);
  // The first write used 60 of the 100 bytes. Of this one 40 still fit and are written before the
  // error is returned, so the file ends up with 60 "a" and 40 "b".
  EXPECT_EQ(files.writeAt(h, 60, std::string(60, 'b').data(), 60), 61);
  EXPECT_EQ(files.lastError().runtimeCode, 61);
  EXPECT_EQ(files.lastError().dosCode, 29);
  EXPECT_EQ(files.writeAt(h, 100, "c", 1), 61);  // still full
  EXPECT_EQ(dir.read("D.KTL"), std::string(60, 'a') + std::string(40, 'b'));

  files.clearFaults();
  // Offset 100 follows directly on the partial write, which makes the final size 101.
  EXPECT_EQ(files.writeAt(h, 100, "c", 1), 0);
  ASSERT_EQ(files.close(h), 0);
  EXPECT_EQ(dir.read("D.KTL").size(), 101u);
}

TEST_F(FaultyFilesTest, ReplaceThatDoesNotFitLeavesTheTargetThenSucceedsOnceFreed) {
  dir.write("S.KTL", "previous save");
  files.failWritesAfter(10);
  EXPECT_EQ(files.replaceFile(dir.file("S.KTL"), "a much longer new save"), 61);
  EXPECT_EQ(files.lastError().dosCode, 29);
  EXPECT_EQ(dir.read("S.KTL"), "previous save");
  // Four bytes would have fitted into the original 10, but the failed replacement used up the
  // whole budget.
  EXPECT_EQ(files.replaceFile(dir.file("S.KTL"), "tiny"), 61);  // the budget went with it

  files.clearFaults();
  ASSERT_EQ(files.replaceFile(dir.file("S.KTL"), "a much longer new save"), 0);
  EXPECT_EQ(dir.read("S.KTL"), "a much longer new save");
}

TEST_F(FaultyFilesTest, ReplaceWithinBudgetGoesThroughAndUsesIt) {
  files.failWritesAfter(10);
  ASSERT_EQ(files.replaceFile(dir.file("A.KTL"), "123456"), 0);
  EXPECT_EQ(dir.read("A.KTL"), "123456");
  // The first file took 6 of the 10 bytes and 4 are left. Unlike writeAt, a replacement that does
  // not fit leaves no partial file.
  EXPECT_EQ(files.replaceFile(dir.file("B.KTL"), "123456"), 61);
  EXPECT_FALSE(dir.exists("B.KTL"));
}

TEST_F(FaultyFilesTest, NamedOperationFailsTheNextCallsWithTheGivenCodes) {
  dir.write("R.KTL", "x");
  // Two failures are armed: the first two removals leave the file alone and the third deletes it.
  // The call count includes the failed ones, hence 3.
  files.failNext("remove", 2, 70, 5);
  EXPECT_EQ(files.remove(dir.file("R.KTL")), 70);
  EXPECT_EQ(files.lastError().dosCode, 5);
  EXPECT_EQ(files.remove(dir.file("R.KTL")), 70);
  EXPECT_TRUE(dir.exists("R.KTL"));
  EXPECT_EQ(files.remove(dir.file("R.KTL")), 0);
  EXPECT_FALSE(dir.exists("R.KTL"));
  EXPECT_EQ(files.calls("remove"), 3);

  // Starts with two entries, so that finding it empty proves that the failed call cleared it.
  std::vector<DirectoryEntry> entries(2);
  files.failNext("readDirectory", 1, 71, 21);
  EXPECT_EQ(files.readDirectory(dir.path() + "*.*", 32, entries, 201), -1);
  EXPECT_EQ(files.lastError().dosCode, 21);
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(files.readDirectory(dir.path() + "*.*", 32, entries, 201), 0);
}

TEST_F(FaultyFilesTest, FailedCloseStillReleasesTheHandle) {
  dir.write("C.KTL", "x");
  FileHandle h = 0;
  ASSERT_EQ(files.open(dir.file("C.KTL"), OpenMode::Read, h), 0);
  files.failNext("close", 1, 57, 31);
  EXPECT_EQ(files.close(h), 57);
  EXPECT_EQ(files.lastError().runtimeCode, 57);
  EXPECT_EQ(files.lastError().dosCode, 31);
  // The injected error did not keep the handle open, so closing it again reports a bad handle, not
  // the armed fault.
  EXPECT_EQ(files.close(h), 52);  // already released
}

TEST_F(FaultyFilesTest, EverythingElseReachesTheRealService) {
  FileHandle h = 0;
  EXPECT_EQ(files.open(dir.file("NONE.KTL"), OpenMode::Read, h), 53);
  EXPECT_EQ(files.lastError().dosCode, 2);
  EXPECT_EQ(files.currentDirectory(), real.currentDirectory());
  EXPECT_TRUE(files.isWritableDirectory(dir.path()));
  // The operation is called "remove" here. An unknown name is refused at once, so a misspelt fault
  // cannot go unnoticed.
  EXPECT_THROW(files.failNext("delete", 1, 53, 2), std::invalid_argument);
}

}  // namespace
}  // namespace torvik::platform
