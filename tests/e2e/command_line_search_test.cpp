// torvik search in a session without a terminal: the hits Search > Match shows, one line
// each, UTF-8, and grep's exit statuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/shared_state.h"
#include "platform/headless/headless_console.h"
#include "platform/services.h"
#include "search/search.h"
#include "tests/e2e/command_line_run.h"

namespace torvik::testing {
namespace {

namespace keys = platform::keys;

// Search > Match with someone at the keyboard who types the text, notes every hit the
// screen shows and presses N, then Esc at "Search Again" (whose box covers the last hit).
class HitRecorder : public platform::HeadlessConsole {
 public:
  explicit HitRecorder(std::string text) : text_(std::move(text)) {}
  std::vector<std::string> hits;  // "FILE:ITEM:NSN:NOMENCLATURE" as the screen shows them

  // The screen is read only once the queued keys are used up, since one push of text and Enter may
  // serve several waits. New keys are queued before the base class is asked to wait, so it finds
  // them in the script.
  void waitForInput() override {
    if (script.empty()) {
      // Once the text is typed, a prompt still on screen no longer matches here. The later
      // branches get their turn and the text isn't entered twice.
      if (contains("Search For>") && !typed_) {
        push(keys::text(text_)).push(keys::Enter);
        typed_ = true;
      } else if (contains("<A> = Search Again")) {
        push(keys::Esc);
      } else if (contains("Search Has Found")) {
        // Fixed screen cells: the file name is on row 15, the item, NSN and nomenclature on rows 6
        // to 8 from column 31. Both ends count, so 31 to 43 is the 13 characters of an NSN. A
        // change to the screen layout must be followed here.
        hits.push_back(trimmed(15, 3, 21) + ":" + trimmed(6, 31, 34) + ":" + trimmed(7, 31, 43) +
                       ":" + trimmed(8, 31, 55));
        push(keys::ch('n'));
      }
    }
    HeadlessConsole::waitForInput();
  }

 private:
  bool contains(const std::string& s) const { return toString().find(s) != std::string::npos; }
  // An all-blank field comes back empty, which is why a NOTE line without an item number gives two
  // colons in a row: "ALPHA.KTL::>>> NOTE >>>:Clean Each Part".
  std::string trimmed(int row, int first, int last) const {
    std::string t = text(row, first, last);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    while (!t.empty() && t.front() == ' ') t.erase(0, 1);
    return t;
  }
  std::string text_;
  bool typed_ = false;
};

const KitHeader kHeavy{"Heavy Equipment Kit", "SC 4910-95-A74", "9801", "", "", ""};

std::string alpha() {
  return kitBytes(kHeavy, {{"1", "3110001234567", "Bearing, Ball", "EA", "2", "", ""},
                          {"2", "5330001234568", "Seal, Lip", "PR", "1", "", ""},
                          kitNote("Clean Each Part"),
                          {"", "5120001234569", "Wrench", "SE", "1", "", ""},
                          {"4", "5120001234570", "Hammer", "EA", "1", "", ""}});
}

std::string bravo() {
  return kitBytes({"Lube Kit", "", "", "", "", ""},
                 {{"1", "4930001234571", "Grease Gun", "BX", "1", "", ""},
                  {"2", "4930001234572", "Oiler", "KT", "1", "", ""}});
}

class SearchCommand : public CommandLineTest {
 protected:
  void SetUp() override {
    CommandLineTest::SetUp();
    writeBytes(data + "ALPHA.KTL", alpha());
    writeBytes(data + "BRAVO.KTL", bravo());
  }

