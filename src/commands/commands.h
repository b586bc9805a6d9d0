// The commands: the message line and its prompts, Go to, the text search, printing and
// saving an entry, and the information box.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commands/command_state.h"
#include "console/line_input.h"
#include "corpus/corpus.h"
#include "viewer/viewer.h"

namespace quillory {

// The running program as the commands see it: the viewer's context and the commands' own
// state.
struct CommandContext : ViewerContext {
  using ViewerContext::ViewerContext;

  MessageLineState message;
  SearchState search;
  OutputState output;
  MarksState marks;
};

// Runs the command of `key` from the reader's key table (commands/key_table.h), letters
// upper-cased; nothing for a key without a row. Sets CommandKey to the key's code,
// upper-cased (Home and End tell themselves apart by it). False when the key ends the reader.
bool RunReaderKey(CommandContext& program, KeyCode key);
// The commands' state at start-up: global search from entry 1, the Go to text "1", no search
// text and no output file name.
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
// A 40-cell text field at column 12 of row 25 over `initial`: the text and the key that
// ended it (after Esc, `initial` again). Leaves the row blank.
FieldResult PromptInput(CommandContext& program, std::string_view prompt, std::string_view initial);

// --- Go to ---
// Asks for an entry number on row 25 in a 5-cell field over GotoText, which keeps the text
// the field was left with, and hands the row back. The number when the field was accepted
// and holds a valid one; nothing after Esc or an invalid number (which it reports).
std::optional<std::uint16_t> GotoPrompt(CommandContext& program);
// The G command: GotoPrompt, then the jump.
void GotoCommand(CommandContext& program);

// --- Search ---
// The search: a new one (F) asks for the text and the range; a repeat (R) asks nothing and
// goes on after the line of the last match. Then it searches, and shows and marks the first
// match or reports the failure.
void FindCommand(CommandContext& program, bool repeat);
// The F command: a new FindCommand.
void NewSearchCommand(CommandContext& program);
// The R command: the repeated FindCommand when there is a SearchText; nothing otherwise.
void RepeatCommand(CommandContext& program);
// The failure message for a repeat or a new search and the range, yellow on black, centred
// on row 25.
void ShowSearchFailure(CommandContext& program, bool repeat);

// --- Printing and saving ---
// The output block for the entry in EntryLines: two empty lines, then each line after
// 8 spaces, every line ending with CR LF.
std::string OutputBlock(const CorpusState& corpus);
// The P command: the output block as one job on the printer; "Printer not ready" when it is
// not or the job is refused, "Job sent; the server did not confirm it" when its fate never
// came back.
void PrintEntry(CommandContext& program);
// The T command: asks for a file name, then creates the file or appends to an existing one
// after asking, and writes the output block; failures are reported on row 25.
void SendToFile(CommandContext& program);

// Shows `message` centred on row 25 in white on black for a moment, then the status bar.
void ShowBriefMessage(CommandContext& program, std::string_view message);

// --- Marks ---
// Reads the marks file and finds the marked entries and the last one in the collection;
// a trouble with the file is kept in start_message.
void LoadReaderMarks(CommandContext& program);
// After start-up's menu: start_message, if any, until Esc.
void ShowMarksStartMessage(CommandContext& program);
// Whether entry `entry` is marked.
bool EntryMarked(const CommandContext& program, std::uint16_t entry);
// Makes `change` and merges it into the marks file; when the file cannot take it, the change
// is kept for the session and the reader told so once.
void ChangeMarks(CommandContext& program, const MarksChange& change);
// The * and S commands: marks the entry on screen, or unmarks it.
void ToggleMark(CommandContext& program);
// The L command: the window listing the marked entries.
void ShowMarksList(CommandContext& program);
// The B command: back to the entry on screen when the reader last quit.
void GoBackCommand(CommandContext& program);
// Notes the entry on screen as the last one, at quit.
void SaveLastEntry(CommandContext& program);

// --- Copy ---
// The C command: the entry's text to the terminal's clipboard.
void CopyEntry(CommandContext& program);

// --- Information box ---
// The I command: the information box until any key.
void ShowInfoBox(CommandContext& program);

}  // namespace quillory
