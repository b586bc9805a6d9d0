#include "cli/command_line.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "text/text.h"

namespace quillory {

namespace {

std::string Quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

CommandLine UsageError(std::string reason) {
  CommandLine result;
  result.command = ShellCommand::kUsageError;
  result.error = std::move(reason);
  return result;
}

// The number `text` when it is one in first..last (first >= 0).
std::optional<std::uint64_t> NumberInRange(std::string_view text, std::uint64_t first,
                                           std::uint64_t last) {
  const std::optional<ParsedNumber> number = ParseNumber(text);
  if (!number || number->too_large) return std::nullopt;
  if (number->negative && number->magnitude != 0) return std::nullopt;
  if (number->magnitude < first || number->magnitude > last) return std::nullopt;
  return number->magnitude;
}

// --- The option table ---
// Each option is one row: its name, its value, its help line, the command it is or the
// commands it refines, and how its value is read. The parser's messages and --help's list
// of options come from these rows.

Problem ReadEntry(CommandLine& result, std::string_view, std::string_view value) {
  const std::optional<ParsedNumber> number = ParseNumber(value);
  if (!number) {
    return "invalid entry number " + Quoted(value) +
           " - must be a whole number, in decimal or $ and hexadecimal";
  }
  // Out of range whatever the collection: kept as 0, so that the range check says so.
  const bool below_one = number->negative || number->magnitude == 0;
  result.entry = below_one || number->too_large ? 0 : number->magnitude;
  result.entry_text = value;
  return std::nullopt;
}

Problem ReadFindText(CommandLine& result, std::string_view name, std::string_view value) {
  if (value.empty()) return "option " + Quoted(name) + " needs a text to find";
  result.find_text = value;
  return std::nullopt;
}

Problem ReadSection(CommandLine& result, std::string_view, std::string_view value) {
  if (const auto section = NumberInRange(value, 1, kSectionCount)) {
    result.section = static_cast<int>(*section);
    return std::nullopt;
  }
  return "invalid section " + Quoted(value) + " - must be in the range 1..10";
}

Problem ReadSeed(CommandLine& result, std::string_view, std::string_view value) {
  if (const auto seed = NumberInRange(value, 0, std::numeric_limits<std::uint64_t>::max())) {
    result.seed = *seed;
    return std::nullopt;
  }
  return "invalid seed " + Quoted(value) + " - must be a whole number 0..18446744073709551615";
}

Problem ReadLength(CommandLine& result, std::string_view, std::string_view value) {
  if (const auto length = NumberInRange(value, 1, kMaxShortLength)) {
    result.length = static_cast<std::uint32_t>(*length);
    return std::nullopt;
  }
  return "invalid length " + Quoted(value) + " - must be in the range 1.." +
         std::to_string(kMaxShortLength);
}

Problem ReadFilter(CommandLine& result, LengthFilter filter) {
  if (result.filter != LengthFilter::kAny) {
    return std::string("options '--short' and '--long' cannot be used together");
  }
  result.filter = filter;
  return std::nullopt;
}

Problem ReadFile(CommandLine& result, std::string_view name, std::string_view value) {
  if (value.empty()) return "option " + Quoted(name) + " needs a file name";
  result.files.emplace_back(value);
  return std::nullopt;
}

using enum ShellCommand;
constexpr std::array<ShellCommand, kMaxRefined> kSelecting = {kRandom, kToday, kFind};

// One row a line, not packed by clang-format.
// clang-format off
constexpr ShellOption kShellOptions[] = {
    {"--entry", "N", "entry N, 1..{total} (decimal, or $ and hexadecimal: $1F)", kEntry, {}, ReadEntry},
    {"--random", "", "one entry picked at random", kRandom},
    {"--today", "", "the entry of the day, another each day (for ~/.bashrc)", kToday},
    {"--find", "TEXT", "NUMBER: LINE for the first line of each entry holding TEXT (a..z match their capitals)", kFind, {}, ReadFindText},
    {"--sections", "", "each section's number, first entry, entry count and title", kSections},
    {"--help", "", "this text", kHelp, {}, nullptr, "-h"},
    {"--version", "", "the version, the copyright and the licence", kVersion},
    {"--favourites", "", "the entries marked in the reader, NUMBER: LINE as --find prints them; with --random or --today, one of them", kNone, {kRandom, kToday},
     [](CommandLine& r, std::string_view, std::string_view) -> Problem { r.favourites = true; return std::nullopt; }, "", false, kFavourites},
    {"--full", "", "each matching or marked entry whole, between % lines", kNone, {kFind, kFavourites},
     [](CommandLine& r, std::string_view, std::string_view) -> Problem { r.full = true; return std::nullopt; }},
    {"--section", "S", "only section S, 1..10", kNone, kSelecting, ReadSection},
    {"--short", "", "only entries of at most {short} characters, line ends counted", kNone, kSelecting,
     [](CommandLine& r, std::string_view, std::string_view) { return ReadFilter(r, LengthFilter::kShort); }},
    {"--long", "", "only entries of more than {short} characters", kNone, kSelecting,
     [](CommandLine& r, std::string_view, std::string_view) { return ReadFilter(r, LengthFilter::kLong); }},
    {"--length", "N", "with --short or --long: N characters instead of {short}", kNone, kSelecting, ReadLength},
    {"--seed", "K", "the same pick for the same K", kNone, {kRandom}, ReadSeed},
    {"--file", "FILE", "the texts of a fortune cookie file (texts between % lines) instead of the collection; it may be given more than once, and - is standard input. To a terminal, the texts' control characters show as ^X (as less shows them); to a pipe or a file their bytes pass as they are", kNone, {kRandom, kToday, kFind, kEntry}, ReadFile, "", true},
};
// clang-format on

// Every row has its help line and a name of the long form; a refining row names the commands
// it refines and a command's row none. (That a row with a value, or a refining one, has its
// reader is checked by a test: a function's address is no constant under the sanitizers.)
constexpr bool OptionsAreComplete() {
  for (const ShellOption& option : kShellOptions) {
    if (option.help.empty() || !option.name.starts_with("--")) return false;
    if ((option.command == kNone) == (option.refines[0] == kNone)) return false;
  }
  return true;
}
static_assert(OptionsAreComplete());

// The option that runs `command`.
std::string_view CommandName(ShellCommand command) {
  for (const ShellOption& option : kShellOptions) {
    if (option.command == command || option.alone == command) return option.name;
  }
  return {};
}

// The commands `option` refines, as "'--random', '--today' or '--find'" (quoted) or
// "--random, --today or --find".
std::string RefinedCommands(const ShellOption& option, bool quoted) {
  std::vector<std::string_view> names;
  for (const ShellCommand command : option.refines) {
    if (command != ShellCommand::kNone) names.push_back(CommandName(command));
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += quoted ? Quoted(names[i]) : std::string(names[i]);
  }
  return text;
}

const ShellOption* FindOption(std::string_view name) {
  for (const ShellOption& option : kShellOptions) {
    if (option.name == name || (!option.short_name.empty() && option.short_name == name)) {
      return &option;
    }
  }
  return nullptr;
}

// What ReadCommandLine has gathered so far.
struct CommandLineReading {
  CommandLine result;
  std::string_view command_name;             // the shell command's option as given
  std::vector<const ShellOption*> refiners;  // the refining options given, in order
  std::optional<std::string_view> stray;     // the first argument that is no shell option

