// Reading PDFs back with poppler-utils: pdfinfo's fields, pdftotext's layout text.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/printout_fixture.h"
#include "tests/support/tmux_session.h"

namespace torvik::testing {

inline std::string commandOutput(const std::string& command) {
  return runCommand(command + " 2>/dev/null");
}

inline std::string pdfInfo(const std::string& pdf, const std::string& field) {
  std::istringstream in(commandOutput("pdfinfo '" + pdf + "'"));
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(field + ":")) {
      std::size_t value = line.find_first_not_of(' ', field.size() + 1);
      return value == std::string::npos ? "" : line.substr(value);
    }
  }
  return "<no " + field + ">";
}

// pdftotext lays text out by position but not blank for blank: runs of blanks count as
// one, and blank lines are left out.
inline std::string squeezed(const std::string& line) {
  std::string out;
  for (char c : line) {
    if (c == ' ' || c == '\r') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

inline std::vector<std::vector<std::string>> pagesOfText(const std::string& text) {
  std::vector<std::vector<std::string>> pages(1);
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && line.front() == '\f') {
      pages.emplace_back();
      line.erase(0, 1);
    }
    if (!squeezed(line).empty()) pages.back().push_back(squeezed(line));
  }
  if (pages.back().empty()) pages.pop_back();
  return pages;
}

inline std::vector<std::vector<std::string>> squeezedPages(const InventoryForm& form) {
  std::vector<std::vector<std::string>> pages;
  for (const auto& page : form.pages) {
    pages.emplace_back();
    for (const auto& line : page) {
      if (!squeezed(line).empty()) pages.back().push_back(squeezed(line));
    }
  }
  return pages;
}

// The text of a PDF file, page by page, squeezed as above.
inline std::vector<std::vector<std::string>> pdfText(const std::string& pdf) {
  return pagesOfText(commandOutput("pdftotext -layout '" + pdf + "' -"));
}

}  // namespace torvik::testing
