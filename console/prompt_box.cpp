#include "console/prompt_box.h"

namespace torvik::console {

PromptLayoutRecord PromptLayout;
PromptLayoutRecord DefaultPromptLayout;

void PromptBox(const std::string&, const std::string&, const std::string&, int&) {}
void ShowNotice(const std::string&, const std::string&) {}
void ShowMessage(const std::string&, const std::string&) {}
int AskQuestion(const std::string&, const std::string&, const std::string&) { return 27; }
void ReportDosError(int) {}
std::string DosErrorText(int) { return "Unrecognized error number"; }
std::string DeviceErrorText(int) { return "Unrecognized error number"; }

}  // namespace torvik::console
