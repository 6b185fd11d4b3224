/*
 * Tests the CUPS printer port against a real cupsd, against a socket that never replies, and, for
 * status mapping and queue names, with no server at all. PrivateCups forks the daemon in a
 * temporary directory, and its queue hands each job to a shell script that writes it to a file, so
 * a test can compare what it sent with what arrived. The server is chosen through CUPS_SERVER,
 * which is process-wide: useServer() has to run before a port is asked for anything, and ScopedEnv
 * objects put the old value back. Waits for the socket and for job files poll with a deadline.
 */
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/printer/cups_queue_status.h"
#include "platform/printer/spool_ports.h"
#include "tests/platform/poppler_check.h"
#include "tests/platform/posix_test_util.h"
#include "tests/platform/printout_fixture.h"
#include "tests/support/test_env.h"

namespace torvik::testing {
namespace {

using platform::DocumentInfo;
using platform::DocumentKind;
using platform::PrinterPort;
using Clock = std::chrono::steady_clock;

// Status bytes the tests expect from a port. Out of paper appears further down as 0x30, which is
// the ready value 0x10 with 0x20 added.
constexpr int kReady = 0x10;
constexpr int kNotAvailable = 0x02;
constexpr int kTimeOut = 0x01;
constexpr auto kFewSeconds = std::chrono::seconds(5);

// libcups keeps the server it found; a test that moves CUPS_SERVER makes it look again.
void useServer(const std::string& socket) {
  ::setenv("CUPS_SERVER", socket.c_str(), 1);
  // libcups tracks the server separately for each thread, so this reset reaches the calling thread
  // only.
  cupsSetServer(nullptr);
}

// Calls done at least once and looks at the clock only after it has said no, so a condition that
// already holds succeeds even with a zero limit. A slow done can overrun the limit by its own
// duration.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto end = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Success means only that something is listening; no request is sent.
bool canConnect(const std::string& socket) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must fit in sun_path with its terminator. The copy adds no zero byte, so the
  // terminator comes from the zero-initialised address.
  socket.copy(address.sun_path, sizeof address.sun_path - 1);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

// The braces make the redirection cover every command of a && chain, not just the last. The result
// is the raw status from system(), so compare it with 0 only. The commands inherit CUPS_SERVER and
// so talk to the server under test.
int shell(const std::string& command) {
  return std::system(("{ " + command + "; } >/dev/null 2>&1").c_str());
}

DocumentInfo inventoryOf(const std::string& fileName) {
  return DocumentInfo{DocumentKind::Inventory, fileName, fileName, kEpsonCodes};
}

// send() returns the number of bytes not taken, so 0 is full success. endDocument() stands first
// in the && so that the document is ended even when sending fell short.
bool print(PrinterPort& port, const std::string& bytes) {
  port.beginDocument(inventoryOf("TOOLS.KTL"));
  bool sent = port.send(bytes) == 0;
  return port.endDocument() && sent;
}

// With raw false the port turns the printout into a PDF; with raw true it passes the bytes on as
// they are. An empty queue name means the default destination.
std::unique_ptr<PrinterPort> cupsPort(const std::string& queue, bool raw) {
  std::string error;
  auto port = platform::makeCupsPort(queue, raw, error);
  EXPECT_TRUE(port) << error;
  return port;
}

// A cupsd of the test's own: its configuration, spool, logs and socket in a temporary
// directory, and a queue Q whose backend writes each job to out/job-ID.
class PrivateCups : public ::testing::Test {
 protected:
  // Skipping returns before start(), so cupsd_ stays 0 and TearDown(), which still runs, finds
  // nothing to stop.
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "a private cupsd needs root";
    if (shell("command -v cupsd && command -v lpadmin && command -v cupsenable && "
              "command -v cupsdisable && command -v cupsreject && "
              "command -v cupsaccept") != 0) {
      GTEST_SKIP() << "cupsd or its client tools (cups-daemon, cups-client) are missing";
    }
    start();
    // After -p, the -E option enables the queue and makes it accept jobs; placed before -p it
    // would ask for encryption instead. The scheme in the device URI names the backend script, and
    // the raw model keeps CUPS from converting the data, so the captured file holds what the port
    // submitted.
    ASSERT_EQ(shell("lpadmin -p Q -E -v capture:" + dir.file("out") + " -m raw"), 0)
        << log();
  }

