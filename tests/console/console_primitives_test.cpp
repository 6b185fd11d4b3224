#include <gtest/gtest.h>

#include "console/console.h"
#include "tests/support/test_env.h"

namespace torvik::console {
namespace {

class ConsolePrimitives : public testing::HeadlessTest {};

TEST_F(ConsolePrimitives, DrawBoxWithShadowBelowRight) {
  DrawBox(7, 21, 9, 60, 0, ScreenTextColour, 0);
  EXPECT_EQ(con.text(7, 21, 21), "\xDA");
  EXPECT_EQ(con.text(9, 60, 60), "\xD9");
  for (int r = 8; r <= 10; ++r) {
    EXPECT_EQ(con.attr(r, 61), 0x08) << r;
    EXPECT_EQ(con.attr(r, 62), 0x08) << r;
  }
  EXPECT_EQ(con.attr(10, 23), 0x08);
  EXPECT_EQ(con.attr(10, 22), 0x1F);
  EXPECT_EQ(con.attr(7, 61), 0x1F);
}

}  // namespace
}  // namespace torvik::console
