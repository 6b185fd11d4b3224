// The arguments: what each asks for, and what is wrong with the wrong ones.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace torvik::cli {
namespace {

using Args = std::vector<std::string>;

// Cases are filled in by position, so the order of these members is part of every entry in the
// table below. A case may stop early and take the defaults for the rest, but one that sets text
// must spell out operands, data and force before it.
struct ParseCase {
  const char* name;
  Args args;
  Command command;
  std::vector<std::string> operands = {};
  std::string data = "";
  bool force = false;
  std::string text = "";
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ParseCase. Without it a failing case would be shown as a dump of the bytes of the struct instead
// of its name.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseCommandLineTest : public ::testing::TestWithParam<ParseCase> {};

// Every field is compared for every case, so a member left at its default is an expectation too:
// "export A B" must also leave force false and the data directory and text unset.
TEST_P(ParseCommandLineTest, TakesTheCommandAndItsOperands) {
  const ParseCase& c = GetParam();
  const CommandLine got = ParseCommandLine(c.args);
  // Compared as int so that the check needs no printer for the enum. The parser's own reason is
  // added, which tells why a line expected to be good was refused.
  EXPECT_EQ(static_cast<int>(got.command), static_cast<int>(c.command)) << got.wrong;
  EXPECT_EQ(got.operands, c.operands);
  EXPECT_EQ(got.dataDirectory, c.data);
  EXPECT_EQ(got.force, c.force);
  EXPECT_EQ(got.text, c.text);
}

// No name generator is given, so the tests are numbered by position and a case added in the middle
// renumbers those after it. Of --help and a bad option the first one decides: "export --bogus
// --help" is Wrong, "--help --bogus" is Help. After "--" nothing is an option: "-5" becomes the
// text and "--force" an operand, with force still false.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCommandLineTest,
    ::testing::Values(
        ParseCase{"nothing", {}, Command::FullScreen},
        ParseCase{"data_alone", {"--data", "kits"}, Command::FullScreen, {}, "kits"},
        ParseCase{"data_with_equals", {"--data=kits"}, Command::FullScreen, {}, "kits"},
        ParseCase{"wrong_option_before_help", {"export", "--bogus", "--help"}, Command::Wrong},
        ParseCase{"help_after_command", {"search", "--help"}, Command::Help},
        ParseCase{"help_before_rest", {"--help", "--bogus"}, Command::Help},
        ParseCase{"short_help", {"-h"}, Command::Help},
        ParseCase{"version", {"--version"}, Command::Version},
        ParseCase{"export_names", {"export", "A", "B"}, Command::Export, {"A", "B"}},
        ParseCase{"options_between_names",
                  {"export", "A", "--force", "B", "--data", "d"},
                  Command::Export, {"A", "B"}, "d", true},
        ParseCase{"data_before_command", {"--data", "d", "export", "A"}, Command::Export,
                  {"A"}, "d"},
        ParseCase{"import_file_and_name", {"import", "kit.csv", "KIT.KTL"}, Command::Import,
                  {"kit.csv", "KIT.KTL"}},
        ParseCase{"search_all", {"search", "wrench"}, Command::Search, {}, "", false,
                  "wrench"},
        ParseCase{"search_names", {"search", "wrench", "A", "B"}, Command::Search, {"A", "B"},
                  "", false, "wrench"},
        ParseCase{"dash_dash_ends_options", {"search", "--", "-5", "--force"}, Command::Search,
                  {"--force"}, "", false, "-5"},
        ParseCase{"empty_search_text", {"search", ""}, Command::Search, {}, "", false, ""},
        ParseCase{"lone_dash_is_a_name", {"export", "-"}, Command::Export, {"-"}}));

struct WrongCase {
  const char* name;
  Args args;
  std::string says;  // part of the reason
};

void PrintTo(const WrongCase& c, std::ostream* os) { *os << c.name; }

// A fixture of its own, since TestWithParam is bound to one parameter type.
class WrongArgumentsTest : public ::testing::TestWithParam<WrongCase> {};

TEST_P(WrongArgumentsTest, SaysWhatIsWrong) {
  const WrongCase& c = GetParam();
  const CommandLine got = ParseCommandLine(c.args);
  // Stops the case here when the line was accepted, as there is then no reason to look into.
  ASSERT_EQ(static_cast<int>(got.command), static_cast<int>(Command::Wrong));
  EXPECT_NE(got.wrong.find(c.says), std::string::npos) << got.wrong;
}

// An option can be known and still be refused by the command: --force with search, --serial with
// export or a listing. Serials are counted against names, so two of them for the single name A are
// too many.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrongArgumentsTest,
    ::testing::Values(
        WrongCase{"unknown_option", {"--bogus"}, "unknown option '--bogus'"},
        WrongCase{"unknown_short_option", {"search", "-i", "x"}, "unknown option '-i'"},
        WrongCase{"unknown_command", {"frobnicate"}, "unknown command 'frobnicate'"},
        WrongCase{"data_without_value", {"--data"}, "--data needs a value"},
        WrongCase{"data_empty", {"--data="}, "--data needs a value"},
        WrongCase{"data_twice", {"export", "--data", "a", "--data", "b", "X"}, "given twice"},
        WrongCase{"force_without_command", {"--force"}, "--force belongs to a command"},
        WrongCase{"export_without_names", {"export"}, "no NAME"},
        WrongCase{"search_without_text", {"search"}, "no TEXT"},
        WrongCase{"search_force", {"search", "--force", "x"}, "search takes no --force"},
        WrongCase{"import_without_file", {"import"}, "no FILE"},
        WrongCase{"import_three", {"import", "a", "b", "c"}, "at most one NAME.KTL"},
        WrongCase{"export_serial", {"export", "--serial", "1", "A"}, "export takes no --serial"},
        WrongCase{"print_without_kind", {"print"}, "inventory, listing, blank or test"},
        WrongCase{"print_unknown_kind", {"print", "poster", "A"}, "unknown printout 'poster'"},
        WrongCase{"print_inventory_without_names", {"print", "inventory"}, "no NAME"},
        WrongCase{"print_blank_with_name", {"print", "blank", "A"}, "takes no NAME"},
        WrongCase{"print_test_to_files", {"print", "test", "--dir", "/tmp"}, "no --dir"},
        WrongCase{"print_listing_serial", {"print", "listing", "--serial", "1", "A"},
                  "takes no --serial"},
        WrongCase{"print_to_and_dir", {"print", "listing", "--to", "none", "--dir", "d", "A"},
                  "not both"},
        WrongCase{"print_more_serials", {"print", "inventory", "--serial", "1", "--serial", "2",
                                         "A"},
                  "more --serial than NAMEs"},
        WrongCase{"extra_word_full_screen", {"--data", "d", "kits"}, "unknown command 'kits'"}));

