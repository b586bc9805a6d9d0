#include "platform/signals.h"

#include <curses.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>

namespace quillory {

namespace {

// A signal handler can reach nothing but static storage, so the stop flag and what the crash
// handler writes back to the terminal live here, set while curses runs.
struct SignalState {
  volatile std::sig_atomic_t stop_signal = 0;
  char reset[512] = {};
  std::size_t reset_length = 0;
  termios modes{};
  bool have_modes = false;
};
SignalState signal_state;

constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

void OnStopSignal(int signal_number) {
  signal_state.stop_signal = signal_number;
}

// Only async-signal-safe calls: give the terminal back as far as possible, then die of
// the same signal (the handler was reset to the default when it ran).
void OnCrash(int signal_number) {
  if (signal_state.reset_length > 0) {
    ssize_t written = write(STDOUT_FILENO, signal_state.reset, signal_state.reset_length);
    (void)written;
  }
  if (signal_state.have_modes) tcsetattr(STDIN_FILENO, TCSANOW, &signal_state.modes);
  raise(signal_number);
}

void Install(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

bool IsIgnored(int signal_number) {
  struct sigaction current {};
  sigaction(signal_number, nullptr, &current);
  return current.sa_handler == SIG_IGN;
}

// Appends a terminfo string without its padding ($<5>): the crash handler writes it
// raw, where padding would show as text.
void AppendCapability(std::string& out, const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* close = std::strchr(p, '>');
      if (close != nullptr) {
        p = close;
        continue;
      }
    }
    out += *p;
  }
}

}  // namespace

void InstallStopHandlers() {
  signal_state.have_modes = tcgetattr(STDIN_FILENO, &signal_state.modes) == 0;
  // Curses' own handlers would exit with a failure status, and it has none for SIGHUP.
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    if (!IsIgnored(signal_number)) Install(signal_number, OnStopSignal, 0);
  }
}

int StopSignal() {
  return signal_state.stop_signal;
}

void NoteStop(int signal_number) {
  signal_state.stop_signal = signal_number;
}

void InstallCrashHandlers() {
  std::string reset;
  AppendCapability(reset, "sgr0");
  AppendCapability(reset, "cnorm");
  AppendCapability(reset, "rmkx");
  AppendCapability(reset, "rmcup");
  signal_state.reset_length = std::min(reset.size(), sizeof signal_state.reset);
  std::memcpy(signal_state.reset, reset.data(), signal_state.reset_length);
  for (int signal_number : kCrashSignals)
    Install(signal_number, OnCrash, SA_RESETHAND | SA_NODEFER);
}

void RemoveCrashHandlers() {
  for (int signal_number : kCrashSignals) Install(signal_number, SIG_DFL, 0);
  signal_state.reset_length = 0;
}

}  // namespace quillory
