// Editing an SL in the real program, in a real terminal: the item editor, F4 with
// numbering, F5, F6 and leaving, checked against the bytes of the file afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/end_to_end.h"
#include "tests/support/sl_builder.h"
#include "tests/support/test_env.h"
#include "tests/support/tmux_session.h"

namespace torvik::testing {
namespace {

using namespace std::chrono_literals;

// Three numbered items under a titled header, the view on the first item.
std::vector<SlRecord> fixture() {
  return slRecords({.title = "Bench Kit", .viewTop = 4, .viewRow = 3},
                   {{"1", "5120001", "Hammer", "EA", "1", "H1", ""},
                    {"2", "5120002", "Chisel", "EA", "2", "C2", ""},
                    {"3", "5120003", "File Flat", "EA", "1", "F3", ""}});
}

// Which records differ, for the failure message.
std::string recordDiff(const std::string& path, const std::string& expected) {
  const std::string actual = readBytes(path);
  std::string out = "size " + std::to_string(actual.size()) + " vs " +
                    std::to_string(expected.size()) + "; records differing:";
  for (std::size_t k = 0; k * 128 < std::max(actual.size(), expected.size()); ++k)
    if (actual.substr(k * 128, 128) != expected.substr(k * 128, 128)) out += " " + std::to_string(k + 1);
  return out;
}

class EditorEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.start()) << t.error();
    ASSERT_TRUE(t.waitFor("View and Edit SL's you have on file.")) << t.capture();
    path = t.dataDirectory() + "BENCH.KTL";
    writeBytes(path, bytesOf(fixture()));
    // File > Open, the only file.
    t.sendKey("Enter");
    ASSERT_TRUE(t.waitFor("BENCH.KTL")) << t.capture();
    t.sendKey("Enter");
    ASSERT_TRUE(t.waitFor("File > " + t.dataDirectory() + "BENCH.KTL")) << t.capture();
  }

  TmuxSession t;
  std::string path;
};

TEST_F(EditorEndToEnd, AnEditingSessionLeavesExactlyTheExpectedFile) {
  // The item editor on the last item, through its fields onto the new-item slot, and a
  // new item typed there; moving past it keeps it.
  t.sendKeys({"End", "Enter"});
  ASSERT_TRUE(t.waitFor("ITEM INFORMATION")) << t.capture();
  t.sendKeys({"Enter", "Enter", "Enter", "Enter", "Enter", "Enter", "Enter"});
  ASSERT_TRUE(t.waitFor("RECORD NUMBER:   4")) << t.capture();
  t.sendText("4");
  t.sendKey("Enter");
  t.sendText("5120004");
  t.sendKey("Enter");
  t.sendText("pliers slip");
  t.sendKey("Enter");
  t.sendText("P4");
  t.sendKeys({"Enter", "Enter", "Enter"});
  t.sendText("ok");
  t.sendKey("Enter");
  ASSERT_TRUE(t.waitFor("RECORD NUMBER:   5")) << t.capture();
  t.sendKey("Escape");
  ASSERT_TRUE(t.waitFor("Pliers Slip")) << t.capture();

  // F4 on the new item: two items, numbered from 5.
  t.sendKeys({"Up", "F4"});
  ASSERT_TRUE(t.waitFor("Add How Many Items?")) << t.capture();
  t.sendText("2");
  t.sendKey("Enter");
  ASSERT_TRUE(t.waitFor("Do You Want To AutoNumber The New Items?")) << t.capture();
  t.sendText("y");
  ASSERT_TRUE(t.waitFor("Starting Item Number")) << t.capture();
  t.sendText("5");
  t.sendKey("Enter");
  ASSERT_TRUE(t.waitFor("AUTO NUMBERED")) << t.capture();

  // F5 on the first of them (the bar moved onto it), then a NOTE after the other.
  t.sendKey("F5");
  ASSERT_TRUE(t.waitFor("Delete Record # 5")) << t.capture();
  t.sendText("Y");
  ASSERT_TRUE(t.waitForAbsent("Delete Record #")) << t.capture();
  t.sendKey("F6");
  ASSERT_TRUE(t.waitFor("What Would You Like The NOTE Line To Say?")) << t.capture();
  t.sendText("check the lid");
  t.sendKey("Enter");
  ASSERT_TRUE(t.waitFor(">>> NOTE >>> \u2502Check The Lid")) << t.capture();

  t.sendKey("Escape");
  ASSERT_TRUE(t.waitFor("View and Edit SL's you have on file.")) << t.capture();

  std::vector<SlRecord> expected = fixture();
  putWord(expected[0], 80, 1);  // numbering turned automatic numbering on
  putWord(expected[2], 84, 9);  // the bar ended on row 9, below the NOTE line
  expected.push_back(itemRecord({"4", "5120004", "Pliers Slip", "EA", "1", "P4", "ok"}));
  SlRecord six{};
  put(six, kItemNumber, "6");
  put(six, kUnit, "EA");
  put(six, kQuantity, "1");
  expected.push_back(six);
  SlRecord note{};
  put(note, kNsn, ">>> NOTE >>> ");
  put(note, kNomenclature, "Check The Lid");
  put(note, kUnit, "");
  put(note, kQuantity, "");
  expected.push_back(note);
  EXPECT_TRUE(waitForBytes(path, bytesOf(expected))) << recordDiff(path, bytesOf(expected));
}

// Ctrl+L (field down) and Ctrl+U (next item) as terminals with key reports send them:
// modifyOtherKeys, the kitty protocol, and the plain control bytes.
TEST_F(EditorEndToEnd, CtrlKeysOfTheItemEditorArriveThroughEveryKeyReport) {
  struct Case {
    const char* name;
    std::string ctrlL, ctrlU;
  };
  const Case cases[] = {
      {"modifyOtherKeys", "\x1b[27;5;108~", "\x1b[27;5;117~"},
      {"kitty", "\x1b[108;5u", "\x1b[117;5u"},
      {"control bytes", "\x0c", "\x15"},
  };
  std::vector<SlRecord> expected = fixture();
  std::string first = "5120001", second = "5120002";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.sendKeys({"Home", "Enter"});
    ASSERT_TRUE(t.waitFor("RECORD NUMBER:   1")) << t.capture();
    t.sendBytes(c.ctrlL);  // ITEM -> NSN
    t.sendText("X");
    t.sendBytes(c.ctrlU);  // the next item, still on NSN
    ASSERT_TRUE(t.waitFor("RECORD NUMBER:   2")) << t.capture();
    t.sendText("Y");
    t.sendKey("Escape");
    ASSERT_TRUE(t.waitFor("Inventory Information")) << t.capture();
    first += "X";
    second += "Y";
    put(expected[4], kNsn, first);
    put(expected[5], kNsn, second);
    EXPECT_TRUE(waitForBytes(path, bytesOf(expected))) << recordDiff(path, bytesOf(expected));
  }
}

}  // namespace
}  // namespace torvik::testing
