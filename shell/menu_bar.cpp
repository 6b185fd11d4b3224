/*
 * Draws a title bar with pull-down menus and handles keys and mouse until the user chooses or
 * leaves. PullDownMenu makes one MenuCall, whose run() saves the screen, lays out the bar and then
 * loops over input. Titles and items are painted by the write methods and recoloured by the
 * highlight methods, so moving the highlight means writing the old entry again before highlighting
 * the new one. Access letters are compared as scan codes, not characters. The caller's record
 * supplies colours and position, receives each input event, and finally holds the chosen menu and
 * item.
 */
#include "shell/menu_bar.h"

#include <algorithm>

#include "console/text.h"
#include "platform/cp437.h"
#include "platform/keyboard_layout.h"
#include "platform/services.h"

namespace torvik::shell {

MenuTablesRecord MenuTables;
HotKeyList hotKeys;

namespace {

using console::ConsoleRecord;

// Scan codes of the keys carrying "0".."Z", in character order.
constexpr int kAccessKeys['Z' - '0' + 1] = {
    11, 2,  3,  4,  5,  6,  7,  8,  9,  10,                      // 0-9
    39, 39, 52, 13, 51, 53, 88,                                  // : ; < = > ? @
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,          // A-M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};         // N-Z

// Holds the place of an entry without a usable letter, so that string positions still match menu
// and item numbers. No key in kAccessKeys has this code.
constexpr char kNoLetter = static_cast<char>(254);
// run() drops input with scan code 0 before any letter search, so a separator is not found by that
// code.
constexpr char kSeparatorLetter = '\0';

// xterm's eight-bit input sends Alt+letter as the letter with the eighth bit set
// (U+00F5 for Alt+U). A typed character above 126 means nothing in a menu, so one whose
// low seven bits are a letter is that Alt+letter here; fields keep refusing it.
void takeEightBitAlt(ConsoleRecord& r) {
  if (r.charCode <= 126 || r.charCode > 255) return;
  const char32_t cp = platform::cp437ToUnicode(static_cast<std::uint8_t>(r.charCode));
  const int letter = static_cast<int>(cp & 0x7F);
  const bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
  // The bounds are 'A' and 'z' with the eighth bit set. Testing the low seven bits alone would
  // also accept characters such as U+2561, whose low bits are 0x61, 'a'.
  if (cp < 0xC1 || cp > 0xFA || !isLetter) return;
  r.scanCode = static_cast<std::int16_t>(platform::scanCodeForChar(letter));
  // With charCode 0, run() treats the key by its scan code, as it does other keys that type no
  // character.
  r.charCode = 0;
  r.shiftState = static_cast<std::int16_t>(r.shiftState | platform::kAlt |
                                           (letter <= 'Z' ? platform::kLeftShift : 0));
  r.keyText = std::string(1, '\0') + static_cast<char>(r.scanCode);
}

constexpr int kPrintingMenu = 2;

// The Printing menu's items say where a printout would go: the port's name at the end of
// the help line, cut to the room the help leaves.
std::string withPrinterPort(const std::string& help, int width) {
  const platform::PrinterPort* port = platform::services().printer;
  if (port == nullptr) return help;
  std::string name = "Printer> " + port->description();
  // Two columns are kept off the width and three blanks separate help and name. At width 80 a help
  // text of 30 characters leaves 80 - 2 - 30 - 3 = 45.
  const int room = width - 2 - static_cast<int>(help.size()) - 3;
  // "Printer> " alone takes 9 characters, so with less than 12 too little of the port's name would
  // show.
  if (room < 12) return help;
  if (static_cast<int>(name.size()) > room) name.resize(static_cast<std::size_t>(room));
  std::string line = help;
  // Padding the help to width - 2 less the name's length puts the name flush at the right end.
  line.resize(static_cast<std::size_t>(width - 2) - name.size(), ' ');
  return line + name;
}

std::string fitted(const std::string& text, int width) {
  // A negative width is raised to 0, since as an unsigned length it would become huge.
  std::string out = text.substr(0, std::max(0, width));
  out.resize(std::max(0, width), ' ');
  return out;
}

// State of one call. Menus and items count from 1, and entry 0 of a menu is its title. The record
// and tables are held by reference and must outlive the object.
class MenuCall {
 public:
  MenuCall(ConsoleRecord& record, const MenuTablesRecord& tables, const HotKeyList& keys)
      : r_(record), t_(tables), keys_(keys) {}

  bool run();

 private:
  const std::string& text(int menu, int entry) const { return t_.menuTexts[menu][entry]; }
  bool disabled(int menu, int entry) const { return t_.disabledFlags[menu][entry] != 0; }
  char letterOf(int menu, int entry) const;

  void recolour(int row, int left, int right, int colour) const;
  void layOutBar();
  void writeTitle(int menu) const;
  void highlightTitle(int menu) const;
  void showHelp(const std::string& help) const;
  bool openMenu(int menu);
  void writeItem(int k) const;
  void highlightItem(int k);
  void closeMenu();
  void moveTitle(int step);
  void moveItem(int step);
  void switchTo(int menu);  // highlight another title and open its menu on item 1
  bool handleMouse();
  bool handleAccessLetter();  // true when the call ends

  ConsoleRecord& r_;
  const MenuTablesRecord& t_;
  const HotKeyList& keys_;
  // The screen before the bar was drawn; closeMenu copies from it what lay under a box.
  platform::TextScreen saved_;
  // Number of titles laid out, which can be fewer than kMenuCount; moving and mouse handling stay
  // within it.
  int lastTitle_ = 0;
  int titleColumn_[kMenuCount + 1] = {};
  std::string barLetters_;   // index menu - 1
  std::string itemLetters_;  // index item - 1
  int menu_ = 1;
  bool open_ = false;
  // Highlighted item of the open menu, 0 while none is open.
  int item_ = 0;
  int items_ = 0, left_ = 0, width_ = 0;
};

char MenuCall::letterOf(int menu, int entry) const {
  const std::string& s = text(menu, entry);
  int pos = t_.letterPositions[menu][entry];
  // Positions count from 1, and 0 means no letter. For "set Up" with position 5 the letter is U,
  // whose scan code is 22.
  if (pos < 1 || pos > static_cast<int>(s.size())) return kNoLetter;
  int code = AccessKeyScanCode(static_cast<unsigned char>(s[pos - 1]));
  return code == 0 ? kNoLetter : static_cast<char>(code);
}

void MenuCall::recolour(int row, int left, int right, int colour) const {
  // A copy is changed because r_ keeps the bar's own position, which later drawing still needs.
  ConsoleRecord area = r_;
  area.top = area.bottom = static_cast<std::int16_t>(row);
  area.left = static_cast<std::int16_t>(left);
  area.right = static_cast<std::int16_t>(right);
  area.areaColour = static_cast<std::int16_t>(colour);
  console::SetAreaColour(area);
}

void MenuCall::layOutBar() {
  console::PrintAt(r_.top, 1, std::string(r_.screenColumns, ' '), r_.barColour);
  int col = 3;
  lastTitle_ = 0;
  barLetters_.clear();
  for (int m = 1; m <= kMenuCount; ++m) {
    const std::string& title = text(m, 0);
    // The first empty title ends the bar, so titles after a gap are not shown.
    if (title.empty()) break;
    if (static_cast<int>(title.size()) + col + 1 > r_.screenColumns) break;
    titleColumn_[m] = col;
    lastTitle_ = m;
    // Added even when the title has no letter, so that index + 1 stays the menu number.
    barLetters_ += letterOf(m, 0);
    writeTitle(m);
    // The untrimmed length counts, so trailing blanks in a title set the spacing: 14 characters at
    // column 3 put the next title at 3 + 14 + 2 = 19.
    col += static_cast<int>(title.size()) + 2;
  }
}

// Also takes the highlight off a title, because it repaints the text and the blank on each side in
// the bar colour before colouring the letter.
void MenuCall::writeTitle(int m) const {
  const int col = titleColumn_[m];
  const std::string title = console::TrimTrailingBlanks(text(m, 0));
  console::PrintAt(r_.top, col - 1, " " + title + " ", r_.barColour);
  if (letterOf(m, 0) != kNoLetter) {
    int at = col + t_.letterPositions[m][0] - 1;
    recolour(r_.top, at, at, r_.titleLetterColour);
  }
}

void MenuCall::highlightTitle(int m) const {
  const int col = titleColumn_[m];
  const int len = static_cast<int>(console::TrimTrailingBlanks(text(m, 0)).size());
  recolour(r_.top, col - 1, col + len, r_.titleHighlightColour);
}

void MenuCall::showHelp(const std::string& help) const {
  if (r_.helpRow <= 0) return;
  console::PrintAt(r_.helpRow, 1, fitted(" " + help, r_.screenColumns), r_.highlightColour);
}

bool MenuCall::openMenu(int m) {
  int n = 0;
  // Counts items up to the first empty text, and stops early so that the bottom border still fits.
  // With the bar on row 1 of 25, at most 22 items fit and the border lands on row 25.
  while (n < kMenuEntries && !text(m, n + 1).empty() && r_.top + (n + 1) + 1 < r_.screenRows)
    ++n;
  // A separator can end up last when the screen cuts the list short; highlightItem relies on an
  // item following each separator.
  if (n > 0 && text(m, n) == "-") --n;
  if (n == 0) return false;  // a title without items has no box
  int longest = 0;
  for (int k = 1; k <= n; ++k) longest = std::max(longest, static_cast<int>(text(m, k).size()));
  // Room for the longest text plus a border and a blank on each side.
  width_ = longest + 4;
  // Item text starts two columns inside the box, so this lines it up with the title text.
  left_ = titleColumn_[m] - 2;
  if (left_ < 1) left_ = 1;
  // Moves a box that is too far right back onto the screen: width 20 at column 70 of 80 would end
  // at 89, so it starts at 61.
  if (left_ + width_ - 1 > r_.screenColumns) left_ = r_.screenColumns - width_ + 1;
  items_ = n;

  ConsoleRecord box = r_;
  box.top = static_cast<std::int16_t>(r_.top + 1);
  box.bottom = static_cast<std::int16_t>(r_.top + n + 2);
  box.left = static_cast<std::int16_t>(left_);
  box.right = static_cast<std::int16_t>(left_ + width_ - 1);
  console::DrawBoxFromRecord(box);

  itemLetters_.clear();
  // Each item adds exactly one character, so index + 1 is the item number. A disabled item gets
  // the placeholder and cannot be reached by its letter.
  for (int k = 1; k <= n; ++k) {
    itemLetters_ += text(m, k) == "-" ? kSeparatorLetter
                    : disabled(m, k)  ? kNoLetter
                                      : letterOf(m, k);
  }
  open_ = true;
  // writeItem reads menu_, so it must be set before the items are written.
  menu_ = m;
  for (int k = 1; k <= n; ++k) writeItem(k);
  return true;
}

void MenuCall::writeItem(int k) const {
  const int row = r_.top + k + 1;
  const std::string& s = text(menu_, k);
  if (s == "-") {
    std::string line;
    const int inner = width_ - 2;
    // A separator covers the whole width from left_, borders included, so its ends must match the
    // frame of each box style. Any other style value is itself the character repeated along the
    // line.
    switch (r_.boxStyle) {
      case 0: line = std::string(width_, ' '); break;
      case 1: line = "\xC3" + std::string(inner, '\xC4') + "\xB4"; break;
      case 2: line = "\xCC" + std::string(inner, '\xCD') + "\xB9"; break;
      case 3: line = "\xC6" + std::string(inner, '\xCD') + "\xB5"; break;
      case 4: line = "\xC7" + std::string(inner, '\xC4') + "\xB6"; break;
      default: line = std::string(width_, static_cast<char>(r_.boxStyle & 0xFF)); break;
    }
    console::PrintAt(row, left_, line, r_.frameColour);
    return;
  }
  const bool off = disabled(menu_, k);
  // Repainting the full inner width also removes the highlight from the item.
  console::PrintAt(row, left_ + 1, fitted(" " + s, width_ - 2), off ? r_.disabledColour : r_.fillColour);
  if (!off && letterOf(menu_, k) != kNoLetter) {
    // The text starts at left_ + 2, after the border and a blank, so position 1 falls on left_ +
    // 2.
    int at = left_ + 1 + t_.letterPositions[menu_][k];
    recolour(row, at, at, r_.letterColour);
  }
}

// Does not clear the previous highlight; callers write the old item first. A number out of range
// becomes 1, and a separator passes the highlight to the item after it.
void MenuCall::highlightItem(int k) {
  if (k < 1 || k > items_) k = 1;
  if (text(menu_, k) == "-") k = k == items_ ? 1 : k + 1;
  item_ = k;
  recolour(r_.top + k + 1, left_ + 1, left_ + width_ - 2,
           disabled(menu_, k) ? r_.disabledHighlightColour : r_.highlightColour);
  const std::string& help = t_.helpTexts[menu_][k];
  showHelp(menu_ == kPrintingMenu ? withPrinterPort(help, r_.screenColumns) : help);
}

void MenuCall::closeMenu() {
  int bottom = r_.top + items_ + 2;
  // The area put back reaches one row below and two columns right of the box where there is room,
  // which covers a shadow on those sides.
  if (bottom < r_.screenRows) ++bottom;
  int right = left_ + width_ - 1;
  if (right < 79) right += 2;
  auto& screen = platform::console().screen;
  // Starts below the bar, because saved_ was taken before the bar was drawn and copying its row
  // would erase the titles.
  for (int row = std::max(1, r_.top + 1); row <= std::min(bottom, platform::kScreenRows); ++row)
    for (int c = std::max(1, left_); c <= std::min(right, platform::kScreenColumns); ++c)
      screen.cells[row - 1][c - 1] = saved_.cells[row - 1][c - 1];
  open_ = false;
  item_ = 0;
  // Comes after the copying, which can reach the help row and overwrite it.
  showHelp(t_.helpTexts[menu_][0]);
}

void MenuCall::switchTo(int m) {
  // closeMenu and writeTitle need the old menu_ and box measures, so both run before menu_
  // changes.
  if (open_) closeMenu();
  writeTitle(menu_);
  menu_ = m;
  highlightTitle(menu_);
  if (openMenu(menu_))
    highlightItem(1);
  else
    showHelp(t_.helpTexts[menu_][0]);
}

void MenuCall::moveTitle(int step) {
  int m = menu_ + step;
  if (m < 1) m = lastTitle_;
  if (m > lastTitle_) m = 1;
  // With a menu open, the neighbouring menu opens in its place; otherwise only the bar highlight
  // moves. Both ends wrap round.
  if (open_) {
    switchTo(m);
    return;
  }
  writeTitle(menu_);
  menu_ = m;
  highlightTitle(menu_);
  showHelp(t_.helpTexts[menu_][0]);
}

// Steps at least once, wraps at both ends and passes over separators: with a separator at 4, down
// from 3 lands on 5. Disabled items are not skipped, so their help can still be read.
void MenuCall::moveItem(int step) {
  int k = item_;
  do {
    k += step;
    if (k < 1) k = items_;
    if (k > items_) k = 1;
  } while (text(menu_, k) == "-" && k != item_);
  writeItem(item_);
  highlightItem(k);
}

bool MenuCall::handleMouse() {
  // For a button press the record holds the row in charCode and the column in scanCode, not a key.
  const int row = r_.charCode, col = r_.scanCode;
  if (row == r_.top) {
    for (int m = 1; m <= lastTitle_; ++m) {
      const int first = titleColumn_[m] - 1;
      const int last =
          titleColumn_[m] + static_cast<int>(console::TrimTrailingBlanks(text(m, 0)).size());
      if (col >= first && col <= last) {
        // Clicking a title opens its menu but does not end the call.
        switchTo(m);
        break;
      }
    }
    return false;
  }
  if (open_ && row >= r_.top + 2 && row <= r_.top + items_ + 1 && col >= left_ + 1 &&
      col <= left_ + width_ - 2) {
    // Reverses the row used by writeItem: with the bar on row 1, item 1 is on row 3, and 3 - 1 - 1
    // = 1.
    const int k = row - r_.top - 1;
    if (text(menu_, k) == "-" || disabled(menu_, k)) return false;
    writeItem(item_);
    highlightItem(k);
    // A clicked item is reported as Enter with no button held, so the caller needs no separate
    // case for the mouse.
    r_.scanCode = 28;
    r_.charCode = 13;
    r_.leftButton = r_.rightButton = 0;
    r_.keyText = "\r";
    return true;
  }
  return false;
}

bool MenuCall::handleAccessLetter() {
  const char code = static_cast<char>(r_.scanCode);
  if (open_) {
    // In an open menu an item's letter chooses it and ends the call; on the closed bar a title's
    // letter only opens that menu.
    std::size_t k = itemLetters_.find(code);
    if (k != std::string::npos) {
      writeItem(item_);
      highlightItem(static_cast<int>(k) + 1);
      return true;
    }
  } else {
    std::size_t m = barLetters_.find(code);
    if (m != std::string::npos) {
      switchTo(static_cast<int>(m) + 1);
      return false;
    }
  }
  if (r_.leftButton != 0) return false;
  // Hot keys come after the menu letters, so a matching letter wins. Slots 1 to 4 are compared by
  // key text, and empty slots are passed over.
  if (!r_.keyText.empty())
    for (int i = 1; i <= 4; ++i)
      if (!keys_[i].empty() && r_.keyText == keys_[i]) return true;
  if (r_.menuBeep > 0) console::Beep();
  return false;
}

bool MenuCall::run() {
  console::HideCursor();
  ConsoleRecord whole = r_;
  whole.top = 1;
  whole.left = 1;
  whole.bottom = r_.screenRows;
  whole.right = r_.screenColumns;
  whole.shadowColour = 0;
  const int handle = console::SaveArea(whole);
  if (handle < 0) return false;
  // The copy is released without being written back, however the call is left.
  struct Release {
    int handle;
    ~Release() { console::ReleaseArea(handle); }
  } release{handle};
  // Must come before layOutBar, or closing a menu would bring back something other than the
  // caller's screen.
  saved_ = platform::console().screen;

  layOutBar();
  if (lastTitle_ == 0) return false;
  menu_ = r_.menu;
  if (menu_ < 1 || menu_ > lastTitle_) menu_ = 1;
  int startItem = r_.selectedIndex;
  // The bound is tested before the text is looked up, so a large start item does not index past
  // the table; highlightItem later turns it into 1.
  if (startItem != 0 && startItem <= kMenuEntries && text(menu_, startItem) == "-") startItem = 1;
  highlightTitle(menu_);
  // Start item 0 leaves the menu closed with only its title highlighted.
  if (startItem != 0 && openMenu(menu_))
    highlightItem(startItem);
  else
    showHelp(t_.helpTexts[menu_][0]);

  for (;;) {
    std::string keyText;
    console::ReadInput(r_, keyText);
    if (r_.scanCode == 0 && r_.charCode == 0 && r_.leftButton == 0 && r_.rightButton == 0) {
      console::WaitForInput();
      continue;
    }
    // Buttons are handled before keys, since row and column would otherwise be taken for a
    // character and a scan code.
    if (r_.leftButton != 0 || r_.rightButton != 0) {
      if (handleMouse()) break;
      continue;
    }
    takeEightBitAlt(r_);
    if (r_.scanCode == 0) continue;

    bool ends = false;
    if (r_.charCode != 0) {
      if (r_.charCode >= 'a' && r_.charCode <= 'z') r_.charCode = static_cast<std::int16_t>(r_.charCode - 32);
      // Gives Esc one scan code whatever the input reported, so the test below finds it.
      if (r_.charCode == 27) r_.scanCode = 1;
      if (r_.scanCode == 28) {
        if (open_) {
          // Enter on a disabled item keeps the menu open, so a disabled item is never returned as
          // a choice this way.
          if (disabled(menu_, item_)) {
            if (r_.menuBeep > 0) console::Beep();
          } else {
            ends = true;
          }
        } else if (openMenu(menu_)) {
          highlightItem(1);
        }
      } else if (r_.scanCode == 1 || r_.scanCode == 57) {
        // The first press closes the open menu; another on the bar ends the call. charCode is then
        // set to 27, so either key reaches the caller as Esc.
        if (open_) {
          closeMenu();
        } else {
          r_.charCode = 27;
          ends = true;
        }
      } else {
        ends = handleAccessLetter();
      }
    } else {
      switch (r_.scanCode) {
        case 72:
          if (open_) moveItem(-1);
          break;
        case 80:
          if (open_)
            moveItem(1);
          else if (openMenu(menu_))
            highlightItem(1);
          break;
        case 75: moveTitle(-1); break;
        case 77: moveTitle(1); break;
        default: ends = handleAccessLetter(); break;
      }
    }
    if (ends) break;
  }

  r_.menu = static_cast<std::int16_t>(menu_);
  // 0 tells the caller that the call ended with no menu open, as after Esc on the bar.
  r_.selectedIndex = static_cast<std::int16_t>(open_ ? item_ : 0);
  return true;
}

}  // namespace

int AccessKeyScanCode(int character) {
  if (character >= 'a' && character <= 'z') character -= 32;
  if (character < '0' || character > 'Z') return 0;
  // 'A' - '0' is 17, past the ten digits and seven punctuation characters, and entry 17 is 30.
  return kAccessKeys[character - '0'];
}

void FillMenuTables(MenuTablesRecord& t) {
  // Clearing first leaves unlisted entries empty, which is how layOutBar and openMenu find the end
  // of their lists.
  t = MenuTablesRecord{};
  struct Entry {
    int menu, entry;
    const char* text;
    int letter;
    const char* help;
  };
  // Menu and item numbers here are the ones DispatchMenuChoice combines: menu 1, item 5 is its
  // case 15. Separators take a number too, so inserting or removing an entry shifts the cases and
  // SelectionTitles.
  static const Entry kEntries[] = {
      {1, 0, "File          ", 1, "SL file utilities."},
      {1, 1, "Open", 1, "View and Edit SL's you have on file."},
      {1, 2, "New", 1, "Start a new SL file.  A file extension of .KTL will automatically be added."},
      {1, 3, "Delete", 1, "Delete SL's you have on file."},
      {1, 4, "-", 0, ""},
      {1, 5, "Convert", 1, "Converts SL's to ASCII, comma delimited files for use with other programs."},
      {2, 0, "Printing       ", 1, "SL printing utilities."},
      {2, 1, "Inventory", 1, "Print out inventories of SL's."},
      {2, 2, "Listing", 1, "Print out all information currently on file about SL's."},
      {2, 3, "Test Printing", 1, "Sends a test to your printer to ensure it is set up properly."},
      {2, 4, "Blank", 1, "Prints a blank inventory form."},
      {3, 0, "Search         ", 1, "Searches SL's on file for a matching search string."},
      {3, 1, "Match", 1, "Searches SL's for matching letters or numbers you supply."},
      {4, 0, "set Up         ", 5, "Set the program to use certain criteria as the default."},
      {4, 1, "Default Data Path", 14, "Set the default data path where the SL files will be stored."},
      {4, 2, "-", 0, ""},
      {4, 3, "Default Printer", 1, "Tell the program what printer to use as the default printer."},
      {4, 4, "Printer Codes", 9, "Set the escape sequences that the program sends to your printer."},
      {5, 0, "Quit", 1, "Exit to DOS, SHELL to DOS."},
      {5, 1, "Quit", 1, "Exit to DOS, quit program."},
      {5, 2, "Dos", 1, "Use DOS then return to program by typing <Exit> at DOS prompt."},
  };
  for (const Entry& e : kEntries) {
    t.menuTexts[e.menu][e.entry] = e.text;
    t.helpTexts[e.menu][e.entry] = e.help;
    t.letterPositions[e.menu][e.entry] = static_cast<std::int16_t>(e.letter);
  }
}

// False means the screen could not be saved or no title fitted. Leaving with Esc still returns
// true, so the caller must look at the record to tell it from a choice.
bool PullDownMenu(console::ConsoleRecord& record, const MenuTablesRecord& tables,
                  const HotKeyList& keys) {
  MenuCall call(record, tables, keys);
  return call.run();
}

}  // namespace torvik::shell
