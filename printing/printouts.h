// The printouts of a loaded SL (or of prepared records in the item table): the inventory
// form in its three modes with its page header, and the full listing.
#pragma once

#include <string>

namespace torvik::printing {

enum class PrintMode { Normal, Blank, Test };
enum class HeaderStyle { Inventory, Listing };

// The three header lines of every page.
void printPageHeader(HeaderStyle style, PrintMode mode, const std::string& serial,
                     const std::string& fileName);

// The inventory form of the item table for the current file; true when aborted. File
// output goes to outputDir + NAME.INV.
bool printInventory(PrintMode mode, const std::string& serial);

// The listing of the current file; true when aborted. File output goes to NAME.LST.
bool printListing();

// "TOOLS.KTL" -> "TOOLS.INV": the name up to and including its "." and the extension.
std::string OutputFileName(const std::string& fileName, const std::string& extension);

}  // namespace torvik::printing
