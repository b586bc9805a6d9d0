// A pseudo-terminal for running the terminal platform inside a test or benchmark: the
// platform gets the terminal's side, and everything it writes is collected from the other
// side as it comes.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace quillory::pty {

class PtyTerminal {
 public:
  // Opens a pseudo-terminal of `columns` x `lines` and starts collecting its output; sets
  // TERM and the locale the platform will read from the environment.
  PtyTerminal(int columns, int lines, const char* term = "xterm-256color");
  // Closes both sides and stops collecting.
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // The terminal's side, for the platform to read keys from and draw on.
  int terminal_fd() const { return terminal_fd_; }

  // Sends bytes as typed keys, in one write.
  void Type(std::string_view bytes);

  // Everything written to the terminal so far, and its length.
  std::string Output() const;
  std::size_t OutputSize() const;

  // Waits until the output from `from` on holds `text`; false after `timeout`.
  bool WaitFor(std::string_view text, std::size_t from = 0,
               std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

 private:
  void Collect();

  int controller_fd_ = -1;
  int terminal_fd_ = -1;
  mutable std::mutex mutex_;
  mutable std::condition_variable grown_;
  std::string output_;
  bool closed_ = false;
  std::thread collector_;
};

}  // namespace quillory::pty