  // The hits Search > Match shows for the text in the files, in order.
  std::vector<std::string> searchMatch(const std::string& text,
                                       const std::vector<std::string>& names) {
    HitRecorder recorder(text);
    // The recorder lives only in this call, so the shared console pointer goes back to con before
    // the return. InitConsole comes after the swap so that it runs with the recorder in place.
    platform::services().console = &recorder;
    console::InitConsole(console::masterRecord);
    console::shared.dataPath = data;
    // The search text is global and outlives a call; cleared, it can't carry one round's text into
    // the next.
    search::searchText.clear();
    search::searchFiles(names);
    platform::services().console = &con;
    return recorder.hits;
  }
};

// No hits give an empty string, just what the command must print when it finds nothing.
std::string lines(const std::vector<std::string>& hits) {
  std::string out;
  for (const std::string& h : hits) out += h + "\n";
  return out;
}

TEST_F(SearchCommand, PrintsTheHitsSearchMatchShows) {
  // "ea" is in units of issue EA, in Bearing, Seal and the NOTE line; "Heavy" only in a
  // header; "567Bear" spans the NSN and the nomenclature.
  for (const std::string text : {"ea", "EA", "567bear", "Heavy", "grease"}) {
    // The screen search gets full file names, the command gets them without .KTL, yet both must
    // report "ALPHA.KTL".
    const std::vector<std::string> shown = searchMatch(text, {"ALPHA.KTL", "BRAVO.KTL"});
    const TorvikRun run = torvik({"search", "--data", data, text, "ALPHA", "BRAVO"});
    EXPECT_EQ(run.out, lines(shown)) << text;
    EXPECT_EQ(run.status, shown.empty() ? 1 : 0) << text;
    EXPECT_EQ(run.err, "") << text;
  }
  // Bearing matches in its nomenclature and in its unit but is listed once; Hammer matches by its
  // unit alone. Wrench, with unit SE, is the one record left out.
  EXPECT_EQ(searchMatch("ea", {"ALPHA.KTL"}),
            (std::vector<std::string>{"ALPHA.KTL:1:3110001234567:Bearing, Ball",
                                      "ALPHA.KTL:2:5330001234568:Seal, Lip",
                                      "ALPHA.KTL::>>> NOTE >>>:Clean Each Part",
                                      "ALPHA.KTL:4:5120001234570:Hammer"}));
}

TEST_F(SearchCommand, WithoutNamesSearchesEverySlFileOfTheDataPathByName) {
  // Written after ALPHA and BRAVO but expected first, so the order of creation can't pass for
  // order by name. GREASE.TXT holds the word too and must stay out because of its extension.
  writeBytes(data + "AARDVARK.KTL", kitBytes({}, {{"9", "1", "Grease, Auto", "", "", "", ""}}));
  writeBytes(data + "GREASE.TXT", "Grease\r\n");
  const TorvikRun run = torvik({"search", "--data", data, "grease"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "AARDVARK.KTL:9:1:Grease, Auto\n"
            "BRAVO.KTL:1:4930001234571:Grease Gun\n");
}

TEST_F(SearchCommand, CodePage437ComesOutAsUtf8AndNoControlCodeGetsThrough) {
  // Byte AB is one half in code page 437, C2 BD in UTF-8, so the argument has to be converted
  // before it can match. Byte 1B would start the terminal's clear-screen sequence; it comes out as
  // the left arrow, E2 86 90.
  writeBytes(data + "ODD.KTL",
             kitBytes({}, {{"1", "5120001234573", "Shim \xAB In \x1B[2J", "EA", "1", "", ""}}));
  const TorvikRun run = torvik({"search", "--data", data, "\xC2\xBD In", "ODD"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "ODD.KTL:1:5120001234573:Shim \xC2\xBD In \xE2\x86\x90[2J\n");
}

TEST_F(SearchCommand, ExitStatusesAreGreps) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  };
  // "Lube Kit" is the title of BRAVO, so status 1 shows that headers aren't searched. An empty
  // text finds nothing rather than everything. The missing file comes before BRAVO in the
  // arguments, yet BRAVO's hit is still printed.
  const std::vector<Case> cases = {
      {{"oiler"}, 0, "BRAVO.KTL:2:4930001234572:Oiler\n", ""},
      {{"xylophone"}, 1, "", ""},
      {{""}, 1, "", ""},
      {{"Lube Kit", "BRAVO"}, 1, "", ""},
      // A named file that is missing is trouble, whatever the others hold.
      {{"oiler", "MISSING", "BRAVO"}, 2, "BRAVO.KTL:2:4930001234572:Oiler\n",
       "torvik: " + data + "MISSING.KTL: no such SL file\n"},
      {{"euro \xE2\x82\xAC"}, 2, "",
       "torvik: euro \xE2\x82\xAC: the text is not UTF-8 or holds a character code page 437 "
       "lacks\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"search", "--data", data};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const TorvikRun run = torvik(args);
    EXPECT_EQ(run.status, c.status) << c.args.front();
    EXPECT_EQ(run.out, c.out) << c.args.front();
    EXPECT_EQ(run.err, c.err) << c.args.front();
  }
}

TEST_F(SearchCommand, ANameWithADirectoryIsShownWithIt) {
  // Without --data, the file is found by the path in its name alone, and the hit repeats that
  // path.
  const TorvikRun run = torvik({"search", "oiler", data + "BRAVO.KTL"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, data + "BRAVO.KTL:2:4930001234572:Oiler\n");
}

}  // namespace
}  // namespace torvik::testing
