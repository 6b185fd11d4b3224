// 10 000 keys typed into the item editor of the real program as fast as tmux sends them:
// every key is taken, in order, and the file is saved exactly.
#include <gtest/gtest.h>

#include <cctype>

#include "tests/e2e/hardening_fixture.h"

namespace torvik::testing::hardening {
namespace {

constexpr std::size_t kKeys = 10000;

struct Typed {
  std::string number, nsn, name, part, remark;
};

// The field editor's rule for names: a letter that starts a word becomes a capital.
std::string asWords(const std::string& typed) {
  std::string out;
  for (char c : typed) {
    const bool wordStart = out.empty() || out.back() == ' ' || out.back() == '-';
    out += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
  }
  return out;
}

// An item whose keys (its seven fields, each ended with Enter) number exactly `keys`
// (18 to 71): the number, quantity and unit are fixed, the four text fields take the rest.
Typed itemOfLength(int k, std::size_t keys) {
  Typed t;
  t.number = std::to_string(k % 10000);
  const std::size_t fixed = t.number.size() + 1 + 2 /* "3\r" */ + 3 /* "PR\r" */ + 4 /* Enters */;
  std::size_t lengths[4] = {1, 1, 1, 1};  // name, nsn, part, remark
  const std::size_t widths[4] = {25, 13, 13, 6};
  std::size_t extra = keys - fixed - 4;
  for (int f = 0; f < 4; ++f) {
    const std::size_t more = std::min(extra, widths[f] - 1);
    lengths[f] += more;
    extra -= more;
  }
  const std::string digits = std::to_string(100000000 + k);
  t.name = ("tool " + std::to_string(k) + " abcdefghijklmnopqrstuvwxyz").substr(0, lengths[0]);
  t.nsn = ("5120" + digits).substr(0, lengths[1]);
  t.part = ("P" + digits).substr(0, lengths[2]);
  t.remark = ("r" + digits).substr(0, lengths[3]);
  return t;
}

std::string keysOf(const Typed& t) {
  return t.number + "\r" + t.nsn + "\r" + t.name + "\r" + t.part + "\r3\rPR\r" + t.remark + "\r";
}

TEST(TypingEndToEnd, TenThousandKeysAreTakenInOrderAndSavedExactly) {
  TmuxSession t;
  ASSERT_TRUE(t.start()) << t.error();
  ASSERT_TRUE(t.waitFor("View and Edit SL's you have on file.")) << t.capture();
  const std::string path = t.dataDirectory() + "BENCH.KTL";
  writeBytes(path, bytesOf(benchKit(1)));
  openFirstFile(t);
  ASSERT_TRUE(t.waitFor("File > " + path)) << t.capture();
  t.sendKey("Enter");
  ASSERT_TRUE(t.waitFor("RECORD NUMBER:   1")) << t.capture();

  // Through the fields of item 1 onto the new-item slot, then new items until exactly
  // 10 000 keys; each new item becomes one once the last field is left.
  std::string keys(7, '\r');
  std::vector<Typed> items;
  for (int k = 1; keys.size() < kKeys; ++k) {
    const std::size_t left = kKeys - keys.size();
    const std::size_t length = left >= 100 ? 50 : left <= 71 ? left : left / 2;
    items.push_back(itemOfLength(k, length));
    keys += keysOf(items.back());
  }
  ASSERT_EQ(keys.size(), kKeys);

  // In pieces of 1000 keys: one tmux command each, sent as fast as tmux writes.
  for (std::size_t at = 0; at < keys.size(); at += 1000) t.sendBytes(keys.substr(at, 1000));
  const std::string lastSlot = std::to_string(items.size() + 2);
  ASSERT_TRUE(t.waitFor("RECORD NUMBER:   " + lastSlot, 60000ms)) << t.capture();
  t.sendKey("Escape");
  ASSERT_TRUE(t.waitFor("Inventory Information")) << t.capture();

  std::vector<SlRecord> expected = benchKit(1);
  for (const Typed& it : items)
    expected.push_back(
        itemRecord({it.number, it.nsn, asWords(it.name), "PR", "3", it.part, it.remark}));
  const std::string want = bytesOf(expected);
  // The view words of the header are the list view's, not typed: compared apart.
  auto withoutViewWords = [](std::string bytes) {
    if (bytes.size() >= 3 * 128) {
      bytes.replace(128 + 84, 2, std::string(2, '\0'));
      bytes.replace(2 * 128 + 84, 2, std::string(2, '\0'));
    }
    return bytes;
  };
  ASSERT_TRUE(waitUntil([&] { return readBytes(path).size() == want.size(); }))
      << readBytes(path).size() << " bytes, not " << want.size();
  const std::string got = readBytes(path);
  for (std::size_t k = 4; k < expected.size(); ++k)
    ASSERT_EQ(got.substr(k * 128, 128), want.substr(k * 128, 128)) << "record " << k + 1;
  EXPECT_EQ(withoutViewWords(got), withoutViewWords(want));
}

}  // namespace
}  // namespace torvik::testing::hardening
