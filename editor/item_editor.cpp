/*
 * Runs the full-screen editor for one item at a time and for the SL title fields. editItems paints
 * the screen and loops: editItemField edits one field and returns the key that ended it, and that
 * key selects the next field, item or action, with Tab handing over to editTitleFields. Edits go
 * straight into the shared ItemTable, which is kept one slot longer than the record count so that
 * the index may stand on a new item. On the way out leave() saves pending changes and brings the
 * table back in line with the file.
 */
#include <algorithm>
#include <string>

#include "console/console.h"
#include "console/field_editor.h"
#include "console/prompt_box.h"
#include "console/shared_state.h"
#include "console/stored_screen.h"
#include "editor/editor.h"
#include "editor/list_view_internal.h"
#include "slfile/item_table.h"

namespace torvik::editor {
namespace {

using slfile::Field;
using slfile::HeaderField;
using slfile::ItemTable;
using slfile::Record;
namespace ItemField = slfile::ItemField;
namespace Header = slfile::Header;

// The item box is painted from column 23 and its labels end in the box's eighth column, so values
// start at 23 + 8 = 31. The rows in the tables below depend on the box's stored row in the same
// way.
constexpr int kValueColumn = 31;
constexpr int kHintAttr = 0x17;
// Scan codes that end a field, each between colons, with the numbers of namespace key. A code
// added here also needs a case in the switch that handles it. Left and Right end a title field but
// not an item field.
const char kItemExitKeys[] = ":1:73:81:80:72:28:15:82:61:71:65:";
const char kTitleExitKeys[] = ":1:28:15:75:77:80:72:61:";
const char kAutoNumbered[] = " AUTO NUMBERED ";

namespace key {
constexpr int Esc = 1, Tab = 15, Enter = 28, F3 = 61, F7 = 65, Home = 71, Up = 72, PgUp = 73,
              Left = 75, Right = 77, Down = 80, PgDn = 81, Ins = 82;
}

// How one item field is edited: its screen row, the kind of input, whether the first key typed
// replaces the old text, and whether Ins can fill in the remembered value.
struct ItemFieldRule {
  Field field;
  int row;
  int kind;
  bool firstKeyReplaces;
  bool copiable;
};

// Indexed by field number - 1.
const ItemFieldRule kItemFields[7] = {
    {ItemField::itemNumber, 6, console::FieldKind::Code, false, true},
    {ItemField::nsn, 7, console::FieldKind::Code, false, true},
    {ItemField::nomenclature, 8, console::FieldKind::Words, false, true},
    {ItemField::partNumber, 9, console::FieldKind::Code, false, true},
    {ItemField::quantity, 10, console::FieldKind::Code, true, false},
    {ItemField::unitOfIssue, 11, console::FieldKind::Code, true, false},
    {ItemField::remark, 12, console::FieldKind::FreeText, false, true},
};

// The title fields are spread over the header entries at the start of ItemTable, so each rule
// names both the entry and the field within it.
struct TitleFieldRule {
  HeaderField header;
  int row;
  int kind;
};

const TitleFieldRule kTitleFields[6] = {
    {Header::title, 17, console::FieldKind::Words},
    {Header::slNumber, 18, console::FieldKind::Capitals},
    {Header::date, 19, console::FieldKind::Capitals},
    {Header::tamNumber, 20, console::FieldKind::Capitals},
    {Header::idNumber, 21, console::FieldKind::Capitals},
    {Header::kitNsn, 22, console::FieldKind::Code},
};

// A reference into the shared state: incrementing or assigning it changes the count for the whole
// program.
std::int16_t& recordCount() { return console::shared.recordCount; }

long itemNumberValue(const Record& record) {
  return listview::numberValue(slfile::getField(record, ItemField::itemNumber));
}

// One more than the item's own number: after item 5, Ins offers 6.
std::string numberSuggestion(const Record& record) {
  return std::to_string(itemNumberValue(record) + 1);
}

std::string withoutTrailingBlanks(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

bool isFreeTextLine(const Record& record) {
  return slfile::isNoteLine(record) || slfile::isCommentLine(record);
}

// The state of one editing session. index may equal the record count, which is the new-item slot;
// field runs from 1 to 7. Entry 0 of remembered is not used, and entries 5 and 6 stay empty
// because quantity and unit of issue are not copiable.
struct ItemEditor {
  int index = slfile::kFirstItemIndex;
  int field = 1;
  EditorCaller caller = EditorCaller::ListView;
  // The Ins copies, by field number; entry 1 is the item-number suggestion.
  std::string remembered[8];
};

void drawQuickKeys(const ItemEditor& ed, bool titleMode) {
  console::StoredScreen(console::StoredImage::QuickKeys, 0, 0);
  // Overprints the Tab line of the image, from "Edit SL Title" to "Edit Item". Painting the image
  // again brings the original text back.
  if (titleMode) console::PrintAt(19, 69, " Item    ", console::ScreenTextColour);
  if (ed.caller == EditorCaller::Search)
    console::PrintAt(21, 65, "Back To Search", console::ScreenTextColour);
}

void drawFrame(const ItemEditor& ed) {
  using namespace console;
  StoredScreen(StoredImage::ItemInformation, 0, 23);
  drawQuickKeys(ed, false);
  DrawBox(8, 2, 16, 22, 0, ScreenTextColour, 4);
  PrintAt(10, 4, "Currently Editing", ScreenTextColour);
  PrintAt(12, 10, "File", ScreenTextColour);
  const std::string name = TrimField(shared.currentFileName);
  // Centres the name on column 12, the middle of the box from 2 to 22: a 12-character name starts
  // in column 6.
  PrintAt(14, 12 - static_cast<int>(name.size()) / 2, name, ScreenTextColour);
  if (slfile::autoNumberFlag != 0) PrintAt(6, 40, kAutoNumbered, ScreenTextColour);
}

void drawValues(const ItemEditor& ed) {
  using namespace console;
  const Record& item = ItemTable[ed.index];
  for (const auto& rule : kItemFields)
    PrintAt(rule.row, kValueColumn, slfile::getField(item, rule.field), ScreenTextColour);
  // The number shown is the table index less 3, so index 12 shows as 9. It is padded to five
  // characters so that a shorter number wipes out a longer one.
  std::string number = " " + std::to_string(ed.index - 3);
  if (number.size() < 5) number.resize(5, ' ');
  PrintAt(13, 45, number, ScreenTextColour);
  for (const auto& rule : kTitleFields) {
    const Record& header = ItemTable[rule.header.entry];
    PrintAt(rule.row, kValueColumn, slfile::getField(header, rule.header.field), ScreenTextColour);
  }
}

// Turns the new-item slot into a record, keeping its text, and adds a fresh empty slot behind it.
// With 10 records the table goes from 11 entries to 12 and the count to 11. At the limit it beeps
// and changes nothing.
bool growTable() {
  auto& n = recordCount();
  if (n >= slfile::kMaxRecords) {
    console::Beep();
    return false;
  }
  ItemTable.resize(static_cast<std::size_t>(n) + 1);
  ItemTable.emplace_back();
  ++n;
  return true;
}

// PgUp and Home: past the last item only when the user asks for a new one.
void nextItem(ItemEditor& ed) {
  ++ed.index;
  if (ed.index >= recordCount()) {
    // The table grows only after a yes; any other answer, or a full table, takes the index back to
    // where it was.
    const int answer = console::AskQuestion("Add An Item?", "<Y> = Yes  <N> = No", "YyNn");
    if (!((answer == 'Y' || answer == 'y') && growTable())) --ed.index;
  }
  ed.index = std::min<int>(ed.index, recordCount());
}

// One pass over the current item field; returns the key that ended it.
int editItemField(ItemEditor& ed) {
  using namespace console;
  // Wipes the hint of the previous field, since fields that are not copiable draw none.
  PrintAt(2, 20, std::string(41, ' '), kHintAttr);
  // While the flag is 1, an item that already has a number starts at field 2, so its number cannot
  // be typed over here.
  if (slfile::autoNumberFlag == 1 && ed.field == 1 && itemNumberValue(ItemTable[ed.index]) > 0)
    ed.field = 2;
  if (slfile::autoNumberFlag != 0) PrintAt(6, 40, kAutoNumbered, ScreenTextColour);

  Record& item = ItemTable[ed.index];
  // Note and comment lines use the nomenclature field only. ed.field itself is left alone.
  const int f = isFreeTextLine(item) ? 3 : ed.field;
  const ItemFieldRule& rule = kItemFields[f - 1];
  if (rule.copiable) {
    PrintAt(2, 25, " ^I ", InputFieldColour);
    std::string hint = ed.remembered[f];
    hint.resize(25, ' ');
    PrintAt(2, kValueColumn, hint, kHintAttr);
  }
  // A numbered item with a blank unit gets EA as soon as the field is entered, so the user sees it
  // and can change it.
  if (f == 6 && slfile::equalsBlanks(item, ItemField::unitOfIssue) &&
      !slfile::equalsBlanks(item, ItemField::itemNumber))
    slfile::setField(item, ItemField::unitOfIssue, "EA");

  std::string text = slfile::getField(item, rule.field);
  FirstKeyReplaces = rule.firstKeyReplaces ? 1 : 2;
  int exitCode = 0;
  for (;;) {
    SetCursor(rule.row, kValueColumn);
    try {
      EditField(text, rule.field.width, rule.kind, kItemExitKeys, exitCode);
    } catch (const TerminationRequested&) {
      // What is in the field when the program is told to end is kept with the rest.
      slfile::setField(item, rule.field, text);
      throw;
    }
    slfile::setField(item, rule.field, text);
    // Ins does not leave the field: the remembered text replaces the content and editing goes on.
    // In a field that is not copiable Ins has no effect.
    if (exitCode != key::Ins) break;
    if (rule.copiable) text = ed.remembered[f];
  }

  switch (f) {
    case 1:
      ed.remembered[1] = numberSuggestion(item);
      // A newly numbered item without a quantity starts as 1 EA; a quantity already there is left
      // as it is.
      if (slfile::isEmpty(item, ItemField::quantity) &&
          !slfile::equalsBlanks(item, ItemField::itemNumber)) {
        slfile::setField(item, ItemField::quantity, "1");
        slfile::setField(item, ItemField::unitOfIssue, "EA");
      }
      break;
    case 5:
      // Quantity, like the unit in the next case, is kept only on a line that has an item number.
      if (slfile::equalsBlanks(item, ItemField::itemNumber))
        slfile::setField(item, ItemField::quantity, "");
      break;
    case 6:
      if (slfile::isEmpty(item, ItemField::itemNumber))
        slfile::setField(item, ItemField::unitOfIssue, "");
      break;
    default:
      ed.remembered[f] = withoutTrailingBlanks(slfile::getField(item, rule.field));
      break;
  }
  // Redraws all values, because the rules above can change fields other than the one just edited.
  drawValues(ed);
  return exitCode;
}

// SL title information mode; false when the editor is to be left.
bool editTitleFields(ItemEditor& ed) {
  using namespace console;
  PrintAt(2, 20, std::string(45, ' '), kHintAttr);
  drawQuickKeys(ed, true);
  int f = 1;
  for (;;) {
    const TitleFieldRule& rule = kTitleFields[f - 1];
    Record& header = ItemTable[rule.header.entry];
    std::string text = slfile::getField(header, rule.header.field);
    SetCursor(rule.row, kValueColumn);
    FirstKeyReplaces = 2;
    int exitCode = 0;
    try {
      EditField(text, rule.header.field.width, rule.kind, kTitleExitKeys, exitCode);
    } catch (const TerminationRequested&) {
      slfile::setField(header, rule.header.field, text);
      throw;
    }
    // Stored before the key is looked at, so that F3 saves the text just typed.
    slfile::setField(header, rule.header.field, text);
    switch (exitCode) {
      case 0:
      case key::Enter:
      case key::Right:
      case key::Down:
        // Wraps around: 5 goes to 6, and 6 goes back to 1.
        f = f % 6 + 1;
        break;
      case key::Left:
      case key::Up:
        f = f == 1 ? 6 : f - 1;
        break;
      case key::F3:
        saveSlFile(SaveMode::SaveAs);
        break;
      case key::Tab:
        return true;
      case key::Esc:
        return false;
      default:
        break;
    }
  }
}

void leave() {
  console::InEditorGrid = false;
  if (console::pendingChanges) saveSlFile(SaveMode::Plain);
  // A save left undone keeps the table as typed, and so does one that went only to a
  // copy; otherwise the table is cut back to the file, which drops items added without a
  // change and the new-item slot's text.
  if (console::pendingChanges) return;
  auto& n = recordCount();
  // The file on disk lacks these changes, so reading it again would lose them. Only the new-item
  // slot is cleared.
  if (editor::listview::changesOnlyInACopy) {
    ItemTable.resize(static_cast<std::size_t>(n) + 1);
    ItemTable[static_cast<std::size_t>(n)] = Record{};
    return;
  }
  // n refers to the shared count, which reading the file can change, so the old value is kept to
  // put back if that fails.
  const auto before = n;
  if (slfile::reopenCurrentFile() != 0 || n < slfile::kHeaderRecords) {
    n = before;
    return;
  }
  ItemTable.resize(static_cast<std::size_t>(n) + 1);
  ItemTable[static_cast<std::size_t>(n)] = Record{};
}

}  // namespace

int editItems(int startIndex, EditorCaller caller, bool titleMode) {
  // Without a full set of header records there is nothing to edit, and the screen is left
  // untouched.
  if (recordCount() < slfile::kHeaderRecords) return startIndex;
  // Makes sure the new-item slot exists, since the index may point at it from the start.
  if (ItemTable.size() < static_cast<std::size_t>(recordCount()) + 1)
    ItemTable.resize(static_cast<std::size_t>(recordCount()) + 1);

  // The search loads each file afresh: a copy saved from an earlier file says nothing here.
  if (caller == EditorCaller::Search) editor::listview::changesOnlyInACopy = false;
  ItemEditor ed;
  ed.caller = caller;
  ed.index = std::clamp<int>(startIndex, slfile::kFirstItemIndex, recordCount());
  slfile::currentItemIndex = static_cast<std::int16_t>(ed.index);

  console::InEditorGrid = true;
  drawFrame(ed);
  drawValues(ed);
  const Record& start = ItemTable[ed.index];
  // Ins has something to offer before any field was edited: the values of the item the editor
  // starts on.
  ed.remembered[1] = numberSuggestion(start);
  ed.remembered[2] = withoutTrailingBlanks(slfile::getField(start, ItemField::nsn));
  ed.remembered[3] = withoutTrailingBlanks(slfile::getField(start, ItemField::nomenclature));
  ed.remembered[4] = withoutTrailingBlanks(slfile::getField(start, ItemField::partNumber));
  ed.remembered[7] = withoutTrailingBlanks(slfile::getField(start, ItemField::remark));

  bool inTitleMode = titleMode;
  for (bool running = true; running;) {
    if (inTitleMode) {
      // Esc in the title fields ends the whole editor; Tab returns to the items, and the quick
      // keys are painted again with their item wording.
      running = editTitleFields(ed);
      inTitleMode = false;
      if (running) {
        drawQuickKeys(ed, false);
        drawValues(ed);
      }
      continue;
    }
    const int exitCode = editItemField(ed);
    const int before = ed.index;
    switch (exitCode) {
      case 0:
      case key::Enter:
        // Enter walks through the seven fields and then on to field 1 of the next item; a note or
        // comment line has one field, so Enter leaves it at once.
        if (ed.field < 7 && !isFreeTextLine(ItemTable[ed.index])) {
          ++ed.field;
        } else {
          ed.field = 1;
          // Stepping onto the new-item slot is allowed without a question. Only stepping past it
          // makes it a record, which counts as a change to be saved.
          if (++ed.index > recordCount()) {
            if (growTable())
              console::pendingChanges = true;
            else
              ed.index = recordCount();
          }
        }
        break;
      case key::Down:
        ed.field = ed.field % 7 + 1;
        break;
      case key::Up:
        ed.field = ed.field == 1 ? 7 : ed.field - 1;
        break;
      case key::PgUp:
        nextItem(ed);
        break;
      case key::Home:
        nextItem(ed);
        ed.field = 1;
        break;
      case key::PgDn:
        if (ed.index > slfile::kFirstItemIndex) --ed.index;
        break;
      case key::Tab:
        inTitleMode = true;
        break;
      case key::F3:
        saveSlFile(SaveMode::Plain);
        break;
      case key::F7:
        autoNumberMenu(ed.index);
        // The index is held to the record count in case the menu left the table shorter.
        ed.index = std::min<int>(ed.index, recordCount());
        drawValues(ed);
        break;
      case key::Esc:
        running = false;
        break;
      default:
        break;
    }
    // The shared index and the screen follow only when the item has changed; field changes within
    // an item were already drawn by editItemField.
    if (ed.index != before) {
      slfile::currentItemIndex = static_cast<std::int16_t>(ed.index);
      drawValues(ed);
    }
  }

  leave();
  // leave() may have cut the table back to the file, so the index is brought into range again
  // before the caller gets it.
  ed.index = std::clamp<int>(ed.index, slfile::kFirstItemIndex, recordCount());
  slfile::currentItemIndex = static_cast<std::int16_t>(ed.index);
  return ed.index;
}

}  // namespace torvik::editor
