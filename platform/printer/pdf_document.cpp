/*
 * Turns rendered pages into a PDF held in a string, and works out from the paper how much a page
 * can hold. systemPaper chooses the paper, pageFormatFor gives the renderer its area in 1/120
 * inch, and writePdf draws the resulting pages back onto the same paper. Both directions use
 * scaleFor, so the Paper given to writePdf must be the one the pages were laid out for. The
 * drawing code relies on one font, loaded and measured on first use and then kept for the life of
 * the process.
 */
#include "platform/printer/pdf_document.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <paper.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/cp437.h"

namespace torvik::platform {

namespace {

constexpr char kFontFamily[] = "DejaVu Sans Mono";
constexpr char kFontMissing[] =
    "the font DejaVu Sans Mono is not installed (Debian package fonts-dejavu-core)";

constexpr double kPointsPerInch = 72;
constexpr double kMargin = kPointsPerInch / 4;
constexpr double kFormWidth = 8 * kPointsPerInch;
// 72 * 20 / 120 = 12 points from line to line.
constexpr double kLinePitch = kPointsPerInch * kLineHeight / kUnitsPerInch;

// Blanks draw nothing but still take up their cell; 0xFF is CP437's no-break space.
bool isBlank(unsigned char c) { return c == 0x20 || c == 0xFF; }

// The face, with what is measured once at size 1: the advance every glyph shares, the
// height from descent to ascent (box characters are drawn to fill it and a little
// more, so lines set that far apart join), and a glyph per CP437 byte.
struct PrinterFont {
  cairo_font_face_t* face = nullptr;
  double advance = 0;
  double ascent = 0;
  double height = 0;
  std::array<unsigned long, 256> glyphs{};
};

// Shared by all drawing. Until loadFont succeeds its advance and height are 0, and useFontMatrix
// divides by both.
PrinterFont font;

bool familyMatches(FcPattern* match) {
  FcChar8* family = nullptr;
  // A font can carry several family names, so each is compared.
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
    if (std::strcmp(reinterpret_cast<const char*>(family), kFontFamily) == 0) return true;
  }
  return false;
}

bool coversCp437(FcPattern* match) {
  FcCharSet* charset = nullptr;
  if (FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) != FcResultMatch) return false;
  // Bytes below 0x20 and 0x7F are skipped by the renderer and never reach a page; 0x20 and 0xFF
  // are drawn as blanks. None of them needs a glyph.
  for (int c = 0x21; c < 0x100; ++c) {
    if (c == 0x7F || c == 0xFF) continue;
    if (!FcCharSetHasChar(charset, cp437ToUnicode(static_cast<std::uint8_t>(c)))) return false;
  }
  return true;
}

bool measure(PrinterFont& f) {
  cairo_matrix_t unit, identity;
  cairo_matrix_init_identity(&unit);
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = cairo_font_options_create();
  // At size 1 hinted metrics would be rounded to whole units, which would spoil an advance that is
  // a fraction of one.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_scaled_font_t* scaled = cairo_scaled_font_create(f.face, &unit, &identity, options);
  cairo_font_options_destroy(options);
  bool ok = cairo_scaled_font_status(scaled) == CAIRO_STATUS_SUCCESS;
  if (ok) {
    cairo_font_extents_t extents;
    cairo_scaled_font_extents(scaled, &extents);
    f.ascent = extents.ascent;
    f.height = extents.ascent + extents.descent;
    cairo_text_extents_t zero;
    cairo_scaled_font_text_extents(scaled, "0", &zero);
    f.advance = zero.x_advance;
    ok = f.advance > 0 && f.height > 0;
  }
  for (int c = 0x21; ok && c < 0x100; ++c) {
    const std::string& utf8 = cp437ToUtf8(static_cast<std::uint8_t>(c));
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    // Each byte must map to exactly one glyph, since drawPage places one glyph per cell. The loop
    // stops at the first byte that does not.
    ok = cairo_scaled_font_text_to_glyphs(scaled, 0, 0, utf8.data(), static_cast<int>(utf8.size()),
                                          &glyphs, &count, nullptr, nullptr, nullptr) ==
             CAIRO_STATUS_SUCCESS &&
         count == 1;
    if (ok) f.glyphs[c] = glyphs[0].index;
    cairo_glyph_free(glyphs);
  }
  cairo_scaled_font_destroy(scaled);
  return ok;
}

