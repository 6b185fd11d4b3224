// The input decoder: whatever the bytes, and however they are split into reads, the
// same events come out and the decoder ends in the same state.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/terminal/input_decoder.h"

namespace {

using torvik::platform::InputDecoder;
using torvik::platform::InputEvent;

struct Outcome {
  std::vector<InputEvent> events;
  bool kittyActive, kittyAnswered, inPaste;
  int attributeAnswers;
  bool operator==(const Outcome&) const = default;
};

// Feeds the bytes in pieces of the given lengths (cycled), then lets the pause end them.
Outcome decode(std::string_view bytes, const std::vector<std::size_t>& pieces) {
  InputDecoder decoder;
  Outcome o;
  std::size_t at = 0;
  for (std::size_t k = 0; at < bytes.size(); ++k) {
    const std::size_t n = std::min(pieces[k % pieces.size()], bytes.size() - at);
    decoder.feed(bytes.substr(at, n), o.events);
    at += n;
  }
  decoder.resolvePending(o.events);
  o.kittyActive = decoder.kittyActive();
  o.kittyAnswered = decoder.kittyAnswered();
  o.inPaste = decoder.inPaste();
  o.attributeAnswers = decoder.attributeAnswers();
  return o;
}

std::string describe(const Outcome& o) {
  std::string out = std::to_string(o.events.size()) + " events:";
  for (const auto& e : o.events) {
    out += e.isMouse ? " mouse(" + std::to_string(e.mouseRow) + "," + std::to_string(e.mouseColumn) + ")"
                     : " key(" + std::to_string(e.scanCode) + "," + std::to_string(e.charCode) + "," +
                           std::to_string(e.shiftState) + ")";
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Outcome whole = decode(bytes, {bytes.size() + 1});
  // Splits drawn from the bytes themselves, so every input also brings its own.
  std::vector<std::size_t> drawn;
  std::uint32_t h = 2166136261u;
  for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
  for (int k = 0; k < 8; ++k) {
    drawn.push_back(1 + (h % 23));
    h = h * 1103515245u + 12345u;
  }
  for (const auto& pieces : {std::vector<std::size_t>{1}, std::vector<std::size_t>{2},
                             std::vector<std::size_t>{3, 1}, drawn}) {
    const Outcome split = decode(bytes, pieces);
    TORVIK_FUZZ_CHECK(split == whole, "bytes \"" + torvik::fuzz::escaped(std::string(bytes)) +
                                          "\"\nwhole: " + describe(whole) + "\nsplit into " +
                                          std::to_string(pieces[0]) + "...: " + describe(split));
  }
  return 0;
}
