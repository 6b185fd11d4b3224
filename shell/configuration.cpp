/*
 * Loads the default printer and data path at start-up, fills in first-run values, and lets the
 * user edit the path later. PrepareStartupFiles fixes the program directory first, then reads the
 * configuration file or writes a new one, then loads the printer table; the results go into
 * console::shared. DecodeConfiguration changes only the settings it can read, so defaults must be
 * in place before it runs. A path meant for this run replaces the stored one in shared.dataPath,
 * and the stored one moves to configuredDataPath.
 */
#include "shell/configuration.h"

#include <vector>

#include "console/console.h"
#include "console/field_editor.h"
#include "console/prompt_box.h"
#include "console/run_time_error.h"
#include "console/shared_state.h"
#include "platform/services.h"
#include "printing/printer_table.h"
#include "shell/run_time_errors.h"
#include "slfile/file_list.h"

namespace torvik::shell {

const char kBadPathText[] = "Bad Path Name.  Rewrite it.";
std::string startupStep;
std::string dataPathForThisRun;

namespace {

// CR, LF and CR LF each end one line, so "1\r\n/a" gives "1" and "/a". The pending flag keeps a
// last line that has no terminator, while a final terminator adds no empty line.
std::vector<std::string> splitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool pending = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      pending = false;
      // Without this skip the LF of a CR LF pair would count as an empty second line, and the path
      // would be missed.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line += c;
      pending = true;
    }
  }
  if (pending) lines.push_back(line);
  return lines;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Line 1: an optional sign and digits, up to a comma or the end of the line.
bool readNumber(const std::string& line, std::int16_t& value) {
  std::size_t i = 0;
  while (i < line.size() && isBlank(line[i])) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
  std::size_t digitsStart = i;
  long n = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
    n = n * 10 + (line[i++] - '0');
    // Checking after each digit keeps a long run of digits from overflowing n. 32768 passes here
    // because "-32768" is valid; the range check after the sign is applied refuses it when
    // positive.
    if (n > 32768) return false;
  }
  if (i == digitsStart) return false;
  while (i < line.size() && isBlank(line[i])) ++i;
  // "2,x" reads as 2, but "2x" is refused, and value is left untouched on every refusal.
  if (i < line.size() && line[i] != ',') return false;
  if (negative) n = -n;
  if (n < -32768 || n > 32767) return false;
  value = static_cast<std::int16_t>(n);
  return true;
}

// Line 2: a quoted text, or the characters up to a comma.
std::string readText(const std::string& line) {
  std::size_t i = 0;
  while (i < line.size() && isBlank(line[i])) ++i;
  if (i < line.size() && line[i] == '"') {
    // Up to the last quote: the writer puts the closing quote at the end of the line,
    // so a path that holds a quote of its own survives.
    std::size_t close = line.rfind('"');
    // The opening quote is the only one on the line, so the text runs to the end.
    if (close == i) return line.substr(i + 1);
    return line.substr(i + 1, close - i - 1);
  }
  std::size_t comma = line.find(',', i);
  std::string text = line.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
  while (!text.empty() && isBlank(text.back())) text.pop_back();
  return text;
}

std::string withSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

std::string configurationPath() { return console::ConfigurationPath(); }

}  // namespace

void DecodeConfiguration(const std::string& bytes, Configuration& c) {
  std::vector<std::string> lines = splitLines(bytes);
  if (!lines.empty()) {
    std::int16_t n;
    if (readNumber(lines[0], n)) c.defaultPrinter = n;
  }
  if (lines.size() >= 2) {
    std::string path = readText(lines[1]);
    // An empty path counts as unreadable; passing it to withSlash would turn it into "/", the root
    // directory.
    if (!path.empty()) c.dataPath = withSlash(path);
  }
}

std::string FindProgramPath() { return platform::files().programPath(); }

