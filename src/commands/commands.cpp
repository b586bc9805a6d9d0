// Running a command key, and the commands' state at start-up.
#include "commands/commands.h"

namespace quillory {

void RunCommandKey(CommandContext& program, std::uint8_t key) {
  for (const CommandRow& row : kCommandTable) {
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
