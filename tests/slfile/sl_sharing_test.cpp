// An SL in a shared data directory: one program at a time has it open, what another
// program changed is noticed, links are read but never written, killed saves leave
// nothing behind, and unsaved changes can be put aside in NAME.SAV.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

#include "console/shared_state.h"
#include "platform/headless/headless_console.h"
#include "platform/posix/posix_files.h"
#include "platform/services.h"
#include "slfile/item_table.h"
#include "tests/support/sl_builder.h"
#include "tests/support/test_env.h"

namespace torvik::slfile {
namespace {

namespace fs = std::filesystem;
using testing::namesIn;
using testing::rawRecord;
using testing::wordBytes;

// Four header records with a title and an in-bounds view position, then the items.
std::string slBytes(int items, const std::string& title = "Bench Kit") {
  std::string h = rawRecord({}) + rawRecord({{17, title}, {84, wordBytes(4)}}) +
                  rawRecord({{84, wordBytes(3)}}) + rawRecord({});
  for (int i = 1; i <= items; ++i) {
    const std::string n = std::to_string(i);
    h += rawRecord({{0, n}, {17, "Tool" + n}});
  }
  return h;
}

std::string hostName() {
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  return name;
}

class SlSharing : public testing::HeadlessTest {
 protected:
  void givenFile(const std::string& name, const std::string& bytes) {
    dir.write(name, bytes);
    console::shared.currentFileName = name;
  }
  void TearDown() override {
    releaseCurrentFile();
    HeadlessTest::TearDown();
  }
  // Whether another program could take the lock of a file now (and gives it back).
  bool freeForAnother(const std::string& name) {
    platform::LockHandle h = 0;
    platform::LockHolder holder;
    if (other.lock(dir.file(name), h, holder) != platform::LockResult::Taken) return false;
    other.unlock(h);
    return true;
  }
  bool screenShows(const std::string& text) const {
    return con.toString().find(text) != std::string::npos;
  }
  int N() const { return console::shared.recordCount; }
  platform::PosixFiles other;  // the second program
};

TEST_F(SlSharing, ASecondProgramCannotOpenTheFileAndIsToldWhoHasIt) {
  givenFile("KIT.KTL", slBytes(2));
  platform::LockHandle theirs = 0;
  platform::LockHolder holder;
  ASSERT_EQ(other.lock(dir.file("KIT.KTL"), theirs, holder), platform::LockResult::Taken);
  // "root" or whoever runs the tests: the lock file names the user.
  const std::string lockRecord = dir.read(".KIT.KTL.lock");
  const std::string user = lockRecord.substr(0, lockRecord.find('\n'));

  EXPECT_THROW(loadSlFile(true), platform::ScriptExhausted);
  EXPECT_TRUE(screenShows("KIT.KTL Is Being Edited By " + user + " On " + hostName().substr(0, 32) + "."))
      << con.toString();
  EXPECT_TRUE(screenShows("Press Any Key."));
  EXPECT_FALSE(screenShows("Please Wait")) << "the notice is gone before the message";

  console::ClearScreen();
  const std::string cleared = con.toString();
  con.push(platform::keys::Enter);
  EXPECT_FALSE(loadSlFile(true));
  EXPECT_EQ(con.toString(), cleared);
  EXPECT_TRUE(ItemTable.empty());
  EXPECT_EQ(N(), 0);
  EXPECT_FALSE(currentFileLoaded());
  EXPECT_EQ(dir.read("KIT.KTL"), slBytes(2)) << "nothing written";
  EXPECT_EQ(dir.read(".KIT.KTL.lock"), lockRecord) << "nor the holder's lock file";
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{".KIT.KTL.lock", "KIT.KTL"}));

  other.unlock(theirs);
  ASSERT_TRUE(loadSlFile(true)) << "once the other program left, the file opens";
  EXPECT_EQ(N(), 6);
  EXPECT_FALSE(freeForAnother("KIT.KTL"));
}

TEST_F(SlSharing, TheLockIsHeldFromTheLoadUntilTheRelease) {
  dir.write("ONE.KTL", slBytes(1));
  dir.write("TWO.KTL", slBytes(1));
  dir.write("SHORT.KTL", std::string(300, '\0'));
  console::shared.currentFileName = "ONE.KTL";
  ASSERT_TRUE(loadSlFile(false));
  EXPECT_FALSE(freeForAnother("ONE.KTL"));
  ASSERT_TRUE(loadSlFile(false)) << "loading the same file again keeps its lock";
  EXPECT_FALSE(freeForAnother("ONE.KTL"));

  closeCurrentFile();  // around a save: still the program's
  EXPECT_FALSE(freeForAnother("ONE.KTL"));

  console::shared.currentFileName = "TWO.KTL";
  ASSERT_TRUE(loadSlFile(false));
  EXPECT_TRUE(freeForAnother("ONE.KTL")) << "the load of another file gives the first up";
  EXPECT_FALSE(freeForAnother("TWO.KTL"));

  console::shared.currentFileName = "SHORT.KTL";
  con.push(platform::keys::Enter);
  EXPECT_FALSE(loadSlFile(false));
  EXPECT_TRUE(freeForAnother("SHORT.KTL")) << "a refused file is not kept";
  EXPECT_TRUE(freeForAnother("TWO.KTL"));

  console::shared.currentFileName = "TWO.KTL";
  ASSERT_TRUE(loadSlFile(false));
  releaseCurrentFile();
  EXPECT_TRUE(freeForAnother("TWO.KTL"));
  EXPECT_FALSE(currentFileLoaded());
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"ONE.KTL", "SHORT.KTL", "TWO.KTL"}));
}