bool loadFont() {
  if (font.face != nullptr) return true;
  // A font installed since the last look is found.
  if (FcInitBringUptoDate() == FcFalse) return false;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kFontFamily));
  if (pattern == nullptr) return false;
  FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  // FcFontMatch expects a pattern that has been through both the configuration's and the default
  // substitutions.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  // Fontconfig always offers some font; anything but the one asked for would break the
  // boxes or lose characters.
  if (match == nullptr) return false;
  bool usable = familyMatches(match) && coversCp437(match);
  PrinterFont f;
  if (usable) {
    f.face = cairo_ft_font_face_create_for_pattern(match);
    usable = cairo_font_face_status(f.face) == CAIRO_STATUS_SUCCESS && measure(f);
  }
  FcPatternDestroy(match);
  if (!usable) {
    if (f.face != nullptr) cairo_font_face_destroy(f.face);
    return false;
  }
  // Stored only after every check has passed, so a non-null font.face means the measurements and
  // glyphs are complete.
  font = f;
  return true;
}

// Shrinks the 576-point form to fit between the margins but never enlarges it. Paper 612 points
// wide gives 576 / 576 = 1; paper 595 points wide gives 559 / 576, about 0.97.
double scaleFor(const Paper& paper) {
  return std::min(1.0, (paper.width - 2 * kMargin) / kFormWidth);
}

cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void useFontMatrix(cairo_t* cr, int cpi) {
  cairo_matrix_t m;
  // Width and height are scaled separately: the advance becomes exactly 7.2 points at 10 cpi or 6
  // at 12, and the glyph height exactly one line pitch, so box characters meet on all sides.
  cairo_matrix_init_scale(&m, kPointsPerInch / cpi / font.advance, kLinePitch / font.height);
  cairo_set_font_matrix(cr, &m);
}

void drawPage(cairo_t* cr, const PrintedPage& page, std::vector<cairo_glyph_t>& glyphs,
              std::vector<cairo_text_cluster_t>& clusters, std::string& utf8) {
  // No run has pitch 0, so the first run of each page sets the font matrix. This is needed because
  // writePdf's cairo_restore undoes the matrix set on the page before.
  int cpi = 0;
  double baseline = kLinePitch * font.ascent / font.height;
  for (std::size_t i = 0; i < page.lines.size(); ++i) {
    double y = kLinePitch * static_cast<double>(i) + baseline;
    for (const TextRun& run : page.lines[i].runs) {
      if (run.cpi != cpi) {
        cpi = run.cpi;
        useFontMatrix(cr, cpi);
      }
      double cell = kPointsPerInch / run.cpi;
      // Position 30 lies 72 * 30 / 120 = 18 points from the left. Each glyph is then placed by its
      // index in the run, so skipped blanks leave their gap and no rounding adds up.
      double x = kPointsPerInch * run.position / kUnitsPerInch;
      glyphs.clear();
      clusters.clear();
      utf8.clear();
      for (std::size_t k = 0; k < run.text.size(); ++k) {
        auto c = static_cast<unsigned char>(run.text[k]);
        if (isBlank(c)) continue;
        const std::string& u = cp437ToUtf8(c);
        glyphs.push_back(cairo_glyph_t{font.glyphs[c], x + cell * static_cast<double>(k), y});
        // Each cluster ties the UTF-8 bytes of one character to its one glyph, which keeps the
        // PDF's text searchable. The cluster lengths must add up to the size of utf8, so a blank
        // is left out of all three buffers.
        clusters.push_back(cairo_text_cluster_t{static_cast<int>(u.size()), 1});
        utf8 += u;
      }
      if (glyphs.empty()) continue;
      cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs.data(),
                             static_cast<int>(glyphs.size()), clusters.data(),
                             static_cast<int>(clusters.size()), cairo_text_cluster_flags_t{});
    }
  }
}

}  // namespace

