// What the batch commands share: the handlers that turn a run-time error or a box that
// would wait for a key into a message on standard error, the exit status, the data path
// of the run and the SL files a NAME stands for.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "console/run_time_error.h"

namespace torvik::cli {

// Thrown by the handlers a Batch installs, in place of the box the screen would show.
struct Stop {
  std::string message;  // what the box said, or the run-time error's text
  bool fromBox = false;
};

// One SL file a NAME stands for.
struct SlFile {
  std::string directory;  // ends with "/"
  std::string name;       // as on disk: "TOOLS.KTL"
  std::string shown;      // the name with the directory as the NAME gave it: "kits/TOOLS.KTL"
  std::string path() const { return directory + name; }
};

// One batch command's run. While it lives, a run-time error and a box that would wait
// for a key throw Stop; nothing ever waits for a key.
class Batch {
 public:
  Batch(std::FILE* out, std::FILE* err);
  ~Batch();
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

  std::FILE* out;

  // "torvik: SUBJECT: MESSAGE" on standard error, and the exit status at least `status`.
  void report(const std::string& subject, const std::string& message, int status);
  void raise(int status);
  // Flushes standard output (a failed write is trouble); the exit status.
  int finish();

  // A directory as typed, made absolute, ending with "/". False (reported) when it is no
  // directory.
  bool directory(const std::string& typed, std::string& path);
  // The program directory and what TORVIK.cfg says (the default printer, the data path;
  // the first-run values when there is none). Nothing is written. False (reported) when
  // they cannot be read.
  bool settings();
  // --data DIR, or the data path TORVIK.cfg holds (the current directory when there is
  // none). False (reported) when it is no directory.
  bool dataPath(const CommandLine& commandLine, std::string& path);
  // The SL files a NAME stands for, sorted by name. False (reported) when none.
  bool slFiles(const std::string& name, const std::string& dataPath, std::vector<SlFile>& files);
  // Every SL file of the directory, sorted by name. False (reported) when it cannot be read.
  bool allSlFiles(const std::string& directory, std::vector<SlFile>& files);

 private:
  std::FILE* err_;
  int status_ = kDone;
  console::RunTimeErrorHandler savedErrorHandler_;
};

// Makes the file the current SL file (data path and name) and loads it, taking it as the
// screens do (another program that has it open refuses it) or, with take false, only
// reading it as a search does; gives it up however the scope ends. Throws Stop when the
// load is refused or fails.
class LoadedSlFile {
 public:
  explicit LoadedSlFile(const SlFile& file, bool take = true);
  ~LoadedSlFile();
  LoadedSlFile(const LoadedSlFile&) = delete;
  LoadedSlFile& operator=(const LoadedSlFile&) = delete;
};

// The text with every control character (ESC among them) shown as "?": what a message
// repeats from an argument or a file never reaches a terminal as a command.
std::string Printable(std::string text);

// The full-screen program's data path for this run.
void SetDataPathForThisRun(const std::string& path);

}  // namespace torvik::cli
