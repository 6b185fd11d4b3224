/*
 * Turns a stored file into delimited text, one file per call. convertFile passes the name to
 * convertOne, which loads the file into the shared item table, settles whether an old output may
 * be replaced, then has writeConvertedFile build the text from that table. A "Yes To All" answer
 * outlives the call in overwriteAll until endConvertBatch clears it.
 */
#include <string>

#include "console/prompt_box.h"
#include "console/run_time_error.h"
#include "console/shared_state.h"
#include "export/convert.h"
#include "platform/services.h"
#include "slfile/item_table.h"

namespace torvik::exporting {

bool overwriteAll = false;

namespace {

const char kYesAllNo[] = "<Y> = Yes   <A> = Yes To All   <N> = No";
const char kYesNo[] = "<Y> = Yes   <N> = No";

// Gives the file up however its conversion ends, an error's restart included.
struct CurrentFile {
  CurrentFile() = default;
  // A copy would release the file a second time.
  CurrentFile(const CurrentFile&) = delete;
  CurrentFile& operator=(const CurrentFile&) = delete;
  ~CurrentFile() { slfile::releaseCurrentFile(); }
};

// False when the existing output is to stay as it is.
bool mayWrite(const std::string& outputPath, int taggedFiles) {
  if (overwriteAll || !platform::files().exists(outputPath)) return true;
  const int answer = console::AskQuestion("File " + outputPath + " Exists. Overwrite?",
                                          taggedFiles > 1 ? kYesAllNo : kYesNo, "YyAaNn");
  if (answer == 'A' || answer == 'a') overwriteAll = true;
  // Other answers, such as Esc, count as No.
  return answer == 'Y' || answer == 'y' || answer == 'A' || answer == 'a';
}

void convertOne(const std::string& fileName, int taggedFiles) {
  console::shared.currentFileName = fileName;
  // Declared before the load, so a failed load, a refused overwrite and an exception all release
  // the file.
  CurrentFile current;
  if (!slfile::loadSlFile(true)) return;

  const std::string outputName = convertOutputName(fileName);
  const std::string outputPath = console::shared.dataPath + outputName;
  if (!mayWrite(outputPath, taggedFiles)) return;

  console::ShowNotice("Converting File> " + outputName, "Please Wait.");
  writeConvertedFile(outputPath);
}

}  // namespace

std::string convertOutputName(const std::string& fileName) {
  const auto dot = fileName.find('.');
  // The first "." decides: "A.B.KTL" gives "A.TXT", and "TOOLS" gives "TOOLS.TXT".
  return dot == std::string::npos ? fileName + ".TXT" : fileName.substr(0, dot + 1) + "TXT";
}

void writeConvertedFile(const std::string& outputPath) {
  // recordCount includes the header records; table entries past it stay out of the text.
  const auto records = std::span<const slfile::Record>(slfile::ItemTable)
                           .first(static_cast<std::size_t>(console::shared.recordCount));
  // Built once, outside the retry, so each attempt writes the same text.
  const std::string text = delimitedText(records);
  console::WithRetry([&] { return platform::files().replaceFile(outputPath, text); });
}

void convertFile(const std::string& fileName, int taggedFiles) {
  try {
    convertOne(fileName, taggedFiles);
  } catch (...) {
    // Main Menu at an error ends the batch here, past the dispatcher's end of the batch.
    endConvertBatch();
    throw;
  }
}

void endConvertBatch() { overwriteAll = false; }

}  // namespace torvik::exporting
