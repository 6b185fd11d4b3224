#include "platform/printer/page_renderer.h"

#include <algorithm>
#include <array>

namespace torvik::platform {

namespace {

constexpr char kEsc = 0x1B;
constexpr char kCr = 0x0D;
constexpr char kLf = 0x0A;
constexpr char kFf = 0x0C;
constexpr char kDel = 0x7F;

enum class Action { Reset, IbmSet, Lpi6, Cpi12, Cpi10 };

struct Code {
  std::string_view text;
  Action action;
};

class Printer {
 public:
  Printer(const PrinterCodes& codes, const PageFormat& format)
      : linesPerPage_(std::max(1, format.height / kLineHeight)), width_(format.width) {
    // Two codes with the same text: the first listed wins, so a table whose 10 and 12
    // cpi codes were made equal still prints the forms at 12 cpi, as they ask.
    codes_ = {Code{codes.init, Action::Reset}, Code{codes.ibmSet, Action::IbmSet},
              Code{codes.lpi6, Action::Lpi6}, Code{codes.cpi12, Action::Cpi12},
              Code{codes.cpi10, Action::Cpi10}};
  }

  RenderedDocument run(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      char c = bytes[i];
      if (c == kEsc) {
        i += 1 + escape(bytes.substr(i + 1));
      } else {
        byte(c);
        ++i;
      }
    }
    if (pageUsed_) endPage();
    return std::move(out_);
  }

 private:
  // The length of the code after an ESC; 0 (and the ESC counted as skipped) for none.
  // The longest code that matches wins: one code may begin another.
  std::size_t escape(std::string_view rest) {
    const Code* best = nullptr;
    for (const Code& code : codes_) {
      if (code.text.empty() || !rest.starts_with(code.text)) continue;
      if (best == nullptr || code.text.size() > best->text.size()) best = &code;
    }
    if (best == nullptr) {
      ++out_.skippedBytes;
      return 0;
    }
    switch (best->action) {
      case Action::Reset: cpi_ = 10; break;
      case Action::Cpi10: cpi_ = 10; break;
      case Action::Cpi12: cpi_ = 12; break;
      case Action::IbmSet:  // the text is always read as CP437
      case Action::Lpi6: break;
    }
    return best->text.size();
  }

  void byte(char c) {
    auto u = static_cast<unsigned char>(c);
    if (c == kCr) {
      x_ = 0;
    } else if (c == kLf) {
      pageUsed_ = true;
      x_ = 0;
      if (++line_ >= linesPerPage_) endPage();
    } else if (c == kFf) {
      if (pageUsed_) endPage();
      x_ = 0;
    } else if (u < 0x20 || c == kDel) {
      ++out_.skippedBytes;
    } else {
      place(c);
    }
  }

  void place(char c) {
    int w = characterWidth(cpi_);
    if (x_ + w > width_) {
      ++out_.skippedBytes;
      return;
    }
    pageUsed_ = true;
    auto& lines = page_.lines;
    if (lines.size() <= static_cast<std::size_t>(line_)) lines.resize(line_ + 1);
    auto& runs = lines[line_].runs;
    if (runs.empty() || runs.back().cpi != cpi_ ||
        runs.back().position + static_cast<int>(runs.back().text.size()) * w != x_) {
      runs.push_back(TextRun{x_, cpi_, {}});
    }
    runs.back().text += c;
    x_ += w;
  }

  void endPage() {
    out_.pages.push_back(std::move(page_));
    page_ = PrintedPage{};
    pageUsed_ = false;
    line_ = 0;
    x_ = 0;
  }

  std::array<Code, 5> codes_;
  int linesPerPage_;
  int width_;
  int cpi_ = 10;
  int x_ = 0;
  int line_ = 0;
  bool pageUsed_ = false;
  PrintedPage page_;
  RenderedDocument out_;
};

}  // namespace

RenderedDocument renderPages(std::string_view bytes, const PrinterCodes& codes,
                             const PageFormat& format) {
  return Printer(codes, format).run(bytes);
}

}  // namespace torvik::platform
