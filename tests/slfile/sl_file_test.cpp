/*
 * Exercises creating, loading, editing and saving SL files through the state these operations
 * share: the current file name and data path go in, and ItemTable, the record count N and the view
 * globals come out. A typical test puts bytes on disk, loads them, changes the table or the
 * globals, saves, and compares the file byte for byte. Two relations recur: after a successful
 * load the table has one entry more than N, the blank new-item slot, and a successful save takes N
 * again from the current file. Error paths swap a FaultyFiles wrapper into the platform services
 * or install a run-time error handler; both are global and have to be put back before the test
 * ends.
 */
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>

#include "console/prompt_box.h"
#include "console/run_time_error.h"
#include "console/shared_state.h"
#include "platform/headless/faulty_files.h"
#include "platform/services.h"
#include "slfile/item_table.h"
#include "tests/support/sl_builder.h"
#include "tests/support/test_env.h"

namespace torvik::slfile {
namespace {

using testing::rawRecord;
using testing::wordBytes;

using platform::keys::Enter;

std::string zeros(int records) { return std::string(records * kRecordSize, '\0'); }

// Here k counts from 1, while ItemTable counts from 0: record 5, the first item, starts at byte 4
// * 128 = 512 and corresponds to ItemTable[4].
std::string recordOf(const std::string& file, int k) {
  return file.substr(static_cast<std::size_t>(k - 1) * kRecordSize, kRecordSize);
}

// Lock files are skipped because a loaded file keeps one beside it. The result is sorted since
// directory_iterator promises no order, so a test can compare a whole listing with one ==.
std::vector<std::string> namesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(directory))
    if (!testing::isLockFileName(e.path().filename().string()))
      names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class SlFileTest : public testing::HeadlessTest {
 protected:
  // loadSlFile takes no name but reads it from the shared state, so writing the file and naming it
  // as current belong together.
  void givenFile(const std::string& name, const std::string& bytes) {
    dir.write(name, bytes);
    console::shared.currentFileName = name;
  }
  int N() const { return console::shared.recordCount; }
};

// Header records with in-bounds view positions, so that a load and a write change nothing.
std::string header(int autoNumbered, int top, int row, char fill = '\0') {
  // The word at 84 of the first record has to be 0 for a round trip, because a save writes 0 there
  // whatever was loaded. The fill character reaches the bytes that no listed field sets.
  return rawRecord({{80, wordBytes(autoNumbered)}, {84, wordBytes(0)}}, fill) +
         rawRecord({{17, "TOOL KIT, GENERAL MECHANIC"}, {70, "012399"}, {84, wordBytes(top)}},
                   fill) +
         rawRecord({{4, "4910-00-754-0654"}, {17, "SC 4910-95-CL-A74"}, {70, "T30414"},
                    {84, wordBytes(row)}},
                   fill) +
         rawRecord({{4, "RESERVEDFIELD"}, {70, "ID0001"}}, fill);
}

struct Fixture {
  const char* name;
  std::string bytes;
  std::string written;  // empty: the same bytes
};

// A never-edited file carries the view position 0/0; it is written back in bounds.
std::string withViewPosition(std::string bytes, int top, int row) {
  // The view words sit at offset 84 of the second and third records, that is at file bytes 128 +
  // 84 = 212 and 256 + 84 = 340. Two bytes replace two, so the size stays the same.
  bytes.replace(kRecordSize + 84, 2, wordBytes(top));
  bytes.replace(2 * kRecordSize + 84, 2, wordBytes(row));
  return bytes;
}

std::vector<Fixture> roundTripFixtures() {
  // The last entry runs to the very end of the record, 69 + 59 = 128, with bytes above 0x7F. A
  // load or save that trimmed or translated such bytes would fail the comparison.
  const std::string fullItem =
      rawRecord({{0, "A12B"}, {4, "5120001234567"}, {17, "WRENCH, OPEN END, 9/16 IN."},
                 {42, "EA"}, {44, "999"}, {47, "GGG-W-636TYPE"}, {60, "xyz"}, {63, "REMARK"},
                 {69, std::string(59, '\xFE')}});
  return {
      {"new file", zeros(4), withViewPosition(zeros(4), 4, 3)},
      {"zero-filled item", zeros(5), withViewPosition(zeros(5), 4, 3)},
      {"blank-filled fields",
       header(0, 4, 3, ' ') + rawRecord({{0, "    "}}, ' ') +
           rawRecord({{4, "             "}}, ' '),
       ""},
      {"NOTE and COMMENT lines",
       header(1, 4, 4) + rawRecord({{0, "1   "}, {4, "5120-00-123-45"}, {17, "HAMMER"}}) +
           rawRecord(
               {{4, ">>> NOTE >>> "}, {17, "STORE IN TOP DRAWER"}, {42, "  "}, {44, "   "}}) +
           rawRecord({{4, "COMMENT      "}, {17, "SEE TM 9-5120"}}), ""},
      {"every field at full width", header(1, 4, 3) + fullItem + fullItem, ""},
      {"cursor on the new-item slot", header(0, 4, 4) + fullItem, ""},
  };
}

TEST_F(SlFileTest, LoadThenWriteGivesBackTheSameBytes) {
  for (const auto& f : roundTripFixtures()) {
    SCOPED_TRACE(f.name);
    givenFile("KIT.KTL", f.bytes);
    ASSERT_TRUE(loadSlFile(false));
    const int n = static_cast<int>(f.bytes.size()) / kRecordSize;
    EXPECT_EQ(N(), n);
    // For a file of 5 records the table has 6 entries: 0 to 3 are the header, 4 is the item and 5
    // is the new-item slot.
    ASSERT_EQ(ItemTable.size(), static_cast<std::size_t>(n) + 1);
    EXPECT_EQ(ItemTable[n], Record{}) << "the new-item slot starts blank";
    // The low byte of the word comes first, so this single byte is enough for the values 0 and 1
    // that the fixtures use.
    EXPECT_EQ(autoNumberFlag, static_cast<std::int16_t>(f.bytes[80]));
    ASSERT_EQ(writeSlFile(currentFullName()), 0);
    EXPECT_EQ(dir.read("KIT.KTL"), f.written.empty() ? f.bytes : f.written);
  }
}

TEST_F(SlFileTest, ANewFileIs512ZeroBytesAndLoadsAsAnEmptySl) {
  createSlFile(dir.file("NEW.KTL"));
  EXPECT_EQ(dir.read("NEW.KTL"), zeros(4));
  console::shared.currentFileName = "NEW.KTL";
  ASSERT_TRUE(loadSlFile(true));
  EXPECT_EQ(N(), 4);
  EXPECT_EQ(autoNumberFlag, 0);
  // The stored view position is 0/0. It becomes 4, the first index after the four header records,
  // and 3, the lowest row the view allows.
  EXPECT_EQ(viewTopIndex, 4);
  EXPECT_EQ(viewCursorRow, 3);
  // A field of zero bytes counts as empty yet is not equal to blanks, so code that tests one
  // condition does not cover the other.
  EXPECT_TRUE(isEmpty(ItemTable[1], Header::title.field));
  EXPECT_FALSE(equalsBlanks(ItemTable[1], Header::title.field));
}

// Every cell's attribute, row by row: a notice's shadow changes attributes only.
std::string attributes(const platform::HeadlessConsole& con) {
  std::string all;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) all += static_cast<char>(con.attr(r, c));
  return all;
}

