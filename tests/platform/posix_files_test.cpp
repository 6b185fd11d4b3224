/*
 * Runs the POSIX file service against a real temporary directory and checks both what ends up on
 * disk and the two codes a failure carries: a run-time code, which most calls return, and a DOS
 * number read back through lastError. The pure functions for errno translation, 8.3 names and
 * wildcards are driven from tables. The other tests share a fixture that owns one directory and
 * one service object, and the directory search tests extend it with a prepared mix of files, links
 * and special nodes. Tests that depend on a lowered limit or on missing permissions run a lambda
 * through a helper, build a service of their own inside it and hand the verdict back as an int.
 */
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "platform/posix/posix_files.h"
#include "tests/platform/posix_test_util.h"
#include "tests/support/test_env.h"

namespace torvik::platform {
namespace {

using testing::TempDir;

// ---------------------------------------------------------------- error tables

struct ErrnoCase {
  int err;
  // Used only to label a failed expectation; the lookups go by err.
  const char* name;
  int runtimeCode;
  int dosCode;
};

// The two codes are independent: EACCES and EROFS share run-time code 70 but have DOS numbers 5
// and 19. The row for 0 pins success to 0 in both mappings, so a caller can test either one for
// failure.
TEST(PosixErrorCodes, ErrnoMapsToRunTimeCodeAndDosNumber) {
  const ErrnoCase cases[] = {
      {ENOENT, "ENOENT", 53, 2},        {EACCES, "EACCES", 70, 5},
      {EPERM, "EPERM", 70, 5},          {EROFS, "EROFS", 70, 19},
      {ENOSPC, "ENOSPC", 61, 29},       {EDQUOT, "EDQUOT", 61, 29},
      {EFBIG, "EFBIG", 61, 29},         {EIO, "EIO", 57, 31},
      {EMFILE, "EMFILE", 67, 4},        {ENFILE, "ENFILE", 67, 4},
      {ENAMETOOLONG, "ENAMETOOLONG", 64, 3},
      {EEXIST, "EEXIST", 58, 80},       {EISDIR, "EISDIR", 75, 5},
      {ENOTDIR, "ENOTDIR", 75, 3},      {EBADF, "EBADF", 52, 6},
      {EINVAL, "EINVAL", 5, 87},        {ETXTBSY, "ETXTBSY", 70, 32},
      {EBUSY, "EBUSY", 70, 32},         {EXDEV, "EXDEV", 74, 17},
      {ENOMEM, "ENOMEM", 7, 8},         {ENOMEDIUM, "ENOMEDIUM", 71, 21},
      {ENXIO, "ENXIO", 68, 21},         {0, "no error", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runtimeCodeForErrno(c.err), c.runtimeCode) << c.name;
    EXPECT_EQ(dosCodeForErrno(c.err), c.dosCode) << c.name;
  }
}

TEST(PosixErrorCodes, UnlistedErrnoStillReportsAFailure) {
  // An unexpected errno must never read as success.
  EXPECT_NE(runtimeCodeForErrno(EPROTO), 0);
  // Checked apart from the run-time code because each mapping is a function of its own, with its
  // own fallback for values it does not list.
  EXPECT_NE(dosCodeForErrno(EPROTO), 0);
}

// ---------------------------------------------------------------- 8.3 names

TEST(DosNames, ValidAndInvalidNames) {
  // Together the rows fix the rule: one to eight characters, then optionally a dot and one to
  // three more. "A." fails because a dot needs an extension after it, and "ABCDEFGHI.KTL" because
  // its base has nine characters. Lower case is accepted, while blanks, control characters, 0x7F
  // and bytes outside ASCII are not.
  const struct {
    const char* name;
    bool valid;
  } cases[] = {
      {"A", true},
      {"ABCDEFGH.KTL", true},
      {"a.ktl", true},
      {"X.1", true},
      {"_$~!-@#.{}'", true},
      {"_$~!-@#.{}", true},
      {"", false},
      {".KTL", false},
      {".hidden", false},
      {"ABCDEFGHI.KTL", false},
      {"A.KTLX", false},
      {"A.", false},
      {"A B.KTL", false},
      {"A.B.C", false},
      {"A*.KTL", false},
      {"A?.KTL", false},
      {"A+.KTL", false},
      {"A,B", false},
      {"A;B", false},
      {"A=B", false},
      {"A[B]", false},
      {"A|B", false},
      {"A\"B", false},
      {"A:B", false},
      {"A<B", false},
      {"A>B", false},
      {"A\\B", false},
      {"A/B", false},
      {"A\tB", false},
      {"A\x7F", false},
      {"\xC3\x89.KTL", false},  // UTF-8 letter
  };
  // The brackets keep an empty name, or one with a blank in it, visible in the failure message.
  for (const auto& c : cases) EXPECT_EQ(isDosName(c.name), c.valid) << "[" << c.name << "]";
}

// Base and extension are matched as two separate fields, without regard to case. "AKTL" fails
// "*.KTL" because a name without a dot has a blank extension, and "README" passes "*.*" because a
// star also covers a blank one. An empty pattern matches no name here.
TEST(DosNames, WildcardsMatchAsDosExpandsThem) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.KTL", "A.KTL", true},
      {"*.KTL", "a.ktl", true},
      {"*.ktl", "ABC.KTL", true},
      {"*.KTL", "A.KTX", false},
      {"*.KTL", "AKTL", false},
      {"*.KTL", "A.KT", false},
      {"*.*", "README", true},
      {"*.*", "A.B", true},
      {"*", "README", true},
      {"*", "A.KTL", false},  // "*" alone means no extension
      {"A?.*", "A.TXT", true},  // "?" also matches the blank after a short name
      {"A?.*", "AB.TXT", true},
      {"A?.*", "ABC.TXT", false},
      {"???.KTL", "AB.KTL", true},
      {"B*.KTL", "A.KTL", false},
      {"SL*.KTL", "sl12.ktl", true},
      {"*X.KTL", "A.KTL", true},  // what follows "*" in a field is ignored
      {"ABCDEFGHIJ.KTL", "ABCDEFGH.KTL", true},  // a long pattern is cut to 8.3
      {"A.KTL", "A.KTL", true},
      {"A.KTL", "AA.KTL", false},
      {"", "A", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matchesDosPattern(c.pattern, c.name), c.matches)
        << c.pattern << " vs " << c.name;
  }
}

