// How a failing test shows an input event. Every test file that compares events
// includes it, so that all of them print events the same way.
#pragma once

#include <ostream>

#include "platform/console.h"

namespace torvik::platform {

inline void PrintTo(const InputEvent& e, std::ostream* os) {
  if (e.isMouse) {
    *os << "{mouse row " << e.mouseRow << " col " << e.mouseColumn
        << (e.leftButton ? " left" : "") << (e.rightButton ? " right" : "") << "}";
    return;
  }
  *os << "{scan " << e.scanCode << ", char " << e.charCode << ", shift " << e.shiftState
      << ", text";
  for (unsigned char c : e.keyText) *os << " " << int(c);
  *os << "}";
}

}  // namespace torvik::platform
