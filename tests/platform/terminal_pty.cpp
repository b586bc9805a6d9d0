/*
 * Runs a background thread that drains the controller side of a pseudo-terminal into one growing
 * buffer, while callers type into the same descriptor. The mutex guards the buffer and the closed
 * flag, and each change to either wakes the waiters.
 */
#include "terminal_pty.h"

#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace quillory::pty {

PtyTerminal::PtyTerminal(int columns, int lines, const char* term) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(lines);
  if (openpty(&controller_fd_, &terminal_fd_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  // These changes affect the whole process and outlast the object.
  setenv("TERM", term, 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  unsetenv("NO_COLOR");
  unsetenv("ESCDELAY");
  // Started last, because Collect reads the descriptor openpty has just filled in.
  collector_ = std::thread([this] { Collect(); });
}

PtyTerminal::~PtyTerminal() {
  // Closing the terminal's side ends the collector's reads (EIO) once all is read.
  close(terminal_fd_);
  // The collector still reads controller_fd_, so it must finish before that is closed.
  collector_.join();
  close(controller_fd_);
}

void PtyTerminal::Collect() {
  char bytes[8192];
  for (;;) {
    const ssize_t count = read(controller_fd_, bytes, sizeof bytes);
    if (count < 0 && errno == EINTR) continue;
    // Locked only after read returns, so a blocked read never holds up Output or WaitFor.
    std::lock_guard lock(mutex_);
    if (count <= 0) {
      closed_ = true;
      grown_.notify_all();
      return;
    }
    output_.append(bytes, static_cast<std::size_t>(count));
    grown_.notify_all();
  }
}

void PtyTerminal::Type(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = write(controller_fd_, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) throw std::runtime_error("cannot type on the pseudo-terminal");
    // A write may take only part of the bytes; the loop sends the rest.
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

std::string PtyTerminal::Output() const {
  std::lock_guard lock(mutex_);
  return output_;
}

std::size_t PtyTerminal::OutputSize() const {
  std::lock_guard lock(mutex_);
  return output_.size();
}

bool PtyTerminal::WaitFor(std::string_view text, std::size_t from,
                          std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  const auto found = [&] {
    // The size check comes first because substr throws when from is past the end.
    return from <= output_.size() &&
           std::string_view(output_).substr(from).find(text) != std::string_view::npos;
  };
  grown_.wait_for(lock, timeout, [&] { return found() || closed_; });
  return found();
}

}  // namespace quillory::pty
