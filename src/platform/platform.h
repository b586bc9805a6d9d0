// Everything the program needs from the machine it runs on: the screen buffer and the
// display kind, the keyboard, pauses, the command line, text files and the printer.
// The terminal platform provides it on a real terminal; the scripted platform provides it
// to tests. Nothing above this layer touches the terminal, files, CUPS or signals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/data_folder.h"
#include "platform/keys.h"
#include "platform/screen.h"

namespace quillory {

enum class DisplayKind { kColour, kMonochrome };

// What became of a print job.
enum class PrintOutcome {
  kPrinted,  // the print server took it
  kRefused,  // it did not, or never got it: nothing is printed
  kUnknown,  // it went out whole, and whether the server took it never came back
};

// A text file opened through the platform; kNoFile when an open failed.
using FileHandle = int;
inline constexpr FileHandle kNoFile = -1;

// Which file an open reached (its device and inode), to hold a later open by the same name
// to the same file; all zero for none.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

class Platform {
 public:
  // Gives back whatever the platform took (the terminal, open files).
  virtual ~Platform() = default;

  // The screen buffer the console writes into. The platform shows it whenever the program
  // waits (a key read, a key-waiting test, a pause).
  virtual Screen& screen() = 0;
  // Colour or monochrome, decided once when the platform starts.
  virtual DisplayKind display_kind() const = 0;

  // Blocks until a key is available, and gives it: a character, or an extended key with its
  // scan code.
  virtual KeyCode ReadKey() = 0;
  // True when a key is waiting. Consumes nothing.
  virtual bool KeyWaiting() = 0;
  // Returns after about `milliseconds`; keys pressed meanwhile stay waiting.
  virtual void Pause(int milliseconds) = 0;

  // The command-line arguments after the program name: how many, and the i-th (1-based).
  virtual int ArgumentCount() const = 0;
  virtual std::string Argument(int index) const = 0;

  // Text files, by the name exactly as the user typed it. Each call reports its outcome;
  // a failure affects only that call.
  virtual FileHandle OpenForReading(std::string_view name) = 0;  // an existing file
  virtual FileHandle CreateNew(std::string_view name) = 0;       // never replaces a file
  // Which file an open `file` reached; all zero when it is no open file.
  virtual FileIdentity IdentifyFile(FileHandle file) = 0;
  // The existing file `name` for writing after its end, only when it is still the regular
  // file `seen`: a name swapped meanwhile onto something else fails, writing nothing.
  virtual FileHandle OpenForAppend(std::string_view name, FileIdentity seen) = 0;
  virtual bool WriteFile(FileHandle file, std::string_view bytes) = 0;  // all bytes or false
  virtual bool CloseFile(FileHandle file) = 0;  // false when buffered data could not be written
  // Removes the file `name` that CreateNew made, only while it is still that file
  // (`created`, as IdentifyFile told it): a file that was there before is never removed.
  virtual bool RemoveCreated(std::string_view name, FileIdentity created) = 0;

  // The reader's own data folder (its marks file).
  virtual DataFolder& data_folder() = 0;
  // Asks the terminal to put `utf8` on the clipboard; a terminal that cannot ignores it.
  virtual void CopyToClipboard(std::string_view utf8) = 0;

  // True when the printer can take a job now.
  virtual bool PrinterReady() = 0;
  // Sends `bytes` to the printer as one job named `title`.
  virtual PrintOutcome PrintJob(std::string_view title, std::string_view bytes) = 0;
};

}  // namespace quillory
