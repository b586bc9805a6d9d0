// The whole program on the scripted platform, driven by arbitrary keys. Whenever the program
// waits for a key, polls the keyboard or pauses, the target checks what a user could see:
// the current entry is in range; at most one window is open, or the help window over the
// section menu; the screen outside the open windows shows a fresh drawing of the current
// entry's page. Whenever the command loop waits (no window, the status bar on row 25), the
// entry's lines are a fresh decode of it, no file is left open, and every file written since
// holds exactly the entry's output block appended to what it held; every print job is that
// block. The program may end only through a Q read
// by the command loop, with exit code 0.
//
// Input layout:
//   byte 0      set-up: bit 0 monochrome display, bit 1 the "-B" argument, bit 2 printer not
//               ready, bit 3 print jobs refused, bit 4 a file "a" already in the folder
//   the rest    keys as the platform delivers them: a byte 1..255 is a character key, 0 and
//               the next byte an extended key with that scan code. The pair 0 0 holds back
//               the keys after it until the program waits for a key with none left, so that
//               a search runs to its end instead of meeting a key at its first poll.
//
// Files are written only inside the platform's temporary folder: names that are absolute
// or climb out with ".." are refused like a file that cannot be created.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "commands/commands.h"
#include "console/console_startup.h"
#include "corpus/corpus.h"
#include "corpus/shipped_corpus.h"
#include "platform/keys.h"
#include "platform/scripted_platform.h"
#include "viewer/viewer.h"

namespace quillory {
namespace {

[[noreturn]] void Fail(const char* what, const Screen& screen) {
  std::fprintf(stderr, "key stream: %s\nscreen:\n%s\n", what, screen.Text().c_str());
  std::abort();
}

// The scripted platform with file names kept inside its folder.
class ConfinedPlatform : public ScriptedPlatform {
 public:
  using ScriptedPlatform::ScriptedPlatform;
  FileHandle OpenForReading(std::string_view name) override {
    return Confined(name) ? ScriptedPlatform::OpenForReading(name) : kNoFile;
  }
  FileHandle CreateNew(std::string_view name) override {
    return Confined(name) ? ScriptedPlatform::CreateNew(name) : kNoFile;
  }
  FileHandle OpenForAppend(std::string_view name, FileIdentity seen) override {
    return Confined(name) ? ScriptedPlatform::OpenForAppend(name, seen) : kNoFile;
  }

 private:
  static bool Confined(std::string_view name) {
    const std::filesystem::path path(name);
    if (path.is_absolute()) return false;
    for (const auto& part : path) {
      if (part == "..") return false;
    }
    return true;
  }
};

// What T writes and P prints for the entry in `corpus`: two empty lines, then every line
// after eight spaces, each ending with CR LF.
std::string ExpectedBlock(const CorpusState& corpus) {
  std::string block = "\r\n\r\n";
  for (int l = 1; l <= corpus.LineCount; ++l) {
    block += "        ";
    block += corpus.EntryLines[l].view();
    block += "\r\n";
  }
  return block;
}

int OpenFileCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

// The files in `folder` but for those in `own`, the reader's data folder (its marks file,
// which the marks tests check).
std::map<std::string, std::string> FolderFiles(const std::filesystem::path& folder,
                                               const std::filesystem::path& own) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    if (entry.path().parent_path() == own) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

// A page drawn from scratch on a platform of its own: the reference for what the program
// under test shows.
class FreshPage {
 public:
  FreshPage() : program_(platform_, ShippedCorpus()) {
    StartConsole(program_.console);
    StartViewer(program_);
  }

  // Decodes and draws `entry` as a freshly started program would, with the heart of a
  // marked entry when `marked` (nothing else ever draws here, so the drawing of the last
  // entry asked for still stands).
  void Draw(std::uint16_t entry, bool no_frame, bool marked) {
    if (drawn_ && entry == program_.viewer.CurrentEntry && no_frame == program_.viewer.NoFrame &&
        marked == marked_) {
      return;
    }
    drawn_ = true;
    marked_ = marked;
    program_.entry_marked = [marked](std::uint16_t) { return marked; };
    program_.viewer.NoFrame = no_frame;
    program_.viewer.CurrentEntry = entry;
    LoadEntry(program_.corpus, entry);
    ShowEntryPage(program_);
  }
  const Screen& screen() { return platform_.screen(); }
  const CorpusState& corpus() const { return program_.corpus; }
  std::uint16_t total() const { return program_.corpus.TotalEntries; }

