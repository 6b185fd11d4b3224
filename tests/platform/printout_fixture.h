// Printed documents as the printouts send them, built from their quoted lines: the
// inventory form with its codes, 96-column CP437 lines, CR LF and form feeds.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/printer_port.h"

namespace torvik::testing {

// The strings leave out the ESC that starts each code. inventoryForm puts "\x1B" before each one
// it sends, so a code added here with its own ESC would be sent with two.
inline const platform::PrinterCodes kEpsonCodes{"@", "2", "R1", "P", "M"};
inline const platform::PrinterCodes kLaserCodes{"E", "&16D", "(10U", "(sp10H", "(sp12H"};

// UTF-8 text as CP437 bytes.
inline std::string cp437(const std::string& utf8) {
  // Expects whole, well-formed UTF-8, because continuation bytes are taken as they come without a
  // check. Each character gives one output byte, so byte positions in the result are printer
  // columns.
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    auto c = static_cast<unsigned char>(utf8[i]);
    // The lead byte tells how many bytes follow, and the mask keeps its payload bits. For "║" (E2
    // 95 91) extra is 2, the mask is 0x0F and cp starts at 2; the next bytes make it 0x95 and then
    // 0x2551.
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
    i += 1 + extra;
    out += static_cast<char>(platform::unicodeToCp437(cp));
  }
  return out;
}

// CP437 bytes as UTF-8 text.
inline std::string utf8(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) out += platform::cp437ToUtf8(c);
  return out;
}

struct FixtureItem {
  std::string number, nsn, nomenclature, qty, uoi, remark;
};

// The lines of an inventory printout (UTF-8, 96 columns) and its pages.
struct InventoryForm {
  std::vector<std::vector<std::string>> pages;
  std::string bytes;  // as sent: codes, lines with CR LF, form feeds
};

namespace fixture_detail {

// Overwrites from a 1-based column and cuts the text at the end of the line, so a line never grows
// past its 96 columns. The text is converted before it is placed; in UTF-8 a box character would
// take three positions. Nothing stops at a field's edge, so the order of puts decides which text
// stays.
inline void put(std::string& line, int column, const std::string& utf8Text) {
  std::string text = cp437(utf8Text);
  for (std::size_t i = 0; i < text.size() && column - 1 + i < line.size(); ++i) {
    line[column - 1 + i] = text[i];
  }
}

inline std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

}  // namespace fixture_detail

inline std::vector<FixtureItem> fixtureItems(int count) {
  std::vector<FixtureItem> items;
  for (int i = 1; i <= count; ++i) {
    // After 9999 the number starts over: item 10000 gets "0".
    std::string n = std::to_string(i % 10000);  // the item number field holds four
    // The number is padded to three digits: item 7 gives "5120-00-007" and item 1234 gives
    // "5120-00-1234". The min keeps the unsigned subtraction from wrapping once n has more than
    // three digits. Items 3, 12 and 21 are "NR" and items 5 and 10 carry a remark, so a short list
    // already shows both kinds of row.
    items.push_back({n, "5120-00-" + std::string(3 - std::min<std::size_t>(3, n.size()), '0') + n,
                     "WRENCH, OPEN END " + n, i % 9 == 3 ? "NR" : "1", "EA",
                     i % 5 == 0 ? "SPARE" : ""});
  }
  return items;
}

