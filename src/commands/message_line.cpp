#include <cstdint>
#include <string>
#include <string_view>

#include "commands/commands.h"
#include "console/line_input.h"
#include "console/text.h"
#include "corpus/corpus.h"
#include "platform/keys.h"
#include "viewer/viewer.h"

namespace quillory {

namespace {

constexpr int kQuestionColumn = 25;
constexpr int kPromptColumn = 12;
constexpr int kPromptFieldLength = 40;
constexpr int kGotoColumn = 20;
constexpr int kGotoFieldLength = 5;

}  // namespace

void ClearMessageLine(CommandContext& program) {
  Console& console = program.console;
  console.PutText(1, kMessageRow, console.CurrentAttr, FillString(' ', 80));
}

void ShowMessageWaitEsc(CommandContext& program, std::string_view message) {
  Console& console = program.console;
  std::string shown(message.substr(0, 80));
  ClearMessageLine(program);
  shown.append(".  Press Esc.");
  console.WriteCentred(1, 80, kMessageRow, 15, 0, shown);
  // An extended key whose scan code is 27 is not Esc.
  for (;;) {
    const std::uint8_t key = console.ReadKeyCode();
    if (key == keys::kEsc && !console.ExtendedKey) break;
  }
  ShowStatusLines(program);
}

std::uint8_t AskOneKey(CommandContext& program, std::string_view question,
                       std::string_view answers) {
  Console& console = program.console;
  ClearMessageLine(program);
  console.CurrentAttr = MakeAttr(7, 0);
  console.MoveCursor(kQuestionColumn, kMessageRow);
  console.Write(question);
  console.MoveCursor(console.CursorColumn() - 1, console.CursorRow());
  console.CursorOn();
  std::uint8_t key = 0;
  for (;;) {
    key = UpperCaseChar(console.ReadKeyCode());
    // Home's scan code is the code of "G" and Shift+F6's that of "Y": extended keys are
    // never answers.
    if (console.ExtendedKey) continue;
    if (key == keys::kEnter || key == keys::kEsc) break;
    if (answers.find(static_cast<char>(key)) != std::string_view::npos) break;
  }
  console.CursorOff();
  return key;
}

std::string PromptInput(CommandContext& program, std::string_view prompt,
                        std::string_view initial) {
  Console& console = program.console;
  ClearMessageLine(program);
  LineString working(initial);
  InputField(console, kPromptColumn, kMessageRow, kPromptFieldLength, prompt, working,
             program.message.PromptExitKey);
  console.CursorOff();
  ClearMessageLine(program);
  return working.str();
}

std::uint16_t GotoPrompt(CommandContext& program) {
  Console& console = program.console;
  MessageLineState& message = program.message;
  const std::int32_t total = program.corpus.TotalEntries;

  ClearMessageLine(program);
  message.PromptExitKey = 0;
  const std::string prompt = "Entry number to go to (1.." + NumberToText(total, 1) + "): ";
  InputField(console, kGotoColumn, kMessageRow, kGotoFieldLength, prompt, message.GotoText,
             message.PromptExitKey);
  console.CursorOff();

  // Even a field left with Esc is checked: the text it kept may be a rejected one.
  std::int32_t number = 0;
  const bool valid =
      ConvertNumber(message.GotoText.view(), number) && number >= 1 && number <= total;
  if (!valid) {
    ShowMessageWaitEsc(program,
                       "Invalid number - must be in the range 1.." + NumberToText(total, 1));
    message.PromptExitKey = keys::kEsc;
  }
  ShowStatusLines(program);
  return valid ? static_cast<std::uint16_t>(number) : 0;
}

void GotoCommand(CommandContext& program) {
  const std::uint16_t n = GotoPrompt(program);
  if (program.message.PromptExitKey == keys::kEsc) return;
  program.viewer.CurrentEntry = n;
  LoadEntry(program.corpus, program.viewer.CurrentEntry);
  ShowEntryPage(program);
}

}  // namespace quillory