// ---------------------------------------------------------------- fixture

class PosixFilesTest : public ::testing::Test {
 protected:
  // A failed ASSERT leaves the test body at once, so a handle may still be open at this point;
  // closing here covers that path as well.
  void TearDown() override { files.closeAll(); }

  // The names in the directory, temporaries included.
  std::set<std::string> listing() const {
    // A set makes comparisons independent of the order in which readdir delivers names. A
    // directory that cannot be opened gives an empty set, the same result as an empty directory.
    std::set<std::string> names;
    if (DIR* d = ::opendir(dir.path().c_str())) {
      while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.insert(n);
      }
      ::closedir(d);
    }
    return names;
  }

  mode_t modeOf(const std::string& name) const {
    // Zero-initialised because the result of stat is not checked: a missing file then shows up as
    // mode 0, which fails a comparison with the expected permissions. The mask drops the file type
    // bits.
    struct stat st {};
    ::stat(dir.file(name).c_str(), &st);
    return st.st_mode & 07777;
  }

  // Call this straight after the operation under test, since a later call on the same service may
  // replace the recorded error.
  void expectLastError(int runtimeCode, int dosCode, const std::string& what) {
    EXPECT_EQ(files.lastError().runtimeCode, runtimeCode) << what;
    EXPECT_EQ(files.lastError().dosCode, dosCode) << what;
  }

  // Declared before the service, so it is destroyed after it: members go in reverse order, and the
  // directory outlives the object working in it.
  TempDir dir;
  PosixFiles files;
};

// ---------------------------------------------------------------- random access

TEST_F(PosixFilesTest, OpenFailuresReportTheirCodes) {
  dir.write("F.KTL", "x");
  ::mkdir(dir.file("SUB").c_str(), 0755);
  // A missing file and a missing directory both give ENOENT from the system, yet 53/2 is expected
  // for one and 76/3 for the other, so errno alone cannot decide the code. Reading "SUB" is a case
  // apart too: a plain read-only open of a directory succeeds on Linux, and the service has to
  // refuse it itself. The name of 300 characters is over the usual limit of 255 for one path
  // component.
  const struct {
    std::string path;
    OpenMode mode;
    int runtimeCode;
    int dosCode;
  } cases[] = {
      {dir.file("MISSING.KTL"), OpenMode::Read, 53, 2},
      {dir.file("MISSING.KTL"), OpenMode::ReadWrite, 53, 2},
      {dir.file("NODIR/A.KTL"), OpenMode::Create, 76, 3},
      {dir.file("NODIR/A.KTL"), OpenMode::Read, 76, 3},
      {dir.file("SUB"), OpenMode::Read, 75, 5},
      {dir.file("SUB"), OpenMode::ReadWrite, 75, 5},
      {dir.file("F.KTL/A.KTL"), OpenMode::Read, 75, 3},
      {dir.file(std::string(300, 'N')), OpenMode::Create, 64, 3},
  };
  for (const auto& c : cases) {
    FileHandle h = 0;
    EXPECT_EQ(files.open(c.path, c.mode, h), c.runtimeCode) << c.path;
    expectLastError(c.runtimeCode, c.dosCode, c.path);
  }
  // Opening for update never creates a file.
  EXPECT_FALSE(dir.exists("MISSING.KTL"));
}

