// A platform for tests: keys come from a script, pauses advance a virtual clock, files
// live in a fresh temporary folder, and the printer is a flag and a list of jobs.
// When the script runs out of keys, ReadKey throws ScriptEnded, which a test that drives the
// program catches (ProgramDriver::Run does), so a test never hangs.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/posix_files.h"

namespace quillory {

struct ScriptEnded {};

// The data folder inside the scripted platform's temporary folder, whose calls a test can
// make fail: a call whose error is set returns it and does nothing.
class ScriptedDataFolder : public DataFolder {
 public:
  explicit ScriptedDataFolder(std::filesystem::path folder)
      : real_(std::make_unique<PosixDataFolder>(std::move(folder))) {}
  // The folder at `folder` from now on, such as another platform's, as a second reader
  // or the next run of the program would see it.
  void MoveTo(std::filesystem::path folder) {
    real_ = std::make_unique<PosixDataFolder>(std::move(folder));
  }
  int read_error = 0;
  int replace_error = 0;
  int move_aside_error = 0;
  int lock_error = 0;
  int replaces = 0;  // successful replaces so far

  std::string Where() const override { return real_->Where(); }
  FolderRead Read(std::string_view name) override;
  int Replace(std::string_view name, std::string_view bytes) override;
  MovedAside MoveAside(std::string_view name) override;
  int Lock() override { return lock_error != 0 ? lock_error : real_->Lock(); }
  void Unlock() override { real_->Unlock(); }

 private:
  std::unique_ptr<PosixDataFolder> real_;
};

struct PrintedJob {
  std::string title;
  std::string bytes;
};

class ScriptedPlatform : public Platform {
 public:
  // A platform of display `kind` whose command line holds `arguments`, with no keys queued and
  // a fresh temporary folder for its files.
  explicit ScriptedPlatform(DisplayKind kind = DisplayKind::kColour,
                            std::vector<std::string> arguments = {});
  ~ScriptedPlatform() override;  // removes the temporary folder

  // --- Script ---
  // Queues each byte of `chars` as a character key.
  ScriptedPlatform& Type(std::string_view chars);
  // Queues one character key (any code 1..255).
  ScriptedPlatform& Key(std::uint8_t code);
  // Queues an extended key with its scan code.
  ScriptedPlatform& Extended(std::uint8_t scan_code);
  // Keys still queued.
  std::size_t pending_keys() const { return keys_.size(); }
  // Called at the start of every ReadKey with the screen as shown while the program waits;
  // lets a test look at the screen between keys.
  std::function<void(const Screen&)> on_read_key;
  // Called at the start of every KeyWaiting, before it looks at the queue; lets a test
  // make keys arrive while a long loop polls. The argument is the number of the poll (1-based).
  std::function<void(ScriptedPlatform&, int poll)> on_key_waiting;
  // How many times KeyWaiting has been called.
  int key_waiting_polls() const { return polls_; }

  // --- Clock ---
  // The clock, which only Pause moves on; and every Pause's milliseconds, in order.
  std::int64_t now_ms() const { return now_ms_; }
  const std::vector<int>& pauses() const { return pauses_; }
  // Called at the start of every Pause with the screen as shown during the pause.
  std::function<void(const Screen&, int milliseconds)> on_pause;

  // --- Files ---
  // The temporary folder; relative file names are taken inside it.
  const std::filesystem::path& folder() const { return files_.base(); }
  // The bytes of a file in the folder (empty when it does not exist).
  std::string ReadFileBytes(std::string_view name) const;
  // The size of every WriteFile call, in order.
  std::vector<std::size_t> file_writes;
  // True: every CloseFile closes the file and reports a failure, as a close that could not
  // write buffered data does (on NFS, say).
  bool close_fails = false;

  // --- Data folder and clipboard ---
  // The data folder, "data" inside the temporary folder; and the texts copied.
  ScriptedDataFolder data;
  std::vector<std::string> clipboard;

  // --- Printer ---
  bool printer_ready = true;
  PrintOutcome print_outcome = PrintOutcome::kPrinted;  // what PrintJob gives
  std::vector<PrintedJob> jobs;

  // --- Platform ---
  // The Platform operations (see platform.h) over the script, the folder and `jobs`.
  Screen& screen() override { return screen_; }
  DisplayKind display_kind() const override { return kind_; }
  KeyCode ReadKey() override;
  bool KeyWaiting() override;
  void Pause(int milliseconds) override;
  int ArgumentCount() const override { return static_cast<int>(arguments_.size()); }
  std::string Argument(int index) const override;
  FileHandle OpenForReading(std::string_view name) override { return files_.OpenForReading(name); }
  FileHandle CreateNew(std::string_view name) override { return files_.CreateNew(name); }
  FileIdentity IdentifyFile(FileHandle f) override { return files_.Identify(f); }
  FileHandle OpenForAppend(std::string_view name, FileIdentity seen) override {
    return files_.OpenForAppend(name, seen);
  }
  bool WriteFile(FileHandle f, std::string_view bytes) override;
  bool CloseFile(FileHandle f) override;
  bool RemoveCreated(std::string_view name, FileIdentity created) override {
    return files_.RemoveCreated(name, created);
  }
  DataFolder& data_folder() override { return data; }
  void CopyToClipboard(std::string_view utf8) override { clipboard.emplace_back(utf8); }
  bool PrinterReady() override { return printer_ready; }
  // Notes the job in `jobs` unless the outcome is kRefused.
  PrintOutcome PrintJob(std::string_view title, std::string_view bytes) override;

 private:
  ScriptedPlatform(DisplayKind kind, std::vector<std::string> arguments,
                   const std::filesystem::path& folder);
  DisplayKind kind_;
  std::vector<std::string> arguments_;
  Screen screen_;
  std::deque<KeyCode> keys_;
  int polls_ = 0;
  std::int64_t now_ms_ = 0;
  std::vector<int> pauses_;
  PosixFiles files_;
};

}  // namespace quillory
