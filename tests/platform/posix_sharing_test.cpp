// The file service's support for a shared data directory: the per-file lock naming its
// holder, file identities, and the temporaries of saves that were killed.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "platform/posix/posix_files.h"
#include "tests/platform/posix_test_util.h"
#include "tests/support/test_env.h"

namespace torvik::platform {
namespace {

using testing::TempDir;

std::set<std::string> namesIn(const std::string& directory) {
  std::set<std::string> names;
  if (DIR* d = ::opendir(directory.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.insert(n);
    }
    ::closedir(d);
  }
  return names;
}

std::string hostName() {
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  return name;
}

// A second program on the same directory: its own file service, so its own open file
// descriptions, which an OFD lock tells apart even inside one process.
class SharingTest : public ::testing::Test {
 protected:
  std::string sl() const { return dir.file("KIT.KTL"); }
  std::string lockFile() const { return dir.file(".KIT.KTL.lock"); }
  TempDir dir;
  PosixFiles first, second;
};

TEST_F(SharingTest, OneProgramAtATimeHoldsAFileAndTheOtherLearnsWho) {
  dir.write("KIT.KTL", std::string(512, '\0'));
  LockHandle a = 0, b = 0;
  LockHolder holder;
  ASSERT_EQ(first.lock(sl(), a, holder), LockResult::Taken);
  const std::string record = testing::readBytes(lockFile());
  const std::string tail = "\n" + hostName().substr(0, 32) + "\n" + std::to_string(::getpid()) + "\n";
  ASSERT_GT(record.size(), tail.size() + 1);
  EXPECT_EQ(record.substr(record.size() - tail.size()), tail) << record;
  EXPECT_EQ(second.lock(sl(), b, holder), LockResult::HeldByAnother);
  EXPECT_FALSE(holder.user.empty());
  EXPECT_EQ(holder.host, hostName().substr(0, 32));
  EXPECT_EQ(holder.pid, ::getpid());

  // Closing every file is not giving the lock up.
  first.closeAll();
  EXPECT_EQ(second.lock(sl(), b, holder), LockResult::HeldByAnother);

  first.unlock(a);
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"KIT.KTL"}) << "the lock file goes too";
  ASSERT_EQ(second.lock(sl(), b, holder), LockResult::Taken);
  EXPECT_EQ(first.lock(sl(), a, holder), LockResult::HeldByAnother);
  EXPECT_EQ(first.lock(dir.file("OTHER.KTL"), a, holder), LockResult::Taken) << "one lock per file";
  second.unlock(b);
  first.unlock(a);
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"KIT.KTL"});
}

TEST_F(SharingTest, TheLockOfAProgramThatWasKilledIsTakenOverSilently) {
  dir.write("KIT.KTL", std::string(512, '\0'));
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PosixFiles files;
    LockHandle h = 0;
    LockHolder holder;
    const char ok = files.lock(sl(), h, holder) == LockResult::Taken ? 'y' : 'n';
    [[maybe_unused]] ssize_t put = ::write(ready[1], &ok, 1);
    for (;;) ::pause();
  }
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ASSERT_EQ(answer, 'y');
  LockHandle h = 0;
  LockHolder holder;
  EXPECT_EQ(first.lock(sl(), h, holder), LockResult::HeldByAnother);
  EXPECT_EQ(holder.pid, child);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);

  ASSERT_TRUE(dir.exists(".KIT.KTL.lock")) << "a killed holder leaves its lock file";
  ASSERT_EQ(first.lock(sl(), h, holder), LockResult::Taken);
  EXPECT_EQ(second.lock(sl(), h, holder), LockResult::HeldByAnother);
  EXPECT_EQ(holder.pid, ::getpid()) << "the lock file names the new holder";
}

