// The command-key table, and the commands' state at start-up.
#include "commands/commands.h"

namespace quillory {

#define QUILLORY_COMMAND_KEY(key, command) void command(CommandContext& program);
#include "commands/command_keys.inc"
#undef QUILLORY_COMMAND_KEY

namespace {

constexpr CommandRow kCommandKeys[] = {
#define QUILLORY_COMMAND_KEY(key, command) {key, command},
#include "commands/command_keys.inc"
#undef QUILLORY_COMMAND_KEY
};

}  // namespace

void InstallCommands(CommandContext& program) {
  program.CommandKeys = kCommandKeys;
}

void RunCommandKey(CommandContext& program, std::uint8_t key) {
  for (const CommandRow& row : program.CommandKeys) {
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
