// Printing the entry and writing it to a text file.
#include <functional>
#include <string>
#include <string_view>

#include "commands/commands.h"
#include "platform/keys.h"
#include "text/text.h"
#include "viewer/viewer.h"

namespace quillory {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kMargin = "        ";

// Asks whether to append to the existing file, with the cursor on the default answer.
// True for Enter or Y, false for Esc or N.
bool AskAppend(CommandContext& program) {
  const std::uint8_t key = AskOneKey(program, "Append to existing file? (Y/N) Y", "YN");
  return key == keys::kEnter || key == 'Y';
}

// Reports a failed write, closes the file and hands row 25 back.
void WriteFailed(CommandContext& program, FileHandle file) {
  ShowMessageWaitEsc(program, "File write error");
  program.platform.CloseFile(file);
  ShowStatusLines(program);
}

}  // namespace

bool WriteOutputBlock(const CorpusState& corpus,
                      const std::function<bool(std::string_view piece)>& write) {
  for (int i = 0; i < 2; ++i) {
    if (!write(kLineEnd)) return false;
  }
  std::string line;
  for (int n = 1; n <= corpus.LineCount; ++n) {
    line = kMargin;
    line += corpus.EntryLines[n].view();
    line += kLineEnd;
    if (!write(line)) return false;
  }
  return true;
}

std::string OutputBlock(const CorpusState& corpus) {
  std::string block;
  WriteOutputBlock(corpus, [&block](std::string_view piece) {
    block += piece;
    return true;
  });
  return block;
}

void PrintEntry(CommandContext& program) {
  Platform& platform = program.platform;
  if (!platform.PrinterReady()) {
    ShowMessageWaitEsc(program, "Printer not ready");
    return;
  }
  // A job the print server refuses is reported like a printer that is not ready, so a
  // failure never looks like success.
  const std::string title = "Quillory entry " + NumberToText(program.viewer.CurrentEntry, 1);
  if (!platform.PrintJob(title, OutputBlock(program.corpus))) {
    ShowMessageWaitEsc(program, "Printer not ready");
  }
}

void SendToFile(CommandContext& program) {
  Platform& platform = program.platform;
  OutputState& output = program.output;

  const FieldResult field =
      PromptInput(program, "Filename to send to: ", output.OutputFileName.view());
  output.OutputFileName = field.text.view();
  if (field.Cancelled()) {
    ShowStatusLines(program);
    return;
  }
  const std::string name = output.OutputFileName.str();

  FileHandle file = platform.OpenForReading(name);
  if (file == kNoFile) {
    // Taken as absent. Creating never replaces a file, so one that exists but could not be
    // read is left alone and reported here.
    file = platform.CreateNew(name);
    if (file == kNoFile) {
      ShowMessageWaitEsc(program, "Cannot create " + name);
      ShowStatusLines(program);
      return;
    }
  } else {
    // The answer may come long after this look: the append goes only to the file seen here.
    const FileIdentity seen = platform.IdentifyFile(file);
    platform.CloseFile(file);
    if (!AskAppend(program)) {
      ShowStatusLines(program);
      return;
    }
    // A failed open (the name swapped meanwhile onto something else, too) shows up as the
    // failure of the first write below.
    file = platform.OpenForAppend(name, seen);
  }

  const bool written = WriteOutputBlock(
      program.corpus, [&](std::string_view piece) { return platform.WriteFile(file, piece); });
  if (!written) return WriteFailed(program, file);
  // Closing is where buffered data reaches the disk, so its failure is a write failure too.
  if (!platform.CloseFile(file)) {
    ShowMessageWaitEsc(program, "File write error");
  }
  ShowStatusLines(program);
}

}  // namespace quillory
