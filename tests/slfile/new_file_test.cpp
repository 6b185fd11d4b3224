/*
 * Tests the two dialogs that create and delete an SL file, using scripted keys and a temporary
 * directory. NewFile asks for a name, refuses one that is taken, and otherwise writes an empty
 * file and makes it the current one. DeleteFile asks about the file named in
 * console::shared.currentFileName and removes it on Y. Both report through a result argument, and
 * the helpers return false when a dialog was still waiting as the keys ran out. Screen, disk and
 * shared state are then compared with what the answer should have caused.
 */
#include <filesystem>

#include "console/console.h"
#include "console/shared_state.h"
#include "slfile/file_list.h"
#include "tests/support/test_env.h"

namespace torvik::slfile {
namespace {

namespace keys = platform::keys;
namespace fs = std::filesystem;

// Lock files are left out so that comparisons see only the files a user would. The sort is needed
// because directory iteration has no fixed order.
std::vector<std::string> namesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(directory))
    if (!testing::isLockFileName(e.path().filename().string()))
      names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<platform::InputEvent> typed(const std::string& text,
                                        std::initializer_list<platform::InputEvent> then) {
  auto events = keys::text(text);
  events.insert(events.end(), then);
  return events;
}

void makeReadOnly(const std::string& path) {
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

class NewFileTest : public testing::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // Old values are planted so that a test can tell whether NewFile replaced them or left them
    // alone.
    console::shared.currentFileName = "OLD.KTL";
    currentItemIndex = 9;
  }
  // Runs NewFile with the scripted keys; false when it was still waiting at the end.
  bool newFile(const std::vector<platform::InputEvent>& input) {
    con.push(input);
    try {
      NewFile(result);
    } catch (const platform::ScriptExhausted&) {
      return false;
    }
    return true;
  }
  std::int16_t result = 0;
};

TEST_F(NewFileTest, TheDialogAsksForTheNameInUpperCase) {
  EXPECT_FALSE(newFile({}));
  int row = 0, column = 0;
  console::GetCursor(row, column);
  EXPECT_EQ(row, 9);
  // The question starts in column 20 and its 26th character is the bracket, in column 45.
  EXPECT_EQ(column, 46) << "the cursor waits on the first cell between the brackets";
  EXPECT_EQ(con.text(9, 18, 62), "\xBA What is the File's Name> [        ].KTL   \xBA");

  // The hyphen, blank and dot are not accepted, so toolkit1 fills the eight cells and the x is a
  // ninth character that finds no room.
  EXPECT_FALSE(newFile(keys::text("tool-kit 1.x")));
  EXPECT_EQ(con.text(2, 29, 51), std::string(23, '\xDB').replace(1, 21, 21, '\xDF'));
  EXPECT_EQ(con.text(3, 36, 43), "NEW FILE");
  EXPECT_EQ(con.text(8, 18, 18), "\xC9");
  EXPECT_EQ(con.text(10, 62, 62), "\xBC");
  EXPECT_EQ(con.text(9, 20, 58), "What is the File's Name> [TOOLKIT1].KTL");
  console::GetCursor(row, column);
  EXPECT_EQ(row, 9);
}

TEST_F(NewFileTest, ALowerCaseNameCreatesAndLoadsTheUpperCaseFile) {
  ASSERT_TRUE(newFile(typed("toolkit1", {keys::Enter})));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(console::shared.currentFileName, "TOOLKIT1.KTL");
  // An empty SL is four zeroed records of 128 bytes, which is why the record count and the current
  // index below are both 4 and the table has one entry more.
  EXPECT_EQ(dir.read("TOOLKIT1.KTL"), std::string(512, '\0'));
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"TOOLKIT1.KTL"});
  EXPECT_EQ(console::shared.recordCount, 4);
  EXPECT_EQ(ItemTable.size(), 5u);
  EXPECT_EQ(currentItemIndex, 4);
  EXPECT_EQ(con.beeps, 0);
}

TEST_F(NewFileTest, ANinthCharacterSoundsTheBell) {
  ASSERT_TRUE(newFile(typed("abcdefghi", {keys::Enter})));
  EXPECT_GE(con.beeps, 1);
  // The i is refused with a beep and the first eight letters stand.
  EXPECT_EQ(console::shared.currentFileName, "ABCDEFGH.KTL");
  EXPECT_TRUE(dir.exists("ABCDEFGH.KTL"));
}

TEST_F(NewFileTest, EscOrAnEmptyNameMakesNothing) {
  // A blank is not taken into the name, so Space and Enter amount to an empty name.
  const std::vector<platform::InputEvent> inputs[] = {
      {keys::Esc}, {keys::ch('a'), keys::Esc}, {keys::Enter}, {keys::Space, keys::Enter}};
  for (const auto& input : inputs) {
    // The reset makes sure that the -2 comes from this input and not from the one before.
    result = 0;
    ASSERT_TRUE(newFile(input));
    EXPECT_EQ(result, -2);
    EXPECT_EQ(console::shared.currentFileName, "OLD.KTL");
    EXPECT_TRUE(namesIn(dir.path()).empty());
  }
}

