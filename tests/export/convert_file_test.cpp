// File > Convert on the headless console: NAME.TXT beside NAME.KTL, the overwrite
// question with and without "Yes To All", the batch flag, refused files and failed writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/run_time_error.h"
#include "console/shared_state.h"
#include "export/convert.h"
#include "platform/headless/headless_console.h"
#include "platform/services.h"
#include "tests/export/export_fixture.h"
#include "tests/support/test_env.h"
#include "tests/support/typing_console.h"

namespace torvik::exporting {
namespace {

namespace keys = platform::keys;
using namespace fixture;

// Keys as a person types them; the screen is noted at every wait: the questions the
// program asked.
class AskingConsole : public testing::TypingConsole {
 public:
  // The screen is saved before the base class handles the wait, so each entry shows what stood
  // there while the program waited. A question that is put twice gives two entries.
  void waitForInput() override {
    screens.push_back(toString());
    TypingConsole::waitForInput();
  }
  std::vector<std::string> screens;
};

// Differs from every expected export, so reading it back proves that the file was not rewritten.
const std::string kOld = "old export\r\n";
const char kYesAllNo[] = "<Y> = Yes   <A> = Yes To All   <N> = No";
const char kYesNo[] = "<Y> = Yes   <N> = No";

class ConvertFiles : public testing::WithConsole<AskingConsole> {
 protected:
  void SetUp() override {
    WithConsole::SetUp();
    // The flag outlives a single fixture. Left up by an earlier test, it would suppress the
    // questions that the next one counts.
    overwriteAll = false;
  }

  // An SL whose one item is named after the file.
  void writeSl(const std::string& name) {
    dir.write(name + ".KTL",
              bytesOf(sl(kHeader, {item({"1", "5120001234567", name, "EA", "1"})})));
  }
  // The expected export of a file made by writeSl with the same name: part number and remark are
  // empty and REC# is 1. "KIT" gives the heading, then "1,5120001234567,KIT,EA,1,,,1" and the
  // header part. The name must hold no comma, since the export would turn it into a semicolon.
  static std::string exportOf(const std::string& name) {
    return kHeading + "1,5120001234567," + name + ",EA,1,,,1" + kHeaderPart;
  }

  // One batch as the dispatcher runs it.
  void batch(const std::vector<std::string>& names, int tagged,
             const std::vector<platform::InputEvent>& answers = {}) {
    // All answers are queued before the first file, so they are used up in the order in which the
    // waits occur, whichever file causes them.
    tty.push(answers);
    for (const std::string& name : names) {
      console::shared.currentFileName = name;
      convertFile(name, tagged);
    }
    // Skipped when convertFile throws. The failed-write test depends on that: there the flag has
    // to be down without this call.
    endConvertBatch();
  }

