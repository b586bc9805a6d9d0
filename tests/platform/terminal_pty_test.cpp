// The terminal platform on a pseudo-terminal, in this process: what it draws, the keys it
// reads from the other side, Ctrl-L, and keys typed ahead.
#include "terminal_pty.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/screen.h"
#include "platform/terminal_platform.h"

namespace quillory {
namespace {

using pty::PtyTerminal;

constexpr const char* kDown = "\033[B";

void Put(Screen& screen, int row, const std::string& text) {
  for (int column = 1; column <= Screen::kColumns; ++column) {
    const std::size_t i = static_cast<std::size_t>(column - 1);
    screen.set(column, row, Cell{static_cast<std::uint8_t>(i < text.size() ? text[i] : ' '), 0x07});
  }
}

// "key 01" .. "key 99" for the n-th Down, each on a row of its own (the one before blanked),
// so a frame drawn for a Down shows in the output as its own text.
std::string KeyMark(int n) {
  return std::string("key ") + static_cast<char>('0' + n / 10 % 10) +
         static_cast<char>('0' + n % 10) + ".";
}

// Runs a small program on the platform until q: row 5 says "first page" until a Down, which
// moves the mark of the Downs so far down the screen. Records the codes it reads.
class PlatformRun {
 public:
  explicit PlatformRun(PtyTerminal& terminal) {
    thread_ = std::thread([this, fd = terminal.terminal_fd()] {
      thread_id_ = gettid();
      char name[] = "pty_test";
      char* argv[] = {name, nullptr};
      TerminalPlatform platform(1, argv, fd, fd);
      Screen& screen = platform.screen();
      Put(screen, 5, "first page");
      Put(screen, 25, "BOTTOM ROW");
      int downs = 0;
      for (;;) {
        const KeyCode key = platform.ReadKey();
        if (key.extended) codes_.push_back(0);
        codes_.push_back(key.code);
        if (key.IsChar('q')) return;
        if (key.IsScan(80)) {
          Put(screen, 5, "SECOND PAGE");
          Put(screen, 6 + downs % 18, "");
          ++downs;
          Put(screen, 6 + downs % 18, KeyMark(downs));
        }
      }
    });
  }
  // Waits for the program to end (after q).
  std::vector<std::uint8_t> Join() {
    thread_.join();
    return codes_;
  }

  // How many times the program's thread has gone to sleep and been woken so far (the
  // kernel's count of its voluntary context switches).
  long WakeUps() const {
    std::ifstream status("/proc/self/task/" + std::to_string(thread_id_.load()) + "/status");
    std::string line;
    constexpr std::string_view kField = "voluntary_ctxt_switches:";
    while (std::getline(status, line)) {
      if (line.starts_with(kField)) return std::stol(line.substr(kField.size()));
    }
    return -1;
  }

 private:
  std::thread thread_;
  std::atomic<pid_t> thread_id_ = 0;
  std::vector<std::uint8_t> codes_;
};

TEST(TerminalOnPseudoTerminal, DrawsTheGridReadsKeysAndRepaintsOnCtrlL) {
  PtyTerminal terminal(80, 25);
  PlatformRun run(terminal);
  ASSERT_TRUE(terminal.WaitFor("BOTTOM ROW")) << terminal.Output();
  ASSERT_TRUE(terminal.WaitFor("first page"));
  const std::size_t first_frame = terminal.OutputSize();
  EXPECT_NE(terminal.Output().find("\033[?1049h"), std::string::npos) << "alternate screen";

  terminal.Type(kDown);
  ASSERT_TRUE(terminal.WaitFor(KeyMark(1), first_frame)) << terminal.Output().substr(first_frame);
  const std::size_t after_down = terminal.OutputSize();
  // Only what changed is sent: the unchanged bottom row is not.
  EXPECT_EQ(terminal.Output().find("BOTTOM ROW", first_frame), std::string::npos);
  EXPECT_LT(after_down - first_frame, first_frame);

  // Ctrl-L sends every row again, and the program never sees it.
  terminal.Type("\x0c");
  ASSERT_TRUE(terminal.WaitFor("BOTTOM ROW", after_down));
  EXPECT_TRUE(terminal.WaitFor("SECOND PAGE", after_down));
  EXPECT_TRUE(terminal.WaitFor(KeyMark(1), after_down));

  const std::size_t before_quit = terminal.OutputSize();
  terminal.Type("q");
  EXPECT_EQ(run.Join(), (std::vector<std::uint8_t>{0, 80, 'q'}));
  EXPECT_TRUE(terminal.WaitFor("\033[?1049l", before_quit)) << "main screen back";
}

// Waiting for a key with nothing typed, the program sleeps until a key comes: no wake-up to
// look for a signal, however long the wait.
TEST(TerminalOnPseudoTerminal, AnIdleReaderNeverWakes) {
  PtyTerminal terminal(80, 25);
  PlatformRun run(terminal);
  ASSERT_TRUE(terminal.WaitFor("first page"));
  // An ESC typed alone is settled after the escape delay, and then nothing is left to wait for.
  terminal.Type("\033");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const long before = run.WakeUps();
  ASSERT_GE(before, 0);
  constexpr int kIdleSeconds = 2;
  std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
  const long wake_ups = run.WakeUps() - before;
  std::printf("wake-ups in %d idle seconds: %ld\n", kIdleSeconds, wake_ups);
  EXPECT_EQ(wake_ups, 0);

  const std::size_t from = terminal.OutputSize();
  terminal.Type(kDown);
  EXPECT_TRUE(terminal.WaitFor(KeyMark(1), from));
  terminal.Type("q");
  EXPECT_EQ(run.Join(), (std::vector<std::uint8_t>{27, 0, 80, 'q'}));
}

TEST(TerminalOnPseudoTerminal, KeysTypedAheadDrawOnlyTheLastFrame) {
  PtyTerminal terminal(80, 25);
  PlatformRun run(terminal);
  ASSERT_TRUE(terminal.WaitFor("first page"));
  const std::size_t first_frame = terminal.OutputSize();

  std::string twenty_downs;
  for (int i = 0; i < 20; ++i) twenty_downs += kDown;
  terminal.Type(twenty_downs);
  ASSERT_TRUE(terminal.WaitFor(KeyMark(20), first_frame));
  const std::string drawn = terminal.Output().substr(first_frame);
  for (int n = 1; n < 20; ++n) {
    EXPECT_EQ(drawn.find(KeyMark(n)), std::string::npos) << "a frame for Down " << n;
  }

  // Typed one at a time, each Down is drawn.
  for (int n = 21; n <= 23; ++n) {
    const std::size_t from = terminal.OutputSize();
    terminal.Type(kDown);
    EXPECT_TRUE(terminal.WaitFor(KeyMark(n), from)) << n;
  }
  terminal.Type("q");
  EXPECT_EQ(run.Join().size(), 23u * 2 + 1);
}

}  // namespace
}  // namespace quillory
