// The terminal path on a pseudo-terminal: the real program on the real terminal platform,
// given the terminal side of a pseudo-terminal, its output collected from the other side.
//
//   FirstScreen      from creating the platform to the first screen (the section menu over
//                    entry 1), with the bytes and write(2) calls of that first frame;
//   Down, PgDn       one key typed after the screen settled: bytes and writes per key, and
//                    the bytes as a share of the first frame's;
//   TwentyDowns      20 Downs typed ahead in one go: bytes and writes for all of them, and
//                    the bytes in first frames;
//   SearchKeyPolls   the polls of the input during a worst-case search;
//   StartUpAgainstLess
//                    the whole process, from fork and exec to its first screen, of the
//                    program (or of the binary QUILLORY_BENCH_BINARY names) and of `less -X`
//                    on a 20-line file, in turn on the same kind of pseudo-terminal; the
//                    peak memory (VmHWM) of each at its first screen, and the ratios
//                    (times as medians, the time ratio as the median of the pairs').
//
//   build/quillory_terminal_bench
//
// Counting write calls: this executable defines write(), and exports it, so that every
// write ncurses makes lands here first; the calls on the pseudo-terminal (told by its device
// number, as curses writes to a copy of the descriptor) are counted, then passed on. It
// also defines read() and poll() to know when the program has read every byte typed and
// waits for more (a poll with a timeout on its input): that is when a key's frame is
// complete.

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/program.h"
#include "commands/commands.h"
#include "corpus/shipped_corpus.h"
#include "platform/terminal_platform.h"
#include "terminal_pty.h"

namespace {

std::atomic<dev_t> counted_device{0};
std::atomic<int> input_fd{-1};
std::atomic<long long> bytes_written{0};
std::atomic<long long> write_calls{0};
std::atomic<long long> quick_polls{0};  // polls of the input that do not wait

// The bytes the program has read from its input, and how many of them it had read when it
// last began to wait for more.
std::mutex idle_mutex;
std::condition_variable idle_changed;
long long bytes_read = 0;
long long read_when_idle = -1;

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool OnCountedDevice(int fd) {
  struct stat status {};
  return counted_device != 0 && fstat(fd, &status) == 0 && S_ISCHR(status.st_mode) &&
         status.st_rdev == counted_device;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
  static const auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
  const ssize_t written = real(fd, bytes, count);
  if (written > 0 && OnCountedDevice(fd)) {
    ++write_calls;
    bytes_written += written;
  }
  return written;
}

extern "C" ssize_t read(int fd, void* bytes, size_t count) {
  static const auto real = Next<ssize_t (*)(int, void*, size_t)>("read");
  const ssize_t got = real(fd, bytes, count);
  if (got > 0 && fd == input_fd) {
    std::lock_guard lock(idle_mutex);
    bytes_read += got;
  }
  return got;
}

extern "C" int poll(pollfd* fds, nfds_t count, int timeout) {
  static const auto real = Next<int (*)(pollfd*, nfds_t, int)>("poll");
  if (timeout == 0 && count == 1 && fds[0].fd == input_fd) ++quick_polls;
  if (timeout != 0 && count == 1 && fds[0].fd == input_fd) {
    std::lock_guard lock(idle_mutex);
    read_when_idle = bytes_read;
    idle_changed.notify_all();
  }
  return real(fds, count, timeout);
}

namespace quillory {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kDown = "\033[B";
constexpr const char* kPgDn = "\033[6~";

// The program on the terminal side of a pseudo-terminal, in a thread of its own.
class Session {
 public:
  Session() : terminal_(80, 25) {
    struct stat status {};
    fstat(terminal_.terminal_fd(), &status);
    counted_device = status.st_rdev;
    input_fd = terminal_.terminal_fd();
    {
      std::lock_guard lock(idle_mutex);
      bytes_read = 0;
      read_when_idle = -1;
    }
    program_ = std::thread([fd = terminal_.terminal_fd()] {
      char name[] = "quillory";
      char* argv[] = {name, nullptr};
      TerminalPlatform platform(1, argv, fd, fd);
      Program program(platform, ShippedCorpus());
      RunProgram(program);
    });
  }