TEST_F(SlFileTest, PleaseWaitNoticeIsShownWhileLoadingAndRemovedAfter) {
  // The handler below captures nothing, so what it records has to have static storage. It is
  // cleared first because a static keeps its value if the test is run again in the same process.
  static std::string seen;
  seen.clear();
  console::SetRunTimeErrorHandler([](int code) {
    auto& con = static_cast<platform::HeadlessConsole&>(platform::console());
    seen = std::to_string(code) + ":" + con.row(8);
    throw console::RestartProgram{};
  });
  // A screen full of x makes visible any cell that the notice fails to restore. Text and
  // attributes are saved separately, since toString is compared for the text alone.
  for (int r = 1; r <= 25; ++r) console::PrintAt(r, 1, std::string(80, 'x'), 0x07);
  const std::string before = con.toString();
  const std::string beforeColours = attributes(con);
  console::shared.currentFileName = "GONE.KTL";
  // The handler leaves by throwing, so the notice and the prompt layout have to be restored while
  // the exception passes through loadSlFile, not only on its normal return.
  EXPECT_THROW(loadSlFile(true), console::RestartProgram);
  console::SetRunTimeErrorHandler(nullptr);
  // The notice sits on row top + 1 of the layout (7), between columns 20 and 60.
  EXPECT_EQ(seen.substr(0, 3), "53:");
  EXPECT_NE(seen.find("Please Wait"), std::string::npos) << seen;
  // The first three characters of the recorded string are the code and colon, "53:", so position 3
  // is screen column 1.
  EXPECT_EQ(seen.substr(3, 19), std::string(19, 'x')) << "columns 1-19 are not covered";
  EXPECT_EQ(con.toString(), before);
  EXPECT_EQ(attributes(con), beforeColours) << "the notice's shadow is removed too";
  EXPECT_EQ(console::PromptLayout.bottomRow, console::DefaultPromptLayout.bottomRow);

  givenFile("HERE.KTL", zeros(6));
  ASSERT_TRUE(loadSlFile(true));
  EXPECT_EQ(con.toString(), before);
  EXPECT_EQ(attributes(con), beforeColours);
}

