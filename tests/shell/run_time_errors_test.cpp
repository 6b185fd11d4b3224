/*
 * Drives the shell's error handling through the headless console: a code is turned into its text,
 * the text is shown in a box, and the answer decides what follows. R makes console::WithRetry call
 * the failed primitive again, while Esc closes the open files and throws console::RestartProgram.
 * Keys are pushed before the call, and a box left without an answer ends in
 * platform::ScriptExhausted.
 */
#include "shell/run_time_errors.h"

#include <gtest/gtest.h>

#include "console/prompt_box.h"
#include "console/run_time_error.h"
#include "tests/shell/shell_fixture.h"

namespace torvik::shell {
namespace {

namespace keys = platform::keys;

TEST(RunTimeErrorTexts, KnownAndUnknownCodes) {
  const struct {
    int code;
    const char* text;
  } cases[] = {{5, "Illegal function call"},      {11, "Division by zero"},
               {27, "Printer out of paper"},      {53, "File not found"},
               {55, "File already OPEN"},         {61, "Disk full"},
               {62, "INPUT past end of file"},    {70, "Permission denied"},
               {71, "Disk not ready"},            {74, "Cannot NAME across disks"},
               {75, "Path or file access error"}, {76, "Path not found"},
               {0, kUnknownErrorText},            {1, kUnknownErrorText},
               {77, kUnknownErrorText},           {-1, kUnknownErrorText}};
  // Codes just outside the listed ones, such as 0 and 77, fall back to kUnknownErrorText.
  for (const auto& c : cases) EXPECT_EQ(RunTimeErrorText(c.code), c.text) << c.code;
}

class ErrorHandler : public testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The handler outlives the test object, so ShellTest::TearDown takes it out again.
    console::SetRunTimeErrorHandler(HandleRunTimeError);
  }
};

TEST_F(ErrorHandler, RetryRunsTheFailedPrimitiveAgainUntilItSucceeds) {
  int attempts = 0;
  // Fails twice (the cause persists after the first R), then succeeds.
  con.push(keys::ch('r')).push(keys::ch('R'));
  // Attempts 1 and 2 return 71 and use up one key each; attempt 3 returns 0, which ends the
  // retries with the script empty.
  console::WithRetry([&] { return ++attempts < 3 ? 71 : 0; });
  EXPECT_EQ(attempts, 3);
  EXPECT_TRUE(con.script.empty());
}

TEST_F(ErrorHandler, BoxShowsTheTextAndTheChoicesThenRestoresTheScreen) {
  console::PrintAt(9, 30, "underneath", 0x1F);
  const std::string before = con.toString();
  con.push(keys::ch('n'));  // not an answer: the box stays
  // The rejected n was the last key, so the box is still drawn when the exception arrives.
  EXPECT_THROW(HandleRunTimeError(71), platform::ScriptExhausted);
  EXPECT_NE(con.toString().find("Disk not ready"), std::string::npos);
  EXPECT_NE(con.toString().find("<R> = Retry    <Esc> = Main Menu"), std::string::npos);
  con.script.clear();
  console::ClearScreen();
  console::PrintAt(9, 30, "underneath", 0x1F);
  con.push(keys::ch('r'));
  HandleRunTimeError(71);
  EXPECT_EQ(con.toString(), before);
}

TEST_F(ErrorHandler, EscClosesEveryFileAndThrowsRestart) {
  testing::writeBytes(dataDir() + "A.KTL", "x");
  platform::FileHandle h;
  ASSERT_EQ(placed.open(dataDir() + "A.KTL", platform::OpenMode::Read, h), 0);
  con.push(keys::Esc);
  int attempts = 0;
  EXPECT_THROW(console::WithRetry([&] { ++attempts; return 61; }), console::RestartProgram);
  EXPECT_EQ(attempts, 1);
  char b;
  std::size_t got;
  // Esc closed the handle, so reading through it must give an error code.
  EXPECT_NE(placed.readAt(h, 0, &b, 1, got), 0);
}

}  // namespace
}  // namespace torvik::shell
