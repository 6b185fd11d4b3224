// The command line: what the arguments ask for, the usage and version texts, and the batch
// commands (export, import, print, search), which run the screens' own code with nobody at
// the keyboard: no terminal, messages naming the file on standard error, and grep's exit
// statuses.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/printer_port.h"

namespace torvik::cli {

enum class Command { FullScreen, Help, Version, Wrong, Export, Import, Print, Search };
enum class Printout { Inventory, Listing, Blank, Test };

struct CommandLine {
  Command command = Command::FullScreen;
  std::string wrong;          // Command::Wrong: what was wrong with the arguments
  std::string dataDirectory;  // --data, as typed; empty when not given
  bool force = false;         // --force
  Printout printout = Printout::Inventory;
  std::vector<std::string> serials;  // --serial, in order
  std::string port;                  // --to
  std::string outputDirectory;       // --dir
  std::string text;                  // search: TEXT, as typed (UTF-8)
  std::vector<std::string> operands; // the NAMEs; import: FILE [NAME.KTL]
};

// Pure: the arguments after the program's name. "--" ends the options; options may come
// before or after the command word and between operands.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The --help text, a manual page in short.
std::string HelpText();
// The synopsis, for standard error after wrong arguments.
std::string UsageText();
// "torvik VERSION".
std::string VersionText();

// Exit statuses, as grep's.
constexpr int kDone = 0;      // done; search: something was found
constexpr int kDeclined = 1;  // nothing found, an output kept, an import refused, a printer fault
constexpr int kTrouble = 2;   // wrong arguments, or a file that could not be read or written

// What the batch commands need from the platform beyond the installed services.
struct BatchPlatform {
  // The printer port a TORVIK_LPT1 value names; null, with why, when it names none.
  std::unique_ptr<platform::PrinterPort> (*makePrinterPort)(const std::string& value,
                                                            std::string& why) = nullptr;
  // The port printing uses without --to: TORVIK_LPT1's, or the printer of this machine.
  std::unique_ptr<platform::PrinterPort> (*printerPort)(std::string& why) = nullptr;
};

// Help, Version, Wrong and the batch commands, over the installed services (a console
// with nobody at it, the real files). Returns the exit status.
int RunCommand(const CommandLine& commandLine, const BatchPlatform& ports, std::FILE* out,
               std::FILE* err);

// The full-screen program with --data: checks the directory and sets it as this run's data
// path. False (the reason on err) when it is no directory.
bool PrepareFullScreen(const CommandLine& commandLine, std::FILE* err);

}  // namespace torvik::cli
