// torvik export in a session without a terminal: the bytes of File > Convert, an existing
// NAME.TXT kept or replaced, the data path, and the messages for names that are no SL.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/shared_state.h"
#include "export/convert.h"
#include "tests/e2e/command_line_run.h"

namespace torvik::testing {
namespace {

// A title with a comma, a NOTE line, an unnumbered item, commas in the nomenclature and
// the remark, a NUL inside a field and code page 437 bytes.
std::string alpha() {
  std::string bytes = kitBytes({"Tool Kit, Mechanic's", "SC 5180-90-CL-N26", "9801", "T0331",
                               "ID7", "4910001234567"},
                              {{"1", "5120001234567", "Wrench, Open End", "EA", "2", "W-1", "a,b"},
                               kitNote("Keep Dry"),
                               {"", "5120001234568", "Rag, Wiping", "BX", "1", "", ""},
                               {"2A", "5120001234569", "Shim \xAB In", "EA", "NR", "S-\x82", ""},
                               {"3", "5120001234570", "File", "EA", "1", "", ""}});
  bytes[8 * 128 + 17 + 2] = '\0';  // "Fi\0e"
  return bytes;
}

std::string bravo() {
  return kitBytes({"First Aid", "", "", "", "", ""},
                 {{"1", "6510001234567", "Bandage, Gauze", "BX", "4", "", ""}});
}

class ExportCommand : public CommandLineTest {
 protected:
  // What File > Convert writes for the file, from a copy in a directory of its own.
  std::string convertOf(const std::string& name, const std::string& bytes) {
    const std::string own = dir.file("convert/");
    std::filesystem::create_directories(own);
    writeBytes(own + name, bytes);
    std::filesystem::remove(own + exporting::convertOutputName(name));
    console::shared.dataPath = own;
    exporting::convertFile(name, 1);
    return readBytes(own + exporting::convertOutputName(name));
  }
};

TEST_F(ExportCommand, WritesTheBytesOfFileConvertBesideEachFile) {
  writeBytes(data + "ALPHA.KTL", alpha());
  writeBytes(data + "bravo.ktl", bravo());
  const TorvikRun run = torvik({"export", "--data", data, "ALPHA", "bravo.KTL"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  const std::string expected = convertOf("ALPHA.KTL", alpha());
  EXPECT_EQ(readBytes(data + "ALPHA.TXT"), expected);
  EXPECT_NE(expected.find("\r\n2A,5120001234569,Shim \xAB In,EA,NR,S-\x82,,4,"), std::string::npos)
      << expected;
  // As File > Convert names it: the name up to its ".", then TXT.
  EXPECT_EQ(readBytes(data + "bravo.TXT"), convertOf("bravo.ktl", bravo()));
  // The SL files are only read.
  EXPECT_EQ(readBytes(data + "ALPHA.KTL"), alpha());
}

TEST_F(ExportCommand, KeepsAnExistingTextFileUnlessForced) {
  writeBytes(data + "ALPHA.KTL", alpha());
  writeBytes(data + "BRAVO.KTL", bravo());
  writeBytes(data + "ALPHA.TXT", "old\r\n");

  const TorvikRun kept = torvik({"export", "--data", data, "ALPHA", "BRAVO"});
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(kept.err, "torvik: " + data + "ALPHA.TXT: exists and is kept (--force replaces it)\n");
  EXPECT_EQ(readBytes(data + "ALPHA.TXT"), "old\r\n");
  EXPECT_EQ(readBytes(data + "BRAVO.TXT"), convertOf("BRAVO.KTL", bravo()));

  const TorvikRun forced = torvik({"export", "--force", "--data", data, "ALPHA", "BRAVO"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(forced.err, "");
  EXPECT_EQ(readBytes(data + "ALPHA.TXT"), convertOf("ALPHA.KTL", alpha()));
}

TEST_F(ExportCommand, ANameThatIsNoSlIsReportedAndTheOthersAreStillExported) {
  writeBytes(data + "ALPHA.KTL", alpha());
  writeBytes(data + "SHORT.KTL", std::string(300, '\0'));
  writeBytes(data + "NOTES.TXT", "text\r\n");
  const TorvikRun run =
      torvik({"export", "--data", data, "MISSING", "SHORT", "NOTES.TXT", "ALPHA"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "torvik: " + data + "MISSING.KTL: no such SL file\n"
            "torvik: NOTES.TXT: not an SL file name (NAME.KTL)\n"
            "torvik: " + data + "SHORT.KTL: SHORT.KTL Is Not An SL File.\n");
  EXPECT_EQ(readBytes(data + "ALPHA.TXT"), convertOf("ALPHA.KTL", alpha()));
  EXPECT_FALSE(std::filesystem::exists(data + "SHORT.TXT"));
  EXPECT_EQ(readBytes(data + "NOTES.TXT"), "text\r\n");
}

TEST_F(ExportCommand, WildcardsAndDirectoriesChooseTheFiles) {
  std::filesystem::create_directories(work + "kits");
  writeBytes(work + "kits/ALPHA.KTL", alpha());
  writeBytes(work + "kits/BRAVO.KTL", bravo());
  const TorvikRun run = torvik({"export", "kits/*"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readBytes(work + "kits/ALPHA.TXT"), convertOf("ALPHA.KTL", alpha()));
  EXPECT_EQ(readBytes(work + "kits/BRAVO.TXT"), convertOf("BRAVO.KTL", bravo()));
}

TEST_F(ExportCommand, WithoutDataTheDataPathIsTorvikCfgsAndTheFileIsNotWritten) {
  writeBytes(data + "ALPHA.KTL", alpha());
  const std::string cfg = "1\r\n\"" + data + "\"\r\n";
  writeBytes(dir.file("prog/TORVIK.cfg"), cfg);
  const TorvikRun run = torvik({"export", "ALPHA"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(data + "ALPHA.TXT"));
  EXPECT_EQ(readBytes(dir.file("prog/TORVIK.cfg")), cfg);

  // No TORVIK.cfg: the current directory, and none is made.
  std::filesystem::remove(dir.file("prog/TORVIK.cfg"));
  writeBytes(work + "BRAVO.KTL", bravo());
  const TorvikRun here = torvik({"export", "BRAVO"});
  EXPECT_EQ(here.status, 0) << here.err;
  EXPECT_TRUE(std::filesystem::exists(work + "BRAVO.TXT"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("prog/TORVIK.cfg")));
}

// Another program has the file open: its message on standard error at once, never a box
// waiting for a key. The search reads the file all the same, as Search > Match does.
TEST_F(ExportCommand, AFileAnotherProgramHasOpenIsReportedAndNotWaitedFor) {
  writeBytes(data + "ALPHA.KTL", alpha());
  platform::LockHandle lock = 0;
  platform::LockHolder holder;
  ASSERT_EQ(files.lock(data + "ALPHA.KTL", lock, holder), platform::LockResult::Taken);

  const TorvikRun run = torvik({"export", "--data", data, "ALPHA"});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.err.rfind("torvik: " + data + "ALPHA.KTL: ALPHA.KTL Is Being Edited By ", 0) ==
              0)
      << run.err;
  EXPECT_FALSE(std::filesystem::exists(data + "ALPHA.TXT"));

  const TorvikRun search = torvik({"search", "--data", data, "wrench", "ALPHA"});
  EXPECT_EQ(search.status, 0) << search.err;
  EXPECT_EQ(search.out, "ALPHA.KTL:1:5120001234567:Wrench, Open End\n");
  files.unlock(lock);
}

TEST_F(ExportCommand, ADataPathThatIsNoDirectoryIsTrouble) {
  const TorvikRun run = torvik({"export", "--data", dir.file("nowhere"), "ALPHA"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "torvik: " + dir.file("nowhere") + ": no such directory\n");
}

}  // namespace
}  // namespace torvik::testing