TEST_F(SlSharing, LoadingRemovesTheTemporariesOfSavesThatWereKilled) {
  givenFile("KIT.KTL", slBytes(2));
  dir.write(".KIT.KTL.tmp-Ab3dE9", slBytes(1));         // named as saves used to name them
  dir.write(".KIT.KTL.tmp-424242-Ab3dE9", slBytes(1));  // a save that was killed
  dir.write(".KIT.SAV.tmp-424242-Ab3dE9", slBytes(1));  // a rescue that was killed
  dir.write(".OTHER.KTL.tmp-424242-Ab3dE9", slBytes(1));
  dir.write(".KIT.KTL.tmp-1-live00", slBytes(1));
  // A save still at work holds its temporary locked.
  const int live = ::open(dir.file(".KIT.KTL.tmp-1-live00").c_str(), O_RDWR);
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(live, F_OFD_SETLK, &fl), 0);

  ASSERT_TRUE(loadSlFile(false));
  EXPECT_EQ(namesIn(dir.path()),
            (std::vector<std::string>{".KIT.KTL.lock", ".KIT.KTL.tmp-1-live00",
                                      ".OTHER.KTL.tmp-424242-Ab3dE9", "KIT.KTL"}));
  ::close(live);
  releaseCurrentFile();

  // Without the lock there is no telling whether a save is under way: nothing is removed.
  dir.write(".KIT.KTL.tmp-424242-Ab3dE9", slBytes(1));
  platform::LockHandle theirs = 0;
  platform::LockHolder holder;
  ASSERT_EQ(other.lock(dir.file("KIT.KTL"), theirs, holder), platform::LockResult::Taken);
  con.push(platform::keys::Enter);
  EXPECT_FALSE(loadSlFile(false));
  EXPECT_TRUE(dir.exists(".KIT.KTL.tmp-424242-Ab3dE9"));
  other.unlock(theirs);
}

TEST_F(SlSharing, ChangesByAnotherProgramAreNoticedAndTheProgramsOwnAreNot) {
  givenFile("KIT.KTL", slBytes(2));
  ASSERT_TRUE(loadSlFile(false));
  EXPECT_FALSE(currentFileChangedOnDisk());
  ASSERT_EQ(other.replaceFile(dir.file("KIT.KTL"), slBytes(3)), 0);
  EXPECT_TRUE(currentFileChangedOnDisk());
  ASSERT_EQ(writeSlFile(currentFullName()), 0);
  EXPECT_FALSE(currentFileChangedOnDisk()) << "after its own save";
  writeViewPosition(4, 4);
  EXPECT_FALSE(currentFileChangedOnDisk()) << "after its own view position";
  ASSERT_EQ(writeSlFile(dir.file("COPY.KTL")), 0);
  EXPECT_FALSE(currentFileChangedOnDisk()) << "a copy elsewhere";
  fs::remove(dir.file("KIT.KTL"));
  EXPECT_FALSE(currentFileChangedOnDisk()) << "a vanished file has nothing to overwrite";
}

// Today a program that only looked at a file rewrites header records 2 and 3 from its
// stale copy when it is left, undoing a title another program saved meanwhile.
TEST_F(SlSharing, TheViewPositionPatchesOnlyItsTwoWords) {
  givenFile("KIT.KTL", slBytes(2, "Old Title"));
  ASSERT_TRUE(loadSlFile(false));
  const std::string theirs = slBytes(2, "Their New Title");
  ASSERT_EQ(other.replaceFile(dir.file("KIT.KTL"), theirs), 0);
  writeViewPosition(5, 4);
  std::string expected = theirs;
  expected.replace(kRecordSize + 84, 2, wordBytes(5));
  expected.replace(2 * kRecordSize + 84, 2, wordBytes(4));
  EXPECT_EQ(dir.read("KIT.KTL"), expected);
}

