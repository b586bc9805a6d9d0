/*
 * Takes one Program through start-up, the command loop and shut-down in a fixed order, all state
 * passing between steps inside it.
 */
#include "app/program.h"

#include "console/console_startup.h"
#include "viewer/viewer.h"

namespace quillory {

// Does not call StartConsole; RunProgram does that first.
void StartUp(Program& program) {
  StartViewer(program);
  ResetCommands(program);
  LoadReaderMarks(program);
  ShowFirstPage(program);
}

int RunProgram(Program& program) {
  StartConsole(program.console);
  StartUp(program);
  ShowMarksStartMessage(program);
  // The lambda borrows program by reference, which outlives this call.
  CommandLoop(program, [&program](KeyCode key) { return RunReaderKey(program, key); });
  SaveLastEntry(program);
  ShutDown(program);
  return 0;
}

}  // namespace quillory