TEST(PrintArguments, SerialsPortAndDirectoryAreKeptInOrder) {
  // Mixes "--serial value" with "--serial=value"; both forms must add to the same list in the
  // order given.
  const CommandLine c = ParseCommandLine({"print", "inventory", "--serial", "S-1", "--serial=",
                                          "--serial", "S-3", "--to", "pdf:/tmp/out", "A", "B",
                                          "C"});
  ASSERT_EQ(static_cast<int>(c.command), static_cast<int>(Command::Print)) << c.wrong;
  EXPECT_EQ(static_cast<int>(c.printout), static_cast<int>(Printout::Inventory));
  // The serial given as "--serial=" keeps its place, so S-3 stays third, level with the third
  // name.
  EXPECT_EQ(c.serials, (std::vector<std::string>{"S-1", "", "S-3"}));
  EXPECT_EQ(c.port, "pdf:/tmp/out");
  // The word "inventory" is taken as the kind of printout and does not show up among the names.
  EXPECT_EQ(c.operands, (Args{"A", "B", "C"}));

  const CommandLine blank = ParseCommandLine({"print", "blank", "--to=file:/tmp/capture"});
  EXPECT_EQ(static_cast<int>(blank.printout), static_cast<int>(Printout::Blank));
  EXPECT_EQ(blank.port, "file:/tmp/capture");
  EXPECT_TRUE(blank.operands.empty());
}

TEST(UsageTexts, FitEightyColumnsAndShowEveryCommand) {
  for (const std::string& text : {HelpText(), UsageText()}) {
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = text.find('\n', start);
      const std::size_t length = (end == std::string::npos ? text.size() : end) - start;
      EXPECT_LE(length, 80u) << text.substr(start, length);
      // The last line may lack a newline. Stepping past the end finishes the loop then, whereas
      // end + 1 would wrap npos round to 0 and start over for ever.
      start = end == std::string::npos ? text.size() : end + 1;
    }
    // Looked for in each text separately, so a command named in only one of the two fails.
    for (const char* command : {"export", "import", "print inventory", "search", "--version"})
      EXPECT_NE(text.find(command), std::string::npos) << command;
  }
}

}  // namespace
}  // namespace torvik::cli
