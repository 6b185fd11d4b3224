// The Save As name rules: whatever is typed, the file lands in the directory typed (or
// the data path), under a name in capitals with the KTL extension; a valid name is kept
// as it is when given again; a name the rule accepts is one the file list can show.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "editor/save_name.h"
#include "fuzz/fuzz_check.h"

namespace editor = torvik::editor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // typed NUL data path
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = bytes.find('\0');
  const std::string typed = bytes.substr(0, nul);
  std::string dataPath = nul == std::string::npos ? "/data/" : bytes.substr(nul + 1);
  if (dataPath.empty() || dataPath.back() != '/') dataPath += '/';
  const std::string input = "typed \"" + torvik::fuzz::escaped(typed) + "\", data path \"" +
                            torvik::fuzz::escaped(dataPath) + "\"";

  const std::string target = editor::SaveAsTarget(typed, dataPath);
  const std::size_t typedSlash = typed.rfind('/');
  const std::string directory =
      typedSlash == std::string::npos ? dataPath : typed.substr(0, typedSlash + 1);
  TORVIK_FUZZ_CHECK(target.compare(0, directory.size(), directory) == 0, input + " -> " + target);
  const std::string name = target.substr(directory.size());
  TORVIK_FUZZ_CHECK(name.find('/') == std::string::npos, input + " -> " + target);
  TORVIK_FUZZ_CHECK(name.size() >= 3 && name.compare(name.size() - 3, 3, "KTL") == 0, input + " -> " + target);
  for (char c : name) TORVIK_FUZZ_CHECK(!(c >= 'a' && c <= 'z'), input + " -> " + target);

  if (editor::IsDosFileName(name)) {
    const std::size_t dot = name.find('.');
    TORVIK_FUZZ_CHECK(dot >= 1 && dot <= 8 && name.substr(dot) == ".KTL", input + " -> " + target);
    TORVIK_FUZZ_CHECK(editor::SaveAsTarget(target, dataPath) == target, input + " -> " + target);
    TORVIK_FUZZ_CHECK(editor::SaveAsTarget(name, directory) == target, input + " -> " + target);
  }
  for (unsigned char c : typed) {
    if (c <= ' ' || c >= 0x7F || c == '/' || c == '.' || c == '*' || c == '?' || c == '\\') {
      const std::string one(1, static_cast<char>(c));
      TORVIK_FUZZ_CHECK(!editor::IsDosFileName("A" + one + "B") || c == '.', input);
    }
  }
  return 0;
}
