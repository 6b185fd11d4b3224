// Text typed into a question's field is an answer, not SL data: a question left with Esc
// leaves the file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/editor/list_view_fixture.h"

namespace torvik::testing::listview {
namespace {

namespace keys = platform::keys;
using platform::InputEvent;

class QuestionAnswer : public ListViewTest {
 protected:
  ino_t inode() const {
    struct stat st {};
    ::stat(dir.file(kName).c_str(), &st);
    return st.st_ino;
  }
};

TEST_F(QuestionAnswer, EscAfterTypingLeavesTheFileByteIdentical) {
  const std::string copyName = "COPY";
  struct Case {
    const char* question;
    int autoNumbered;
    std::vector<InputEvent> keys;  // everything before the Esc that leaves the list view
  };
  auto clearName = [this] {
    return repeat(keys::Backspace, static_cast<int>((dir.path() + kName).size()));
  };
  const std::vector<Case> cases = {
      {"Save As name", 0, {keys::F3, keys::ch('a'), keys::Backspace, keys::Esc}},
      {"Save As name after a copy was saved", 0,
       std::vector<InputEvent>{keys::F4, keys::Enter, keys::ch('n'), keys::F3} + clearName() +
           keys::text(copyName) +
           std::vector<InputEvent>{keys::Enter, keys::F3, keys::ch('a'), keys::Backspace,
                                   keys::Esc}},
      {"numbering start of range", 0, {keys::F7, keys::ch('i'), keys::ch('5'), keys::Esc}},
      {"numbering end of range", 0,
       {keys::F7, keys::ch('i'), keys::Enter, keys::ch('9'), keys::Esc}},
      {"renumbering start number", 1,
       {keys::F7, keys::ch('r'), keys::Enter, keys::Enter, keys::ch('7'), keys::Esc}},
      {"count of new items", 0, {keys::F4, keys::ch('3'), keys::Esc}},
      // On a numbered item F6 inserts the line first, a change of its own.
      {"NOTE line text", 0, {keys::F6, keys::ch('x'), keys::Esc}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    Header h;
    h.autoNumbered = c.autoNumbered;
    writeSl({note("Keep Dry"), numberedItems(1)[0], numberedItems(2)[1]}, h);
    std::remove(dir.file("COPY.KTL").c_str());
    const std::string before = fileBytes();
    const ino_t inodeBefore = inode();
    EXPECT_EQ(run(c.keys + std::vector<InputEvent>{keys::Esc}), 1);
    EXPECT_FALSE(console::pendingChanges);
    EXPECT_EQ(fileBytes(), before);
    // Not even saved with the same bytes: a save replaces the file.
    EXPECT_EQ(inode(), inodeBefore);
    tty.script.clear();
  }
}

}  // namespace
}  // namespace torvik::testing::listview
