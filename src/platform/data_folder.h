// The reader's own data folder ($XDG_DATA_HOME/quillory, or ~/.local/share/quillory): the few
// file operations its marks file needs, a whole-file read, an atomic replace, moving a
// damaged file aside, and a lock that serialises two readers. Each call reports its outcome
// as a value; 0 or an errno.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quillory {

struct FolderRead {
  int error = 0;  // 0: read; ENOENT: no such file (or no folder); another errno: unreadable
  std::string bytes;
};

struct MovedAside {
  int error = 0;
  std::string name;  // the file's new name in the folder
};

class DataFolder {
 public:
  virtual ~DataFolder() = default;
  // Where the folder is, for messages; empty when there is none (no home folder).
  virtual std::string Where() const = 0;
  // The whole of file `name`.
  virtual FolderRead Read(std::string_view name) = 0;
  // Makes `bytes` the content of `name` at once or not at all: a new file in the same
  // folder, synced, renamed over the old one, then the folder synced. Creates the folder
  // (mode 0700) when it is missing.
  virtual int Replace(std::string_view name, std::string_view bytes) = 0;
  // Renames `name` to `name`.damaged (or .damaged.1, .2, ...), never over another file.
  virtual MovedAside MoveAside(std::string_view name) = 0;
  // Waits for the folder's lock (a lock file beside the data), creating the folder when it
  // is missing; Unlock gives it back. Two readers' changes are merged under it.
  virtual int Lock() = 0;
  virtual void Unlock() = 0;
};

// The folder as the XDG base directories place it: $XDG_DATA_HOME/quillory when that is an
// absolute path, else $HOME/.local/share/quillory; empty when neither is set.
std::filesystem::path DefaultDataFolder();

// The folder on the file system; an empty path is no folder, where every call fails with
// ENOENT.
class PosixDataFolder : public DataFolder {
 public:
  explicit PosixDataFolder(std::filesystem::path folder);
  ~PosixDataFolder() override;
  std::string Where() const override { return folder_.string(); }
  FolderRead Read(std::string_view name) override;
  int Replace(std::string_view name, std::string_view bytes) override;
  MovedAside MoveAside(std::string_view name) override;
  int Lock() override;
  void Unlock() override;

 private:
  int MakeFolder();
  std::filesystem::path folder_;
  int lock_fd_ = -1;
};

}  // namespace quillory
