// The platform on a real terminal, through ncursesw: the screen buffer is an off-screen
// 80x25 grid shown on the terminal whenever the program waits with no key typed ahead; the
// bytes the terminal sends become PC key codes through the key parser; Ctrl-L repaints; the
// printer is the default CUPS destination.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace quillory {

class TerminalPlatform : public Platform {
 public:
  // Checks that the input and output descriptors (standard input and output unless given)
  // are terminals and that the terminal type can address the cursor and clear the screen;
  // when not, prints one line on standard error and exits with status 1 before anything is
  // drawn. Then starts curses on them. The descriptors stay the caller's.
  TerminalPlatform(int argc, char** argv, int input_fd = 0, int output_fd = 1);
  // Gives the terminal back.
  ~TerminalPlatform() override;

  // The Platform operations (see platform.h) on this terminal, its files and CUPS.
  Screen& screen() override;
  DisplayKind display_kind() const override;
  KeyCode ReadKey() override;
  bool KeyWaiting() override;
  void Pause(int milliseconds) override;
  int ArgumentCount() const override;
  std::string Argument(int index) const override;
  FileHandle OpenForReading(std::string_view name) override;
  FileHandle CreateNew(std::string_view name) override;
  FileIdentity IdentifyFile(FileHandle file) override;
  FileHandle OpenForAppend(std::string_view name, FileIdentity seen) override;
  bool WriteFile(FileHandle file, std::string_view bytes) override;
  bool CloseFile(FileHandle file) override;
  bool RemoveCreated(std::string_view name, FileIdentity created) override;
  DataFolder& data_folder() override;
  void CopyToClipboard(std::string_view utf8) override;
  bool PrinterReady() override;
  PrintOutcome PrintJob(std::string_view title, std::string_view bytes) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quillory
