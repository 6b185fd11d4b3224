// Search > Match in the real program, in a real terminal: three tagged files, N through
// the hits, E into the item editor, a change, Esc back to the search.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/e2e/end_to_end.h"
#include "tests/support/sl_builder.h"
#include "tests/support/test_env.h"
#include "tests/support/tmux_session.h"

namespace torvik::testing {
namespace {

using namespace std::chrono_literals;

const char kMatchHelp[] = "Searches SL's for matching letters or numbers you supply.";

struct Item {
  std::string number, nsn, name;
};

// Items numbered, EA, quantity 1; the view on the first item.
std::string slFile(const std::string& title, const std::vector<Item>& items) {
  std::vector<SlItem> tools;
  for (const Item& it : items) tools.push_back({it.number, it.nsn, it.name, "EA", "1"});
  return slBytes({.title = title, .viewTop = 4, .viewRow = 3}, tools);
}

// The hit on the screen: the file in the Search Has Found box and the record number.
bool showsHit(TmuxSession& t, const std::string& file, const std::string& record,
              const std::string& name) {
  return t.waitUntil([&](const std::string& screen) {
    return screen.find("Search Has Found") != std::string::npos &&
           screen.find("\u2502" + std::string((19 - file.size()) / 2, ' ') + file) !=
               std::string::npos &&
           screen.find("RECORD NUMBER:   " + record) != std::string::npos &&
           screen.find("NOM >" + name) != std::string::npos;
  });
}

TEST(SearchEndToEnd, HitsOfThreeTaggedFilesAndAnEditInBetween) {
  TmuxSession t;
  ASSERT_TRUE(t.start()) << t.error();
  ASSERT_TRUE(t.waitFor("View and Edit SL's you have on file.")) << t.capture();
  const std::string data = t.dataDirectory();
  writeBytes(data + "ALPHA.KTL", slFile("Mechanic", {{"1", "5120001234567", "Wrench, Open End"},
                                                    {"2", "5120009876543", "Pliers"},
                                                    {"3", "5120001112223", "Wrench, Box End"}}));
  writeBytes(data + "BRAVO.KTL", slFile("Wrench Kit", {{"1", "5120004445556", "Hammer"}}));
  writeBytes(data + "CHARLIE.KTL", slFile("Plumbing", {{"1", "5110001234567", "Chisel"},
                                                      {"2", "5120005556667", "Wrench, Pipe"}}));
  const std::string bravo = readBytes(data + "BRAVO.KTL");
  const std::string charlie = readBytes(data + "CHARLIE.KTL");

  t.sendKeys({"Right", "Right"});
  ASSERT_TRUE(t.waitFor(kMatchHelp)) << t.capture();
  t.sendKey("Enter");
  ASSERT_TRUE(t.waitFor("SEARCH WHICH FILE(S)")) << t.capture();
  ASSERT_TRUE(t.waitFor("CHARLIE.KTL")) << t.capture();
  t.sendKeys({"Home", "Space", "Space", "Space", "Enter"});
  ASSERT_TRUE(t.waitFor("Search For> [")) << t.capture();
  t.sendText("WRENCH");
  t.sendKey("Enter");
  ASSERT_TRUE(showsHit(t, "ALPHA.KTL", "1", "Wrench, Open End")) << t.capture();
  EXPECT_NE(t.capture().find("<N> =Find Next Match"), std::string::npos);
  t.sendText("n");
  ASSERT_TRUE(showsHit(t, "ALPHA.KTL", "3", "Wrench, Box End")) << t.capture();

  // E, the name changed so that it no longer holds the text, Esc back to the search: the
  // file is saved and the search goes on with the next hit, in the next file (the title
  // of BRAVO is not searched).
  t.sendText("e");
  ASSERT_TRUE(t.waitFor("Back To Search")) << t.capture();
  ASSERT_TRUE(t.waitFor("Currently Editing")) << t.capture();
  t.sendKeys({"Down", "Down"});
  for (int i = 0; i < 15; ++i) t.sendKey("BSpace");
  t.sendText("socket set");
  ASSERT_TRUE(t.waitFor("NOM >Socket Set")) << t.capture();
  t.sendKey("Escape");
  ASSERT_TRUE(showsHit(t, "CHARLIE.KTL", "2", "Wrench, Pipe")) << t.capture();
  std::string alpha = slFile("Mechanic", {{"1", "5120001234567", "Wrench, Open End"},
                                          {"2", "5120009876543", "Pliers"},
                                          {"3", "5120001112223", "Socket Set"}});
  EXPECT_TRUE(waitForBytes(data + "ALPHA.KTL", alpha));

  t.sendText("N");
  ASSERT_TRUE(t.waitFor("Search Is Complete.")) << t.capture();
  ASSERT_TRUE(t.waitFor("<A> = Search Again   <Esc> = Menu")) << t.capture();
  t.sendKey("Escape");
  ASSERT_TRUE(t.waitFor(kMatchHelp)) << t.capture();
  EXPECT_EQ(readBytes(data + "BRAVO.KTL"), bravo);
  EXPECT_EQ(readBytes(data + "CHARLIE.KTL"), charlie);
}

}  // namespace
}  // namespace torvik::testing