// No handler is installed by this test, and the error arrives as a RunTimeError carrying the code:
// 53 when the directory exists without the file, 76 when the directory itself is missing. Either
// way the table and N end up empty.
TEST_F(SlFileTest, AVanishedFileOrDataPathIsAnErrorAndNothingIsCreated) {
  struct Case {
    const char* name;
    std::string dataPath;
    int code;
  };
  const Case cases[] = {
      {"file gone", dir.path(), 53},
      {"data path gone", dir.file("GONE/"), 76},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    console::shared.dataPath = c.dataPath;
    console::shared.currentFileName = "GONE.KTL";
    try {
      loadSlFile(false);
      ADD_FAILURE() << "no error raised";
    } catch (const console::RunTimeError& e) {
      EXPECT_EQ(e.code, c.code);
    }
    EXPECT_TRUE(namesIn(dir.path()).empty());
    EXPECT_TRUE(ItemTable.empty());
    EXPECT_EQ(N(), 0);
  }
}

// Creating a new file: a Retry never empties a file that appeared meanwhile, and a file
// given up half-made is not left behind.
TEST_F(SlFileTest, CreateSlFileRetriesWithoutTruncatingAndCleansUpWhenGivenUp) {
  // Each case pairs a fault with the user's answer. A handler that returns means Retry, one that
  // throws RestartProgram means Main Menu, and raised lists the codes expected in order.
  struct Case {
    const char* name;
    const char* directory;                   // where the file is created
    void (*arm)(platform::FaultyFiles&);     // faults of the file service
    void (*onError)(const std::string& dir);  // done before the user answers
    bool retry;                              // Retry, else Main Menu
    std::vector<int> raised;
    std::optional<std::string> content;      // none: no file afterwards
  };
  const std::string kZeros(512, '\0');
  const Case cases[] = {
      {"directory back with a file of that name", "LATER/", [](platform::FaultyFiles&) {},
       [](const std::string& d) {
         // The first attempt raises 76 because LATER does not exist. The handler then makes the
         // directory and a file in it, so the retry meets an existing file and raises 58 instead
         // of overwriting "keep".
         std::filesystem::create_directory(d + "LATER");
         testing::writeBytes(d + "LATER/NEW.KTL", "keep");
       },
       true, {76, 58}, "keep"},
      {"directory back empty", "LATER/", [](platform::FaultyFiles&) {},
       [](const std::string& d) { std::filesystem::create_directory(d + "LATER"); }, true, {76},
       kZeros},
      {"disk full, Main Menu", "", [](platform::FaultyFiles& f) { f.failWritesAfter(100); },
       [](const std::string&) {}, false, {61}, std::nullopt},
      {"write fault, Retry", "", [](platform::FaultyFiles& f) { f.failNext("writeAt", 1, 57, 29); },
       [](const std::string&) {}, true, {57}, kZeros},
  };
  static const Case* current;
  static std::vector<int> raised;
  static std::string root;
  root = dir.path();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // LATER goes first, with its contents: the loop after it uses remove, which throws on a
    // directory that is not empty. Each case thus starts with nothing in place.
    std::filesystem::remove_all(dir.file("LATER"));
    for (const auto& name : namesIn(dir.path())) std::filesystem::remove(dir.file(name));
    current = &c;
    raised.clear();
    platform::FaultyFiles faulty(files);
    c.arm(faulty);
    platform::services().files = &faulty;
    console::SetRunTimeErrorHandler([](int code) {
      raised.push_back(code);
      // The limit of three errors ends the test should a retry go on failing; without it
      // createSlFile could loop for ever.
      if (raised.size() > 3 || !current->retry) throw console::RestartProgram{};
      // Only the first error changes the directory, so a later attempt sees exactly the state that
      // this one step left.
      if (raised.size() == 1) current->onError(root);
      if (code == 58) throw console::RestartProgram{};
    });
    const std::string target = dir.path() + c.directory + "NEW.KTL";
    bool restarted = false;
    try {
      createSlFile(target);
    } catch (const console::RestartProgram&) {
      restarted = true;
    }
    console::SetRunTimeErrorHandler(nullptr);
    // The services hold a plain pointer to faulty, which dies at the end of this loop pass, so the
    // real file service is put back before then.
    platform::services().files = &files;
    EXPECT_EQ(raised, c.raised);
    // A restart is expected when the user gives up and when the retry meets the existing file. In
    // the two cases that end with 512 zero bytes, createSlFile returns normally.
    EXPECT_EQ(restarted, !c.content || *c.content == "keep");
    if (!c.content) {
      EXPECT_FALSE(std::filesystem::exists(target));
      EXPECT_TRUE(namesIn(dir.path()).empty()) << "no temporary or partial file";
    } else {
      EXPECT_EQ(testing::readBytes(target), *c.content);
    }
  }
}

