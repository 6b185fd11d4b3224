// torvik search: the hits of Search > Match, one line each, grep's way.
#include <string_view>

#include "cli/commands.h"
#include "cli/cp437_text.h"
#include "console/shared_state.h"
#include "search/search.h"
#include "slfile/item_table.h"

namespace torvik::cli {

namespace {

// A field without the blanks and NULs around it, as UTF-8.
std::string shown(const slfile::Record& record, slfile::Field field) {
  std::string_view text(reinterpret_cast<const char*>(record.data()) + field.offset,
                        static_cast<std::size_t>(field.width));
  auto pad = [](char b) { return b == ' ' || b == '\0'; };
  while (!text.empty() && pad(text.front())) text.remove_prefix(1);
  while (!text.empty() && pad(text.back())) text.remove_suffix(1);
  return Cp437ToUtf8(text);
}

}  // namespace

void RunSearch(const CommandLine& c, Batch& batch) {
  std::string text;
  std::size_t badAt = 0;
  if (!Utf8ToCp437(c.text, text, badAt)) {
    batch.report(c.text, "the text is not UTF-8 or holds a character code page 437 lacks",
                 kTrouble);
    return;
  }
  std::string dataPath;
  if (!batch.dataPath(c, dataPath)) return;
  std::vector<SlFile> files;
  if (c.operands.empty()) batch.allSlFiles(dataPath, files);
  for (const std::string& name : c.operands) batch.slFiles(name, dataPath, files);

  bool found = false;
  for (const SlFile& file : files) {
    try {
      // Read, not taken: as Search > Match goes through files, another program may have
      // them open.
      LoadedSlFile loaded(file, false);
      const auto& table = slfile::ItemTable;
      const int last = console::shared.recordCount;  // the new-item slot
      for (const int hit : search::findAllHits(text, table, 0, last)) {
        const slfile::Record& item = table[static_cast<std::size_t>(hit)];
        const std::string line = file.shown + ":" + shown(item, slfile::ItemField::itemNumber) +
                                 ":" + shown(item, slfile::ItemField::nsn) + ":" +
                                 shown(item, slfile::ItemField::nomenclature) + "\n";
        std::fwrite(line.data(), 1, line.size(), batch.out);
        found = true;
      }
    } catch (const Stop& stop) {
      batch.report(file.path(), stop.message, kTrouble);
    }
  }
  batch.raise(found ? kDone : kDeclined);
}

}  // namespace torvik::cli