TEST_F(PosixFilesTest, ReadsAndWritesAtOffsets) {
  FileHandle h = 0;
  ASSERT_EQ(files.open(dir.file("R.DAT"), OpenMode::Create, h), 0);
  ASSERT_EQ(files.writeAt(h, 0, "0123456789", 10), 0);
  // The first write fills offsets 0 to 9 and this one 14 and 15, which leaves a gap at 10 to 13
  // and makes the size 16.
  ASSERT_EQ(files.writeAt(h, 14, "AB", 2), 0);  // past the end: the gap reads as zeros

  std::int64_t bytes = 0;
  ASSERT_EQ(files.size(h, bytes), 0);
  EXPECT_EQ(bytes, 16);

  char buf[16] = {};
  // Starts at a value no read here can deliver, so a count that was never set cannot pass for a
  // result.
  std::size_t got = 99;
  ASSERT_EQ(files.readAt(h, 6, buf, 8, got), 0);
  // Offsets 6 to 13 hold "6789" and the four gap bytes. Both strings are built with explicit
  // lengths, because construction from a plain literal would stop at the first zero byte.
  EXPECT_EQ(std::string(buf, got), std::string("6789\0\0\0\0", 8));
  ASSERT_EQ(files.readAt(h, 12, buf, 8, got), 0);
  EXPECT_EQ(std::string(buf, got), std::string("\0\0AB", 4));  // short at the end
  // Starting beyond the end is a success with a count of 0, so callers must look at the count, not
  // at the return code, to notice the end of the file.
  ASSERT_EQ(files.readAt(h, 100, buf, 8, got), 0);
  EXPECT_EQ(got, 0u);

  ASSERT_EQ(files.truncate(h, 3), 0);
  ASSERT_EQ(files.sync(h), 0);
  ASSERT_EQ(files.close(h), 0);
  EXPECT_EQ(dir.read("R.DAT"), "012");
}

TEST_F(PosixFilesTest, ModesReadOnlyUpdateAndCreate) {
  dir.write("M.DAT", "old contents");
  FileHandle h = 0;
  ASSERT_EQ(files.open(dir.file("M.DAT"), OpenMode::Read, h), 0);
  EXPECT_NE(files.writeAt(h, 0, "x", 1), 0);
  ASSERT_EQ(files.close(h), 0);

  ASSERT_EQ(files.open(dir.file("M.DAT"), OpenMode::ReadWrite, h), 0);
  ASSERT_EQ(files.writeAt(h, 0, "OLD", 3), 0);
  ASSERT_EQ(files.close(h), 0);
  // Only the three bytes written have changed: opening for update keeps the contents, whereas
  // Create below empties an existing file.
  EXPECT_EQ(dir.read("M.DAT"), "OLD contents");

  ASSERT_EQ(files.open(dir.file("M.DAT"), OpenMode::Create, h), 0);
  ASSERT_EQ(files.close(h), 0);
  EXPECT_EQ(dir.read("M.DAT"), "");
}

TEST_F(PosixFilesTest, UnknownOrClosedHandlesAreBadFileNumbers) {
  FileHandle h = 0;
  dir.write("C.DAT", "abc");
  ASSERT_EQ(files.open(dir.file("C.DAT"), OpenMode::Read, h), 0);
  // The variable h keeps its number after this, so the calls below show that a stale handle is
  // refused and not passed on to whatever descriptor might now have that number.
  ASSERT_EQ(files.closeAll(), 0);
  char buf[4];
  std::size_t got = 0;
  std::int64_t bytes = 0;
  EXPECT_EQ(files.readAt(h, 0, buf, 3, got), 52);
  EXPECT_EQ(files.writeAt(h, 0, "x", 1), 52);
  EXPECT_EQ(files.size(h, bytes), 52);
  EXPECT_EQ(files.close(h), 52);
  EXPECT_EQ(files.readAt(12345, 0, buf, 3, got), 52);
  expectLastError(52, 6, "after a bad handle");
}

TEST_F(PosixFilesTest, DescriptorsAreNotInheritedByChildPrograms) {
  dir.write("E.DAT", "abc");
  FileHandle h = 0;
  ASSERT_EQ(files.open(dir.file("E.DAT"), OpenMode::Read, h), 0);
  int found = 0;
  DIR* d = ::opendir("/proc/self/fd");
  ASSERT_NE(d, nullptr);
  // Finds the service's descriptor from outside by resolving each link in /proc/self/fd to its
  // target. The entries "." and ".." are not links, so readlink fails on them and stoi is never
  // reached with a name that is not a number.
  while (dirent* e = ::readdir(d)) {
    char target[4096];
    std::string link = std::string("/proc/self/fd/") + e->d_name;
    ssize_t n = ::readlink(link.c_str(), target, sizeof target);
    if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == dir.file("E.DAT")) {
      ++found;
      EXPECT_TRUE(::fcntl(std::stoi(e->d_name), F_GETFD) & FD_CLOEXEC);
    }
  }
  ::closedir(d);
  // Without this count the test would also pass if the loop had never met the file.
  EXPECT_EQ(found, 1);
}

