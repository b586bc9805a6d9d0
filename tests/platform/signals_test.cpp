// The terminal platform's signal handling, in a child process on a pseudo-terminal: which
// signals end the program, with what status, and that the terminal is given back first
// even while the program is stuck in a call that retries after every interruption.
#include "platform/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

namespace quillory {
namespace {

constexpr char kReset[] = "<reset>";
constexpr int kNotedExit = 42;

enum class Wait {
  kRetryingRead,  // a read that starts again after every EINTR, as libraries do
  kNotedOnly,     // ready and one read inside StopNotedOnly; kNotedExit if the stop was noted
  kAfterRemoval,  // the handlers taken and given back before a retrying read
};

struct Outcome {
  bool ended = false;  // within the deadline
  int status = 0;
  std::string output;  // what the child wrote on the terminal after it was ready
  bool modes_restored = false;
};

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag;
}

[[noreturn]] void RunChild(int terminal, int release, Wait wait, int ignored_at_start) {
  dup2(terminal, STDIN_FILENO);
  dup2(terminal, STDOUT_FILENO);
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  if (ignored_at_start != 0) std::signal(ignored_at_start, SIG_IGN);
  InstallSignalHandlers(STDIN_FILENO, STDOUT_FILENO);
  SetTerminalReset(kReset);
  if (wait == Wait::kAfterRemoval) RemoveSignalHandlers();
  // What curses does to the terminal, for the handlers to undo.
  termios modes{};
  tcgetattr(STDIN_FILENO, &modes);
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  char byte = 0;
  if (wait == Wait::kNotedOnly) {
    {
      StopNotedOnly noted;
      ssize_t written = write(STDOUT_FILENO, "ready", 5);
      (void)written;
      written = read(release, &byte, 1);
    }
    _exit(StopSignal() == SIGINT ? kNotedExit : 1);
  }
  ssize_t written = write(STDOUT_FILENO, "ready", 5);
  (void)written;
  while (read(release, &byte, 1) < 0 && errno == EINTR) {
  }
  _exit(0);
}

// Starts a child that waits as `wait` says, sends it `signal_number`, gives it a second
// to end, then lets a surviving child go on by itself.
Outcome Send(int signal_number, Wait wait = Wait::kRetryingRead, int ignored_at_start = 0) {
  Outcome outcome;
  int master = -1;
  int terminal = -1;
  int release[2];
  if (openpty(&master, &terminal, nullptr, nullptr, nullptr) != 0 || pipe(release) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return outcome;
  }
  termios before{};
  tcgetattr(terminal, &before);
  const pid_t child = fork();
  if (child == 0) RunChild(terminal, release[0], wait, ignored_at_start);
  close(release[0]);

  std::string seen;
  const auto read_some = [&](int timeout_ms) {
    pollfd p{master, POLLIN, 0};
    char buffer[256];
    if (poll(&p, 1, timeout_ms) <= 0) return;
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0) seen.append(buffer, static_cast<std::size_t>(n));
  };
  const auto deadline_after = [](int ms) {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  };
  for (auto end = deadline_after(5000);
       seen.find("ready") == std::string::npos && std::chrono::steady_clock::now() < end;) {
    read_some(50);
  }
  // The child may still be on its way from write() into the read.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  kill(child, signal_number);

  int status = 0;
  for (auto end = deadline_after(1000); std::chrono::steady_clock::now() < end;) {
    if (waitpid(child, &status, WNOHANG) == child) {
      outcome.ended = true;
      break;
    }
    read_some(10);
  }
  if (!outcome.ended) {
    ssize_t written = write(release[1], "x", 1);
    (void)written;
    if (waitpid(child, &status, 0) != child) status = -1;
  }
  read_some(50);
  outcome.status = status;
  const std::size_t ready = seen.find("ready");
  outcome.output = ready == std::string::npos ? "" : seen.substr(ready + 5);
  termios after{};
  tcgetattr(terminal, &after);
  outcome.modes_restored = SameModes(before, after);
  close(release[1]);
  close(master);
  close(terminal);
  return outcome;
}

struct DeadlyCase {
  const char* name;
  int signal_number;
  bool exits;  // with 128 + signal; otherwise killed by the signal itself
};

class DeadlySignalTest : public ::testing::TestWithParam<DeadlyCase> {};

