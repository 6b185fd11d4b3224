// The search run on the headless console: the field, the hit screens over the chosen
// files, N, E, S and Esc, "Search Again", and what the item editor leaves behind.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/prompt_box.h"
#include "console/shared_state.h"
#include "platform/headless/headless_console.h"
#include "platform/posix/posix_files.h"
#include "platform/services.h"
#include "search/search.h"
#include "slfile/item_table.h"
#include "tests/support/sl_builder.h"
#include "tests/support/test_env.h"
#include "tests/support/typing_console.h"

namespace torvik::search {
namespace {

namespace keys = platform::keys;
using platform::InputEvent;
using Keys = std::vector<InputEvent>;

// Keys as a person types them; a scripted step of the test (an event carrying the step's
// number) runs when the program waits for the key after it.
class SteppingConsole : public testing::TypingConsole {
 public:
  static constexpr int kStepScan = 999;
  bool pollEvent(InputEvent& event) override {
    if (script.empty() || script.front().scanCode == kStepScan) return false;
    return TypingConsole::pollEvent(event);
  }
  void waitForInput() override {
    while (!script.empty() && script.front().scanCode == kStepScan) {
      const auto step = static_cast<std::size_t>(script.front().charCode);
      script.pop_front();
      steps.at(step)();
    }
    TypingConsole::waitForInput();
  }
  std::vector<std::function<void()>> steps;
};

struct Item {
  std::string number, nsn, name, unit = "EA", quantity = "1", part = "", remark = "";
};

Item note(const std::string& text) { return {"", ">>> NOTE >>> ", text, "", "", "", ""}; }

// A titled header whose view position was never written (a save would write one), then
// the items.
std::string slBytes(const std::vector<Item>& items, const std::string& title = "Tool Kit") {
  std::vector<testing::SlItem> slItems;
  for (const Item& it : items)
    slItems.push_back({it.number, it.nsn, it.name, it.unit, it.quantity, it.part, it.remark});
  return testing::slBytes({.title = title, .slNumber = "SC 5180-90-CL-N26", .date = "0397",
                           .tam = "W32593", .id = "A12", .kitNsn = "5180001234567"},
                          slItems);
}

class SearchRun : public testing::WithConsole<SteppingConsole> {
 protected:
  void SetUp() override {
    WithConsole::SetUp();
    searchText.clear();
    dir.write("A.KTL", slBytes({{"1", "5120001234567", "Wrench, Open End"},
                                {"2", "5120009876543", "Pliers, Slip Joint"},
                                {"3", "5120001112223", "Wrench, Box End", "EA", "2", "BX-12"}}));
    dir.write("B.KTL", slBytes({{"1", "5120004445556", "Hammer, Ball Peen"},
                                note("wrenches are in the lid"),
                                {"3", "5120007778889", "Pliers, Long Nose"}},
                               "Wrench Set"));
    dir.write("C.KTL", slBytes({{"1", "5110001234567", "Chisel, Cold"},
                                {"2", "5120005556667", "Wrench, Pipe", "EA", "1", "", "SPARE"}}));
    for (const char* name : {"A.KTL", "B.KTL", "C.KTL"}) original[name] = dir.read(name);
  }
  // Runs the search over the keys; false when it was still waiting once they were used.
  bool run(const Keys& keys, const std::vector<std::string>& files = {"A.KTL", "B.KTL",
                                                                        "C.KTL"}) {
    tty.push(keys);
    try {
      searchFiles(files);
      return true;
    } catch (const platform::ScriptExhausted&) {
      return false;
    }
  }

  // A step that notes what the screen shows while the program waits.
  InputEvent look() {
    return then([this] { seen.push_back(where()); });
  }
  InputEvent then(std::function<void()> step) {
    tty.steps.push_back(std::move(step));
    InputEvent e;
    e.scanCode = SteppingConsole::kStepScan;
    e.charCode = static_cast<int>(tty.steps.size()) - 1;
    return e;
  }

