// The program's spine: start-up, the command loop and shut-down.
#include "console/line_input.h"
#include "console/text.h"
#include "platform/keys.h"
#include "quillory_version.h"
#include "viewer/viewer.h"

namespace quillory {
namespace {

constexpr std::string_view kMenuTitle = "- Quillory (" QUILLORY_VERSION ") -";
constexpr std::string_view kCreditLine = "Texts from Debian's fortune cookie files";
static_assert(kCreditLine.size() <= 40);

// The colour scheme and the highlight for found text, by display kind.
void ChooseScheme(ViewerState& v, bool colour) {
  v.SchemeBright = 15;
  v.SchemeBarBack = colour ? 4 : 0;
  v.SchemeNormal = 7;
  v.SchemeBack = colour ? 1 : 0;
  v.SchemeAccent = colour ? 12 : 15;
}

void Call(Program& program, Command command) {
  if (command != nullptr) command(program);
}

// Moves to `entry` and shows it.
void GoToEntry(Program& program, std::uint16_t entry) {
  program.viewer.CurrentEntry = entry;
  LoadEntry(program.corpus, entry);
  ShowEntryPage(program);
}

}  // namespace

void StartUp(Program& program) {
  ViewerState& v = program.viewer;
  CorpusState& corpus = program.corpus;
  Console& console = program.console;
  Platform& platform = program.platform;

  v.NoFrame = false;
  if (platform.ArgumentCount() == 1) {
    v.NoFrame = UpperCase(platform.Argument(1).substr(0, 5)) == "-B";
  }
  program.menu.MenuSelection = 1;
  program.search.SearchGlobal = true;
  AttachCorpus(corpus, *corpus.data);
  ChooseScheme(v, console.IsColourAdapter());
  program.menu.MenuTitle = kMenuTitle;
  program.menu.CreditLine = kCreditLine;
  for (int s = 1; s <= kSectionCount; ++s) corpus.SectionTitles[s] = kSectionTitleTexts[s - 1];
  v.SavedAttr = console.CurrentAttr;
  program.search.SearchCursor = 1;
  program.message.GotoText = "1";
  program.search.SearchText.clear();
  program.output.OutputFileName.clear();
  console.CurrentAttr = MakeAttr(7, 0);
  v.HighlightAttr = console.IsColourAdapter() ? MakeAttr(0, 3) : MakeAttr(0, 7);
  console.ClearArea(1, 1, 80, 25, 7, 0, ' ');
  console.CursorOff();
  v.CurrentEntry = 1;
  ShowStatusLines(program);
  LoadEntry(corpus, v.CurrentEntry);
  ShowEntryPage(program);
  SectionMenu(program);
}

void CommandLoop(Program& program) {
  Console& console = program.console;
  ViewerState& v = program.viewer;
  const std::uint16_t total = program.corpus.TotalEntries;

  for (;;) {
    // Scan codes are upper-cased too, so 103..113 act as the keys 32 below them.
    v.CommandKey = UpperCaseChar(console.ReadKeyCode());
    if (console.ExtendedKey) {
      switch (v.CommandKey) {
        case keys::kHome:
          GoToEntry(program, 1);
          break;
        case keys::kUp:
        case keys::kPgUp:
          if (v.CurrentEntry > 1) GoToEntry(program, v.CurrentEntry - 1);
          break;
        case keys::kEnd:
          GoToEntry(program, total);
          break;
        case keys::kDown:
        case keys::kPgDn:
          if (v.CurrentEntry < total) GoToEntry(program, v.CurrentEntry + 1);
          break;
        default:
          break;
      }
      continue;
    }
    switch (v.CommandKey) {
      case 'I':
        Call(program, program.commands.ShowInfoBox);
        break;
      case 'F':
        Call(program, program.commands.FindCommand);
        break;
      case 'R':
        if (!program.search.SearchText.empty()) {
          program.search.RepeatMode = true;
          Call(program, program.commands.FindCommand);
          program.search.RepeatMode = false;
        }
        break;
      case 'T':
        Call(program, program.commands.SendToFile);
        break;
      case 'G':
        Call(program, program.commands.GotoCommand);
        break;
      case 'P':
        Call(program, program.commands.PrintEntry);
        break;
      case 'M':
        SectionMenu(program);
        break;
      case 'Q':
        return;
      default:
        break;
    }
  }
}

void ShutDown(Program& program) {
  Console& console = program.console;
  console.CursorOn();
  console.CurrentAttr = program.viewer.SavedAttr;
  console.ClearScreen();
}

int RunProgram(Program& program) {
  Console& console = program.console;
  console.DetectAdapter();
  console.ProbeMouse();
  console.InitWindows();
  InitLineInput(console);
  StartUp(program);
  CommandLoop(program);
  ShutDown(program);
  return 0;
}

}  // namespace quillory