TEST_P(DeadlySignalTest, GivesTheTerminalBackAndEndsAtOnceWithTheUsualStatus) {
  const DeadlyCase& c = GetParam();
  const Outcome outcome = Send(c.signal_number);
  ASSERT_TRUE(outcome.ended) << "still running after the signal";
  if (c.exits) {
    ASSERT_TRUE(WIFEXITED(outcome.status));
    EXPECT_EQ(WEXITSTATUS(outcome.status), 128 + c.signal_number);
  } else {
    ASSERT_TRUE(WIFSIGNALED(outcome.status));
    EXPECT_EQ(WTERMSIG(outcome.status), c.signal_number);
  }
  EXPECT_EQ(outcome.output, kReset);
  EXPECT_TRUE(outcome.modes_restored);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, DeadlySignalTest,
    ::testing::Values(DeadlyCase{"INT", SIGINT, true}, DeadlyCase{"TERM", SIGTERM, true},
                      DeadlyCase{"HUP", SIGHUP, true}, DeadlyCase{"QUIT", SIGQUIT, false},
                      DeadlyCase{"USR1", SIGUSR1, false}, DeadlyCase{"USR2", SIGUSR2, false},
                      DeadlyCase{"ALRM", SIGALRM, false}, DeadlyCase{"VTALRM", SIGVTALRM, false},
                      DeadlyCase{"PROF", SIGPROF, false}, DeadlyCase{"XCPU", SIGXCPU, false},
                      DeadlyCase{"RTMIN", SIGRTMIN, false}, DeadlyCase{"SEGV", SIGSEGV, false}),
    [](const ::testing::TestParamInfo<DeadlyCase>& info) { return info.param.name; });

TEST(SignalsTest, PipeAndFileSizeSignalsAreIgnoredAndTheProgramGoesOn) {
  for (int signal_number : {SIGPIPE, SIGXFSZ}) {
    const Outcome outcome = Send(signal_number);
    EXPECT_FALSE(outcome.ended) << "signal " << signal_number;
    ASSERT_TRUE(WIFEXITED(outcome.status)) << "signal " << signal_number;
    EXPECT_EQ(WEXITSTATUS(outcome.status), 0);
    EXPECT_EQ(outcome.output, "");
  }
}

TEST(SignalsTest, ASignalIgnoredAtStartStaysIgnored) {
  const Outcome outcome = Send(SIGHUP, Wait::kRetryingRead, SIGHUP);
  EXPECT_FALSE(outcome.ended);
  ASSERT_TRUE(WIFEXITED(outcome.status));
  EXPECT_EQ(WEXITSTATUS(outcome.status), 0);
}

TEST(SignalsTest, WhileOnlyNotedAStopSignalInterruptsTheWaitAndIsLeftToTheCaller) {
  // Whether the read came back early or only when let go, the stop was left to the caller.
  const Outcome outcome = Send(SIGINT, Wait::kNotedOnly);
  ASSERT_TRUE(WIFEXITED(outcome.status));
  EXPECT_EQ(WEXITSTATUS(outcome.status), kNotedExit);
  EXPECT_EQ(outcome.output, "");
}

// The shell output modes run without the handlers and rely on the default SIGPIPE.
TEST(SignalsTest, RemovingTheHandlersGivesBackTheDefaultActions) {
  for (int signal_number : {SIGPIPE, SIGQUIT}) {
    const Outcome outcome = Send(signal_number, Wait::kAfterRemoval);
    ASSERT_TRUE(outcome.ended) << "signal " << signal_number;
    ASSERT_TRUE(WIFSIGNALED(outcome.status));
    EXPECT_EQ(WTERMSIG(outcome.status), signal_number);
    EXPECT_EQ(outcome.output, "");
  }
}

void Caught(int) {}

// A child that speaks to the print server keeps no handler of the program's or of curses'
// (whose Ctrl-Z handler would write the screen it began with), and what was ignored stays so.
TEST(SignalsTest, AChildGetsTheDefaultActionForEveryCaughtSignal) {
  const pid_t child = fork();
  if (child == 0) {
    // What the test's own parent left ignored stays ignored too.
    bool ignored[NSIG] = {};
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
      struct sigaction before {};
      ignored[signal_number] =
          sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN;
    }
    ignored[SIGTTOU] = true;
    const int terminal = open("/dev/null", O_RDWR);
    InstallSignalHandlers(terminal, terminal);
    struct sigaction action {};
    action.sa_handler = Caught;
    sigemptyset(&action.sa_mask);
    for (int signal_number : {SIGTSTP, SIGWINCH, SIGCONT})
      sigaction(signal_number, &action, nullptr);
    signal(SIGTTOU, SIG_IGN);
    DefaultSignalHandlersInChild();
    int wrong = 0;
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
      struct sigaction now {};
      if (sigaction(signal_number, nullptr, &now) != 0) continue;
      if (now.sa_handler != (ignored[signal_number] ? SIG_IGN : SIG_DFL)) wrong = signal_number;
    }
    _exit(wrong);  // the last signal whose action is not as it should be, or 0
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the signal left with another action";
}

}  // namespace
}  // namespace quillory
