/*
 * Prints whole forms through the port from makePdfPort and reads the resulting PDFs back as
 * document facts, text and pixels. The fixture supplies a temporary directory, a fixed paper size
 * and a form of 27 items; a document then passes through beginDocument, send and endDocument, and
 * the PDF appears at the last step. The failure tests rely on the port keeping a document that
 * could not be written, so that endDocument can be called again once status is ready, until
 * discardDocument drops it. Paper variables are set before the port is made.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/printer/spool_ports.h"
#include "tests/platform/poppler_check.h"
#include "tests/platform/posix_test_util.h"
#include "tests/platform/printout_fixture.h"
#include "tests/support/test_env.h"

namespace torvik::testing {
namespace {

using platform::DocumentInfo;
using platform::DocumentKind;
using platform::PrinterCodes;
using platform::PrinterPort;

// Compared for equality with the whole status byte, so an extra bit set beside the expected one
// fails the test too.
constexpr int kReady = 0x10;
constexpr int kNotAvailable = 0x02;

// The codes must be the ones the form's bytes were built with, since the port reads the escape
// sequences in those bytes by them.
DocumentInfo inventoryOf(const std::string& fileName, const PrinterCodes& codes = kEpsonCodes) {
  return DocumentInfo{DocumentKind::Inventory, fileName, fileName, codes};
}

// Begins, sends and ends one document; false when any step did not go through.
bool print(PrinterPort& port, const DocumentInfo& info, const std::string& bytes) {
  port.beginDocument(info);
  bool sent = port.send(bytes) == 0;
  // endDocument stands first so that it runs even when send left bytes over; the other way round,
  // the short circuit would leave the document open.
  return port.endDocument() && sent;
}

std::unique_ptr<PrinterPort> pdfPort(const std::string& path) {
  std::string error;
  auto port = platform::makePdfPort(path, error);
  // This records the failure with its reason but does not stop the test, so a null port still goes
  // back to the caller.
  EXPECT_TRUE(port) << error;
  return port;
}

class PdfPort : public ::testing::Test {
 protected:
  TempDir dir;
  // Pins the paper, so that page size and line positions do not depend on the settings of the
  // machine running the tests.
  ScopedEnv paper{"TORVIK_PAPER", "a4"};
  InventoryForm form27 = inventoryForm(kEpsonCodes, fixtureItems(27));
};

TEST_F(PdfPort, InventoryOf27ItemsIsTwoPagesHoldingWhatWasPrinted) {
  struct Case {
    const char* name;
    PrinterCodes codes;
  };
  // The same items are printed with two sets of escape codes, and the checks below are the same
  // for both.
  for (const Case& c : {Case{"line/dot matrix codes", kEpsonCodes},
                        Case{"laser codes", kLaserCodes}}) {
    // A directory for each round, because the whole listing is compared and a PDF from the round
    // before would count as a second file.
    TempDir out;
    InventoryForm form = inventoryForm(c.codes, fixtureItems(27));
    auto port = pdfPort(out.path());
    ASSERT_TRUE(print(*port, inventoryOf("TOOLS.KTL", c.codes), form.bytes)) << c.name;
    // The file name loses its extension and gains one for the kind of document: TOOLS.KTL becomes
    // TOOLS.INV.pdf.
    std::string pdf = out.file("TOOLS.INV.pdf");
    EXPECT_EQ(namesIn(out.path()), std::vector<std::string>{"TOOLS.INV.pdf"}) << c.name;
    EXPECT_EQ(pdfInfo(pdf, "Pages"), "2") << c.name;
    EXPECT_EQ(pdfInfo(pdf, "Title"), "TOOLS.KTL") << c.name;
    // Header, column heads, rows, legend and page line, signature block: each line of
    // each page as printed, in order.
    EXPECT_EQ(pdfText(pdf), squeezedPages(form))
        << c.name;
  }
}

TEST_F(PdfPort, PageSizeIsTheConfiguredPaper) {
  TempDir conf;
  conf.write("papersize", "letter\n");
  struct Case {
    const char* name;
    std::optional<std::string> torvikPaper, paperSize, paperConf;
    std::string size;
  };
  // Points are 1/72 inch: A4 is 210 mm wide, 210 / 25.4 * 72 = 595.276, and letter is 8.5 * 72 =
  // 612.
  const std::string a4 = "595.276 x 841.89 pts (A4)", letter = "612 x 792 pts (letter)";
  // In the first two rows the variables disagree, which shows that TORVIK_PAPER wins over
  // PAPERSIZE; the later rows leave it out and fall back to the system's settings.
  for (const Case& c : {
           Case{"TORVIK_PAPER a4", "a4", "letter", std::nullopt, a4},
           Case{"TORVIK_PAPER letter", "letter", "a4", std::nullopt, letter},
           Case{"TORVIK_PAPER in capitals", "A4", std::nullopt, std::nullopt, a4},
           Case{"the system's: PAPERSIZE", std::nullopt, "letter", std::nullopt, letter},
           Case{"the system's: paper file", std::nullopt, std::nullopt, conf.file("papersize"),
                letter},
       }) {
    // These replace the fixture's a4 for one round and have to be in place before pdfPort is
    // called.
    ScopedEnv t("TORVIK_PAPER", c.torvikPaper), s("PAPERSIZE", c.paperSize),
        f("PAPERCONF", c.paperConf);
    TempDir out;
    auto port = pdfPort(out.path());
    ASSERT_TRUE(print(*port, inventoryOf("TOOLS.KTL"), form27.bytes)) << c.name;
    EXPECT_EQ(pdfInfo(out.file("TOOLS.INV.pdf"), "Page size"), c.size) << c.name;
    // The 59-line page fits either paper: no page breaks but the printout's own.
    EXPECT_EQ(pdfInfo(out.file("TOOLS.INV.pdf"), "Pages"), "2") << c.name;
  }
}

TEST_F(PdfPort, UnknownPaperIsRefusedWithItsName) {
  ScopedEnv t("TORVIK_PAPER", "napkin");
  std::string error;
  EXPECT_EQ(platform::makePdfPort(dir.path(), error), nullptr);
  // The message has to quote the value and name the variable it came from, so the user knows what
  // to correct.
  EXPECT_NE(error.find("\"napkin\" in TORVIK_PAPER"), std::string::npos) << error;
  EXPECT_EQ(platform::makePdfPort("", error), nullptr);
}

// Used both for rasterizing the page and for working out where cells lie on it, so the two cannot
// drift apart. At 300 a quarter-inch margin is 75 pixels.
constexpr int kDpi = 300;

// A grey-scale page image, 0 black .. 255 white.
struct Image {
  int width = 0, height = 0;
  std::string pixels;
  // The cast matters where char is signed: white, 255, would come out as -1 and count as dark.
  // There is no range check, so callers must stay inside the image.
  int at(int x, int y) const {
    return static_cast<unsigned char>(pixels[static_cast<std::size_t>(y) * width + x]);
  }
  // A stroke one pixel either side of the point, across the stroke's direction only.
  bool darkAcross(int x, int y, bool vertical) const {
    // One pixel of play to each side allows for a stroke that the rasterizer placed slightly off,
    // while a gap along the stroke still shows, since the neighbours along its direction are not
    // looked at.
    for (int d = -1; d <= 1; ++d) {
      if (at(vertical ? x + d : x, vertical ? y : y + d) < 128) return true;
    }
    return false;
  }
  // The right and bottom edges are excluded. The limit of 160 is looser than the 128 used for
  // strokes, so softer greys of a shading count as dark too. An empty rectangle gives 0 instead of
  // dividing by zero.
  double darkShare(int x0, int y0, int x1, int y1) const {
    int dark = 0, all = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x, ++all) dark += at(x, y) < 160;
    }
    return all == 0 ? 0 : static_cast<double>(dark) / all;
  }
};

// Rasterizes the first page only. With -singlefile pdftoppm adds no page number to the name, so
// the result is found at stem plus .pgm.
Image pageImage(const std::string& pdf, const std::string& stem) {
  commandOutput("pdftoppm -gray -r " + std::to_string(kDpi) + " -f 1 -l 1 -singlefile '" + pdf +
                "' '" + stem + "'");
  std::string data = readBytes(stem + ".pgm");
  Image image;
  std::istringstream in(data);
  std::string magic;
  int maxValue = 0;
  in >> magic >> image.width >> image.height >> maxValue;
  // Exactly one whitespace byte separates the header from the pixels. Skipping whitespace in
  // general could swallow leading pixels whose values happen to be those of blanks or line ends.
  in.get();
  image.pixels = data.substr(static_cast<std::size_t>(in.tellg()));
  EXPECT_EQ(magic, "P5");
  // at() computes its index from the width, so the pixel count has to match the header.
  EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width) * image.height);
  return image;
}

TEST_F(PdfPort, BoxLinesJoinAndShadingShows) {
  auto port = pdfPort(dir.path());
  ASSERT_TRUE(print(*port, inventoryOf("TOOLS.KTL"), form27.bytes));
  Image page = pageImage(dir.file("TOOLS.INV.pdf"), dir.file("page"));
  ASSERT_GT(page.width, 500);
  // The form fills the width inside quarter-inch margins, at 96 cells; a line is two
  // cells high (12 cpi, 6 lpi).
  const double margin = kDpi / 4.0;
  // An A4 page is about 2480 pixels wide at 300 dpi; less two margins of 75 that leaves 2330, or
  // some 24.3 pixels for each cell.
  const double cell = (page.width - 2 * margin) / 96;
  // The half steps aim at the middle of a cell or line: column 0 lies about 12 pixels inside the
  // margin.
  auto cx = [&](int column) { return static_cast<int>(margin + cell * (column + 0.5)); };
  auto cy = [&](int line) { return static_cast<int>(margin + 2 * cell * (line + 0.5)); };

  int left = 0;
  while (left < page.width / 4 && page.at(left, cy(10)) >= 128) ++left;
  ASSERT_LT(left, page.width / 4) << "no left border";
  // Every pixel row is tested, so even a gap of two or three pixels where one line's border meets
  // the next is found. left is the stroke's first dark pixel, hence the probe one further in.
  for (int y = cy(0); y <= cy(57); ++y) {
    ASSERT_TRUE(page.darkAcross(left + 1, y, true)) << "left border broken at y " << y;
  }
  int top = cy(3) - static_cast<int>(cell);
  while (top < cy(3) + cell && page.at(cx(10), top) >= 128) ++top;
  // The corners' own strokes start inside their cells; the line between them is whole.
  for (int x = cx(1); x <= cx(94); ++x) {
    ASSERT_TRUE(page.darkAcross(x, top + 1, false)) << "table top broken at x " << x;
  }
  // Item 3 (line 10) is shaded across its check cells, item 2 (line 8) is not.
  auto checkCells = [&](int line) {
    // Reaches 0.6 cell above and below the middle, 1.2 of the line's 2 cells, and so keeps clear
    // of the neighbouring lines.
    return page.darkShare(cx(54), cy(line) - static_cast<int>(cell * 0.6), cx(87),
                          cy(line) + static_cast<int>(cell * 0.6));
  };
  // Text and box strokes darken an unshaded line a little as well, so the two limits are apart
  // instead of testing for zero.
  EXPECT_GT(checkCells(10), 0.15);
  EXPECT_LT(checkCells(8), 0.1);
}

TEST_F(PdfPort, EachDocumentIsAFileNamedAfterIt) {
  struct Case {
    const char* name;
    DocumentInfo info;
    std::string file;
  };
  for (const Case& c : {
           Case{"inventory", {DocumentKind::Inventory, "TOOLS.KTL", "TOOLS.KTL", kEpsonCodes},
                "TOOLS.INV.pdf"},
           Case{"listing", {DocumentKind::Listing, "TOOLS.KTL", "TOOLS.KTL", kEpsonCodes},
                "TOOLS.LST.pdf"},
           Case{"test print", {DocumentKind::TestPrint, "", "Test Print", kEpsonCodes},
                "Test Print.pdf"},
           Case{"blank form", {DocumentKind::BlankForm, "", "Blank Form", kEpsonCodes},
                "Blank Form.pdf"},
           Case{"name without extension", {DocumentKind::Inventory, "KIT", "KIT", kEpsonCodes},
                "KIT.INV.pdf"},
           Case{"a path in the name stays out",
                {DocumentKind::Inventory, "../../ESCAPE.KTL", "x", kEpsonCodes},
                "ESCAPE.INV.pdf"},
       }) {
    TempDir out;
    // The port is made before its directory exists: a missing directory is no error for
    // makePdfPort, and it is looked for when printing.
    auto port = pdfPort(out.file("pdf"));
    std::filesystem::create_directory(out.file("pdf"));
    ASSERT_TRUE(print(*port, c.info, form27.bytes)) << c.name;
    EXPECT_EQ(namesIn(out.file("pdf")), std::vector<std::string>{c.file}) << c.name;
    // A file that landed beside the pdf directory instead of in it would show up here as a second
    // name.
    EXPECT_EQ(namesIn(out.path()), std::vector<std::string>{"pdf"}) << c.name;
  }
}

// One named file holds the documents of the last print job, one after the other.
TEST_F(PdfPort, AFileNameEndingInPdfHoldsTheDocumentsOfTheLastJob) {
  auto port = pdfPort(dir.file("out.pdf"));
  EXPECT_EQ(port->description(), "PDF file " + dir.file("out.pdf"));
  // Takes the info by value, so the job number is set on a copy.
  auto inJob = [](DocumentInfo info, std::uint32_t job) {
    info.job = job;
    return info;
  };
  InventoryForm small = inventoryForm(kEpsonCodes, fixtureItems(3), "KIT.KTL");
  ASSERT_TRUE(print(*port, inJob(inventoryOf("TOOLS.KTL"), 1), form27.bytes));
  EXPECT_EQ(pdfInfo(dir.file("out.pdf"), "Pages"), "2");
  // The same job number as before, so this one page joins the two already in the file, and the
  // title stays that of the first document.
  ASSERT_TRUE(print(*port, inJob(inventoryOf("KIT.KTL"), 1), small.bytes));
  EXPECT_EQ(pdfInfo(dir.file("out.pdf"), "Pages"), "3");
  EXPECT_EQ(pdfInfo(dir.file("out.pdf"), "Title"), "TOOLS.KTL");
  const auto pages = pdfText(dir.file("out.pdf"));
  auto holds = [](const std::vector<std::string>& page, const std::string& text) {
    for (const auto& line : page)
      if (line.find(text) != std::string::npos) return true;
    return false;
  };
  // Stops here on a wrong count, because pages[0] and pages[2] are indexed next.
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_TRUE(holds(pages[0], "TOOLS.KTL"));
  EXPECT_TRUE(holds(pages[2], "KIT.KTL"));

  // The next job starts the file afresh.
  ASSERT_TRUE(print(*port, inJob(inventoryOf("KIT.KTL"), 2), small.bytes));
  EXPECT_EQ(pdfInfo(dir.file("out.pdf"), "Pages"), "1");
  EXPECT_EQ(pdfInfo(dir.file("out.pdf"), "Title"), "KIT.KTL");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out.pdf"});
}

TEST_F(PdfPort, NothingPrintedLeavesAnOlderPdfAlone) {
  dir.write("TOOLS.INV.pdf", "older");
  auto port = pdfPort(dir.path());
  // The literal is split before the 2 because a hex escape takes every hex digit that follows, and
  // \x1B2 would be one escape. These are codes without any text, so there is no page to write and
  // endDocument still succeeds.
  EXPECT_TRUE(print(*port, inventoryOf("TOOLS.KTL"), "\x1B@\x1BR1\x1B" "2\x1BM"));
  EXPECT_EQ(dir.read("TOOLS.INV.pdf"), "older");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"TOOLS.INV.pdf"});
}

TEST_F(PdfPort, MissingDirectoryIsNotAvailableAndTheDocumentWaits) {
  std::string target = dir.file("out");
  auto port = pdfPort(target);
  port->beginDocument(inventoryOf("TOOLS.KTL"));
  EXPECT_EQ(port->status(), kNotAvailable);
  // Both bytes come back as not taken; nothing is collected while the directory is missing.
  EXPECT_EQ(port->send("\x1B@"), 2u);
  EXPECT_NE(port->description().find("does not exist"), std::string::npos)
      << port->description();
  std::filesystem::create_directory(target);
  EXPECT_EQ(port->status(), kReady);
  EXPECT_EQ(port->description(), "PDF files in " + target + "/");
  EXPECT_EQ(port->send(form27.bytes), 0u);

  // Removed before the end: kept, not written, and delivered once it is back.
  std::filesystem::remove(target);
  // send took everything, so the bytes are held by the port and the missing directory is noticed
  // only now, when the PDF is to be written.
  EXPECT_FALSE(port->endDocument());
  EXPECT_EQ(port->status(), kNotAvailable);
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{});
  std::filesystem::create_directory(target);
  EXPECT_EQ(port->status(), kReady);
  // A second endDocument delivers the kept document; the bytes are not sent again.
  ASSERT_TRUE(port->endDocument());
  EXPECT_EQ(pdfInfo(target + "/TOOLS.INV.pdf", "Pages"), "2");

  // Given up: nothing appears later.
  port->beginDocument(inventoryOf("KIT.KTL"));
  EXPECT_EQ(port->send(form27.bytes), 0u);
  std::filesystem::remove_all(target);
  EXPECT_FALSE(port->endDocument());
  port->discardDocument();
  std::filesystem::create_directory(target);
  // After the discard there is nothing left to write, so this succeeds and the directory stays
  // empty.
  EXPECT_TRUE(port->endDocument());
  EXPECT_EQ(namesIn(target), std::vector<std::string>{});
}

TEST_F(PdfPort, FullDiskLeavesNoHalfWrittenPdf) {
  dir.write("TOOLS.INV.pdf", "older");
  int result = inChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is lowered. The hard one is kept so that the child can raise the limit
    // again further down and go on with the same document.
    rlimit small = limit;
    small.rlim_cur = 4096;
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) return 10;
    auto port = pdfPort(dir.path());
    port->beginDocument(inventoryOf("TOOLS.KTL"));
    if (port->send(form27.bytes) != 0) return 11;
    // Taking the bytes writes no file, so the limit is hit here, when the PDF is written out.
    if (port->endDocument()) return 12;
    if (namesIn(dir.path()) != std::vector<std::string>{"TOOLS.INV.pdf"}) return 13;
    if (readBytes(dir.file("TOOLS.INV.pdf")) != "older") return 14;
    if (port->status() != kNotAvailable) return 15;
    if (port->description().find("File too large") == std::string::npos) return 16;
    // Asking for status and description while the limit still holds must not leave a file behind
    // either.
    if (namesIn(dir.path()).size() != 1) return 17;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    if (port->status() != kReady) return 18;
    // The document kept since the failure now replaces the older PDF, without another send.
    if (!port->endDocument()) return 19;
    return pdfInfo(dir.file("TOOLS.INV.pdf"), "Pages") == "2" ? 0 : 20;
  });
  EXPECT_EQ(result, 0);
}

TEST_F(PdfPort, MissingFontIsReportedAndNothingIsDrawn) {
  // In this style the child runs the test program afresh up to the death test instead of only
  // forking, so it inherits no font setup from tests that ran before.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::filesystem::create_directory(dir.file("other"));
  std::filesystem::create_symlink("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                  dir.file("other/DejaVuSans.ttf"));
  struct Case {
    const char* name;
    std::string fonts;
  };
  // Both rows must end the same way: the port refuses and names the font it wants. Drawing with a
  // proportional substitute would push the form's columns out of line.
  for (const Case& c : {Case{"no fonts at all", ""},
                        // fontconfig then offers this one in its place
                        Case{"only a proportional font", "<dir>" + dir.file("other") + "</dir>"}}) {
    std::string conf = dir.file("fonts.conf");
    writeBytes(conf, "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                     "<fontconfig>" + c.fonts + "<cachedir>" + dir.file("cache") +
                         "</cachedir></fontconfig>\n");
    std::filesystem::remove_all(dir.file("out"));
    // The directory has to exist, or status would be not available for that reason and the font
    // would not be tested.
    std::filesystem::create_directory(dir.file("out"));
    // A process of its own, so that fontconfig starts with these fonts only.
    EXPECT_EXIT(
        {
          ::setenv("FONTCONFIG_FILE", conf.c_str(), 1);
          auto port = pdfPort(dir.file("out"));
          port->beginDocument(inventoryOf("TOOLS.KTL"));
          int code = 0;
          if (port->status() != kNotAvailable) code = 1;
          if (port->description().find("DejaVu Sans Mono") == std::string::npos) code = 2;
          if (port->send(form27.bytes) != form27.bytes.size()) code = 3;
          port->endDocument();
          if (!namesIn(dir.file("out")).empty()) code = 4;
          // The child set up a fixture of its own, which exit() does not take down.
          std::filesystem::remove_all(dir.path());
          std::exit(code);
        },
        ::testing::ExitedWithCode(0), "")
        << c.name;
  }
}

}  // namespace
}  // namespace torvik::testing