  bool Given(std::string_view option_name) const {
    for (const ShellOption* given : refiners) {
      if (given->name == option_name) return true;
    }
    return false;
  }
};

// An argument as an option's name and, for "--name=value", its value.
struct SplitOption {
  std::string_view name;
  std::optional<std::string_view> value;
};

SplitOption SplitArgument(std::string_view argument) {
  if (argument.starts_with("--")) {
    const std::size_t equals = argument.find('=');
    if (equals != std::string_view::npos) {
      return {argument.substr(0, equals), argument.substr(equals + 1)};
    }
  }
  return {argument, std::nullopt};
}

// A refining option (`name` as given), with its value when it takes one.
Problem ReadRefiner(CommandLineReading& reading, const ShellOption& option, std::string_view name,
                    std::string_view value) {
  if (!option.repeats && reading.Given(option.name)) {
    return "option " + Quoted(name) + " given twice";
  }
  reading.refiners.push_back(&option);
  return option.read(reading.result, name, value);
}

// A shell command's option (`name` as given), with its value when it takes one.
Problem ReadCommandOption(CommandLineReading& reading, const ShellOption& option,
                          std::string_view name, std::string_view value) {
  CommandLine& result = reading.result;
  if (result.command != ShellCommand::kNone) {
    if (reading.command_name == option.name) return "option " + Quoted(name) + " given twice";
    return "options " + Quoted(reading.command_name) + " and " + Quoted(option.name) +
           " cannot be used together";
  }
  result.command = option.command;
  reading.command_name = option.name;
  return option.read != nullptr ? option.read(result, name, value) : std::nullopt;
}

// What only the whole command line shows: an argument left over, or a refining option
// without the command it goes with.
Problem CheckCombination(const CommandLineReading& reading) {
  const ShellCommand command = reading.result.command;
  const std::string_view name = reading.command_name;
  if (command != ShellCommand::kNone) {
    if (const std::optional<std::string_view> stray = reading.stray) {
      if (UpperCase(*stray) == "-B") {
        return "option '-B' belongs to the full-screen reader, not to " + Quoted(name);
      }
      if (stray->size() > 1 && stray->front() == '-') {
        return "unrecognized option " + Quoted(*stray);
      }
      return "unexpected argument " + Quoted(*stray);
    }
  }
  // In the table's order, so that the message is the same whatever the order given.
  for (const ShellOption& option : kShellOptions) {
    if (option.command != ShellCommand::kNone || !reading.Given(option.name)) continue;
    if (option.alone != ShellCommand::kNone && option.alone == command) continue;
    if (command == ShellCommand::kNone) {
      return "option " + Quoted(option.name) + " needs " + RefinedCommands(option, true);
    }
    if (std::find(option.refines.begin(), option.refines.end(), command) == option.refines.end()) {
      return "option " + Quoted(option.name) + " does not go with " + Quoted(name);
    }
  }
  if (reading.Given("--length") && reading.result.filter == LengthFilter::kAny) {
    return std::string("option '--length' needs '--short' or '--long'");
  }
  if (reading.Given("--favourites") && reading.Given("--file")) {
    return std::string("option '--favourites' does not go with '--file'");
  }
  if (reading.Given("--section") && reading.Given("--file")) {
    return std::string("option '--section' does not go with '--file'");
  }
  return std::nullopt;  // with no command, the command line is the full-screen reader's
}

}  // namespace

CommandLine ReadCommandLine(std::span<const std::string_view> arguments) {
  // As GNU programs do, help and version come first and ignore what follows.
  if (!arguments.empty()) {
    const ShellOption* first = FindOption(arguments.front());
    if (first != nullptr &&
        (first->command == ShellCommand::kHelp || first->command == ShellCommand::kVersion)) {
      CommandLine result;
      result.command = first->command;
      return result;
    }
  }
  CommandLineReading reading;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    auto [name, value] = SplitArgument(arguments[i]);
    const ShellOption* option = FindOption(name);
    if (option == nullptr) {
      if (!reading.stray) reading.stray = arguments[i];
      continue;
    }
    const bool takes_value = !option->value.empty();
    if (takes_value && !value) {
      if (i + 1 >= arguments.size()) {
        return UsageError("option " + Quoted(name) + " requires an argument");
      }
      value = arguments[++i];
    } else if (!takes_value && value) {
      return UsageError("option " + Quoted(name) + " doesn't allow an argument");
    }
    Problem problem = option->command != ShellCommand::kNone
                          ? ReadCommandOption(reading, *option, name, value.value_or(""))
                          : ReadRefiner(reading, *option, name, value.value_or(""));
    if (problem) return UsageError(std::move(*problem));
  }
  // A refining option that can stand alone is the command when no other is given.
  if (reading.result.command == ShellCommand::kNone) {
    for (const ShellOption* given : reading.refiners) {
      if (given->alone == ShellCommand::kNone) continue;
      reading.result.command = given->alone;
      reading.command_name = given->name;
      break;
    }
  }
  if (Problem problem = CheckCombination(reading)) return UsageError(std::move(*problem));
  return reading.result;
}

