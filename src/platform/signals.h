// The terminal platform's signal handling. While the reader runs, every signal whose default
// action would end the process gives the terminal back first: the saved modes and a reset
// string are written with async-signal-safe calls only.
//
// SIGINT, SIGTERM and SIGHUP end the program at once with status 128 + the signal, whatever
// it is doing (a blocking open, a print server that does not answer), except while the
// terminal platform waits for bytes from the terminal: there they are only noted, and the
// platform ends curses the ordinary way. Crash signals and the other deadly ones (SIGQUIT,
// SIGUSR1, SIGALRM...) restore the terminal and then die of the same signal, so the shell
// reports 128 + signal. SIGPIPE and SIGXFSZ are ignored, so a write to a closed socket or
// past the file-size limit fails with EPIPE or EFBIG instead of ending the program.
#pragma once

#include <string_view>

namespace quillory {

// Saves the modes of the terminal read from `terminal_in`, for the handlers to restore, and
// takes over the stop, deadly and ignored signals, leaving alone those ignored at start; the
// reset string goes to `terminal_out`. Call before curses starts, so that curses leaves
// SIGINT and SIGTERM to us.
void InstallSignalHandlers(int terminal_in, int terminal_out);

// Sets what the handlers write to the terminal (the `terminal_out` given to
// InstallSignalHandlers) before they end the program; at most 511 bytes are kept, and
// nothing is written until it is set.
void SetTerminalReset(std::string_view reset);

// Starts the output to `terminal` again where Ctrl-S (or tcflow) stopped it, so that a write
// does not wait for a Ctrl-Q; async-signal-safe.
void StartTerminalOutput(int terminal);

// Gives every signal taken over by InstallSignalHandlers its earlier disposition back and
// forgets the reset string and the saved modes.
void RemoveSignalHandlers();

// For a child process that only does a job of its own: RemoveSignalHandlers, then every
// signal still caught (curses' Ctrl-Z and resize handlers, which redraw the screen, or a
// library's) back to its default action; ignored signals stay ignored.
void DefaultSignalHandlersInChild();

// While an object of this type lives, SIGINT, SIGTERM and SIGHUP are only noted (see
// StopSignal) instead of ending the program: for waits whose caller checks the note.
class StopNotedOnly {
 public:
  StopNotedOnly();   // from here on a stop signal is only noted
  ~StopNotedOnly();  // and from here on it ends the program again (not nestable)
  StopNotedOnly(const StopNotedOnly&) = delete;
  StopNotedOnly& operator=(const StopNotedOnly&) = delete;
};

// The stop signal that has been noted, or 0.
int StopSignal();

// Notes a stop as if `signal_number` had come while it was only noted.
void NoteStop(int signal_number);

}  // namespace quillory
