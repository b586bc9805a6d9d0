// Quillory: a full-screen reader for a collection of quotations compiled into the program.
#include "commands/commands.h"
#include "corpus/shipped_corpus.h"
#include "platform/terminal_platform.h"
#include "viewer/viewer.h"

int main(int argc, char** argv) {
  quillory::TerminalPlatform platform(argc, argv);
  quillory::Program program(platform, quillory::ShippedCorpus());
  quillory::InstallCommands(program);
  return quillory::RunProgram(program);
}
