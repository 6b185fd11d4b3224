// Terminal input bytes -> key and mouse events in PC terms. Pure: no I/O, no clock.
// Bytes may arrive in any split, and every split of the same bytes gives the same
// events: an unfinished sequence is held until more bytes come or the caller decides
// the pause after it was long enough (resolvePending). The bytes of a mouse report are
// never typed as keys.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace torvik::platform {

class InputDecoder {
 public:
  void feed(std::string_view bytes, std::vector<InputEvent>& out);

  // True while bytes are held that could begin a longer sequence (a lone Esc, half a
  // CSI sequence, part of a UTF-8 character, the start of the paste end marker), or
  // while the rest of an over-long sequence is being skipped.
  bool pending() const { return !held_.empty() || skip_ != Skip::None; }
  // True while the only byte held is an ESC that may still become an Alt prefix.
  bool holdsLoneEsc() const { return !pasting_ && held_ == "\x1B"; }
  // The pause after the held bytes ended them: a lone Esc is the Esc key, ESC [ and
  // ESC O are Alt keys, anything longer that is unfinished is dropped, and an
  // over-long sequence being skipped is over.
  void resolvePending(std::vector<InputEvent>& out);

  // The terminal answered the keyboard-protocol query with the disambiguating flag on:
  // Esc then comes as a sequence of its own and needs no pause to be told apart.
  bool kittyActive() const { return kittyActive_; }
  bool kittyAnswered() const { return kittyAnswered_; }
  // The device-attributes answer (sent after the other queries) arrived.
  bool attributesAnswered() const { return attributeAnswers_ > 0; }
  int attributeAnswers() const { return attributeAnswers_; }
  bool inPaste() const { return pasting_; }

 private:
  std::size_t parseOne(std::string_view s, std::vector<InputEvent>& out);
  std::size_t parseCsi(std::string_view s, std::vector<InputEvent>& out);
  std::size_t parseSs3(std::string_view s, std::vector<InputEvent>& out);
  void feedPaste(std::vector<InputEvent>& out, bool flushAll);
  std::size_t pasteText(std::string_view s, std::vector<InputEvent>& out, bool flushAll);

  enum class Skip { None, Csi, Ss3 };

  std::string held_;
  bool pasting_ = false;
  Skip skip_ = Skip::None;     // inside an over-long sequence, discarding to its end
  bool pasteAfterCr_ = false;  // a paste's CR LF is one Enter
  bool kittyActive_ = false;
  bool kittyAnswered_ = false;
  int attributeAnswers_ = 0;
};

}  // namespace torvik::platform
