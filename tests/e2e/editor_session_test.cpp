// Editing an SL in the real program, in a real terminal: the item editor, F4 with
// numbering, F5, F6 and leaving, checked against the bytes of the file afterwards.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_env.h"
#include "tests/support/tmux_session.h"

namespace torvik::testing {
namespace {

using namespace std::chrono_literals;
using Record = std::array<std::uint8_t, 128>;

// Field offsets as the file stores them.
struct Field {
  int offset, width;
};
constexpr Field kNumber{0, 4}, kNsn{4, 13}, kName{17, 25}, kUnit{42, 2}, kQty{44, 3},
    kPart{47, 13}, kRemark{63, 6}, kTitle{17, 25};

void put(Record& r, Field f, const std::string& text) {
  for (int i = 0; i < f.width; ++i)
    r[f.offset + i] = i < static_cast<int>(text.size()) ? static_cast<std::uint8_t>(text[i]) : ' ';
}

void putWord(Record& r, int offset, int value) {
  r[offset] = static_cast<std::uint8_t>(value & 0xFF);
  r[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

Record item(const std::string& number, const std::string& nsn, const std::string& name,
            const std::string& part, const std::string& qty, const std::string& unit,
            const std::string& remark) {
  Record r{};
  put(r, kNumber, number);
  put(r, kNsn, nsn);
  put(r, kName, name);
  put(r, kPart, part);
  put(r, kQty, qty);
  put(r, kUnit, unit);
  put(r, kRemark, remark);
  return r;
}

std::string bytesOf(const std::vector<Record>& records) {
  std::string out;
  for (const Record& r : records) out.append(reinterpret_cast<const char*>(r.data()), r.size());
  return out;
}

// Three numbered items under a titled header, the view on the first item.
std::vector<Record> fixture() {
  std::vector<Record> records(4, Record{});
  put(records[1], kTitle, "Bench Kit");
  putWord(records[1], 84, 4);
  putWord(records[2], 84, 3);
  records.push_back(item("1", "5120001", "Hammer", "H1", "1", "EA", ""));
  records.push_back(item("2", "5120002", "Chisel", "C2", "2", "EA", ""));
  records.push_back(item("3", "5120003", "File Flat", "F3", "1", "EA", ""));
  return records;
}

// Waits until the file holds the expected bytes (a save may still be under way).
bool waitForBytes(const std::string& path, const std::string& expected) {
  const auto end = std::chrono::steady_clock::now() + 8000ms;
  while (std::chrono::steady_clock::now() < end) {
    if (readBytes(path) == expected) return true;
    std::this_thread::sleep_for(20ms);
  }
  return readBytes(path) == expected;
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

  std::vector<Record> expected = fixture();
  putWord(expected[0], 80, 1);  // numbering turned automatic numbering on
  putWord(expected[2], 84, 9);  // the bar ended on row 9, below the NOTE line
  expected.push_back(item("4", "5120004", "Pliers Slip", "P4", "1", "EA", "ok"));
  Record six{};
  put(six, kNumber, "6");
  put(six, kUnit, "EA");
  put(six, kQty, "1");
  expected.push_back(six);
  Record note{};
  put(note, kNsn, ">>> NOTE >>> ");
  put(note, kName, "Check The Lid");
  put(note, kUnit, "");
  put(note, kQty, "");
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
  std::vector<Record> expected = fixture();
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