std::span<const ShellOption> ShellOptions() {
  return kShellOptions;
}

std::string OptionListText(std::uint16_t total_entries) {
  auto fill = [&](std::string_view help) {
    std::string text(help);
    for (const auto& [mark, value] :
         {std::pair<std::string_view, std::string>{"{total}", std::to_string(total_entries)},
          {"{short}", std::to_string(kDefaultShortLength)}}) {
      for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
        text.replace(at, mark.size(), value);
      }
    }
    return text;
  };
  // Each option: its names and value in 15 columns, then its help, wrapped at 79 columns
  // under itself; a refining option's help begins with the commands it goes with.
  constexpr std::size_t kHelpColumn = 17;
  constexpr std::size_t kWidth = 79;
  std::string out;
  for (const bool commands : {true, false}) {
    out += commands ? "These print on standard output and need no terminal:\n"
                    : "Options that refine them:\n";
    for (const ShellOption& option : kShellOptions) {
      const bool is_command =
          option.command != ShellCommand::kNone || option.alone != ShellCommand::kNone;
      if (is_command != commands) continue;
      std::string head = "  ";
      if (!option.short_name.empty()) head += std::string(option.short_name) + ", ";
      head += option.name;
      if (!option.value.empty()) head += " " + std::string(option.value);
      std::string help = fill(option.help);
      const bool names_commands = !is_command && !help.starts_with("with ");
      if (names_commands) help = "with " + RefinedCommands(option, false) + ": " + help;
      std::string line =
          head + std::string(kHelpColumn - std::min(head.size(), kHelpColumn - 1), ' ');
      std::size_t start = 0;
      while (start < help.size()) {
        std::size_t room = kWidth - line.size();
        std::size_t end = help.size();
        if (end - start > room) {
          end = help.rfind(' ', start + room);
          if (end == std::string::npos || end <= start) end = start + room;
        }
        line += help.substr(start, end - start);
        out += line + '\n';
        start = end;
        while (start < help.size() && help[start] == ' ') ++start;
        line = std::string(kHelpColumn, ' ');
      }
    }
  }
  return out;
}

CommandLine ReadCommandLine(int argc, char** argv) {
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return ReadCommandLine(arguments);
}

}  // namespace quillory