 private:
  ScriptedPlatform platform_;
  Program program_;
  bool drawn_ = false;
  bool marked_ = false;
};

class Checker {
 public:
  Checker(ConfinedPlatform& platform, Program& program, FreshPage& fresh,
          std::vector<std::vector<std::uint8_t>> batches)
      : platform_(platform),
        program_(program),
        fresh_(fresh),
        batches_(std::move(batches)),
        open_files_(OpenFileCount()),
        files_(FolderFiles(platform.folder(), platform.data.Where())) {
    QueueNextBatch();
    platform_.on_read_key = [this](const Screen& screen) { OnReadKey(screen); };
    platform_.on_key_waiting = [this](ScriptedPlatform&, int) { CheckWindows(); };
    platform_.on_pause = [this](const Screen&, int) { CheckWindows(); };
  }

  // After RunProgram returned `code`.
  void CheckEnd(int code) {
    const Screen& screen = platform_.screen();
    if (code != 0) Fail("ended with a code other than 0", screen);
    if (!last_read_in_command_loop_ || !(last_key_.IsChar('Q') || last_key_.IsChar('q'))) {
      Fail("ended other than through Q in the command loop", screen);
    }
    if (OpenFileCount() != open_files_) Fail("a file is still open after the end", screen);
  }

 private:
  void QueueNextBatch() {
    while (next_batch_ < batches_.size() && platform_.pending_keys() == 0) {
      const std::vector<std::uint8_t>& batch = batches_[next_batch_++];
      for (std::size_t i = 0; i < batch.size(); ++i) {
        if (batch[i] != keys::kExtendedPrefix) {
          platform_.Key(batch[i]);
          keys_.push_back(CharKey(batch[i]));
        } else if (i + 1 < batch.size()) {  // a lone prefix at the very end is dropped
          platform_.Extended(batch[++i]);
          keys_.push_back(ScanKey(batch[i]));
        }
      }
    }
  }

  void CheckWindows() {
    // F1 and ? open the help window (rows 2..25, all columns) over the section menu too.
    const WindowState& windows = program_.console.windows;
    const WindowRecord& top = windows.WindowStack[1];
    const bool help_over_menu = windows.WindowCount == 2 && top.left == 1 && top.top == 2 &&
                                top.right == Screen::kColumns && top.bottom == Screen::kRows;
    if (windows.WindowCount > 1 && !help_over_menu) {
      Fail("more than one window open", platform_.screen());
    }
  }

  void OnReadKey(const Screen& screen) {
    QueueNextBatch();
    CheckWindows();
    const std::uint16_t entry = program_.viewer.CurrentEntry;
    if (entry < 1 || entry > fresh_.total()) Fail("current entry out of range", screen);

    fresh_.Draw(entry, program_.viewer.NoFrame, EntryMarked(program_, entry));
    CheckScreen(screen);
    const bool in_command_loop =
        program_.console.windows.WindowCount == 0 && SameRow(screen, fresh_.screen(), 25);
    if (in_command_loop) CheckCommandLoop(screen);
    CheckPrintJobs(screen);

    // Which key this read delivers: the keys are consumed only here, in queue order.
    if (reads_ < keys_.size()) {
      last_key_ = keys_[reads_];
      last_read_in_command_loop_ = in_command_loop;
    }
    ++reads_;
  }

  static bool SameRow(const Screen& a, const Screen& b, int row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      if (a.at(column, row).ch != b.at(column, row).ch) return false;
    }
    return true;
  }

