// The headless console as a person types: a key comes only once the program waits for
// input, one key a wait, so a flush of the keyboard drops nothing that was still to come.
#pragma once

#include "platform/headless/headless_console.h"

namespace torvik::testing {

class TypingConsole : public platform::HeadlessConsole {
 public:
  bool pollEvent(platform::InputEvent& event) override {
    if (!ready_) return false;
    ready_ = false;
    return HeadlessConsole::pollEvent(event);
  }
  void waitForInput() override {
    ready_ = true;
    HeadlessConsole::waitForInput();
  }

 private:
  bool ready_ = false;
};

}  // namespace torvik::testing
