// The program's shell commands: --help, --version, --entry, --random, --find and --sections
// print on standard output from the compiled-in collection, with no terminal and no curses.
// Without any of them the command line belongs to the full-screen reader.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "corpus/corpus.h"

namespace quillory {

enum class ShellCommand {
  kNone,        // no shell option: the full-screen reader runs
  kUsageError,  // a shell option was misused; CommandLine::error says how
  kHelp,
  kVersion,
  kEntry,
  kRandom,
  kFind,
  kSections,
};

// Exit statuses of the shell commands.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitNoMatch = 1;  // --find matched nothing
inline constexpr int kExitTrouble = 2;  // a usage error, an entry out of range, a write error

struct CommandLine {
  ShellCommand command = ShellCommand::kNone;
  std::int32_t entry = 0;             // --entry, converted but not yet checked against the range
  std::string entry_text;             // --entry as given, for the message when out of range
  int section = 0;                    // --section 1..10; 0 for the whole collection
  std::optional<std::uint64_t> seed;  // --seed; none means a seed from the clock
  std::string find_text;              // --find, UTF-8 as given
  std::string error;                  // the reason of a usage error, without "quillory: "
};

// Reads the arguments after the program name. Options taking a value accept it as the next
// argument or after "=". Any argument that is not a shell option is left to the reader when
// no shell option is given, and is a usage error beside one.
CommandLine ReadCommandLine(std::span<const std::string_view> arguments);
// The same over main's arguments.
CommandLine ReadCommandLine(int argc, char** argv);

// Runs a shell command (not kNone) over the collection, appending what goes to standard
// output and standard error; returns the exit status.
int RunShellCommand(const CommandLine& command_line, const CorpusData& data, std::string& out,
                    std::string& err);
// The same, written to file descriptors 1 and 2. A closed pipe ends the program quietly by
// SIGPIPE, as it does cat or grep; another write failure is reported and gives status 2.
int RunShellCommand(const CommandLine& command_line, const CorpusData& data);

// The lines of the decoded entry as shown on the page, for the shell: UTF-8, the entry's own
// indentation, no trailing spaces, no empty lines before the first or after the last text,
// each line ending with LF.
std::string EntryText(const CorpusState& corpus);

// An entry among first..last (first <= last) chosen by `seed`: the same seed gives the same
// entry on every machine.
std::uint16_t PickEntry(std::uint64_t seed, std::uint16_t first, std::uint16_t last);

}  // namespace quillory