  void TearDown() override { stop(); }

  // May be called again after stop(): existing directories are kept and the configuration files
  // are written anew. Text in extraConfiguration must end with a newline, because the Location
  // block follows it directly.
  void start(const std::string& extraConfiguration = "") {
    for (const char* d : {"spool", "cache", "state", "tmp", "log", "root", "bin/backend", "out"}) {
      std::filesystem::create_directories(dir.file(d));
    }
    // ServerBin points at bin, so the system's helper directories are linked in there while the
    // backend directory stays the test's own. The check is for a second start(), where creating an
    // existing link would throw.
    for (const char* d : {"daemon", "notifier"}) {
      if (!std::filesystem::exists(dir.file("bin/") + d)) {
        std::filesystem::create_directory_symlink(std::string("/usr/lib/cups/") + d,
                                                  dir.file("bin/") + d);
      }
    }
    // Called without arguments a backend lists its devices; otherwise $1 is the job ID and $6, if
    // given, the file to print, with standard input as the alternative. For job 7 the data goes to
    // job-7.part and is renamed to job-7 when complete, so a reader never takes a half-written
    // file for a finished one.
    dir.write("bin/backend/capture",
              "#!/bin/sh\n"
              "if [ $# -eq 0 ]; then echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; fi\n"
              "out=\"${DEVICE_URI#capture:}/job-$1\"\n"
              "if [ -n \"$6\" ]; then cat \"$6\" > \"$out.part\"; else cat > \"$out.part\"; fi\n"
              "mv \"$out.part\" \"$out\"\n");
    // Mode 0700: cupsd runs such a backend as root, so it may write here.
    ::chmod(dir.file("bin/backend/capture").c_str(), 0700);
    // The open policy lets lpadmin and the queue commands work without a password.
    dir.write("cupsd.conf", "Listen " + socket() +
                                "\nBrowsing Off\nWebInterface No\nDefaultAuthType None\n" +
                                extraConfiguration +
                                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                "<Policy default>\n  <Limit All>\n    Order allow,deny\n"
                                "    Allow all\n  </Limit>\n</Policy>\n");
    // Spool, cache, state, temporary files and logs all go under dir, which keeps this daemon
    // apart from one the machine may be running.
    dir.write("cups-files.conf", "ServerRoot " + dir.file("root") + "\nRequestRoot " +
                                     dir.file("spool") + "\nCacheDir " + dir.file("cache") +
                                     "\nStateDir " + dir.file("state") + "\nTempDir " +
                                     dir.file("tmp") + "\nServerBin " + dir.file("bin") +
                                     "\nErrorLog " + dir.file("log/error_log") +
                                     "\nAccessLog " + dir.file("log/access_log") +
                                     "\nPageLog " + dir.file("log/page_log") +
                                     "\nPrintcap /dev/null\nUser lp\nGroup lp\n");
    // With -f cupsd stays in the foreground, so the forked pid is the daemon itself and stop() can
    // signal and reap it. If exec fails, _exit() ends the child without running the test program's
    // own exit handlers.
    cupsd_ = ::fork();
    if (cupsd_ == 0) {
      ::execlp("cupsd", "cupsd", "-f", "-c", dir.file("cupsd.conf").c_str(), "-s",
               dir.file("cups-files.conf").c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    useServer(socket());
    ASSERT_TRUE(waitFor([&] { return canConnect(socket()); }, std::chrono::seconds(15)))
        << "cupsd did not start: " << log();
  }

  void stop() {
    // Makes a second call harmless, and keeps kill() from getting 0, which would signal the test's
    // own process group, or -1 from a failed fork, which would signal every process it may reach.
    if (cupsd_ <= 0) return;
    ::kill(cupsd_, SIGTERM);
    int status = 0;
    // The poll reaps the child as soon as it exits. Only a daemon still running after five seconds
    // is killed and then waited for without a limit.
    if (!waitFor([&] { return ::waitpid(cupsd_, &status, WNOHANG) == cupsd_; },
                 std::chrono::seconds(5))) {
      ::kill(cupsd_, SIGKILL);
      ::waitpid(cupsd_, &status, 0);
    }
    cupsd_ = 0;
  }

  std::string socket() const { return dir.file("cups.sock"); }
  std::string log() const { return readBytes(dir.file("log/error_log")); }

  // Directory order is unspecified, so the paths are sorted. They compare as text, which equals
  // job order only while the IDs have the same number of digits: job-10 would come before job-2.
  std::vector<std::string> jobFiles() const {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.file("out"))) {
      std::string name = e.path().filename().string();
      if (!name.ends_with(".part")) files.push_back(e.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  // Waits until that many jobs have gone through the backend.
  std::vector<std::string> jobsArrived(std::size_t count) const {
    // A timeout is not reported here: the files present are returned and the caller's check of
    // their number fails.
    waitFor([&] { return jobFiles().size() >= count; }, std::chrono::seconds(20));
    return jobFiles();
  }

  struct Job {
    std::string title, format;
  };
  // Asks the server, not the backend. Jobs of all users and finished ones are included, since a
  // job may already be done when the test looks. On an error the count is -1 and the result is
  // empty, just as for a queue without jobs. The strings are copied before libcups frees its
  // array.
  std::vector<Job> queueJobs() const {
    cups_job_t* jobs = nullptr;
    int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "Q", 0, CUPS_WHICHJOBS_ALL);
    std::vector<Job> out;
    for (int i = 0; i < n; ++i) out.push_back({jobs[i].title, jobs[i].format});
    cupsFreeJobs(n, jobs);
    return out;
  }

  // Declared first because later members take paths from it; as members are destroyed in reverse,
  // the environment is restored before the directory object goes.
  TempDir dir;
  ScopedEnv paper{"TORVIK_PAPER", "a4"};
  // Unset here and set later by useServer(); the destructor restores the value from before the
  // test.
  ScopedEnv server{"CUPS_SERVER", std::nullopt};
  // No client.conf, lpoptions or default destination of this machine's.
  ScopedEnv serverRoot{"CUPS_SERVERROOT", dir.file("root")};
  ScopedEnv home{"HOME", dir.path()};
  ScopedEnv lpdest{"LPDEST", std::nullopt};
  ScopedEnv printer{"PRINTER", std::nullopt};
  // 27 items are enough to fill two pages, which the PDF test counts on.
  InventoryForm form27 = inventoryForm(kEpsonCodes, fixtureItems(27));
  // 0 means that there is no daemon to stop.
  pid_t cupsd_ = 0;
};

TEST_F(PrivateCups, AnInventoryArrivesAsOnePdfJobTitledWithTheFileName) {
  auto port = cupsPort("Q", false);
  EXPECT_EQ(port->description(), "CUPS queue Q");
  EXPECT_EQ(port->status(), kReady) << port->description();
  port->beginDocument(inventoryOf("TOOLS.KTL"));
  // As the printout sends it: line by line.
  std::size_t notSent = 0;
  std::size_t from = 0;
  while (from < form27.bytes.size()) {
    // Each piece keeps its newline, and a last line without one runs to the end of the data. For
    // "A\nB" the pieces are "A\n" (0 to 2) and "B" (2 to 3). Adding 1 to npos would wrap to 0 and
    // the loop would never finish.
    std::size_t end = form27.bytes.find('\n', from);
    end = end == std::string::npos ? form27.bytes.size() : end + 1;
    notSent += port->send(form27.bytes.substr(from, end - from));
    from = end;
  }
  EXPECT_EQ(notSent, 0u);
  ASSERT_TRUE(port->endDocument()) << port->description() << log();

  auto jobs = jobsArrived(1);
  ASSERT_EQ(jobs.size(), 1u) << log();
  EXPECT_TRUE(readBytes(jobs[0]).starts_with("%PDF-"));
  EXPECT_EQ(pdfInfo(jobs[0], "Pages"), "2");
  // A4 is 210 x 297 mm; 210 / 25.4 * 72 gives 595.276 points and 297 / 25.4 * 72 gives 841.89.
  EXPECT_EQ(pdfInfo(jobs[0], "Page size"), "595.276 x 841.89 pts (A4)");
  EXPECT_EQ(pdfText(jobs[0]), squeezedPages(form27));
  auto queued = queueJobs();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].title, "TOOLS.KTL");
  EXPECT_EQ(queued[0].format, "application/pdf");
}

TEST_F(PrivateCups, RawQueueGetsTheExactBytes) {
  auto port = cupsPort("Q", true);
  EXPECT_EQ(port->description(), "CUPS queue Q, raw");
  port->beginDocument(inventoryOf("TOOLS.KTL"));
  EXPECT_EQ(port->send(form27.bytes), 0u);
  ASSERT_TRUE(port->endDocument()) << port->description();
  auto jobs = jobsArrived(1);
  ASSERT_EQ(jobs.size(), 1u) << log();
  EXPECT_EQ(readBytes(jobs[0]), form27.bytes);
  auto queued = queueJobs();
  ASSERT_EQ(queued.size(), 1u);
  // This type tells CUPS to hand the data to the backend without filtering it.
  EXPECT_EQ(queued[0].format, "application/vnd.cups-raw");
}

// One port object carries both documents, so anything left over from the first would show up in
// the second file.
TEST_F(PrivateCups, EachDocumentIsAJobOfItsOwn) {
  auto port = cupsPort("Q", true);
  InventoryForm small = inventoryForm(kEpsonCodes, fixtureItems(3), "KIT.KTL");
  for (const auto& [name, bytes] : {std::pair{"TOOLS.KTL", form27.bytes},
                                    std::pair{"KIT.KTL", small.bytes}}) {
    port->beginDocument(inventoryOf(name));
    EXPECT_EQ(port->send(bytes), 0u);
    ASSERT_TRUE(port->endDocument()) << port->description();
  }
  auto jobs = jobsArrived(2);
  ASSERT_EQ(jobs.size(), 2u) << log();
  EXPECT_EQ(readBytes(jobs[0]), form27.bytes);
  EXPECT_EQ(readBytes(jobs[1]), small.bytes);
}

// A disabled queue has stopped printing, while a rejecting one takes no new jobs. The port must
// treat both alike and differ only in the reason it gives.
TEST_F(PrivateCups, AStoppedOrRefusingQueueIsNotAvailableUntilItIsBack) {
  struct Case {
    const char* name;
    std::string stopQueue, startQueue, reason;
  };
  for (const Case& c : {Case{"disabled", "cupsdisable Q", "cupsenable Q", "queue Q is stopped"},
                        Case{"not accepting", "cupsreject Q", "cupsaccept Q",
                             "queue Q does not accept jobs"}}) {
    auto port = cupsPort("Q", true);
    // Files of the earlier case are still in out, so arrivals are counted from here: the first
    // case waits for one file, the second for two.
    std::size_t before = jobFiles().size();

    // Off before printing starts: nothing is taken; after Retry the bytes go.
    ASSERT_EQ(shell(c.stopQueue), 0) << c.name;
    EXPECT_EQ(port->status(), kNotAvailable) << c.name;
    EXPECT_EQ(port->description(), "CUPS queue Q, raw: " + c.reason) << c.name;
    port->beginDocument(inventoryOf("TOOLS.KTL"));
    // The full size comes back, meaning that not one byte was taken, so the whole form is sent
    // again below without being doubled.
    EXPECT_EQ(port->send(form27.bytes), form27.bytes.size()) << c.name;
    ASSERT_EQ(shell(c.startQueue), 0) << c.name;
    EXPECT_EQ(port->status(), kReady) << c.name;
    EXPECT_EQ(port->send(form27.bytes), 0u) << c.name;

    // Off before the end: the document waits, and goes once the queue is back.
    ASSERT_EQ(shell(c.stopQueue), 0) << c.name;
    EXPECT_FALSE(port->endDocument()) << c.name;
    EXPECT_EQ(port->status(), kNotAvailable) << c.name;
    ASSERT_EQ(shell(c.startQueue), 0) << c.name;
    EXPECT_EQ(port->status(), kReady) << c.name;
    // No send() comes before this second attempt: the port has kept the document since the failed
    // one.
    ASSERT_TRUE(port->endDocument()) << c.name << ": " << port->description();
    auto jobs = jobsArrived(before + 1);
    ASSERT_EQ(jobs.size(), before + 1) << c.name << log();
    EXPECT_EQ(readBytes(jobs.back()), form27.bytes) << c.name;
  }
}

// The name is well formed, so the port is created; that the server lacks the queue shows only when
// the status is asked for.
TEST_F(PrivateCups, NoSuchQueueIsNotAvailable) {
  auto port = cupsPort("NOPE", false);
  EXPECT_EQ(port->status(), kNotAvailable);
  EXPECT_EQ(port->description(), "CUPS queue NOPE: no CUPS queue NOPE");
  port->beginDocument(inventoryOf("TOOLS.KTL"));
  EXPECT_EQ(port->send(form27.bytes), form27.bytes.size());
}

TEST_F(PrivateCups, TheDefaultDestinationIsProbedAndUsed) {
  EXPECT_EQ(platform::probeCupsDefaultDestination(500), "");
  // Made before a default exists and still used after lpadmin sets one, which shows that the port
  // looks the default up when needed rather than when created.
  auto port = cupsPort("", true);
  EXPECT_EQ(port->status(), kNotAvailable);
  EXPECT_EQ(port->description(), "CUPS default queue, raw: CUPS has no default destination");

  ASSERT_EQ(shell("lpadmin -d Q"), 0);
  EXPECT_EQ(platform::probeCupsDefaultDestination(500), "Q");
  EXPECT_EQ(port->status(), kReady);
  ASSERT_TRUE(print(*port, form27.bytes));
  ASSERT_EQ(jobsArrived(1).size(), 1u) << log();
  {
    // libcups prefers LPDEST to the server's default. Naming a missing queue there must give an
    // empty answer, not fall back to Q.
    ScopedEnv chosen("LPDEST", "NOPE");
    EXPECT_EQ(platform::probeCupsDefaultDestination(500), "") << "a queue the server lacks";
  }
}

TEST_F(PrivateCups, ARefusedJobLeavesNothingHalfSent) {
  stop();
  std::filesystem::remove_all(dir.file("state"));
  // cupsd refuses requests above MaxRequestSize, so the test relies on the PDF being larger than
  // 4k. The queue itself is in order, which is why the status is still ready before the job is
  // submitted.
  start("MaxRequestSize 4k\n");
  ASSERT_EQ(shell("lpadmin -p Q -E -v capture:" + dir.file("out") + " -m raw"), 0) << log();
  auto port = cupsPort("Q", false);
  EXPECT_EQ(port->status(), kReady);
  port->beginDocument(inventoryOf("TOOLS.KTL"));
  EXPECT_EQ(port->send(form27.bytes), 0u);
  EXPECT_FALSE(port->endDocument());
  // Asking again would only be refused again: not available until it is given up.
  EXPECT_EQ(port->status(), kNotAvailable);
  EXPECT_NE(port->description().find("refused the job"), std::string::npos)
      << port->description();
  EXPECT_FALSE(port->endDocument());
  // Giving the document up is what clears the refusal; the port is then ready again.
  port->discardDocument();
  EXPECT_EQ(port->status(), kReady);
  EXPECT_EQ(queueJobs().size(), 0u);
  EXPECT_EQ(jobFiles().size(), 0u);
}

TEST_F(PrivateCups, AServerThatStopsGivesAStatusWithinSeconds) {
  auto port = cupsPort("Q", false);
  port->beginDocument(inventoryOf("TOOLS.KTL"));
  EXPECT_EQ(port->send(form27.bytes), 0u);
  stop();
  // One clock covers both calls below, so together they must stay under the limit.
  auto begun = Clock::now();
  EXPECT_FALSE(port->endDocument());
  EXPECT_EQ(port->status(), kNotAvailable);
  EXPECT_LT(Clock::now() - begun, kFewSeconds);
  EXPECT_NE(port->description().find("CUPS server"), std::string::npos)
      << port->description();
  // Back again: the kept document goes.
  start();
  // Q is not added again: cupsd reads it back from the configuration it saved under root.
  EXPECT_EQ(port->status(), kReady) << port->description();
  ASSERT_TRUE(port->endDocument()) << port->description();
  ASSERT_EQ(jobsArrived(1).size(), 1u) << log();
}

// No cupsd needed: a socket that takes connections and never answers.
TEST(CupsPort, AServerThatNeverAnswersGivesATimeOutWithinSeconds) {
  TempDir dir;
  ScopedEnv paper("TORVIK_PAPER", "a4");
  ScopedEnv server("CUPS_SERVER", std::nullopt);
  ScopedEnv serverRoot("CUPS_SERVERROOT", dir.file("root"));
  std::string path = dir.file("mute.sock");
  int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // accept() is never called. The kernel completes connections into the backlog, so connecting
  // succeeds and the request then waits for a reply that does not come.
  ASSERT_EQ(::listen(listener, 16), 0);
  useServer(path);

  auto port = cupsPort("Q", false);
  auto begun = Clock::now();
  EXPECT_EQ(port->status(), kTimeOut);
  EXPECT_LT(Clock::now() - begun, kFewSeconds);
  EXPECT_NE(port->description().find("does not answer"), std::string::npos)
      << port->description();

  begun = Clock::now();
  // A mute server counts as having no default, and the probe must be back within one second, a
  // tighter bound than the port's five.
  EXPECT_EQ(platform::probeCupsDefaultDestination(300), "");
  EXPECT_LT(Clock::now() - begun, std::chrono::seconds(1));

  // Nothing listening at all: at once.
  ::close(listener);
  ::unlink(path.c_str());
  begun = Clock::now();
  // With the socket gone connecting fails at once, so the answer changes from timed out to not
  // available, and both calls together must fit into half a second.
  EXPECT_EQ(port->status(), kNotAvailable);
  EXPECT_EQ(platform::probeCupsDefaultDestination(300), "");
  EXPECT_LT(Clock::now() - begun, std::chrono::milliseconds(500));
}

// Needs no server: the state, the accepting flag and the reason keywords are passed in directly.
TEST(CupsQueueStatus, StatusByteFromTheQueue) {
  using platform::queueStatus;
  struct Case {
    const char* name;
    int state;
    bool accepting;
    std::vector<std::string> reasons;
    int status;
    std::string reason;
  };
  // Some rows fix precedence and matching. State 5 with media-needed-warning gives out of paper,
  // not stopped, so the paper reason wins. The endings -error, -warning and -report are ignored
  // when a keyword is matched, but offline-partly is a different keyword and leaves the queue
  // ready.
  for (const Case& c : std::vector<Case>{
           {"idle", 3, true, {"none"}, kReady, ""},
           {"processing", 4, true, {"none"}, kReady, ""},
           {"stopped", 5, true, {"none"}, kNotAvailable, "queue Q is stopped"},
           {"not accepting", 3, false, {"none"}, kNotAvailable, "queue Q does not accept jobs"},
           {"paused", 4, true, {"paused"}, kNotAvailable, "queue Q is paused"},
           {"offline report", 4, true, {"offline-report"}, kNotAvailable, "queue Q is offline"},
           {"media empty", 4, true, {"media-empty-error"}, 0x30, "queue Q is out of paper"},
           {"media needed, stopped", 5, true, {"other", "media-needed-warning"}, 0x30,
            "queue Q is out of paper"},
           {"a longer keyword is not the reason", 3, true, {"offline-partly"}, kReady, ""},
           {"unknown state", 9, true, {}, kNotAvailable, "queue Q is in an unknown state"},
       }) {
    auto q = queueStatus("Q", c.state, c.accepting, c.reasons);
    EXPECT_EQ(q.status, c.status) << c.name;
    EXPECT_EQ(q.reason, c.reason) << c.name;
  }
}

TEST(CupsPort, QueueNamesCupsCannotHaveAreRefused) {
  std::string error;
  // These are refused on the name alone, with no server asked. The error text is checked once
  // after the loop, so it is what the last refusal left there.
  for (const char* name : {"a/b", "with space", "quote\"d", "hash#", "ctl\x01"}) {
    EXPECT_EQ(platform::makeCupsPort(name, true, error), nullptr) << name;
  }
  EXPECT_NE(error.find("is not a CUPS queue name"), std::string::npos) << error;
}

}  // namespace
}  // namespace torvik::testing
