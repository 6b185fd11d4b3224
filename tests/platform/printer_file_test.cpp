// The file: printer port: a capture file, a FIFO with and without a reader, a spool
// directory, and a file that cannot grow.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/printer/file_printer.h"
#include "tests/platform/posix_test_util.h"
#include "tests/support/test_env.h"

namespace torvik::testing {
namespace {

using namespace std::chrono_literals;
using platform::DocumentInfo;
using platform::DocumentKind;
using platform::FilePrinter;
using Clock = std::chrono::steady_clock;

// Handed to each port as its wait limit, short enough that a send that runs into it still ends
// inside the 1 s and 3 s bounds checked below.
constexpr auto kStall = 300ms;

// Title and file name are the same here, so a test that needs to tell them apart fills in its own
// DocumentInfo.
DocumentInfo inventoryOf(const std::string& name) {
  DocumentInfo d;
  d.kind = DocumentKind::Inventory;
  d.fileName = name;
  d.title = name;
  return d;
}

TEST(FilePrinterPort, AppendsTheBytesOfEveryDocument) {
  TempDir dir;
  dir.write("capture.prn", "earlier ");
  FilePrinter port(dir.file("capture.prn"), kStall);
  EXPECT_EQ(port.description(), "file " + dir.file("capture.prn"));
  EXPECT_EQ(port.status(), 0x10);
  port.beginDocument(inventoryOf("A.KTL"));
  // send returns the number of bytes it could not pass on, so 0 means all of them went out.
  EXPECT_EQ(port.send("\x1B@first\r\n\f"), 0u);
  EXPECT_EQ(port.status(), 0x10);
  EXPECT_TRUE(port.endDocument());
  port.beginDocument(inventoryOf("B.KTL"));
  // The length is given because the text starts with a NUL, which would otherwise end the string
  // at once: NUL, 0xFF, a blank and six letters make 9.
  EXPECT_EQ(port.send(std::string("\0\xFF second", 9)), 0u);
  EXPECT_TRUE(port.endDocument());
  // 8 bytes that were there before, 10 from the first document and 9 from the second make 27;
  // nothing is cut off and nothing is put in between.
  EXPECT_EQ(dir.read("capture.prn"), std::string("earlier \x1B@first\r\n\f\0\xFF second", 27));
}

TEST(FilePrinterPort, AFileThatCannotBeOpenedIsNotAvailable) {
  TempDir dir;
  FilePrinter port(dir.file("no/such/dir/capture.prn"), kStall);
  EXPECT_EQ(port.status(), 0x02);
  port.beginDocument(inventoryOf("A.KTL"));
  EXPECT_EQ(port.send("abc"), 3u);
  EXPECT_EQ(port.status(), 0x02);
  // The directory comes back: Retry finds the printer ready and the bytes go out.
  std::filesystem::create_directories(dir.file("no/such/dir"));
  // The document begun before the failure is still open, so the same bytes are sent again without
  // another beginDocument.
  EXPECT_EQ(port.status(), 0x10);
  EXPECT_EQ(port.send("abc"), 0u);
  EXPECT_TRUE(port.endDocument());
  EXPECT_EQ(dir.read("no/such/dir/capture.prn"), "abc");
}

TEST(FilePrinterPort, AFifoWithoutAReaderIsNotAvailableAndNeverBlocks) {
  TempDir dir;
  const std::string fifo = dir.file("lp.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  FilePrinter port(fifo, kStall);
  // Opening a FIFO for writing in blocking mode waits until a reader turns up, so the elapsed time
  // is what shows that the port does not wait here.
  const auto start = Clock::now();
  port.beginDocument(inventoryOf("A.KTL"));
  EXPECT_EQ(port.send("abc"), 3u);
  EXPECT_EQ(port.status(), 0x02);
  port.discardDocument();
  EXPECT_LT(Clock::now() - start, 1s);
}

TEST(FilePrinterPort, AFifoNobodyEmptiesTimesOutAndAReaderThatLeftIsNoCrash) {
  TempDir dir;
  const std::string fifo = dir.file("lp.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Without O_NONBLOCK this open would wait for a writer, and the only writer is created further
  // down in this same thread.
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  FilePrinter port(fifo, kStall);
  port.beginDocument(inventoryOf("A.KTL"));
  // 1 MiB is more than the pipe holds, so send takes a part, stalls on the rest and returns how
  // much is left.
  const std::string big(1 << 20, 'x');
  const auto start = Clock::now();
  const std::size_t left = port.send(big);
  EXPECT_LT(Clock::now() - start, 3s);
  EXPECT_GT(left, 0u);
  EXPECT_LT(left, big.size());
  // 0x01 is the timeout: the reader exists but does not empty the pipe. A missing reader gives
  // 0x02 instead.
  EXPECT_EQ(port.status(), 0x01);

  // Emptied a little: ready again.
  char buf[8192];
  ASSERT_GT(::read(reader, buf, sizeof buf), 0);
  EXPECT_EQ(port.status(), 0x10);

  // The reader goes away: the write fails as EPIPE, never as SIGPIPE.
  ::close(reader);
  EXPECT_EQ(port.send("more"), 4u);
  EXPECT_EQ(port.status(), 0x02);
  port.discardDocument();
}

TEST(FilePrinterPort, ASpoolDirectoryGetsEachDocumentAsAFileOfItsOwn) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("spool"));
  FilePrinter port(dir.file("spool"), kStall);
  port.beginDocument(inventoryOf("TOOLS.KTL"));
  EXPECT_EQ(port.send("first"), 0u);
  // While it is being written the document is hidden from a spooler.
  const auto during = namesIn(dir.file("spool"));
  // Stops the test when the list is empty, because the next line indexes its first name.
  ASSERT_EQ(during.size(), 1u);
  EXPECT_EQ(during[0][0], '.');
  EXPECT_TRUE(port.endDocument());

  DocumentInfo test;
  test.kind = DocumentKind::TestPrint;
  test.title = "Test Print";
  port.beginDocument(test);
  EXPECT_EQ(port.send("second"), 0u);
  EXPECT_TRUE(port.endDocument());

  port.beginDocument(inventoryOf("GONE.KTL"));
  EXPECT_EQ(port.send("given up"), 0u);
  port.discardDocument();

  const auto names = namesIn(dir.file("spool"));
  // Three documents were begun but two files remain: the discarded one leaves nothing behind, not
  // even its hidden file.
  ASSERT_EQ(names.size(), 2u);
  EXPECT_NE(names[0].find("-TOOLS.KTL.prn"), std::string::npos) << names[0];
  // A test print has no file name, so its title is used, with the blank turned into a dash.
  EXPECT_NE(names[1].find("-Test-Print.prn"), std::string::npos) << names[1];
  EXPECT_EQ(dir.read("spool/" + names[0]), "first");
  EXPECT_EQ(dir.read("spool/" + names[1]), "second");
}

TEST(FilePrinterPort, AFileThatCannotGrowIsAnInputError) {
  TempDir dir;
  const std::string path = dir.file("capture.prn");
  // The limit holds for a whole process and its hard value cannot be raised again without
  // privilege, so it is set in a child. SIGXFSZ is ignored there so that the write fails with an
  // error instead of killing the process. Each failing step returns its own number, which tells
  // the parent where it stopped.
  const int result = inChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1000, 1000};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 100;
    FilePrinter port(path, kStall);
    port.beginDocument(inventoryOf("A.KTL"));
    if (port.send(std::string(600, 'a')) != 0) return 101;
    // 600 of the 1000 bytes are used up, so 400 of these 600 fit and 200 are left.
    if (port.send(std::string(600, 'b')) != 200) return 102;
    if (port.status() != 0x08) return 103;
    port.discardDocument();
    return 0;
  });
  EXPECT_EQ(result, 0);
  // The bytes already in a capture file stay there after discardDocument, up to the limit exactly.
  EXPECT_EQ(dir.read("capture.prn").size(), 1000u);
}

}  // namespace
}  // namespace torvik::testing
