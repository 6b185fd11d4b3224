/*
 * Feeds scripted key events to EditField and checks the text, the exit code, the screen cells and
 * the shared flags it leaves behind. Keys are queued in con first, then the cursor is placed,
 * because the field starts at the cursor position. A script with an ending key runs the edit to
 * its close, while one without it runs dry and throws, which leaves the half-finished field on the
 * screen for inspection. FirstKeyReplaces, InEditorGrid and pendingChanges are globals that live
 * on between edits, so a test that depends on one sets it before the edit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/field_editor.h"
#include "console/shared_state.h"
#include "platform/keyboard_layout.h"
#include "tests/support/test_env.h"

namespace torvik::console {
namespace {

using platform::InputEvent;
namespace keys = platform::keys;
using namespace std::string_literals;

// Takes the left vector by value, so a script held in a case table stays as it was when Enter is
// added to the copy.
std::vector<InputEvent> operator+(std::vector<InputEvent> a, const InputEvent& b) {
  a.push_back(b);
  return a;
}

// A capital typed without Shift (Caps Lock), and a small letter typed with Shift held.
InputEvent plain(char c) { return keys::key(platform::scanCodeForChar(c), c, 0); }
// The character goes in as given and is not converted: shifted('W') is a capital with Shift held,
// shifted('w') a small letter with Shift held.
InputEvent shifted(char c) { return keys::key(platform::scanCodeForChar(c), c, platform::kLeftShift); }
// Takes the whole set of modifier bits, so that combinations such as Alt with left Shift can be
// tried.
InputEvent withShiftState(char c, int shiftState) {
  return keys::key(platform::scanCodeForChar(c), c, shiftState);
}

constexpr int kRow = 5;
// Column 10 leaves screen cells on both sides of the field, where tests look for stray drawing.
constexpr int kCol = 10;
constexpr int kTyping = 0x2E;  // fieldTextColour, told apart from the other colours
// Must agree with SetScreenColour(7, 0) in SetUp: text colour 7 in the low four bits, background 0
// in the high four.
constexpr int kScreen = 0x07;  // what the screen had before the edit

// What one finished edit gives back. With an unlisted Enter exitCode is 0, otherwise it is the
// code from the exit key list that ended the edit.
struct Edited {
  std::string text;
  int exitCode;
};

class FieldEditor : public testing::HeadlessTest {
 protected:
  // The colour is set before ClearScreen so that the blanked cells carry kScreen; the checks
  // outside the field compare against that value.
  void SetUp() override {
    HeadlessTest::SetUp();
    masterRecord.fieldTextColour = kTyping;
    SetScreenColour(7, 0);
    ClearScreen();
  }

  // Runs an edit to its end. The script needs a key that ends it: Enter does so even when
  // unlisted, but Esc has to be in exitKeys. Without such a key ScriptExhausted escapes from here
  // and fails the test.
  Edited edit(std::string text, int width, int kind, const std::vector<InputEvent>& script,
              const ExitKeyList& exitKeys = ":1:") {
    con.push(script);
    SetCursor(kRow, kCol);
    // No case expects -99, so an exit code that EditField failed to set shows up as a mismatch.
    int exitCode = -99;
    EditField(text, width, kind, exitKeys, exitCode);
    EXPECT_TRUE(con.script.empty()) << "keys left over: the edit ended too early";
    return {text, exitCode};
  }

  // Starts an edit and leaves it waiting for a key, so the screen can be looked at.
  void startAndStop(std::string text, int width, int kind,
                    const std::vector<InputEvent>& script = {}) {
    // The script must hold no ending key, otherwise EditField returns normally and the expected
    // exception is missing.
    con.push(script);
    SetCursor(kRow, kCol);
    int exitCode = 0;
    // The exception leaves EditField in the middle of the edit, so the closing steps (trimming,
    // hiding the cursor, recolouring the field) have not run when the caller looks at the screen.
    EXPECT_THROW(EditField(text, width, kind, ":1:", exitCode), platform::ScriptExhausted);
  }

  // Also checks the row, so a cursor that strayed to another line fails here even if its column
  // happens to be right.
  int cursorColumn() {
    int r = 0, c = 0;
    GetCursor(r, c);
    EXPECT_EQ(r, kRow);
    return c;
  }
};

TEST_F(FieldEditor, StartTrimsTheOldContentAndPlacesTheCursorAfterIt) {
  // Blanks, tabs and NULs are trimmed at both ends but kept in the middle. The third case needs
  // the s suffix, since a plain literal would stop at its first NUL; it trims to "x y", three
  // characters, which puts the cursor at column 13.
  struct Case {
    std::string old;
    int width;
    std::string shown;
    int cursor;
  } cases[] = {
      {std::string(8, '\0'), 8, "        ", kCol},
      {" abc  ", 10, "abc       ", kCol + 3},
      {"\t\0x y\0 \t"s, 6, "x y   ", kCol + 3},
      {"", 4, "    ", kCol},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("old content \"" + c.old + "\"");
    ClearScreen();
    startAndStop(c.old, c.width, FieldKind::FreeText);
    EXPECT_EQ(con.text(kRow, kCol, kCol + c.width - 1), c.shown);
    EXPECT_EQ(cursorColumn(), c.cursor);
    EXPECT_TRUE(con.screen.cursorVisible);
    for (int col = kCol; col < kCol + c.width; ++col) {
      // Cells holding old text have the typing colour and the free ones the input colour. For
      // "abc" in a field of 10 that is columns 10 to 12 against 13 to 19.
      int expected = col < c.cursor ? kTyping : InputFieldColour;
      EXPECT_EQ(con.attr(kRow, col), expected) << "column " << col;
    }
    // The neighbours on both sides must keep the colour ClearScreen gave them.
    EXPECT_EQ(con.attr(kRow, kCol - 1), kScreen);
    EXPECT_EQ(con.attr(kRow, kCol + c.width), kScreen);
  }
}

TEST_F(FieldEditor, KindsFilterAndConvertTypedCharacters) {
  // Refused characters are dropped and the rest close up: "-1.5.3+" loses its second point and the
  // late plus, giving "-1.53". Old content counts too, so ".1" typed after "2.5" adds just the 1.
  // The bare numbers are kinds tested by value.
  struct Case {
    int kind;
    std::string old;
    std::vector<InputEvent> typed;
    std::string result;
  } cases[] = {
      {FieldKind::Code, "", keys::text("a-. b1Z"), "AB1Z"},
      {FieldKind::DriveAndPath, "", keys::text("c:\\dos;/x.9"), "C:\\DOSX9"},
      {FieldKind::Capitals, "", keys::text("abc-1 ~"), "ABC-1 ~"},
      {FieldKind::FreeText, "", keys::text("aB~ {}"), "aB~ {}"},
      {2, "", keys::text("a+.-Q"), "a+.-Q"},
      {0, "", keys::text("x/Y"), "x/Y"},
      // Word capitals: the field's first character and the first after a blank or a
      // hyphen; Shift held there gives the small letter.
      {FieldKind::Words, "", keys::text("tom"), "Tom"},
      {FieldKind::Words, "", keys::text("the word"), "The Word"},
      {FieldKind::Words, "", keys::text("x-ray"), "X-Ray"},
      {FieldKind::Words, "", keys::text("Tom"), "tom"},
      {FieldKind::Words, "", keys::text("big Word-Ray"), "Big word-ray"},
      {FieldKind::Words, "", {plain('A'), plain('B'), shifted('c')}, "ABc"},
      {FieldKind::Words, "", {plain('a'), plain('B')}, "AB"},
      {FieldKind::Words, "old", keys::text(" new"), "old New"},
      {FieldKind::Words, "", keys::text("1a b"), "1a B"},
      // Only Shift alone gives the small letter; with Alt or Ctrl also held it does not.
      {FieldKind::Words, "", {withShiftState('t', platform::kAlt | platform::kLeftShift)}, "T"},
      {FieldKind::Words, "", {withShiftState('t', platform::kRightShift | platform::kLeftShift)}, "t"},
      // Numbers: a sign only first, one point at most (none for 22, 31 and above).
      {FieldKind::Number, "", keys::text("-1.5.3+"), "-1.53"},
      {FieldKind::Number, "", keys::text("+12"), "+12"},
      {FieldKind::Number, "", keys::text("1+2-3"), "123"},
      {FieldKind::Number, "", keys::text("a1 b,2e"), "12"},
      {FieldKind::Number, "2.5", keys::text(".1"), "2.51"},
      {25, "", keys::text("3.14.1"), "3.141"},
      {30, "", keys::text("-.5."), "-.5"},
      {FieldKind::WholeNumber, "", keys::text("-1.5"), "-15"},
      {FieldKind::WholeNumber, "", keys::text("+."), "+"},
      {FieldKind::Digits, "", keys::text("-1.2a3+"), "123"},
      {40, "", keys::text("+.09"), "09"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " old \"" + c.old + "\"");
    // Width 20 is more than any case fills, so a missing character was refused by its kind and not
    // for lack of room. Enter is not in the default list, hence exit code 0 below.
    Edited e = edit(c.old, 20, c.kind, c.typed + keys::Enter);
    EXPECT_EQ(e.text, c.result);
    EXPECT_EQ(e.exitCode, 0);
  }
}

TEST_F(FieldEditor, ARefusedCharacterChangesNothingAndDoesNotBeep) {
  startAndStop("12", 6, FieldKind::WholeNumber, keys::text("a.+-"));
  // Silence sets a refused character apart from one typed into a full field, which does beep.
  EXPECT_EQ(con.beeps, 0);
  EXPECT_EQ(con.text(kRow, kCol, kCol + 5), "12    ");
  EXPECT_EQ(cursorColumn(), kCol + 2);
}

TEST_F(FieldEditor, TypedCharactersShowInTheTypingColourAndMoveTheCursor) {
  startAndStop("", 6, FieldKind::FreeText, keys::text("ab"));
  EXPECT_EQ(con.text(kRow, kCol, kCol + 5), "ab    ");
  EXPECT_EQ(con.attr(kRow, kCol), kTyping);
  EXPECT_EQ(con.attr(kRow, kCol + 1), kTyping);
  // The next free cell keeps the input colour until something is typed there.
  EXPECT_EQ(con.attr(kRow, kCol + 2), InputFieldColour);
  EXPECT_EQ(cursorColumn(), kCol + 2);
}

TEST_F(FieldEditor, FirstKeyReplacesTheOldContent) {
  // A flag of 1 means the next accepted character replaces the old text, and that character turns
  // it into 2. Backspace leaves it at 1: "abc" becomes "ab", then x replaces that and the result
  // is "x", not "abx".
  struct Case {
    const char* name;
    int flag;
    std::string old;
    int width;
    int kind;
    std::vector<InputEvent> typed;
    std::string result;
    int flagAfter;
  } cases[] = {
      {"one letter replaces, the next appends", 1, "abc", 10, FieldKind::FreeText,
       keys::text("xy"), "xy", 2},
      {"Backspace first keeps the flag", 1, "abc", 10, FieldKind::FreeText,
       {keys::Backspace, keys::ch('x')}, "x", 2},
      {"a full field is replaced too", 1, "abc", 3, FieldKind::FreeText, keys::text("x"), "x", 2},
      {"flag 0 appends", 0, "abc", 10, FieldKind::FreeText, keys::text("x"), "abcx", 0},
      {"flag 2 appends", 2, "abc", 10, FieldKind::FreeText, keys::text("x"), "abcx", 2},
      {"a refused character does not consume the flag", 1, "12", 10, FieldKind::Digits,
       keys::text("a5"), "5", 2},
      // Word capitals on the replacing character: unshifted to capital, shifted to
      // small while there is room, left as typed when the field was full.
      {"kind 13 room, no Shift", 1, "abc", 10, FieldKind::Words, {plain('w')}, "W", 2},
      {"kind 13 room, Shift", 1, "abc", 10, FieldKind::Words, {shifted('W')}, "w", 2},
      {"kind 13 full, no Shift", 1, "abc", 3, FieldKind::Words, {plain('w')}, "W", 2},
      {"kind 13 full, Shift", 1, "abc", 3, FieldKind::Words, {shifted('W')}, "W", 2},
      {"kind 13 full, Shift small", 1, "abc", 3, FieldKind::Words, {shifted('w')}, "w", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set anew for each case, because an earlier edit may have moved it from 1 to 2.
    FirstKeyReplaces = c.flag;
    ClearScreen();
    Edited e = edit(c.old, c.width, c.kind, c.typed + keys::Enter);
    EXPECT_EQ(e.text, c.result);
    EXPECT_EQ(FirstKeyReplaces, c.flagAfter);
    // Pads the result to the field width, so leftovers of the replaced text are caught: "xy" in a
    // field of 10 needs eight blanks behind it. The subtraction is unsigned, so a result must not
    // be longer than its width.
    std::string shown = c.result + std::string(static_cast<std::size_t>(c.width) - c.result.size(), ' ');
    EXPECT_EQ(con.text(kRow, kCol, kCol + c.width - 1), shown);
  }
}

TEST_F(FieldEditor, ReplacingBlanksTheWholeFieldInTheTypingColour) {
  FirstKeyReplaces = 1;
  startAndStop("abcdef", 8, FieldKind::FreeText, keys::text("z"));
  EXPECT_EQ(con.text(kRow, kCol, kCol + 7), "z       ");
  // Unlike at the start of an edit, the free cells behind the new character have the typing colour
  // as well, since replacing blanks the field in that colour.
  for (int col = kCol; col < kCol + 8; ++col) EXPECT_EQ(con.attr(kRow, col), kTyping) << col;
  EXPECT_EQ(cursorColumn(), kCol + 1);
}

TEST_F(FieldEditor, AFullFieldBeepsUnlessTheFirstKeyReplaces) {
  Edited e = edit("ABCDEFGH", 8, FieldKind::FreeText, {keys::ch('i'), keys::Enter});
  EXPECT_EQ(e.text, "ABCDEFGH");
  // The beep counter runs on through the test; the second edit is expected to leave it at 1.
  EXPECT_EQ(con.beeps, 1);

  FirstKeyReplaces = 1;
  e = edit("ABCDEFGH", 8, FieldKind::FreeText, {keys::ch('i'), keys::Enter});
  EXPECT_EQ(e.text, "i");
  EXPECT_EQ(con.beeps, 1);
}

TEST_F(FieldEditor, BackspaceRemovesTheLastCharacterAndBeepsInAnEmptyField) {
  startAndStop("abc", 6, FieldKind::FreeText, {keys::Backspace});
  EXPECT_EQ(con.text(kRow, kCol, kCol + 5), "ab    ");
  // The cell that Backspace blanked keeps the typing colour and does not go back to the input
  // colour.
  EXPECT_EQ(con.attr(kRow, kCol + 2), kTyping);
  EXPECT_EQ(cursorColumn(), kCol + 2);
  EXPECT_EQ(con.beeps, 0);

  // Ctrl+H works as Backspace: "ab" shrinks to "a", then to nothing, the third key beeps in the
  // empty field, and q is typed as usual.
  Edited e = edit("ab", 6, FieldKind::FreeText,
                  {keys::Backspace, keys::ctrl('h'), keys::Backspace, keys::ch('q'), keys::Enter});
  EXPECT_EQ(e.text, "q");
  EXPECT_EQ(con.beeps, 1);
}

TEST_F(FieldEditor, ExitKeys) {
  // Scan code 120 with no character is how the BIOS reports Alt+1. The edit has to bring it back
  // to 2, the code of the 1 key, to find it in the list.
  const InputEvent altOneBios = keys::key(120, 0, platform::kAlt);
  // Lists hold decimal codes between colons, and a match needs the colons on both sides. With
  // ":161:" neither F3 (61) nor Esc (1) ends the edit, so it runs on to Enter and returns 0.
  struct Case {
    const char* name;
    ExitKeyList list;
    std::vector<InputEvent> script;
    int exitCode;
    std::string text;
    bool pending;
  } cases[] = {
      {"listed Esc", ":1:28:", {keys::Esc}, 1, "ab", false},
      {"listed Enter", ":1:28:", {keys::Enter}, 28, "ab", false},
      {"unlisted Enter", ":1:", {keys::Enter}, 0, "ab", true},
      {"unlisted Tab is ignored", ":1:", {keys::Tab, keys::Enter}, 0, "ab", true},
      {"listed Tab", ":1:15:", {keys::Tab}, 15, "ab", false},
      {"unlisted Esc marks pending", ":28:", {keys::Esc, keys::Enter}, 28, "ab", true},
      {"unlisted F5 does not", ":1:", {keys::F5, keys::Esc}, 1, "ab", false},
      {"listed F3", ":1:61:", {keys::F3}, 61, "ab", false},
      {"listed Ins marks pending", ":1:82:", {keys::Ins}, 82, "ab", true},
      {"digit 1 types even when 2 is listed", ":1:2:", {keys::ch('1'), keys::Esc}, 1, "ab1", true},
      {"Alt+1 as the BIOS reports it", ":1:2:", {altOneBios}, 2, "ab", false},
      {"Alt+1 as scan 2", ":1:2:", {keys::alt('1')}, 2, "ab", false},
      {"a listed letter key ends the edit with Ctrl", ":1:22:", {keys::ctrl('u')}, 22, "ab", false},
      {"a listed letter key types without Ctrl", ":1:22:", {keys::ch('u'), keys::Esc}, 1, "abu", true},
      {"a code merely inside another code does not count", ":161:", {keys::F3, keys::Esc, keys::Enter}, 0, "ab", true},
      {"keypad Enter", ":28:", {keys::key(224, 13)}, 28, "ab", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases that expect false need a clean start, or a true left by the case before would fail
    // them.
    pendingChanges = false;
    Edited e = edit("ab", 10, FieldKind::FreeText, c.script, c.list);
    EXPECT_EQ(e.exitCode, c.exitCode);
    EXPECT_EQ(e.text, c.text);
    EXPECT_EQ(pendingChanges, c.pending);
  }
}

// Every key that gets past the exit and extended-key tests marks pending changes,
// whatever it then does; an edit that only ends does not.
TEST_F(FieldEditor, WhichKeysMarkPendingChanges) {
  struct Case {
    const char* name;
    int kind;
    std::string old;
    std::vector<InputEvent> script;
    bool pending;
  } cases[] = {
      {"Backspace", FieldKind::FreeText, "ab", {keys::Backspace, keys::Esc}, true},
      {"Backspace in an empty field", FieldKind::FreeText, "", {keys::Backspace, keys::Esc}, true},
      {"a refused character", FieldKind::Digits, "12", {keys::ch('a'), keys::Esc}, true},
      {"a character into a full field", FieldKind::FreeText, "abcd", {keys::ch('e'), keys::Esc}, true},
      {"unlisted Up and Home", FieldKind::FreeText, "ab", {keys::Up, keys::Home, keys::Esc}, false},
      {"listed Esc alone", FieldKind::FreeText, "ab", {keys::Esc}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pendingChanges = false;
    // Width 4 makes "abcd" a full field, so its extra e is refused and still marks pending
    // changes.
    Edited e = edit(c.old, 4, c.kind, c.script, ":1:");
    EXPECT_EQ(e.exitCode, 1);
    EXPECT_EQ(pendingChanges, c.pending);
  }
}

TEST_F(FieldEditor, MouseEventsAreSkipped) {
  // The first event lies on the field itself, which shows that even a mouse event there neither
  // moves the edit along nor ends it.
  Edited e = edit("ab", 10, FieldKind::FreeText,
                  {keys::mouse(kRow, kCol), keys::mouse(1, 1, false), keys::Esc}, ":1:");
  EXPECT_EQ(e.exitCode, 1);
  EXPECT_EQ(e.text, "ab");
  EXPECT_FALSE(pendingChanges);
}

TEST_F(FieldEditor, CtrlKeysAreRemappedInTheItemEditor) {
  // Holds the codes the letters are mapped to and none of the letters' own scan codes. Ctrl+U has
  // scan code 22, so an exit code of 73 can come from the remapping alone.
  const ExitKeyList grid = ":1:73:81:80:72:28:15:82:61:71:65:300:";
  struct Case {
    char letter;
    int exitCode;
  } cases[] = {{'a', 300}, {'i', 82}, {'j', 71}, {'l', 80}, {'m', 81}, {'o', 72}, {'u', 73}};
  InEditorGrid = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("Ctrl+") + c.letter);
    Edited e = edit("ab", 10, FieldKind::FreeText, {keys::ctrl(c.letter)}, grid);
    EXPECT_EQ(e.exitCode, c.exitCode);
    EXPECT_EQ(e.text, "ab");
  }
}

TEST_F(FieldEditor, CtrlKeysStayUnmappedOutsideTheGridOrWithOtherShiftKeys) {
  const ExitKeyList list = ":1:73:";
  // Character 21 is the control code of Ctrl+U, so this event differs from keys::ctrl('u') by the
  // added Shift.
  const InputEvent ctrlShiftU = keys::key(platform::scanCodeForChar('u'), 21,
                                          platform::kCtrl | platform::kLeftShift);
  struct Case {
    const char* name;
    bool grid;
    InputEvent key;
  } cases[] = {
      {"not in the item editor", false, keys::ctrl('u')},
      {"Ctrl+Shift", true, ctrlShiftU},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InEditorGrid = c.grid;
    // Had the key been remapped, it would have matched 73 and ended the edit before Esc; exit code
    // 1 shows that it was not.
    Edited e = edit("ab", 10, FieldKind::FreeText, {c.key, keys::Esc}, list);
    EXPECT_EQ(e.exitCode, 1);
    EXPECT_EQ(e.text, "ab");
  }
}

TEST_F(FieldEditor, UnlistedRemappedCtrlKeysAreNotTyped) {
  InEditorGrid = true;
  pendingChanges = false;
  // Ctrl+U and Ctrl+A become 73 and 300, which ":1:" does not list. The edit goes on without
  // adding a character, yet the keys count as pending changes.
  Edited e = edit("ab", 10, FieldKind::FreeText, {keys::ctrl('u'), keys::ctrl('a'), keys::Esc}, ":1:");
  EXPECT_EQ(e.exitCode, 1);
  EXPECT_EQ(e.text, "ab");
  EXPECT_TRUE(pendingChanges);
}

TEST_F(FieldEditor, CtrlIEndsTheReplacingOfTheFirstKey) {
  InEditorGrid = true;
  FirstKeyReplaces = 1;
  Edited e = edit("ab", 10, FieldKind::FreeText, {keys::ctrl('i'), keys::ch('x'), keys::Esc}, ":1:");
  EXPECT_EQ(e.text, "abx");
  EXPECT_EQ(FirstKeyReplaces, 2);
}

TEST_F(FieldEditor, EndTrimsTrailingBlanksAndShowsTheFieldInTheScreenColour) {
  // Brackets in a colour of their own stand directly beside the field, so that writing or
  // recolouring one cell too far is noticed.
  PrintAt(kRow, kCol - 1, "[", 0x4E);
  PrintAt(kRow, kCol + 8, "]", 0x4E);
  Edited e = edit("", 8, FieldKind::FreeText, keys::text("  ab  ") + keys::Enter);
  // Leading blanks typed by the user stay; trimming at the end of the edit takes the trailing
  // ones.
  EXPECT_EQ(e.text, "  ab");
  EXPECT_FALSE(con.screen.cursorVisible);
  EXPECT_EQ(con.text(kRow, kCol - 1, kCol + 8), "[  ab    ]");
  for (int col = kCol; col < kCol + 8; ++col)
    EXPECT_EQ(con.attr(kRow, col), ScreenTextColour) << col;
  EXPECT_EQ(con.attr(kRow, kCol - 1), 0x4E);
  EXPECT_EQ(con.attr(kRow, kCol + 8), 0x4E);
}

TEST_F(FieldEditor, NothingIsDrawnOutsideTheField) {
  const std::string before = con.toString();
  FirstKeyReplaces = 1;
  // The w replaces "abcd", x to z fill the field and the exclamation mark finds it full. Four
  // Backspaces empty it and the fifth has nothing to remove, so both limits are crossed.
  Edited e = edit("abcd", 4, FieldKind::FreeText,
                  {keys::ch('w'), keys::ch('x'), keys::ch('y'), keys::ch('z'), keys::ch('!'),
                   keys::Backspace, keys::Backspace, keys::Backspace, keys::Backspace,
                   keys::Backspace, keys::Enter});
  EXPECT_EQ(e.text, "");
  // The field ends up blank, so the text must equal the empty screen from before. Colours are
  // compared cell by cell below.
  EXPECT_EQ(con.toString(), before);
  for (int col = 1; col <= 80; ++col) {
    int expected = (col >= kCol && col < kCol + 4) ? ScreenTextColour : kScreen;
    EXPECT_EQ(con.attr(kRow, col), expected) << col;
  }
}

// Linux paths can be far longer than the fields laid out for them.
TEST_F(FieldEditor, AnOldValueWiderThanTheFieldIsKeptWholeAndEditedAtItsEnd) {
  const std::string longPath = "/home/user/supply/lists/very/deep/directory/";
  const int n = static_cast<int>(longPath.size());
  // Walks the whole row: inside the field the colour must be the given one, outside it the cells
  // must be blank and in the screen colour. Text that spills over the field is caught on either
  // side.
  auto fieldOnly = [&](int colourInside) {
    for (int col = 1; col <= 80; ++col) {
      const bool inside = col >= kCol && col < kCol + 10;
      EXPECT_EQ(con.attr(kRow, col), inside ? colourInside : kScreen) << col;
      if (!inside) {
        EXPECT_EQ(con.text(kRow, col, col), " ") << col;
      }
    }
  };

  // While it is edited the field shows the end of the text, where Backspace works.
  startAndStop(longPath, 10, FieldKind::FreeText);
  // The path has 44 characters, so the field shows those from offset 34, "directory/". The cursor
  // stands one column past the field, at 20.
  EXPECT_EQ(con.text(kRow, kCol, kCol + 9), longPath.substr(n - 10));
  EXPECT_EQ(cursorColumn(), kCol + 10);
  fieldOnly(kTyping);

  ClearScreen();
  // With 42 characters left the window slides back by two and starts at offset 32, showing
  // "p/director".
  startAndStop(longPath, 10, FieldKind::FreeText, {keys::Backspace, keys::Backspace});
  EXPECT_EQ(con.text(kRow, kCol, kCol + 9), longPath.substr(n - 12, 10));
  EXPECT_EQ(cursorColumn(), kCol + 10);
  fieldOnly(kTyping);

  // Back down to the width, the field behaves as a full one and then as usual.
  ClearScreen();
  // 35 Backspaces leave nine characters, one less than the width, so the text starts at the
  // field's first column again and the cursor is back inside.
  startAndStop(longPath, 10, FieldKind::FreeText, std::vector<InputEvent>(n - 9, keys::Backspace));
  EXPECT_EQ(con.text(kRow, kCol, kCol + 9), longPath.substr(0, 9) + " ");
  EXPECT_EQ(cursorColumn(), kCol + 9);
  fieldOnly(kTyping);

  // The field is full: a character beeps; the value comes back whole, and once the
  // edit is over the field shows its beginning in the screen colour.
  ClearScreen();
  // A value wider than the field counts as full, so x is refused, but the part that does not fit
  // must not be cut off.
  Edited e = edit(longPath, 10, FieldKind::FreeText, {keys::ch('x'), keys::Enter});
  EXPECT_EQ(e.text, longPath);
  EXPECT_EQ(con.beeps, 1);
  EXPECT_EQ(con.text(kRow, kCol, kCol + 9), longPath.substr(0, 10));
  fieldOnly(ScreenTextColour);

  ClearScreen();
  // Removes the last character of the whole value, not of the ten that fit on the screen.
  e = edit(longPath, 10, FieldKind::FreeText, {keys::Backspace, keys::Enter});
  EXPECT_EQ(e.text, longPath.substr(0, n - 1));
  fieldOnly(ScreenTextColour);
}

TEST_F(FieldEditor, AFieldAtTheRightEdgeStaysOnTheScreen) {
  con.push(keys::text("abcdefgh") + keys::Enter);
  // Eight columns from 76 would reach 83 on a screen of 80, in its last row. Five letters fit,
  // while the returned text keeps the full eight.
  SetCursor(25, 76);
  std::string text;
  int exitCode = -1;
  EditField(text, 8, FieldKind::FreeText, ":1:", exitCode);
  EXPECT_EQ(text, "abcdefgh");
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(con.text(25, 76, 80), "abcde");
  // A write past the bottom right corner could scroll the screen and push the field up to row 24,
  // so that row has to be blank.
  EXPECT_EQ(con.text(24, 1, 80), std::string(80, ' '));
}

}  // namespace
}  // namespace torvik::console
