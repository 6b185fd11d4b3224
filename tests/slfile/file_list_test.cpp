/*
 * Exercises the file picker against real files in a temporary directory, with scripted keys and a
 * headless screen. PickFiles reads the directory, draws one line per matching file and returns the
 * choice through its arguments: the pattern becomes the highlighted name, TagFlags marks the
 * tagged lines, and the result tells a choice from a cancel. ChosenFileNames then turns tags and
 * pattern into a list of names. The tags, the entries and the last chosen line outlive a call, so
 * several tests call the picker twice to see what carries over.
 */
#include <sys/stat.h>

#include <filesystem>

#include "console/console.h"
#include "console/run_time_error.h"
#include "platform/headless/faulty_files.h"
#include "platform/services.h"
#include "console/shared_state.h"
#include "slfile/file_list.h"
#include "tests/support/test_env.h"

namespace torvik::slfile {
namespace {

namespace keys = platform::keys;

std::string zeros(std::size_t bytes) { return std::string(bytes, '\0'); }

// An SL file with its list fields filled in.
std::string slFile(int items, const std::string& tam, const std::string& title,
                   const std::string& slNumber) {
  // Four records are not items, so a file with 5 items has 9 records; the list gets its count by
  // subtracting the same 4.
  std::string bytes = zeros(static_cast<std::size_t>(items + 4) * kRecordSize);
  // The title sits in the second record, the SL number and the TAM number in the third; record n
  // starts at (n - 1) * kRecordSize.
  bytes.replace(kRecordSize + 17, title.size(), title);
  bytes.replace(2 * kRecordSize + 17, slNumber.size(), slNumber);
  bytes.replace(2 * kRecordSize + 70, tam.size(), tam);
  return bytes;
}

std::string blankScreen() {
  std::string s;
  // The last row gets no newline, to match the form of con.toString().
  for (int r = 1; r <= 25; ++r) s += std::string(80, ' ') + (r < 25 ? "\n" : "");
  return s;
}

class FileListTest : public testing::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    pattern = "*.KTL";
  }
  void givenFiles(int count) {
    for (int i = 1; i <= count; ++i) {
      char name[16];
      // Zero padding keeps the sorted order equal to the numeric order, so line n of the list is
      // file n.
      std::snprintf(name, sizeof name, "F%03d.KTL", i);
      dir.write(name, zeros(512));
    }
  }
  // Runs the list with the scripted keys; false when it was still waiting at the end.
  bool pick(const std::vector<platform::InputEvent>& input) {
    con.push(input);
    pattern = "*.KTL";  // as the dispatch passes it
    // The argument works both ways: MultiSelect goes in and is still there after a choice, while a
    // cancel changes it to 1.
    result = MultiSelect;
    try {
      PickFiles(dir.path(), pattern, TagFlags, result);
    } catch (const platform::ScriptExhausted&) {
      // The keys ran out with a box still open, so the caller can examine the screen as the user
      // would see it.
      return false;
    }
    return true;
  }
  std::string pattern;
  std::int16_t result = 0;
};

