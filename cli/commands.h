// The batch commands, each run inside a Batch (cli/batch.h).
#pragma once

#include "cli/batch.h"
#include "cli/command_line.h"

namespace torvik::cli {

void RunExport(const CommandLine& commandLine, Batch& batch);
void RunImport(const CommandLine& commandLine, Batch& batch);
void RunPrint(const CommandLine& commandLine, const BatchPlatform& ports, Batch& batch);
void RunSearch(const CommandLine& commandLine, Batch& batch);

}  // namespace torvik::cli
