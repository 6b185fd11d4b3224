// torvik print without a terminal, on the headless printer: how a printer that stops
// taking bytes ends the command.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "cli/command_line.h"
#include "platform/headless/headless_printer.h"
#include "platform/services.h"
#include "tests/printing/printing_kits.h"
#include "tests/support/test_env.h"

namespace torvik::cli {
namespace {

struct Printer {
  std::int64_t takeLimit = -1;
  int statusWhenFull = 0x10;
} g_printer;

std::unique_ptr<platform::PrinterPort> headlessPort(std::string&) {
  auto port = std::make_unique<platform::HeadlessPrinter>();
  port->takeLimit = g_printer.takeLimit;
  port->statusWhenFull = g_printer.statusWhenFull;
  return port;
}

std::string contents(std::FILE* f) {
  std::rewind(f);
  std::string s;
  for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
  return s;
}

class PrintCommand : public testing::HeadlessTest {
 protected:
  // Runs `torvik print inventory --data DIR KIT.KTL` to the headless printer; the status.
  int print() {
    testing::writeBytes(dir.file("KIT.KTL"), testing::slBytes(testing::plainItems(5)));
    const CommandLine c = ParseCommandLine({"print", "inventory", "--data", dir.path(), "KIT.KTL"});
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = RunCommand(c, BatchPlatform{nullptr, headlessPort}, out, err);
    errors = contents(err);
    std::fclose(out);
    std::fclose(err);
    return status;
  }
  std::string errors;
};

TEST_F(PrintCommand, APrinterThatStopsTakingBytesIsReportedWhateverItsStatusSays) {
  const struct {
    const char* name;
    int statusWhenFull;
    const char* says;
  } cases[] = {
      {"out of paper", 0x30, "Printer Is Out Of Paper."},
      // It says it is ready and takes nothing: the printing of the file stops all the same.
      {"refuses while ready", 0x10, "the printer did not take the whole printout"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_printer = {200, c.statusWhenFull};
    EXPECT_EQ(print(), 1);
    EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
    EXPECT_NE(errors.find("KIT.KTL"), std::string::npos) << errors;
  }
  g_printer = {-1, 0x10};
  EXPECT_EQ(print(), 0);
  EXPECT_EQ(errors, "");
}

}  // namespace
}  // namespace torvik::cli
