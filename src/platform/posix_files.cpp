#include "platform/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

namespace quillory {

PosixFiles::PosixFiles(std::filesystem::path base) : base_(std::move(base)) {}

std::string PosixFiles::Resolve(std::string_view name) const {
  const std::filesystem::path path(name);
  if (base_.empty() || path.is_absolute()) return std::string(name);
  return (base_ / path).string();
}

namespace {

// An empty name would resolve to the base folder itself, which O_RDONLY can open; no file
// is ever called "", so such a request fails before any system call.
FileHandle OpenResolved(const std::string& path, int flags) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? kNoFile : fd;
}

}  // namespace

FileHandle PosixFiles::OpenForReading(std::string_view name) {
  if (name.empty()) return kNoFile;
  const FileHandle file = OpenResolved(Resolve(name), O_RDONLY);
  // Linux opens a folder for reading too, but a folder is no text file to append to.
  struct stat info {};
  if (file != kNoFile && (::fstat(file, &info) != 0 || S_ISDIR(info.st_mode))) {
    ::close(file);
    return kNoFile;
  }
  return file;
}

FileHandle PosixFiles::CreateNew(std::string_view name) {
  if (name.empty()) return kNoFile;
  return OpenResolved(Resolve(name), O_CREAT | O_EXCL | O_WRONLY);
}

FileHandle PosixFiles::OpenForAppend(std::string_view name) {
  if (name.empty()) return kNoFile;
  return OpenResolved(Resolve(name), O_WRONLY | O_APPEND);
}

bool PosixFiles::Write(FileHandle file, std::string_view bytes) {
  if (file < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(file, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A regular file or device that accepts nothing would loop forever.
    if (n == 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool PosixFiles::Close(FileHandle file) {
  if (file < 0) return false;
  // Retrying close() after EINTR could close a descriptor reused by someone else; on Linux
  // the descriptor is released either way, so the first answer is the outcome.
  return ::close(file) == 0;
}

}  // namespace quillory
