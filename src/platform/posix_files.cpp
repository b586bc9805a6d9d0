#include "platform/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>

namespace quillory {

PosixFiles::PosixFiles(std::filesystem::path base) : base_(std::move(base)) {}

std::string PosixFiles::Resolve(std::string_view name) const {
  const std::filesystem::path path(name);
  if (base_.empty() || path.is_absolute()) return std::string(name);
  return (base_ / path).string();
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      // A signal the program goes on after (a stop signal ends it in its handler) may
      // interrupt a write before any byte went out. Past the file-size limit a write fails
      // with EFBIG, SIGXFSZ being ignored, after the part that fitted was written.
      if (errno == EINTR) continue;
      return errno;
    }
    // A regular file or device that accepts nothing would loop forever.
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

namespace {

// O_NONBLOCK so that a FIFO or a device cannot block the open (a FIFO waits for a writer);
// O_NOCTTY so that a terminal named by the user never becomes the controlling one. The open
// is tried once: with O_NONBLOCK it does not wait, and nothing here may outlast a signal.
FileHandle OpenResolved(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  return fd < 0 ? kNoFile : fd;
}

// What can take an entry as text: a regular file, or a character device that is not a
// terminal (/dev/null, a printer port). A folder, a FIFO, a socket, a disk and a terminal,
// which would show the block across the screen, are closed again.
FileHandle KeepTextFile(FileHandle file) {
  if (file == kNoFile) return kNoFile;
  struct stat info {};
  const bool text = ::fstat(file, &info) == 0 &&
                    (S_ISREG(info.st_mode) || (S_ISCHR(info.st_mode) && !::isatty(file)));
  if (!text) {
    ::close(file);
    return kNoFile;
  }
  return file;
}

FileIdentity IdentityOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

// An empty name would resolve to the base folder itself, which O_RDONLY can open; no file
// is ever called "", so such a request fails before any system call.
FileHandle PosixFiles::OpenForReading(std::string_view name) {
  if (name.empty()) return kNoFile;
  return KeepTextFile(OpenResolved(Resolve(name), O_RDONLY));
}

FileHandle PosixFiles::CreateNew(std::string_view name) {
  if (name.empty()) return kNoFile;
  return OpenResolved(Resolve(name), O_CREAT | O_EXCL | O_WRONLY);
}

FileIdentity PosixFiles::Identify(FileHandle file) const {
  struct stat info {};
  if (file < 0 || ::fstat(file, &info) != 0) return {};
  return IdentityOf(info);
}

FileHandle PosixFiles::OpenForAppend(std::string_view name, FileIdentity seen) {
  if (name.empty() || seen == FileIdentity{}) return kNoFile;
  // The name may lead elsewhere by now; the descriptor tells what this open reached. With
  // O_NONBLOCK a FIFO swapped in cannot block the open, and nothing is written before the
  // test.
  const FileHandle file = OpenResolved(Resolve(name), O_WRONLY | O_APPEND);
  if (file == kNoFile) return kNoFile;
  struct stat info {};
  const bool same = ::fstat(file, &info) == 0 && S_ISREG(info.st_mode) && IdentityOf(info) == seen;
  if (!same) {
    ::close(file);
    return kNoFile;
  }
  return file;
}

bool PosixFiles::Write(FileHandle file, std::string_view bytes) {
  if (file < 0) return false;
  return WriteAll(file, bytes) == 0;
}

bool PosixFiles::RemoveCreated(std::string_view name, FileIdentity created) {
  if (name.empty() || created == FileIdentity{}) return false;
  // The name is looked at without following a link: a link put in its place meanwhile is
  // not the file made, and neither is what it points to.
  const std::string path = Resolve(name);
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || IdentityOf(info) != created) {
    return false;
  }
  return ::unlink(path.c_str()) == 0;
}

bool PosixFiles::Close(FileHandle file) {
  if (file < 0) return false;
  // Retrying close() after EINTR could close a descriptor reused by someone else; on Linux
  // the descriptor is released either way, so the first answer is the outcome.
  return ::close(file) == 0;
}

}  // namespace quillory
