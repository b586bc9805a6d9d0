// The command-key table, and the commands' state at start-up.
#include "commands/commands.h"

namespace quillory {

namespace {

// A new key is its command's own file in this folder, its declaration in commands.h, one
// row here and its line in the key-help table (help/key_help.h), which says what each key
// does. The command loop keeps the paging keys, M and Q for itself.
// One row a line, not packed by clang-format.
// clang-format off
constexpr CommandRow kCommandKeys[] = {
    {'I', ShowInfoBox},
    {'F', [](CommandContext& program) { FindCommand(program, false); }},
    {'R', RepeatCommand},
    {'T', SendToFile},
    {'G', GotoCommand},
    {'P', PrintEntry},
};
// clang-format on

}  // namespace

std::span<const CommandRow> CommandKeys() {
  return kCommandKeys;
}

void RunCommandKey(CommandContext& program, std::uint8_t key) {
  for (const CommandRow& row : kCommandKeys) {
    if (row.key == key) return row.command(program);
  }
}

void ResetCommands(CommandContext& program) {
  program.search.SearchGlobal = true;
  program.search.SearchCursor = 1;
  program.message.GotoText = "1";
  program.search.SearchText.clear();
  program.output.OutputFileName.clear();
}

}  // namespace quillory
