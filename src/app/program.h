// The program object: every subsystem's state in one place, on the platform it runs on,
// and the run from start-up to shut-down. A test builds a fresh Program on the scripted
// platform and drives it by keys.
#pragma once

#include "commands/commands.h"
#include "commands/key_table.h"
#include "console/console.h"
#include "corpus/corpus.h"
#include "platform/platform.h"

namespace quillory {

// What the program owns below the viewer; a base of Program so that it is built before the
// contexts that refer to it.
struct ProgramParts {
  // A console on `platform` and an empty collection state.
  explicit ProgramParts(Platform& platform) : owned_console(platform) {}
  Console owned_console;
  CorpusState owned_corpus;
};

// The viewer's and the commands' contexts over the program's own console and collection
// state; `data` is the collection start-up attaches.
struct Program : private ProgramParts, CommandContext {
  // A fresh program on `platform` showing `data`; RunProgram starts it.
  Program(Platform& platform, const CorpusData& data)
      : ProgramParts(platform), CommandContext(platform, owned_console, owned_corpus, data) {
    reader_keys = ReaderKeys();
    entry_marked = [this](std::uint16_t entry) { return EntryMarked(*this, entry); };
  }
};

// The start-up sequence: the viewer's first part, the commands' initial state and the
// marks, then the first page with the section menu open.
void StartUp(Program& program);
// The whole run: the console's start-up, StartUp, a trouble with the marks file if any, the
// command loop with the reader's keys, the entry on screen noted as the last, ShutDown.
// Returns the exit code 0.
int RunProgram(Program& program);

}  // namespace quillory
