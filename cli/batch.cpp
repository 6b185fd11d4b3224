/*
 * Runs a batch command with nobody at the keyboard: while a Batch lives, run-time errors and
 * waiting boxes arrive as Stop exceptions, to be caught and passed to report. The exit status
 * gathers in the Batch, and finish hands it out after flushing. A command asks dataPath for a
 * directory, then slFiles or allSlFiles for the files, then makes a LoadedSlFile for one at a
 * time, since the loaded file is state shared through console::shared.
 */
#include "cli/batch.h"

#include <algorithm>
#include <cstring>

#include "console/prompt_box.h"
#include "console/shared_state.h"
#include "platform/services.h"
#include "shell/configuration.h"
#include "shell/run_time_errors.h"
#include "slfile/item_table.h"

namespace torvik::cli {

namespace {

// A file primitive failed: its text, with the system's own words when it recorded them.
[[noreturn]] void stopAtRunTimeError(int code) {
  std::string message = shell::RunTimeErrorText(code);
  const platform::LastError last = platform::files().lastError();
  // The last recorded error may belong to an earlier failure, so its system text is added only
  // when its code is the one being reported.
  if (last.runtimeCode == code && last.sysErrno != 0)
    message += std::string(" (") + std::strerror(last.sysErrno) + ")";
  throw Stop{message};
}

// The second line of a box is kept unless it only says which keys answer it.
[[noreturn]] void stopAtBox(const std::string& line1, const std::string& line2) {
  const bool keys = line2.empty() || line2[0] == '<' || line2.rfind("Press Any Key", 0) == 0;
  throw Stop{keys ? line1 : line1 + " " + line2, true};
}

std::string upperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Compares bytes, so capitals sort ahead of small letters: TOOLS.KTL comes before tools.ktl.
bool byName(const SlFile& a, const SlFile& b) { return a.name < b.name; }

constexpr int kRegularFiles = 32;

}  // namespace

// The old run-time error handler is saved before the body replaces it, and the destructor puts it
// back. The box handler is not saved but cleared, so two Batches must not overlap.
Batch::Batch(std::FILE* o, std::FILE* e)
    : out(o), err_(e), savedErrorHandler_(console::GetRunTimeErrorHandler()) {
  console::SetRunTimeErrorHandler(stopAtRunTimeError);
  console::SetUnattendedBoxHandler(stopAtBox);
}

Batch::~Batch() {
  console::SetUnattendedBoxHandler(nullptr);
  console::SetRunTimeErrorHandler(savedErrorHandler_);
}

std::string Printable(std::string text) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed and turn into "?",
  // spoiling UTF-8 names.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return text;
}

void Batch::report(const std::string& subject, const std::string& message, int status) {
  std::fprintf(err_, "torvik: %s: %s\n", Printable(subject).c_str(), Printable(message).c_str());
  raise(status);
}

// The worst status wins: 1 then 2 gives 2, and a later 1 leaves it there.
void Batch::raise(int status) { status_ = std::max(status_, status); }

int Batch::finish() {
  // ferror catches an earlier failed write that this flush no longer shows. The report comes
  // before status_ is read, so it counts in the result.
  if (std::fflush(out) != 0 || std::ferror(out)) report("standard output", "write error", kTrouble);
  std::fflush(err_);
  return status_;
}

bool Batch::directory(const std::string& typed, std::string& path) {
  auto& files = platform::files();
  path = shell::AbsoluteDirectory(typed, files.currentDirectory());
  if (files.isDirectory(path)) return true;
  // The closing "/" is cut off because a plain file is not found under a name that ends with one.
  report(typed, files.exists(path.substr(0, path.size() - 1)) ? "not a directory"
                                                                : "no such directory",
         kTrouble);
  return false;
}

bool Batch::settings() {
  auto& shared = console::shared;
  std::string subject = "the program directory";
  try {
    shared.programDirectory = shell::FindProgramDirectory();
    subject = shared.programDirectory + shell::kConfigurationName;
    if (platform::files().exists(subject)) {
      shell::ReadConfiguration();
    } else {
      shared.defaultPrinter = 1;
      shared.dataPath = shell::DefaultDataPath();
    }
  } catch (const Stop& stop) {
    report(subject, stop.message, kTrouble);
    return false;
  }
  return true;
}

