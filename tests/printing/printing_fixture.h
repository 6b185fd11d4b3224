// The printing tests' set-up: the headless console and printer, real files in a temporary
// directory (data and program directory) and TORVIK.prn with its two built-in printers.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "console/run_time_error.h"
#include "console/shared_state.h"
#include "platform/headless/headless_printer.h"
#include "platform/services.h"
#include "printing/print_output.h"
#include "printing/printer_table.h"
#include "slfile/item_table.h"
#include "tests/printing/golden_printout.h"
#include "tests/printing/printing_kits.h"
#include "tests/support/test_env.h"

namespace torvik::testing {

class PrintingTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    platform::services().printer = &printer;
    console::shared.defaultPrinter = 1;
    printing::printerTable.clear();
    printing::loadPrinterTable();
    printing::printJob = printing::PrintJob{};
    printing::printerFault = 0;
    slfile::ItemTable.clear();
    std::filesystem::create_directories(outDir());
  }
  void TearDown() override {
    printing::dropOutputFile();
    platform::services().printer = nullptr;
    console::SetRunTimeErrorHandler(nullptr);
    HeadlessTest::TearDown();
  }

  std::string outDir() const { return dir.path() + "out/"; }
  void writeSl(const std::string& name, const std::vector<SlItem>& items) const {
    dir.write(name, slBytes(items));
  }
  // Makes the file current and loads it, as the print job does.
  void load(const std::string& name) {
    console::shared.currentFileName = name;
    ASSERT_TRUE(slfile::loadSlFile(false));
  }
  void toFile() {
    printing::printJob.toPrinter = false;
    printing::printJob.outputDir = outDir();
  }
  void toPrinter() { printing::printJob.toPrinter = true; }

  platform::HeadlessPrinter printer;
};

// The codes printer 1 (the built-in dot matrix printer) sends before an inventory form.
inline const std::string kDotMatrixInventoryCodes = "\x1B@\x1BR1\x1B" "2\x1BM";
inline const std::string kLaserInventoryCodes = "\x1B" "E\x1B(10U\x1B&16D\x1B(sp12H";

}  // namespace torvik::testing