std::string FindProgramDirectory() {
  auto& files = platform::files();
  std::string path = FindProgramPath();
  std::size_t slash = path.rfind('/');
  std::string directory = slash == std::string::npos ? files.currentDirectory()
                                                     : path.substr(0, slash + 1);
  if (files.isWritableDirectory(directory)) return directory;

  std::string base = files.environment("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is treated like an unset one, and $HOME/.config is used. Without
  // HOME the unwritable program directory is returned after all.
  if (base.empty() || base[0] != '/') {
    std::string home = files.environment("HOME");
    if (home.empty()) return directory;
    base = withSlash(home) + ".config";
  }
  std::string own = withSlash(base) + "torvik/";
  console::WithRetry([&] { return files.isDirectory(own) ? 0 : files.makeDirectories(own); });
  return own;
}

std::string DefaultDataPath() { return withSlash(platform::files().currentDirectory()); }

// Works on the text alone and never asks the file system. "../x" typed in "/home/a" becomes
// "/home/a/../x", where ".." drops "a", giving "/home/x/". A ".." at the root has nothing to drop
// and is ignored, as are the empty names between doubled slashes.
std::string AbsoluteDirectory(const std::string& typed, const std::string& currentDirectory) {
  std::string full = !typed.empty() && typed[0] == '/' ? typed : withSlash(currentDirectory) + typed;
  std::vector<std::string> names;
  std::size_t i = 0;
  // The bound includes full.size() so that a last name without a slash is taken; i then becomes
  // size + 1 and the loop ends.
  while (i <= full.size()) {
    std::size_t next = full.find('/', i);
    if (next == std::string::npos) next = full.size();
    std::string name = full.substr(i, next - i);
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    i = next + 1;
  }
  std::string out = "/";
  for (const auto& p : names) out += p + "/";
  return out;
}

void ReadConfiguration() {
  std::string bytes;
  console::WithRetry([&] { return platform::files().readFile(configurationPath(), bytes); });
  // The first-run defaults go in before decoding, so a missing or damaged line leaves printer 1 or
  // the current directory.
  Configuration c{1, DefaultDataPath()};
  DecodeConfiguration(bytes, c);
  console::shared.defaultPrinter = c.defaultPrinter;
  console::shared.dataPath = c.dataPath;
}

void PrepareStartupFiles() {
  console::PromptLayout = console::PromptLayoutRecord{7, 13, 2, 4, 0};
  console::DefaultPromptLayout = console::PromptLayout;
  platform::files().closeAll();
  console::shared.configuredDataPath.clear();
  // startupStep is set before the work it names, so it still names that step if the work does not
  // complete.
  startupStep = "the program directory";
  console::shared.programDirectory = FindProgramDirectory();
  startupStep = configurationPath();
  if (platform::files().exists(configurationPath())) {
    ReadConfiguration();
  } else {
    console::shared.defaultPrinter = 1;
    console::shared.dataPath = DefaultDataPath();
    WriteConfiguration();
  }
  // Done after the file is read or written, so a first run stores the default path and not the
  // path of this run.
  if (!dataPathForThisRun.empty()) {
    console::shared.configuredDataPath = console::shared.dataPath;
    console::shared.dataPath = dataPathForThisRun;
  }
  startupStep = console::shared.programDirectory + printing::kPrinterTableName;
  printing::loadPrinterTable();
  startupStep.clear();
  StartupFilesReady();
}

void EditDefaultDataPath() {
  using console::PromptLayout;
  auto& shared = console::shared;
  int result = console::NoWait;
  console::PromptBox("What Is Your Default Data Path?", "Path> " + std::string(40, ' '), "", result);
  PromptLayout.topRow = 16;
  PromptLayout.bottomRow = 20;
  result = console::NoWait;
  console::PromptBox("<\x11\xC4\xD9> = Done   <Esc> = Main Menu", "", "", result);
  // The second box moved the shared layout to rows 16 to 20; later prompts would appear there if
  // it were not reset.
  PromptLayout = console::DefaultPromptLayout;

  const std::string savedPath = shared.dataPath;
  std::string entry = shared.dataPath;
  // The path is edited, not retyped, whatever an earlier field left in the shared mark.
  console::FirstKeyReplaces = 0;
  for (;;) {
    console::SetCursor(11, 23);
    int exitCode = 0;
    console::EditAnswerField(entry, 40, console::FieldKind::FreeText, ":1:", exitCode);
    // Exit code 1 leaves without checking or accepting the entry, and a path set for this run
    // stays in force.
    if (exitCode == 1) {
      shared.dataPath = savedPath;
      break;
    }
    entry = withSlash(entry);
    // Linux keeps the case of directories, and a path typed relative means the
    // directory the program was started in.
    std::string candidate = AbsoluteDirectory(entry, platform::files().currentDirectory());
    // Listing the directory is the test of the path: a negative result shows the message and
    // returns to the field, which still holds the rejected text for correction.
    int n = console::ReadDirectory(candidate + "*.*", 32, slfile::directoryBuffer);
    if (n < 0) {
      int wait = 0;
      console::PromptBox(kBadPathText, "Press Any Key", "", wait);
      continue;
    }
    shared.dataPath = candidate;
    // An accepted path becomes both the current and the stored one, so neither the path set aside
    // at start-up nor the path of this run may outlive it.
    shared.configuredDataPath.clear();
    dataPathForThisRun.clear();
    break;
  }
  WriteConfiguration();
  console::ClearScreen();
}

}  // namespace torvik::shell
