/*
 * Checks the item editor by playing scripted keys into a headless console, then comparing the
 * screen, the loaded item table, the shared flags and the bytes of a temporary KIT.KTL. A test
 * builds the file's bytes, loads them with open(), queues keys with script() and starts the editor
 * with run(), which either sees it return or stops it when the keys run out. The second way lets a
 * test look at the editor in the middle of its work. Table and flags outlive a run, so a test that
 * runs twice either builds on them or reloads and resets by hand.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/field_editor.h"
#include "console/shared_state.h"
#include "editor/editor.h"
#include "platform/headless/faulty_files.h"
#include "platform/headless/headless_console.h"
#include "platform/services.h"
#include "slfile/item_table.h"
#include "tests/support/sl_builder.h"
#include "tests/support/test_env.h"

namespace torvik::editor {
namespace {

namespace keys = platform::keys;
namespace F = slfile::ItemField;
using platform::InputEvent;

// An item as its fields were typed: an empty field was never written (zeros).
struct Item {
  // The brace lists in the tests rely on this order, which puts unit before quantity; the form on
  // the screen goes PART, QTY, UOI, REM instead. Seven strings in a row would still compile if two
  // were swapped.
  std::string number, nsn, nomenclature, unit, quantity, part, remark;
};

// Keeps "never written" apart from "blank": an empty string becomes a default SlText, stored as
// zeros, while a string of spaces is stored as spaces. Some field rules treat the two differently.
std::string itemBytes(const Item& it) {
  auto typed = [](const std::string& text) {
    return text.empty() ? testing::SlText{} : testing::SlText{text};
  };
  return testing::itemBytes({typed(it.number), typed(it.nsn), typed(it.nomenclature),
                             typed(it.unit), typed(it.quantity), typed(it.part),
                             typed(it.remark)});
}

// Has the builder make the four header records with an empty item list, then appends one record
// per item, so two items give 6 * 128 bytes. autoNumbered goes in unchecked, which lets a test
// store a damaged value such as 5.
std::string slBytes(const std::vector<Item>& items, int autoNumbered = 0) {
  std::string out = testing::slBytes(
      {.title = "Hand Tools, Mechanic", .slNumber = "SC 5180-90-CL-N26", .date = "0397",
       .tam = "W32593", .id = "A12", .kitNsn = "5180001234567", .autoNumbered = autoNumbered,
       .viewTop = 4, .viewRow = 3},
      {});
  for (const auto& it : items) out += itemBytes(it);
  return out;
}

// The wrench has each field filled, so passing through it leaves its bytes alone and gives Ins a
// value to copy in each field. The other two have a remark that was never written.
const Item kWrench{"7", "5120001234567", "Wrench, Open End", "EA", "2", "GGG-W-636", "SET"};
const Item kPliers{"8", "5120009876543", "Pliers, Slip Joint", "EA", "1", "W-P-1", ""};
const Item kHammer{"9", "5120001112223", "Hammer, Ball Peen", "EA", "1", "HB-16", ""};
const Item kBlank{};

// What makes a line free text is the marker in the NSN field, here filled out to the full 13
// characters; the text itself sits in the nomenclature.
Item noteLine(const std::string& text) { return {"", ">>> NOTE >>> ", text, "", "", "", ""}; }
Item commentLine(const std::string& text) { return {"", "COMMENT      ", text, "", "", "", ""}; }

// A field of item record `recordNumber` (1-based) in the bytes of a file.
std::string fieldOf(const std::string& file, int recordNumber, slfile::Field f) {
  // Four header records come first, so item record 1 starts at (1 + 3) * 128 = 512.
  const std::size_t at = static_cast<std::size_t>(recordNumber + 3) * slfile::kRecordSize;
  // A file that is too short gives a readable mismatch; substr would throw once the start lies
  // past the end.
  if (file.size() < at + slfile::kRecordSize) return "<no record>";
  return file.substr(at + f.offset, static_cast<std::size_t>(f.width));
}

// Takes a table index, not a record number: item record 1 is index 4. It shows what the editor
// holds in memory, saved or not.
std::string tableField(int index, slfile::Field f) {
  return slfile::getField(slfile::ItemTable[index], f);
}

std::vector<InputEvent> repeat(const InputEvent& e, int times) {
  return std::vector<InputEvent>(static_cast<std::size_t>(times), e);
}

// Shared by the plain tests and, through derived classes, by the parameterised ones. Indices given
// to run() count the four header records: with two items, 4 and 5 are the items and 6 is the blank
// slot for a new one.
class ItemEditor : public testing::HeadlessTest {
 protected:
  // Goes through the real loader, so table, record count and numbering flag come from the bytes.
  // It does not empty the key queue or reset InEditorGrid; a test that stops one run and opens
  // again has to do that itself.
  void open(const std::string& bytes) {
    dir.write("KIT.KTL", bytes);
    console::shared.currentFileName = "KIT.KTL";
    ASSERT_TRUE(slfile::loadSlFile(false));
    // Cleared after the load, so that a true value seen later comes from the editor or from the
    // test itself.
    console::pendingChanges = false;
  }
  void script(const std::vector<InputEvent>& events) { con.push(events); }
  void script(const InputEvent& e, int times = 1) { con.push(repeat(e, times)); }
  // Runs the editor over the script; false when it was still waiting at the end.
  bool run(int index, EditorCaller caller = EditorCaller::ListView, bool title = false) {
    try {
      // Assigned when the editor returns; after a stopped run, result still holds its former
      // value, -1 at first.
      result = editItems(index, caller, title);
      return true;
    } catch (const platform::ScriptExhausted&) {
      // The exception unwinds the editor in the middle of a field. Nothing is saved on that way
      // out, and the screen, the table and InEditorGrid stay as they were while it waited for a
      // key.
      return false;
    }
  }
  std::string file() const { return dir.read("KIT.KTL"); }
  // Counts the header records too: a file with two items gives 6, which is also the index of the
  // new-item slot. The table itself has one entry more, 7.
  int N() const { return console::shared.recordCount; }
  // The screen row (1-based) of the field being edited.
  int cursorRow() const { return con.screen.cursorRow + 1; }
  int cursorColumn() const { return con.screen.cursorColumn + 1; }
  // Six columns, so a single digit is compared as " 2    ", with the blank before it and the
  // blanks that wipe a longer number.
  std::string recordNumberShown() const { return con.text(13, 45, 50); }
  bool screenShows(const std::string& text) const {
    return con.toString().find(text) != std::string::npos;
  }

  int result = -1;
};

// ---- The screen ----

TEST_F(ItemEditor, ItemModeScreen) {
  open(slBytes({kWrench, kPliers}));
  // No keys are queued, so the editor stops at its first wait and the screen is exactly what it
  // draws on entry. The hint reads 8 because the item's own number is 7.
  EXPECT_FALSE(run(4));
  EXPECT_EQ(con.toString(),
            "                                                                                \n"
            "                         ^I   8                                                 \n"
            "                       ╔═══════════════════════════════╗                        \n"
            "                       ║       ITEM INFORMATION        ║                        \n"
            "                       ╟───────────────────────────────╢                        \n"
            "                       ║ ITEM>7                        ║                        \n"
            "                       ║ NSN >5120001234567            ║ ┌─────Quick Keys─────┐ \n"
            " ┌───────────────────┐ ║ NOM >Wrench, Open End         ║ │^I =Insert    <Ins> │ \n"
            " │                   │ ║ PART>GGG-W-636                ║ │^J =Next Item       │ \n"
            " │ Currently Editing │ ║ QTY >2                        ║ │   First Field<Home>│ \n"
            " │                   │ ║ UOI >EA                       ║ │^U =Next Item <PgUp>│ \n"
            " │       File        │ ║ REM >SET                      ║ │^M =Prev Item <PgDn>│ \n"
            " │                   │ ║    RECORD NUMBER:   1         ║ │^O =Field Up    <↑> │ \n"
            " │      KIT.KTL      │ ╠═══════════════════════════════╣ │^L =Field Down  <↓> │ \n"
            " │                   │ ║      SL/KIT INFORMATION       ║ │^H =Backspace   <←> │ \n"
            " └───────────────────┘ ╟───────────────────────────────╢ ├────────────────────┤ \n"
            "                       ║ TITL>Hand Tools, Mechanic     ║ │<F3> =Save File     │ \n"
            "                       ║ NUMB>SC 5180-90-CL-N26        ║ │<F7> =AutoNumber    │ \n"
            "                       ║ DATE>0397                     ║ │<Tab>=Edit SL Title │ \n"
            "                       ║ TAM#>W32593                   ║ │       Information  │ \n"
            "                       ║ ID# >A12                      ║ │<Esc>=Back To List  │ \n"
            "                       ║ NSN >5180001234567            ║ └────────────────────┘ \n"
            "                       ╚═══════════════════════════════╝                        \n"
            "                                                                                \n"
            "                                                                                ");
  // The hint line: columns 20-60 in bright white on blue, the Ins mark in the field colour.
  EXPECT_EQ(con.attr(2, 19), 0x1F);
  // Checking the columns on both sides of each edge catches a strip that is one column too long or
  // too short.
  EXPECT_EQ(con.attr(2, 20), 0x17);
  EXPECT_EQ(con.attr(2, 60), 0x17);
  EXPECT_EQ(con.attr(2, 61), 0x1F);
  EXPECT_EQ(con.attr(2, 26), console::InputFieldColour);
  EXPECT_EQ(con.attr(2, 31), 0x17);
  // Editing ITEM> with the text kept: the cursor after it.
  EXPECT_EQ(cursorRow(), 6);
  // ITEM> ends in column 30 and the 7 stands in column 31, so 32 is the place for the next
  // character.
  EXPECT_EQ(cursorColumn(), 32);
  EXPECT_TRUE(console::InEditorGrid);
}

// The AUTO NUMBERED mark is part of the screen from the start, also in title mode.
TEST_F(ItemEditor, TitleModeScreenForTheSearch) {
  open(slBytes({kWrench, kPliers}, 1));
  // Starting in title mode still draws the item at index 5 in the upper form, as record 2, but
  // puts the cursor on TITL> in row 17. The last key line names the caller, Search instead of
  // List.
  EXPECT_FALSE(run(5, EditorCaller::Search, true));
  EXPECT_EQ(con.toString(),
            "                                                                                \n"
            "                                                                                \n"
            "                       ╔═══════════════════════════════╗                        \n"
            "                       ║       ITEM INFORMATION        ║                        \n"
            "                       ╟───────────────────────────────╢                        \n"
            "                       ║ ITEM>8         AUTO NUMBERED  ║                        \n"
            "                       ║ NSN >5120009876543            ║ ┌─────Quick Keys─────┐ \n"
            " ┌───────────────────┐ ║ NOM >Pliers, Slip Joint       ║ │^I =Insert    <Ins> │ \n"
            " │                   │ ║ PART>W-P-1                    ║ │^J =Next Item       │ \n"
            " │ Currently Editing │ ║ QTY >1                        ║ │   First Field<Home>│ \n"
            " │                   │ ║ UOI >EA                       ║ │^U =Next Item <PgUp>│ \n"
            " │       File        │ ║ REM >                         ║ │^M =Prev Item <PgDn>│ \n"
            " │                   │ ║    RECORD NUMBER:   2         ║ │^O =Field Up    <↑> │ \n"
            " │      KIT.KTL      │ ╠═══════════════════════════════╣ │^L =Field Down  <↓> │ \n"
            " │                   │ ║      SL/KIT INFORMATION       ║ │^H =Backspace   <←> │ \n"
            " └───────────────────┘ ╟───────────────────────────────╢ ├────────────────────┤ \n"
            "                       ║ TITL>Hand Tools, Mechanic     ║ │<F3> =Save File     │ \n"
            "                       ║ NUMB>SC 5180-90-CL-N26        ║ │<F7> =AutoNumber    │ \n"
            "                       ║ DATE>0397                     ║ │<Tab>=Edit Item     │ \n"
            "                       ║ TAM#>W32593                   ║ │       Information  │ \n"
            "                       ║ ID# >A12                      ║ │<Esc>=Back To Search│ \n"
            "                       ║ NSN >5180001234567            ║ └────────────────────┘ \n"
            "                       ╚═══════════════════════════════╝                        \n"
            "                                                                                \n"
            "                                                                                ");
  // The strip is blank in title mode and reaches column 64, four further than the item hint.
  EXPECT_EQ(con.attr(2, 20), 0x17);
  EXPECT_EQ(con.attr(2, 64), 0x17);
  EXPECT_EQ(con.attr(2, 65), 0x1F);
  EXPECT_EQ(cursorRow(), 17);
}

TEST_F(ItemEditor, TabBackRedrawsTheItemFormOfTheQuickKeysAndKeepsTheSearchLabel) {
  open(slBytes({kWrench, kPliers}, 1));
  script(keys::Tab);
  EXPECT_FALSE(run(5, EditorCaller::Search, true));
  // text() returns the screen's own bytes, so the frame is \xB3 here, where toString() gives the
  // drawn line character. Both labels matter: Tab changes its wording with the mode, Esc keeps the
  // caller's.
  EXPECT_EQ(con.text(19, 58, 79), "\xB3<Tab>=Edit SL Title \xB3");
  EXPECT_EQ(con.text(21, 58, 79), "\xB3<Esc>=Back To Search\xB3");
  // A numbered item of an AUTO NUMBERED file: the number is not offered.
  EXPECT_EQ(con.text(6, 40, 54), " AUTO NUMBERED ");
  EXPECT_EQ(cursorRow(), 7);
}

// Bytes that are no text are shown as their glyphs and edited like any others.
TEST_F(ItemEditor, ControlAndHighBytesAreShownAsGlyphs) {
  const std::string odd = "\x1B[2J\x07\x01\x9B\xFF\x7F tail";
  Item it = kWrench;
  it.nomenclature = odd;
  open(slBytes({it}));
  script(keys::Down, 2);
  script(keys::text("!"));
  script(keys::Esc);
  EXPECT_TRUE(run(4));
  // A saved field is padded with spaces to its width, here 25, and the bytes before the typed
  // character must come back unchanged.
  std::string expected = odd + "!";
  expected.resize(25, ' ');
  EXPECT_EQ(fieldOf(file(), 1, F::nomenclature), expected);
  EXPECT_EQ(con.text(8, 31, 55), expected);
  // The same cells seen the other way: row() translates each byte to its glyph, so 0x1B is an
  // arrow and 0x01 a face, and none of them acts as a control code.
  EXPECT_NE(con.row(8).find("NOM >←[2J•☺¢\u00A0⌂ tail!"), std::string::npos) << con.row(8);
}

// ---- Field rules ----

struct FieldRuleCase {
  const char* what;
  Item item;
  std::vector<InputEvent> keysOnItem;  // from ITEM> on
  // The expected bytes in the file, padded to widths of 4, 3 and 2. A field that ends up blank is
  // therefore written as spaces in the cases, not as an empty string.
  std::string number, quantity, unit;
};

// GoogleTest finds this by the parameter's type and prints the description on failure; without it
// the report would show the raw bytes of the struct.
void PrintTo(const FieldRuleCase& c, std::ostream* os) { *os << c.what; }

// A class of its own, because GoogleTest does not let TEST_F and TEST_P share one fixture class.
class ItemFieldRules : public ItemEditor, public ::testing::WithParamInterface<FieldRuleCase> {};

TEST_P(ItemFieldRules, QuantityAndUnitFollowTheNumber) {
  const FieldRuleCase& c = GetParam();
  open(slBytes({c.item}));
  script(c.keysOnItem);
  // One case already ends its keys with Esc; the editor returns on that one and this one stays
  // unread.
  script(keys::Esc);
  ASSERT_TRUE(run(4));
  const std::string f = file();
  EXPECT_EQ(fieldOf(f, 1, F::itemNumber), c.number) << c.what;
  EXPECT_EQ(fieldOf(f, 1, F::quantity), c.quantity) << c.what;
  EXPECT_EQ(fieldOf(f, 1, F::unitOfIssue), c.unit) << c.what;
}

// Takes the first list by value and returns it extended, so calls can be nested and the lists
// passed in are not changed.
std::vector<InputEvent> then(std::vector<InputEvent> a, const std::vector<InputEvent>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Functions, not constants: the key events are constants of another library.
std::vector<InputEvent> toRemark() { return repeat(keys::Enter, 6); }
// Six Enters from ITEM> pass NSN, NOM, PART, QTY and UOI and stop on REM, so the X lands in a
// field that none of the rules concerns.
std::vector<InputEvent> remarkTyped() { return {keys::ch('X')}; }  // so that leaving saves

// The rules act as a field is passed. Typing 12 over an empty item fills in QTY 1 and EA, but a
// QTY of 5 stays 5. A unit of two spaces turns into EA, while one of zero bytes stays empty and is
// saved as two spaces. In the last two cases typing starts afresh: 2 becomes 10, not 210.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemFieldRules,
    ::testing::Values(
        FieldRuleCase{"a number with QTY empty gives QTY 1 and UI EA", kBlank,
                      then(then(keys::text("12"), toRemark()), remarkTyped()), "12  ", "1  ", "EA"},
        FieldRuleCase{"a number keeps a QTY that is there", {"", "", "", "BX", "5", "", ""},
                      then(then(keys::text("3"), toRemark()), remarkTyped()), "3   ", "5  ", "BX"},
        FieldRuleCase{"no number: QTY and UI are blanked when passed",
                      {"", "5120001234567", "Tape", "RO", "3", "", ""},
                      then(toRemark(), remarkTyped()), "    ", "   ", "  "},
        FieldRuleCase{"a blank UI of a numbered item becomes EA on the way in",
                      {"4", "", "Tape", "  ", "3", "", ""}, then(toRemark(), remarkTyped()),
                      "4   ", "3  ", "EA"},
        FieldRuleCase{"a never-written UI is not blanks: it stays empty, written as blanks",
                      {"4", "", "Tape", "", "3", "", ""}, then(toRemark(), remarkTyped()),
                      "4   ", "3  ", "  "},
        FieldRuleCase{"QTY typed over: the first key replaces",
                      kWrench, then(then(repeat(keys::Enter, 4), keys::text("10")), {keys::Esc}),
                      "7   ", "10 ", "EA"},
        FieldRuleCase{"UI typed over: the first key replaces", kWrench,
                      then(repeat(keys::Enter, 5), {keys::ch('b'), keys::ch('x')}), "7   ", "2  ",
                      "BX"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

struct InsCopyCase {
  const char* what;
  // The count picks the field: 0 is ITEM, 1 NSN, 2 NOM, 3 PART and 6 REM. It has to agree with the
  // field named in the same case.
  int downs;         // from ITEM> of the next item
  InputEvent copy;   // Ins or Ctrl+I
  slfile::Field field;
  std::string expected;
};

void PrintTo(const InsCopyCase& c, std::ostream* os) { *os << c.what; }

class InsCopy : public ItemEditor, public ::testing::WithParamInterface<InsCopyCase> {};

// On a new item the copiable fields offer what the item before held.
TEST_P(InsCopy, CopiesTheRememberedValueOfTheItemBefore) {
  const InsCopyCase& c = GetParam();
  open(slBytes({kWrench, kBlank}));
  // The seventh Enter leaves REM and lands on ITEM> of the second item. Each field has then been
  // passed with its value, which is what Ins offers next.
  script(keys::Enter, 7);  // through every field of the first item
  script(keys::Down, c.downs);
  script(c.copy);
  script(keys::Esc);
  ASSERT_TRUE(run(4));
  std::string expected = c.expected;
  // Padded to the width of the field under test: the 16 characters of "Wrench, Open End" become 25
  // for the nomenclature.
  expected.resize(static_cast<std::size_t>(c.field.width), ' ');
  EXPECT_EQ(fieldOf(file(), 2, c.field), expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, InsCopy,
    ::testing::Values(InsCopyCase{"ITEM: the number plus 1", 0, keys::Ins, F::itemNumber, "8"},
                      InsCopyCase{"NSN", 1, keys::Ins, F::nsn, "5120001234567"},
                      InsCopyCase{"NOM", 2, keys::Ins, F::nomenclature, "Wrench, Open End"},
                      InsCopyCase{"NOM with Ctrl+I", 2, keys::ctrl('i'), F::nomenclature,
                                  "Wrench, Open End"},
                      InsCopyCase{"PART", 3, keys::Ins, F::partNumber, "GGG-W-636"},
                      InsCopyCase{"REM", 6, keys::Ins, F::remark, "SET"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(ItemEditor, InsThenTypingAppendsToTheCopyAndTheCopyIsShownAsTheHint) {
  open(slBytes({kWrench, kBlank}));
  script(keys::Enter, 7);
  script(keys::Down, 2);
  script(keys::Ins);
  script(keys::text(" 9/16"));
  script(keys::Down);  // to PART; the NOM just left becomes the hint of the next item
  script(keys::PgUp);
  // The second item is the last one, so PgUp asks first. The new item opens on PART, the field
  // just left, and one Up is enough to reach NOM.
  script(keys::ch('y'));  // "Add An Item?"
  script(keys::Up);       // back to NOM on the new item
  EXPECT_FALSE(run(4));
  // Nothing has been saved yet, so the table is read. The cursor stood after the 16 copied
  // characters; " 9/16" makes 21, and four spaces fill the 25.
  EXPECT_EQ(tableField(5, F::nomenclature), "Wrench, Open End 9/16    ");
  EXPECT_EQ(con.text(2, 25, 55), " ^I   Wrench, Open End 9/16    ");
  EXPECT_EQ(cursorRow(), 8);
}

// The suggestion comes from the last item whose ITEM> was passed through.
TEST_F(ItemEditor, NumberSuggestionSkipsItemsWhoseNumberWasNotPassed) {
  open(slBytes({kWrench, kPliers, kBlank}));
  script(keys::Down, 2);    // NOM of the first item: ITEM> 7 was passed
  script(keys::PgUp);       // NOM of the second; its number 8 is not passed
  script(keys::PgUp);       // NOM of the third
  script(keys::Up, 2);      // ITEM>
  script(keys::Ins);
  script(keys::Esc);
  ASSERT_TRUE(run(4));
  // 7 + 1 = 8, although the second item already has that number: a suggestion is not checked
  // against the others. A 9 would mean that paging over an item counts as passing its number.
  EXPECT_EQ(fieldOf(file(), 3, F::itemNumber), "8   ");
}

// An item number may be followed by other text: its leading digits count, else 0.
TEST_F(ItemEditor, NumberSuggestionReadsTheLeadingDigits) {
  struct Case {
    std::string number, suggestion;
  };
  // Leading blanks are skipped, so " 41" gives 42. "A1" and an empty number count as 0 and give 1.
  // 9999 gives 10000, which the hint shows in full though it is one digit wider than the field.
  for (const Case& c : {Case{"12A", "13"}, Case{"A1", "1"}, Case{"", "1"}, Case{"9999", "10000"},
                        Case{" 41", "42"}}) {
    Item it = kWrench;
    it.number = c.number;
    open(slBytes({it}));
    con.script.clear();
    EXPECT_FALSE(run(4));
    std::string hint = c.suggestion;
    hint.resize(25, ' ');
    EXPECT_EQ(con.text(2, 31, 55), hint) << "number '" << c.number << "'";
    // The stopped run leaves this set, since the editor clears it on the way out; the next round
    // must begin as if no editor were open.
    console::InEditorGrid = false;
  }
}

struct FreeTextCase {
  const char* what;
  Item line;
};

void PrintTo(const FreeTextCase& c, std::ostream* os) { *os << c.what; }

class FreeTextLine : public ItemEditor, public ::testing::WithParamInterface<FreeTextCase> {};

TEST_P(FreeTextLine, OnlyTheTextIsOfferedAndEnterGoesToTheNextItem) {
  open(slBytes({kWrench, GetParam().line, kPliers}));
  script(keys::Down);
  script(keys::Up);
  script(keys::Up);
  // Down and both Ups have left the cursor on the text, as the line offers no other field, so
  // these characters go into the nomenclature.
  script(keys::text(" x"));
  EXPECT_FALSE(run(5));
  EXPECT_EQ(cursorRow(), 8);
  EXPECT_EQ(con.text(2, 25, 28), " ^I ");
  // No new open(): the table is still loaded, and this run starts again on the line at index 5.
  // Enter then goes to ITEM> of record 3 instead of to PART>.
  script(keys::Enter);
  EXPECT_FALSE(run(5));
  EXPECT_EQ(recordNumberShown(), " 3    ");
  EXPECT_EQ(cursorRow(), 6);
}

TEST_P(FreeTextLine, PgUpCarriesTheFieldOfTheItemBeforeOverTheLine) {
  open(slBytes({kWrench, GetParam().line, kPliers}));
  script(keys::Down, 4);  // QTY>
  // The line cannot offer QTY>, so the cursor goes to its text in row 8. That is a detour, not a
  // new choice of field.
  script(keys::PgUp);     // the line: its text
  EXPECT_FALSE(run(4));
  EXPECT_EQ(cursorRow(), 8);
  script(keys::Down, 4);
  script(keys::PgUp, 2);
  EXPECT_FALSE(run(4));
  EXPECT_EQ(recordNumberShown(), " 3    ");
  // Row 10 is QTY>, the field left on the wrench. Had the line's own row 8 been remembered, the
  // pliers would open on NOM>.
  EXPECT_EQ(cursorRow(), 10);
}

// The descriptions can serve as test names here because they are single words; GoogleTest allows
// no spaces in a name, so the other suites number their cases.
INSTANTIATE_TEST_SUITE_P(Lines, FreeTextLine,
                         ::testing::Values(FreeTextCase{"NOTE", noteLine("Stored In Lid")},
                                           FreeTextCase{"COMMENT", commentLine("See Manual")}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(ItemEditor, TypingCommentIntoTheNsnMakesACommentLine) {
  open(slBytes({{"", "", "", "", "", "", ""}, kPliers}));
  script(keys::Down);
  script(keys::text("comment"));
  // The marker is recognised as the NSN is left, although typed in small letters. That is why this
  // Enter skips the rest of the item and does not stop on NOM>.
  script(keys::Enter);  // a COMMENT line now: on to the next item
  EXPECT_FALSE(run(4));
  EXPECT_EQ(recordNumberShown(), " 2    ");
  EXPECT_TRUE(slfile::isCommentLine(slfile::ItemTable[4]));
}

struct StartFieldCase {
  const char* what;
  // Written to the file as given: 0 is off, 1 is on, and 5 stands for a damaged file.
  int flag;
  std::string number;
  std::vector<InputEvent> keysFirst;
  int row;
};

void PrintTo(const StartFieldCase& c, std::ostream* os) { *os << c.what; }

class AutoNumberedStart : public ItemEditor,
                          public ::testing::WithParamInterface<StartFieldCase> {};

TEST_P(AutoNumberedStart, NumberedItemsStartAtTheNsn) {
  const StartFieldCase& c = GetParam();
  Item it = kWrench;
  it.number = c.number;
  open(slBytes({it, kPliers}, c.flag));
  script(c.keysFirst);
  EXPECT_FALSE(run(4));
  // Row 7 is NSN> and row 6 is ITEM>. With the number withheld the ring of fields is one shorter:
  // six Downs from NSN> go through rows 8 to 12 and back to 7, not to 6.
  EXPECT_EQ(cursorRow(), c.row) << c.what;
  // The mark and the withheld number follow different tests. With flag 5 the mark is drawn, yet
  // the editor still starts on ITEM>.
  EXPECT_EQ(con.text(6, 40, 54), c.flag != 0 ? " AUTO NUMBERED " : std::string(15, ' '))
      << c.what;
}

// The number has to count as one: "0" and "AB" start on ITEM> just like an empty field, so the
// user can still give such an item a number.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoNumberedStart,
    ::testing::Values(
        StartFieldCase{"numbered", 1, "5", {}, 7},
        StartFieldCase{"numbered, Up from NSN stays", 1, "5", {keys::Up}, 7},
        StartFieldCase{"numbered, Down from REM comes round to NSN", 1, "5",
                       repeat(keys::Down, 6), 7},
        StartFieldCase{"unnumbered", 1, "", {}, 6},
        StartFieldCase{"number 0", 1, "0", {}, 6},
        StartFieldCase{"number of letters", 1, "AB", {}, 6},
        StartFieldCase{"not auto numbered", 0, "5", {}, 6},
        StartFieldCase{"a damaged flag shows the mark but offers the number", 5, "5", {}, 6}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// ---- Keys ----

struct KeyCase {
  const char* what;
  std::vector<InputEvent> keys;
  std::string recordNumber;
  int row;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.what; }

class ItemKeys : public ItemEditor, public ::testing::WithParamInterface<KeyCase> {};

// Three items; the editor starts on the second at NOM>.
TEST_P(ItemKeys, MoveBetweenFieldsAndItems) {
  const KeyCase& c = GetParam();
  open(slBytes({kWrench, kPliers, kHammer}));
  // Starting in row 8 of the middle item leaves room to move both ways, between fields and between
  // items, without meeting the question for a new item.
  script(keys::Down, 2);
  script(c.keys);
  EXPECT_FALSE(run(5));
  EXPECT_EQ(recordNumberShown(), c.recordNumber) << c.what;
  EXPECT_EQ(cursorRow(), c.row) << c.what;
  EXPECT_FALSE(console::pendingChanges) << c.what;
}

// PgUp goes forward to the next item and PgDn back, both keeping the field, while Home goes
// forward to ITEM>. Down and Enter part ways at REM>: five Downs go through rows 9 to 12 and wrap
// to 6 in the same item, five Enters end in row 6 of item 3. Ctrl+M must stay distinct from Enter:
// it goes to the item before.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ItemKeys,
    ::testing::Values(KeyCase{"Down", {keys::Down}, " 2    ", 9},
                      KeyCase{"Ctrl+L", {keys::ctrl('l')}, " 2    ", 9},
                      KeyCase{"Up", {keys::Up}, " 2    ", 7},
                      KeyCase{"Ctrl+O", {keys::ctrl('o')}, " 2    ", 7},
                      KeyCase{"PgUp", {keys::PgUp}, " 3    ", 8},
                      KeyCase{"Ctrl+U", {keys::ctrl('u')}, " 3    ", 8},
                      KeyCase{"PgDn", {keys::PgDn}, " 1    ", 8},
                      KeyCase{"Ctrl+M", {keys::ctrl('m')}, " 1    ", 8},
                      KeyCase{"Home", {keys::Home}, " 3    ", 6},
                      KeyCase{"Ctrl+J", {keys::ctrl('j')}, " 3    ", 6},
                      KeyCase{"Enter", {keys::Enter}, " 2    ", 9},
                      KeyCase{"Down from REM wraps", repeat(keys::Down, 5), " 2    ", 6},
                      KeyCase{"Up from ITEM wraps", repeat(keys::Up, 3), " 2    ", 12},
                      KeyCase{"PgDn stops at the first item", repeat(keys::PgDn, 3), " 1    ", 8},
                      KeyCase{"Enter from REM: next item at ITEM",
                              repeat(keys::Enter, 5), " 3    ", 6},
                      KeyCase{"other keys do nothing", {keys::F5, keys::Left, keys::F2},
                              " 2    ", 8}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(ItemEditor, AddAnItemQuestionAtTheLastItem) {
  open(slBytes({kWrench, kPliers}));
  script(keys::PgUp);
  EXPECT_FALSE(run(5));
  EXPECT_TRUE(screenShows("Add An Item?"));
  EXPECT_TRUE(screenShows("<Y> = Yes  <N> = No"));

  struct Case {
    InputEvent answer;
    std::string recordNumber;
    int n;
  };
  // Esc here answers the question with no and does not leave the editor. Yes adds the item at
  // once, before anything is typed: the count goes from 6 to 7.
  for (const Case& c : {Case{keys::ch('n'), " 2    ", 6}, Case{keys::Esc, " 2    ", 6},
                        Case{keys::ch('Y'), " 3    ", 7}, Case{keys::ch('y'), " 3    ", 7}}) {
    open(slBytes({kWrench, kPliers}));
    // The first part and each round end with a stopped run; whatever was queued before must not
    // reach the next one.
    con.script.clear();
    script(keys::Down);
    script(keys::PgUp);
    script(keys::ch('x'));  // not an answer
    script(c.answer);
    EXPECT_FALSE(run(5));
    EXPECT_EQ(recordNumberShown(), c.recordNumber);
    EXPECT_EQ(N(), c.n);
    EXPECT_EQ(cursorRow(), 7);  // PgUp keeps the field
    EXPECT_FALSE(screenShows("Add An Item?"));
    EXPECT_FALSE(console::pendingChanges) << "a new blank item alone is no change";
    console::InEditorGrid = false;
  }
}

TEST_F(ItemEditor, AnItemAddedWithoutTypingIsDroppedWhenLeaving) {
  const std::string bytes = slBytes({kWrench, kPliers});
  open(bytes);
  script(keys::PgUp);
  script(keys::ch('y'));
  script(keys::Esc);
  ASSERT_TRUE(run(5));
  EXPECT_EQ(file(), bytes);
  EXPECT_EQ(N(), 6);
  // Four header records, two items and the slot make 7 entries. The added item is gone from the
  // table as well as from the file.
  EXPECT_EQ(slfile::ItemTable.size(), 7u);
  EXPECT_EQ(result, 6);  // the new-item slot
}

TEST_F(ItemEditor, TypingNewItemsAtTheEnd) {
  Item pliers = kPliers;
  // REM is filled in because a never-written field that is passed is saved as blanks. With zeros
  // there, the first six records would differ from the bytes built below.
  pliers.remark = "BOX";
  open(slBytes({kWrench, pliers}));
  // Started on the last item, the seventh Enter walks onto the slot without the question that PgUp
  // would ask.
  script(keys::Enter, 7);  // the last item's fields, then the new-item slot
  script(keys::text("9"));
  script(keys::Enter);
  script(keys::text("5120001112223"));
  script(keys::Enter);
  script(keys::text("hammer, ball peen"));
  script(keys::Enter);
  script(keys::text("hb-16"));  // no hyphen in a part number
  script(keys::Enter, 3);  // QTY 1 and UI EA from the number
  script(keys::Enter);     // after REM: the slot becomes item 3
  script(keys::text("10"));
  script(keys::Down);
  script(keys::text("99"));  // typed into the next slot, never moved past
  script(keys::Esc);
  ASSERT_TRUE(run(5));
  const std::string f = file();
  // Four header records and three items. The slot holding 10 and 99 was not passed at REM>, so it
  // is not written.
  ASSERT_EQ(f.size(), 7u * 128);
  EXPECT_EQ(f.substr(0, 6 * 128), slBytes({kWrench, pliers}));
  // The remark is given as six spaces, not as an empty string: REM> was passed with nothing typed,
  // and that stores blanks.
  EXPECT_EQ(f.substr(6 * 128), itemBytes({"9", "5120001112223", "Hammer, Ball Peen", "EA", "1",
                                          "HB16", "      "}));
  EXPECT_EQ(N(), 7);
  EXPECT_EQ(slfile::ItemTable.size(), 8u);
  EXPECT_EQ(slfile::ItemTable[7], slfile::Record{}) << "the slot is blank again";
  EXPECT_EQ(result, 7);
  EXPECT_FALSE(console::pendingChanges);
  EXPECT_FALSE(console::InEditorGrid);
}

TEST_F(ItemEditor, EnterPastTheSlotMarksAChangeEvenWithNothingTyped) {
  open(slBytes({kWrench}));
  script(keys::PgUp);  // PgUp onto the slot asks first...
  EXPECT_FALSE(run(4));
  EXPECT_TRUE(screenShows("Add An Item?"));

  open(slBytes({kWrench}));
  con.script.clear();
  script(keys::Enter, 7);  // ... but Enter walks onto it
  script(keys::Enter, 7);  // and past it
  script(keys::Esc);
  ASSERT_TRUE(run(4));
  // Four header records, the wrench and the blank item. Passing REM> on the slot counts as adding
  // it, unlike a yes to the question with nothing typed, which is dropped on leaving.
  EXPECT_EQ(file().size(), 6u * 128);
  EXPECT_EQ(result, 6);
}

TEST_F(ItemEditor, TabSwitchesToTheTitleAndBackToTheSameField) {
  open(slBytes({kWrench, kPliers}));
  script(keys::Down, 3);  // PART>
  script(keys::Tab);
  EXPECT_FALSE(run(4));
  EXPECT_EQ(cursorRow(), 17);
  EXPECT_EQ(con.text(19, 58, 79), "\xB3<Tab>=Edit Item     \xB3");
  // The strip from column 20 to 64 is emptied, since the title fields have no remembered value for
  // Ins to offer.
  EXPECT_EQ(con.text(2, 20, 64), std::string(45, ' '));
  script(keys::Down, 3);
  // This run starts afresh on ITEM>, so the three Downs choose PART> again. The first Tab leaves
  // it for the title, the second has to find the way back to row 9.
  script(keys::Tab, 2);
  EXPECT_FALSE(run(4));
  EXPECT_EQ(cursorRow(), 9);
  EXPECT_EQ(con.text(19, 58, 79), "\xB3<Tab>=Edit SL Title \xB3");
  EXPECT_EQ(con.text(2, 25, 28), " ^I ");
}

TEST_F(ItemEditor, TitleFieldsMoveAroundAndEscLeaves) {
  struct Case {
    std::vector<InputEvent> keys;
    int row;
  };
  // The six title fields fill rows 17 to 22 and form a ring: six Downs return to 17, and Left or
  // Up from the first lands on 22. PgUp and Home, which change the item in item mode, do nothing
  // here.
  const Case cases[] = {{{keys::Enter}, 18},   {{keys::Right}, 18}, {{keys::Down}, 18},
                        {{keys::Left}, 22},    {{keys::Up}, 22},    {repeat(keys::Down, 6), 17},
                        {{keys::Down, keys::Up}, 17}, {{keys::PgUp, keys::Home}, 17}};
  for (const Case& c : cases) {
    open(slBytes({kWrench}));
    con.script.clear();
    script(keys::Tab);
    script(c.keys);
    EXPECT_FALSE(run(4));
    EXPECT_EQ(cursorRow(), c.row);
    console::InEditorGrid = false;
  }
  open(slBytes({kWrench}));
  con.script.clear();
  script(keys::Tab);
  script(keys::Esc);
  EXPECT_TRUE(run(4));
  // Leaving from the title still returns the index of the item shown, not a place in the header.
  EXPECT_EQ(result, 4);
}

TEST_F(ItemEditor, TitleFieldsTakeTheirKindsAndAreSaved) {
  open(slBytes({kWrench}));
  script(keys::text(" set"));    // title: word capitals
  script(keys::Enter);
  script(keys::text("/a"));      // SL number: capitals
  script(keys::Enter);
  script(keys::text("x"));       // date: capitals
  script(keys::Enter);
  // Passes TAM# and ID# without typing, to show further down that both keep their values.
  script(keys::Enter, 2);
  script(keys::Backspace, 2);
  script(keys::text("-9z"));     // kit NSN: letters and digits only
  script(keys::Esc);
  ASSERT_TRUE(run(4, EditorCaller::ListView, true));
  const std::string f = file();
  // The title fields are spread over header records 1 to 3, so each offset is a record number
  // times 128 plus a place within the record.
  EXPECT_EQ(f.substr(128 + 17, 25), "Hand Tools, Mechanic Set ");
  EXPECT_EQ(f.substr(2 * 128 + 17, 25), "SC 5180-90-CL-N26/A      ");
  EXPECT_EQ(f.substr(128 + 70, 6), "0397X ");
  EXPECT_EQ(f.substr(2 * 128 + 70, 6), "W32593");
  EXPECT_EQ(f.substr(3 * 128 + 70, 6), "A12   ");
  // Two Backspaces cut 5180001234567 to 51800012345; the hyphen is refused, and 9 and a capital Z
  // fill the 13 places again.
  EXPECT_EQ(f.substr(2 * 128 + 4, 13), "518000123459Z");
}

// ---- Saving and leaving ----

TEST_F(ItemEditor, LeavingWithoutTypingWritesNothing) {
  const std::string bytes = slBytes({kWrench, kPliers});
  open(bytes);
  // Seven Enters pass the whole wrench and two more reach NOM> of the pliers. The fields passed
  // there already hold text, so passing them alters nothing.
  script(keys::Enter, 9);
  script(keys::PgDn);
  script(keys::Esc);
  ASSERT_TRUE(run(4));
  EXPECT_EQ(file(), bytes);
  EXPECT_EQ(result, 4);
}

TEST_F(ItemEditor, LeavingSavesChangesMadeBeforeTheEditor) {
  open(slBytes({kWrench, kPliers}));
  slfile::insertBlank(5);  // as the list view's F4 does
  // Set by hand because the insertion is made outside the editor. It is this flag that makes Esc
  // save although no key was typed.
  console::pendingChanges = true;
  script(keys::Esc);
  ASSERT_TRUE(run(4));
  // A blank item between others is kept and written as zeros; dropping on leaving concerns an
  // untouched item added at the end.
  EXPECT_EQ(file(), slBytes({kWrench, kBlank, kPliers}));
  EXPECT_FALSE(console::pendingChanges);
}

TEST_F(ItemEditor, F3InItemModeSavesAndStaysOnTheField) {
  open(slBytes({kWrench, kPliers}));
  script(keys::Down, 6);
  script(keys::text("a"));
  script(keys::F3);
  EXPECT_FALSE(run(5));
  // The file is read while the editor is still open, so the write comes from F3 and not from
  // leaving. A remark keeps its small letters.
  EXPECT_EQ(fieldOf(file(), 2, F::remark), "a     ");
  EXPECT_FALSE(console::pendingChanges);
  EXPECT_EQ(cursorRow(), 12);
  EXPECT_FALSE(screenShows("SAVE AS"));
}

TEST_F(ItemEditor, F3InTitleModeAsksForTheName) {
  open(slBytes({kWrench}));
  script(keys::Tab);
  script(keys::F3);
  EXPECT_FALSE(run(4));
  EXPECT_TRUE(screenShows("SAVE AS"));
  // The last column is inclusive: the name starts in column 12, so it ends in 11 plus its length,
  // the directory path and the 7 characters of KIT.KTL.
  EXPECT_EQ(con.text(11, 12, 11 + static_cast<int>(dir.path().size()) + 7),
            dir.path() + "KIT.KTL");
}

TEST_F(ItemEditor, F7OpensTheNumberingMenuAndStaysOnTheField) {
  open(slBytes({kWrench}));
  script(keys::Down);
  script(keys::F7);
  script(keys::ch('o'));  // turn automatic numbering on
  EXPECT_FALSE(run(4));
  EXPECT_EQ(slfile::autoNumberFlag, 1);
  // The mark has to appear while the editor stays open, without the item being opened again.
  EXPECT_EQ(con.text(6, 40, 54), " AUTO NUMBERED ");
  EXPECT_EQ(cursorRow(), 7);
  EXPECT_FALSE(console::pendingChanges);
}

// A numbering range that reaches the new-item slot makes the slot an item with what
// was typed into it, and numbers it with the rest.
TEST_F(ItemEditor, NumberingOverTheSlotKeepsWhatWasTypedThere) {
  // Neither open() nor run() resets this in the fixture, so the test sets the starting value
  // itself.
  lastInsertCount = 0;
  open(slBytes({kWrench, kPliers}));
  script(keys::Down, 2);
  script(keys::text("spanner"));
  script(keys::F7);
  script(keys::ch('i'));
  // The range is 1 to 4, but the file has two items. The slot at index 6 becomes record 3, one
  // more item is made as record 4, and the count goes from 6 to 8.
  script(keys::text("1"));
  script(keys::Enter);
  script(keys::text("4"));
  script(keys::Enter);
  EXPECT_FALSE(run(6));
  EXPECT_EQ(N(), 8);
  const std::string f = file();
  ASSERT_EQ(f.size(), 8u * 128);
  EXPECT_EQ(fieldOf(f, 3, F::nomenclature), "Spanner                  ");
  EXPECT_EQ(fieldOf(f, 3, F::itemNumber), "3   ");
  EXPECT_EQ(fieldOf(f, 3, F::quantity), "1  ");
  EXPECT_EQ(fieldOf(f, 4, F::itemNumber), "4   ");
  // The item made to fill the range gets a number, while its nomenclature stays unwritten, as
  // zeros.
  EXPECT_EQ(fieldOf(f, 4, F::nomenclature), std::string(25, '\0'));
  EXPECT_EQ(con.text(8, 31, 37), "Spanner") << "the editor is still on the typed item";
  EXPECT_EQ(tableField(8, F::nomenclature), std::string(25, '\0')) << "a fresh slot";
}

// F7 in the item editor: what the menu leaves at row 6 (the ITEM> value, the mark).
TEST_F(ItemEditor, F7RenumberShowsTheNewNumberAndTurningOffErasesTheMark) {
  struct Case {
    const char* name;
    std::vector<InputEvent> keys;
    std::string item, mark;
    int flag;
  };
  const Case cases[] = {
      {"renumber from 20", {keys::ch('r'), keys::Enter, keys::Enter, keys::ch('2'), keys::ch('0'), keys::Enter},
       "20  ", " AUTO NUMBERED ", 1},
      {"turn off", {keys::ch('O')}, "7   ", std::string(15, ' '), 0},
      {"cancel", {keys::Esc}, "7   ", " AUTO NUMBERED ", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    con.script.clear();
    lastInsertCount = 0;
    open(slBytes({kWrench, kPliers}, 1));
    script(keys::F7);  // from the NSN: the number of a numbered item is not offered
    script(c.keys);
    EXPECT_FALSE(run(4));
    EXPECT_EQ(con.text(6, 31, 34), c.item);
    EXPECT_EQ(con.text(6, 40, 54), c.mark);
    EXPECT_EQ(slfile::autoNumberFlag, c.flag);
    // After turning off, the number would be offered again, but the editor still returns to NSN>
    // and does not jump to ITEM>.
    EXPECT_EQ(cursorRow(), 7) << "back on the field it left";
  }
}

// A save that did not complete leaves nothing typed to be lost: the table and N stay.
TEST_F(ItemEditor, LeavingAfterAnAbandonedSaveKeepsTheTable) {
  const std::string bytes = slBytes({kWrench, kPliers});
  open(bytes);
  platform::FaultyFiles faulty(files);
  // The wrapper stands in front of the fixture's files from here on, after the load, and fails
  // from the first write.
  platform::services().files = &faulty;
  faulty.failWritesAfter(0);
  script(keys::Enter, 7);
  script(keys::text("9"));
  script(keys::Enter, 7);  // item 3 made: N + 1
  // Leaving starts the save, which fails and asks; the next Esc answers that question. The editor
  // then still returns, with the save given up.
  script(keys::Esc);
  script(keys::Esc);  // "Abourt Save" at the disk-full question
  ASSERT_TRUE(run(5));
  // Put back before the wrapper goes out of scope, or the services would keep a pointer to a
  // destroyed object.
  platform::services().files = &files;
  // The failed save leaves the old file as it was, with no partly written records.
  EXPECT_EQ(file(), bytes);
  EXPECT_TRUE(console::pendingChanges);
  // The count still includes the new item: 4 + 3 = 7. With the pending flag still set, a later
  // save can write what was typed.
  EXPECT_EQ(N(), 7);
  ASSERT_EQ(slfile::ItemTable.size(), 8u);
  EXPECT_EQ(tableField(6, F::itemNumber), "9   ");
  EXPECT_EQ(result, 7);
}

}  // namespace
}  // namespace torvik::editor
