// Printing: the printer dialogs, the print jobs over chosen SL files, the test print and
// the blank form. Everything printed goes through the output layer (print_output.h).
#pragma once

#include <string>
#include <vector>

namespace torvik::printing {

enum class PrintKind { Inventory, Listing };

// Printing > Inventory / Listing over the chosen files ("TOOLS.KTL", in file-list order):
// destination, serial numbers, the start key, then each file in turn.
void runPrintJob(PrintKind kind, const std::vector<std::string>& files);

// The same job past its set-up (destination, output directory, serial numbers) and the
// start key: each of job.files in turn, loaded from the data path.
struct PrintJob;
void runPreparedPrintJob(const PrintJob& job);

// Printing > Test Printing and Printing > Blank: always to the printer.
void printTestPage();
void printBlankForm();
// The same past the start key.
void printTestPageNow();
void printBlankFormNow();

// Set Up > Printer Codes and Set Up > Default Printer.
void printerCodesDialog();
void defaultPrinterDialog();

}  // namespace torvik::printing
