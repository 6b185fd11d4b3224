// Choosing the printer port from a TORVIK_LPT1 value.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "platform/printer/printer_ports.h"
#include "platform/printer/spool_loader.h"

namespace torvik::testing {
namespace {

// The spooling ports linked in, in place of the module the program loads.
const platform::SpoolPorts kLinkedSpoolPorts{platform::makePdfPort, platform::makeCupsPort,
                                             platform::probeCupsDefaultDestination};

// The table is installed for each test and taken out again afterwards, so that the plain TEST at
// the end runs without it. The pointer stays valid because the table has static storage.
class PrinterPortChoice : public ::testing::Test {
 protected:
  void SetUp() override { platform::useSpoolPorts(&kLinkedSpoolPorts); }
  void TearDown() override { platform::useSpoolPorts(nullptr); }
};

// Only creation and description are checked, so none of the devices, hosts or queues has to exist.
// The slash at the end of a pdf: path decides between a directory of PDF files and a single file.
TEST_F(PrinterPortChoice, EachFormMakesItsPort) {
  const struct {
    const char* value;
    const char* description;
  } cases[] = {
      {"file:/tmp/capture.prn", "file /tmp/capture.prn"},
      {"file:relative/out.prn", "file relative/out.prn"},
      {"dev:/dev/usb/lp0", "device /dev/usb/lp0"},
      {"socket:printer.local:9100", "socket printer.local:9100"},
      {"socket:[fe80::1]:9100", "socket [fe80::1]:9100"},
      {"none", "no printer"},
      {"pdf:/tmp/pdfs/", "PDF files in /tmp/pdfs/"},
      {"pdf:/tmp/kits.pdf", "PDF file /tmp/kits.pdf"},
      {"cups:office", "CUPS queue office"},
      {"cups:", "CUPS default queue"},
      {"cups-raw:labels", "CUPS queue labels, raw"},
  };
  ::setenv("TORVIK_PAPER", "a4", 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    std::string error;
    auto port = platform::makePrinterPort(c.value, error);
    ASSERT_TRUE(port);
    EXPECT_EQ(port->description(), c.description);
    EXPECT_TRUE(error.empty());
  }
}

// Each row gives a fragment the message must contain, not the whole text. The prefix is
// case-sensitive, so File: is unknown, and nonesuch is not accepted as none with something after
// it. An empty host and port 0 each have a message of their own.
TEST_F(PrinterPortChoice, AValueThatNamesNoPortSaysWhy) {
  const struct {
    const char* value;
    const char* mentions;
  } cases[] = {
      {"", "names no printer"},
      {"lpt1", "pdf:PATH, cups-raw:QUEUE, cups:QUEUE, file:PATH, dev:PATH, socket:HOST:PORT, none"},
      {"pdf:", "pdf:"},
      {"cups-raw:", "cups-raw:QUEUE"},
      {"cups:bad/name", "bad/name"},
      {"File:/tmp/x", "names no printer"},
      {"file:", "file:PATH"},
      {"dev:", "dev:"},
      {"socket:printer", "HOST:PORT"},
      {"socket:printer:0", "1 to 65535"},
      {"socket::9100", "no host"},
      {"nonesuch", "none takes nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    std::string error;
    EXPECT_FALSE(platform::makePrinterPort(c.value, error));
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
}

// Works out the expected answer from the machine it runs on: the USB device comes before the
// parallel one, and a path counts only if it is a character device, so a regular file there is
// ignored.
TEST_F(PrinterPortChoice, TheDefaultIsAPrinterDeviceWhenOneIsPresent) {
  auto present = [](const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0 && S_ISCHR(st.st_mode);
  };
  const std::string expected = present("/dev/usb/lp0") ? "dev:/dev/usb/lp0"
                               : present("/dev/lp0")   ? "dev:/dev/lp0"
                                                       : "none";
  EXPECT_EQ(platform::defaultPrinterPortSpec(), expected);
}

// With no CUPS server to ask, the default port is the device (or none), found at once.
TEST_F(PrinterPortChoice, WithoutACupsServerTheDefaultPortIsTheDevice) {
  ::setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);
  auto port = platform::makeDefaultPrinterPort();
  std::string error;
  // Built from the spec instead of a fixed string, because the machine may or may not have a
  // printer device.
  auto expected = platform::makePrinterPort(platform::defaultPrinterPortSpec(), error);
  ASSERT_TRUE(expected);
  EXPECT_EQ(port->description(), expected->description());
  ::unsetenv("CUPS_SERVER");
}

// Without the module, the PDF and CUPS forms say what is missing; the others work.
TEST(PrinterPortChoiceWithoutTheModule, PdfAndCupsSayTheyNeedIt) {
  // Not a fixture test, so no table of spooling ports is installed here. The file: form below must
  // still work and shows that only these prefixes depend on it.
  for (const char* value : {"pdf:/tmp/pdfs/", "cups:office", "cups-raw:labels"}) {
    SCOPED_TRACE(value);
    std::string error;
    EXPECT_FALSE(platform::makePrinterPort(value, error));
    EXPECT_NE(error.find(platform::kSpoolModuleName), std::string::npos) << error;
  }
  std::string error;
  EXPECT_TRUE(platform::makePrinterPort("file:/tmp/capture.prn", error));
}

}  // namespace
}  // namespace torvik::testing
