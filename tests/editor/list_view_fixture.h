// Fixtures for the list view tests: SL files from the tests' SL builder, and a run of the
// list view over scripted keys.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/shared_state.h"
#include "editor/editor.h"
#include "platform/headless/headless_console.h"
#include "platform/services.h"
#include "slfile/item_table.h"
#include "tests/support/sl_builder.h"
#include "tests/support/test_env.h"

namespace torvik::testing::listview {

// The fixtures give every field of an item, so each is written, blank-padded.
using Item = SlItem;

inline Item note(const std::string& text) { return {"", ">>> NOTE >>> ", text, "", "", "", ""}; }

struct Header {
  std::string title = "Tool Kit, General", slNumber = "SC 5180-90-CL-N26", date = "0195",
              tam = "W32593", id = "A12", kitNsn = "5180001234567";
  int autoNumbered = 0;
  int savedTop = 4;
  int savedRow = 3;
};

inline std::string slBytes(const Header& h, const std::vector<Item>& items) {
  return testing::slBytes({.title = h.title, .slNumber = h.slNumber, .date = h.date, .tam = h.tam,
                           .id = h.id, .kitNsn = h.kitNsn, .autoNumbered = h.autoNumbered,
                           .viewTop = h.savedTop, .viewRow = h.savedRow},
                          items);
}

// Items numbered 1..count with names "ITEM 1" ... and part numbers "P1" ...
inline std::vector<Item> numberedItems(int count) {
  std::vector<Item> v;
  for (int i = 1; i <= count; ++i)
    v.push_back({std::to_string(i), "5120000000" + std::to_string(100 + i), "Item " + std::to_string(i),
                 "EA", "1", "P" + std::to_string(i), ""});
  return v;
}

// The headless console with one more kind of scripted event: a step of the test that
// runs between two keys (the disk gets room again, say).
class HookedConsole : public platform::HeadlessConsole {
 public:
  static constexpr int kHookScan = 999;
  bool pollEvent(platform::InputEvent& event) override {
    while (!script.empty() && script.front().scanCode == kHookScan) {
      script.pop_front();
      if (!hooks.empty()) {
        auto hook = std::move(hooks.front());
        hooks.pop_front();
        hook();
      }
    }
    return platform::HeadlessConsole::pollEvent(event);
  }
  std::deque<std::function<void()>> hooks;
};

class ListViewTest : public WithConsole<HookedConsole> {
 protected:
  static constexpr const char* kName = "KIT.KTL";

  void SetUp() override {
    WithConsole::SetUp();
    console::shared.currentFileName = kName;
    editor::lastInsertCount = 0;
  }

  // A scripted event that runs `step` when the list view reaches it.
  platform::InputEvent then(std::function<void()> step) {
    tty.hooks.push_back(std::move(step));
    platform::InputEvent e;
    e.scanCode = HookedConsole::kHookScan;
    return e;
  }

  void writeSl(const std::vector<Item>& items, const Header& h = Header{}) {
    dir.write(kName, slBytes(h, items));
  }

  // Runs the list view over the keys. Returns its result, or -1 when it was still
  // waiting for a key once the script was used up.
  int run(const std::vector<platform::InputEvent>& keys) {
    tty.push(keys);
    std::int16_t result = -7;
    try {
      editor::openListView(result);
    } catch (const platform::ScriptExhausted&) {
      return -1;
    }
    return result;
  }

  std::string fileBytes() const { return dir.read(kName); }
  // Record k (1-based) of the file on disk.
  std::string fileRecord(int k) const { return fileBytes().substr((k - 1) * 128, 128); }
  int fileRecords() const { return static_cast<int>(fileBytes().size() / 128); }
  std::string tableField(int index, slfile::Field f) const {
    return slfile::getField(slfile::ItemTable.at(index), f);
  }
  int recordCount() const { return console::shared.recordCount; }
  int top() const { return slfile::viewTopIndex; }
  int row() const { return slfile::viewCursorRow; }
  // The row that carries the highlight bar (0 when none does, -1 when several do).
  int barRow() const {
    int found = 0;
    for (int r = 3; r <= 15; ++r) {
      if (tty.attr(r, 2) == console::RowHighlightColour) found = found == 0 ? r : -1;
    }
    return found;
  }
  // The item-number column of a screen row, trimmed.
  std::string shownNumber(int r) const { return trim(tty.text(r, 2, 5)); }
  std::string shownName(int r) const { return trim(tty.text(r, 21, 45)); }
  std::string shownRecNo(int r) const { return trim(tty.text(r, 76, 79)); }

  static std::string trim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    std::size_t b = 0;
    while (b < s.size() && (s[b] == ' ' || s[b] == '\0')) ++b;
    return s.substr(b);
  }
};

inline std::vector<platform::InputEvent> operator+(std::vector<platform::InputEvent> a,
                                                   const std::vector<platform::InputEvent>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline std::vector<platform::InputEvent> repeat(const platform::InputEvent& k, int times) {
  return std::vector<platform::InputEvent>(static_cast<std::size_t>(times), k);
}

}  // namespace torvik::testing::listview
