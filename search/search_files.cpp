#include <string>
#include <vector>

#include "console/console.h"
#include "console/field_editor.h"
#include "console/prompt_box.h"
#include "console/shared_state.h"
#include "console/stored_screen.h"
#include "editor/editor.h"
#include "search/search.h"
#include "slfile/item_table.h"

namespace torvik::search {

std::string searchText;

namespace {

using slfile::Field;
using slfile::ItemTable;
using slfile::Record;
namespace ItemField = slfile::ItemField;
namespace Header = slfile::Header;

namespace key {
constexpr int Esc = 1, E = 18, S = 31, N = 49;
}

const char kSearchPrompt[] = "Search For> [                     ]";
constexpr int kTextRow = 8, kTextColumn = 36;
const char kNotSaved[] = "File Not Saved.  Leave Anyway And Lose The Changes?";

// The value cells of the ITEM INFORMATION panel, drawn at column 23 as the item editor
// draws it.
constexpr int kValueColumn = 31;
struct ItemValue {
  Field field;
  int row;
};
const ItemValue kItemValues[] = {
    {ItemField::itemNumber, 6}, {ItemField::nsn, 7},      {ItemField::nomenclature, 8},
    {ItemField::partNumber, 9}, {ItemField::quantity, 10}, {ItemField::unitOfIssue, 11},
    {ItemField::remark, 12},
};
struct HeaderValue {
  slfile::HeaderField header;
  int row;
};
const HeaderValue kHeaderValues[] = {
    {Header::title, 17},     {Header::slNumber, 18}, {Header::date, 19},
    {Header::tamNumber, 20}, {Header::idNumber, 21}, {Header::kitNsn, 22},
};

enum class State { Ask, New, Running };
enum class Outcome { Complete, AskAgain, Menu };

// Gives the file up however its search ends, an error's restart included.
struct CurrentFile {
  CurrentFile() = default;
  CurrentFile(const CurrentFile&) = delete;
  CurrentFile& operator=(const CurrentFile&) = delete;
  ~CurrentFile() { slfile::releaseCurrentFile(); }
};

// The field starts with the text used last; only a text ended with Enter is kept.
bool askSearchText() {
  using namespace console;
  DrawBox(7, 21, 9, 60, 0, ScreenTextColour, 0);
  PrintAt(kTextRow, 23, kSearchPrompt, ScreenTextColour);
  SetCursor(kTextRow, kTextColumn);
  // The shared flag may still be 1 from the item editor; the old text is edited, not
  // replaced by the first key.
  FirstKeyReplaces = 2;
  std::string text = searchText;
  int exitCode = 0;
  EditAnswerField(text, kSearchTextWidth, 2, ":1:", exitCode);
  if (exitCode == key::Esc) return false;
  searchText = text;
  return true;
}

void drawSearchScreen() {
  console::ClearScreen();
  console::StoredScreen(console::StoredImage::ItemInformation, 0, 23);
  console::StoredScreen(console::StoredImage::HelpBox, 0, 0);
}

int centredColumn(const std::string& text) { return 12 - static_cast<int>(text.size()) / 2; }

void showHit(int index) {
  using namespace console;
  const Record& item = ItemTable[static_cast<std::size_t>(index)];
  for (const ItemValue& v : kItemValues)
    PrintAt(v.row, kValueColumn, slfile::getField(item, v.field), ScreenTextColour);
  std::string number = " " + std::to_string(index - 3);
  if (number.size() < 5) number.resize(5, ' ');
  PrintAt(13, 45, number, ScreenTextColour);
  for (const HeaderValue& v : kHeaderValues)
    PrintAt(v.row, kValueColumn, slfile::getField(ItemTable[v.header.entry], v.header.field),
            ScreenTextColour);

  PrintAt(2, 23, std::string(30, ' '), InputFieldColour);
  DrawBox(8, 2, 16, 22, 0, ScreenTextColour, 4);
  PrintAt(9, 4, "Search Has Found", ScreenTextColour);
  PrintAt(11, centredColumn(searchText), searchText, ScreenTextColour);
  PrintAt(13, 8, "In File", ScreenTextColour);
  const std::string name = TrimField(shared.currentFileName);
  PrintAt(15, centredColumn(name), name, ScreenTextColour);
}

// N, E, S or Esc, told by scan code; other keys and the mouse do nothing here.
int waitForHitKey() {
  console::ConsoleRecord& ev = console::masterRecord;
  std::string keyText;
  for (;;) {
    console::ReadInput(ev, keyText);
    if (ev.scanCode == 0 && ev.charCode == 0) {
      if (ev.leftButton == 0 && ev.rightButton == 0) console::WaitForInput();
      continue;
    }
    if (keyText.empty()) continue;
    switch (ev.scanCode) {
      case key::N:
      case key::E:
      case key::S:
      case key::Esc:
        return ev.scanCode;
      default:
        break;
    }
  }
}

// The item editor on a hit. A save that did not complete is not given up without the
// user's word, as when leaving the list view; giving it up reads the file again, so the
// search goes on over what the file holds. False when the file can no longer be read.
bool editHit(int index) {
  for (;;) {
    console::ClearScreen();
    editor::editItems(index, editor::EditorCaller::Search, false);
    if (!console::pendingChanges) return true;
    const int answer = console::AskQuestion(kNotSaved, "<Y> = Yes  <N> = No", "YyNn");
    if (answer == 'Y' || answer == 'y') {
      slfile::releaseCurrentFile();
      return slfile::loadSlFile(true);
    }
  }
}

// The hits of the current file, one at a time, up to the end index the file had when
// its search started (items the editor adds meanwhile are not searched).
Outcome searchCurrentFile() {
  const int last = console::shared.recordCount;  // the new-item slot
  int from = 0;
  for (;;) {
    const int hit = findNextHit(searchText, ItemTable, from, last);
    if (hit == kNoHit) return Outcome::Complete;
    // Files are only read while searched; one is taken once a hit of it shows, since E
    // edits it. One that another program has open is passed over.
    if (!slfile::takeCurrentFile()) return Outcome::Complete;
    showHit(hit);
    switch (waitForHitKey()) {
      case key::N:
        console::FlushKeyboard();
        from = hit + 1;
        break;
      case key::E:
        if (!editHit(hit)) return Outcome::Complete;
        drawSearchScreen();
        from = hit;
        break;
      case key::S:
        return Outcome::AskAgain;
      default:
        return Outcome::Menu;
    }
  }
}

Outcome searchEachFile(const std::vector<std::string>& files, State& state) {
  for (const std::string& name : files) {
    console::shared.currentFileName = name;
    CurrentFile current;
    if (!slfile::loadSlFile(true, false)) continue;
    if (state == State::Ask) {
      if (!askSearchText()) return Outcome::Menu;
      state = State::New;
    }
    if (state == State::New) {
      drawSearchScreen();
      state = State::Running;
    }
    const Outcome outcome = searchCurrentFile();
    if (outcome != Outcome::Complete) return outcome;
  }
  return Outcome::Complete;
}

// True for A (search again), false for Esc.
bool askSearchAgain() {
  using console::PromptLayout;
  PromptLayout.line1Offset = 1;
  PromptLayout.bottomRow = static_cast<std::int16_t>(PromptLayout.topRow + 2);
  int result = console::NoWait;
  console::PromptBox("Search Is Complete.", "", "", result);
  PromptLayout.topRow = 13;
  PromptLayout.bottomRow = 15;
  result = 0;
  console::PromptBox("<A> = Search Again   <Esc> = Menu", "", "Aa", result);
  PromptLayout = console::DefaultPromptLayout;
  return result == 'A' || result == 'a';
}

}  // namespace

void searchFiles(const std::vector<std::string>& files) {
  if (files.empty()) return;
  State state = State::Ask;
  for (;;) {
    const Outcome outcome = searchEachFile(files, state);
    if (outcome == Outcome::Menu) return;
    if (outcome == Outcome::Complete && !askSearchAgain()) return;
    state = State::Ask;
  }
}

}  // namespace torvik::search
