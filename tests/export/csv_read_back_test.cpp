// An export read back by Python's csv module, as another program would read it: every
// line gives the fourteen fields, commas and never-written bytes included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/convert.h"
#include "tests/export/export_fixture.h"
#include "tests/support/test_env.h"
#include "tests/support/tmux_session.h"

namespace torvik::exporting {
namespace {

using namespace fixture;
using std::nullopt;

// Prints the number of rows, the set of field counts and the chosen fields of row 1.
const char kReader[] = R"(
import csv, sys
quoting = csv.QUOTE_NONE if sys.argv[2] == "none" else csv.QUOTE_MINIMAL
with open(sys.argv[1], newline="", encoding="cp437") as f:
    rows = list(csv.reader(f, quoting=quoting))
print(len(rows), sorted({len(r) for r in rows}))
print("|".join(rows[1][i] for i in (0, 2, 6, 7, 8, 9, 13)))
)";

std::string readBack(const testing::TempDir& dir, const std::string& name,
                     const char* quoting) {
  dir.write("reader.py", kReader);
  int status = 0;
  const std::string out = testing::runCommand(
      "python3 " + testing::shellQuote(dir.file("reader.py")) + " " +
          testing::shellQuote(dir.file(name)) + " " + quoting + " 2>&1",
      &status);
  return status == 0 ? out : "python3 failed (" + std::to_string(status) + "): " + out;
}

// Commas in every field, a new SL's NUL-filled header, full-width fields, code page 437.
TEST(CsvReadBack, EveryLineGivesFourteenFields) {
  testing::TempDir dir;
  std::vector<Record> items = {
      item({"1", "5120001234567", "Wrench, Open End, 3/8\"", "EA", "2", "GGG-W-636", "A,B,C"}),
      noteLine("Commas, here, too"),
      item({"2", nullopt, nullopt, nullopt, nullopt, nullopt, nullopt}),
      item({"1234", "5120001234567", "Schl\x81ssel,,,,,,,,,,,,,,,,", "E,", "9,9", "P,1,2,3,4,5,6",
            ",,,,,,"}),
  };
  dir.write("KIT.TXT", delimitedText(sl({"Hand Tools, Mechanic", "SC 5180,90", nullopt, "W,1",
                                         nullopt, "5180,001"},
                                        items)));
  EXPECT_EQ(readBack(dir, "KIT.TXT", "minimal"),
            "4 [14]\n1|Wrench; Open End; 3/8\"|A;B;C|1|Hand Tools; Mechanic|SC 5180;90|5180;001\n");

  dir.write("NEW.TXT", delimitedText(sl({}, {item({"1"})})));
  EXPECT_EQ(readBack(dir, "NEW.TXT", "minimal"), "2 [14]\n1|||1|||\n");
}

// The format has no quoting: a field that begins with a double quote is read as it
// stands by a reader that is told so.
TEST(CsvReadBack, AFieldStartingWithAQuoteReadsBackWithoutQuoting) {
  testing::TempDir dir;
  dir.write("Q.TXT", delimitedText(sl(kHeader, {item({"1", nullopt, "\"Big Hammer", "EA"}),
                                                item({"2", nullopt, "Mallet\"", "EA"})})));
  EXPECT_EQ(readBack(dir, "Q.TXT", "none"),
            "3 [14]\n1|\"Big Hammer||1|Hand Tools; Mechanic|SC 5180-90-CL-N26|5180001234567\n");
}

}  // namespace
}  // namespace torvik::exporting