bool Batch::dataPath(const CommandLine& c, std::string& path) {
  // With --data the configuration is not read at all, so a faulty TORVIK.cfg cannot stop the
  // command here.
  if (!c.dataDirectory.empty()) return directory(c.dataDirectory, path);
  if (!settings()) return false;
  // Copied out because each LoadedSlFile overwrites console::shared.dataPath with its file's
  // directory.
  path = console::shared.dataPath;
  if (platform::files().isDirectory(path)) return true;
  report(path,
         "the data path of " + console::shared.programDirectory + shell::kConfigurationName +
             " is no directory (--data DIR gives another)",
         kTrouble);
  return false;
}

bool Batch::slFiles(const std::string& name, const std::string& dataPath,
                    std::vector<SlFile>& found) {
  const auto slash = name.rfind('/');
  const std::string typedDirectory = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  std::string dir = dataPath;
  // A typed directory is resolved from the current directory, not from dataPath.
  if (!typedDirectory.empty() && !directory(typedDirectory, dir)) return false;
  if (base.find('.') == std::string::npos) base += ".KTL";
  const auto dot = base.rfind('.');
  // "tools" has become "tools.KTL" by now. "tools." keeps its empty extension and ".KTL" has no
  // name before the dot, so both are refused.
  if (upperCase(base.substr(dot + 1)) != "KTL" || dot == 0) {
    report(name, "not an SL file name (NAME.KTL)", kTrouble);
    return false;
  }

  auto& files = platform::files();
  std::vector<platform::DirectoryEntry> entries;
  const int n = files.readDirectory(dir + base, kRegularFiles, entries, platform::kNoEntryLimit);
  if (n <= 0) {
    report(dir + base, files.exists(dir + base) ? "not an SL file name (8.3 names only)"
                                                : "no such SL file",
           kTrouble);
    return false;
  }
  std::vector<SlFile> matches;
  for (int i = 0; i < n; ++i) {
    const std::string& onDisk = entries[static_cast<std::size_t>(i)].name;
    matches.push_back({dir, onDisk, typedDirectory + onDisk});
  }
  std::sort(matches.begin(), matches.end(), byName);
  const bool wildcard = base.find_first_of("*?") != std::string::npos;
  if (!wildcard && matches.size() > 1) {
    // tools.ktl and TOOLS.KTL side by side: the name as typed, else the first.
    auto exact = std::find_if(matches.begin(), matches.end(),
                              [&](const SlFile& f) { return f.name == base; });
    // A copy, since assign destroys the elements a reference would point into.
    const SlFile chosen = exact != matches.end() ? *exact : matches.front();
    matches.assign(1, chosen);
  }
  found.insert(found.end(), matches.begin(), matches.end());
  return true;
}

bool Batch::allSlFiles(const std::string& dir, std::vector<SlFile>& found) {
  std::vector<platform::DirectoryEntry> entries;
  const int n = platform::files().readDirectory(dir + "*.KTL", kRegularFiles, entries,
                                                platform::kNoEntryLimit);
  // Zero files is a success here, unlike in slFiles.
  if (n < 0) {
    report(dir, "the directory cannot be read", kTrouble);
    return false;
  }
  std::vector<SlFile> all;
  for (int i = 0; i < n; ++i) {
    const std::string& onDisk = entries[static_cast<std::size_t>(i)].name;
    all.push_back({dir, onDisk, onDisk});
  }
  std::sort(all.begin(), all.end(), byName);
  found.insert(found.end(), all.begin(), all.end());
  return true;
}

LoadedSlFile::LoadedSlFile(const SlFile& file, bool take) {
  console::shared.dataPath = file.directory;
  console::shared.currentFileName = file.name;
  // A constructor that throws gets no destructor call, so the release must happen here before the
  // error goes on.
  try {
    if (!slfile::loadSlFile(false, take)) throw Stop{"not loaded"};
  } catch (...) {
    slfile::releaseCurrentFile();
    throw;
  }
}

LoadedSlFile::~LoadedSlFile() { slfile::releaseCurrentFile(); }

void SetDataPathForThisRun(const std::string& path) { shell::dataPathForThisRun = path; }

}  // namespace torvik::cli
