/*
 * Drives saves of a loaded SL table through scripted key presses, then checks the bytes on disk,
 * the screen and the shared console state. The fixture writes KIT.KTL, loads it and marks changes
 * as pending. Tests queue keys, call run(), and learn from its result whether the save ended or
 * still waits for a key. Plain saves and Save As are covered first, then the same paths with
 * failures injected into the file service. Keys must be queued before run(), and faults armed
 * after the files they concern are set up. The loaded table and the pending flag are global, so
 * loops reopen the file for a fresh start.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/run_time_error.h"
#include "console/shared_state.h"
#include "editor/editor.h"
#include "platform/headless/faulty_files.h"
#include "platform/headless/headless_console.h"
#include "platform/services.h"
#include "slfile/item_table.h"
#include "tests/support/sl_builder.h"
#include "tests/support/test_env.h"

namespace torvik::editor {
namespace {

namespace keys = platform::keys;
namespace fs = std::filesystem;
using platform::InputEvent;

// Header records with the view position in bounds, so that writing the loaded table
// back gives the same bytes.
std::string headerRecords() {
  using testing::rawRecord, testing::wordBytes;
  // Four 128-byte records precede the items, so item i, counted from 1, starts at byte (3 + i) *
  // 128. Item 1 is at 512, which is where the tests below patch their expected bytes.
  return rawRecord({}) + rawRecord({{17, "Signal Tools"}, {84, wordBytes(4)}}) +
         rawRecord({{84, wordBytes(3)}}) + rawRecord({});
}

// Builds a file of 4 + items records: slFile(2) has 6 records, 768 bytes. The prefix gives another
// file names that differ from the loaded table, so a mix of old and new contents shows up in a
// comparison.
std::string slFile(int items, const std::string& prefix = "Item") {
  std::string out = headerRecords();
  for (int i = 1; i <= items; ++i)
    out += testing::itemBytes({.number = std::to_string(i),
                               .name = prefix + " " + std::to_string(i)});
  return out;
}

// Lists directories as well as files, so a temporary left behind by a save makes the comparison
// fail. Lock files are skipped. The iterator gives no fixed order, hence the sort.
std::vector<std::string> filesUnder(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(directory))
    if (!testing::isLockFileName(e.path().filename().string()))
      names.push_back(fs::relative(e.path(), directory).string());
  std::sort(names.begin(), names.end());
  return names;
}

// Starts each test with KIT.KTL loaded (two items, so N() is 6) and pendingChanges true. A
// completed save clears the flag and an abandoned one leaves it set, which is how tests tell the
// two apart.
class Save : public testing::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    open("KIT.KTL", slFile(2));
  }

  // Sets currentFileName before loading, because loadSlFile gets no name from here. The flag is
  // raised after the load so that the load cannot affect it. A failed ASSERT_TRUE leaves this
  // helper alone, and a calling test body would carry on.
  void open(const std::string& name, const std::string& bytes) {
    dir.write(name, bytes);
    console::shared.currentFileName = name;
    ASSERT_TRUE(slfile::loadSlFile(false));
    console::pendingChanges = true;
  }
  std::string full() const { return dir.path() + "KIT.KTL"; }
  // Clears the offered name and types another, ending with Enter.
  void typeName(const std::string& name) {
    // One Backspace for each character of the KIT.KTL path. This suits tests where that path is
    // the name on offer; a longer offered name needs its own count, as in the vanished directory
    // test.
    con.push(std::vector<InputEvent>(full().size(), keys::Backspace));
    con.push(keys::text(name));
    con.push(keys::Enter);
  }
  // Runs the save over the script; false when it was still waiting at the end.
  bool run(SaveMode mode) {
    // Running out of keys is the way to stop at a question: the exception ends the save while its
    // screen is still up, so the test can read it. The next run() starts a new save from the
    // beginning, and its keys must be queued again.
    try {
      saveSlFile(mode);
      return true;
    } catch (const platform::ScriptExhausted&) {
      return false;
    }
  }
  bool screenShows(const std::string& text) const {
    return con.toString().find(text) != std::string::npos;
  }
  // Entry 4 is the first item, after header entries 0 to 3. In the saved file the change appears
  // at byte 4 * 128 + 17 = 529 as "Changed" padded with spaces to 25 characters.
  void changeTable() {
    slfile::setField(slfile::ItemTable[4], slfile::ItemField::nomenclature, "Changed");
  }
  int N() const { return console::shared.recordCount; }
};

// Cuts text longer than the width as well as padding shorter text.
std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// A row of the screen as UTF-8, padded to 80 characters.
std::string screenRow(const std::string& utf8) {
  // Counts characters rather than bytes by leaving out UTF-8 continuation bytes, those of the form
  // 10xxxxxx. The block glyphs take three bytes but one cell: 28 spaces and a 23-cell box make 51
  // characters, so 29 spaces are added.
  std::size_t characters = 0;
  for (unsigned char c : utf8) characters += (c & 0xC0) != 0x80;
  return utf8 + std::string(characters < 80 ? 80 - characters : 0, ' ');
}

std::string repeated(const std::string& glyph, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += glyph;
  return out;
}

TEST_F(Save, TheNameQuestion) {
  // With no keys queued, the save stops at its first question and leaves it on the screen.
  EXPECT_FALSE(run(SaveMode::SaveAs));
  std::vector<std::string> rows(25, screenRow(""));
  rows[4] = screenRow(std::string(28, ' ') + "█" + repeated("▀", 21) + "█");
  rows[5] = screenRow(std::string(28, ' ') + "█       SAVE AS       █");
  rows[6] = screenRow(std::string(28, ' ') + "█" + repeated("▄", 21) + "█");
  rows[9] = screenRow(std::string(9, ' ') + "█" + repeated("▀", 59) + "█");
  rows[10] = screenRow(std::string(9, ' ') + "█ " + padded(full(), 58) + "█");
  // The path of the temporary directory has to fit the 56-cell field, since the expected row and
  // cursor column are worked out from its full length.
  rows[11] = screenRow(std::string(9, ' ') + "█" + repeated("▄", 59) + "█");
  std::string expected;
  for (int r = 0; r < 25; ++r) expected += (r ? "\n" : "") + rows[r];
  EXPECT_EQ(con.toString(), expected);
  // Here rows and columns count from 1, while the rows vector counts from 0: row 11 is rows[10].
  // Column 12 follows nine spaces, the border and one blank, and 12 to 67 makes 56 cells.
  EXPECT_EQ(con.attr(11, 12), console::InputFieldColour) << "the name field";
  EXPECT_EQ(con.attr(11, 67), console::InputFieldColour) << "56 cells wide";
  EXPECT_EQ(con.attr(11, 68), 0x34);
  EXPECT_EQ(con.attr(10, 10), 0x34);
  EXPECT_EQ(con.screen.cursorRow + 1, 11);
  EXPECT_EQ(con.screen.cursorColumn + 1, 12 + static_cast<int>(full().size()));
}

struct NameCase {
  const char* typed;     // "{dir}" stands for the temporary directory
  const char* written;   // relative to it
};

// GoogleTest finds this by argument-dependent lookup and prints the typed name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.typed; }

class SaveAsNames : public Save, public ::testing::WithParamInterface<NameCase> {};

std::string expand(const std::string& text, const std::string& directory) {
  std::string out = text;
  if (auto at = out.find("{dir}"); at != std::string::npos) out.replace(at, 5, directory);
  return out;
}

TEST_P(SaveAsNames, WriteTheCopyWhereTheNameSays) {
  const NameCase& c = GetParam();
  fs::create_directory(dir.file("kits"));
  fs::create_directory(dir.file("kits.v2"));
  fs::create_directory(dir.file("Mixed"));
  const std::string before = dir.read("KIT.KTL");
  changeTable();
  typeName(expand(c.typed, dir.path()));
  ASSERT_TRUE(run(SaveMode::SaveAs)) << c.typed;
  // The directories made above are listed too, because filesUnder() reports them. Nothing else may
  // appear beside the copy.
  std::vector<std::string> expected = {"KIT.KTL", "Mixed", "kits", "kits.v2", c.written};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(filesUnder(dir.path()), expected) << c.typed;
  std::string copy = slFile(2);
  copy.replace(4 * 128 + 17, 25, padded("Changed", 25));
  EXPECT_EQ(dir.read(c.written), copy) << c.typed;
  EXPECT_EQ(dir.read("KIT.KTL"), before) << "the current file is not touched";
  // A copy under another name counts as saved, so the pending flag clears although KIT.KTL still
  // holds the old bytes and stays the current file.
  EXPECT_FALSE(console::pendingChanges);
  EXPECT_EQ(console::shared.currentFileName, "KIT.KTL");
}

INSTANTIATE_TEST_SUITE_P(
    Linux, SaveAsNames,
    ::testing::Values(NameCase{"{dir}kits/new.dat", "kits/NEW.KTL"},
                      NameCase{"newkit", "NEWKIT.KTL"},
                      NameCase{"Copy.ktl", "COPY.KTL"},
                      NameCase{"{dir}kits.v2/new", "kits.v2/NEW.KTL"},
                      NameCase{"{dir}kits.v2/abc.x.y", "kits.v2/ABC.KTL"},
                      NameCase{"{dir}Mixed/a_1", "Mixed/A_1.KTL"},
                      NameCase{"{dir}kits/../kits/b", "kits/B.KTL"},
                      NameCase{"{dir}EIGHTCHR.", "EIGHTCHR.KTL"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

class SaveAsBadNames : public Save, public ::testing::WithParamInterface<const char*> {};

TEST_P(SaveAsBadNames, AreRefusedAndTheNameIsAskedAgain) {
  // A directory that already holds the target name: typing "sub" leads to SUB.KTL, which cannot be
  // written as a file.
  fs::create_directory(dir.file("SUB.KTL"));
  const std::string typed = expand(GetParam(), dir.path());
  const auto before = filesUnder(dir.path());
  typeName(typed);
  EXPECT_FALSE(run(SaveMode::SaveAs));
  EXPECT_TRUE(screenShows("BAD FILE NAME AND/OR PATH OR DRIVE ERROR")) << typed;
  EXPECT_TRUE(screenShows("Press Any Key.")) << typed;

  // The second pass goes one key further, past the message, and stops at the name question. The
  // third adds Esc and so runs to the end.
  typeName(typed);
  con.push(keys::F1);  // any key
  EXPECT_FALSE(run(SaveMode::SaveAs));
  EXPECT_TRUE(screenShows("SAVE AS")) << typed;
  EXPECT_EQ(con.text(11, 12, 11 + static_cast<int>(full().size())), full())
      << "the name is offered again";

  typeName(typed);
  con.push(keys::F1);
  con.push(keys::Esc);
  EXPECT_TRUE(run(SaveMode::SaveAs));
  EXPECT_EQ(filesUnder(dir.path()), before) << typed;
  EXPECT_EQ(dir.read("KIT.KTL"), slFile(2));
  EXPECT_TRUE(console::pendingChanges);
  EXPECT_EQ(N(), 6);
}

// Among these are a nine-character name, one past the length accepted above, a missing directory,
// and a path that uses the file KIT.KTL as a directory.
INSTANTIATE_TEST_SUITE_P(Linux, SaveAsBadNames,
                         ::testing::Values("{dir}ninechars", "{dir}missing/new", "{dir}a b",
                                           "{dir}kits/", "{dir}.hidden", "", "{dir}a*b",
                                           "{dir}KIT.KTL/x", "{dir}sub", "{dir}a.b/c"),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(Save, TheUnchangedNameAsksBeforeOverwriting) {
  con.push(keys::Enter);
  EXPECT_FALSE(run(SaveMode::SaveAs));
  EXPECT_TRUE(screenShows("File KIT.KTL Exists. Overwrite?"));
  EXPECT_TRUE(screenShows("<Y> = Yes   <N> = No"));

  struct Case {
    InputEvent answer;
    bool written;
  };
  for (const Case& c : {Case{keys::ch('Y'), true}, Case{keys::ch('y'), true},
                        Case{keys::ch('N'), false}, Case{keys::ch('n'), false},
                        Case{keys::Esc, false}}) {
    // A "Y" round rewrites KIT.KTL, so both the file and the loaded table are put back before the
    // next answer.
    open("KIT.KTL", slFile(2));
    con.script.clear();
    changeTable();
    con.push(keys::Enter);
    con.push(keys::ch('x'));  // not an answer
    con.push(c.answer);
    // No keys are left after the answer, so a true result also shows that N and Esc end the save
    // rather than return to the name question.
    ASSERT_TRUE(run(SaveMode::SaveAs));
    std::string expected = slFile(2);
    if (c.written) expected.replace(4 * 128 + 17, 25, padded("Changed", 25));
    EXPECT_EQ(dir.read("KIT.KTL"), expected) << c.answer.charCode;
    EXPECT_EQ(console::pendingChanges, !c.written) << c.answer.charCode;
  }
}

TEST_F(Save, TheNameQuestionLeftWithEscWritesNothing) {
  changeTable();
  typeName("OTHER");
  // Takes off the Enter that typeName() added, so that Esc arrives while the new name is still
  // being typed.
  con.script.pop_back();
  con.push(keys::Esc);
  ASSERT_TRUE(run(SaveMode::SaveAs));
  EXPECT_EQ(filesUnder(dir.path()), std::vector<std::string>{"KIT.KTL"});
  EXPECT_EQ(dir.read("KIT.KTL"), slFile(2));
  EXPECT_TRUE(console::pendingChanges);
  EXPECT_EQ(con.toString(), platform::HeadlessConsole{}.toString()) << "the screen is restored";
}

TEST_F(Save, SaveAsOverAnotherFileReplacesItWithExactlyTheTable) {
  // The old file has 13 records and the table only 7. Writing over it in place without shortening
  // it would leave old items at the end.
  dir.write("OTHER.KTL", slFile(9, "Old"));
  slfile::insertBlank(6);  // N 7: the table has grown past the current file
  typeName("other");
  con.push(keys::ch('y'));
  ASSERT_TRUE(run(SaveMode::SaveAs));
  EXPECT_EQ(dir.read("OTHER.KTL"), slFile(2) + std::string(128, '\0'));
  EXPECT_EQ(dir.read("KIT.KTL"), slFile(2));
  EXPECT_FALSE(console::pendingChanges);
  // The current file was not written: its size is not the table's.
  EXPECT_EQ(N(), 7);
  // The table holds one entry more than recordCount, and this still has to be so after a copy is
  // saved.
  EXPECT_EQ(slfile::ItemTable.size(), 8u);
}

TEST_F(Save, PlainSaveReplacesTheCurrentFileWithoutAQuestion) {
  open("KIT.KTL", slFile(5));
  // Entry 5 is the second item. Removing it twice takes out items 2 and 3, since item 3 moves into
  // its place. Items 4 and 5 remain, which are records 7 and 8 of the original file.
  slfile::removeEntry(5);
  slfile::removeEntry(5);
  ASSERT_TRUE(run(SaveMode::Plain));
  std::string expected = slFile(1) + slFile(5).substr(7 * 128, 2 * 128);
  EXPECT_EQ(dir.read("KIT.KTL"), expected);
  EXPECT_EQ(dir.read("KIT.KTL").size(), 7u * 128) << "two records shorter";
  EXPECT_FALSE(console::pendingChanges);
  EXPECT_EQ(N(), 7);
  EXPECT_EQ(filesUnder(dir.path()), std::vector<std::string>{"KIT.KTL"}) << "no temporary left";
  EXPECT_EQ(con.toString(), platform::HeadlessConsole{}.toString()) << "the notice is gone";
}

// A current file whose name the file list found in lower case is saved under that name.
TEST_F(Save, PlainSaveKeepsALowerCaseCurrentName) {
  // Save As would turn a typed name into upper case, as the "Copy.ktl" case shows; a plain save
  // must write back to the name as it stands.
  open("kit2.ktl", slFile(1));
  changeTable();
  ASSERT_TRUE(run(SaveMode::Plain));
  EXPECT_FALSE(console::pendingChanges);
  EXPECT_NE(dir.read("kit2.ktl"), slFile(1));
}

// In plain mode a bad name turns the save into a Save As.
TEST_F(Save, PlainSaveIntoAVanishedDirectoryAsksForAnotherName) {
  fs::create_directory(dir.file("data"));
  console::shared.dataPath = dir.file("data/");
  testing::writeBytes(dir.file("data/KIT.KTL"), slFile(2));
  ASSERT_TRUE(slfile::loadSlFile(false));
  // The table is already in memory, so its changes can still be saved elsewhere once the directory
  // is gone.
  fs::remove_all(dir.file("data"));
  changeTable();
  con.push(keys::Enter);  // "Press Any Key."
  EXPECT_FALSE(run(SaveMode::Plain));
  EXPECT_TRUE(screenShows("SAVE AS"));
  EXPECT_EQ(con.text(11, 12, 11 + static_cast<int>(dir.path().size()) + 12),
            dir.path() + "data/KIT.KTL");

  con.push(keys::Enter);
  // Twelve is the length of "data/KIT.KTL". What stays in the field is the path of the test
  // directory, to which "rescue" is added.
  con.push(std::vector<InputEvent>(12, keys::Backspace));
  con.push(keys::text("rescue"));
  con.push(keys::Enter);
  ASSERT_TRUE(run(SaveMode::Plain));
  std::string expected = slFile(2);
  expected.replace(4 * 128 + 17, 25, padded("Changed", 25));
  EXPECT_EQ(dir.read("RESCUE.KTL"), expected);
  EXPECT_FALSE(console::pendingChanges);
  EXPECT_EQ(N(), 6);
}

TEST_F(Save, ReadOnlyTargetIsABadName) {
  // Permission bits do not stop root, so the refusal this test waits for would not happen.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
  dir.write("RO.KTL", slFile(1));
  fs::permissions(dir.file("RO.KTL"), fs::perms::owner_read);
  typeName("ro");
  // The keys answer, in order, the overwrite question, "Press Any Key." and the name question that
  // comes back.
  con.push(keys::ch('y'));
  con.push(keys::Enter);
  con.push(keys::Esc);
  ASSERT_TRUE(run(SaveMode::SaveAs));
  EXPECT_EQ(dir.read("RO.KTL"), slFile(1));
  EXPECT_TRUE(console::pendingChanges);
}

class SaveFaults : public testing::WithFileFaults<Save> {
 protected:
  void TearDown() override {
    // The handler is global and would otherwise stay installed for the tests that follow.
    console::SetRunTimeErrorHandler(nullptr);
    WithFileFaults::TearDown();
  }
};

// The file service refuses as a read-only file or an unreachable directory would.
TEST_F(SaveFaults, RefusalsOfTheFileServiceAreBadNames) {
  struct Case {
    const char* operation;
    int code;
  };
  for (const Case& c : {Case{"open", 70}, Case{"open", 75}, Case{"replaceFile", 70},
                        Case{"replaceFile", 75}, Case{"replaceFile", 76},
                        Case{"replaceFile", 53}, Case{"replaceFile", 64}, Case{"replaceFile", 52},
                        Case{"replaceFile", 68}, Case{"replaceFile", 71}}) {
    open("KIT.KTL", slFile(2));
    con.script.clear();
    dir.write("RO.KTL", slFile(1));
    changeTable();
    // Armed after the setup so that the save is what meets the fault. It is cleared at the end of
    // the round, so an unused one cannot spill into the next case.
    faulty.failNext(c.operation, 1, c.code, 5);
    typeName("ro");
    con.push(keys::ch('y'));  // overwrite
    con.push(keys::Enter);    // "Press Any Key."
    con.push(keys::Esc);      // the name question again
    ASSERT_TRUE(run(SaveMode::SaveAs)) << c.operation << " " << c.code;
    EXPECT_EQ(dir.read("RO.KTL"), slFile(1)) << c.operation << " " << c.code;
    EXPECT_TRUE(console::pendingChanges) << c.operation << " " << c.code;
    faulty.clearFaults();
  }
}

TEST_F(SaveFaults, DiskFullAsksToRetry) {
  faulty.failWritesAfter(0);
  EXPECT_FALSE(run(SaveMode::Plain));
  EXPECT_TRUE(screenShows("Not Enough Space On Disk To Hold File."));
  EXPECT_TRUE(screenShows("<R> = Retry   <Esc> = Abourt Save"));
}

TEST_F(SaveFaults, DiskFullThenRetryWritesTheWholeFile) {
  changeTable();
  // One failure with code 61 brings up the disk-full question. The retry then succeeds, which
  // makes two replaceFile calls in all.
  faulty.failNext("replaceFile", 1, 61, 29);
  con.push(keys::ch('x'));  // not an answer
  con.push(keys::ch('r'));
  ASSERT_TRUE(run(SaveMode::Plain));
  std::string expected = slFile(2);
  expected.replace(4 * 128 + 17, 25, padded("Changed", 25));
  EXPECT_EQ(dir.read("KIT.KTL"), expected);
  EXPECT_FALSE(console::pendingChanges);
  EXPECT_EQ(faulty.calls("replaceFile"), 2);
  EXPECT_EQ(con.toString(), platform::HeadlessConsole{}.toString());
}

// In Save As mode the retry asks about overwriting again.
TEST_F(SaveFaults, DiskFullRetryInSaveAsAsksAboutTheExistingFileAgain) {
  dir.write("OTHER.KTL", slFile(4, "Old"));
  faulty.failNext("replaceFile", 1, 61, 29);
  typeName("other");
  con.push(keys::ch('y'));
  con.push(keys::ch('R'));
  EXPECT_FALSE(run(SaveMode::SaveAs));
  EXPECT_TRUE(screenShows("File OTHER.KTL Exists. Overwrite?"));

  // The first run stopped at the repeated question. This one answers it, and needs no second
  // typeName() because a retry keeps the name already entered.
  open("KIT.KTL", slFile(2));
  faulty.failNext("replaceFile", 1, 61, 29);
  typeName("other");
  con.push(keys::ch('y'));
  con.push(keys::ch('R'));
  con.push(keys::ch('Y'));
  ASSERT_TRUE(run(SaveMode::SaveAs));
  EXPECT_EQ(dir.read("OTHER.KTL"), slFile(2));
  EXPECT_FALSE(console::pendingChanges);
}

// The old file stays whole until the new one is complete.
TEST_F(SaveFaults, DiskFullInTheMiddleOfASaveAsOverAFileThenAbandoned) {
  const std::string other = slFile(4, "Old");
  dir.write("OTHER.KTL", other);
  changeTable();
  slfile::insertBlank(5);
  // The table now has 7 records, 896 bytes, so a limit of 300 stops the write part-way through.
  faulty.failWritesAfter(300);
  typeName("other");
  con.push(keys::ch('y'));
  con.push(keys::Esc);  // "Abourt Save"
  ASSERT_TRUE(run(SaveMode::SaveAs));
  EXPECT_EQ(dir.read("OTHER.KTL"), other);
  EXPECT_EQ(dir.read("KIT.KTL"), slFile(2));
  EXPECT_TRUE(console::pendingChanges);
  // Giving up the save must not undo the edit: the inserted entry stays in the table and can be
  // saved later.
  EXPECT_EQ(N(), 7);
  EXPECT_EQ(filesUnder(dir.path()), (std::vector<std::string>{"KIT.KTL", "OTHER.KTL"}));
  EXPECT_EQ(con.toString(), platform::HeadlessConsole{}.toString());
}

TEST_F(SaveFaults, DiskFullInAPlainSaveThenAbandonedKeepsTheFile) {
  changeTable();
  slfile::insertBlank(6);
  faulty.failWritesAfter(128);
  con.push(keys::Esc);
  ASSERT_TRUE(run(SaveMode::Plain));
  EXPECT_EQ(dir.read("KIT.KTL"), slFile(2));
  EXPECT_TRUE(console::pendingChanges);
  EXPECT_EQ(N(), 7);
}

// These are globals because the handler is a plain function and cannot capture the test's state.
// The screen is copied during the call, since the retry goes on to change it.
int handledCode = 0;
int handlerCalls = 0;
std::string screenAtHandler;
void retryHandler(int code) {
  handledCode = code;
  ++handlerCalls;
  screenAtHandler = static_cast<platform::HeadlessConsole&>(platform::console()).toString();
}

TEST_F(SaveFaults, OtherFailuresGoToTheGeneralHandlerWhoseRetryWritesAgain) {
  // Globals keep their values when tests are repeated in one process, so the counts start from
  // zero here.
  handledCode = handlerCalls = 0;
  console::SetRunTimeErrorHandler(retryHandler);
  changeTable();
  // Code 57 is neither a bad name nor a full disk to the save, so it goes to the installed
  // handler. When the handler returns, the write is tried again, hence one handler call and two
  // replaceFile calls.
  faulty.failNext("replaceFile", 1, 57, 29);
  ASSERT_TRUE(run(SaveMode::Plain));
  EXPECT_EQ(handledCode, 57);
  EXPECT_EQ(handlerCalls, 1);
  EXPECT_EQ(screenAtHandler.find("Saving File."), std::string::npos) << "the notice is removed";
  EXPECT_EQ(faulty.calls("replaceFile"), 2);
  EXPECT_FALSE(console::pendingChanges);
}

TEST_F(SaveFaults, OtherFailuresWithoutAHandlerLeaveEverythingAsItWas) {
  faulty.failNext("replaceFile", 1, 57, 29);
  slfile::insertBlank(5);
  // With no handler installed the error leaves saveSlFile as an exception. The file, the pending
  // flag and the inserted entry must all survive that.
  EXPECT_THROW(saveSlFile(SaveMode::Plain), console::RunTimeError);
  EXPECT_EQ(dir.read("KIT.KTL"), slFile(2));
  EXPECT_TRUE(console::pendingChanges);
  EXPECT_EQ(N(), 7);
}

}  // namespace
}  // namespace torvik::editor
