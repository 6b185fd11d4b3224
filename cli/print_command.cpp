// torvik print: the Printing menu's printouts without its questions.
#include "cli/commands.h"

namespace torvik::cli {

void RunPrint(const CommandLine&, const BatchPlatform&, Batch& batch) {
  batch.report("print", "printing is not in this version yet", kTrouble);
}

}  // namespace torvik::cli