// The lock file's name is known to everyone who can write the directory: it is never
// written through a link or into anything but a regular file.
TEST_F(SharingTest, ALockFileThatIsALinkOrNotAFileIsLeftAlone) {
  dir.write("KIT.KTL", std::string(512, '\0'));
  dir.write("VICTIM", "precious");
  struct Case {
    const char* name;
    void (*make)(const std::string& lockFile, const std::string& victim);
  };
  const Case cases[] = {
      {"link to a file", [](const std::string& l, const std::string& v) { ::symlink(v.c_str(), l.c_str()); }},
      {"dangling link", [](const std::string& l, const std::string& v) { ::symlink((v + "2").c_str(), l.c_str()); }},
      {"fifo", [](const std::string& l, const std::string&) { ::mkfifo(l.c_str(), 0666); }},
      {"directory", [](const std::string& l, const std::string&) { ::mkdir(l.c_str(), 0777); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.make(lockFile(), dir.file("VICTIM"));
    LockHandle h = 0;
    LockHolder holder;
    EXPECT_EQ(first.lock(sl(), h, holder), LockResult::Unavailable);
    EXPECT_EQ(dir.read("VICTIM"), "precious");
    EXPECT_FALSE(dir.exists("VICTIM2"));
    ::unlink(lockFile().c_str());
    ::rmdir(lockFile().c_str());
  }
}

TEST_F(SharingTest, WhereNoLockFileCanBeMadeTheFileIsUnlocked) {
  LockHandle h = 0;
  LockHolder holder;
  EXPECT_EQ(first.lock(dir.file("GONE/KIT.KTL"), h, holder), LockResult::Unavailable);
  ::mkdir(dir.file("RO").c_str(), 0755);
  dir.write("RO/KIT.KTL", std::string(512, '\0'));
  ::chmod(dir.file("RO").c_str(), 0555);
  EXPECT_EQ(testing::asOrdinaryUser(dir.path(), [&] {
              PosixFiles files;
              LockHandle own = 0;
              LockHolder who;
              return files.lock(dir.file("RO/KIT.KTL"), own, who) == LockResult::Unavailable ? 0 : 1;
            }),
            0);
  EXPECT_EQ(namesIn(dir.file("RO")), std::set<std::string>{"KIT.KTL"});
  ::chmod(dir.file("RO").c_str(), 0755);
}

// Whoever may write the SL may lock it; one who may only read it still learns that it is
// held, and by whom.
TEST_F(SharingTest, TheLockFileTakesTheFilesPermissionsAndAReaderSeesTheHolder) {
  dir.write("KIT.KTL", std::string(512, '\0'));
  ::chmod(sl().c_str(), 0664);
  const mode_t mask = ::umask(022);
  LockHandle h = 0;
  LockHolder holder;
  ASSERT_EQ(first.lock(sl(), h, holder), LockResult::Taken);
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat(lockFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0664u);

  ::chmod(lockFile().c_str(), 0644);  // a lock file the other user may not write
  EXPECT_EQ(testing::asOrdinaryUser(dir.path(), [&] {
              PosixFiles files;
              LockHandle own = 0;
              LockHolder who;
              const LockResult r = files.lock(sl(), own, who);
              return r == LockResult::HeldByAnother && who.pid == ::getppid() ? 0 : 1;
            }),
            0);
  first.unlock(h);
}

// The names come from a file anyone with write access can change, and go on the screen.
TEST_F(SharingTest, TheHoldersNamesAreCutToPrintableText) {
  dir.write("KIT.KTL", std::string(512, '\0'));
  LockHandle h = 0;
  LockHolder holder;
  ASSERT_EQ(first.lock(sl(), h, holder), LockResult::Taken);
  int fd = ::open(lockFile().c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  const std::string forged = "ev\x1B[2Jil\x07" + std::string(60, 'u') + "\nho\x9Bst\n77\n";
  ASSERT_EQ(::write(fd, forged.data(), forged.size()), static_cast<ssize_t>(forged.size()));
  ::close(fd);
  ASSERT_EQ(second.lock(sl(), h, holder), LockResult::HeldByAnother);
  EXPECT_EQ(holder.user, "ev[2Jil" + std::string(25, 'u'));
  EXPECT_EQ(holder.host, "host");
  EXPECT_EQ(holder.pid, 77);
}

// A second mount of the same directory is the same files: the lock holds across it. A
// bind mount needs root; elsewhere the same path stands in for it.
TEST_F(SharingTest, TheLockHoldsOnASecondMountOfTheDirectory) {
  dir.write("KIT.KTL", std::string(512, '\0'));
  LockHandle h = 0;
  LockHolder holder;
  ASSERT_EQ(first.lock(sl(), h, holder), LockResult::Taken);
  TempDir other;
  // 0: held, as it must be; 1: not held; 2: no second mount could be made.
  const int seen = testing::inChild([&] {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(dir.path().c_str(), other.path().c_str(), nullptr, MS_BIND, nullptr) != 0)
      return 2;
    PosixFiles files;
    LockHandle own = 0;
    LockHolder who;
    return files.lock(other.file("KIT.KTL"), own, who) == LockResult::HeldByAnother ? 0 : 1;
  });
  if (seen == 2) {
    LockHandle own = 0;
    EXPECT_EQ(second.lock(sl(), own, holder), LockResult::HeldByAnother);
    GTEST_SKIP() << "no bind mount here; checked on the same path";
  }
  EXPECT_EQ(seen, 0);
}

TEST_F(SharingTest, IdentityChangesWithEveryKindOfWriteByAnother) {
  dir.write("KIT.KTL", std::string(512, 'a'));
  FileIdentity loaded;
  FileHandle h = 0;
  ASSERT_EQ(first.open(sl(), OpenMode::Read, h), 0);
  ASSERT_EQ(first.identify(h, loaded), 0);
  first.close(h);
  FileIdentity now;
  ASSERT_EQ(first.identify(sl(), now), 0);
  EXPECT_EQ(now, loaded) << "nothing happened";

  struct Case {
    const char* name;
    void (*change)(const std::string& path, PosixFiles& other);
  };
  const Case cases[] = {
      {"replaced by another save", [](const std::string& p, PosixFiles& o) { o.replaceFile(p, std::string(512, 'a')); }},
      {"grown in place", [](const std::string& p, PosixFiles&) { testing::writeBytes(p, std::string(640, 'a')); }},
      {"rewritten in place, same size",
       [](const std::string& p, PosixFiles&) {
         int fd = ::open(p.c_str(), O_WRONLY);
         [[maybe_unused]] ssize_t put = ::pwrite(fd, "b", 1, 200);
         // The clock may not have moved on since the load: the time is set apart.
         timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
         ::futimens(fd, times);
         ::close(fd);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("KIT.KTL", std::string(512, 'a'));
    ASSERT_EQ(first.identify(sl(), loaded), 0);
    c.change(sl(), second);
    ASSERT_EQ(first.identify(sl(), now), 0);
    EXPECT_NE(now, loaded);
  }
  EXPECT_NE(first.identify(dir.file("NONE.KTL"), now), 0);
}

// ---------------------------------------------------------------- temporaries

TEST_F(SharingTest, OnlyTemporariesWhoseWriterIsGoneAreRemoved) {
  dir.write("KIT.KTL", "current");
  dir.write(".KIT.KTL.tmp-Ab3dE9", "left by an older version");
  dir.write(".KIT.KTL.tmp-999999-Ab3dE9", "left by a save that was killed");
  dir.write(".KIT.KTL.tmp-1-xyzxyz", "being written by a live save");
  dir.write(".OTHER.KTL.tmp-999999-Ab3dE9", "another file's");
  dir.write("VICTIM", "precious");
  ASSERT_EQ(::symlink("VICTIM", dir.file(".KIT.KTL.tmp-5-linked").c_str()), 0);
  // A live writer holds its temporary locked.
  int live = ::open(dir.file(".KIT.KTL.tmp-1-xyzxyz").c_str(), O_RDWR);
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(live, F_OFD_SETLK, &fl), 0);

  EXPECT_EQ(first.removeStaleTemporaries(sl()), 2);
  EXPECT_EQ(namesIn(dir.path()),
            (std::set<std::string>{".KIT.KTL.tmp-1-xyzxyz", ".KIT.KTL.tmp-5-linked",
                                   ".OTHER.KTL.tmp-999999-Ab3dE9", "KIT.KTL", "VICTIM"}));
  EXPECT_EQ(dir.read("VICTIM"), "precious");
  ::close(live);
  EXPECT_EQ(first.removeStaleTemporaries(sl()), 1) << "its writer is gone now";
  EXPECT_EQ(first.removeStaleTemporaries(dir.file("NODIR/KIT.KTL")), 0);
}

// A save's temporary names its writer and stays locked until it is renamed; a save that
// is killed half-way leaves one, which the next holder of the file's lock removes.
TEST_F(SharingTest, ASaveKilledHalfWayLeavesATemporaryNamingItsWriter) {
  const std::string old(32767 * 128, 'o'), fresh(32767 * 128, 'n');
  dir.write("KIT.KTL", old);
  std::string left;
  for (int attempt = 0; attempt < 20 && left.empty(); ++attempt) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      PosixFiles files;
      for (;;) files.replaceFile(dir.file("KIT.KTL"), fresh);
    }
    const std::string prefix = ".KIT.KTL.tmp-" + std::to_string(child) + "-";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool writing = false;
    while (!writing && std::chrono::steady_clock::now() < deadline)
      for (const auto& name : namesIn(dir.path())) writing = writing || name.rfind(prefix, 0) == 0;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    for (const auto& name : namesIn(dir.path()))
      if (name.rfind(prefix, 0) == 0) left = name;
    const std::string now = dir.read("KIT.KTL");
    ASSERT_TRUE(now == old || now == fresh) << "neither the old nor the new file";
  }
  ASSERT_FALSE(left.empty()) << "no save was caught half-way";
  EXPECT_EQ(first.removeStaleTemporaries(sl()), 1);
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"KIT.KTL"});
}

}  // namespace
}  // namespace torvik::platform
