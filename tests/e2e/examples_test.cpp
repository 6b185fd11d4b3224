// The example kits of examples/: each imports, is what the build made of it, opens in the
// list view, prints an inventory to a file, and exports the numbered rows of its source
// (the NOTE lines are the rows whose NSN is the NOTE marker).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "console/shared_state.h"
#include "editor/editor.h"
#include "platform/headless/headless_console.h"
#include "slfile/item_table.h"
#include "tests/e2e/command_line_run.h"

namespace torvik::testing {
namespace {

// The export of a kit's CSV as Python's csv module reads it: the rows that are neither
// NOTE lines nor unnumbered, REC# their position among the rows, commas as ";".
const char kExpectedExport[] = R"(import csv, sys
rows = list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline='')))
head = [h.strip().upper() for h in rows[0]]
def col(r, name):
    return r[head.index(name)].strip(' ') if name in head else ''
def nsn(v):
    return v.replace('-', '') if len(v) == 16 else v
kit = [next((col(r, n) for r in rows[1:] if col(r, n)), '')
       for n in ['SL TITLE', 'SL NUMBER', 'SL DATE', 'TAM#', 'ID#', 'KIT NSN']]
kit[5] = nsn(kit[5])
out = ['ITEM#,ITEM NSN,ITEM NOMENCLATURE,UOI,QTY,PART #,REMARK,REC#,SL TITLE,SL NUMBER,'
       'SL DATE,TAM#,ID#,KIT NSN']
for rec, r in enumerate(rows[1:], 1):
    if col(r, 'NSN') == '>>> NOTE >>>' or not col(r, 'ITEM'):
        continue
    fields = [col(r, 'ITEM'), nsn(col(r, 'NSN')), col(r, 'NOMENCLATURE'), col(r, 'UI'),
              col(r, 'QTY'), col(r, 'PART NUMBER'), col(r, 'REMARK'), str(rec)] + kit
    out.append(','.join(f.replace(',', ';') for f in fields))
sys.stdout.write(''.join(line + '\r\n' for line in out))
)";

struct Kit {
  std::string csv;   // examples/NAME.csv
  std::string name;  // NAME.KTL
};

std::vector<Kit> exampleKits() {
  std::vector<Kit> kits;
  for (const auto& e : std::filesystem::directory_iterator(std::string(TORVIK_SOURCE_DIR) +
                                                           "/examples")) {
    if (e.path().extension() != ".csv") continue;
    std::string name = e.path().stem().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    kits.push_back({e.path().string(), name + ".KTL"});
  }
  return kits;
}

int csvRows(const std::string& csv) {
  int status = -1;
  const std::string n = runCommand(
      "python3 -c \"import csv,sys; print(len(list(csv.reader(open(sys.argv[1])))) - 1)\" " +
          shellQuote(csv),
      &status);
  return status == 0 ? std::stoi(n) : -1;
}

class ExampleKits : public CommandLineTest {};

TEST_F(ExampleKits, ThereAreThreeAndOneSpansSeveralInventoryPages) {
  const std::vector<Kit> kits = exampleKits();
  EXPECT_EQ(kits.size(), 3u);
  int largest = 0;
  for (const Kit& kit : kits) largest = std::max(largest, csvRows(kit.csv));
  EXPECT_GT(largest, 3 * 26);
}

TEST_F(ExampleKits, EachImportsOpensPrintsAndExportsItsNumberedRows) {
  writeBytes(work + "expected.py", kExpectedExport);
  std::filesystem::create_directories(dir.file("out"));
  for (const Kit& kit : exampleKits()) {
    SCOPED_TRACE(kit.csv);
    const TorvikRun imported = torvik({"import", "--data", data, kit.csv});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out + imported.err, "");
    const std::string ktl = readBytes(data + kit.name);
    const int rows = csvRows(kit.csv);
    ASSERT_EQ(ktl.size(), static_cast<std::size_t>(4 + rows) * 128);

    // The build's own copy (build/examples-src) is the same file.
    const std::string built =
        std::filesystem::path(TORVIK_BINARY).parent_path().string() + "/examples-src/" + kit.name;
    EXPECT_EQ(readBytes(built), ktl) << built;

    // The list view shows the kit's title and its first rows.
    console::shared.dataPath = data;
    console::shared.currentFileName = kit.name;
    std::int16_t result = 0;
    EXPECT_THROW(editor::openListView(result), platform::ScriptExhausted);
    slfile::releaseCurrentFile();
    const std::string screen = con.toString();
    const std::string title = slfile::getField(slfile::ItemTable[1], slfile::Header::title.field);
    EXPECT_NE(screen.find(title.substr(0, title.find_last_not_of(' ') + 1)), std::string::npos)
        << screen;
    for (int k = 0; k < 3; ++k) {
      std::string name = ktl.substr(static_cast<std::size_t>(4 + k) * 128 + 17, 25);
      name.erase(name.find_last_not_of(' ') + 1);
      EXPECT_NE(screen.find(name), std::string::npos) << name << "\n" << screen;
    }

    const TorvikRun printed =
        torvik({"print", "inventory", "--data", data, "--dir", dir.file("out"), kit.name});
    ASSERT_EQ(printed.status, 0) << printed.err;
    const std::string inventory =
        readBytes(dir.file("out/") + kit.name.substr(0, kit.name.size() - 3) + "INV");
    const int pages = (rows + 25) / 26;
    EXPECT_NE(inventory.find("Page" + std::string(" ") + std::to_string(pages) + " of " +
                             std::to_string(pages)),
              std::string::npos);

    const TorvikRun exported = torvik({"export", "--data", data, kit.name});
    ASSERT_EQ(exported.status, 0) << exported.err;
    int status = -1;
    const std::string expected =
        runCommand("python3 " + shellQuote(work + "expected.py") + " " + shellQuote(kit.csv),
                   &status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(sameBytes(readBytes(data + kit.name.substr(0, kit.name.size() - 3) + "TXT"),
                          expected));
  }
}

}  // namespace
}  // namespace torvik::testing
