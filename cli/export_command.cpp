// torvik export: File > Convert without its questions; --force answers the overwrite
// question with Yes, its absence with No.
#include "cli/commands.h"
#include "export/convert.h"
#include "platform/services.h"

namespace torvik::cli {

void RunExport(const CommandLine& c, Batch& batch) {
  std::string dataPath;
  if (!batch.dataPath(c, dataPath)) return;
  std::vector<SlFile> files;
  for (const std::string& name : c.operands) batch.slFiles(name, dataPath, files);

  for (const SlFile& file : files) {
    const std::string outputPath = file.directory + exporting::convertOutputName(file.name);
    std::string subject = file.path();
    try {
      LoadedSlFile loaded(file);
      if (!c.force && platform::files().exists(outputPath)) {
        batch.report(outputPath, "exists and is kept (--force replaces it)", kDeclined);
        continue;
      }
      subject = outputPath;
      exporting::writeConvertedFile(outputPath);
    } catch (const Stop& stop) {
      batch.report(subject, stop.message, kTrouble);
    }
  }
}

}  // namespace torvik::cli