TEST_F(PosixFilesTest, ReadFileReturnsWholeFileOrCode) {
  // The zero byte in the middle shows that the length comes from the file and not from a
  // terminator.
  std::string big(200000, 'q');
  big[123456] = '\0';
  dir.write("BIG.DAT", big);
  std::string bytes;
  ASSERT_EQ(files.readFile(dir.file("BIG.DAT"), bytes), 0);
  EXPECT_EQ(bytes, big);
  EXPECT_EQ(files.readFile(dir.file("NONE.DAT"), bytes), 53);
  EXPECT_EQ(files.readFile(dir.file("NODIR/NONE.DAT"), bytes), 76);
}

// ---------------------------------------------------------------- replaceFile

TEST_F(PosixFilesTest, ReplaceCreatesNewFileWithUsualPermissions) {
  // The expected mode depends on the process umask, so it is fixed for the call: 0666 without 022
  // is 0644. The old mask is put back before the first ASSERT, which could otherwise return and
  // leave the changed mask to later tests.
  mode_t old = ::umask(022);
  int rc = files.replaceFile(dir.file("NEW.KTL"), "fresh");
  ::umask(old);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(dir.read("NEW.KTL"), "fresh");
  EXPECT_EQ(modeOf("NEW.KTL"), 0644u);
  EXPECT_EQ(listing(), std::set<std::string>{"NEW.KTL"});
}

TEST_F(PosixFilesTest, ReplaceKeepsPermissionsAndLeavesNoTemporary) {
  // Longer than the replacement, so a write without truncation would leave a visible tail. The
  // mode 0640 differs from the 0644 a new file gets under umask 022, which shows that the mode was
  // carried over.
  dir.write("OLD.KTL", "old old old");
  ::chmod(dir.file("OLD.KTL").c_str(), 0640);
  ASSERT_EQ(files.replaceFile(dir.file("OLD.KTL"), "new"), 0);
  EXPECT_EQ(dir.read("OLD.KTL"), "new");
  EXPECT_EQ(modeOf("OLD.KTL"), 0640u);
  EXPECT_EQ(listing(), std::set<std::string>{"OLD.KTL"});
}

