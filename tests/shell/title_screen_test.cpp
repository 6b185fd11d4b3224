/*
 * Checks the title screen cell by cell on the headless console: first the fixed texts, then the
 * picture, status line, colours and layout that ShowTitleScreen leaves behind. The data path is
 * shared console state, so the tests that draw set it beforehand. Rows and columns count from 1 on
 * a screen of 25 by 80.
 */
#include "shell/title_screen.h"

#include <gtest/gtest.h>

#include <cstring>

#include "console/console.h"
#include "console/prompt_box.h"
#include "console/shared_state.h"
#include "tests/support/test_env.h"

namespace torvik::shell {
namespace {

class TitleScreen : public testing::HeadlessTest {};

TEST_F(TitleScreen, CreditLineAndPictureHaveTheirSizes) {
  EXPECT_EQ(std::strlen(kCreditLine), 55u);
  EXPECT_EQ(kCreditLine[0], ' ');
  EXPECT_EQ(kCreditLine[54], ' ');
  EXPECT_LE(std::strlen(kFarewellLine), 69u);
  for (const char* row : kDotPicture) {
    EXPECT_EQ(std::strlen(row), 28u) << row;
    EXPECT_EQ(std::strspn(row, ". "), 28u) << row;
  }
}

TEST_F(TitleScreen, Snapshot) {
  console::shared.dataPath = "/srv/kits/";
  console::DefaultPromptLayout = {7, 13, 2, 4, 0};
  console::PromptLayout = console::DefaultPromptLayout;
  ShowTitleScreen();

  // A picture row fills the screen width: 24 dots, the 28 picture characters and 28 more dots make
  // 80.
  auto dotted = [](const std::string& picture) {
    std::string line(24 * 3, ' ');
    line.clear();
    for (int i = 0; i < 24; ++i) line += "∙";
    for (char c : picture) line += c == '.' ? "∙" : " ";
    for (int i = 0; i < 28; ++i) line += "∙";
    return line;
  };
  std::string allDots;
  for (int i = 0; i < 80; ++i) allDots += "∙";

  EXPECT_EQ(con.row(1), std::string(80, ' '));
  EXPECT_NE(con.row(3).find("VELDRAN KIT LIST BUILDER (TORVIK), v1.0"), std::string::npos);
  EXPECT_EQ(con.row(8), allDots);
  // Screen rows 9 to 22 show picture rows 0 to 13.
  for (int r = 9; r <= 22; ++r) EXPECT_EQ(con.row(r), dotted(kDotPicture[r - 9])) << r;
  EXPECT_EQ(con.row(23), allDots);
  // These cells are compared as code page 437 bytes, where 0xF9 is the dot that con.row gives as
  // UTF-8. 14 dots, 55 credit characters and 11 dots fill the row.
  EXPECT_EQ(con.text(24, 1, 14), std::string(14, '\xF9'));
  EXPECT_EQ(con.text(24, 15, 69), kCreditLine);
  EXPECT_EQ(con.text(24, 70, 80), std::string(11, '\xF9'));
  EXPECT_EQ(con.row(25), " Data Path> /srv/kits/" + std::string(58, ' '));

  EXPECT_EQ(con.attr(8, 1), 0x19);
  EXPECT_EQ(con.attr(22, 80), 0x19);
  EXPECT_EQ(con.attr(24, 15), console::InputFieldColour);
  EXPECT_EQ(con.attr(24, 14), 0x19);
  EXPECT_EQ(con.attr(25, 1), console::ScreenTextColour);
  EXPECT_EQ(con.attr(25, 80), console::ScreenTextColour);
  // The title box has no shadow and the layout is back to the default.
  EXPECT_EQ(con.attr(5, 60), 0x1F);
  EXPECT_EQ(console::PromptLayout.topRow, 7);
  EXPECT_EQ(console::PromptLayout.shadowPosition, 0);
  EXPECT_EQ(console::shared.menuRecord.top, 7);
  EXPECT_EQ(console::shared.menuRecord.helpRow, 6);
}

TEST_F(TitleScreen, LongDataPathIsCutAtColumn80) {
  const std::string path = "/" + std::string(100, 'd') + "/";
  console::shared.dataPath = path;
  ShowTitleScreen();
  // The label takes 12 characters, which leaves room for 68 of the path's 102.
  EXPECT_EQ(con.text(25, 1, 80), (" Data Path> " + path).substr(0, 80));
  EXPECT_EQ(StatusLine(path).size(), 80u);
  // Nothing wrapped onto another row.
  EXPECT_EQ(con.text(24, 15, 69), kCreditLine);
}

}  // namespace
}  // namespace torvik::shell
