// The terminal platform's signal handling: stop signals that only note the stop for the
// key-reading loop, and crash handlers that give the terminal back before the process dies.
#pragma once

namespace quillory {

// Saves the terminal's modes and catches SIGINT, SIGTERM and SIGHUP (those not ignored) so
// that they only note the stop; call before curses starts, so that curses leaves them alone.
void InstallStopHandlers();

// The stop signal that has come, or 0 when none has.
int StopSignal();

// Notes a stop as if `signal_number` had come.
void NoteStop(int signal_number);

// Captures the terminal's reset string from terminfo (curses must be running) and catches
// the crash signals, which write it and restore the saved modes before the process dies.
void InstallCrashHandlers();

// Gives the crash signals their default action back and forgets the reset string.
void RemoveCrashHandlers();

}  // namespace quillory
