/*
 * Runs renderPages over tables of printer bytes and compares the pages that come out, along with
 * the number of bytes skipped. Each row gives the bytes, the expected pages and, where the
 * defaults do not fit, the code set and page format; runTable renders it and pagesOf reduces the
 * result to nested lists of runs. A run is a horizontal position, a pitch and its text. Positions
 * count in 120ths of an inch, a unit in which the columns of both pitches are whole numbers.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/printer/page_renderer.h"

namespace torvik::platform {

// gtest finds this by the namespace of TextRun, so it has to stay here, outside the unnamed
// namespace. Without it a failed comparison would not show runs in this readable form.
void PrintTo(const TextRun& r, std::ostream* os) {
  *os << "{at " << r.position << ", " << r.cpi << " cpi, \"" << r.text << "\"}";
}

namespace {

// Codes are stored without their leading ESC, which the rows add through E. The last two select 10
// and 12 cpi.
const PrinterCodes kEpson{"@", "2", "R1", "P", "M"};
// The 10 and 12 cpi codes are alike up to their last digit but one, so a match must read on past
// the shared start.
const PrinterCodes kLaser{"E", "&16D", "(10U", "(sp10H", "(sp12H"};

// Pages as lines of runs; a line's runs in the order they were printed.
using Lines = std::vector<std::vector<TextRun>>;

struct Case {
  const char* name;
  std::string bytes;
  std::vector<Lines> pages;
  // This and the members after it have defaults, so most rows can end after their pages.
  std::size_t skipped = 0;
  PrinterCodes codes = kEpson;
  PageFormat format = {};
};

// Keeps only the runs. A line without any becomes an empty list, so blank lines between printed
// ones still count.
std::vector<Lines> pagesOf(const RenderedDocument& d) {
  std::vector<Lines> out;
  for (const PrintedPage& p : d.pages) {
    Lines lines;
    for (const PrintedLine& l : p.lines) lines.push_back(l.runs);
    out.push_back(lines);
  }
  return out;
}

void runTable(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    RenderedDocument d = renderPages(c.bytes, c.codes, c.format);
    // Expectations, not assertions: a failing row is reported by name and the rest of the table
    // still runs.
    EXPECT_EQ(pagesOf(d), c.pages) << c.name;
    EXPECT_EQ(d.skippedBytes, c.skipped) << c.name;
  }
}

// A column is 12 units at 10 cpi and 10 units at 12 cpi, so a width of 960 holds 80 or 96 of them.
TextRun at10(int column, std::string text) { return {column * 12, 10, std::move(text)}; }
TextRun at12(int column, std::string text) { return {column * 10, 12, std::move(text)}; }

const std::string E = "\x1B";

TEST(PageRenderer, EachCodeOfBothBuiltInPrinters) {
  // Where the pitch changes within a line, the new run starts where the old one ended: two
  // characters at 12 cpi end at 20, which is no whole column at 10 cpi, so such runs are written
  // out without at10.
  runTable({
      {"starts reset at 10 cpi", "ab", {{{at10(0, "ab")}}}},
      {"Epson 12 cpi", E + "Mab", {{{at12(0, "ab")}}}},
      {"Epson 10 cpi after 12", E + "Mab" + E + "Pcd", {{{at12(0, "ab"), {20, 10, "cd"}}}}},
      {"Epson reset returns to 10 cpi", E + "M" + E + "@ab", {{{at10(0, "ab")}}}},
      {"Epson IBM set and 6 lpi change no position", E + "R1" + E + "2ab", {{{at10(0, "ab")}}}},
      {"Epson inventory start", E + "@" + E + "R1" + E + "2" + E + "M\xC9\xCD\xBB",
       {{{at12(0, "\xC9\xCD\xBB")}}}},
      {"laser 12 cpi", E + "(sp12Hab", {{{at12(0, "ab")}}}, 0, kLaser},
      {"laser 10 cpi shares a prefix with 12", E + "(sp12H" + E + "(sp10Hab",
       {{{at10(0, "ab")}}}, 0, kLaser},
      {"laser reset", E + "(sp12H" + E + "Eab", {{{at10(0, "ab")}}}, 0, kLaser},
      {"laser inventory start, 6 lpi and 12 cpi in one text",
       E + "E" + E + "(10U" + E + "&16D" + E + "(sp12H|", {{{at12(0, "|")}}}, 0, kLaser},
      {"an Epson code means nothing to the laser table", E + "Mab",
       {{{at10(0, "Mab")}}}, 1, kLaser},
  });
}

TEST(PageRenderer, EditedCodesAreReadFromTheRecord) {
  PrinterCodes edited = kEpson;
  edited.cpi12 = "X9";
  PrinterCodes emptyIbm = kEpson;
  emptyIbm.ibmSet = "";
  PrinterCodes prefixed = kLaser;
  // This is the beginning of the 12 cpi code. If the shorter one were matched first, p12H would be
  // printed as text.
  prefixed.cpi10 = "(s";
  PrinterCodes sameCodes = kEpson;
  // With one code for both pitches the bytes cannot tell them apart, and 12 cpi is the expected
  // choice.
  sameCodes.cpi10 = "M";
  runTable({
      {"the edited code selects 12 cpi", E + "X9ab", {{{at12(0, "ab")}}}, 0, edited},
      {"the old code is unknown: its ESC is skipped", E + "Mab", {{{at10(0, "Mab")}}}, 1,
       edited},
      {"an empty code sends a lone ESC, which is skipped", E + E + "Mab",
       {{{at12(0, "ab")}}}, 1, emptyIbm},
      {"a code that begins another: the longer one wins", E + "(sp12Hab" + E + "(sab",
       {{{at12(0, "ab"), {20, 10, "ab"}}}}, 0, prefixed},
      {"equal 10 and 12 cpi codes print the forms at 12", E + "Mab", {{{at12(0, "ab")}}}, 0,
       sameCodes},
  });
}

TEST(PageRenderer, LineEndsAndFormFeeds) {
  // A line feed or text makes a page, codes alone do not, and a form feed only ends a page that
  // has begun. Empty lines at the end of a page leave no entries, which is why the page made of
  // line feeds is expected as an empty list.
  runTable({
      {"CR LF", "ab\r\ncd", {{{at10(0, "ab")}, {at10(0, "cd")}}}},
      {"LF returns the carriage too", "ab\ncd", {{{at10(0, "ab")}, {at10(0, "cd")}}}},
      {"CR without LF prints over the line", "abc\rxy", {{{at10(0, "abc"), at10(0, "xy")}}}},
      {"CR then blanks moves on", "abc\r  y", {{{at10(0, "abc"), at10(0, "  y")}}}},
      {"empty lines keep their place", "a\r\n\r\n\r\nb",
       {{{at10(0, "a")}, {}, {}, {at10(0, "b")}}}},
      {"FF starts a new page", "a\fb", {{{at10(0, "a")}}, {{at10(0, "b")}}}},
      {"FF returns the carriage", "ab\fc", {{{at10(0, "ab")}}, {{at10(0, "c")}}}},
      {"a final FF adds no page", "a\r\n\f", {{{at10(0, "a")}}}},
      {"FF on an empty page feeds no blank sheet", "a\f\fb",
       {{{at10(0, "a")}}, {{at10(0, "b")}}}},
      {"a page of line feeds only is a page", "\r\n\r\n\fb", {{}, {{at10(0, "b")}}}},
      {"codes alone make no page", E + "@" + E + "M\f", {}},
      {"nothing makes no page", "", {}},
  });
}

TEST(PageRenderer, EdgesOfThePage) {
  std::string line96(96, '-');
  // Wide enough for 96 columns but only three lines high, so that a few line feeds fill it. The
  // fourth line opens the next page only once something is printed there, and a form feed in
  // between finds no page to end.
  PageFormat threeLines{960, 3 * kLineHeight};
  runTable({
      {"96 columns fit at 12 cpi", E + "M" + line96, {{{at12(0, line96)}}}},
      {"the 97th character is skipped", E + "M" + line96 + "x|\r\nb",
       {{{at12(0, line96)}, {at12(0, "b")}}}, 2},
      {"at 10 cpi 80 columns fit", line96, {{{at10(0, std::string(80, '-'))}}}, 16},
      {"a full page goes on on the next", "a\nb\nc\nd",
       {{{at10(0, "a")}, {at10(0, "b")}, {at10(0, "c")}}, {{at10(0, "d")}}}, 0, kEpson,
       threeLines},
      {"a FF right after a full page feeds no blank sheet", "a\nb\nc\n\fd",
       {{{at10(0, "a")}, {at10(0, "b")}, {at10(0, "c")}}, {{at10(0, "d")}}}, 0, kEpson,
       threeLines},
  });
}

TEST(PageRenderer, BytesItCannotPlaceAreSkippedAndCounted) {
  // The six skipped controls are BEL, NUL, DEL, BS, TAB and SUB. The literal is split after \x07
  // so that b is not read as a hex digit, and the NUL is added as a character because it would end
  // a literal.
  runTable({
      {"unknown ESC sequence: the ESC only", E + "x1ab", {{{at10(0, "x1ab")}}}, 1},
      {"ESC at the very end", "ab" + E, {{{at10(0, "ab")}}}, 1},
      {"stray controls take no place",
       std::string("a\x07" "b") + '\0' + "c\x7F\x08\td\x1A",
       {{{at10(0, "abcd")}}}, 6},
      {"CP437 text above 0x7F is placed", "\xB0\xB1\xB2\xFB\xFF",
       {{{at10(0, "\xB0\xB1\xB2\xFB\xFF")}}}},
      {"blanks stay in the run", "a  b", {{{at10(0, "a  b")}}}},
  });
}

}  // namespace
}  // namespace torvik::platform
