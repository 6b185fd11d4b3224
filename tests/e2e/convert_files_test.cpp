// File > Convert in the real program, in a real terminal: three tagged files whose
// outputs exist, "Yes To All", and the next batch asking again.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/end_to_end.h"
#include "tests/support/sl_builder.h"
#include "tests/support/test_env.h"
#include "tests/support/tmux_session.h"

namespace torvik::testing {
namespace {

// One item named after the kit; the title has a comma, the SL number is never written.
std::string slFile(const std::string& name) {
  return slBytes({.title = "Kit, " + name}, {{"1", "5120001234567", name + ", Large", "EA", "2"}});
}

std::string exportOf(const std::string& name) {
  return "ITEM#,ITEM NSN,ITEM NOMENCLATURE,UOI,QTY,PART #,REMARK,REC#,SL TITLE,SL NUMBER,"
         "SL DATE,TAM#,ID#,KIT NSN\r\n"
         "1,5120001234567," + name + "; Large,EA,2,,,1,Kit; " + name + ",,,,,\r\n";
}

void startConvert(TmuxSession& t, bool fromStart) {
  if (fromStart) t.sendKeys({"Down", "Down", "Down"});
  ASSERT_TRUE(t.waitFor("Converts SL's to ASCII, comma delimited files")) << t.capture();
  t.sendKey("Enter");
  ASSERT_TRUE(t.waitFor("CONVERT WHICH FILE(S)")) << t.capture();
  ASSERT_TRUE(t.waitFor("CHARLIE.KTL")) << t.capture();
  t.sendKeys({"Home", "Space", "Space", "Space", "Enter"});
}

TEST(ConvertEndToEnd, YesToAllOverwritesTheBatchAndTheNextBatchAsksAgain) {
  TmuxSession t;
  ASSERT_TRUE(t.start()) << t.error();
  ASSERT_TRUE(t.waitFor("View and Edit SL's you have on file.")) << t.capture();
  const std::string data = t.dataDirectory();
  for (const char* name : {"ALPHA", "BRAVO", "CHARLIE"}) {
    writeBytes(data + name + ".KTL", slFile(name));
    writeBytes(data + name + ".TXT", "old\r\n");
  }

  startConvert(t, true);
  ASSERT_TRUE(t.waitFor("File " + data + "ALPHA.TXT Exists. Overwrite?")) << t.capture();
  ASSERT_TRUE(t.waitFor("<Y> = Yes   <A> = Yes To All   <N> = No")) << t.capture();
  t.sendText("a");
  for (const char* name : {"ALPHA", "BRAVO", "CHARLIE"})
    EXPECT_TRUE(waitForBytes(data + name + ".TXT", exportOf(name))) << name;
  ASSERT_TRUE(t.waitFor("Converts SL's to ASCII, comma delimited files")) << t.capture();
  EXPECT_EQ(t.capture().find("Exists. Overwrite?"), std::string::npos);

  // The next batch asks again, file by file.
  writeBytes(data + "BRAVO.TXT", "kept\r\n");
  startConvert(t, false);
  ASSERT_TRUE(t.waitFor("ALPHA.TXT Exists. Overwrite?")) << t.capture();
  t.sendText("n");
  ASSERT_TRUE(t.waitFor("BRAVO.TXT Exists. Overwrite?")) << t.capture();
  t.sendText("n");
  ASSERT_TRUE(t.waitFor("CHARLIE.TXT Exists. Overwrite?")) << t.capture();
  t.sendText("y");
  ASSERT_TRUE(t.waitFor("Converts SL's to ASCII, comma delimited files")) << t.capture();
  EXPECT_EQ(readBytes(data + "BRAVO.TXT"), "kept\r\n");
  EXPECT_EQ(readBytes(data + "CHARLIE.TXT"), exportOf("CHARLIE"));
}

}  // namespace
}  // namespace torvik::testing
