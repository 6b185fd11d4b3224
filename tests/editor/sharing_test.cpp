// The editor in a shared data directory: a save or the view position over a file that
// another program changed asks first, and a link is never written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/shared_state.h"
#include "editor/editor.h"
#include "platform/posix/posix_files.h"
#include "platform/services.h"
#include "slfile/item_table.h"
#include "tests/editor/list_view_fixture.h"

namespace torvik::testing::listview {
namespace {

namespace keys = platform::keys;
namespace fs = std::filesystem;
using Keys = std::vector<platform::InputEvent>;

const char kChanged[] = "KIT.KTL Was Changed Since It Was Opened.  Overwrite It?";
const char kYesNo[] = "<Y> = Yes  <N> = No";
const char kLink[] = "LINK.KTL Is A Link.  Save It Under Another Name.";

class EditorSharing : public ListViewTest {
 protected:
  void TearDown() override {
    slfile::releaseCurrentFile();
    ListViewTest::TearDown();
  }
  bool shows(const std::string& text) const { return tty.toString().find(text) != std::string::npos; }
  // Another program saves its own version of the file while this one has it open.
  platform::InputEvent anotherProgramSaves(const std::string& bytes) {
    return then([this, bytes] { ASSERT_EQ(other.replaceFile(dir.file(kName), bytes), 0); });
  }
  platform::InputEvent expectOnScreen(const std::string& text) {
    return then([this, text] { EXPECT_TRUE(shows(text)) << tty.toString(); });
  }
  platform::InputEvent expectNotOnScreen(const std::string& text) {
    return then([this, text] { EXPECT_FALSE(shows(text)) << tty.toString(); });
  }
  platform::PosixFiles other;
};

Header titled(const std::string& title) {
  Header h;
  h.title = title;
  return h;
}

// Today two users who both save silently keep only the last one's table.
TEST_F(EditorSharing, SavingOverAFileAnotherProgramSavedAsksFirst) {
  const std::string theirs = slBytes(titled("Their Title"), numberedItems(5));
  struct Case {
    const char* name;
    Keys answer;
    bool oursWritten;
  };
  const Case cases[] = {
      {"Y overwrites", {keys::ch('y')}, true},
      // N goes to Save As; leaving it with Esc writes nothing, and the list view asks
      // whether to leave anyway.
      {"N asks for another name", {keys::ch('n'), keys::Esc, keys::ch('y')}, false},
      {"Esc writes nothing", {keys::Esc, keys::ch('y')}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeSl(numberedItems(3));
    // F5 deletes the first item: a change, saved when the list view is left.
    Keys script = {keys::F5, keys::ch('y'), anotherProgramSaves(theirs), keys::Esc,
                   expectOnScreen(kChanged), expectOnScreen(kYesNo)};
    if (c.answer[0].charCode == 'n')
      script = script + Keys{c.answer[0], expectOnScreen("SAVE AS")} + Keys(c.answer.begin() + 1, c.answer.end());
    else
      script = script + c.answer;
    EXPECT_EQ(run(script), 1);
    if (c.oursWritten) {
      ASSERT_EQ(fileRecords(), 6);
      EXPECT_EQ(fileRecord(5), itemBytes(numberedItems(3)[1]));
      EXPECT_FALSE(shows("Exists. Overwrite?")) << "one overwrite question is enough";
    } else {
      EXPECT_EQ(fileBytes(), theirs);
    }
  }
}

TEST_F(EditorSharing, AnOverwriteAgreedToIsNotAskedAboutAgain) {
  writeSl(numberedItems(3));
  const std::string theirs = slBytes(titled("Theirs"), numberedItems(4));
  // F3 with the name unchanged: the changed-file question stands for the overwrite one.
  Keys script = {keys::F5, keys::ch('y'), anotherProgramSaves(theirs), keys::F3, keys::Enter,
                 expectOnScreen(kChanged), keys::ch('y'), expectNotOnScreen("Exists. Overwrite?"),
                 keys::F5, keys::ch('y'), keys::Esc, expectNotOnScreen(kChanged)};
  EXPECT_EQ(run(script), 1);
  ASSERT_EQ(fileRecords(), 5) << "both deletions saved, the second without a question";
  EXPECT_EQ(fileRecord(5), itemBytes(numberedItems(3)[2]));
}

// Today a user who only looked at the file and left rewrites header records 2 and 3 from
// a stale copy, undoing the title another user saved meanwhile.
TEST_F(EditorSharing, LeavingWithoutChangesNeverUndoesWhatAnotherProgramSaved) {
  Header h = titled("Their New Title");
  h.savedTop = 4;
  h.savedRow = 3;
  const std::string theirs = slBytes(h, numberedItems(3));
  struct Case {
    const char* name;
    char answer;
    bool positionWritten;
  };
  const Case cases[] = {
      {"Y writes the view position only", 'y', true},
      {"N goes to Save As", 'n', false},
      {"Esc writes nothing", 27, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeSl(numberedItems(3), titled("Old Title"));
    Keys script = {keys::Down, anotherProgramSaves(theirs), keys::Esc, expectOnScreen(kChanged)};
    if (c.answer == 27)
      script.push_back(keys::Esc);
    else
      script.push_back(keys::ch(c.answer));
    // Save As, left with Esc.
    if (c.answer == 'n') script = script + Keys{expectOnScreen("SAVE AS"), keys::Esc};
    EXPECT_EQ(run(script), 1);
    std::string expected = theirs;
    if (c.positionWritten) expected.replace(2 * 128 + 84, 2, wordBytes(4));
    EXPECT_EQ(fileBytes(), expected);
  }

  // Unchanged on disk: no question, and still only the two words are written.
  writeSl(numberedItems(3));
  EXPECT_EQ(run({keys::Down, keys::Esc}), 1);
  EXPECT_FALSE(shows(kChanged));
  Header moved;
  moved.savedRow = 4;
  EXPECT_EQ(fileBytes(), slBytes(moved, numberedItems(3)));
}

// Today a save replaces the file a link points to, and leaving patches it in place.
TEST_F(EditorSharing, ALinkIsViewedButSavedOnlyUnderAnotherName) {
  fs::create_directory(dir.file("elsewhere"));
  const std::string target = slBytes(Header{}, numberedItems(3));
  dir.write("elsewhere/TARGET", target);
  ASSERT_EQ(::symlink("elsewhere/TARGET", dir.file("LINK.KTL").c_str()), 0);
  console::shared.currentFileName = "LINK.KTL";

  EXPECT_EQ(run({keys::Down, keys::Esc}), 1) << "left without a question";
  EXPECT_EQ(dir.read("elsewhere/TARGET"), target);

  // A change: the save says why it cannot go there, then asks for another name.
  Keys script = {keys::F5, keys::ch('y'), keys::Esc, expectOnScreen(kLink),
                 expectOnScreen("Press Any Key."), keys::Enter, expectOnScreen("SAVE AS")};
  script = script + repeat(keys::Backspace, static_cast<int>(dir.file("LINK.KTL").size())) +
           keys::text("copy") + Keys{keys::Enter};
  EXPECT_EQ(run(script), 1);
  EXPECT_EQ(dir.read("elsewhere/TARGET"), target);
  EXPECT_TRUE(fs::is_symlink(dir.file("LINK.KTL")));
  ASSERT_TRUE(dir.exists("COPY.KTL"));
  EXPECT_EQ(dir.read("COPY.KTL").size(), 6u * 128);
}

TEST_F(EditorSharing, SaveAsOntoALinkAsksForAnotherName) {
  writeSl(numberedItems(2));
  dir.write("VICTIM", "precious");
  ASSERT_EQ(::symlink("VICTIM", dir.file("LINK.KTL").c_str()), 0);
  Keys script = {keys::F3};
  script = script + repeat(keys::Backspace, static_cast<int>(dir.file(kName).size())) +
           keys::text("link") + Keys{keys::Enter, expectOnScreen(kLink), keys::Enter,
                                     expectOnScreen("SAVE AS"), keys::Esc, keys::Esc};
  EXPECT_EQ(run(script), 1);
  EXPECT_EQ(dir.read("VICTIM"), "precious");
  EXPECT_TRUE(fs::is_symlink(dir.file("LINK.KTL")));
}

}  // namespace
}  // namespace torvik::testing::listview
