/*
 * Keeps small files in one private folder with plain POSIX calls, handing failures back as errno
 * values. Replacing a file and taking the lock both make the folder first, while reading and
 * moving aside work only with what is already there. The held lock's descriptor is the only state
 * that changes between calls. No file operation checks that lock, so a caller that reads, changes
 * and replaces must hold it across the whole sequence to keep another process's changes.
 */
#include "platform/data_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace quillory {

namespace {

// The lock has a file of its own because Replace puts a new inode under the data file's name, and
// a flock on the old inode would no longer exclude anyone.
constexpr std::string_view kLockName = ".lock";

// Writes all of `bytes`: 0 or the errno of the write that failed.
int WriteWhole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A write may take only part: with 10 bytes left and 4 written, the next round sends the
    // remaining 6.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace

std::filesystem::path DefaultDataFolder() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home != nullptr && data_home[0] == '/') {
    return std::filesystem::path(data_home) / "quillory";
  }
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') {
    return std::filesystem::path(home) / ".local" / "share" / "quillory";
  }
  return {};
}

PosixDataFolder::PosixDataFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

PosixDataFolder::~PosixDataFolder() {
  Unlock();
}

int PosixDataFolder::MakeFolder() {
  if (folder_.empty()) return ENOENT;
  // The parents as the user's umask makes them; the folder itself private.
  std::error_code error;
  // The error is not looked at here: if a parent is still missing, mkdir below fails and its errno
  // is returned.
  std::filesystem::create_directories(folder_.parent_path(), error);
  if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  struct stat info {};
  if (::stat(folder_.c_str(), &info) != 0) return errno;
  // mkdir also gives EEXIST when a plain file has the name, so the type decides.
  return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

FolderRead PosixDataFolder::Read(std::string_view name) {
  FolderRead result;
  if (folder_.empty()) {
    result.error = ENOENT;
    return result;
  }
  const std::string path = (folder_ / name).string();
  // Without O_NONBLOCK, opening a FIFO that has no writer would hang before the type check below
  // could turn it down.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    result.error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return result;
  }
  char buffer[8192];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result.error = errno;
      // Drops what was read so far, so that an error never comes with a truncated file.
      result.bytes.clear();
      break;
    }
    if (got == 0) break;
    result.bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return result;
}

int PosixDataFolder::Replace(std::string_view name, std::string_view bytes) {
  if (const int error = MakeFolder(); error != 0) return error;
  const std::string path = (folder_ / name).string();
  std::string temporary = path + ".new-XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  int error = WriteWhole(fd, bytes);
  // Synced before the rename, or a crash could leave the name on a file whose content never
  // reached the disk.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return error;
  }
  // The rename itself lasts once the folder is synced.
  const int folder_fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd >= 0) {
    ::fsync(folder_fd);
    ::close(folder_fd);
  }
  return 0;
}

MovedAside PosixDataFolder::MoveAside(std::string_view name) {
  MovedAside result;
  if (folder_.empty()) {
    result.error = ENOENT;
    return result;
  }
  const std::string path = (folder_ / name).string();
  // Tries name.damaged, then name.damaged.1 up to name.damaged.999, and gives EEXIST when all are
  // taken.
  for (int n = 0; n < 1000; ++n) {
    std::string aside = std::string(name) + ".damaged";
    if (n > 0) aside += "." + std::to_string(n);
    const std::string aside_path = (folder_ / aside).string();
    // A link fails on a name taken, where rename would replace it.
    if (::link(path.c_str(), aside_path.c_str()) == 0) {
      ::unlink(path.c_str());
      result.name = aside;
      return result;
    }
    if (errno != EEXIST) {
      result.error = errno;
      return result;
    }
  }
  result.error = EEXIST;
  return result;
}

int PosixDataFolder::Lock() {
  // Locks are not counted: a second Lock changes nothing, and one Unlock releases it.
  if (lock_fd_ >= 0) return 0;
  if (const int error = MakeFolder(); error != 0) return error;
  const std::string path = (folder_ / kLockName).string();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(fd);
    return error;
  }
  lock_fd_ = fd;
  return 0;
}

void PosixDataFolder::Unlock() {
  if (lock_fd_ < 0) return;
  ::flock(lock_fd_, LOCK_UN);
  ::close(lock_fd_);
  // Marks the lock as free, so a repeated Unlock or the destructor does not close a descriptor
  // number since reused. The lock file itself stays, since removing it could leave two processes
  // locking different inodes.
  lock_fd_ = -1;
}

}  // namespace quillory
