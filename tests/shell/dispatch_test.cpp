/*
 * Drives DispatchMenuChoice with fake file operations and checks which of them run, on which files
 * and in what order. A test typically fills a Script with the tags and results to answer, chooses
 * a menu item and compares the log of calls. The fakes are plain functions reached through the
 * global fileOperations, so they find the current Script through a global pointer that the fixture
 * sets and clears. Open and delete learn their file from console::shared.currentFileName, while
 * convert gets it as an argument. The search and data path entries run the real code on the
 * scripted console.
 */
#include "shell/dispatch.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/prompt_box.h"
#include "console/shared_state.h"
#include "slfile/file_list.h"
#include "tests/shell/shell_fixture.h"

namespace torvik::shell {
namespace {

namespace keys = platform::keys;

// What the fake operations saw and what they answer.
struct Script {
  // When empty, the run uses the single name in picked instead.
  std::vector<int> tagged;  // list positions to tag
  // Padded with blanks to 12 characters, while the expected calls say "open ONE.KTL": the padding
  // has to be gone before the name is used.
  std::string picked = "ONE.KTL     ";
  // 0 accepts the selection and 1 cancels it.
  std::int16_t pickResult = 0;
  std::deque<std::int16_t> results;  // answered by open, delete and new in turn
  std::vector<std::string> calls;    // "open NAME", "delete NAME", "convert NAME 2", ...
  std::string pickedPattern, pickedPath;
  int pickedWith = 0;
};
// Points into the running fixture and is null outside SetUp and TearDown, so the fakes may be
// called only between the two.
Script* script = nullptr;

std::int16_t next() {
  // An exhausted list answers 1, which ends a run of opens. A run that goes on too long thus stops
  // with an extra call in the log instead of looping forever.
  if (script->results.empty()) return 1;
  std::int16_t r = script->results.front();
  script->results.pop_front();
  return r;
}

// Pattern and result carry values both ways, so what came in is recorded before the answers
// overwrite it. Old tags are cleared first, which keeps one case's selection out of the next; -1
// marks a tagged line.
void fakePick(const std::string& path, std::string& pattern, std::vector<int>& tags,
              std::int16_t& result) {
  script->pickedPath = path;
  script->pickedPattern = pattern;
  script->pickedWith = result;
  for (auto& t : tags) t = 0;
  for (int p : script->tagged) tags[p] = -1;
  pattern = script->picked;
  result = script->pickResult;
}
void fakeOpen(std::int16_t& result) {
  script->calls.push_back("open " + console::shared.currentFileName);
  result = next();
}
void fakeDelete(std::int16_t& result) {
  script->calls.push_back("delete " + console::shared.currentFileName);
  result = next();
}
void fakeNew(std::int16_t& result) {
  script->calls.push_back("new");
  result = next();
}
void fakeConvert(const std::string& name, int tagged) {
  script->calls.push_back("convert " + name + " " + std::to_string(tagged));
}
void fakeEndBatch() { script->calls.push_back("end batch"); }

class Dispatch : public testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    script = &s;
    // The order counts: open, new and delete have the same signature, so swapping two of them
    // would still compile and only the logged names would differ.
    fileOperations = {fakePick, fakeOpen, fakeNew, fakeDelete, fakeConvert, fakeEndBatch};
    FillSelectionTitles();
    // Entries and tag flags are parallel, one flag for each line, and the positions in tagged
    // index both; 7 is the highest used here.
    slfile::fileListEntries.assign(9, "");
    slfile::TagFlags.assign(9, 0);
    // File-list lines: name and extension, then the title columns.
    slfile::fileListEntries[2] = "ALPHA.KTL    12/01/24  Alpha kit";
    slfile::fileListEntries[5] = "B.KTL        12/01/24  Bravo";
    // This name fills all 12 columns of the name field, whereas B.KTL leaves blanks that must be
    // trimmed off.
    slfile::fileListEntries[7] = "CHARLIE1.KTL 12/01/24  Charlie";
    console::shared.dataPath = dataDir();
  }
  void TearDown() override {
    fileOperations = DefaultFileOperations();
    script = nullptr;
    ShellTest::TearDown();
  }
  MenuOutcome choose(int menu, int item) {
    // The result is global and would otherwise still hold the code that ended the run before.
    operationResult = 0;
    return DispatchMenuChoice(menu, item);
  }
  Script s;
};

