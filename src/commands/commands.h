// The commands: the message line and its prompts, Go to, the text search, printing and
// saving an entry, and the information box.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "viewer/program.h"

namespace quillory {

// Fills program.commands with the commands of this library.
void InstallCommands(Program& program);

// --- Message line (row 25) ---
inline constexpr int kMessageRow = 25;

void ClearMessageLine(Program& program);
// Shows the message with ".  Press Esc." until a plain Esc, then the status bar again.
void ShowMessageWaitEsc(Program& program, std::string_view message);
// A one-key question at column 25 of row 25, light grey on black, with the cursor on its
// last character (the default answer). Reads keys until Enter, Esc or one of `answers`
// (capitals; a..z count as A..Z; extended keys never count) and returns it upper-cased.
// The question stays on the row.
std::uint8_t AskOneKey(Program& program, std::string_view question, std::string_view answers);
// A 40-cell text field at column 12 of row 25; sets PromptExitKey. Leaves the row blank.
std::string PromptInput(Program& program, std::string_view prompt, std::string_view initial);

// --- Go to ---
// Asks for an entry number on row 25 in a 5-cell field over GotoText; hands the row back.
// The result counts only when PromptExitKey is not 27 afterwards.
std::uint16_t GotoPrompt(Program& program);
// The G command: GotoPrompt, then the jump.
void GotoCommand(Program& program);

// --- Search ---
void FindCommand(Program& program);
void ShowSearchFailure(Program& program);

// --- Printing and saving ---
// The output block for the entry in EntryLines: two empty lines, then each line after
// 8 spaces, every line ending with CR LF.
std::string OutputBlock(const CorpusState& corpus);
void PrintEntry(Program& program);
void SendToFile(Program& program);

// --- Information box ---
void ShowInfoBox(Program& program);

}  // namespace quillory
