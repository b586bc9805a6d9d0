// Quillory: a full-screen reader for a collection of quotations compiled into the program.
#include "app/program.h"
#include "cli/command_line.h"
#include "corpus/shipped_corpus.h"
#include "platform/terminal_platform.h"

int main(int argc, char** argv) {
  // The shell commands print and end before anything touches the terminal.
  const quillory::CommandLine command_line = quillory::ReadCommandLine(argc, argv);
  if (command_line.command != quillory::ShellCommand::kNone) {
    return quillory::RunShellCommand(command_line, quillory::ShippedCorpus());
  }
  quillory::TerminalPlatform platform(argc, argv);
  quillory::Program program(platform, quillory::ShippedCorpus());
  return quillory::RunProgram(program);
}
