// The commands the command loop calls for its letter keys.
#include "commands/commands.h"

namespace quillory {

void InstallCommands(Program& program) {
  CommandSet& c = program.commands;
  c.ShowInfoBox = ShowInfoBox;
  c.FindCommand = FindCommand;
  c.SendToFile = SendToFile;
  c.GotoCommand = GotoCommand;
  c.PrintEntry = PrintEntry;
}

}  // namespace quillory
