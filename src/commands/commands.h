// The commands: the message line and its prompts, Go to, the text search, printing and
// saving an entry, and the information box.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "commands/command_state.h"
#include "corpus/corpus.h"
#include "viewer/viewer.h"

namespace quillory {

struct CommandContext;
// A command behind a letter key of the command loop.
using Command = void (*)(CommandContext&);

// One row of the command-key table: a key (upper case) and the command it runs.
struct CommandRow {
  std::uint8_t key;
  Command command;
};

// The running program as the commands see it: the viewer's context, the commands' own
// state, and the command-key table.
struct CommandContext : ViewerContext {
  using ViewerContext::ViewerContext;

  MessageLineState message;
  SearchState search;
  OutputState output;
  std::span<const CommandRow> CommandKeys;  // filled by InstallCommands
};

// Fills CommandKeys with this library's command keys (commands/command_keys.inc).
void InstallCommands(CommandContext& program);
// Runs the command of `key` (upper case) from CommandKeys; nothing for a key without a row.
void RunCommandKey(CommandContext& program, std::uint8_t key);
// The commands' state at start-up: global search from entry 1, the Go to text "1", no search
// text and no output file name. RepeatMode stays as it is.
void ResetCommands(CommandContext& program);

// --- Message line (row 25) ---
inline constexpr int kMessageRow = 25;

// Blanks row 25 in CurrentAttr.
void ClearMessageLine(CommandContext& program);
// Shows the message with ".  Press Esc." until a plain Esc, then the status bar again.
void ShowMessageWaitEsc(CommandContext& program, std::string_view message);
// A one-key question at column 25 of row 25, light grey on black, with the cursor on its
// last character (the default answer). Reads keys until Enter, Esc or one of `answers`
// (capitals; a..z count as A..Z; extended keys never count) and returns it upper-cased.
// The question stays on the row.
std::uint8_t AskOneKey(CommandContext& program, std::string_view question,
                       std::string_view answers);
// A 40-cell text field at column 12 of row 25; sets PromptExitKey. Leaves the row blank.
std::string PromptInput(CommandContext& program, std::string_view prompt, std::string_view initial);

// --- Go to ---
// Asks for an entry number on row 25 in a 5-cell field over GotoText; hands the row back.
// The result counts only when PromptExitKey is not 27 afterwards.
std::uint16_t GotoPrompt(CommandContext& program);
// The G command: GotoPrompt, then the jump.
void GotoCommand(CommandContext& program);

// --- Search ---
// The F command (and R with RepeatMode set): asks for the text and the range unless
// repeating, searches, and shows and marks the first match or reports the failure.
void FindCommand(CommandContext& program);
// The R command: FindCommand in RepeatMode when there is a SearchText; nothing otherwise.
void RepeatCommand(CommandContext& program);
// The failure message for the mode and range, yellow on black, centred on row 25.
void ShowSearchFailure(CommandContext& program);

// --- Printing and saving ---
// The output block for the entry in EntryLines: two empty lines, then each line after
// 8 spaces, every line ending with CR LF.
std::string OutputBlock(const CorpusState& corpus);
// Hands the output block to `write` piece by piece (the two empty lines, then each line
// with its margin and line end), stopping at the first piece it refuses. True when none was.
bool WriteOutputBlock(const CorpusState& corpus,
                      const std::function<bool(std::string_view piece)>& write);
// The P command: the output block as one job on the printer, or "Printer not ready".
void PrintEntry(CommandContext& program);
// The T command: asks for a file name, then creates the file or appends to an existing one
// after asking, and writes the output block; failures are reported on row 25.
void SendToFile(CommandContext& program);

// --- Information box ---
// The I command: the information box until any key.
void ShowInfoBox(CommandContext& program);

}  // namespace quillory
