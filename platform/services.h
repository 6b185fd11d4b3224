// The platform services the system runs on, installed once by main() or by a test.
#pragma once

#include "platform/command_interpreter.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/printer_port.h"

namespace torvik::platform {

struct Services {
  Console* console = nullptr;
  Files* files = nullptr;
  PrinterPort* printer = nullptr;
  CommandInterpreter* commandInterpreter = nullptr;
};

// The installed services. Tests install headless ones.
Services& services();
inline Console& console() { return *services().console; }
inline Files& files() { return *services().files; }

}  // namespace torvik::platform
