// torvik import in a session without a terminal: export -> import -> export gives the same
// bytes, a CSV written by Python's csv module imports, a faulty file is reported by line and
// column with nothing written, and an existing SL is kept unless forced.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/command_line_run.h"

namespace torvik::testing {
namespace {

// Imports CSV files into SL files and checks the result from two sides: the text that a later
// export gives, and the raw 128-byte records. The tests put CSV files in work/, where the command
// runs, or take an export from data/, and name data/ as the target. filesIn() lists what a run
// left there, which shows that a refused import made nothing and a forced one made no second file.
// In the records the items start at index 4, so an item with REC# n is record n + 3.
std::set<std::string> filesIn(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(directory))
    names.insert(e.path().filename().string());
  return names;
}

// The index counts from 0 and includes the four records before the items: index 5 starts at byte
// 640 and is the second item.
std::string record(const std::string& sl, int index) {
  return sl.substr(static_cast<std::size_t>(index) * 128, 128);
}

// The first line of an export, 14 columns ended by CR LF. The CSV files below use other headings,
// such as NSN for ITEM NSN, and import takes those as well.
const char kHeading[] =
    "ITEM#,ITEM NSN,ITEM NOMENCLATURE,UOI,QTY,PART #,REMARK,REC#,SL TITLE,SL NUMBER,SL DATE,"
    "TAM#,ID#,KIT NSN\r\n";

class ImportCommand : public CommandLineTest {};

// The two texts are compared and not the two SL files, which differ: the export drops the NOTE
// line and the unnumbered item, so import cannot bring them back.
TEST_F(ImportCommand, AnExportImportedAndExportedAgainIsTheSameText) {
  const std::string sl =
      kitBytes({"Tool Kit, Mechanic's", "SC 5180-90-CL-N26", "9801", "T0331", "ID7",
               "4910001234567"},
              {{"1", "5120001234567", "Wrench, Open End", "EA", "2", "W-1", "a,b"},
               kitNote("Keep Dry"),
               {"", "5120001234568", "Rag, Wiping", "BX", "1", "", ""},
               {"2A", "5120001234569", "\"O\" Ring \xAB In", "EA", "NR", "S-\x82", ""},
               {"3", "COMMENT", "Checked 1998", "", "", "", ""},
               {"4", "5120001234570", "File", "EA", "1", "", "TRAY 2"}});
  writeBytes(data + "ALPHA.KTL", sl);
  ASSERT_EQ(torvik({"export", "--data", data, "ALPHA"}).status, 0);
  const std::string text = readBytes(data + "ALPHA.TXT");
  // The sixth item must carry REC# 6 although records before it were left out; the numbers have
  // gaps instead of closing up.
  ASSERT_NE(text.find("\r\n4,5120001234570,File,EA,1,,TRAY 2,6,"), std::string::npos) << text;

  const TorvikRun imported = torvik({"import", "--data", data, data + "ALPHA.TXT", "BRAVO.KTL"});
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out + imported.err, "");
  ASSERT_EQ(torvik({"export", "--data", data, "BRAVO"}).status, 0);
  EXPECT_EQ(readBytes(data + "BRAVO.TXT"), text);

  // The records the export left out come back blank, so every item keeps its REC#.
  const std::string bravo = readBytes(data + "BRAVO.KTL");
  // Four records and six items, with the left-out ones counted: 4 + 6 = 10.
  ASSERT_EQ(bravo.size(), 10u * 128);
  EXPECT_EQ(record(bravo, 5), std::string(128, '\0'));
  EXPECT_EQ(record(bravo, 6), std::string(128, '\0'));
  // The first 42 bytes are the item number (4), the NSN (13) and the nomenclature (25). The text
  // here is 13 characters long, so 12 blanks fill its field.
  EXPECT_EQ(record(bravo, 7).substr(0, 42),
            "2A  5120001234569" + std::string("\"O\" Ring \xAB In") + std::string(12, ' '));
}