  // Quits from the menu or from the page (Q in the menu jumps, then Q quits).
  ~Session() {
    terminal_.Type("qq");
    program_.join();
    input_fd = -1;
    counted_device = 0;
  }

  // Types `bytes` and waits until the program has read them all and waits for more.
  void Type(std::string_view bytes) {
    long long target = 0;
    {
      std::lock_guard lock(idle_mutex);
      target = bytes_read + static_cast<long long>(bytes.size());
    }
    terminal_.Type(bytes);
    WaitIdle(target);
  }

  // Waits until the program has read `target` bytes and waits for more.
  static void WaitIdle(long long target) {
    std::unique_lock lock(idle_mutex);
    idle_changed.wait(lock, [&] { return read_when_idle >= target; });
  }

 private:
  pty::PtyTerminal terminal_;
  std::thread program_;
};

// The bytes and write calls of what `action` makes the program draw.
struct Drawn {
  long long bytes = 0;
  long long writes = 0;
};
template <typename Action>
Drawn Count(Action action) {
  const long long bytes = bytes_written;
  const long long writes = write_calls;
  action();
  return {bytes_written - bytes, write_calls - writes};
}

// The first frame's bytes and writes: the average BM_FirstScreen measured, or else the
// third of three start-ups (the first in a process is a little larger).
double first_frame_bytes = 0;

double FirstFrameBytes() {
  for (int run = 0; run < 3 && first_frame_bytes == 0; ++run) {
    const Drawn drawn = Count([] {
      Session session;
      Session::WaitIdle(0);
    });
    if (run == 2) first_frame_bytes = static_cast<double>(drawn.bytes);
  }
  return first_frame_bytes;
}

void BM_FirstScreen(benchmark::State& state) {
  Drawn total;
  for (auto _ : state) {
    const long long bytes = bytes_written;
    const long long writes = write_calls;
    const auto start = Clock::now();
    Session session;
    Session::WaitIdle(0);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    total.bytes += bytes_written - bytes;
    total.writes += write_calls - writes;
  }
  const double iterations = static_cast<double>(state.iterations());
  first_frame_bytes = static_cast<double>(total.bytes) / iterations;
  state.counters["bytes"] = first_frame_bytes;
  state.counters["writes"] = static_cast<double>(total.writes) / iterations;
}
BENCHMARK(BM_FirstScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// Types `key` (repeated `times` in one write) each iteration, from entry 1 on.
void TypeKeys(benchmark::State& state, const std::string& key, int times) {
  const double first = FirstFrameBytes();
  Session session;
  Session::WaitIdle(0);
  session.Type("\033");  // close the menu: entry 1
  std::string keys;
  for (int i = 0; i < times; ++i) keys += key;
  Drawn total;
  for (auto _ : state) {
    const Drawn drawn = Count([&] { session.Type(keys); });
    total.bytes += drawn.bytes;
    total.writes += drawn.writes;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(total.bytes) / iterations;
  state.counters["writes"] = static_cast<double>(total.writes) / iterations;
  state.counters["in_first_frames"] = static_cast<double>(total.bytes) / iterations / first;
}

void BM_Down(benchmark::State& state) {
  TypeKeys(state, kDown, 1);
}
void BM_PgDn(benchmark::State& state) {
  TypeKeys(state, kPgDn, 1);
}
void BM_TwentyDownsTypedAhead(benchmark::State& state) {
  TypeKeys(state, kDown, 20);
}
// Entries stay well below the last, where a Down stops moving.
BENCHMARK(BM_Down)->Iterations(1000);
BENCHMARK(BM_PgDn)->Iterations(1000);
BENCHMARK(BM_TwentyDownsTypedAhead)->Iterations(200);

// The worst-case search (a text found nowhere, over the whole collection) through the
// terminal: how often it looks at the input, from G (global) until the failure message's
// pause. The search tests for a key at every tenth entry.
void BM_SearchKeyPolls(benchmark::State& state) {
  Session session;
  Session::WaitIdle(0);
  session.Type("\033");
  long long polls = 0;
  for (auto _ : state) {
    session.Type("F");
    session.Type("ZQXJKV\r");
    const long long before = quick_polls;
    session.Type("G");  // returns when the failure message's pause begins
    polls += quick_polls - before;
    // Keys typed during the pause would reach the next search, which drops them.
    std::this_thread::sleep_for(std::chrono::milliseconds(1700));
  }
  state.counters["polls"] = static_cast<double>(polls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SearchKeyPolls)->Unit(benchmark::kMillisecond)->Iterations(3);

// A child process on a new pseudo-terminal of 80x25 until its output holds `marker`: the
// time from fork to then, and its peak memory (VmHWM, kB) at that moment.
struct StartUp {
  double seconds = 0;
  long peak_kb = 0;
};
StartUp RunUntilFirstScreen(const char* const* argv, std::string_view marker) {
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  int controller = -1;
  const auto start = Clock::now();
  const pid_t child = forkpty(&controller, nullptr, nullptr, &size);
  if (child == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    execvp(argv[0], const_cast<char* const*>(argv));
    _exit(127);
  }
  StartUp result;
  std::string output;
  char bytes[4096];
  for (;;) {
    const ssize_t count = ::read(controller, bytes, sizeof bytes);
    if (count <= 0) break;
    output.append(bytes, static_cast<std::size_t>(count));
    if (output.find(marker) != std::string::npos) break;
  }
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::ifstream status("/proc/" + std::to_string(child) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) result.peak_kb = std::atol(line.c_str() + 6);
  }
  kill(child, SIGTERM);
  // Drain what it writes on the way out, so that it never blocks on a full terminal.
  while (::read(controller, bytes, sizeof bytes) > 0) {
  }
  waitpid(child, nullptr, 0);
  close(controller);
  return result;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n == 0 ? 0 : (n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

void BM_StartUpAgainstLess(benchmark::State& state) {
  const char* binary = std::getenv("QUILLORY_BENCH_BINARY");
  if (binary == nullptr) binary = QUILLORY_BINARY;
  char file[] = "/tmp/quillory-bench-XXXXXX";
  const int fd = mkstemp(file);
  for (int line = 1; line <= 20; ++line) {
    const std::string text = "line " + std::to_string(line) + "\n";
    if (::write(fd, text.data(), text.size()) < 0) state.SkipWithError("cannot write the file");
  }
  close(fd);
  const char* const program[] = {binary, nullptr};
  const char* const less[] = {"less", "-X", file, nullptr};
  std::vector<double> program_ms;
  std::vector<double> less_ms;
  std::vector<double> ratios;
  long program_peak_kb = 0;
  long less_peak_kb = 0;
  for (auto _ : state) {
    // In turn, so that a drift in the machine's speed touches both alike.
    const StartUp p = RunUntilFirstScreen(program, "Num: 1");
    const StartUp l = RunUntilFirstScreen(less, "(END)");
    state.SetIterationTime(p.seconds);
    program_ms.push_back(p.seconds * 1000);
    less_ms.push_back(l.seconds * 1000);
    ratios.push_back(p.seconds / l.seconds);
    program_peak_kb = std::max(program_peak_kb, p.peak_kb);
    less_peak_kb = std::max(less_peak_kb, l.peak_kb);
  }
  unlink(file);
  // Medians: one slow start on a busy machine must not move them.
  state.counters["program_ms"] = Median(program_ms);
  state.counters["less_ms"] = Median(less_ms);
  state.counters["time_ratio"] = Median(ratios);
  state.counters["program_peak_kB"] = static_cast<double>(program_peak_kb);
  state.counters["less_peak_kB"] = static_cast<double>(less_peak_kb);
  state.counters["peak_ratio"] =
      static_cast<double>(program_peak_kb) / static_cast<double>(less_peak_kb);
  state.SetLabel(binary);
}
BENCHMARK(BM_StartUpAgainstLess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
}  // namespace quillory

BENCHMARK_MAIN();
