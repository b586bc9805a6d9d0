// Text files on a POSIX file system, by name, for both platforms. Writes go straight to
// the file descriptor, so a failing device (a full disk, /dev/full) is seen at once.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/platform.h"

namespace quillory {

class PosixFiles {
 public:
  // Relative names are taken inside `base`; an empty base means the working directory.
  explicit PosixFiles(std::filesystem::path base = {});

  // An existing file that is not a folder.
  FileHandle OpenForReading(std::string_view name);
  // O_CREAT|O_EXCL: fails when the name exists, so nothing is ever truncated.
  // An empty name fails without touching the file system.
  FileHandle CreateNew(std::string_view name);
  FileHandle OpenForAppend(std::string_view name);
  bool Write(FileHandle file, std::string_view bytes);
  bool Close(FileHandle file);

  const std::filesystem::path& base() const { return base_; }

 private:
  std::string Resolve(std::string_view name) const;
  std::filesystem::path base_;
};

}  // namespace quillory