  // Rows 1..24 outside the open window show the fresh page's characters (a found text is
  // marked by colour only, and row 25 belongs to the messages and prompts).
  void CheckScreen(const Screen& screen) {
    // Most keys change row 25 alone (typing, prompts); what was checked once stays checked.
    constexpr std::size_t kPageBytes = Screen::CellOffset(1, 25);
    if (checked_ && checked_entry_ == program_.viewer.CurrentEntry &&
        checked_windows_ == program_.console.windows.WindowCount &&
        std::memcmp(checked_->bytes(), screen.bytes(), kPageBytes) == 0) {
      return;
    }
    checked_ = screen;
    checked_entry_ = program_.viewer.CurrentEntry;
    checked_windows_ = program_.console.windows.WindowCount;
    const WindowState& windows = program_.console.windows;
    auto in_a_window = [&](int column, int row) {
      for (int w = 0; w < windows.WindowCount; ++w) {
        const WindowRecord& window = windows.WindowStack[static_cast<std::size_t>(w)];
        if (column >= window.left && column <= window.right && row >= window.top &&
            row <= window.bottom) {
          return true;
        }
      }
      return false;
    };
    for (int row = 1; row <= 24; ++row) {
      for (int column = 1; column <= Screen::kColumns; ++column) {
        if (in_a_window(column, row)) continue;
        if (screen.at(column, row).ch != fresh_.screen().at(column, row).ch) {
          Fail("the page differs from a fresh drawing of the current entry", screen);
        }
      }
    }
  }

  void CheckCommandLoop(const Screen& screen) {
    const CorpusState& decoded = fresh_.corpus();
    const CorpusState& corpus = program_.corpus;
    if (corpus.LineCount != decoded.LineCount) Fail("EntryLines hold another entry", screen);
    for (int l = 1; l <= decoded.LineCount; ++l) {
      if (corpus.EntryLines[l] != decoded.EntryLines[l])
        Fail("EntryLines hold another entry", screen);
    }
    if (OpenFileCount() != open_files_) Fail("a file is left open", screen);

    const std::string block = ExpectedBlock(decoded);
    std::map<std::string, std::string> now =
        FolderFiles(platform_.folder(), platform_.data.Where());
    for (const auto& [name, before] : files_) {
      if (!now.contains(name)) Fail("a file disappeared", screen);
    }
    for (const auto& [name, bytes] : now) {
      const auto before = files_.find(name);
      const std::string old = before == files_.end() ? std::string() : before->second;
      if (bytes != old && bytes != old + block) Fail("a file holds something else", screen);
    }
    files_ = std::move(now);
  }

  void CheckPrintJobs(const Screen& screen) {
    for (; jobs_seen_ < platform_.jobs.size(); ++jobs_seen_) {
      if (platform_.jobs[jobs_seen_].bytes != ExpectedBlock(fresh_.corpus())) {
        Fail("a print job is not the entry's block", screen);
      }
    }
  }

  ConfinedPlatform& platform_;
  Program& program_;
  FreshPage& fresh_;
  std::vector<std::vector<std::uint8_t>> batches_;
  std::size_t next_batch_ = 0;
  std::vector<KeyCode> keys_;  // every key queued so far, in order
  std::size_t reads_ = 0;
  KeyCode last_key_;
  bool last_read_in_command_loop_ = false;
  const int open_files_;
  std::map<std::string, std::string> files_;
  std::size_t jobs_seen_ = 0;
  std::optional<Screen> checked_;  // the screen whose page last passed CheckScreen
  std::uint16_t checked_entry_ = 0;
  int checked_windows_ = 0;
};

}  // namespace
}  // namespace quillory

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillory;
  if (size < 1) return 0;
  static FreshPage fresh;

  const std::uint8_t setup = data[0];
  std::vector<std::vector<std::uint8_t>> batches(1);
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == keys::kExtendedPrefix && i + 1 < size && data[i + 1] == 0) {
      batches.emplace_back();
      ++i;
      continue;
    }
    batches.back().push_back(data[i]);
  }

  std::vector<std::string> arguments;
  if (setup & 2) arguments.push_back("-B");
  ConfinedPlatform platform((setup & 1) ? DisplayKind::kMonochrome : DisplayKind::kColour,
                            arguments);
  platform.printer_ready = (setup & 4) == 0;
  platform.print_outcome = (setup & 8) == 0 ? PrintOutcome::kPrinted : PrintOutcome::kRefused;
  if (setup & 16) std::ofstream(platform.folder() / "a", std::ios::binary) << "x\r\n";

  Program program(platform, ShippedCorpus());
  Checker checker(platform, program, fresh, std::move(batches));
  try {
    checker.CheckEnd(RunProgram(program));
  } catch (const ScriptEnded&) {
    // The keys ran out before Q: every state reached was checked on the way.
  }
  return 0;
}
