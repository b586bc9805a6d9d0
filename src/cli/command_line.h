// The program's shell commands: --help, --version, --entry, --random, --today, --find and
// --sections print on standard output, from the compiled-in collection or the user's own
// fortune cookie files, with no terminal and no curses. Without any of them the command
// line belongs to the full-screen reader.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/corpus.h"

namespace quillory {

enum class ShellCommand {
  kNone,        // no shell option: the full-screen reader runs
  kUsageError,  // a shell option was misused; CommandLine::error says how
  kHelp,
  kVersion,
  kEntry,
  kRandom,
  kToday,
  kFind,
  kSections,
  kFavourites,
};

// Which texts --short and --long leave to --random, --today and --find.
enum class LengthFilter {
  kAny,
  kShort,  // at most `length` characters
  kLong,   // more than `length` characters
};

inline constexpr std::uint32_t kDefaultShortLength = 160;
inline constexpr std::uint32_t kMaxShortLength = 1000000;

// Exit statuses of the shell commands.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitNoMatch = 1;  // --find matched nothing, or a filter left nothing
inline constexpr int kExitTrouble = 2;  // a usage error, an entry out of range, a file or
                                        // write error

struct CommandLine {
  ShellCommand command = ShellCommand::kNone;
  // --entry, not yet checked against the range: 0 for a number below 1 or beyond 64 bits.
  std::uint64_t entry = 0;
  std::string entry_text;             // --entry as given, for the message when out of range
  int section = 0;                    // --section 1..10; 0 for the whole collection
  std::optional<std::uint64_t> seed;  // --seed; none means a seed from the clock
  std::string find_text;              // --find, UTF-8 as given
  bool full = false;                  // --full: --find and --favourites print each text whole
  bool favourites = false;            // --favourites: only the marked entries
  LengthFilter filter = LengthFilter::kAny;
  std::uint32_t length = kDefaultShortLength;  // --length: the longest short text
  std::vector<std::string> files;  // --file, in order: the user's texts replace the collection
  std::string error;               // the reason of a usage error, without "quillory: "
};

// The reason of a usage error, without "quillory: "; none when all is well.
using Problem = std::optional<std::string>;

inline constexpr std::size_t kMaxRefined = 5;

// One shell option: its name, the name of its value (empty: it takes none), its help line,
// the shell command it runs or (command kNone) the commands it refines, and how it reads
// its value into the command line, with the option's name as given for messages. --help's
// list and the parser's messages come from these rows. In the help, {total} stands for the
// number of entries and {short} for the default length of a short entry.
struct ShellOption {
  std::string_view name;
  std::string_view value;
  std::string_view help;
  ShellCommand command = ShellCommand::kNone;
  std::array<ShellCommand, kMaxRefined> refines{};  // kNone ends the list
  Problem (*read)(CommandLine& result, std::string_view name, std::string_view value) = nullptr;
  std::string_view short_name = {};  // another name, such as "-h"
  bool repeats = false;              // it may be given more than once
  // A refining option that is a command of its own when no command is given.
  ShellCommand alone = ShellCommand::kNone;
};

// Every shell option, in the order --help lists them.
std::span<const ShellOption> ShellOptions();
// --help's list of the options, from the table: the commands, then the options that refine
// them, each with its help line (wrapped within 79 columns); `total_entries` for {total}.
std::string OptionListText(std::uint16_t total_entries);

// Reads the arguments after the program name. Options taking a value accept it as the next
// argument or after "=". Any argument that is not a shell option is left to the reader when
// no shell option is given, and is a usage error beside one. With --help, -h or --version
// first, the rest is not looked at.
CommandLine ReadCommandLine(std::span<const std::string_view> arguments);
// The same over main's arguments.
CommandLine ReadCommandLine(int argc, char** argv);

// Runs a shell command (not kNone) over the collection, or over command_line.files, taking
// `now` as the time (for --today's day and --random's seed from the clock); appends what
// goes to standard output and standard error and returns the exit status.
int RunShellCommand(const CommandLine& command_line, const CorpusData& data,
                    std::chrono::system_clock::time_point now, std::string& out, std::string& err);
// The same at the time of the call.
int RunShellCommand(const CommandLine& command_line, const CorpusData& data, std::string& out,
                    std::string& err);
// The same, written to file descriptors 1 and 2, with the time from the clock or from
// QUILLORY_NOW (seconds since 1970, for tests). A closed pipe ends the program quietly by
// SIGPIPE, as it does cat or grep; another write failure is reported and gives status 2.
int RunShellCommand(const CommandLine& command_line, const CorpusData& data);

// An index 0..count - 1 (count >= 1) chosen by `seed`: the same seed gives the same index on
// every machine.
std::size_t PickIndex(std::uint64_t seed, std::size_t count);
// An entry among first..last (first <= last) chosen by `seed`, as PickIndex chooses.
std::uint16_t PickEntry(std::uint64_t seed, std::uint16_t first, std::uint16_t last);

// The local date at `now` (in the time zone of TZ) as days since 1970-01-01.
std::int64_t LocalDayNumber(std::time_t now);
// The index 0..count - 1 (count >= 1) that --today shows on `day`: over any `count`
// consecutive days every index comes once, so two days running never show the same one
// (when count > 1).
std::size_t DayPick(std::int64_t day, std::size_t count);

}  // namespace quillory
