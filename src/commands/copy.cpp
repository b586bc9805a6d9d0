// The C command: the entry's text to the terminal's clipboard (OSC 52).
#include "commands/commands.h"

namespace quillory {

void CopyEntry(CommandContext& program) {
  LoadEntry(program.corpus, program.viewer.CurrentEntry);
  program.platform.CopyToClipboard(EntryText(program.corpus));
  ShowBriefMessage(program, "Copied to the clipboard, where the terminal allows it");
}

}  // namespace quillory