TEST_F(ImportCommand, ACsvWrittenByPythonsCsvModuleImports) {
  // Quotes, embedded commas, a BOM, LF line ends, a NOTE row, UTF-8 beyond ASCII.
  writeBytes(work + "make.py",
             "import csv, sys\n"
             "rows = [\n"
             "  ['Item', 'NSN', 'Nomenclature', 'UI', 'Qty', 'Part Number', 'Remark',\n"
             "   'SL Title', 'SL Number'],\n"
             "  ['1', '5120-00-224-9311', 'Wrench, Adjustable, 8\"', 'EA', '1', 'GGG-W-631', '',\n"
             "   \"Tool Kit, Gen Mechanic's\", 'SC 5180-90-N26'],\n"
             "  ['', '>>> NOTE >>>', 'Sockets In Tray 2', '', '', '', '', '', ''],\n"
             "  ['2', '5120002221234', 'Socket, 1/2\" Drive', 'EA', 'NR', '', 'Tray 2', '', ''],\n"
             "  ['3', '5110001234567', 'Shim, \\u00bd In', 'PR', '2', '', '', '', ''],\n"
             "]\n"
             "with open(sys.argv[1], 'w', encoding='utf-8-sig', newline='') as f:\n"
             "    csv.writer(f, lineterminator='\\n').writerows(rows)\n");
  // Starts at a value that is no success, so the check below cannot pass by default.
  int status = -1;
  runCommand("cd " + shellQuote(work) + " && python3 make.py kit.csv", &status);
  ASSERT_EQ(status, 0);
  const std::string csv = readBytes(work + "kit.csv");
  // These three checks make sure that Python really wrote the BOM, the doubled quotes and the bare
  // LF, so a later failure points to the import and not to the input.
  ASSERT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
  ASSERT_NE(csv.find("\"Wrench, Adjustable, 8\"\"\""), std::string::npos) << csv;
  ASSERT_EQ(csv.find('\r'), std::string::npos);

  // kit.csv is looked up in the current directory, not under --data, and with no name after it the
  // SL file becomes KIT.KTL.
  const TorvikRun run = torvik({"import", "--data", data, "kit.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(torvik({"export", "--data", data, "KIT"}).status, 0);
  // Every exported row ends with the title and number, though the CSV gives them in its first row
  // only. The last four fields are empty because the CSV has no columns for them.
  const std::string sl = ",Tool Kit; Gen Mechanic's,SC 5180-90-N26,,,,\r\n";
  // Expected changes: the NSN loses its dashes, commas within a field come out as semicolons, and
  // the one-half sign becomes the single byte AB of code page 437. REC# goes from 1 to 3 because
  // the note is record 2.
  EXPECT_EQ(readBytes(data + "KIT.TXT"),
            std::string(kHeading) + "1,5120002249311,Wrench; Adjustable; 8\",EA,1,GGG-W-631,,1" +
                sl + "2,5120002221234,Socket; 1/2\" Drive,EA,NR,,Tray 2,3" + sl +
                "3,5110001234567,Shim; \xAB In,PR,2,,,4" + sl);
  const std::string kit = readBytes(data + "KIT.KTL");
  ASSERT_EQ(kit.size(), 8u * 128);
  const std::string note = "Sockets In Tray 2";
  // The marker fills the 13 bytes of the NSN field, and the note's text takes the 25 of the
  // nomenclature.
  EXPECT_EQ(record(kit, 5).substr(4, 38),
            ">>> NOTE >>> " + note + std::string(25 - note.size(), ' '));
}

TEST_F(ImportCommand, AFaultyFileIsReportedByLineAndColumnAndNothingIsWritten) {
  struct Case {
    const char* name;
    std::string text;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"value_too_wide", "ITEM,NSN,NOMENCLATURE,UI,QTY\n1,5120001234567,Hammer,EA,1\n"
                         "2,5120001234568,Saw,EA,1000\n",
       "torvik: kit.csv:3: column 5 (QTY): \"1000\" is wider than its field (3 characters)\n"},
      {"missing_column", "Item,Nomenclature,UI\n1,Hammer,EA\n",
       "torvik: kit.csv:1: no NSN column\n"},
      {"bad_line", "ITEM,NSN,NOMENCLATURE\n1,5120001234567,Hammer\n2,\"5120001234568,Saw\n",
       "torvik: kit.csv:3: column 2: a quote that is never closed\n"},
  };
  for (const Case& c : cases) {
    writeBytes(work + "kit.csv", c.text);
    const TorvikRun run = torvik({"import", "--data", data, "kit.csv"});
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.err, c.err + "torvik: kit.csv: nothing was imported\n") << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_TRUE(filesIn(data).empty()) << c.name;
  }
}

