// Prompt and message boxes: messages that wait for any key, questions that wait for one
// of a set of answer keys, and notices that stay on the screen.
#pragma once

#include <cstdint>
#include <string>

namespace torvik::console {

struct PromptLayoutRecord {
  std::int16_t topRow = 7;
  std::int16_t bottomRow = 13;
  std::int16_t line1Offset = 2;
  std::int16_t line2Offset = 4;
  std::int16_t shadowPosition = 0;
};

extern PromptLayoutRecord PromptLayout;
extern PromptLayoutRecord DefaultPromptLayout;

// The result value that selects a notice (no waiting, nothing saved or restored).
constexpr int NoWait = 400;

// result in: NoWait for a notice, anything else for a message (empty key set) or a
// question (key set, Esc always accepted). After a question result holds the
// character code of the answer key.
void PromptBox(const std::string& line1, const std::string& line2, const std::string& keySet,
               int& result);

// Nobody is at the keyboard (the batch commands): a box that would wait for a key hands its
// two lines to the handler instead, which does not return (it throws). Null: boxes wait.
using UnattendedBoxHandler = void (*)(const std::string& line1, const std::string& line2);
void SetUnattendedBoxHandler(UnattendedBoxHandler handler);

// Convenience forms.
void ShowNotice(const std::string& line1, const std::string& line2 = "");
void ShowMessage(const std::string& line1, const std::string& line2);   // waits for any key
int AskQuestion(const std::string& line1, const std::string& line2,
                const std::string& keySet);                           // returns the answer

// Shows the operating system's description of the last recorded failure, with
// "Press Any Key.", when code is -1; any other code does nothing.
void ReportDosError(int code);
// The description texts.
std::string DosErrorText(int dosCode);
std::string DeviceErrorText(int deviceCode);

}  // namespace torvik::console
