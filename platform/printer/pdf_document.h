// Pages of placed characters -> a PDF: DejaVu Sans Mono through fontconfig, drawn with
// cairo on the paper libpaper names.
#pragma once

#include <string>

#include "platform/printer/page_renderer.h"

namespace torvik::platform {

// A paper size in PostScript points.
struct Paper {
  std::string name;
  double width = 0;
  double height = 0;
};

// TORVIK_PAPER when set, else the system's paper (libpaper: PAPERSIZE, /etc/papersize).
// False, with a reason, for a name libpaper does not know.
bool systemPaper(Paper& paper, std::string& error);

// The area the renderer fills on the paper: the 96-column form at 12 cpi is 8 inches
// wide; on narrower paper (A4 too) the page is drawn a little smaller so that it keeps
// a quarter-inch margin all round, and the area is as many lines high as then fit.
PageFormat pageFormatFor(const Paper& paper);

// The font every printout is drawn with, found once; after a failure each call looks
// again (it may have been installed since). False, with a reason, when it is missing or
// lacks a CP437 character.
bool printerFontAvailable(std::string& error);

// The pages as one PDF, titled, into out. False, with a reason, when the font is missing
// or drawing failed; out then holds nothing usable. The document must have a page.
bool writePdf(const RenderedDocument& document, const Paper& paper, const std::string& title,
              std::string& out, std::string& error);

// A CP437 text (a file name, a title) as UTF-8 without control characters.
std::string cp437TextToUtf8(const std::string& text);

}  // namespace torvik::platform