TEST_F(FileListTest, LinesHoldTheHeaderFieldsAndTheItemCount) {
  struct Case {
    const char* name;
    std::uint32_t size;
    std::string record2, record3;
    std::string line;
  };
  std::string r2(kRecordSize, '\0'), r3(kRecordSize, '\0');
  r2.replace(17, 25, "TOOL KIT, GENERAL MECHANI");
  r3.replace(17, 25, "SC 4910-95-CL-A74-LONGER!");
  r3.replace(70, 6, "T30414");
  const std::string nul6(6, '\0'), nul25(25, '\0'), nul17(17, '\0');
  // The count is the number of whole 128-byte records less 4: 1152 bytes give 9 - 4 = 5, 100 bytes
  // give 0 - 4 = -4, and the 127 odd bytes of C.KTL are dropped, leaving 32767 - 4 = 32763. A
  // minus sign takes the column that is blank for other counts. The SL number is cut to 17
  // characters, and NUL bytes from the records stay in the line.
  const Case cases[] = {
      {"A.KTL", 1152, zeros(128), zeros(128),
       "A.KTL        " + nul6 + " " + nul25 + " " + nul17 + " 5      "},
      {"TOOLKIT1.KTL", 512, r2, r3,
       "TOOLKIT1.KTL T30414 TOOL KIT, GENERAL MECHANI SC 4910-95-CL-A74 0      "},
      {"x.ktl", 3 * 128, zeros(128), zeros(128),
       "x.ktl        " + nul6 + " " + nul25 + " " + nul17 + "-1      "},
      {"B.KTL", 100, zeros(128), zeros(128),
       "B.KTL        " + nul6 + " " + nul25 + " " + nul17 + "-4      "},
      {"C.KTL", 32767u * 128 + 127, zeros(128), zeros(128),
       "C.KTL        " + nul6 + " " + nul25 + " " + nul17 + " 32763  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::DirectoryEntry entry;
    entry.name = c.name;
    entry.size = c.size;
    Record a{}, b{};
    std::copy(c.record2.begin(), c.record2.end(), a.begin());
    std::copy(c.record3.begin(), c.record3.end(), b.begin());
    const std::string line = FileListLine(entry, a, b);
    EXPECT_EQ(line.size(), 71u);
    EXPECT_EQ(line, c.line);
  }
}

TEST_F(FileListTest, ThreeFilesAreShownSortedWithTitleAndLegend) {
  // The files are written out of order so that the sorting shows.
  dir.write("B.KTL", slFile(2, "T00002", "BRAVO KIT", "SL-B"));
  dir.write("A.KTL", slFile(5, "T00001", "ALPHA KIT", "SL-A"));
  dir.write("C.KTL", zeros(512));
  EXPECT_FALSE(pick({}));
  const std::string blank(80, ' ');
  const std::string expected =
      blank + "\n" + blank + "\n" + blank + "\n" + blank + "\n" + blank + "\n" + blank + "\n" +
      " ┌─File Name────TAM#───Tool Kit Title────────────SL Number─────────#ofItems─┐   \n"
      " │ A.KTL        T00001 ALPHA KIT                 SL-A              5        │   \n"
      " │ B.KTL        T00002 BRAVO KIT                 SL-B              2        │   \n"
      " │ C.KTL                                                           0        │   \n"
      " └──────────────────────────────────────────────────────────────────────────┘   \n" +
      blank + "\n" + blank + "\n" + blank + "\n" + blank + "\n" + blank + "\n" + blank + "\n" +
      blank + "\n" + blank + "\n" +
      "              █▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█               \n"
      "              █   <SPACE> = Tag/Untag A File    <◄─┘> = Start   █               \n"
      "              █▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█               \n" +
      blank + "\n" + blank + "\n" + blank;
  EXPECT_EQ(con.toString(), expected);
  // The highlight starts on the first line.
  EXPECT_EQ(con.attr(8, 4), console::masterRecord.highlightColour);
  EXPECT_EQ(con.attr(9, 4), console::masterRecord.fillColour);
}

TEST_F(FileListTest, EnterPicksTheHighlightedFileAndEscCancelsEvenWithTags) {
  dir.write("B.KTL", zeros(512));
  dir.write("A.KTL", zeros(512));
  dir.write("C.KTL", zeros(512));
  // Down moves from A.KTL to B.KTL, and the name comes back padded with blanks to 12 characters.
  ASSERT_TRUE(pick({keys::Down, keys::Enter}));
  EXPECT_EQ(result, MultiSelect);
  EXPECT_EQ(pattern, "B.KTL       ");
  // Entries count from 1, and an empty entry follows the last file.
  EXPECT_EQ(fileListEntries[1].substr(0, 5), "A.KTL");
  EXPECT_EQ(fileListEntries[3].substr(0, 5), "C.KTL");
  EXPECT_TRUE(fileListEntries[4].empty());
  EXPECT_EQ(con.toString(), blankScreen()) << "the list and the legend are gone";

  // Both Spaces set tags, yet Esc wins: the result is 1 and the pattern stays as it was passed in.
  ASSERT_TRUE(pick({keys::Space, keys::Space, keys::Esc}));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(pattern, "*.KTL");
}

TEST_F(FileListTest, SpaceTagsLinesAndEnterReturnsTheTags) {
  givenFiles(5);
  ASSERT_TRUE(pick({keys::Down, keys::Space, keys::Space, keys::Enter}));
  EXPECT_EQ(result, MultiSelect);
  std::vector<int> expected(5 + 2, 0);
  expected[2] = expected[3] = -1;
  EXPECT_EQ(TagFlags, expected);
  EXPECT_EQ(pattern, "F004.KTL    ");
  // When there are tags they alone count, and the highlighted F004.KTL is left out. Without tags
  // the pattern is the choice, with its padding removed.
  EXPECT_EQ(ChosenFileNames(TagFlags, pattern), (std::vector<std::string>{"F002.KTL", "F003.KTL"}));

  // The tags are cleared at the next call.
  ASSERT_TRUE(pick({keys::Enter}));
  EXPECT_EQ(TagFlags, std::vector<int>(5 + 2, 0));
  EXPECT_EQ(ChosenFileNames(TagFlags, pattern), std::vector<std::string>{"F004.KTL"});
}

TEST_F(FileListTest, TheBoxFitsTheFilesUpToNineAndScrollsBeyond) {
  struct Case {
    int files, bottom;
    bool scrollBar;
  };
  // The top border is on row 7 and the files start on row 8, so the bottom is row 8 + files until
  // nine files reach row 17. A tenth keeps the box at that size and puts scroll arrows in the
  // right border.
  const Case cases[] = {{3, 11, false}, {8, 16, false}, {9, 17, false}, {10, 17, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.files);
    // The directory is rebuilt so that files of the previous case do not add to the count.
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directory(dir.path());
    givenFiles(c.files);
    console::ClearScreen();
    EXPECT_FALSE(pick({}));
    EXPECT_EQ(con.text(7, 2, 2), "\xDA");
    EXPECT_EQ(con.text(c.bottom, 2, 2), "\xC0");
    EXPECT_EQ(con.text(c.bottom, 77, 77), "\xD9");
    EXPECT_EQ(con.text(c.bottom + 1, 2, 2), " ") << "nothing below the box";
    EXPECT_EQ(con.text(8, 77, 77), c.scrollBar ? "\x18" : "\xB3");
    EXPECT_EQ(con.text(c.bottom - 1, 77, 77), c.scrollBar ? "\x19" : "\xB3");
  }
}

TEST_F(FileListTest, ANineRecordFileShowsFiveItemsInColumns67To74) {
  dir.write("NINE.KTL", zeros(1152));
  dir.write("SHORT.KTL", zeros(100));
  EXPECT_FALSE(pick({}));
  EXPECT_EQ(con.text(8, 4, 16), "NINE.KTL     ");
  EXPECT_EQ(con.text(8, 67, 76), " 5        ");
  EXPECT_EQ(con.text(9, 4, 16), "SHORT.KTL    ");
  EXPECT_EQ(con.text(9, 67, 76), "-4        ") << "a short file reads as zeros";
}

TEST_F(FileListTest, TheNextListStartsOnTheLineChosenLastLimitedToTheFiles) {
  givenFiles(6);
  ASSERT_TRUE(pick({keys::Down, keys::Down, keys::Down, keys::Down, keys::Enter}));
  EXPECT_EQ(pattern, "F005.KTL    ");
  ASSERT_TRUE(pick({keys::Enter}));
  EXPECT_EQ(pattern, "F005.KTL    ");
  for (const char* gone : {"F001.KTL", "F002.KTL", "F003.KTL"})
    std::filesystem::remove(dir.file(gone));
  ASSERT_TRUE(pick({keys::Enter}));
  EXPECT_EQ(pattern, "F006.KTL    ");
}

TEST_F(FileListTest, OnlyDosNamesAreListedWhateverTheirCase) {
  dir.write("x.ktl", zeros(512));
  dir.write("LONGFILENAME.KTL", zeros(512));
  dir.write("A B.KTL", zeros(512));
  dir.write("NOTES.TXT", zeros(512));
  dir.write(".HIDDEN.KTL", zeros(512));
  std::filesystem::create_directory(dir.file("SUB.KTL"));
  // Only x.ktl passes, with its own case kept. The others fail on a base name longer than 8, a
  // blank in the name, the extension, a leading dot, or being a directory.
  ASSERT_TRUE(pick({keys::Enter}));
  EXPECT_EQ(pattern, "x.ktl       ");
  EXPECT_TRUE(fileListEntries[2].empty());
}

TEST_F(FileListTest, NoFilesFoundEndsWithResult1) {
  dir.write("NOTES.TXT", zeros(512));
  EXPECT_FALSE(pick({}));
  // The blanks around the text widen the box to columns 28 to 52.
  const std::string side = "\xDB";
  EXPECT_EQ(con.text(7, 28, 52), side + std::string(23, '\xDF') + side) << con.toString();
  EXPECT_EQ(con.text(9, 27, 53), " " + side + "    No Files Found.    " + side + " ");
  EXPECT_EQ(con.text(11, 28, 52), side + "    Press Any Key.     " + side);
  EXPECT_EQ(con.text(13, 28, 52), side + std::string(23, '\xDC') + side);
  console::ClearScreen();
  // Any key closes the message, and the call then ends like a cancel, with the pattern untouched.
  ASSERT_TRUE(pick({keys::ch('q')}));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(pattern, "*.KTL");
  EXPECT_EQ(con.toString(), blankScreen()) << "the message restores the screen";
}

TEST_F(FileListTest, AnUnreadableDirectoryShowsTheErrorThenNoFiles) {
  struct Case {
    const char* name;
    int files;
    std::string dataPath;
    const char* text;
  };
  const Case cases[] = {
      {"missing directory", 0, dir.file("NOWHERE/"), "Path not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    givenFiles(c.files);
    con.push(keys::Enter);  // dismisses the error box
    result = MultiSelect;
    // The single Enter is used up by the error box, so the exception comes from the No Files Found
    // box behind it.
    EXPECT_THROW(PickFiles(c.dataPath, pattern, TagFlags, result), platform::ScriptExhausted);
    EXPECT_NE(con.toString().find("No Files Found."), std::string::npos) << con.toString();
    console::ClearScreen();
    // One Enter for each of the two boxes lets the call run to its end.
    con.push({keys::Enter, keys::Enter});
    PickFiles(c.dataPath, pattern, TagFlags, result);
    EXPECT_EQ(result, 1);
    // The error box itself, still waiting.
    EXPECT_THROW(PickFiles(c.dataPath, pattern, TagFlags, result), platform::ScriptExhausted);
    EXPECT_NE(con.toString().find(c.text), std::string::npos) << con.toString();
    console::ClearScreen();
  }
}

TEST_F(FileListTest, AFileThatCannotBeOpenedRaisesTheErrorHandling) {
  givenFiles(2);
  platform::FaultyFiles faulty(files);
  faulty.failNext("open", 1, 70, 5);
  platform::services().files = &faulty;
  try {
    // pick() catches only ScriptExhausted, so a RunTimeError passes through to this test, carrying
    // the code 70 given to failNext.
    pick({keys::Enter});
    ADD_FAILURE() << "no error raised";
  } catch (const console::RunTimeError& e) {
    EXPECT_EQ(e.code, 70);
  }
  // The service pointer must leave the local object before that goes out of scope.
  platform::services().files = &files;
}

TEST_F(FileListTest, EveryFileIsListedHoweverMany) {
  // The counts rise, so each round adds to the files of the one before and the directory holds
  // exactly count files.
  for (int count : {200, 201, 202, 450}) {
    SCOPED_TRACE(count);
    givenFiles(count);
    char last[16];
    std::snprintf(last, sizeof last, "F%03d.KTL    ", count);
    ASSERT_TRUE(pick({keys::End, keys::Enter}));
    EXPECT_EQ(result, MultiSelect);
    EXPECT_EQ(pattern, last);
    // End shows the last file, and the thumb sits at the foot of the track.
    ASSERT_FALSE(pick({keys::End}));
    EXPECT_NE(con.toString().find(last), std::string::npos) << con.toString();
    // Row 15 is the last track cell, just above the down arrow on row 16.
    EXPECT_EQ(con.text(15, 77, 77), "\xB2");
    con.script.clear();
    char before[24];
    std::snprintf(before, sizeof before, "F%03d.KTL", count - 1);
    con.script.clear();
    // Up from the last line reaches file count - 1, so the tag must name that file and not the
    // last one.
    ASSERT_TRUE(pick({keys::End, keys::Up, keys::Space, keys::Enter}));
    EXPECT_EQ(ChosenFileNames(TagFlags, pattern), std::vector<std::string>{before});
  }
}

}  // namespace
}  // namespace torvik::slfile
