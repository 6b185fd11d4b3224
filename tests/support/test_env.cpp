/*
 * Gives each test its own temporary directory and a freshly reset program state, with helpers for
 * files and expected screens. HeadlessTest::SetUp() points the shared platform services at the
 * fixture's console and file service, then sets the console globals to known values, so nothing
 * set by an earlier test carries over. TearDown() closes files and clears those pointers before
 * the fixture's members go.
 */
#include "tests/support/test_env.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/console.h"
#include "console/field_editor.h"
#include "console/prompt_box.h"
#include "console/run_time_error.h"
#include "console/shared_state.h"
#include "platform/services.h"

namespace torvik::testing {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "torvik-test-XXXXXX").string();
  char* made = ::mkdtemp(tmpl.data());
  if (made == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = std::string(made) + "/";
}

// Owner permissions are added back first, since a directory left without write permission would
// keep its entries from being deleted. The error_code overloads keep a failure from throwing out
// of the destructor.
TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  writeBytes(file(name), bytes);
}

std::string TempDir::read(const std::string& name) const { return readBytes(file(name)); }

bool TempDir::exists(const std::string& name) const {
  return std::filesystem::exists(file(name));
}

std::string screenOf(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    int width = 0;
    // UTF-8 continuation bytes (10xxxxxx) are not counted, so "▀" with its three bytes takes one
    // column. A line may have at most 80 columns.
    for (unsigned char c : lines[i]) width += (c & 0xC0) != 0x80;
    out += lines[i] + std::string(static_cast<std::size_t>(80 - width), ' ');
    if (i + 1 < lines.size()) out += '\n';
  }
  return out;
}

std::string repeated(const std::string& text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

bool isLockFileName(const std::string& name) {
  return name.size() > 6 && name[0] == '.' && name.substr(name.size() - 5) == ".lock";
}

std::vector<std::string> namesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(directory))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A file that cannot be opened reads as an empty string.
std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void HeadlessTest::SetUp() {
  auto& s = platform::services();
  s.console = &con;
  s.files = &files;
  console::SetRunTimeErrorHandler(nullptr);
  console::InitConsole(console::masterRecord);
  console::SetScreenColour(15, 1);
  console::ClearScreen();
  console::PromptLayout = console::PromptLayoutRecord{};
  // Copied after PromptLayout is reset, so both hold the default record.
  console::DefaultPromptLayout = console::PromptLayout;
  console::FirstKeyReplaces = 0;
  console::InEditorGrid = false;
  console::pendingChanges = false;
  console::shared = console::SharedState{};
  console::shared.dataPath = dir.path();
  console::shared.programDirectory = dir.path();
}

void HeadlessTest::TearDown() {
  files.closeAll();
  auto& s = platform::services();
  s.console = nullptr;
  s.files = nullptr;
}

}  // namespace torvik::testing