  bool shows(int row, const std::string& text) const {
    return tty.row(row).find(text) != std::string::npos;
  }
  static std::string trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    return s;
  }
  // "again", "field <text>", "not saved", "disk full", "message", "editor <rec#>",
  // "<file> <rec#>" for a hit.
  std::string where() const {
    if (shows(14, "<A> = Search Again   <Esc> = Menu")) return "again";
    if (shows(8, "Search For> [")) return "field " + trim(tty.text(8, 36, 56));
    if (tty.toString().find("File Not Saved.") != std::string::npos) return "not saved";
    if (tty.toString().find("Not Enough Space") != std::string::npos) return "disk full";
    if (tty.toString().find("Press Any Key.") != std::string::npos) return "message";
    const std::string record = trim(tty.text(13, 45, 49));
    if (shows(21, "Back To Search")) return "editor " + record;
    if (shows(9, "Search Has Found")) return trim(tty.text(15, 3, 21)) + " " + record;
    return "?";
  }
  std::string nomenclatureShown() const { return trim(tty.text(8, 31, 55)); }

  bool unchanged(const std::string& name) const { return dir.read(name) == original.at(name); }

  std::vector<std::string> seen;
  std::map<std::string, std::string> original;
};

Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Keys repeat(const InputEvent& k, int times) { return Keys(static_cast<std::size_t>(times), k); }
const InputEvent kN = keys::ch('n'), kE = keys::ch('e'), kS = keys::ch('s'), kA = keys::ch('a');

TEST_F(SearchRun, WalksThroughEveryHitOfTheChosenFilesInTurn) {
  struct Case {
    const char* text;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      // B's NOTE line is a hit; its title is not searched.
      {"wrench", {"A.KTL 1", "A.KTL 3", "B.KTL 2", "C.KTL 2", "again"}},
      {"PLIERS", {"A.KTL 2", "B.KTL 3", "again"}},  // two of the three files
      {"cold", {"C.KTL 1", "again"}},
      {"ea", {"A.KTL 1", "A.KTL 2", "A.KTL 3", "B.KTL 1", "B.KTL 3", "C.KTL 1", "C.KTL 2",
              "again"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    searchText.clear();
    seen.clear();
    Keys keys = keys::text(c.text) + Keys{keys::Enter};
    for (std::size_t i = 0; i < c.seen.size(); ++i) keys.push_back(look()), keys.push_back(kN);
    keys.back() = keys::Esc;
    EXPECT_TRUE(run(keys));
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(searchText, c.text);
  }
  for (const char* name : {"A.KTL", "B.KTL", "C.KTL"}) EXPECT_TRUE(unchanged(name)) << name;
}

TEST_F(SearchRun, TheSearchFieldStartsWithTheTextUsedLast) {
  searchText = "pliers";
  EXPECT_FALSE(run({then([this] {
    EXPECT_EQ(tty.text(7, 21, 60), "\xDA" + std::string(38, '\xC4') + "\xBF");
    EXPECT_EQ(tty.text(8, 21, 60), "\xB3 Search For> [pliers               ]  \xB3");
    EXPECT_EQ(tty.text(9, 21, 60), "\xC0" + std::string(38, '\xC4') + "\xD9");
    EXPECT_EQ(tty.screen.cursorRow + 1, 8);
    EXPECT_EQ(tty.screen.cursorColumn + 1, 42);
  })}));
}

// The item as the item editor shows it, with the SL/kit values, beside the Help Box.
TEST_F(SearchRun, TheHitScreen) {
  EXPECT_FALSE(run(keys::text("box") + Keys{keys::Enter, then([this] {
    EXPECT_EQ(tty.toString(),
              testing::screenOf({
                  "",
                  "",
                  "                       ╔═══════════════════════════════╗",
                  "                       ║       ITEM INFORMATION        ║",
                  "                       ╟───────────────────────────────╢",
                  "                       ║ ITEM>3                        ║",
                  "                       ║ NSN >5120001112223            ║ ┌──────Help Box──────┐",
                  " ┌───────────────────┐ ║ NOM >Wrench, Box End          ║ │<N> =Find Next Match│",
                  " │ Search Has Found  │ ║ PART>BX-12                    ║ │                    │",
                  " │                   │ ║ QTY >2                        ║ │<S> =Search For     │",
                  " │        box        │ ║ UOI >EA                       ║ │     Something Else │",
                  " │                   │ ║ REM >                         ║ │                    │",
                  " │     In File       │ ║    RECORD NUMBER:   3         ║ │<E> =Edit File      │",
                  " │                   │ ╠═══════════════════════════════╣ │                    │",
                  " │       A.KTL       │ ║      SL/KIT INFORMATION       ║ │<Esc>=Main Menu     │",
                  " └───────────────────┘ ╟───────────────────────────────╢ └────────────────────┘",
                  "                       ║ TITL>Tool Kit                 ║",
                  "                       ║ NUMB>SC 5180-90-CL-N26        ║",
                  "                       ║ DATE>0397                     ║",
                  "                       ║ TAM#>W32593                   ║",
                  "                       ║ ID# >A12                      ║",
                  "                       ║ NSN >5180001234567            ║",
                  "                       ╚═══════════════════════════════╝",
                  "",
                  "",
              }));
    EXPECT_EQ(tty.attr(2, 22), console::ScreenColour());
    for (int column : {23, 40, 52}) EXPECT_EQ(tty.attr(2, column), console::InputFieldColour);
    EXPECT_EQ(tty.attr(2, 53), console::ScreenColour());
    EXPECT_EQ(tty.attr(11, 10), console::ScreenTextColour);
    EXPECT_EQ(tty.attr(1, 57), 0x17);  // the Help Box's own colours
    EXPECT_EQ(tty.attr(8, 60), 0x70);
  })}));
}

TEST_F(SearchRun, EscEndsTheSearchAtOnce) {
  struct Case {
    const char* name;
    Keys keys;
    std::vector<std::string> seen;
    std::string textAfter;
  };
  const Case cases[] = {
      {"in the field, a typed text is not kept", keys::text("hammer") + Keys{keys::Esc}, {},
       "wrench"},
      {"in a hit", Keys{keys::Enter, look(), keys::Esc}, {"A.KTL 1"}, "wrench"},
      {"in a hit of a later file", repeat(keys::Backspace, 6) + keys::text("chisel") +
                                        Keys{keys::Enter, look(), keys::Esc},
       {"C.KTL 1"}, "chisel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    searchText = "wrench";
    seen.clear();
    EXPECT_TRUE(run(c.keys));
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(searchText, c.textAfter);
    EXPECT_TRUE(tty.script.empty());
    EXPECT_EQ(tty.toString().find("Search Is Complete."), std::string::npos);
  }
}

TEST_F(SearchRun, TheEmptyTextSearchesEveryFileAndFindsNothing) {
  EXPECT_TRUE(run({keys::Enter, look(), keys::Esc}));
  EXPECT_EQ(seen, std::vector<std::string>{"again"});
  EXPECT_EQ(tty.text(7, 27, 27), "\xDB");  // rows 7 to 9, the text on row 8
  EXPECT_EQ(tty.text(8, 27, 53), "\xDB   Search Is Complete.   \xDB");
  EXPECT_EQ(tty.text(9, 53, 53), "\xDB");
}

// The question after the last file: its box from row 13 to 15, the layout put back.
TEST_F(SearchRun, SearchAgainStartsOverWithTheFirstFile) {
  const InputEvent questionShown = then([this] {
    EXPECT_NE(tty.row(8).find("Search Is Complete."), std::string::npos);
    EXPECT_EQ(tty.text(13, 20, 20), "\xDB");
    EXPECT_EQ(tty.text(14, 20, 60), "\xDB   <A> = Search Again   <Esc> = Menu   \xDB");
    EXPECT_EQ(tty.text(15, 60, 60), "\xDB");
  });
  EXPECT_TRUE(run(keys::text("box") +
                  Keys{keys::Enter, look(), kN, questionShown, look(), keys::ch('x'), kA, look()} +
                  repeat(keys::Backspace, 3) + keys::text("pliers") +
                  Keys{keys::Enter, look(), kN, look(), kN, look(), keys::Esc}));
  EXPECT_EQ(seen, (std::vector<std::string>{"A.KTL 3", "again", "field box", "A.KTL 2",
                                            "B.KTL 3", "again"}));
  EXPECT_EQ(console::PromptLayout.topRow, console::DefaultPromptLayout.topRow);
  EXPECT_EQ(console::PromptLayout.bottomRow, console::DefaultPromptLayout.bottomRow);
  EXPECT_EQ(console::PromptLayout.line1Offset, console::DefaultPromptLayout.line1Offset);
}

TEST_F(SearchRun, SInTheSecondFileAsksAgainAndStartsWithTheFirst) {
  EXPECT_TRUE(run(keys::text("hammer") + Keys{keys::Enter, look(), kS, look()} +
                  repeat(keys::Backspace, 6) + keys::text("wrench") +
                  Keys{keys::Enter, look(), keys::Esc}));
  EXPECT_EQ(seen, (std::vector<std::string>{"B.KTL 1", "field hammer", "A.KTL 1"}));
}

// Keys are told by scan code: capitals work, other keys and the mouse do nothing.
TEST_F(SearchRun, OnlyTheKeysOfTheHelpBoxAct) {
  EXPECT_TRUE(run(keys::text("wrench") +
                  Keys{keys::Enter, keys::ch('x'), keys::F1, keys::Enter, keys::mouse(9, 4),
                       keys::Space, look(), keys::ch('N'), look(), keys::Esc}));
  EXPECT_EQ(seen, (std::vector<std::string>{"A.KTL 1", "A.KTL 3"}));
}

// The item editor leaves the file as it was when nothing was changed: typing the search
// text is not a change of the SL.
TEST_F(SearchRun, EWithoutAChangeShowsTheSameItemAgainAndWritesNothing) {
  EXPECT_TRUE(run(keys::text("wrench") +
                  Keys{keys::Enter, kE, look(), keys::Esc, look(), kN, look(), keys::Esc}));
  EXPECT_EQ(seen, (std::vector<std::string>{"editor 1", "A.KTL 1", "A.KTL 3"}));
  EXPECT_TRUE(unchanged("A.KTL"));
  EXPECT_FALSE(console::pendingChanges);
}

TEST_F(SearchRun, EWithAChangeThatRemovesTheTextGoesOnWithTheNextHit) {
  EXPECT_TRUE(run(keys::text("wrench") + Keys{keys::Enter, kE, keys::Enter, keys::Enter} +
                  repeat(keys::Backspace, 16) + keys::text("spanner") +
                  Keys{keys::Esc, look(), kE, keys::Enter, keys::Enter, keys::ch('s'), keys::Esc,
                       look(), keys::Esc}));
  EXPECT_EQ(seen, (std::vector<std::string>{"A.KTL 3", "A.KTL 3"}));
  EXPECT_EQ(nomenclatureShown(), "Wrench, Box Ends");
  const std::string bytes = dir.read("A.KTL");
  EXPECT_EQ(bytes.substr(4 * 128 + 17, 25), "Spanner                  ");
  EXPECT_EQ(bytes.substr(6 * 128 + 17, 25), "Wrench, Box Ends         ");
  EXPECT_TRUE(unchanged("B.KTL"));
}

// The search looks only up to the end index the file had when its search began: of two
// items added in the editor, the one typed into the new-item slot is found, the other not.
TEST_F(SearchRun, ItemsAddedInTheEditorPastTheNewItemSlotAreNotSearched) {
  dir.write("D.KTL", slBytes({{"1", "5120001234567", "Wrench"}}));
  const Keys toName = {keys::Enter, keys::Enter};
  const Keys toNextItem = repeat(keys::Enter, 5);
  EXPECT_TRUE(run(keys::text("wrench") + Keys{keys::Enter, kE} + repeat(keys::Enter, 7) +
                      toName + keys::text("wrench two") + toNextItem + toName +
                      keys::text("wrench three") + toNextItem +
                      Keys{keys::Esc, look(), kN, look(), kN, look(), keys::Esc},
                  {"D.KTL"}));
  EXPECT_EQ(seen, (std::vector<std::string>{"D.KTL 1", "D.KTL 2", "again"}));
  EXPECT_EQ(dir.read("D.KTL").size(), 7u * 128);
}

TEST_F(SearchRun, AFileThatIsNoSlFileIsPassedOver) {
  dir.write("BAD.KTL", std::string(300, 'x'));
  EXPECT_TRUE(run(keys::text("chisel") + Keys{keys::Enter, look(), keys::Enter, look(),
                                               keys::Esc},
                  {"A.KTL", "BAD.KTL", "C.KTL"}));
  EXPECT_EQ(seen, (std::vector<std::string>{"message", "C.KTL 1"}));
}

class SearchRunWithFaults : public testing::WithFileFaults<SearchRun> {};

// Files are read while searched and taken only once one of their hits shows: a file that
// another program has open is searched, its hit is passed over with the message, and no
// lock is asked for where nothing was found.
TEST_F(SearchRunWithFaults, AFileAnotherProgramHasOpenIsPassedOverAtItsHit) {
  platform::PosixFiles other;
  platform::LockHandle theirs = 0;
  platform::LockHolder holder;
  ASSERT_EQ(other.lock(dir.file("A.KTL"), theirs, holder), platform::LockResult::Taken);
  bool told = false;
  EXPECT_TRUE(run(keys::text("pliers") + Keys{keys::Enter, look(), then([&] {
                    told = tty.toString().find("A.KTL Is Being Edited By") != std::string::npos;
                  }),
                                               keys::Enter, look(), kN, look(), keys::Esc}));
  EXPECT_EQ(seen, (std::vector<std::string>{"message", "B.KTL 3", "again"}));
  EXPECT_TRUE(told);
  EXPECT_EQ(faulty.calls("lock"), 2) << "A and B, whose hits showed; C was only read";
  other.unlock(theirs);
  for (const char* name : {"A.KTL", "B.KTL", "C.KTL"}) EXPECT_TRUE(unchanged(name)) << name;
}

// A save that cannot complete is not given up without a question; giving it up reads the
// file again, so the search shows what the file holds.
TEST_F(SearchRunWithFaults, AChangeThatCouldNotBeSavedIsGivenUpOnlyWhenTheUserSaysSo) {
  faulty.failWritesAfter(0);
  EXPECT_TRUE(run(keys::text("wrench") + Keys{keys::Enter, kE, keys::Enter, keys::Enter} +
                  repeat(keys::Backspace, 16) + keys::text("spanner") +
                  Keys{keys::Esc, look(), keys::Esc, look(), keys::ch('n'), look(), keys::Esc,
                       look(), keys::Esc, look(), keys::ch('y'), look(), keys::Esc}));
  EXPECT_EQ(seen, (std::vector<std::string>{"disk full", "not saved", "editor 1", "disk full",
                                            "not saved", "A.KTL 1"}));
  EXPECT_EQ(nomenclatureShown(), "Wrench, Open End");
  EXPECT_TRUE(unchanged("A.KTL"));
  EXPECT_FALSE(console::pendingChanges);
}

}  // namespace
}  // namespace torvik::search
