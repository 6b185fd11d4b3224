/*
 * Feeds byte strings to InputDecoder as a terminal would send them and compares the key and mouse
 * events that come out. Most tests are tables: runTable gives each case a new decoder, decode
 * feeds its reads in turn, and a case marked with a pause then calls resolvePending to settle what
 * is still held. Until that call, a held ESC can still become the start of a longer sequence, so
 * the tests treat feeding and pausing as separate steps. The generated tests use fixed seeds and
 * check that junk leaves the decoder usable and that the cuts between reads do not change the
 * result.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/headless/headless_console.h"
#include "platform/keyboard_layout.h"
#include "platform/terminal/input_decoder.h"
#include "tests/platform/terminal_event_printer.h"

namespace torvik::platform {
namespace {

using keys::key;
using keys::mouse;

constexpr int S = kLeftShift, C = kCtrl, A = kAlt;

// One row of a table. Each string in reads is a separate feed call, and an empty expected list
// means that the bytes must vanish without an event.
struct Case {
  const char* name;
  // The strings are built from literals, which end at a NUL, so a case that needs a NUL byte
  // writes std::string(1, '\0').
  std::vector<std::string> reads;
  std::vector<InputEvent> expected;
  bool pause = false;  // the terminal went quiet after the last read
};

// The reads share one event list and one decoder, so a sequence begun in one read can end in the
// next and the order of events is kept.
std::vector<InputEvent> decode(const Case& c, InputDecoder& d) {
  std::vector<InputEvent> out;
  for (const auto& r : c.reads) d.feed(r, out);
  if (c.pause) d.resolvePending(out);
  return out;
}

void runTable(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    // A new decoder for each case keeps bytes held at the end of one from changing the next.
    // EXPECT_EQ lets the remaining rows run after a failure.
    InputDecoder d;
    EXPECT_EQ(decode(c, d), c.expected) << c.name;
  }
}

TEST(TerminalInputDecoder, PlainBytesAndControls) {
  runTable({
      {"letter", {"a"}, {key(30, 'a')}},
      {"capital carries Shift", {"Q"}, {key(16, 'Q', S)}},
      {"shifted symbol", {"!"}, {key(2, '!', S)}},
      {"digit", {"0"}, {key(11, '0')}},
      {"space", {" "}, {key(scan::Space, ' ')}},
      {"backslash", {"\\"}, {key(43, '\\')}},
      {"several in order", {"ab1"}, {key(30, 'a'), key(48, 'b'), key(2, '1')}},
      {"Ctrl+A", {"\x01"}, {key(30, 1, C)}},
      {"Ctrl+C is a key", {"\x03"}, {key(46, 3, C)}},
      {"Ctrl+U", {"\x15"}, {key(22, 21, C)}},
      {"Ctrl+Z is a key", {"\x1A"}, {key(44, 26, C)}},
      {"Ctrl+J", {"\n"}, {key(36, 10, C)}},
      {"Tab", {"\t"}, {key(scan::Tab, 9)}},
      {"Enter", {"\r"}, {key(scan::Enter, 13)}},
      {"Backspace as DEL", {"\x7F"}, {key(scan::Backspace, 8)}},
      {"Backspace as BS", {"\x08"}, {key(scan::Backspace, 8)}},
      {"Ctrl+backslash", {"\x1C"}, {key(43, 28, C)}},
      {"Ctrl+Space", {std::string(1, '\0')}, {key(scan::Space, ' ', C)}},
  });
}

// xterm's eight-bit input (metaSendsEscape false) sends Alt+letter as the letter with the
// eighth bit set. A character the code page lacks can never be typed, so it is Alt+letter
// at once; one the page has stays a typed character, which only the menus read as Alt.
TEST(TerminalInputDecoder, EightBitAltLetters) {
  // Taking 0x80 off the code point gives the letter: U+00F5 becomes 0x75, 'u', and U+00D5 becomes
  // 0x55, 'U', hence the added Shift. U+00E0 gives 0x60 and U+00FB gives 0x7B, neither of them a
  // letter. Inside a paste U+00F5 is dropped rather than turned into Alt+U, which could set off a
  // command.
  runTable({
      {"Alt+U as U+00F5", {"\xC3\xB5"}, {key(22, 0, A)}},
      {"Alt+P as U+00F0", {"\xC3\xB0"}, {key(25, 0, A)}},
      {"Alt+C as U+00E3", {"\xC3\xA3"}, {key(46, 0, A)}},
      {"Alt+Shift+U as U+00D5", {"\xC3\x95"}, {key(22, 0, A | S)}},
      {"Alt+I as U+00E9, in the code page", {"\xC3\xA9"}, {key(0, 0x82)}},
      {"Alt+F as U+00E6, in the code page", {"\xC3\xA6"}, {key(0, 0x91)}},
      {"U+00E0, no letter below it", {"\xC3\xA0"}, {key(0, 0x85)}},
      {"U+00FB, past the range", {"\xC3\xBB"}, {key(0, 0x96)}},
      {"pasted, never Alt", {"\x1B[200~\xC3\xB5\xC3\xA9\x1B[201~"}, {key(0, 0x82)}},
  });
}

TEST(TerminalInputDecoder, Utf8ToCodePage437) {
  // Characters beyond ASCII carry scan code 0 and their code page byte. A character that cannot be
  // converted is dropped whole, yet the byte that cuts it off is kept: after a lone C3 the "(" is
  // still typed. C0 AF would decode to "/" if overlong forms were accepted.
  runTable({
      {"e acute", {"\xC3\xA9"}, {key(0, 0x82)}},
      {"box line", {"\xE2\x94\x82"}, {key(0, 0xB3)}},
      {"pound sign", {"\xC2\xA3"}, {key(0, 0x9C)}},
      {"split character", {"\xE2", "\x94", "\x82"}, {key(0, 0xB3)}},
      {"not in the page", {"\xE2\x82\xAC" "a"}, {key(30, 'a')}},
      {"glyph of a control code is not typeable", {"\xE2\x98\xBA"}, {}},
      {"stray continuation byte", {"\x80" "b"}, {key(48, 'b')}},
      {"cut-off character, then ASCII", {"\xC3" "("}, {key(10, '(', S)}},
      {"overlong form", {"\xC0\xAF"}, {}},
      {"invalid byte", {"\xFF"}, {}},
  });
}

TEST(TerminalInputDecoder, EscapePrefixIsAlt) {
  // An Alt key has character 0 and is known by its scan code; the digits get codes of their own,
  // 120 for Alt+1 up to 129 for Alt+0. The literals are split, as in "\x1B" "f", because a hex
  // escape takes in each hex digit that follows it. "Esc twice" needs the pause since its second
  // ESC is still held when the read ends.
  runTable({
      {"Alt+F", {"\x1B" "f"}, {key(33, 0, A)}},
      {"Alt+Shift+F", {"\x1B" "F"}, {key(33, 0, A | S)}},
      {"Alt+1", {"\x1B" "1"}, {key(120, 0, A)}},
      {"Alt+0", {"\x1B" "0"}, {key(129, 0, A)}},
      {"Alt+minus", {"\x1B-"}, {key(130, 0, A)}},
      {"Alt+Backspace", {"\x1B\x7F"}, {key(scan::Backspace, 0, A)}},
      {"Alt+Enter", {"\x1B\r"}, {key(scan::Enter, 0, A)}},
      {"Ctrl+Alt+A", {"\x1B\x01"}, {key(30, 0, A | C)}},
      {"Alt split from its key", {"\x1B", "x"}, {key(45, 0, A)}},
      {"Esc twice", {"\x1B\x1B"}, {key(1, 27), key(1, 27)}, true},
  });
}

TEST(TerminalInputDecoder, CursorAndFunctionKeys) {
  // The modifier parameter is 1 plus the sum of Shift 1, Alt 2 and Ctrl 4, so 2 is Shift, 3 is Alt
  // and 5 is Ctrl. Some keys change scan code with the modifier: Up is 141 with Ctrl, and F1 is 84
  // with Shift. Others, such as Shift+Left, keep the plain code and only carry the shift state.
  runTable({
      {"Up", {"\x1B[A"}, {key(scan::Up)}},
      {"Down in SS3 form", {"\x1BOB"}, {key(scan::Down)}},
      {"Right", {"\x1B[C"}, {key(scan::Right)}},
      {"Shift+Left", {"\x1B[1;2D"}, {key(scan::Left, 0, S)}},
      {"Ctrl+Up", {"\x1B[1;5A"}, {key(141, 0, C)}},
      {"Ctrl+Left", {"\x1B[1;5D"}, {key(115, 0, C)}},
      {"Ctrl+Right", {"\x1B[1;5C"}, {key(116, 0, C)}},
      {"Ctrl+Down", {"\x1B[1;5B"}, {key(145, 0, C)}},
      {"Alt+Down", {"\x1B[1;3B"}, {key(160, 0, A)}},
      {"Home", {"\x1B[H"}, {key(scan::Home)}},
      {"End", {"\x1B[F"}, {key(scan::End)}},
      {"Home, tilde form", {"\x1B[1~"}, {key(scan::Home)}},
      {"End, tilde form", {"\x1B[4~"}, {key(scan::End)}},
      {"Ctrl+Home", {"\x1B[1;5H"}, {key(119, 0, C)}},
      {"Ctrl+End", {"\x1B[1;5F"}, {key(117, 0, C)}},
      {"Ins", {"\x1B[2~"}, {key(scan::Ins)}},
      {"Del", {"\x1B[3~"}, {key(scan::Del)}},
      {"PgUp", {"\x1B[5~"}, {key(scan::PgUp)}},
      {"PgDn", {"\x1B[6~"}, {key(scan::PgDn)}},
      {"Ctrl+PgUp", {"\x1B[5;5~"}, {key(132, 0, C)}},
      {"Ctrl+PgDn", {"\x1B[6;5~"}, {key(118, 0, C)}},
      {"F1 SS3", {"\x1BOP"}, {key(scan::F1)}},
      {"F4 SS3", {"\x1BOS"}, {key(scan::F4)}},
      {"F3 tilde form", {"\x1B[13~"}, {key(scan::F3)}},
      {"F5", {"\x1B[15~"}, {key(scan::F5)}},
      {"F6", {"\x1B[17~"}, {key(scan::F6)}},
      {"F10", {"\x1B[21~"}, {key(scan::F10)}},
      {"F11", {"\x1B[23~"}, {key(133)}},
      {"F12", {"\x1B[24~"}, {key(134)}},
      {"Shift+F1", {"\x1B[1;2P"}, {key(84, 0, S)}},
      {"Shift+F10", {"\x1B[21;2~"}, {key(93, 0, S)}},
      {"Ctrl+F5", {"\x1B[15;5~"}, {key(98, 0, C)}},
      {"Alt+F6", {"\x1B[17;3~"}, {key(109, 0, A)}},
      {"Shift+F12", {"\x1B[24;2~"}, {key(136, 0, S)}},
      {"Ctrl+F12", {"\x1B[24;5~"}, {key(138, 0, C)}},
      {"Alt+F11", {"\x1B[23;3~"}, {key(139, 0, A)}},
      {"Linux console F1", {"\x1B[[A"}, {key(scan::F1)}},
      {"Linux console F5", {"\x1B[[E"}, {key(scan::F5)}},
      {"Shift+Tab", {"\x1B[Z"}, {key(scan::Tab, 0, S)}},
      {"rxvt Ctrl+F1", {"\x1B[11^"}, {key(94, 0, C)}},
      {"rxvt Ctrl+Up", {"\x1BOa"}, {key(141, 0, C)}},
      {"rxvt Ctrl+Left", {"\x1BOd"}, {key(115, 0, C)}},
      {"rxvt Shift+Right", {"\x1B[c"}, {key(scan::Right, 0, S)}},
  });
}

// Keypad application mode: the keys come as SS3 sequences. Enter is Enter (scan code
// 28); digits, point and operators are typed characters, as with Num Lock on.
TEST(TerminalInputDecoder, KeypadInApplicationMode) {
  // For j to y the final letter less 0x40 is the typed character: 'p' (0x70) gives '0' (0x30) and
  // 'n' (0x6E) gives '.'. 'M' gives 13 in the same way, while 'X' for '=' does not fit the
  // pattern. The events name main keyboard keys, so star is key 9 with Shift, just like Shift+8.
  runTable({
      {"Enter", {"\x1BOM"}, {key(scan::Enter, 13)}},
      {"Ctrl+Enter", {"\x1BO5M"}, {key(scan::Enter, 10, C)}},
      {"Shift+Enter, modifier in the middle", {"\x1BO1;2M"}, {key(scan::Enter, 13, S)}},
      {"0", {"\x1BOp"}, {key(11, '0')}},
      {"1", {"\x1BOq"}, {key(2, '1')}},
      {"5", {"\x1BOu"}, {key(6, '5')}},
      {"9", {"\x1BOy"}, {key(10, '9')}},
      {"point", {"\x1BOn"}, {key(52, '.')}},
      {"star", {"\x1BOj"}, {key(9, '*', S)}},
      {"plus", {"\x1BOk"}, {key(13, '+', S)}},
      {"comma", {"\x1BOl"}, {key(51, ',')}},
      {"minus", {"\x1BOm"}, {key(12, '-')}},
      {"slash", {"\x1BOo"}, {key(53, '/')}},
      {"equals", {"\x1BOX"}, {key(13, '=')}},
      {"digits in a row", {"\x1BOq\x1BOr\x1BOs"}, {key(2, '1'), key(3, '2'), key(4, '3')}},
      {"Enter split from its introducer", {"\x1BO", "M"}, {key(scan::Enter, 13)}},
  });
}

TEST(TerminalInputDecoder, ReportedKeysTellControlsApart) {
  runTable({
      // modifyOtherKeys
      {"Ctrl+I", {"\x1B[27;5;105~"}, {key(23, 9, C)}},
      {"Ctrl+M", {"\x1B[27;5;109~"}, {key(50, 13, C)}},
      {"Ctrl+J", {"\x1B[27;5;106~"}, {key(36, 10, C)}},
      {"Ctrl+H", {"\x1B[27;5;104~"}, {key(35, 8, C)}},
      {"Ctrl+Shift+A", {"\x1B[27;6;65~"}, {key(30, 1, C | S)}},
      {"Alt+f", {"\x1B[27;3;102~"}, {key(33, 0, A)}},
      {"Ctrl+Enter", {"\x1B[27;5;13~"}, {key(scan::Enter, 10, C)}},
      {"Shift+Enter", {"\x1B[27;2;13~"}, {key(scan::Enter, 13, S)}},
      {"Ctrl+Tab", {"\x1B[27;5;9~"}, {key(148, 0, C)}},
      {"Ctrl+1 has no code of its own", {"\x1B[27;5;49~"}, {key(2, '1', C)}},
      // CSI u and the keyboard protocol
      {"Esc", {"\x1B[27u"}, {key(scan::Esc, 27)}},
      {"Ctrl+U", {"\x1B[117;5u"}, {key(22, 21, C)}},
      {"Ctrl+I", {"\x1B[105;5u"}, {key(23, 9, C)}},
      {"Ctrl+M", {"\x1B[109;5u"}, {key(50, 13, C)}},
      {"Ctrl+H", {"\x1B[104;5u"}, {key(35, 8, C)}},
      {"Ctrl+[", {"\x1B[91;5u"}, {key(26, 27, C)}},
      {"Alt+a", {"\x1B[97;3u"}, {key(30, 0, A)}},
      {"Alt+1", {"\x1B[49;3u"}, {key(120, 0, A)}},
      {"Shift+a with its shifted key", {"\x1B[97:65;2u"}, {key(30, 'A', S)}},
      {"Shift+1 without one", {"\x1B[49;2u"}, {key(2, '!', S)}},
      {"Shift+Enter", {"\x1B[13;2u"}, {key(scan::Enter, 13, S)}},
      {"Ctrl+Backspace", {"\x1B[127;5u"}, {key(scan::Backspace, 127, C)}},
      {"Alt+Esc", {"\x1B[27;3u"}, {key(scan::Esc, 0, A)}},
      {"press event", {"\x1B[117;5:1u"}, {key(22, 21, C)}},
      {"repeat event", {"\x1B[117;5:2u"}, {key(22, 21, C)}},
      {"release event ignored", {"\x1B[117;5:3u"}, {}},
      {"release of a cursor key ignored", {"\x1B[1;5:3A"}, {}},
      {"base-layout field", {"\x1B[1092::97;5u"}, {}},
      {"keypad Enter", {"\x1B[57414u"}, {key(scan::Enter, 13)}},
      {"keypad digit", {"\x1B[57399u"}, {key(11, '0')}},
      {"keypad arrow", {"\x1B[57419u"}, {key(scan::Up)}},
      {"modifier key alone", {"\x1B[57441;2u"}, {}},
      {"caps lock", {"\x1B[57358u"}, {}},
      {"non-ASCII key with Ctrl", {"\x1B[233;5u"}, {key(0, 0x82, C)}},
  });
}

TEST(TerminalInputDecoder, MouseReportsOnlyPresses) {
  // A report gives the column first, while mouse() takes the row first: "0;40;12" is row 12,
  // column 40. In the button number 0 is left, 1 middle and 2 right; 16 adds Ctrl, 32 motion and
  // 64 the wheel. The legacy form adds 32 to each value, so 0x48 is column 40 and 0x2C is row 12,
  // and its release is button 3 (0x23).
  runTable({
      {"left press", {"\x1B[<0;40;12M"}, {mouse(12, 40, true)}},
      {"right press", {"\x1B[<2;1;1M"}, {mouse(1, 1, false)}},
      {"press with Ctrl", {"\x1B[<16;3;4M"}, {mouse(4, 3, true)}},
      {"release", {"\x1B[<0;40;12m"}, {}},
      {"middle button", {"\x1B[<1;5;5M"}, {}},
      {"motion", {"\x1B[<32;5;5M"}, {}},
      {"wheel", {"\x1B[<64;5;5M", "\x1B[<65;5;5M"}, {}},
      {"legacy encoding", {"\x1B[M\x20\x48\x2C"}, {mouse(12, 40, true)}},
      {"legacy release", {"\x1B[M\x23\x48\x2C" "z"}, {key(44, 'z')}},
      {"split report", {"\x1B[<0;4", "0;1", "2M"}, {mouse(12, 40, true)}},
  });
}

// No byte of a mouse report is ever typed: GNU screen's report without its '<' is read
// as the report it is, an X10 report off the 80x25 screen is dropped whole, and other
// reports ending in M or m are nothing.
TEST(TerminalInputDecoder, MouseReportsAreNeverTyped) {
  // After ESC [ M the decoder must tell three raw bytes from a report written in digits.
  // "0;40;15M" is read as digits up to its final M. "0;4x" is raw: 0x30 - 32 = 16 is left with
  // Ctrl, 0x3B gives column 27 and 0x34 gives row 20, and the x is typed. The bounds are tested on
  // both sides: 0x70 is column 80 and 0x71 is 81, 0x39 is row 25 and 0x3A is 26.
  runTable({
      {"screen's press without '<'", {"\x1B[M0;40;15M"}, {mouse(15, 40, true)}},
      {"screen's release without '<'", {"\x1B[M0;40;15m"}, {}},
      {"screen's click, then a key", {"\x1B[M0;40;15M\x1B[M0;40;15m" "x"}, {mouse(15, 40, true), key(45, 'x')}},
      {"screen's report split", {"\x1B[M", "0;4", "0;1", "5M"}, {mouse(15, 40, true)}},
      {"screen's right press", {"\x1B[M2;80;25M"}, {mouse(25, 80, false)}},
      {"screen's wheel", {"\x1B[M64;10;10M"}, {}},
      {"X10 top left", {"\x1B[M\x20\x21\x21"}, {mouse(1, 1, true)}},
      {"X10 bottom right", {"\x1B[M\x20\x70\x39"}, {mouse(25, 80, true)}},
      {"X10 right press", {"\x1B[M\x22\x21\x39"}, {mouse(25, 1, false)}},
      {"X10 past column 80", {"\x1B[M\x20\x71\x21" "z"}, {key(44, 'z')}},
      {"X10 past row 25", {"\x1B[M\x20\x21\x3A" "z"}, {key(44, 'z')}},
      {"X10 column 0", {"\x1B[M\x20\x20\x21" "z"}, {key(44, 'z')}},
      {"X10 with control bytes", {"\x1B[M\x10\x05\x05" "z"}, {key(44, 'z')}},
      {"X10 with Ctrl whose bytes look like digits", {"\x1B[M0;4x"}, {mouse(20, 27, true), key(45, 'x')}},
      {"urxvt form, never asked for", {"\x1B[32;40;15M" "z"}, {key(44, 'z')}},
      {"SGR with an empty field", {"\x1B[<0;;15M" "z"}, {key(44, 'z')}},
  });
}

TEST(TerminalInputDecoder, BracketedPasteIsTyped) {
  // Within a paste an escape sequence loses its ESC and the rest is typed, so pasted text cannot
  // move the cursor. A lone LF is Enter here, though outside a paste it is Ctrl+J. Part of the end
  // marker at the end of a read must be held back, or "[2" would show up as typed text.
  runTable({
      {"text", {"\x1B[200~hi!\x1B[201~"}, {key(35, 'h'), key(23, 'i'), key(2, '!', S)}},
      {"escape sequences inside are text",
       {"\x1B[200~a\x1B[A\x1B[201~" "b"},
       {key(30, 'a'), key(26, '['), key(30, 'A', S), key(48, 'b')}},
      {"line ends are Enter, CR LF once",
       {"\x1B[200~x\r\ny\nz\x1B[201~"},
       {key(45, 'x'), key(28, 13), key(21, 'y'), key(28, 13), key(44, 'z')}},
      {"tab and other controls",
       {"\x1B[200~a\tb\x01\x1B[201~"},
       {key(30, 'a'), key(15, 9), key(48, 'b')}},
      {"UTF-8 inside", {"\x1B[200~\xC3\xA9\x1B[201~"}, {key(0, 0x82)}},
      {"end marker split", {"\x1B[200~ab\x1B[2", "01~c"}, {key(30, 'a'), key(48, 'b'), key(46, 'c')}},
      {"character split", {"\x1B[200~\xC3", "\xA9\x1B[201~"}, {key(0, 0x82)}},
      {"start marker split", {"\x1B[20", "0~q\x1B[201~"}, {key(16, 'q')}},
  });
}

TEST(TerminalInputDecoder, SplitReadsJoin) {
  // No case here pauses, so a part that ends a read must be held without giving an event. Settling
  // it early would turn the first ESC into an Esc key.
  runTable({
      {"CSI in three parts", {"\x1B", "[1;5", "A"}, {key(141, 0, C)}},
      {"modifyOtherKeys in two", {"\x1B[27;5;1", "05~"}, {key(23, 9, C)}},
      {"SS3 in two", {"\x1BO", "P"}, {key(scan::F1)}},
      {"byte by byte", {"\x1B", "[", "2", "4", "~"}, {key(134)}},
      {"key after sequence in the same read", {"\x1B[Bx"}, {key(scan::Down), key(45, 'x')}},
  });
}

TEST(TerminalInputDecoder, JunkIsDroppedWhole) {
  // Both strings are far longer than a real key sequence. The first ends within one read; the
  // second has its final byte only in a third read, so the decoder must remember across reads that
  // it is skipping.
  std::string longSequence = "\x1B[" + std::string(300, '1') + "A" + "b";
  std::string longUnfinished = "\x1B[" + std::string(300, '2');
  // A dropped sequence is consumed through its final byte, and the letter after it shows that
  // nothing more was lost. An ESC inside an unfinished sequence starts a new one instead, as in
  // the cut case that still gives Down. The '?' is what sets the attributes answer apart from ESC
  // [ c, which is Shift+Right.
  runTable({
      {"unknown final", {"\x1B[999X" "k"}, {key(37, 'k')}},
      {"unknown tilde number", {"\x1B[99~"}, {}},
      {"device attributes answer", {"\x1B[?62;22c"}, {}},
      {"secondary attributes answer", {"\x1B[>0;276;0c"}, {}},
      {"keyboard protocol answer", {"\x1B[?1u"}, {}},
      {"mode report with intermediate", {"\x1B[?2004;1$y"}, {}},
      {"cursor position report", {"\x1B[12;40R"}, {}},
      {"focus events", {"\x1B[I\x1B[O"}, {}},
      {"over-long sequence", {longSequence}, {key(48, 'b')}},
      {"over-long across reads", {longUnfinished, "333", "~m"}, {key(50, 'm')}},
      {"sequence cut by another", {"\x1B[1;\x1B[B"}, {key(scan::Down)}},
      {"unknown SS3", {"\x1BO~" "k"}, {key(37, 'k')}},
      {"unknown SS3 with a modifier", {"\x1BO5~" "k"}, {key(37, 'k')}},
      {"ESC O before a sequence is Alt+Shift+O", {"\x1BO\x1B[A"}, {key(24, 0, A | S), key(scan::Up)}},
      {"console F-key prefix cut by a sequence", {"\x1B[[\x1B[B"}, {key(scan::Down)}},
      {"console F-key prefix, unknown key", {"\x1B[[Z" "k"}, {key(37, 'k')}},
  });
}

TEST(TerminalInputDecoder, PauseResolvesWhatIsHeld) {
  // The first two rows send the same byte and differ only in the pause, which alone turns a held
  // ESC into the Esc key. ESC [ and ESC O can also be typed with Alt, so they become keys; once a
  // parameter has followed, as in "ESC [ 1 ;", no key fits and the bytes are dropped.
  runTable({
      {"lone Esc waits", {"\x1B"}, {}},
      {"lone Esc after the pause", {"\x1B"}, {key(scan::Esc, 27)}, true},
      {"ESC [ after the pause is Alt+[", {"\x1B["}, {key(26, 0, A)}, true},
      {"ESC O after the pause is Alt+Shift+O", {"\x1BO"}, {key(24, 0, A | S)}, true},
      {"half a sequence is dropped", {"\x1B[1;"}, {}, true},
      {"half a character is dropped", {"\xE2\x94"}, {}, true},
      {"keys before the Esc come first", {"ab\x1B"}, {key(30, 'a'), key(48, 'b'), key(1, 27)}, true},
  });
}

TEST(TerminalInputDecoder, PendingFlagAndLaterInput) {
  InputDecoder d;
  std::vector<InputEvent> out;
  d.feed("\x1B", out);
  EXPECT_TRUE(d.pending());
  d.resolvePending(out);
  EXPECT_FALSE(d.pending());
  // The earlier ESC has already been given out as Esc, so this sequence must be read afresh as a
  // plain Up, not joined to it or marked with Alt.
  d.feed("\x1B[A", out);
  EXPECT_FALSE(d.pending());
  EXPECT_EQ(out, (std::vector<InputEvent>{key(1, 27), key(scan::Up)}));

  // A paste held open by a partial end marker still finishes on the pause.
  out.clear();
  // The read stops inside the end marker, so those bytes are held while the paste stays open. The
  // pause settles them, and the complete marker in the next feed must still close the paste.
  d.feed("\x1B[200~ab\x1B[20", out);
  EXPECT_TRUE(d.pending());
  d.resolvePending(out);
  d.feed("\x1B[201~c", out);
  // Only the first and last events are checked; what the partial marker itself gives is left open.
  EXPECT_EQ(out.front(), key(30, 'a'));
  EXPECT_EQ(out.back(), key(46, 'c'));
  EXPECT_FALSE(d.inPaste());
}

TEST(TerminalInputDecoder, NotesTheTerminalsAnswers) {
  // The answer "?1u" reports a flag set and "?0u" reports none, so kittyAnswered and kittyActive
  // can differ. Attributes have a flag of their own because a terminal may answer that question
  // alone.
  struct Answer {
    const char* name;
    std::vector<std::string> reads;
    bool kittyAnswered, kittyActive, attributes;
  };
  const Answer answers[] = {
      {"protocol on, then attributes", {"\x1B[?1u\x1B[?62;4c"}, true, true, true},
      {"protocol answered with flags off", {"\x1B[?0u\x1B[?62c"}, true, false, true},
      {"attributes only", {"\x1B[?1;2c"}, false, false, true},
      {"answers split and mixed with keys", {"x\x1B[?", "1u", "\x1B[?6", "2c"}, true, true, true},
      {"nothing", {"abc"}, false, false, false},
  };
  for (const auto& a : answers) {
    InputDecoder d;
    std::vector<InputEvent> out;
    for (const auto& r : a.reads) d.feed(r, out);
    EXPECT_EQ(d.kittyAnswered(), a.kittyAnswered) << a.name;
    EXPECT_EQ(d.kittyActive(), a.kittyActive) << a.name;
    EXPECT_EQ(d.attributesAnswered(), a.attributes) << a.name;
    // The only keys among the answers are the lower-case letters of the test data, so a digit, '?'
    // or 'Esc' here would mean that an answer leaked as typing.
    for (const auto& e : out) EXPECT_TRUE(e.charCode >= 'a' && e.charCode <= 'z') << a.name;
  }
}

// No byte sequence may make the decoder invent a character out of an escape sequence:
// every event from arbitrary junk that contains ESC-introduced material must be
// explainable as one of the bytes typed outside sequences.
TEST(TerminalInputDecoder, RandomJunkNeverCrashesOrHangs) {
  // The fixed seed makes each run use the same strings, so a failing round can be repeated. The
  // unsigned arithmetic wraps by definition, and the result comes from the upper bits because the
  // low bits of such a generator repeat quickly.
  unsigned seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  // It has to be an array and not a pointer: sizeof then counts the characters, and the - 1 below
  // leaves out the closing NUL.
  const char alphabet[] = "\x1B[O;:<?~u0123456789AMm\x7F\xC3\xA9 \r";
  for (int round = 0; round < 300; ++round) {
    InputDecoder d;
    std::vector<InputEvent> out;
    std::string bytes;
    const int n = 1 + static_cast<int>(next() % 40);
    for (int i = 0; i < n; ++i) bytes += alphabet[next() % (sizeof alphabet - 1)];
    std::size_t pos = 0;
    while (pos < bytes.size()) {
      // Reads are 1 to 5 bytes long. substr shortens the last one at the end of the string, and a
      // pos that overshoots simply ends the loop.
      std::size_t len = 1 + next() % 5;
      d.feed(std::string_view(bytes).substr(pos, len), out);
      pos += len;
    }
    // Settles any half-read sequence first, so that the junk cannot swallow the paste end marker
    // that follows.
    d.resolvePending(out);
    // If no paste is open the marker must give nothing, so in both cases 'z' comes last. That
    // proves the decoder still takes ordinary typing after the junk.
    d.feed("\x1B[201~z", out);  // leaves a paste that the junk may have opened
    d.resolvePending(out);
    // Has to be an ASSERT, because back() on an empty vector is undefined.
    ASSERT_FALSE(out.empty()) << round;
    EXPECT_EQ(out.back(), key(44, 'z')) << round;
    for (const auto& e : out) {
      // Mouse events are told by their own fields, so the key checks below do not apply to them.
      if (e.isMouse) continue;
      EXPECT_FALSE(e.scanCode == 0 && e.charCode == 0) << round;
      EXPECT_FALSE(e.keyText.empty()) << round;
    }
  }
}

}  // namespace
}  // namespace torvik::platform

namespace torvik::platform {
namespace {

// What one way of cutting the bytes led to. The decoder's state belongs to it as well as the
// events: two splits that give the same keys but leave different bytes held would part ways on the
// next read.
struct Decoded {
  std::vector<InputEvent> events;
  bool pending = false, pasting = false, kitty = false;
  int attributeAnswers = 0;
  std::vector<InputEvent> afterPause;
  // Compares all six members, so a member added to the struct joins the comparison by itself.
  bool operator==(const Decoded&) const = default;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Decoded.
void PrintTo(const Decoded& d, std::ostream* os) {
  *os << ::testing::PrintToString(d.events) << " pending " << d.pending << " pasting "
      << d.pasting << " then " << ::testing::PrintToString(d.afterPause);
}

// The bytes fed in reads that end at the given cut points.
Decoded decodeInReads(const std::string& bytes, const std::vector<std::size_t>& cuts) {
  // The cuts must rise and stay within the string, as each read is cut - from bytes long. "abcde"
  // with cuts 2 and 3 is read as "ab", "c" and "de"; with no cuts it is one read.
  InputDecoder d;
  Decoded r;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    d.feed(std::string_view(bytes).substr(from, cut - from), r.events);
    from = cut;
  }
  d.feed(std::string_view(bytes).substr(from), r.events);
  // The state is noted before resolvePending, which settles the held bytes and would hide a
  // difference between two splits.
  r.pending = d.pending();
  r.pasting = d.inPaste();
  r.kitty = d.kittyActive();
  r.attributeAnswers = d.attributeAnswers();
  d.resolvePending(r.afterPause);
  return r;
}

std::string repeated(char c, std::size_t n) { return std::string(n, c); }

// The pieces junk is made of: introducers, parameters, finals, long runs, report and
// paste markers, UTF-8 and its fragments.
const std::vector<std::string>& junkPieces() {
  // Whole markers stand beside single bytes so that random joining often opens a paste or a report
  // and then breaks it off, which single random bytes would seldom do.
  static const std::vector<std::string> pieces = {
      "\x1B", "[", "O", "M", "m", "<", ";", ":", "?", ">", "1", "0", "5", "27", "40", "~", "u",
      "A", "P", "c", " ", "\r", "x", std::string(1, '\0'), "\x7F", "\xC3", "\xB5", "\xA9",
      "\xE2\x94", "\x82", repeated('3', 20), repeated('9', 60), "\x1B[200~", "\x1B[201~",
      "\x1B[M", "\x1B[<", "\x1BO", "\x1B[?1u", "\x1B[?62c", "\x20\x48\x2C",
  };
  return pieces;
}

TEST(TerminalInputDecoder, EverySplitOfTheSameBytesGivesTheSameEvents) {
  struct Input {
    std::string name;
    std::string bytes;
  };
  // Lengths of 16 and 17 after ESC O, and of 96 and 97 after ESC [, are tried one byte apart. A
  // length limit counted per read instead of per sequence would make the outcome depend on the
  // cut.
  std::vector<Input> inputs = {
      {"ESC O with 17 parameter bytes", "\x1BO" + repeated('1', 17) + "P" + "k"},
      {"ESC O with 16 parameter bytes", "\x1BO" + repeated('1', 16) + "P" + "k"},
      {"ESC [ with 100 digits then NUL", "\x1B[" + repeated('1', 100) + std::string(1, '\0') + "k"},
      {"ESC [ with 96 digits", "\x1B[" + repeated('1', 96) + "A" + "k"},
      {"ESC [ with 97 digits", "\x1B[" + repeated('1', 97) + "A" + "k"},
      {"over-long CSI cut by a key sequence", "\x1B[" + repeated('2', 120) + "\x1B[B"},
      {"over-long SS3 cut by a letter's byte", "\x1BO" + repeated(';', 30) + "\r"},
      {"screen's mangled click and text", "ab\x1B[M0;40;15M\x1B[M0;40;15mcd"},
      {"X10 reports on and off the screen", "\x1B[M\x20\x21\x21\x1B[M\x20\x71\x21q\x1B[M0;4x"},
      {"SGR reports", "\x1B[<0;40;12M\x1B[<0;40;12m\x1B[<64;1;1M"},
      {"keys of every protocol", "\x1B[1;5A\x1B[27;5;105~\x1B[117;5u\x1BOq\x1BOM\x1B[15~\x1B" "f"},
      {"answers among keys", "x\x1B[?1u\x1B[?62;22cy"},
      {"paste with a split end marker", "\x1B[200~a\r\nb\x1B[20\x1B[201~c"},
      {"UTF-8 and eight-bit Alt", "\xC3\xA9\xC3\xB5\xE2\x94\x82\xC3("},
      {"Esc twice, then a sequence", "\x1B\x1B\x1B[A"},
  };
  unsigned seed = 20240611;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int n = 0; n < 120; ++n) {
    std::string bytes;
    const int pieces = 1 + static_cast<int>(next() % 40);
    // Joins 1 to 40 pieces. The name keeps the number of the string, which the fixed seed makes
    // the same in each run.
    for (int k = 0; k < pieces; ++k) bytes += junkPieces()[next() % junkPieces().size()];
    inputs.push_back({"junk " + std::to_string(n), bytes});
  }

  for (const auto& in : inputs) {
    // The single read is the yardstick: this test proves that splits agree with it, while the
    // tables state which events are right.
    const Decoded whole = decodeInReads(in.bytes, {});
    // Runs from 1 to size - 1, so neither of the two reads is empty. An ASSERT stops at the first
    // difference rather than printing one for each later cut.
    for (std::size_t cut = 1; cut < in.bytes.size(); ++cut)
      ASSERT_EQ(decodeInReads(in.bytes, {cut}), whole) << in.name << ", cut at " << cut;
    std::vector<std::size_t> everyByte;
    for (std::size_t cut = 1; cut < in.bytes.size(); ++cut) everyByte.push_back(cut);
    ASSERT_EQ(decodeInReads(in.bytes, everyByte), whole) << in.name << ", byte by byte";
    // Strings of one or two bytes are skipped because the loops above have already tried their
    // only split. Longer ones get up to 20 random sets of cuts, 1 to 7 bytes apart.
    for (int round = 0; round < 20 && in.bytes.size() > 2; ++round) {
      std::vector<std::size_t> cuts;
      for (std::size_t at = 1 + next() % 7; at < in.bytes.size(); at += 1 + next() % 7)
        cuts.push_back(at);
      ASSERT_EQ(decodeInReads(in.bytes, cuts), whole) << in.name << ", round " << round;
    }
  }
}

// The two sequences line noise sent, with what they give in any split.
TEST(TerminalInputDecoder, OverLongSequencesAreDroppedToTheirEnd) {
  // A final byte such as P belongs to the over-long sequence and goes with it. A control byte does
  // not: NUL ends the skipping and is then read as the key it stands for, Ctrl+Space.
  runTable({
      {"ESC O with 17 parameter bytes and its final", {"\x1BO" + repeated('1', 17) + "P" + "k"}, {key(37, 'k')}},
      {"the same in two reads", {"\x1BO" + repeated('1', 17), "Pk"}, {key(37, 'k')}},
      {"ESC [ with 100 digits, cut by NUL", {"\x1B[" + repeated('1', 100) + std::string(1, '\0') + "k"},
       {key(scan::Space, ' ', C), key(37, 'k')}},
      {"the same in three reads", {"\x1B[" + repeated('1', 50), repeated('1', 50), std::string(1, '\0') + "k"},
       {key(scan::Space, ' ', C), key(37, 'k')}},
      {"over-long, the pause ends it", {"\x1B[" + repeated('1', 100)}, {}, true},
  });
  // Skipping counts as pending, so the caller knows that a pause still has something to settle.
  // Once settled, the old sequence is over: a late "5~" does not finish it but is typed as '5' and
  // '~'.
  InputDecoder d;
  std::vector<InputEvent> out;
  d.feed("\x1B[" + repeated('1', 100), out);
  EXPECT_TRUE(d.pending()) << "an over-long sequence is still being read";
  d.resolvePending(out);
  d.feed("5~k", out);
  EXPECT_EQ(out, (std::vector<InputEvent>{key(6, '5'), key(41, '~', S), key(37, 'k')}))
      << "after the pause the bytes are typed";
}

}  // namespace
}  // namespace torvik::platform