TEST_F(SlFileTest, RetryAfterAFailedReadLoadsTheFile) {
  static int raised;
  raised = 0;
  const std::string bytes = header(1, 4, 3) + zeros(3);
  givenFile("RETRY.KTL", bytes);
  platform::FaultyFiles faulty(files);
  // Only the first readAt fails, with code 57. The handler returns, so the load tries again and
  // finds 4 header records and 3 more, N = 7.
  faulty.failNext("readAt", 1, 57, 30);
  platform::services().files = &faulty;
  console::SetRunTimeErrorHandler([](int code) { raised = code; });  // Retry
  const bool loaded = loadSlFile(true);
  console::SetRunTimeErrorHandler(nullptr);
  platform::services().files = &files;
  ASSERT_TRUE(loaded);
  EXPECT_EQ(raised, 57);
  EXPECT_EQ(N(), 7);
  EXPECT_EQ(autoNumberFlag, 1);
  // One failed call and one good one: the retry repeats the read once, and the whole file comes in
  // with a single readAt.
  EXPECT_EQ(faulty.calls("readAt"), 2);
}

TEST_F(SlFileTest, FilesOfTheWrongSizeAreRefusedWithAMessageNamingThem) {
  struct Case {
    std::size_t bytes;
    const char* message;
  };
  // Both ends of the allowed size are probed. 4 * 128 - 1 = 511 bytes is one short of the four
  // header records, and 32768 * 128 = 4194304 bytes is one record more than the 32767 allowed.
  const Case cases[] = {
      {0, "BAD.KTL Is Not An SL File."},
      {127, "BAD.KTL Is Not An SL File."},
      {3 * kRecordSize, "BAD.KTL Is Not An SL File."},
      {4 * kRecordSize - 1, "BAD.KTL Is Not An SL File."},
      {32768u * kRecordSize, "BAD.KTL Has Too Many Items."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::string bytes(c.bytes, '\x41');
    givenFile("BAD.KTL", bytes);
    // Without a key the message is still waiting: the screen shows it.
    EXPECT_THROW(loadSlFile(true), platform::ScriptExhausted);
    EXPECT_NE(con.toString().find(c.message), std::string::npos) << con.toString();
    EXPECT_EQ(con.toString().find("Please Wait"), std::string::npos);
    console::ClearScreen();

    // With a key waiting, the message is acknowledged and the load returns false instead of
    // throwing, leaving no table behind.
    con.push(Enter);
    EXPECT_FALSE(loadSlFile(true));
    EXPECT_TRUE(ItemTable.empty());
    EXPECT_EQ(N(), 0);
    EXPECT_EQ(dir.read("BAD.KTL"), bytes) << "a refused file is not touched";
  }
}

TEST_F(SlFileTest, TheLargestFileLoadsAndWritesBack) {
  std::string bytes = header(0, 4, 3) + zeros(32767 - 4);
  // The mark goes into the first field of the final record. Record 32767 is ItemTable[32766], so a
  // load that lost the last record would be noticed.
  bytes.replace(bytes.size() - kRecordSize, 4, "LAST");
  givenFile("BIG.KTL", bytes);
  ASSERT_TRUE(loadSlFile(false));
  EXPECT_EQ(N(), 32767);
  EXPECT_EQ(getField(ItemTable[32766], ItemField::itemNumber), "LAST");
  ASSERT_EQ(writeSlFile(currentFullName()), 0);
  // The comparison is wrapped in EXPECT_TRUE so that a failure does not print two strings of about
  // 4 MB.
  EXPECT_TRUE(dir.read("BIG.KTL") == bytes);
}

TEST_F(SlFileTest, AnIncompleteLastRecordIsIgnoredAndDroppedBySave) {
  const std::string complete = header(0, 4, 3) + rawRecord({{0, "1"}});
  // The file has 5 * 128 + 50 = 690 bytes. Whole records count, so N is 5 and the save writes back
  // 640 bytes.
  givenFile("TAIL.KTL", complete + std::string(50, '\x7F'));
  ASSERT_TRUE(loadSlFile(false));
  EXPECT_EQ(N(), 5);
  ASSERT_EQ(writeSlFile(currentFullName()), 0);
  EXPECT_EQ(dir.read("TAIL.KTL"), complete);
}

TEST_F(SlFileTest, ADamagedViewPositionIsBroughtIntoBounds) {
  struct Case {
    int n, savedTop, savedRow, top, row;
  };
  // The top index is held between 4 and N - 13, or at 4 if that is smaller: with N = 30, a saved
  // 20 becomes 17. Rows run from 3 to 15, and index top + row - 3 may not pass the new-item slot.
  // With N = 8 and top 4 the slot is on row 7, so 7 stays, while 12 goes to row 6, the last item.
  const Case cases[] = {
      {4, 0, 0, 4, 3},       {4, 300, 15, 4, 3},    {30, 4, 3, 4, 3},
      {30, 20, 10, 17, 10},  {30, -5, 99, 4, 15},   {30, 10, 2, 10, 3},
      {8, 4, 12, 4, 6},      {8, 4, 7, 4, 7},       {17, 4, 15, 4, 15},
      {17, 9, 15, 4, 15},    {40, 27, 15, 27, 15},  {40, 27, 16, 27, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "N " << c.n << " top " << c.savedTop << " row "
                                    << c.savedRow);
    std::string bytes = zeros(c.n);
    bytes.replace(kRecordSize + 84, 2, wordBytes(c.savedTop));
    bytes.replace(2 * kRecordSize + 84, 2, wordBytes(c.savedRow));
    givenFile("POS.KTL", bytes);
    ASSERT_TRUE(loadSlFile(false));
    EXPECT_EQ(viewTopIndex, c.top);
    EXPECT_EQ(viewCursorRow, c.row);
  }
}

TEST_F(SlFileTest, WriteSetsTheHeaderWordsFromTheOpenFilesState) {
  std::string bytes = header(1, 4, 3);
  bytes.replace(84, 2, wordBytes(0x1234));  // the reserved word is written as 0
  givenFile("HDR.KTL", bytes + zeros(20));
  ASSERT_TRUE(loadSlFile(false));
  // These globals, not the words held in the table, decide what a save puts into the header. With
  // N = 24 the position 9/12 is within bounds, so it can be expected back unchanged.
  autoNumberFlag = 0;
  viewTopIndex = 9;
  viewCursorRow = 12;
  console::pendingChanges = true;
  ASSERT_EQ(writeSlFile(currentFullName()), 0);
  const std::string out = dir.read("HDR.KTL");
  EXPECT_EQ(out.substr(80, 2), wordBytes(0));
  EXPECT_EQ(out.substr(84, 2), wordBytes(0));
  EXPECT_EQ(out.substr(kRecordSize + 84, 2), wordBytes(9));
  EXPECT_EQ(out.substr(2 * kRecordSize + 84, 2), wordBytes(12));
  EXPECT_EQ(recordOf(out, 4), recordOf(bytes, 4));
  EXPECT_FALSE(console::pendingChanges);
}

TEST_F(SlFileTest, ASaveAfterDeletingItemsIsShorterBy128BytesPerItem) {
  std::string items;
  for (int i = 1; i <= 6; ++i) items += rawRecord({{0, std::to_string(i)}});
  givenFile("DEL.KTL", header(0, 4, 3) + items);
  ASSERT_TRUE(loadSlFile(false));
  // Items 1 to 6 start at indexes 4 to 9. Removing index 5 moves the later ones down by one, which
  // is why item 5 is found at 7 rather than 8. The items left are 1, 3, 4 and 6.
  removeEntry(5);  // item 2
  removeEntry(7);  // item 5, now at index 7
  EXPECT_EQ(N(), 8);
  EXPECT_EQ(ItemTable.size(), 9u);
  ASSERT_EQ(writeSlFile(currentFullName()), 0);
  const std::string out = dir.read("DEL.KTL");
  ASSERT_EQ(out.size(), 8u * kRecordSize);
  std::string numbers;
  for (int k = 5; k <= 8; ++k) numbers += recordOf(out, k)[0];
  EXPECT_EQ(numbers, "1346");
  EXPECT_EQ(N(), 8) << "N is taken again from the saved file";
}

TEST_F(SlFileTest, InsertBlankAndRemoveEntryKeepTheTableOneLongerThanN) {
  givenFile("INS.KTL", header(0, 4, 3) + rawRecord({{0, "1"}}) + rawRecord({{0, "2"}}));
  ASSERT_TRUE(loadSlFile(false));
  // The first insertion moves item 2 from index 5 to 6 and the slot to 7; the second then adds a
  // blank item at 7 and leaves the slot at 8. N goes from 6 to 8 and the table from 7 entries to
  // 9.
  insertBlank(5);  // between the two items
  insertBlank(7);  // at the new-item slot: after the last item
  ASSERT_EQ(N(), 8);
  ASSERT_EQ(ItemTable.size(), 9u);
  EXPECT_EQ(ItemTable[4][0], '1');
  EXPECT_EQ(ItemTable[5], Record{});
  EXPECT_EQ(ItemTable[6][0], '2');
  EXPECT_EQ(ItemTable[7], Record{});

  // Out of range: the header entries and the new-item slot are never removed.
  removeEntry(3);
  // With N = 8, entries 4 to 7 can be removed and positions 4 to 8 can take an insertion. A call
  // outside these ranges changes nothing and reports nothing.
  removeEntry(8);
  insertBlank(3);
  insertBlank(9);
  EXPECT_EQ(N(), 8);
  EXPECT_EQ(ItemTable.size(), 9u);
}

TEST_F(SlFileTest, TheTableDoesNotGrowPastTheLargestRecordCount) {
  // The full table is set up directly in memory, with N and the extra slot made to agree by hand,
  // since insertBlank relies on both.
  ItemTable.assign(kMaxRecords + 1, Record{});
  console::shared.recordCount = kMaxRecords;
  insertBlank(kMaxRecords);
  EXPECT_EQ(N(), kMaxRecords);
  EXPECT_EQ(ItemTable.size(), static_cast<std::size_t>(kMaxRecords) + 1);
  // Removing one entry makes room for one insertion, which brings N back to the limit.
  removeEntry(4);
  insertBlank(4);
  EXPECT_EQ(N(), kMaxRecords);
}

TEST_F(SlFileTest, WriteViewPositionRewritesOnlyRecords2And3) {
  std::string bytes = header(1, 4, 3) + rawRecord({{0, "1"}}) + rawRecord({{0, "2"}});
  std::string items;
  for (int i = 0; i < 20; ++i) items += rawRecord({{0, std::to_string(i)}});
  bytes += items;
  givenFile("VIEW.KTL", bytes);
  ASSERT_TRUE(loadSlFile(false));
  // What the table holds elsewhere does not reach the file.
  setField(ItemTable[6], ItemField::nomenclature, "CHANGED IN MEMORY");
  autoNumberFlag = 0;
  // The file keeps its auto-number word of 1 and its old item text although memory now differs.
  // The view words change both in the file and in ItemTable, so a later save starts from the same
  // position.
  writeViewPosition(7, 11);
  std::string expected = bytes;
  expected.replace(kRecordSize + 84, 2, wordBytes(7));
  expected.replace(2 * kRecordSize + 84, 2, wordBytes(11));
  EXPECT_EQ(dir.read("VIEW.KTL"), expected);
  EXPECT_EQ(getWord(ItemTable[1], 84), 7);
  EXPECT_EQ(getWord(ItemTable[2], 84), 11);
}

TEST_F(SlFileTest, WriteViewPositionOnAVanishedFileIsFileNotFound) {
  givenFile("VIEW.KTL", zeros(6));
  ASSERT_TRUE(loadSlFile(false));
  // The file is removed after a good load, so this checks that writing the view position opens an
  // existing file only: it raises 53 and does not create a new one.
  std::filesystem::remove(dir.file("VIEW.KTL"));
  try {
    writeViewPosition(4, 3);
    FAIL() << "no error raised";
  } catch (const console::RunTimeError& e) {
    EXPECT_EQ(e.code, 53);
  }
  EXPECT_FALSE(dir.exists("VIEW.KTL"));
}

TEST_F(SlFileTest, ReopenTakesNFromTheFileAndCreatesNothing) {
  givenFile("RE.KTL", zeros(9));
  ASSERT_TRUE(loadSlFile(false));
  // The size is now 12 * 128 + 3 = 1539 bytes, which gives N = 12 with the tail ignored. A failure
  // comes back as a return code here, not as an exception.
  dir.write("RE.KTL", zeros(12) + "abc");
  EXPECT_EQ(reopenCurrentFile(), 0);
  EXPECT_EQ(N(), 12);
  std::filesystem::remove(dir.file("RE.KTL"));
  EXPECT_EQ(reopenCurrentFile(), 53);
  EXPECT_FALSE(dir.exists("RE.KTL"));
}

TEST_F(SlFileTest, SaveAsToAnotherNameLeavesTheCurrentFileAsItWas) {
  const std::string original = header(0, 4, 3) + rawRecord({{0, "1"}});
  givenFile("CUR.KTL", original);
  ASSERT_TRUE(loadSlFile(false));
  insertBlank(5);
  insertBlank(5);
  ASSERT_EQ(writeSlFile(dir.file("COPY.KTL")), 0);
  // The copy holds the table in memory, 5 records plus 2 inserted, while the current file on disk
  // still has 5.
  EXPECT_EQ(dir.read("COPY.KTL").size(), 7u * kRecordSize);
  EXPECT_EQ(dir.read("CUR.KTL"), original);
  EXPECT_EQ(N(), 5) << "N comes from the current file after every save";
}

// The disk fills up part-way through the save: nothing of the old file is lost.
TEST_F(SlFileTest, AFailingSaveLeavesThePreviousFileByteForByte) {
  const std::string original = header(1, 4, 3) + zeros(30);
  givenFile("SAFE.KTL", original);
  ASSERT_TRUE(loadSlFile(false));
  // N grows from 34 to 44, so the save needs 44 * 128 = 5632 bytes and the limit of 2000 below
  // stops it part-way.
  for (int i = 0; i < 10; ++i) insertBlank(4);
  console::pendingChanges = true;

  struct Case {
    const char* name;
    void (*arm)(platform::FaultyFiles&);
    int code;
  };
  const Case cases[] = {
      {"disk full half-way", [](platform::FaultyFiles& f) { f.failWritesAfter(2000); }, 61},
      {"device error", [](platform::FaultyFiles& f) { f.failNext("replaceFile", 1, 57, 31); },
       57},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::FaultyFiles faulty(files);
    c.arm(faulty);
    platform::services().files = &faulty;
    EXPECT_EQ(writeSlFile(currentFullName()), c.code);
    platform::services().files = &files;
    EXPECT_EQ(dir.read("SAFE.KTL"), original);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"SAFE.KTL"});
    // A failed save keeps the pending mark and does not take N from the file, which would give 34
    // and no longer match the table of 45 entries.
    EXPECT_TRUE(console::pendingChanges);
    EXPECT_EQ(N(), 44) << "the table is kept for a later save";
  }
}

