// Text files on a POSIX file system, by name, for both platforms. Writes go straight to
// the file descriptor, so a failing device (a full disk, /dev/full) is seen at once.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/platform.h"

namespace quillory {

// Writes all of `bytes` to the descriptor `fd`, going on after a short write and after a
// signal: 0 when all went out, else the errno of the write that failed (what went out before
// it stays written). One write(2) takes all of it where the descriptor can (a regular file,
// O_APPEND included, or a pipe for up to PIPE_BUF bytes), so another writer's bytes fall
// before or after it. Only async-signal-safe calls: a forked child may use it.
int WriteAll(int fd, std::string_view bytes);

class PosixFiles {
 public:
  // Relative names are taken inside `base`; an empty base means the working directory.
  explicit PosixFiles(std::filesystem::path base = {});

  // An existing regular file, or a character device that is not a terminal; a folder, a
  // FIFO, a socket, a disk or a terminal fails at once, never waiting for a writer.
  FileHandle OpenForReading(std::string_view name);
  // O_CREAT|O_EXCL: fails when the name exists, so nothing is ever truncated.
  // An empty name fails without touching the file system.
  FileHandle CreateNew(std::string_view name);
  // Which file an open `file` reached (device and inode); all zero for a bad handle.
  FileIdentity Identify(FileHandle file) const;
  // An existing file, written after its present end only, and only when it is the regular
  // file `seen` (what an earlier open by this name reached): whatever was swapped in
  // meanwhile (a link to a terminal, another file, a FIFO) is closed again unwritten.
  FileHandle OpenForAppend(std::string_view name, FileIdentity seen);
  // All of `bytes` (by WriteAll) or false; what fitted before a failure (a full disk, the
  // file-size limit) stays written.
  bool Write(FileHandle file, std::string_view bytes);
  // Removes `name`, only while it is still the file `created` (what CreateNew made): false
  // when it is gone or is another file by now, which stays.
  bool RemoveCreated(std::string_view name, FileIdentity created);
  // Releases the descriptor; false when the close reported an error.
  bool Close(FileHandle file);

  // The folder relative names are taken in (empty: the working directory).
  const std::filesystem::path& base() const { return base_; }

 private:
  // `name` as the path to open: inside base() unless it is absolute or base() is empty.
  std::string Resolve(std::string_view name) const;
  std::filesystem::path base_;
};

}  // namespace quillory