// The inventory of an SL in mode normal, as the form prints it.
inline InventoryForm inventoryForm(const platform::PrinterCodes& codes,
                                   const std::vector<FixtureItem>& items,
                                   const std::string& fileName = "TOOLS.KTL") {
  using fixture_detail::put;
  using fixture_detail::repeat;
  const std::string blank(96, ' ');
  auto header = [&] {
    std::string l1 = cp437("╔" + repeat("═", 94) + "╗");
    std::string l2 = blank, l3 = blank;
    put(l2, 1, "║"), put(l2, 2, "INVENTORY OF: "), put(l2, 16, "TOOL KIT, GENERAL MECH");
    put(l2, 44, "NSN: "), put(l2, 49, "4910009999999"), put(l2, 65, "ID#: "), put(l2, 70, "A12");
    put(l2, 79, "TAM#: "), put(l2, 85, "C1234"), put(l2, 96, "║");
    put(l3, 1, "║"), put(l3, 2, "EXTRACT OF: "), put(l3, 16, "SL-3-04920A");
    put(l3, 44, "DATED: "), put(l3, 51, "0391"), put(l3, 65, "SERIAL NO: "), put(l3, 96, "║");
    return std::vector<std::string>{l1, l2, l3};
  };
  // The rulers share the columns that row writes to: separators at 6, 20, 46 and 50, the double
  // line at 53, the remark from 90 and the border at 96. Moving a field means changing the rulers
  // and row together.
  const std::string top = cp437(
      "╠════╤═════════════╤═════════════════════════╤═══╤══╦══╤══╤══╤══╤══╤══╤══╤══╤══╤══╤══╤══╤══════╣");
  const std::string heads = cp437(
      "║Item│    NSN      │      Nomenclature       │Qty│UI╟──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┤Remark║");
  const std::string under = cp437(
      "╠════╪═════════════╪═════════════════════════╪═══╪══╬══╪══╪══╪══╪══╪══╪══╪══╪══╪══╪══╪══╪══════╣");
  const std::string between = cp437(
      "╟────┼─────────────┼─────────────────────────┼───┼──╫──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──────╢");
  const std::string bottom = cp437(
      "╚════╧═════════════╧═════════════════════════╧═══╧══╩══╧══╧══╧══╧══╧══╧══╧══╧══╧══╧══╧══╧══════╝");
  // Fields go in from left to right, each followed by its separator, so the separator replaces the
  // first character of an overrun: the fifth digit of a number lands in column 6 and becomes "│".
  auto row = [&](const FixtureItem& item) {
    std::string l = blank;
    put(l, 1, "║"), put(l, 2, item.number), put(l, 6, "│"), put(l, 7, item.nsn), put(l, 20, "│");
    put(l, 21, item.nomenclature), put(l, 46, "│"), put(l, 47, item.qty), put(l, 50, "│");
    put(l, 51, item.uoi);
    // Both strings are 37 characters and fill columns 53 to 89. An "NR" item has its twelve
    // two-column cells shaded as one block.
    put(l, 53, item.qty == "NR" ? "║░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░│"
                                : "║  │  │  │  │  │  │  │  │  │  │  │  │");
    put(l, 90, item.remark), put(l, 96, "║");
    return l;
  };
  // Rounds up to pages of 26 items: 26 items give 1, 27 give 2, and an empty list gives 0, which
  // skips the page loop.
  int pageCount = static_cast<int>((items.size() + 25) / 26);
  auto legend = [&](int page) {
    std::string l = blank;
    // The legend goes in first, so a file name that reaches column 41 overwrites it. With
    // one-digit page numbers, names of up to 14 characters stay clear.
    put(l, 41, "LEGEND:  √ = Complete  M = Missing  U = Unserviceable");
    put(l, 2, "Page " + std::to_string(page) + " of " + std::to_string(pageCount) +
                  "   File Name: " + fileName);
    return l;
  };
  std::vector<std::string> signature{
      " INVENTORIED BY      SUPERVISED BY      DATE       INVENTORIED BY      SUPERVISED BY      DATE",
      ""};
  for (int i = 0; i < 6; ++i) {
    signature.push_back(
        "_________________  _________________  ________    _________________  _________________  ________");
    signature.push_back("");
  }

  InventoryForm form;
  const std::string esc = "\x1B";
  // The codes go only into bytes; pages holds just the text lines.
  form.bytes = esc + codes.init + esc + codes.ibmSet + esc + codes.lpi6 + esc + codes.cpi12;
  std::vector<std::string> page;
  // Records a line twice, raw in bytes and as UTF-8 in page, so the two views of the form cannot
  // drift apart.
  auto send = [&](const std::string& line) {
    form.bytes += line + "\r\n";
    page.push_back(utf8(line));
  };
  // Ends a page in both views. Without the clear, the next page would begin with the lines of this
  // one.
  auto feed = [&] {
    form.bytes += "\f";
    form.pages.push_back(page);
    page.clear();
  };
  std::size_t next = 0;
  for (int p = 1; p <= pageCount; ++p) {
    for (const auto& l : header()) send(l);
    send(top), send(heads), send(under);
    int r = 0;
    // Sends a row before testing for more, which is sound because pageCount leaves at least one
    // item for each page. The separator goes only between two rows, never after a page's last one.
    while (true) {
      send(row(items[next++]));
      ++r;
      if (r < 26 && next < items.size()) {
        send(between);
      } else {
        break;
      }
    }
    send(bottom), send(legend(p));
    // A page with r rows takes 2r + 7 lines, and the blank line with the signature block adds 15.
    // A full page of 26 rows has 59 lines; 18 rows with signatures have 58, while 19 would have
    // 60.
    if (r <= 18 && p == pageCount) {
      send("");
      for (const auto& l : signature) send(l);
      feed();
      return form;
    }
    feed();
  }
  // Reached when the last page has more than 18 rows, or when there are no items. The signatures
  // then get a page of their own, without a legend and not counted in "Page n of m": 20 items give
  // "Page 1 of 1" and two entries in pages.
  for (const auto& l : header()) send(l);
  send(bottom);
  for (const auto& l : signature) send(l);
  feed();
  return form;
}

}  // namespace torvik::testing
