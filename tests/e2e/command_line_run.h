// Running the real torvik binary as a script or a cron job runs it: in a session of its own
// without a controlling terminal (setsid), standard input from /dev/null, standard output
// and standard error collected apart. And small SL files to run it on.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/sl_builder.h"
#include "tests/support/test_env.h"
#include "tests/support/tmux_session.h"

namespace torvik::testing {

struct TorvikRun {
  int status = -1;
  std::string out;
  std::string err;
};

// The binary and the directories a command runs in: prog/ (a copy of the binary, so
// TORVIK.cfg beside it is the test's own), data/ (the data path), work/ (the current
// directory), home/ (HOME and XDG_CONFIG_HOME); torvik.stdout and torvik.stderr collect
// what a run writes.
class CommandLineTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    for (const char* d : {"prog", "data", "work", "home"})
      std::filesystem::create_directories(dir.file(d));
    std::filesystem::copy_file(TORVIK_BINARY, dir.file("prog/torvik"));
    data = dir.file("data/");
    work = dir.file("work/");
  }

  // torvik ARGS in work/, with TORVIK_LPT1 as given (unset when empty).
  TorvikRun torvik(const std::vector<std::string>& args, const std::string& lpt1 = "") {
    std::string command = "cd " + shellQuote(work) + " && env -u TORVIK_LPT1 HOME=" +
                          shellQuote(dir.file("home")) + " XDG_CONFIG_HOME=" +
                          shellQuote(dir.file("home")) +
                          (lpt1.empty() ? "" : " TORVIK_LPT1=" + shellQuote(lpt1)) + " setsid -w " +
                          shellQuote(dir.file("prog/torvik"));
    for (const std::string& a : args) command += " " + shellQuote(a);
    command += " </dev/null >" + shellQuote(dir.file("torvik.stdout")) + " 2>" +
               shellQuote(dir.file("torvik.stderr"));
    TorvikRun run;
    runCommand(command, &run.status);
    run.out = readBytes(dir.file("torvik.stdout"));
    run.err = readBytes(dir.file("torvik.stderr"));
    EXPECT_EQ(run.out.find('\x1B'), std::string::npos) << "escape code on standard output";
    EXPECT_EQ(run.err.find('\x1B'), std::string::npos) << "escape code on standard error";
    return run;
  }

  std::string data;  // ends with "/"
  std::string work;  // ends with "/"
};

// Two printouts or exports the same, or where they first differ (they are too long to show).
inline ::testing::AssertionResult sameBytes(const std::string& got, const std::string& expected) {
  if (got == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  return ::testing::AssertionFailure()
         << got.size() << " bytes against " << expected.size() << ", first difference at byte "
         << at << ": \"" << got.substr(at, 40) << "\" against \"" << expected.substr(at, 40)
         << "\"";
}

// The items give every field, so each is written, blank-padded.
using KitItem = SlItem;

inline KitItem kitNote(const std::string& text) {
  return {"", ">>> NOTE >>> ", text, "", "", "", ""};
}

struct KitHeader {
  std::string title, slNumber, date, tam, id, kitNsn;
};

// An SL file: the header fields given (an empty one is never written), then the items.
inline std::string kitBytes(const KitHeader& h, const std::vector<KitItem>& items) {
  auto given = [](const std::string& text) { return text.empty() ? SlText{} : SlText{text}; };
  return slBytes({given(h.title), given(h.slNumber), given(h.date), given(h.tam), given(h.id),
                  given(h.kitNsn)},
                 items);
}

}  // namespace torvik::testing
