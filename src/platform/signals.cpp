#include "platform/signals.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

namespace quillory {

namespace {

// A signal handler can reach nothing but static storage, so the stop note and what the
// handlers write back to the terminal live here.
struct SignalState {
  volatile std::sig_atomic_t stop_signal = 0;
  volatile std::sig_atomic_t stop_noted_only = 0;
  char reset[512] = {};
  volatile std::sig_atomic_t reset_length = 0;
  termios modes{};
  volatile std::sig_atomic_t have_modes = 0;
  int terminal_in = -1;   // whose modes are saved and restored
  int terminal_out = -1;  // where the reset string goes
};
SignalState signal_state;

// What InstallSignalHandlers replaced, to be put back by RemoveSignalHandlers.
struct Replaced {
  int signal_number;
  struct sigaction previous;
};
std::vector<Replaced> replaced;

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
// The program's own faults: caught whatever their disposition, as a crash is never wanted.
constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
// Every other signal whose default action ends the process (the real-time ones are added
// at run time, their range being known only then).
constexpr int kDeadlySignals[] = {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                  SIGPOLL, SIGSYS,  SIGTRAP, SIGXCPU, SIGSTKFLT, SIGPWR};
// Their failures are reported by the calls that meet them.
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};

// Only async-signal-safe calls.
void RestoreTerminal() {
  const int saved_errno = errno;
  if (signal_state.reset_length > 0) {
    const int out = signal_state.terminal_out;
    // Output stopped by Ctrl-S, or a terminal that reads nothing more, would hold the write
    // and the program for ever: output is started again, and the write never waits.
    StartTerminalOutput(out);
    const int flags = fcntl(out, F_GETFL);
    if (flags >= 0) fcntl(out, F_SETFL, flags | O_NONBLOCK);
    ssize_t written =
        write(out, signal_state.reset, static_cast<std::size_t>(signal_state.reset_length));
    (void)written;
    // The descriptor's flags are shared with the shell, which expects them as they were.
    if (flags >= 0) fcntl(out, F_SETFL, flags);
  }
  if (signal_state.have_modes) tcsetattr(signal_state.terminal_in, TCSANOW, &signal_state.modes);
  errno = saved_errno;
}

void OnStopSignal(int signal_number) {
  if (signal_state.stop_noted_only) {
    signal_state.stop_signal = signal_number;
    return;
  }
  RestoreTerminal();
  _exit(128 + signal_number);
}

// Installed with SA_RESETHAND, so raising the signal again ends the process by it.
void OnDeadlySignal(int signal_number) {
  RestoreTerminal();
  raise(signal_number);
}

void Take(int signal_number, void (*handler)(int), int flags, bool unless_ignored) {
  struct sigaction previous {};
  if (sigaction(signal_number, nullptr, &previous) != 0) return;
  if (unless_ignored && previous.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  if (sigaction(signal_number, &action, nullptr) == 0) {
    replaced.push_back(Replaced{signal_number, previous});
  }
}

}  // namespace

void InstallSignalHandlers(int terminal_in, int terminal_out) {
  signal_state.terminal_in = terminal_in;
  signal_state.terminal_out = terminal_out;
  signal_state.have_modes = tcgetattr(terminal_in, &signal_state.modes) == 0;
  // No SA_RESTART: a wait for the terminal's bytes must come back with EINTR to see a noted
  // stop.
  for (int signal_number : kStopSignals) Take(signal_number, OnStopSignal, 0, true);
  for (int signal_number : kCrashSignals) {
    Take(signal_number, OnDeadlySignal, SA_RESETHAND | SA_NODEFER, false);
  }
  for (int signal_number : kDeadlySignals) {
    Take(signal_number, OnDeadlySignal, SA_RESETHAND | SA_NODEFER, true);
  }
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    Take(signal_number, OnDeadlySignal, SA_RESETHAND | SA_NODEFER, true);
  }
  for (int signal_number : kIgnoredSignals) Take(signal_number, SIG_IGN, 0, false);
}

void StartTerminalOutput(int terminal) {
  // Ctrl-S stops output through IXON, which only a Ctrl-Q typed or IXON turned off starts
  // again (TCOON starts only what TCOOFF stopped).
  termios modes{};
  if (tcgetattr(terminal, &modes) == 0 && (modes.c_iflag & IXON) != 0) {
    termios without = modes;
    without.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tcsetattr(terminal, TCSANOW, &without);
    tcsetattr(terminal, TCSANOW, &modes);
  }
  tcflow(terminal, TCOON);
}

void SetTerminalReset(std::string_view reset) {
  // A handler may run between these stores: it sees either no string or a whole one.
  signal_state.reset_length = 0;
  const std::size_t length = std::min(reset.size(), sizeof signal_state.reset - 1);
  std::memcpy(signal_state.reset, reset.data(), length);
  signal_state.reset_length = static_cast<std::sig_atomic_t>(length);
}

void RemoveSignalHandlers() {
  for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
    sigaction(it->signal_number, &it->previous, nullptr);
  }
  replaced.clear();
  signal_state.reset_length = 0;
  signal_state.have_modes = 0;
}

void DefaultSignalHandlersInChild() {
  RemoveSignalHandlers();
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) != 0) continue;
    if (current.sa_handler == SIG_DFL || current.sa_handler == SIG_IGN) continue;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal_number, &fallback, nullptr);
  }
}

StopNotedOnly::StopNotedOnly() {
  signal_state.stop_noted_only = 1;
}

StopNotedOnly::~StopNotedOnly() {
  signal_state.stop_noted_only = 0;
}

int StopSignal() {
  return signal_state.stop_signal;
}

void NoteStop(int signal_number) {
  signal_state.stop_signal = signal_number;
}

}  // namespace quillory
