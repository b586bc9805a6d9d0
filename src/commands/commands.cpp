// Running a reader key, and the commands' state at start-up.
#include "commands/commands.h"

#include "commands/key_table.h"
#include "text/text.h"

namespace quillory {

bool RunReaderKey(CommandContext& program, KeyCode key) {
  // Scan codes are upper-cased too, so 103..113 act as the keys 32 below them.
  const KeyCode upper{UpperCaseChar(key.code), key.extended};
  program.viewer.CommandKey = upper.code;
  for (const KeyRow& row : ReaderKeys()) {
    for (const KeyCode code : row.codes) {
      if (code == KeyCode{}) break;
      if (code != upper) continue;
      if (row.quits) return false;
      row.run(program);
      return true;
    }
  }
  return true;
}

void ResetCommands(CommandContext& program) {
  program.search.SearchGlobal = true;
  program.search.SearchCursor = 1;
  program.message.GotoText = "1";
  program.search.SearchText.clear();
  program.output.OutputFileName.clear();
}

}  // namespace quillory