bool systemPaper(Paper& paper, std::string& error) {
  static const bool initialised = paperinit() == 0;
  (void)initialised;
  std::string name;
  const char* chosen = std::getenv("TORVIK_PAPER");
  // An empty variable counts as unset. A name set there is final: if libpaper does not know it,
  // the call fails and does not fall back to the system's paper.
  if (chosen != nullptr && *chosen != '\0') {
    name = chosen;
  } else if (char* system = systempapername()) {
    name = system;
    // systempapername returns allocated memory that the caller must free.
    std::free(system);
  } else if (const char* fallback = defaultpapername()) {
    name = fallback;
  }
  const struct paper* info = name.empty() ? nullptr : paperinfo(name.c_str());
  if (info == nullptr) {
    error = "unknown paper size \"" + name + "\"" +
            (chosen != nullptr && *chosen != '\0' ? " in TORVIK_PAPER" : "") +
            " (a4, letter, legal, a5, ...)";
    return false;
  }
  paper.name = papername(info);
  paper.width = paperpswidth(info);
  paper.height = paperpsheight(info);
  // At least one inch must remain between the margins, 108 points each way, which also keeps
  // scaleFor above zero for the division in pageFormatFor.
  if (paper.width < 2 * kMargin + kPointsPerInch || paper.height < 2 * kMargin + kPointsPerInch) {
    error = "paper size \"" + name + "\" is too small";
    return false;
  }
  return true;
}

PageFormat pageFormatFor(const Paper& paper) {
  double s = scaleFor(paper);
  auto units = [s](double points) {
    // The area is divided by the scale because drawing shrinks it again: 595 by 842 points gives
    // 960 by 1384 units, or 69 lines. The small addition keeps a result just under 960 from being
    // cut to 959, which would lose the 96th column at 12 cpi.
    return static_cast<int>((points - 2 * kMargin) / s * kUnitsPerInch / kPointsPerInch + 1e-6);
  };
  return PageFormat{units(paper.width), units(paper.height)};
}

bool printerFontAvailable(std::string& error) {
  if (loadFont()) return true;
  error = kFontMissing;
  return false;
}

bool writePdf(const RenderedDocument& document, const Paper& paper, const std::string& title,
              std::string& out, std::string& error) {
  out.clear();
  if (!printerFontAvailable(error)) return false;
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(appendTo, &out, paper.width, paper.height);
  std::string utf8Title = cp437TextToUtf8(title);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, utf8Title.c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "TORVIK");
  cairo_t* cr = cairo_create(surface);
  cairo_font_options_t* options = cairo_font_options_create();
  // The same unhinted settings as in measure, so the drawn advances match the measured ones.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  cairo_set_font_face(cr, font.face);
  cairo_set_source_rgb(cr, 0, 0, 0);
  double s = scaleFor(paper);
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  std::string utf8;
  for (const PrintedPage& page : document.pages) {
    cairo_save(cr);
    // Moving before scaling keeps the margin at a full quarter inch on paper where the form is
    // shrunk.
    cairo_translate(cr, kMargin, kMargin);
    cairo_scale(cr, s, s);
    drawPage(cr, page, glyphs, clusters, utf8);
    cairo_restore(cr);
    cairo_show_page(cr);
  }
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  // Finishing writes the rest of the PDF through appendTo into out, so out is complete only after
  // this, and the surface's status is read only then.
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    out.clear();
    error = std::string("drawing the PDF failed: ") + cairo_status_to_string(status);
    return false;
  }
  return true;
}

// Control characters, line breaks included, are dropped, ASCII is copied, and bytes from 0x80 up
// go through the CP437 table: 'A', 0x0A, 0x84 becomes "Aä".
std::string cp437TextToUtf8(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) continue;
    out += c < 0x80 ? std::string(1, static_cast<char>(c)) : cp437ToUtf8(c);
  }
  return out;
}

}  // namespace torvik::platform

