// The viewer: the program's start-up, the command loop and shut-down, the entry page with
// its three bars, and the section menu.
#pragma once

#include <cstdint>
#include <string>

#include "viewer/program.h"

namespace quillory {

// The whole run: the console layers, StartUp, CommandLoop, ShutDown. Returns the exit code 0.
int RunProgram(Program& program);

void StartUp(Program& program);
void CommandLoop(Program& program);
void ShutDown(Program& program);

// Rows 2..24: the entry in EntryLines centred (and framed unless NoFrame); then the bars.
void ShowEntryPage(Program& program);
// Row 1 top bar, row 23 section title, row 25 status bar.
void ShowStatusLines(Program& program);
// Decimal digits of `value` (with "-" when negative), padded on the left with spaces to
// at least `width` characters; never cut.
std::string NumberToText(std::int32_t value, int width);

// The section menu over the entry page; Enter or Q jumps to the chosen section.
void SectionMenu(Program& program);

}  // namespace quillory
