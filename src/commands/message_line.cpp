/*
 * Runs the short dialogues held on the screen row kMessageRow: notices, one-key questions, text
 * prompts and the jump to an entry by number. Each dialogue blanks the row before drawing on it.
 * Notices and the entry number prompt call ShowStatusLines when done, while AskOneKey and
 * PromptInput leave that to their caller.
 */
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commands/commands.h"
#include "console/line_input.h"
#include "corpus/corpus.h"
#include "platform/keys.h"
#include "text/text.h"
#include "viewer/viewer.h"

namespace quillory {

namespace {

constexpr int kQuestionColumn = 25;
constexpr int kPromptColumn = 12;
constexpr int kPromptFieldLength = 40;
constexpr int kGotoColumn = 20;
// Five characters are enough for 65535, the largest value GotoPrompt's result type can carry.
constexpr int kGotoFieldLength = 5;

}  // namespace

void ClearMessageLine(CommandContext& program) {
  Console& console = program.console;
  // Exactly 80 blanks from column 1 fill the row; PutText would carry a longer run into the next
  // one.
  console.PutText(1, kMessageRow, console.CurrentAttr, FillString(' ', 80));
}

void ShowMessageWaitEsc(CommandContext& program, std::string_view message) {
  Console& console = program.console;
  std::string shown(message.substr(0, 80));
  ClearMessageLine(program);
  // The suffix takes 13 columns, so it shows whole after a message of up to 67 characters.
  shown.append(".  Press Esc.");
  console.WriteCentred(1, 80, kMessageRow, 15, 0, shown);
  // An extended key whose scan code is 27 is not Esc.
  while (!console.ReadKeyCode().IsChar(keys::kEsc)) {
  }
  ShowStatusLines(program);
}

std::uint8_t AskOneKey(CommandContext& program, std::string_view question,
                       std::string_view answers) {
  Console& console = program.console;
  ClearMessageLine(program);
  // This stays set after the return, so later ClearMessageLine calls blank with it too.
  console.CurrentAttr = MakeAttr(7, 0);
  console.MoveCursor(kQuestionColumn, kMessageRow);
  console.Write(question);
  // Puts the cursor back on the question's last character, the default answer: 32 characters from
  // column 25 end at column 56, and the cursor moves from 57 to 56.
  console.MoveCursor(console.CursorColumn() - 1, console.CursorRow());
  console.CursorOn();
  std::uint8_t key = 0;
  for (;;) {
    const KeyCode read = console.ReadKeyCode();
    if (read.extended) continue;  // never an answer, whatever its scan code
    key = UpperCaseChar(read.code);
    // Enter and Esc end the question even when absent from answers; the caller gives them their
    // meaning.
    if (key == keys::kEnter || key == keys::kEsc) break;
    if (answers.find(static_cast<char>(key)) != std::string_view::npos) break;
  }
  console.CursorOff();
  return key;
}

FieldResult PromptInput(CommandContext& program, std::string_view prompt,
                        std::string_view initial) {
  Console& console = program.console;
  ClearMessageLine(program);
  const FieldResult result = InputField(console, kPromptColumn, kMessageRow, kPromptFieldLength,
                                        prompt, LineString(initial).view());
  console.CursorOff();
  ClearMessageLine(program);
  return result;
}

std::optional<std::uint16_t> GotoPrompt(CommandContext& program) {
  Console& console = program.console;
  MessageLineState& message = program.message;
  const std::int32_t total = program.corpus.TotalEntries;

  ClearMessageLine(program);
  const std::string prompt = "Entry number to go to (1.." + NumberToText(total, 1) + "): ";
  const FieldResult field =
      InputField(console, kGotoColumn, kMessageRow, kGotoFieldLength, prompt, message.GotoText);
  // Kept even after Esc or a bad number, so the next prompt starts with it.
  message.GotoText = field.text.view();
  console.CursorOff();

  // Even a field left with Esc is checked: the text it kept may be a rejected one.
  std::int32_t number = 0;
  const bool valid =
      ConvertNumber(message.GotoText.view(), number) && number >= 1 && number <= total;
  if (!valid) {
    ShowMessageWaitEsc(program,
                       "Invalid number - must be in the range 1.." + NumberToText(total, 1));
  }
  ShowStatusLines(program);
  // Esc on a valid number returns nothing, without an error message.
  if (!valid || field.Cancelled()) return std::nullopt;
  return static_cast<std::uint16_t>(number);
}

void GotoCommand(CommandContext& program) {
  const std::optional<std::uint16_t> n = GotoPrompt(program);
  if (!n) return;
  program.viewer.CurrentEntry = *n;
  LoadEntry(program.corpus, program.viewer.CurrentEntry);
  ShowEntryPage(program);
}

}  // namespace quillory