// Today opening a link to another file and leaving it patches the link's target in place.
TEST_F(SlSharing, ALinkIsReadButNeverWritten) {
  fs::create_directory(dir.file("elsewhere"));
  dir.write("elsewhere/TARGET", slBytes(2));
  ASSERT_EQ(::symlink("elsewhere/TARGET", dir.file("LINK.KTL").c_str()), 0);
  console::shared.currentFileName = "LINK.KTL";
  ASSERT_TRUE(loadSlFile(false));
  EXPECT_EQ(N(), 6) << "it opens for viewing";
  EXPECT_TRUE(isLinkOrOddFile(currentFullName()));
  writeViewPosition(5, 4);
  EXPECT_EQ(dir.read("elsewhere/TARGET"), slBytes(2));
  EXPECT_EQ(writeSlFile(currentFullName()), 75) << "the save's last line of defence";
  EXPECT_EQ(dir.read("elsewhere/TARGET"), slBytes(2));
  EXPECT_TRUE(fs::is_symlink(dir.file("LINK.KTL")));
  EXPECT_FALSE(isLinkOrOddFile(dir.file("elsewhere/TARGET")));
  EXPECT_FALSE(isLinkOrOddFile(dir.file("NONE.KTL")));
}

TEST_F(SlSharing, TheRescueFileHoldsTheTableAndWhatWasTypedIntoTheSlot) {
  struct NameCase {
    const char* sl;
    const char* rescue;
  };
  for (const NameCase& c : {NameCase{"KIT.KTL", "KIT.SAV"}, NameCase{"kit.ktl", "kit.SAV"},
                            NameCase{"/data.v2/KIT.KTL", "/data.v2/KIT.SAV"},
                            NameCase{"NOEXT", "NOEXT.SAV"}})
    EXPECT_EQ(rescueFileName(c.sl), c.rescue);

  givenFile("KIT.KTL", slBytes(2));
  ASSERT_TRUE(loadSlFile(false));
  setField(ItemTable[4], ItemField::nomenclature, "Changed");
  std::string written;
  ASSERT_EQ(writeRescueFile(written), 0);
  EXPECT_EQ(written, dir.file("KIT.SAV"));
  std::string expected = slBytes(2);
  expected.replace(4 * kRecordSize + 17, 25, "Changed" + std::string(18, ' '));
  EXPECT_EQ(dir.read("KIT.SAV"), expected);
  EXPECT_EQ(dir.read("KIT.KTL"), slBytes(2)) << "the SL is left as it was";

  // Blanks in the slot (fields passed with Enter) are no item; text is.
  setField(ItemTable[6], ItemField::itemNumber, "");
  ASSERT_EQ(writeRescueFile(written), 0);
  EXPECT_EQ(dir.read("KIT.SAV").size(), 6u * kRecordSize);
  setField(ItemTable[6], ItemField::nomenclature, "Half");
  ASSERT_EQ(writeRescueFile(written), 0);
  const std::string saved = dir.read("KIT.SAV");
  ASSERT_EQ(saved.size(), 7u * kRecordSize);
  EXPECT_EQ(saved.substr(6 * kRecordSize + 17, 4), "Half");
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{".KIT.KTL.lock", "KIT.KTL", "KIT.SAV"}));
}

// Today a kill during a save leaves its temporary for ever. The saves of a largest file
// are killed at random moments: the file is always the old or the new table, and the
// next program to open it finds no temporary left.
TEST_F(SlSharing, KilledDuringSavesTheFileIsAlwaysOldOrNewAndNothingIsLeft) {
  // Titles as a save writes them, blank-padded.
  const std::string a = slBytes(32767 - 4, "Table A" + std::string(18, ' '));
  const std::string b = slBytes(32767 - 4, "Table B" + std::string(18, ' '));
  ASSERT_EQ(a.size(), 32767u * kRecordSize);
  givenFile("BIG.KTL", a);
  std::mt19937 random(12345);
  int leftBehind = 0;
  for (int round = 0; round < 25; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      platform::PosixFiles files;
      platform::HeadlessConsole quiet;
      platform::services().files = &files;
      platform::services().console = &quiet;
      for (int k = 0;; ++k) {
        if (!loadSlFile(false)) ::_exit(3);
        setField(ItemTable[1], Header::title.field, k % 2 == 0 ? "Table B" : "Table A");
        if (writeSlFile(currentFullName()) != 0) ::_exit(4);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 60000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;
    const std::string now = dir.read("BIG.KTL");
    ASSERT_TRUE(now == a || now == b) << "round " << round << ": a torn file of " << now.size();
    for (const auto& name : namesIn(dir.path())) leftBehind += name.rfind(".BIG.KTL.tmp-", 0) == 0;
  }
  EXPECT_GT(leftBehind, 0) << "no save was caught half-way";
  ASSERT_TRUE(loadSlFile(false));
  releaseCurrentFile();
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"BIG.KTL"});
}

}  // namespace
}  // namespace torvik::slfile
