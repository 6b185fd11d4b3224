#include "shell/program.h"

#include <cstdio>

#include "console/console.h"
#include "console/prompt_box.h"
#include "console/run_time_error.h"
#include "console/shared_state.h"
#include "platform/services.h"
#include "shell/configuration.h"
#include "shell/menu_bar.h"
#include "shell/rescue_notice.h"
#include "shell/run_time_errors.h"
#include "shell/title_screen.h"
#include "slfile/file_list.h"

namespace torvik::shell {

console::ExitKeyList EscOnlyExitKeys = ":1:";
std::string StartupFailureText;

namespace {

// The rescue notice comes once a run, not again after Main Menu.
bool rescueNoticeShown = false;

}  // namespace

int StartProgram() {
  FillMenuTables(MenuTables);
  FillSelectionTitles();
  StartupFailureText.clear();
  rescueNoticeShown = false;
  for (;;) {
    try {
      // An action abandoned by Main Menu may have left the item editor's key mapping on.
      console::InEditorGrid = false;
      if (!console::InitConsole(console::masterRecord)) return 1;
      console::SetRunTimeErrorHandler(HandleRunTimeError);
      console::shared.printerPort = 1;
      console::PromptLayout = console::PromptLayoutRecord{7, 13, 2, 4, 0};
      console::DefaultPromptLayout = console::PromptLayout;
      int notice = console::NoWait;
      console::PromptBox("Please Wait...", "", "", notice);
      platform::console().present();
      RunMainLoop();
      break;
    } catch (const console::RestartProgram&) {
      // The handler has closed every file; start again at the console set-up.
    } catch (const StartupFailed& failure) {
      console::ReleaseConsole();
      StartupFailureText = RunTimeErrorText(failure.code) + ": " + failure.step;
      return 1;
    } catch (const console::TerminationRequested& ended) {
      std::string message;
      const int status = EndOnSignal(ended.signal, message);
      if (!message.empty()) std::fprintf(stderr, "torvik: %s\n", message.c_str());
      return status;
    }
  }
  platform::files().closeAll();
  return 0;
}

void RunMainLoop() {
  auto& record = console::shared.menuRecord;
  record = console::masterRecord;
  record.listMode = 1;
  record.scanCode = 0;
  int currentMenu = 0, currentItem = 0;

  PrepareStartupFiles();
  if (!rescueNoticeShown) {
    rescueNoticeShown = true;
    ShowTitleScreen();
    ShowRescueNotice();
  }
  EscOnlyExitKeys = ":1:";
  hotKeys[1] = "\x1B";
  hotKeys[2] = "\r";

  for (;;) {
    const bool retreat = record.scanCode == 1 || record.scanCode == 57;
    if (!retreat) {
      ShowTitleScreen();
      if (currentMenu == 0) {
        record.menu = 1;
        record.selectedIndex = 1;
      }
    }
    if (currentMenu >= 1 && currentMenu <= 4 && currentItem == 0) {
      record.menu = 5;
      record.selectedIndex = 1;
    }
    // The whole-screen save fails only when saved areas were never given back; the
    // console set-up of a restart hands the reserve back.
    if (!PullDownMenu(record, MenuTables, hotKeys)) throw console::RestartProgram{};
    if (record.scanCode != 1 && record.scanCode != 57) console::ClearScreen();
    operationResult = 0;
    currentItem = record.selectedIndex;
    currentMenu = record.menu;
    const MenuOutcome outcome = DispatchMenuChoice(currentMenu, currentItem);
    if (outcome == MenuOutcome::Quit) return;
    if (outcome == MenuOutcome::BackToStart) currentMenu = currentItem = 0;
  }
}

MenuOutcome ExitProgram() {
  using console::PromptLayout;
  int result = console::NoWait;
  console::PromptBox("Thank You For Using This Program.", kFarewellLine, "", result);
  PromptLayout.topRow = 20;
  PromptLayout.bottomRow = 22;
  PromptLayout.line1Offset = 1;
  result = 0;
  console::PromptBox("Press Any Key.", "", "", result);
  PromptLayout = console::DefaultPromptLayout;
  console::ReleaseConsole();
  console::SetScreenColour(7, 0);
  console::ClearScreen();
  return MenuOutcome::Quit;
}

// The program's own screen is put away while the interpreter runs, so the interpreter
// shows the line too.
const char kShellGreeting[] = "Type <EXIT> to return to TORVIK.";

MenuOutcome ShellToSystem() {
  console::WithRetry([] {
    console::SetScreenColour(7, 0);
    console::ClearScreen();
    console::PrintAt(1, 1, kShellGreeting, 0);
    auto& terminal = platform::console();
    terminal.present();
    terminal.stop();
    auto* interpreter = platform::services().commandInterpreter;
    const int code = interpreter != nullptr ? interpreter->runInteractive(kShellGreeting) : 68;
    terminal.start();
    return code;
  });
  console::SetScreenColour(15, 1);
  return MenuOutcome::Continue;
}

}  // namespace torvik::shell