TEST_F(Dispatch, SelectFilesShowsTheTitleAndAsksForMultipleSelection) {
  s.pickResult = 1;
  EXPECT_EQ(choose(1, 3), MenuOutcome::Continue);
  EXPECT_NE(con.row(3).find("DELETE WHICH FILE(S)"), std::string::npos);
  EXPECT_EQ(con.text(2, 26, 26), "\xDB");  // the box spans rows 2 to 4
  EXPECT_EQ(con.text(4, 26, 26), "\xDB");
  EXPECT_EQ(con.attr(5, 31), 0x08);         // with its shadow
  EXPECT_EQ(s.pickedPath, dataDir());
  EXPECT_EQ(s.pickedPattern, "*.KTL");
  // The picker's result argument brings in 500 to ask for multiple selection and takes the outcome
  // back out.
  EXPECT_EQ(s.pickedWith, 500);
  EXPECT_TRUE(s.calls.empty());  // cancelled: nothing deleted
  EXPECT_EQ(console::PromptLayout.topRow, console::DefaultPromptLayout.topRow);
}

struct RunCase {
  const char* name;
  int item;
  std::vector<int> tagged;
  std::deque<std::int16_t> results;
  std::vector<std::string> calls;
};

// Tagging 7, 2, 5 sets flags that are then read from the top, so the files come as 2, 5, 7. For
// opens, 0 moves on and wraps after the last file: the fourth call is ALPHA.KTL again, where 1
// ends the run. Deletes do not wrap, so two answers of 0 give exactly two calls, and a 2 stops at
// once.
TEST_F(Dispatch, RunsOverTheSelectionInListOrder) {
  const std::vector<RunCase> cases = {
      {"F2 through three tagged wraps to the first", 1, {7, 2, 5}, {0, 0, 0, 1},
       {"open ALPHA.KTL", "open B.KTL", "open CHARLIE1.KTL", "open ALPHA.KTL"}},
      {"Esc in the second list view ends the run", 1, {2, 5, 7}, {0, 1},
       {"open ALPHA.KTL", "open B.KTL"}},
      {"Esc at an empty SL ends the run at once", 1, {2, 5, 7}, {2}, {"open ALPHA.KTL"}},
      {"a single file opens again and again", 1, {}, {0, 0, 1},
       {"open ONE.KTL", "open ONE.KTL", "open ONE.KTL"}},
      {"delete asks for each tagged file", 3, {2, 5}, {0, 0},
       {"delete ALPHA.KTL", "delete B.KTL"}},
      {"Esc at the first delete stops", 3, {2, 5}, {2}, {"delete ALPHA.KTL"}},
      {"delete of a single file asks once", 3, {}, {0}, {"delete ONE.KTL"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s.calls.clear();
    s.tagged = c.tagged;
    s.results = c.results;
    EXPECT_EQ(choose(1, c.item), MenuOutcome::Continue);
    EXPECT_EQ(s.calls, c.calls);
  }
}

// A single file is reported as 0 tagged, not 1. Convert returns no result, so the run simply
// covers the selection once, and the batch is closed once after the last file.
TEST_F(Dispatch, ConvertRunsTellTheTaggedCountAndAlwaysEndTheBatch) {
  const struct {
    std::vector<int> tagged;
    std::vector<std::string> calls;
  } cases[] = {
      {{}, {"convert ONE.KTL 0", "end batch"}},
      {{5, 7}, {"convert B.KTL 2", "convert CHARLIE1.KTL 2", "end batch"}},
  };
  for (const auto& c : cases) {
    s.calls.clear();
    s.tagged = c.tagged;
    EXPECT_EQ(choose(1, 5), MenuOutcome::Continue);
    EXPECT_EQ(s.calls, c.calls);
    EXPECT_NE(con.row(3).find("CONVERT WHICH FILE(S)"), std::string::npos);
  }
}

// Search > Match hands the chosen files to the search in list order; a cancelled
// selection searches nothing.
TEST_F(Dispatch, SearchMatchSearchesTheChosenFilesInListOrder) {
  std::string item(128, '\0');
  // The item name starts at offset 17 of its 128-byte record; the 512 zero bytes written before it
  // take the place of the four records ahead of the first item.
  item.replace(17, 6, "Wrench");
  testing::writeBytes(dataDir() + "ALPHA.KTL", std::string(512, '\0') + item);
  testing::writeBytes(dataDir() + "B.KTL", std::string(512, '\0') + item);
  // Tagged in reverse, yet the first hit must come from ALPHA.KTL at position 2.
  s.tagged = {5, 2};
  con.push(keys::text("wrench")).push(keys::Enter).push(keys::Esc);
  EXPECT_EQ(choose(3, 1), MenuOutcome::Continue);
  EXPECT_NE(con.row(9).find("Search Has Found"), std::string::npos);
  EXPECT_NE(con.row(15).find("ALPHA.KTL"), std::string::npos);
  EXPECT_TRUE(con.script.empty());

  s.pickResult = 1;
  // This key is bait: a search field would consume it, so finding it still queued shows that the
  // search never started.
  con.push(keys::Esc);
  EXPECT_EQ(choose(3, 1), MenuOutcome::Continue);
  EXPECT_EQ(con.script.size(), 1u);  // no search field was shown
}

// After -2 no open may follow. After 0 the new file enters the same open loop as a chosen one,
// which the 1 then ends.
TEST_F(Dispatch, NewFileOpensTheListViewUnlessNoFileWasMade) {
  s.results = {-2};
  EXPECT_EQ(choose(1, 2), MenuOutcome::Continue);
  EXPECT_EQ(s.calls, std::vector<std::string>{"new"});
  s.calls.clear();
  s.results = {0, 1};
  // fakeNew sets no name, so the test supplies the one that the following open is expected to use.
  console::shared.currentFileName = "NEWONE.KTL";
  EXPECT_EQ(choose(1, 2), MenuOutcome::Continue);
  EXPECT_EQ(s.calls, (std::vector<std::string>{"new", "open NEWONE.KTL"}));
}

TEST_F(Dispatch, EntriesOfLaterOperationsDoNothingYet) {
  const struct {
    int menu, item;
    MenuOutcome outcome;
  } cases[] = {{0, 0, MenuOutcome::Continue}, {1, 0, MenuOutcome::Continue},
               {5, 0, MenuOutcome::Continue}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.menu) + "." + std::to_string(c.item));
    EXPECT_EQ(choose(c.menu, c.item), c.outcome);
    EXPECT_TRUE(s.calls.empty());
    // fakePick records the pattern it is given, so an empty one shows that no file selection was
    // shown either.
    EXPECT_TRUE(s.pickedPattern.empty());
  }
}

TEST_F(Dispatch, DefaultDataPathEntryRunsTheDialogue) {
  // Startup has not run, so the directory that receives TORVIK.cfg must be set by hand. Esc
  // changes no setting but still writes the file, and its presence shows that the dialogue ran.
  console::shared.programDirectory = programDir();
  con.push(keys::Esc);
  EXPECT_EQ(choose(4, 1), MenuOutcome::Continue);
  EXPECT_EQ(testing::readBytes(programDir() + "TORVIK.cfg"), "1\r\n\"" + dataDir() + "\"\r\n");
}

}  // namespace
}  // namespace torvik::shell
