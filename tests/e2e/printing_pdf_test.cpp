// Printing to PDF in the real program at 80x25: TORVIK_LPT1=pdf:DIR, Printing > Inventory
// of a 27-item SL, and the PDF read back with poppler's tools.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/e2e/end_to_end.h"
#include "tests/printing/printing_kits.h"
#include "tests/support/test_env.h"
#include "tests/support/tmux_session.h"

namespace torvik::testing {
namespace {

using namespace std::chrono_literals;

TEST(PrintingToPdfEndToEnd, AnInventoryBecomesATwoPagePdfOnTheConfiguredPaper) {
  if (std::system("command -v pdftotext >/dev/null && command -v pdfinfo >/dev/null") != 0)
    GTEST_SKIP() << "poppler-utils is not installed";
  TmuxSession::Options options;
  options.command = "env TORVIK_PAPER=letter TORVIK_LPT1=\"pdf:$TORVIK.pdfs\" \"$TORVIK\"";
  TmuxSession t(options);
  const std::string pdfs = t.programDirectory() + "torvik.pdfs/";
  ASSERT_TRUE(t.start()) << t.error();
  std::filesystem::create_directories(pdfs);
  writeBytes(t.dataDirectory() + "KIT27.KTL", slBytes(plainItems(27)));
  ASSERT_TRUE(t.waitFor("Open")) << t.capture();

  t.sendKey("Right");
  // The Printing menu names the port a printout goes to.
  ASSERT_TRUE(t.waitFor("Printer> PDF files in " + pdfs.substr(0, 20))) << t.capture();
  t.sendKey("Enter");
  ASSERT_TRUE(t.waitFor("KIT27.KTL")) << t.capture();
  t.sendKey("Enter");
  ASSERT_TRUE(t.waitFor("Direct Output To Printer Or File")) << t.capture();
  t.sendText("p");
  ASSERT_TRUE(t.waitFor("Add A Serial Number To The Header?")) << t.capture();
  t.sendText("n");
  ASSERT_TRUE(t.waitFor("Press Any Key To Begin Printing.")) << t.capture();
  t.sendKey("Space");

  const std::string pdf = pdfs + "KIT27.INV.pdf";
  ASSERT_TRUE(waitForFile(pdf, true, 10s)) << t.capture();
  ASSERT_TRUE(t.waitFor("Print out inventories of SL's.")) << t.capture();  // back at the menu
  const std::string info = runCommand("pdfinfo '" + pdf + "'");
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  EXPECT_NE(info.find("612 x 792 pts (letter)"), std::string::npos) << info;
  EXPECT_NE(info.find("Title:           KIT27.KTL"), std::string::npos) << info;
  const std::string text = runCommand("pdftotext -layout '" + pdf + "' -");
  for (const char* expected : {"INVENTORY OF: Bench Kit", "SL 4910-A", "Nomenclature", "Remark",
                               "Item 1 ", "Item 26", "Item 27", "Page 1 of 2", "Page 2 of 2"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  // Two pages, each its own form feed in pdftotext's output.
  EXPECT_LT(text.find("Item 26"), text.find('\f'));
  EXPECT_GT(text.find("Item 27"), text.find('\f'));
  // Nothing half-made beside it.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(pdfs)) ++entries;
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace torvik::testing
