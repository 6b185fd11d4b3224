/*
 * Turns the arguments into a CommandLine and runs what it asks for. ParseCommandLine walks the
 * arguments once, collecting operands and a bit set of the options seen, and finish then checks
 * both against the command, because an option may stand before the command word. Faults do not
 * throw: they come back as Command::Wrong with the reason, which RunCommand prints with the usage
 * text. For the batch commands RunCommand sets up the console and a Batch, calls the command's Run
 * function and returns the status the Batch gathered. PrepareFullScreen serves the full-screen
 * program and handles just --data.
 */
#include "cli/command_line.h"

#include <string_view>

#include "cli/batch.h"
#include "cli/commands.h"
#include "console/console.h"

#ifndef TORVIK_VERSION
// A build that defines its own must give a quoted string, as VersionText appends it to a
// std::string.
#define TORVIK_VERSION "unknown"
#endif

namespace torvik::cli {

namespace {

// Shared by the help and the usage text, so a change here shows in both.
const char kSynopsis[] =
    "    torvik [--data DIR]\n"
    "    torvik export [--data DIR] [--force] NAME...\n"
    "    torvik import [--data DIR] [--force] FILE.TXT|FILE.csv [NAME.KTL]\n"
    "    torvik print inventory|listing [--data DIR] [--serial TEXT]...\n"
    "                 [--to PORT | --dir DIR] NAME...\n"
    "    torvik print blank|test [--to PORT]\n"
    "    torvik search [--data DIR] TEXT [NAME...]\n"
    "    torvik --help | --version\n";

// Kept in step by hand with the parser: a new option needs its text here and in kSynopsis, a bit
// in Option, a place in optionsOf and an entry in the table in finish that names refused options.
const char kDescription[] =
    "DESCRIPTION\n"
    "    Without a command, torvik is the full-screen program on this terminal at\n"
    "    80x25. The commands need no terminal: they write what they make to files or\n"
    "    to standard output, and messages naming the file to standard error.\n"
    "\n"
    "    A NAME is an SL file of the data path: TOOLS, TOOLS.KTL or tools.ktl. A NAME\n"
    "    with a \"/\" is that file of that directory; * and ? take every file they\n"
    "    match.\n"
    "\n"
    "    export  Writes NAME.TXT beside each NAME.KTL, as File > Convert does: a\n"
    "            heading line, then the fourteen fields of every numbered item.\n"
    "    import  Makes NAME.KTL in the data path (by default FILE's name in capitals)\n"
    "            from FILE: the text export writes, or CSV (RFC 4180; UTF-8, with or\n"
    "            without a BOM, or code page 437) whose first row names the columns,\n"
    "            in any order and either case:\n"
    "              ITEM, NSN and NOMENCLATURE (required), UI, QTY, PART NUMBER,\n"
    "              REMARK, REC#, SL TITLE, SL NUMBER, SL DATE, TAM#, ID#, KIT NSN\n"
    "            (or the export's names: ITEM#, ITEM NSN, UOI, PART #, ...). An NSN\n"
    "            may be written 5120-00-123-4567. A row whose NSN is \">>> NOTE >>>\"\n"
    "            is a NOTE line, its NOMENCLATURE the text. REC#, where given, is the\n"
    "            row's record number; records it skips are left blank. A value too\n"
    "            wide for its field, or any other fault: the file, line and column\n"
    "            are reported and nothing is written.\n"
    "    print   The Printing menu's printouts: to the printer (TORVIK_LPT1), to\n"
    "            PORT (the same forms: pdf:DIR, cups:QUEUE, file:PATH, dev:PATH, ...)\n"
    "            or, with --dir, as the menu's file output: NAME.INV or NAME.LST in\n"
    "            DIR. A printer fault ends the printing with the printer's status.\n"
    "    search  Writes NAME.KTL:ITEM:NSN:NOMENCLATURE (UTF-8) for every item that\n"
    "            holds TEXT, A-Z matching either case, as Search > Match finds it, in\n"
    "            the NAMEs or in every SL file of the data path.\n"
    "\n"
    "OPTIONS\n"
    "    --data DIR     the data path for this run; TORVIK.cfg keeps its own\n"
    "    --force        replace an existing NAME.TXT (export) or NAME.KTL (import)\n"
    "    --serial TEXT  the serial number of the next NAME's inventory (up to 22)\n"
    "    --to PORT      print to PORT, a TORVIK_LPT1 form\n"
    "    --dir DIR      print to files in DIR\n"
    "    --help         this text\n"
    "    --version      the program's name and version\n"
    "\n"
    "EXIT STATUS\n"
    "    0  done; search found something\n"
    "    1  search found nothing, an existing file was kept, FILE had faults, or the\n"
    "       printer failed\n"
    "    2  wrong arguments, or a file that could not be read or written\n"
    "\n"
    "FILES\n"
    "    TORVIK.cfg beside the program (or in ~/.config/torvik/) holds the data path.\n"
    "\n"
    "EXAMPLES\n"
    "    torvik export --force TOOLS FIRSTAID\n"
    "    torvik import kit.csv KIT.KTL\n"
    "    torvik print inventory --serial 4711 --dir /tmp TOOLS\n"
    "    torvik search --data ~/kits wrench\n";

}  // namespace

std::string HelpText() {
  return std::string("NAME\n"
                     "    torvik - keeps supply lists (SLs) of tool kits and sets of equipment\n"
                     "\n"
                     "SYNOPSIS\n") +
         kSynopsis + "\n" + kDescription;
}

std::string UsageText() { return std::string("Usage:\n") + kSynopsis + "Try 'torvik --help'.\n"; }

std::string VersionText() { return std::string("torvik ") + TORVIK_VERSION; }

namespace {

// Which options each command takes.
enum Option : unsigned { kData = 1, kForce = 2, kSerial = 4, kTo = 8, kDir = 16 };

// A bit missing here makes finish refuse that option for the command. Print's set covers all four
// printouts; finish narrows it for each.
unsigned optionsOf(Command command) {
  switch (command) {
    case Command::FullScreen: return kData;
    case Command::Export:
    case Command::Import: return kData | kForce;
    case Command::Print: return kData | kSerial | kTo | kDir;
    case Command::Search: return kData;
    default: return 0;
  }
}

const char* nameOf(Command command) {
  switch (command) {
    case Command::Export: return "export";
    case Command::Import: return "import";
    case Command::Print: return "print";
    case Command::Search: return "search";
    default: return "torvik";
  }
}

CommandLine wrong(const std::string& why) {
  CommandLine c;
  c.command = Command::Wrong;
  c.wrong = why;
  return c;
}

// The operands after the command word, checked for each command.
CommandLine finish(CommandLine c, std::vector<std::string> words, unsigned given) {
  const std::string name = nameOf(c.command);
  // search --force gives 2 against an allowed 1, and 2 & ~1 leaves 2, so it is refused. export
  // --data DIR --force gives 3 & ~3, which is 0 and passes.
  if ((given & ~optionsOf(c.command)) != 0) {
    // Names the first refused option in this table's order, not in the order typed: for search
    // --dir D --force that is --force.
    for (auto [bit, option] : {std::pair{kData, "--data"}, {kForce, "--force"},
                               {kSerial, "--serial"}, {kTo, "--to"}, {kDir, "--dir"}})
      if ((given & bit) != 0 && (optionsOf(c.command) & bit) == 0)
        return wrong(c.command == Command::FullScreen
                         ? std::string(option) + " belongs to a command"
                         : name + " takes no " + option);
  }
  switch (c.command) {
    case Command::FullScreen:
      if (!words.empty()) return wrong("unknown command '" + words.front() + "'");
      break;
    case Command::Export:
      if (words.empty()) return wrong("export: no NAME given");
      break;
    case Command::Import:
      if (words.empty()) return wrong("import: no FILE given");
      if (words.size() > 2) return wrong("import: one FILE and at most one NAME.KTL");
      break;
    case Command::Search:
      if (words.empty()) return wrong("search: no TEXT given");
      // The first operand is TEXT and the rest are NAMEs, so "search wrench TOOLS" leaves TOOLS in
      // operands. No NAME is no fault here: operands is then empty.
      c.text = words.front();
      words.erase(words.begin());
      break;
    case Command::Print: {
      if (words.empty()) return wrong("print: inventory, listing, blank or test?");
      const std::string& kind = words.front();
      if (kind == "inventory") c.printout = Printout::Inventory;
      else if (kind == "listing") c.printout = Printout::Listing;
      else if (kind == "blank") c.printout = Printout::Blank;
      else if (kind == "test") c.printout = Printout::Test;
      else return wrong("print: unknown printout '" + kind + "'");
      words.erase(words.begin());
      const bool ofFiles = c.printout == Printout::Inventory || c.printout == Printout::Listing;
      if (ofFiles && words.empty()) return wrong("print " + kind + ": no NAME given");
      if (!ofFiles && !words.empty()) return wrong("print " + kind + " takes no NAME");
      // optionsOf allows these for print as a whole, so blank and test have to turn them away
      // here.
      if (!ofFiles && (given & (kDir | kData)) != 0)
        return wrong("print " + kind + " goes to a printer: no --dir or --data");
      if (c.printout != Printout::Inventory && !c.serials.empty())
        return wrong("print " + kind + " takes no --serial");
      if ((given & kTo) != 0 && (given & kDir) != 0)
        return wrong("print: --to or --dir, not both");
      // The printout word is already out of words, so this counts NAMEs: two --serial with one
      // NAME fail, one --serial with two NAMEs passes.
      if (c.serials.size() > words.size())
        return wrong("print: more --serial than NAMEs");
      break;
    }
    default:
      break;
  }
  c.operands = std::move(words);
  return c;
}

}  // namespace

// Stops at the first fault or at --help or --version, whichever comes first: "export --help --bad"
// gives the help, "export --bad --help" the fault.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine c;
  std::vector<std::string> words;
  unsigned given = 0;
  bool optionsEnded = false;
  bool commandSeen = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    // A lone "-" and an empty argument count as operands. After "--" everything does, which is how
    // search gets a TEXT that starts with "-".
    const bool isOption = !optionsEnded && a.size() > 1 && a[0] == '-';
    if (!isOption) {
      // The first operand is the command word wherever it stands, so "--data DIR export TOOLS"
      // works; after it every operand goes to words.
      if (!commandSeen) {
        commandSeen = true;
        if (a == "export") c.command = Command::Export;
        else if (a == "import") c.command = Command::Import;
        else if (a == "print") c.command = Command::Print;
        else if (a == "search") c.command = Command::Search;
        else return wrong("unknown command '" + a + "'");
        continue;
      }
      words.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      CommandLine help;
      help.command = Command::Help;
      return help;
    }
    if (a == "--version") {
      CommandLine version;
      version.command = Command::Version;
      return version;
    }
    if (a == "--force") {
      given |= kForce;
      c.force = true;
      continue;
    }
    // Options with a value: "--data DIR" or "--data=DIR".
    std::string option = a, value;
    bool hasValue = false;
    // Splits at the first "=": "--data=a=b" gives --data and "a=b". A word with a single dash is
    // not split and ends up as an unknown option.
    if (const auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      option = a.substr(0, eq);
      value = a.substr(eq + 1);
      hasValue = true;
    }
    unsigned bit = 0;
    if (option == "--data") bit = kData;
    else if (option == "--serial") bit = kSerial;
    else if (option == "--to") bit = kTo;
    else if (option == "--dir") bit = kDir;
    else return wrong("unknown option '" + a + "'");
    if (!hasValue) {
      if (i + 1 >= arguments.size()) return wrong(option + " needs a value");
      // The next argument is taken whatever it looks like, even with a leading "-", and the ++i
      // keeps the loop from reading it again.
      value = arguments[++i];
    }
    // An empty --serial is let through and keeps its place in c.serials, so the later ones do not
    // move up.
    if (bit != kSerial && value.empty()) return wrong(option + " needs a value");
    // Must come before the bit is set below, or each option would count as given twice. --serial
    // is exempt because it collects a list.
    if (bit != kSerial && (given & bit) != 0) return wrong(option + " given twice");
    given |= bit;
    if (bit == kData) c.dataDirectory = value;
    else if (bit == kSerial) c.serials.push_back(value);
    else if (bit == kTo) c.port = value;
    else c.outputDirectory = value;
  }
  return finish(std::move(c), std::move(words), given);
}