TEST_F(NewFileTest, ANameThatIsTakenInAnyFormIsRefused) {
  struct Case {
    const char* name;
    void (*make)(const testing::TempDir&);
  };
  // The check ignores case and covers whatever holds the name, not just ordinary files, so nothing
  // existing is overwritten or followed.
  const Case cases[] = {
      {"a file", [](const testing::TempDir& d) { d.write("TAKEN.KTL", "keep"); }},
      {"a read-only file",
       [](const testing::TempDir& d) {
         d.write("TAKEN.KTL", "keep");
         makeReadOnly(d.file("TAKEN.KTL"));
       }},
      {"a lower-case file", [](const testing::TempDir& d) { d.write("taken.ktl", "keep"); }},
      {"a directory", [](const testing::TempDir& d) { fs::create_directory(d.file("TAKEN.KTL")); }},
      // Creating through a link that points nowhere would make a file outside the directory.
      {"a dangling link",
       [](const testing::TempDir& d) { fs::create_symlink(d.file("ELSEWHERE"), d.file("TAKEN.KTL")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty directory. Keep the dangling link as the last case:
    // fs::permissions follows links and would throw on one without a target.
    for (const auto& e : fs::directory_iterator(dir.path())) {
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
      fs::remove_all(e.path());
    }
    c.make(dir);
    const auto before = namesIn(dir.path());
    result = 0;
    // This run stops at the message; the next one has an extra Enter to dismiss it and so returns.
    EXPECT_FALSE(newFile(typed("taken", {keys::Enter})));
    EXPECT_NE(con.row(9).find("File Already Exists."), std::string::npos) << con.toString();
    EXPECT_NE(con.row(11).find("Press Any Key."), std::string::npos);
    ASSERT_TRUE(newFile(typed("taken", {keys::Enter, keys::Enter})));
    EXPECT_EQ(result, -2);
    EXPECT_EQ(console::shared.currentFileName, "OLD.KTL");
    EXPECT_EQ(namesIn(dir.path()), before);
    // Only ordinary files have contents to compare; the directory and the dangling link are
    // covered by the name check above.
    if (fs::is_regular_file(dir.file(before[0]))) {
      EXPECT_EQ(dir.read(before[0]), "keep");
    }
  }
}

class DeleteFileTest : public testing::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    dir.write("KIT.KTL", std::string(512, '\0'));
    console::shared.currentFileName = "KIT.KTL";
  }
  bool deleteFile(const std::vector<platform::InputEvent>& input) {
    con.push(input);
    try {
      DeleteFile(result);
    } catch (const platform::ScriptExhausted&) {
      return false;
    }
    return true;
  }
  std::int16_t result = 0;
};

TEST_F(DeleteFileTest, AsksWithTheFileName) {
  EXPECT_FALSE(deleteFile({}));
  EXPECT_NE(con.row(9).find("Are you sure you want to delete:"), std::string::npos)
      << con.toString();
  EXPECT_NE(con.row(11).find("File> KIT.KTL  <Y> = Yes  <N> = No"), std::string::npos);
}

TEST_F(DeleteFileTest, TheAnswerDecides) {
  struct Case {
    platform::InputEvent key;
    bool deleted;
    int result;
  };
  // Y and N both end with 0, so the result alone does not say whether the file is gone; Esc is
  // told apart by 2.
  const Case cases[] = {
      {keys::ch('Y'), true, 0}, {keys::ch('y'), true, 0}, {keys::ch('N'), false, 0},
      {keys::ch('n'), false, 0}, {keys::Esc, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key.keyText);
    // A Y in the previous case deleted the file, so it is written again.
    dir.write("KIT.KTL", std::string(512, '\0'));
    result = 0;
    const std::string before = con.toString();
    // Other keys are not an answer.
    ASSERT_TRUE(deleteFile({keys::ch('x'), keys::F1, c.key}));
    EXPECT_EQ(dir.exists("KIT.KTL"), !c.deleted);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(con.toString(), before);
  }
}

TEST_F(DeleteFileTest, AReadOnlyFileIsLeftWithoutAMessage) {
  makeReadOnly(dir.file("KIT.KTL"));
  const std::string before = con.toString();
  // On POSIX, removing a file depends on the directory's permissions, so it is the file's own
  // missing write permission that DeleteFile has to respect here.
  ASSERT_TRUE(deleteFile({keys::ch('y')}));
  EXPECT_TRUE(dir.exists("KIT.KTL"));
  EXPECT_EQ(con.toString(), before);
}

TEST_F(DeleteFileTest, AFileRemovedMeanwhileShowsFileNotFound) {
  // The file disappears before the question is answered, so the failure comes at the deletion
  // itself. Once its message is dismissed the result is still 0.
  fs::remove(dir.file("KIT.KTL"));
  EXPECT_FALSE(deleteFile({keys::ch('y')}));
  EXPECT_NE(con.row(9).find("File not found"), std::string::npos) << con.toString();
  EXPECT_NE(con.row(11).find("Press Any Key."), std::string::npos);
  ASSERT_TRUE(deleteFile({keys::ch('y'), keys::Enter}));
  EXPECT_EQ(result, 0);
}

TEST_F(DeleteFileTest, OnlyTheFileOfThatExactNameIsDeleted) {
  // Needs a file system that tells case apart. The second file is read-only, so a lookup that
  // ignored case could also wrongly keep KIT.KTL.
  dir.write("kit.ktl", "other");
  makeReadOnly(dir.file("kit.ktl"));
  ASSERT_TRUE(deleteFile({keys::ch('y')}));
  EXPECT_FALSE(dir.exists("KIT.KTL"));
  EXPECT_EQ(dir.read("kit.ktl"), "other");
}

}  // namespace
}  // namespace torvik::slfile
