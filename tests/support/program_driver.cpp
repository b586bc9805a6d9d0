/*
 * Builds a program on a scripted platform, which has to be constructed first, and turns the end of
 * the script into an empty result.
 */
#include "support/program_driver.h"

#include "corpus/shipped_corpus.h"

namespace quillory::test {

ProgramDriver::ProgramDriver(DisplayKind kind, std::vector<std::string> arguments,
                             const CorpusData* data)
    : platform(kind, std::move(arguments)), program(platform, data ? *data : ShippedCorpus()) {}

std::optional<int> ProgramDriver::Run() {
  try {
    return RunProgram(program);
  } catch (const ScriptEnded&) {
    return std::nullopt;
  }
}

}  // namespace quillory::test