int RunCommand(const CommandLine& c, const BatchPlatform& ports, std::FILE* out,
               std::FILE* err) {
  switch (c.command) {
    case Command::Help:
      std::fputs(HelpText().c_str(), out);
      return kDone;
    case Command::Version:
      std::fprintf(out, "%s\n", VersionText().c_str());
      return kDone;
    case Command::Wrong:
    case Command::FullScreen:
      // Command::FullScreen arrives with an empty reason and is answered as "no command".
      // Printable is needed because the reason may quote an argument.
      std::fprintf(err, "torvik: %s\n\n",
                   Printable(c.wrong.empty() ? "no command" : c.wrong).c_str());
      std::fputs(UsageText().c_str(), err);
      return kTrouble;
    default:
      break;
  }
  // The screens the commands run draw on the installed console as they always do.
  console::InitConsole(console::masterRecord);
  // Built after the cases above have returned, so its handlers are in place just for the batch
  // commands. They stay until finish has worked out the status.
  Batch batch(out, err);
  switch (c.command) {
    case Command::Export: RunExport(c, batch); break;
    case Command::Import: RunImport(c, batch); break;
    case Command::Print: RunPrint(c, ports, batch); break;
    case Command::Search: RunSearch(c, batch); break;
    default: break;
  }
  return batch.finish();
}

bool PrepareFullScreen(const CommandLine& c, std::FILE* err) {
  if (c.dataDirectory.empty()) return true;
  // Needed for directory and its message. Its destructor takes the handlers out again on return,
  // so the screens that follow do not throw Stop; the status is dropped, as the bool says enough.
  Batch batch(stdout, err);
  std::string path;
  if (!batch.directory(c.dataDirectory, path)) return false;
  SetDataPathForThisRun(path);
  return true;
}

}  // namespace torvik::cli
