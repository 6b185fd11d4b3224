// torvik import: a new SL file from the export's text or a CSV, all or nothing.
#include <cstddef>
#include <optional>

#include "cli/commands.h"
#include "cli/import_table.h"
#include "console/shared_state.h"
#include "platform/services.h"
#include "shell/run_time_errors.h"
#include "slfile/item_table.h"

namespace torvik::cli {

namespace {

constexpr std::size_t kFaultsShown = 20;
constexpr int kRegularFiles = 32;

std::string upperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// "kit" or "Kit.ktl" -> "KIT.KTL": up to eight capitals and digits, as File > New takes a
// name. Empty when the text makes no such name.
std::string slNameOf(const std::string& text) {
  std::string name = upperCase(text);
  const auto dot = name.rfind('.');
  if (dot != std::string::npos) {
    if (name.substr(dot + 1) != "KTL") return "";
    name.erase(dot);
  }
  if (name.empty() || name.size() > 8) return "";
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return "";
  return name + ".KTL";
}

std::string baseName(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void reportFaults(Batch& batch, const std::string& file, const std::vector<ImportFault>& faults) {
  for (std::size_t i = 0; i < faults.size() && i < kFaultsShown; ++i) {
    const ImportFault& f = faults[i];
    std::string where = file + ":" + std::to_string(f.line);
    std::string message = f.message;
    if (f.column > 0)
      message = "column " + std::to_string(f.column) +
                (f.columnName.empty() ? "" : " (" + f.columnName + ")") + ": " + message;
    batch.report(where, message, kDeclined);
  }
  if (faults.size() > kFaultsShown)
    batch.report(file, std::to_string(faults.size() - kFaultsShown) + " more faults", kDeclined);
  batch.report(file, "nothing was imported", kDeclined);
}

}  // namespace

void RunImport(const CommandLine& c, Batch& batch) {
  const std::string& input = c.operands[0];
  std::string target;
  if (c.operands.size() > 1) {
    target = c.operands[1];
  } else {
    // The input's own name: kit.csv -> KIT.KTL.
    std::string base = baseName(input);
    if (const auto dot = base.rfind('.'); dot != std::string::npos && dot > 0) base.erase(dot);
    target = base;
  }
  const std::string typedDirectory =
      target.rfind('/') == std::string::npos ? "" : target.substr(0, target.rfind('/') + 1);
  const std::string name = slNameOf(baseName(target));
  if (name.empty()) {
    batch.report(target, c.operands.size() > 1
                             ? "not an SL file name (up to 8 letters and digits, .KTL)"
                             : "makes no SL file name: give NAME.KTL after the file",
                 kTrouble);
    return;
  }
  std::string directory;
  if (typedDirectory.empty() ? !batch.dataPath(c, directory)
                             : !batch.directory(typedDirectory, directory))
    return;

  auto& files = platform::files();
  std::string bytes;
  try {
    console::WithRetry([&] { return files.readFile(input, bytes); });
  } catch (const Stop& stop) {
    batch.report(input, stop.message, kTrouble);
    return;
  }
  ImportedSl sl = ImportTable(bytes);
  if (!sl.faults.empty()) {
    reportFaults(batch, input, sl.faults);
    return;
  }

  // A name taken in any case is taken, as for File > New; --force replaces the file
  // under the name it has.
  SlFile file{directory, name, name};
  std::vector<platform::DirectoryEntry> entries;
  if (files.readDirectory(directory + name, kRegularFiles, entries, platform::kNoEntryLimit) > 0)
    file.name = entries.front().name;
  const bool exists = files.exists(file.path()) || !entries.empty();
  if (exists && !c.force) {
    batch.report(file.path(), "exists and is kept (--force replaces it)", kDeclined);
    return;
  }

  try {
    // Replacing a file takes it as the editor does (another program may have it open).
    std::optional<LoadedSlFile> replaced;
    if (exists) replaced.emplace(file);
    console::shared.dataPath = file.directory;
    console::shared.currentFileName = file.name;
    slfile::ItemTable = std::move(sl.records);
    console::shared.recordCount = static_cast<std::int16_t>(slfile::ItemTable.size());
    slfile::ItemTable.emplace_back();  // the new-item slot
    slfile::autoNumberFlag = 0;
    slfile::viewTopIndex = slfile::kFirstItemIndex;
    slfile::viewCursorRow = 3;
    if (const int code = slfile::writeSlFile(file.path()); code != 0)
      batch.report(file.path(), shell::RunTimeErrorText(code), kTrouble);
  } catch (const Stop& stop) {
    batch.report(file.path(), stop.message, kTrouble);
  }
}

}  // namespace torvik::cli
