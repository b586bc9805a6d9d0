// The R command: the last search again, from the line after its last match.
#include "commands/commands.h"

namespace quillory {

void RepeatCommand(CommandContext& program) {
  if (program.search.SearchText.empty()) return;
  FindCommand(program, true);
}

}  // namespace quillory