TEST_F(ImportCommand, AnExistingSlIsKeptUnlessForcedWhateverTheCaseOfItsName) {
  writeBytes(work + "kit.csv", "ITEM,NSN,NOMENCLATURE\n1,5120001234567,Hammer\n");
  const std::string old = kitBytes({"Old Kit", "", "", "", "", ""}, {});
  writeBytes(data + "kit.ktl", old);

  // The name asked for is KIT.KTL, but the message must name the file as it is spelled on disk.
  const TorvikRun kept = torvik({"import", "--data", data, "kit.csv", "KIT.KTL"});
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(kept.err, "torvik: " + data + "kit.ktl: exists and is kept (--force replaces it)\n");
  EXPECT_EQ(readBytes(data + "kit.ktl"), old);

  const TorvikRun forced = torvik({"import", "--force", "--data", data, "kit.csv"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  // A KIT.KTL beside kit.ktl would be a second file here, so the set also proves that the old
  // spelling was written to.
  EXPECT_EQ(filesIn(data), (std::set<std::string>{"kit.ktl"}));
  // Four records and the one Hammer item, 5 * 128 = 640 bytes, so the new contents are in place.
  EXPECT_EQ(readBytes(data + "kit.ktl").size(), 5u * 128);

  // A file that is no SL is not replaced, forced or not.
  writeBytes(data + "JUNK.KTL", "junk");
  const TorvikRun junk = torvik({"import", "--force", "--data", data, "kit.csv", "junk"});
  EXPECT_EQ(junk.status, 2);
  EXPECT_EQ(junk.err, "torvik: " + data + "JUNK.KTL: JUNK.KTL Is Not An SL File.\n");
  EXPECT_EQ(readBytes(data + "JUNK.KTL"), "junk");
}

TEST_F(ImportCommand, NamesAndFilesThatCannotBeUsedAreTrouble) {
  // A heading with no rows is enough: the last import below accepts it, so the failures before it
  // come from the names.
  writeBytes(work + "my-kit.csv", "ITEM,NSN,NOMENCLATURE\n");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"my-kit.csv"}, "torvik: my-kit: makes no SL file name: give NAME.KTL after the file\n"},
      {{"my-kit.csv", "MY KIT.KTL"},
       "torvik: MY KIT.KTL: not an SL file name (up to 8 letters and digits, .KTL)\n"},
      {{"my-kit.csv", "KIT.TXT"},
       "torvik: KIT.TXT: not an SL file name (up to 8 letters and digits, .KTL)\n"},
      {{"nope.csv"}, "torvik: nope.csv: File not found (No such file or directory)\n"},
  };
  for (const Case& c : cases) {
    // Built anew for each case, since the case's own arguments are appended to it.
    std::vector<std::string> args = {"import", "--data", data};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const TorvikRun run = torvik(args);
    EXPECT_EQ(run.status, 2) << c.args.back();
    EXPECT_EQ(run.err, c.err);
  }
  EXPECT_TRUE(filesIn(data).empty());
  // A name with a directory goes there.
  const TorvikRun there = torvik({"import", "my-kit.csv", data + "MYKIT"});
  EXPECT_EQ(there.status, 0) << there.err;
  EXPECT_EQ(filesIn(data), (std::set<std::string>{"MYKIT.KTL"}));
}

}  // namespace
}  // namespace torvik::testing
