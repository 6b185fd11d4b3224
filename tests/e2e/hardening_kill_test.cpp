// The real program killed (SIGKILL: nothing can be put aside) at random moments while it
// saves a file of the largest record count: the file is always the old or the new table,
// and once the next program has opened it no temporary is left.
#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <utility>

#include "tests/e2e/hardening_fixture.h"

namespace torvik::testing::hardening {
namespace {

TEST(KilledDuringSavesEndToEnd, TheFileIsOldOrNewAndTheNextOpenLeavesNoTemporary) {
  TmuxSession host;
  ASSERT_TRUE(host.start()) << host.error();
  const std::string data = host.dataDirectory();
  const std::string path = data + "BIG.KTL";
  std::vector<SlRecord> table = benchKit(32767 - 4);
  writeBytes(path, bytesOf(table));
  std::mt19937 random(4711);
  int caught = 0;
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    auto t = programOn(data);
    ASSERT_TRUE(t->start()) << t->error();
    ASSERT_TRUE(t->waitFor("View and Edit SL's you have on file.")) << t->capture();
    openFirstFile(*t);
    ASSERT_TRUE(t->waitFor("File > " + path, 20000ms)) << t->capture();
    // F5 deletes the first item; F2 saves on the way to the next file (this one again).
    t->sendKey("F5");
    ASSERT_TRUE(t->waitFor("Delete Record # 1")) << t->capture();
    t->sendText("Y");
    ASSERT_TRUE(t->waitForAbsent("Delete Record #")) << t->capture();
    const int pid = t->programPid();
    t->sendKey("F2");
    if (round % 2 == 0) {
      // The moment the save's temporary appears (looked for without a pause: the save
      // takes a few milliseconds)...
      const auto end = std::chrono::steady_clock::now() + 3000ms;
      for (bool seen = false; !seen && std::chrono::steady_clock::now() < end;)
        for (const auto& name : namesIn(data)) seen = seen || name.rfind(".BIG.KTL.tmp-", 0) == 0;
    } else {
      // ...or any moment of it.
      std::this_thread::sleep_for(std::chrono::milliseconds(random() % 80));
    }
    ::kill(pid, SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return processGone(pid); }));

    std::vector<SlRecord> saved = table;
    saved.erase(saved.begin() + 4);
    const std::string now = readBytes(path);
    const bool old = now == bytesOf(table), fresh = now == bytesOf(saved);
    ASSERT_TRUE(old || fresh) << "neither table: " << now.size() << " bytes";
    if (fresh) table = std::move(saved);
    for (const auto& name : namesIn(data)) caught += name.rfind(".BIG.KTL.tmp-", 0) == 0;
  }
  EXPECT_GT(caught, 0) << "no save was killed half-way";

  // The next program to open the file takes over the lock the last one left behind and
  // removes what killed saves left.
  auto next = programOn(data);
  ASSERT_TRUE(next->start()) << next->error();
  ASSERT_TRUE(next->waitFor("View and Edit SL's you have on file.")) << next->capture();
  openFirstFile(*next);
  ASSERT_TRUE(next->waitFor("File > " + path, 20000ms)) << next->capture();
  EXPECT_EQ(namesIn(data), (std::vector<std::string>{".BIG.KTL.lock", "BIG.KTL"}));
  next->sendKey("Escape");
  ASSERT_TRUE(next->waitFor("View and Edit SL's you have on file.")) << next->capture();
  EXPECT_EQ(namesIn(data), std::vector<std::string>{"BIG.KTL"});
}

}  // namespace
}  // namespace torvik::testing::hardening