// The same through the real file service, with a real file-size limit in a child.
TEST_F(SlFileTest, AFileSizeLimitDuringTheSaveLeavesThePreviousFile) {
  const std::string original = header(0, 4, 3) + zeros(10);
  givenFile("LIMIT.KTL", original);
  ASSERT_TRUE(loadSlFile(false));
  for (int i = 0; i < 40; ++i) insertBlank(4);

  // The size limit applies to a whole process and, once lowered, may not be raisable again, so the
  // save runs in a child. The child inherits the loaded table through fork.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default SIGXFSZ kills the process that exceeds the limit. Ignored, it lets the write fail
    // with an error that the save can report.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {};
    // The save needs 54 * 128 = 6912 bytes and is cut off at 3000, while the old file of 14 * 128
    // = 1792 bytes fits under the limit.
    limit.rlim_cur = limit.rlim_max = 3000;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    int code = writeSlFile(currentFullName());
    ::_exit(code == 0 ? 0 : 100 + (code % 100));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // The child adds 100 to the code, so disk full, 61, arrives as 161 and cannot be mistaken for
  // the 0 of a successful save.
  EXPECT_EQ(WEXITSTATUS(status), 161) << "disk full reported";
  EXPECT_EQ(dir.read("LIMIT.KTL"), original);
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"LIMIT.KTL"});
}

}  // namespace
}  // namespace torvik::slfile
