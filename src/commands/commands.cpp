// The command-key table, and the commands' state at start-up.
#include "commands/commands.h"

namespace quillory {

namespace {

// A new key is its command's own file in this folder, its declaration in commands.h and one
// row here. The command loop keeps the paging keys, M and Q for itself.
constexpr CommandRow kCommandKeys[] = {
    {'I', ShowInfoBox},                                                   // information box
    {'F', [](CommandContext& program) { FindCommand(program, false); }},  // find a text
    {'R', RepeatCommand},                                                 // repeat the last search
    {'T', SendToFile},   // write the entry to a file
    {'G', GotoCommand},  // go to an entry by number
    {'P', PrintEntry},   // print the entry
};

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