  // The question line of each question asked, "" for other waits.
  std::vector<std::string> questions() const {
    // Keeps one entry per wait, in order, so that a wait for anything else still shows up as "" in
    // a comparison. A question becomes "File <path> | <legend>", the form that asked() builds.
    std::vector<std::string> out;
    for (const std::string& screen : tty.screens) {
      const auto at = screen.find(" Exists. Overwrite?");
      if (at == std::string::npos) {
        out.push_back("");
        continue;
      }
      // Searching backwards from the marker finds the "File " nearest to it, not an earlier one
      // elsewhere on the screen.
      const auto begin = screen.rfind("File ", at);
      const auto legend = screen.find("<Y> = Yes", at);
      // The first "No" after the start of either legend is its last word, because "<N>" does not
      // match; the 2 takes in the word itself.
      const auto legendEnd = screen.find("No", legend) + 2;
      out.push_back(screen.substr(begin, at - begin) + " | " +
                    screen.substr(legend, legendEnd - legend));
    }
    return out;
  }
  std::string asked(const std::string& txtName, const char* legend) const {
    // The name is appended directly, so the directory path has to end with its separator.
    return "File " + dir.path() + txtName + " | " + legend;
  }

};

TEST_F(ConvertFiles, WritesNameTxtInTheDataPathAndLeavesTheSlAsItWas) {
  writeSl("KIT");
  const std::string sl = dir.read("KIT.KTL");
  batch({"KIT.KTL"}, 0);
  EXPECT_EQ(dir.read("KIT.TXT"), exportOf("KIT"));
  EXPECT_EQ(dir.read("KIT.KTL"), sl);
  EXPECT_TRUE(tty.screens.empty());  // nothing was asked
  EXPECT_NE(tty.row(9).find("Converting File> KIT.TXT"), std::string::npos);
  EXPECT_NE(tty.row(11).find("Please Wait."), std::string::npos);
  EXPECT_FALSE(console::pendingChanges);
}

TEST_F(ConvertFiles, TheOverwriteQuestionForOneFile) {
  struct Case {
    const char* name;
    int tagged;
    platform::InputEvent answer;
    bool overwritten;
    const char* legend;
  };
  // The second column is the tagged count handed to convertFile, not the number of files
  // converted. Every case converts one file, and the count alone decides the legend: 0 and 1 leave
  // out "Yes To All", 2 offers it.
  const Case cases[] = {
      {"Y, picked with Enter", 0, keys::ch('Y'), true, kYesNo},
      {"y, one file tagged", 1, keys::ch('y'), true, kYesNo},
      {"A is accepted without its legend", 1, keys::ch('A'), true, kYesNo},
      {"a", 0, keys::ch('a'), true, kYesNo},
      {"N keeps the old file", 0, keys::ch('N'), false, kYesNo},
      {"n", 1, keys::ch('n'), false, kYesNo},
      {"Esc", 0, keys::Esc, false, kYesNo},
      {"two tagged offer Yes To All", 2, keys::ch('N'), false, kYesAllNo},
  };
  writeSl("KIT");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An earlier case may have overwritten the file, so each one starts again from the old text.
    dir.write("KIT.TXT", kOld);
    tty.screens.clear();
    // The "x" is no valid answer. The question must stay and be put again for the real key, which
    // is why two identical questions are expected below.
    batch({"KIT.KTL"}, c.tagged, {keys::ch('x'), c.answer});
    EXPECT_EQ(dir.read("KIT.TXT"), c.overwritten ? exportOf("KIT") : kOld);
    EXPECT_EQ(questions(), (std::vector<std::string>{asked("KIT.TXT", c.legend),
                                                     asked("KIT.TXT", c.legend)}));
    // Both keys must have been consumed; a leftover would answer the next case's question.
    EXPECT_TRUE(tty.script.empty());
    EXPECT_FALSE(overwriteAll);
  }
}

TEST_F(ConvertFiles, YesToAllConvertsTheRestOfTheBatchAndTheNextBatchAsksAgain) {
  for (const char* name : {"A", "B", "C"}) {
    writeSl(name);
    dir.write(std::string(name) + ".TXT", kOld);
  }
  // There is one key for three files: B and C have to be overwritten without a further wait.
  batch({"A.KTL", "B.KTL", "C.KTL"}, 3, {keys::ch('A')});
  EXPECT_EQ(questions(), std::vector<std::string>{asked("A.TXT", kYesAllNo)});
  for (const char* name : {"A", "B", "C"})
    EXPECT_EQ(dir.read(std::string(name) + ".TXT"), exportOf(name)) << name;
  EXPECT_FALSE(overwriteAll);

  tty.screens.clear();
  // Each file now needs its own key. Three questions show that the earlier "A" did not carry over
  // into this batch.
  batch({"A.KTL", "B.KTL", "C.KTL"}, 3, {keys::ch('n'), keys::ch('y'), keys::Esc});
  EXPECT_EQ(questions(), (std::vector<std::string>{asked("A.TXT", kYesAllNo),
                                                   asked("B.TXT", kYesAllNo),
                                                   asked("C.TXT", kYesAllNo)}));
}

TEST_F(ConvertFiles, OnlyExistingOutputsAreAskedAbout) {
  writeSl("A");
  writeSl("B");
  dir.write("B.TXT", kOld);
  // A.TXT does not exist and is written unasked, so the single "N" goes to B.TXT.
  batch({"A.KTL", "B.KTL"}, 2, {keys::ch('N')});
  EXPECT_EQ(questions(), std::vector<std::string>{asked("B.TXT", kYesAllNo)});
  EXPECT_EQ(dir.read("A.TXT"), exportOf("A"));
  EXPECT_EQ(dir.read("B.TXT"), kOld);
}

TEST_F(ConvertFiles, AFileThatIsNoSlFileIsPassedOver) {
  dir.write("BAD.KTL", std::string(200, '\0'));
  writeSl("GOOD");
  // Enter dismisses the notice about BAD.KTL. GOOD.TXT does not exist yet, so that notice is the
  // only wait of the batch.
  batch({"BAD.KTL", "GOOD.KTL"}, 2, {keys::Enter});
  ASSERT_EQ(tty.screens.size(), 1u);
  EXPECT_NE(tty.screens[0].find("BAD.KTL Is Not An SL File."), std::string::npos);
  EXPECT_FALSE(dir.exists("BAD.TXT"));
  EXPECT_EQ(dir.read("GOOD.TXT"), exportOf("GOOD"));
}

TEST_F(ConvertFiles, TheOutputNameKeepsTheNameAndTakesTheExtensionTxt) {
  dir.write("kit.ktl", bytesOf(sl(kHeader, {})));
  batch({"kit.ktl"}, 0);
  EXPECT_EQ(dir.read("kit.TXT"), kHeading);
}

class ConvertFilesWithFaults : public testing::WithFileFaults<ConvertFiles> {};

int raised = 0;
// Returning from the handler means Retry: the failed write is attempted again. The other handler
// throws instead, which leaves the batch at once.
void retryHandler(int) { ++raised; }
void mainMenuHandler(int) {
  ++raised;
  throw console::RestartProgram{};
}

// The text goes to a temporary that replaces NAME.TXT only once complete: a disk that
// fills up on the way leaves the old file whole, and Retry writes it again.
TEST_F(ConvertFilesWithFaults, AFailedWriteLeavesTheOldFileAndRetryWritesAgain) {
  writeSl("KIT");
  dir.write("KIT.TXT", kOld);
  raised = 0;
  // The heading alone is longer than 20 bytes, so the export cannot be completed.
  faulty.failWritesAfter(20);
  console::SetRunTimeErrorHandler(mainMenuHandler);
  // The "a" raises the flag on the first file, then the handler's exception ends the batch before
  // the second entry and before endConvertBatch.
  EXPECT_THROW(batch({"KIT.KTL", "KIT.KTL"}, 2, {keys::ch('a')}), console::RestartProgram);
  EXPECT_EQ(raised, 1);
  EXPECT_FALSE(overwriteAll);  // the batch ended with the error: the next one asks again
  EXPECT_EQ(dir.read("KIT.TXT"), kOld);
  // The exact listing also proves that no temporary file stays behind.
  EXPECT_EQ(testing::namesIn(dir.path()), (std::vector<std::string>{"KIT.KTL", "KIT.TXT"}));

  raised = 0;
  faulty.clearFaults();
  // Only the next replacement fails, so the retry succeeds and the handler runs exactly once.
  faulty.failNext("replaceFile", 1, 61, 29);
  console::SetRunTimeErrorHandler(retryHandler);
  overwriteAll = false;
  batch({"KIT.KTL"}, 0, {keys::ch('y')});
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(dir.read("KIT.TXT"), exportOf("KIT"));
  // The handler would otherwise stay installed for whatever test runs next.
  console::SetRunTimeErrorHandler(nullptr);
}

}  // namespace
}  // namespace torvik::exporting