// Whoever can put a link into a shared directory would otherwise choose which file a
// save replaces.
TEST_F(PosixFilesTest, ReplaceNeverGoesThroughOrOverALink) {
  ::mkdir(dir.file("REAL").c_str(), 0755);
  dir.write("REAL/DATA.KTL", "old");
  ASSERT_EQ(::symlink("REAL/DATA.KTL", dir.file("LINK.KTL").c_str()), 0);
  ASSERT_EQ(::symlink("REAL/NONE.KTL", dir.file("DANGLE.KTL").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir.file("PIPE.KTL").c_str(), 0644), 0);
  // All three names must be refused before anything is opened for writing in the ordinary way: a
  // blocking open of a FIFO for writing waits until a reader appears. LINK.KTL is not a regular
  // file here although its target is one, so the check looks at the name itself.
  for (const char* name : {"LINK.KTL", "DANGLE.KTL", "PIPE.KTL"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(files.replaceFile(dir.file(name), "new"), 75);
    EXPECT_FALSE(files.isRegularFile(dir.file(name)));
  }
  struct stat st {};
  // lstat is needed because stat would follow the link and describe DATA.KTL.
  ASSERT_EQ(::lstat(dir.file("LINK.KTL").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(dir.read("REAL/DATA.KTL"), "old");
  EXPECT_FALSE(dir.exists("REAL/NONE.KTL"));
  EXPECT_EQ(listing(), (std::set<std::string>{"DANGLE.KTL", "LINK.KTL", "PIPE.KTL", "REAL"}));
  EXPECT_TRUE(files.isRegularFile(dir.file("REAL/DATA.KTL")));
}

// Writing in place, or creating, through a link would write where the link points.
TEST_F(PosixFilesTest, InPlaceOpensNeverFollowALink) {
  dir.write("DATA.KTL", "old");
  ASSERT_EQ(::symlink("DATA.KTL", dir.file("LINK.KTL").c_str()), 0);
  ASSERT_EQ(::symlink("NEW.KTL", dir.file("DANGLE.KTL").c_str()), 0);
  FileHandle h = 0;
  EXPECT_EQ(files.open(dir.file("LINK.KTL"), OpenMode::ReadWrite, h), 75);
  EXPECT_EQ(files.open(dir.file("LINK.KTL"), OpenMode::Create, h), 75);
  // A plain creating open would follow the dangling link and make NEW.KTL, hence the check that
  // this name is still absent.
  EXPECT_EQ(files.open(dir.file("DANGLE.KTL"), OpenMode::Create, h), 75);
  EXPECT_FALSE(dir.exists("NEW.KTL"));
  EXPECT_EQ(dir.read("DATA.KTL"), "old");
  ASSERT_EQ(files.open(dir.file("LINK.KTL"), OpenMode::Read, h), 0) << "reading follows it";
  char buffer[3];
  std::size_t got = 0;
  EXPECT_EQ(files.readAt(h, 0, buffer, 3, got), 0);
  EXPECT_EQ(std::string(buffer, got), "old");
  files.close(h);
}

TEST_F(PosixFilesTest, FailedReplaceLeavesTargetAndNoTemporary) {
  ::mkdir(dir.file("ADIR.KTL").c_str(), 0755);
  EXPECT_EQ(files.replaceFile(dir.file("ADIR.KTL"), "x"), 75);
  EXPECT_TRUE(files.isDirectory(dir.file("ADIR.KTL")));

  EXPECT_EQ(files.replaceFile(dir.file("NODIR/A.KTL"), "x"), 76);
  expectLastError(76, 3, "missing directory");
  // The exact listing shows that neither refusal left a temporary behind.
  EXPECT_EQ(listing(), std::set<std::string>{"ADIR.KTL"});
}

TEST_F(PosixFilesTest, ReplaceOverFileSizeLimitIsDiskFullAndKeepsOldFile) {
  std::string old(3000, 'o');
  // A repeating alphabet instead of one letter makes shifted or partly overwritten contents differ
  // from the original.
  for (std::size_t i = 0; i < old.size(); ++i) old[i] = static_cast<char>('a' + i % 26);
  dir.write("LIM.KTL", old);
  int result = testing::inChild([&] {
    // The service itself keeps the limit's signal from ending the program.
    std::signal(SIGXFSZ, SIG_DFL);
    // Built after the signal is reset, so the reset cannot undo what the service arranges for it.
    PosixFiles child;
    // The old file of 3000 bytes fits under the limit and the new one of 10000 does not, so the
    // write fails part of the way through. The hard limit is lowered too, which an ordinary
    // process cannot reverse; that is why this happens in a child.
    rlimit limit{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 200;
    int rc = child.replaceFile(dir.file("LIM.KTL"), std::string(10000, 'n'));
    // The values 200 and 201 tell a failed setup from a wrong run-time code; neither can be
    // mistaken for the expected DOS number 29.
    if (rc != 61) return 201;
    return child.lastError().dosCode;
  });
  EXPECT_EQ(result, 29);
  EXPECT_EQ(dir.read("LIM.KTL"), old);
  EXPECT_EQ(listing(), std::set<std::string>{"LIM.KTL"});
}

TEST_F(PosixFilesTest, ReplaceInReadOnlyDirectoryIsRefused) {
  ::mkdir(dir.file("RO").c_str(), 0777);
  dir.write("RO/A.KTL", "keep me");
  ::chmod(dir.file("RO/A.KTL").c_str(), 0666);
  ::chmod(dir.file("RO").c_str(), 0555);
  // Root passes permission checks, so the refusal can only be seen as an ordinary user. The file
  // itself has mode 0666: what stands in the way is the directory, where a replacement has to
  // create and rename a name.
  int result = testing::asOrdinaryUser(dir.path(), [&] {
    PosixFiles child;
    if (child.replaceFile(dir.file("RO/A.KTL"), "lost") != 70) return 200;
    return child.lastError().dosCode;
  });
  EXPECT_EQ(result, 5);
  EXPECT_EQ(dir.read("RO/A.KTL"), "keep me");
}

TEST_F(PosixFilesTest, ReplaceOfReadOnlyFileIsRefused) {
  dir.write("RO.KTL", "keep me");
  ::chmod(dir.file("RO.KTL").c_str(), 0444);
  // The opposite case: a rename asks for write permission on the directory and not on the file it
  // replaces, so the file's own mode has to be consulted for this save to be refused.
  int result = testing::asOrdinaryUser(dir.path(), [&] {
    PosixFiles child;
    if (child.replaceFile(dir.file("RO.KTL"), "lost") != 70) return 200;
    return child.lastError().dosCode;
  });
  EXPECT_EQ(result, 5);
  EXPECT_EQ(dir.read("RO.KTL"), "keep me");
  EXPECT_EQ(listing(), std::set<std::string>{"RO.KTL"});
}

// ---------------------------------------------------------------- queries

TEST_F(PosixFilesTest, ExistsAndIsDirectory) {
  dir.write("F.DAT", "");
  ::mkdir(dir.file("D").c_str(), 0755);
  ::symlink("NOWHERE", dir.file("DANGLING").c_str());
  // exists judges the name itself and does not need a link to lead anywhere, so DANGLING counts as
  // taken. A trailing slash is accepted for a directory.
  const struct {
    std::string path;
    bool exists;
    bool directory;
  } cases[] = {
      {dir.file("F.DAT"), true, false},
      {dir.file("D"), true, true},
      {dir.file("D/"), true, true},
      {dir.file("NONE"), false, false},
      {dir.file("DANGLING"), true, false},  // the name is taken
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(files.exists(c.path), c.exists) << c.path;
    EXPECT_EQ(files.isDirectory(c.path), c.directory) << c.path;
  }
}

TEST_F(PosixFilesTest, WritableDirectoryIsCheckedByCreatingAFile) {
  dir.write("F.DAT", "");
  EXPECT_TRUE(files.isWritableDirectory(dir.path()));
  // TempDir's path ends in a slash; cutting it off checks that both spellings are accepted.
  EXPECT_TRUE(files.isWritableDirectory(dir.path().substr(0, dir.path().size() - 1)));
  EXPECT_FALSE(files.isWritableDirectory(dir.file("F.DAT")));
  EXPECT_FALSE(files.isWritableDirectory(dir.file("NONE")));
  EXPECT_EQ(listing(), std::set<std::string>{"F.DAT"});  // the probe is gone

  ::mkdir(dir.file("RO").c_str(), 0555);
  int result = testing::asOrdinaryUser(dir.path(), [&] {
    PosixFiles child;
    return child.isWritableDirectory(dir.file("RO")) ? 1 : 0;
  });
  EXPECT_EQ(result, 0);
}

TEST_F(PosixFilesTest, MakeDirectoriesCreatesEveryLevel) {
  ASSERT_EQ(files.makeDirectories(dir.file("A/B/C/")), 0);
  EXPECT_TRUE(files.isDirectory(dir.file("A/B/C")));
  // The levels created on the way must give group and others no access at all, whatever the last
  // level gets.
  EXPECT_EQ(modeOf("A/B") & 0077, 0u);
  EXPECT_EQ(files.makeDirectories(dir.file("A/B")), 0);  // already there

  dir.write("A/F", "");
  // A regular file in the way is an error both in the middle of the path and, below, as its last
  // part; only an existing directory counts as already made.
  EXPECT_EQ(files.makeDirectories(dir.file("A/F/G")), 75);
  EXPECT_EQ(files.makeDirectories(dir.file("A/F")), 75);
}

TEST_F(PosixFilesTest, RemoveDeletesFilesOnly) {
  dir.write("GONE.KTL", "x");
  ::mkdir(dir.file("KEEP").c_str(), 0755);
  EXPECT_EQ(files.remove(dir.file("GONE.KTL")), 0);
  EXPECT_FALSE(dir.exists("GONE.KTL"));

  EXPECT_EQ(files.remove(dir.file("KEEP")), 75);
  EXPECT_TRUE(files.isDirectory(dir.file("KEEP")));
  EXPECT_EQ(files.remove(dir.file("GONE.KTL")), 53);
  expectLastError(53, 2, "missing file");
  EXPECT_EQ(files.remove(dir.file("NODIR/X")), 76);
  expectLastError(76, 3, "missing directory");
}

TEST_F(PosixFilesTest, RenameNeverReplacesAFile) {
  dir.write("A.KTL", "a");
  dir.write("B.KTL", "b");
  // The system's rename replaces an existing target silently, so the refusal has to come from the
  // service. It reports the same pair as EEXIST, 58 and 80, and both files must be unchanged.
  EXPECT_EQ(files.rename(dir.file("A.KTL"), dir.file("B.KTL")), 58);
  expectLastError(58, 80, "existing target");
  EXPECT_EQ(dir.read("A.KTL"), "a");
  EXPECT_EQ(dir.read("B.KTL"), "b");

  ASSERT_EQ(files.rename(dir.file("A.KTL"), dir.file("C.KTL")), 0);
  EXPECT_FALSE(dir.exists("A.KTL"));
  EXPECT_EQ(dir.read("C.KTL"), "a");
  EXPECT_EQ(files.rename(dir.file("A.KTL"), dir.file("D.KTL")), 53);
  // The source exists here, so 76 speaks of the target's directory; in the call before it was the
  // source that was missing, which gives 53.
  EXPECT_EQ(files.rename(dir.file("C.KTL"), dir.file("NODIR/D.KTL")), 76);
  EXPECT_EQ(dir.read("C.KTL"), "a");
}

TEST_F(PosixFilesTest, ProgramPathCurrentDirectoryAndEnvironment) {
  std::string program = files.programPath();
  char exe[4096];
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe);
  ASSERT_GT(n, 0);
  // readlink writes no terminator, so the string is built from the returned length.
  EXPECT_EQ(program, std::string(exe, static_cast<std::size_t>(n)));

  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  std::string expected = cwd;
  // The service returns the directory with a slash at the end, ready for a file name to be
  // appended. The root directory already ends in one and must not get a second.
  if (expected.back() != '/') expected += '/';
  EXPECT_EQ(files.currentDirectory(), expected);

  testing::ScopedEnv set("TORVIK_TEST_VALUE", "v a l");
  testing::ScopedEnv unset("TORVIK_TEST_UNSET", std::nullopt);
  EXPECT_EQ(files.environment("TORVIK_TEST_VALUE"), "v a l");
  EXPECT_EQ(files.environment("TORVIK_TEST_UNSET"), "");
}

// ---------------------------------------------------------------- readDirectory

class ReadDirectoryTest : public PosixFilesTest {
 protected:
  // Besides ordinary files this plants names that a loose "*.KTL" would accept but 8.3 rules out:
  // a base of nine letters, a leading dot, a blank, a plus sign and a letter outside ASCII. The
  // relative link targets resolve inside the directory, so LINK.KTL leads to a file, DLINK.KTL to
  // a directory and BROKEN.KTL nowhere.
  void SetUp() override {
    dir.write("A.KTL", std::string(1152, 'a'));
    dir.write("b.ktl", "bb");
    dir.write("RO.KTL", "r");
    ::chmod(dir.file("RO.KTL").c_str(), 0444);
    dir.write("NOEXT", "n");
    dir.write("C.TXT", "c");
    dir.write("LONGNAME9.KTL", "");
    dir.write("C.KTLX", "");
    dir.write(".HID.KTL", "");
    dir.write("D D.KTL", "");
    dir.write("E+.KTL", "");
    dir.write("\xC3\x89.KTL", "");
    ::mkdir(dir.file("DIR.KTL").c_str(), 0755);
    ::symlink("A.KTL", dir.file("LINK.KTL").c_str());
    ::symlink("DIR.KTL", dir.file("DLINK.KTL").c_str());
    ::symlink("NOWHERE", dir.file("BROKEN.KTL").c_str());
    ::mkfifo(dir.file("FIFO.KTL").c_str(), 0644);
  }

  std::set<std::string> names(const std::string& pattern, int mask) {
    std::vector<DirectoryEntry> entries;
    int n = files.readDirectory(pattern, mask, entries, 201);
    // Also catches a failed search: it returns -1, which can never equal the number of entries.
    EXPECT_EQ(n, static_cast<int>(entries.size())) << pattern;
    std::set<std::string> result;
    for (const auto& e : entries) result.insert(e.name);
    return result;
  }

  // The pointer refers into the caller's vector and is valid until that vector changes. It is null
  // when the name is absent, so the callers assert on it first.
  const DirectoryEntry* find(const std::vector<DirectoryEntry>& entries,
                             const std::string& name) {
    for (const auto& e : entries) {
      if (e.name == name) return &e;
    }
    return nullptr;
  }
};

TEST_F(ReadDirectoryTest, ListsOnlyMatchingEightDotThreeFiles) {
  using Set = std::set<std::string>;
  EXPECT_EQ(names(dir.path() + "*.KTL", 32), (Set{"A.KTL", "b.ktl", "RO.KTL", "LINK.KTL"}));
  EXPECT_EQ(names(dir.path() + "*.ktl", 32), (Set{"A.KTL", "b.ktl", "RO.KTL", "LINK.KTL"}));
  EXPECT_EQ(names(dir.path() + "*.*", 32),
            (Set{"A.KTL", "b.ktl", "RO.KTL", "LINK.KTL", "NOEXT", "C.TXT"}));
  EXPECT_EQ(names(dir.path() + "?.*", 32), (Set{"A.KTL", "b.ktl", "C.TXT"}));
  // Adding 16 to the mask brings in directories, including one reached through a link, on top of
  // the files. The FIFO and the broken link stay out under either mask.
  EXPECT_EQ(names(dir.path() + "*.KTL", 32 | 16),
            (Set{"A.KTL", "b.ktl", "RO.KTL", "LINK.KTL", "DIR.KTL", "DLINK.KTL"}));
  // Finding nothing is a count of 0, not a failure.
  EXPECT_EQ(names(dir.path() + "*.XYZ", 32), Set{});
}

TEST_F(ReadDirectoryTest, EntriesCarryAttributeSizeAndDosTime) {
  std::tm when{};
  when.tm_year = 2021 - 1900;
  when.tm_mon = 2;
  when.tm_mday = 4;
  when.tm_hour = 5;
  when.tm_min = 6;
  when.tm_sec = 9;
  when.tm_isdst = -1;
  // mktime reads the fields as local time, so the expected DOS stamp is local time as well.
  timespec times[2] = {{std::mktime(&when), 0}, {std::mktime(&when), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, dir.file("A.KTL").c_str(), times, 0), 0);
  timespec epoch[2] = {{0, 0}, {0, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, dir.file("b.ktl").c_str(), epoch, 0), 0);
  int big = ::open(dir.file("BIG.KTL").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(big, 0);
  // The size is 0x140000000; cut to 32 bits it would read as 0x40000000, a believable 1 GiB. The
  // entry must hold the largest 32-bit value instead.
  ASSERT_EQ(::ftruncate(big, 5LL << 30), 0);  // sparse, past 32 bits
  ::close(big);

  std::vector<DirectoryEntry> entries;
  ASSERT_EQ(files.readDirectory(dir.path() + "*.KTL", 32, entries, 201), 5);
  const DirectoryEntry* a = find(entries, "A.KTL");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->attribute, 0x20);
  EXPECT_EQ(a->size, 1152u);
  // Years count from 1980, so 2021 is 41, and the month counts from 1, so tm_mon 2 becomes 3. In
  // the time below, seconds are stored in steps of two: 9 / 2 gives 4.
  EXPECT_EQ(a->date, (41 << 9) | (3 << 5) | 4);
  EXPECT_EQ(a->time, (5 << 11) | (6 << 5) | 4);

  const DirectoryEntry* ro = find(entries, "RO.KTL");
  ASSERT_NE(ro, nullptr);
  // The read-only file has bit 0x01 set in addition to the 0x20 of an ordinary one.
  EXPECT_EQ(ro->attribute, 0x21);

  const DirectoryEntry* b = find(entries, "b.ktl");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->date, (0 << 9) | (1 << 5) | 1);  // before 1980: the earliest DOS date
  EXPECT_EQ(b->time, 0);

  const DirectoryEntry* huge = find(entries, "BIG.KTL");
  ASSERT_NE(huge, nullptr);
  EXPECT_EQ(huge->size, 0xFFFFFFFFu);

  const DirectoryEntry* link = find(entries, "LINK.KTL");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->size, 1152u);  // the file it points to
}

TEST_F(ReadDirectoryTest, EmptyDirectoryPartMeansCurrentDirectory) {
  char old[4096];
  ASSERT_NE(::getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  std::set<std::string> found = names("*.TXT", 32);
  // The working directory belongs to the whole process, so it is restored before the result is
  // judged; a failed comparison then cannot affect later tests.
  ASSERT_EQ(::chdir(old), 0);
  EXPECT_EQ(found, std::set<std::string>{"C.TXT"});
}

TEST_F(ReadDirectoryTest, SearchFailuresReturnMinusOneWithTheReason) {
  const struct {
    std::string pattern;
    int dosCode;
  } cases[] = {
      {dir.path() + "NODIR/*.KTL", 3},
      {"/no/such/place/*.*", 3},
      {dir.path() + "A.KTL/*.*", 3},
      {"", 3},
  };
  for (const auto& c : cases) {
    // Starts with three entries to show that a failed search empties the vector and leaves no old
    // results to be taken for matches.
    std::vector<DirectoryEntry> entries(3);
    EXPECT_EQ(files.readDirectory(c.pattern, 32, entries, 201), -1) << c.pattern;
    EXPECT_EQ(files.lastError().dosCode, c.dosCode) << c.pattern;
    EXPECT_NE(files.lastError().runtimeCode, 0) << c.pattern;
    EXPECT_TRUE(entries.empty()) << c.pattern;
  }
}

TEST_F(ReadDirectoryTest, UnreadableDirectoryIsAccessDenied) {
  ::mkdir(dir.file("LOCKED").c_str(), 0700);
  // Written before the mode is taken away, so a match does exist and the failure can only be about
  // reading the directory.
  dir.write("LOCKED/X.KTL", "");
  ::chmod(dir.file("LOCKED").c_str(), 0);
  int result = testing::asOrdinaryUser(dir.path(), [&] {
    PosixFiles child;
    std::vector<DirectoryEntry> entries;
    if (child.readDirectory(dir.file("LOCKED/*.KTL"), 32, entries, 201) != -1) return 200;
    return child.lastError().dosCode;
  });
  EXPECT_EQ(result, 5);
}

TEST_F(ReadDirectoryTest, MoreMatchesThanSlotsIsAFailureWithoutText) {
  std::vector<DirectoryEntry> entries;
  ASSERT_EQ(files.readDirectory(dir.path() + "*.KTL", 32, entries, 4), 4);  // exactly full
  // Plants an error first, so the zeros below prove that the overflow clears the record. A caller
  // can thus tell too many matches, -1 with code 0, from a failed search, -1 with a reason.
  files.setLastError(LastError{53, 2, ENOENT});
  EXPECT_EQ(files.readDirectory(dir.path() + "*.KTL", 32, entries, 3), -1);
  EXPECT_EQ(files.lastError().runtimeCode, 0);
  EXPECT_EQ(files.lastError().dosCode, 0);
  EXPECT_TRUE(entries.empty());
}

}  // namespace
}  // namespace torvik::platform
