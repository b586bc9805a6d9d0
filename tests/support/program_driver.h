// Runs the whole program on the scripted platform: a fresh Program, driven by the keys a
// test queues, until the keys run out or Q ends it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "commands/commands.h"
#include "corpus/corpus.h"
#include "platform/scripted_platform.h"

namespace quillory::test {

class ProgramDriver {
 public:
  // On the shipped collection, or on `data`.
  explicit ProgramDriver(DisplayKind kind = DisplayKind::kColour,
                         std::vector<std::string> arguments = {}, const CorpusData* data = nullptr);

  ScriptedPlatform platform;
  Program program;

  // Runs RunProgram until Q (returns its exit code) or until the script runs out of keys
  // (returns nullopt); the screen then shows what the program drew up to that point.
  std::optional<int> Run();
  // The screen as it stands.
  const Screen& screen() { return platform.screen(); }
};

}  // namespace quillory::test
