// Printing the entry and writing it to a text file.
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

}  // namespace

std::string OutputBlock(const CorpusState& corpus) {
  std::string block;
  block.reserve(2 * kLineEnd.size() + static_cast<std::size_t>(corpus.LineCount) *
                                          (kMargin.size() + 80 + kLineEnd.size()));
  block.append(kLineEnd).append(kLineEnd);
  for (int n = 1; n <= corpus.LineCount; ++n) {
    block += kMargin;
    block += corpus.EntryLines[n].view();
    block += kLineEnd;
  }
  return block;
}

void PrintEntry(CommandContext& program) {
  Platform& platform = program.platform;
  if (!platform.PrinterReady()) {
    ShowMessageWaitEsc(program, "Printer not ready");
    return;
  }
  // A job the print server refuses is reported like a printer that is not ready, so a
  // failure never looks like success; one whose answer never came is neither.
  const std::string title = "Quillory entry " + NumberToText(program.viewer.CurrentEntry, 1);
  switch (platform.PrintJob(title, OutputBlock(program.corpus))) {
    case PrintOutcome::kPrinted:
      break;
    case PrintOutcome::kRefused:
      ShowMessageWaitEsc(program, "Printer not ready");
      break;
    case PrintOutcome::kUnknown:
      ShowMessageWaitEsc(program, "Job sent; the server did not confirm it");
      break;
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

  FileIdentity created;  // the file made here, if one is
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
    created = platform.IdentifyFile(file);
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

  // The whole block in one write on the O_APPEND descriptor, so that another program
  // appending to the same file puts its lines before or after the entry, never inside it.
  // A file made here that could not be filled, or whose close failed, goes again: the next
  // T would otherwise offer to append to an empty or cut file. A file that was there before
  // keeps what it had and what fitted.
  const bool written = platform.WriteFile(file, OutputBlock(program.corpus));
  // Closing is where buffered data reaches the disk, so its failure is a write failure too.
  const bool closed = platform.CloseFile(file);
  if (!written || !closed) {
    if (created != FileIdentity{}) platform.RemoveCreated(name, created);
    ShowMessageWaitEsc(program, "File write error");
  }
  ShowStatusLines(program);
}

}  // namespace quillory
