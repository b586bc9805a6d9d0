#include "cli/command_line.h"

#include <limits>

#include "text/text.h"

namespace quillory {

namespace {

// The shell commands (kCommand), and the options that refine them (command kNone).
enum class OptionId { kCommand, kSection, kSeed, kFull, kShort, kLong, kLength, kFile };

struct OptionEntry {
  std::string_view name;
  OptionId id;
  ShellCommand command;
  bool takes_value;
};

constexpr OptionEntry kOptions[] = {
    {"-h", OptionId::kCommand, ShellCommand::kHelp, false},
    {"--help", OptionId::kCommand, ShellCommand::kHelp, false},
    {"--version", OptionId::kCommand, ShellCommand::kVersion, false},
    {"--entry", OptionId::kCommand, ShellCommand::kEntry, true},
    {"--random", OptionId::kCommand, ShellCommand::kRandom, false},
    {"--today", OptionId::kCommand, ShellCommand::kToday, false},
    {"--find", OptionId::kCommand, ShellCommand::kFind, true},
    {"--sections", OptionId::kCommand, ShellCommand::kSections, false},
    {"--section", OptionId::kSection, ShellCommand::kNone, true},
    {"--seed", OptionId::kSeed, ShellCommand::kNone, true},
    {"--full", OptionId::kFull, ShellCommand::kNone, false},
    {"--short", OptionId::kShort, ShellCommand::kNone, false},
    {"--long", OptionId::kLong, ShellCommand::kNone, false},
    {"--length", OptionId::kLength, ShellCommand::kNone, true},
    {"--file", OptionId::kFile, ShellCommand::kNone, true},
};

// The commands a refining option goes with, as its message names them.
struct RefinerRule {
  OptionId id;
  std::string_view name;
  std::initializer_list<ShellCommand> commands;
  std::string_view command_names;
};

const RefinerRule kRefinerRules[] = {
    {OptionId::kSection,
     "--section",
     {ShellCommand::kRandom, ShellCommand::kToday, ShellCommand::kFind},
     "'--random', '--today' or '--find'"},
    {OptionId::kSeed, "--seed", {ShellCommand::kRandom}, "'--random'"},
    {OptionId::kFull, "--full", {ShellCommand::kFind}, "'--find'"},
    {OptionId::kShort,
     "--short",
     {ShellCommand::kRandom, ShellCommand::kToday, ShellCommand::kFind},
     "'--random', '--today' or '--find'"},
    {OptionId::kLong,
     "--long",
     {ShellCommand::kRandom, ShellCommand::kToday, ShellCommand::kFind},
     "'--random', '--today' or '--find'"},
    {OptionId::kLength,
     "--length",
     {ShellCommand::kRandom, ShellCommand::kToday, ShellCommand::kFind},
     "'--random', '--today' or '--find'"},
    {OptionId::kFile,
     "--file",
     {ShellCommand::kRandom, ShellCommand::kToday, ShellCommand::kFind, ShellCommand::kEntry},
     "'--random', '--today', '--find' or '--entry'"},
};

const OptionEntry* FindOption(std::string_view name) {
  for (const OptionEntry& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

std::string Quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

CommandLine UsageError(std::string reason) {
  CommandLine result;
  result.command = ShellCommand::kUsageError;
  result.error = std::move(reason);
  return result;
}

// A number as every shell option takes it: an optional "+" or "-", then decimal digits or
// "$" and hexadecimal digits, and nothing else (no spaces).
struct ShellNumber {
  bool negative = false;
  bool too_large = false;  // beyond 64 bits
  std::uint64_t magnitude = 0;
};

std::optional<ShellNumber> ReadShellNumber(std::string_view text) {
  ShellNumber number;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    number.negative = text.front() == '-';
    text.remove_prefix(1);
  }
  unsigned base = 10;
  if (!text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  for (const char c : text) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    if (number.magnitude > (kMax - digit) / base) number.too_large = true;
    if (!number.too_large) number.magnitude = number.magnitude * base + digit;
  }
  return number;
}

// The number `text` when it is one in first..last (first >= 0).
std::optional<std::uint64_t> NumberInRange(std::string_view text, std::uint64_t first,
                                           std::uint64_t last) {
  const std::optional<ShellNumber> number = ReadShellNumber(text);
  if (!number || number->too_large) return std::nullopt;
  if (number->negative && number->magnitude != 0) return std::nullopt;
  if (number->magnitude < first || number->magnitude > last) return std::nullopt;
  return number->magnitude;
}

// The reason of a usage error, without "quillory: "; none when all is well.
using Problem = std::optional<std::string>;

// What ReadCommandLine has gathered so far.
struct CommandLineReading {
  CommandLine result;
  std::string_view command_name;          // the shell command's option as given
  std::vector<OptionId> refiners;         // the refining options given, in order
  std::optional<std::string_view> stray;  // the first argument that is no shell option

  bool Given(OptionId id) const {
    for (const OptionId given : refiners) {
      if (given == id) return true;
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
Problem ReadRefiner(CommandLineReading& reading, const OptionEntry& option, std::string_view name,
                    std::string_view value) {
  CommandLine& result = reading.result;
  // --file alone may come again: each names one more file.
  if (option.id != OptionId::kFile && reading.Given(option.id)) {
    return "option " + Quoted(name) + " given twice";
  }
  reading.refiners.push_back(option.id);
  switch (option.id) {
    case OptionId::kSection:
      if (const auto section = NumberInRange(value, 1, kSectionCount)) {
        result.section = static_cast<int>(*section);
        return std::nullopt;
      }
      return "invalid section " + Quoted(value) + " - must be in the range 1..10";
    case OptionId::kSeed:
      if (const auto seed = NumberInRange(value, 0, std::numeric_limits<std::uint64_t>::max())) {
        result.seed = *seed;
        return std::nullopt;
      }
      return "invalid seed " + Quoted(value) + " - must be a whole number 0..18446744073709551615";
    case OptionId::kLength:
      if (const auto length = NumberInRange(value, 1, kMaxShortLength)) {
        result.length = static_cast<std::uint32_t>(*length);
        return std::nullopt;
      }
      return "invalid length " + Quoted(value) + " - must be in the range 1.." +
             std::to_string(kMaxShortLength);
    case OptionId::kFull:
      result.full = true;
      return std::nullopt;
    case OptionId::kShort:
    case OptionId::kLong:
      if (result.filter != LengthFilter::kAny) {
        return std::string("options '--short' and '--long' cannot be used together");
      }
      result.filter = option.id == OptionId::kShort ? LengthFilter::kShort : LengthFilter::kLong;
      return std::nullopt;
    case OptionId::kFile:
      if (value.empty()) return "option " + Quoted(name) + " needs a file name";
      result.files.emplace_back(value);
      return std::nullopt;
    case OptionId::kCommand:
      break;
  }
  return std::nullopt;
}

// A shell command's option (`name` as given), with its value when it takes one.
Problem ReadCommandOption(CommandLineReading& reading, const OptionEntry& option,
                          std::string_view name, std::string_view value) {
  CommandLine& result = reading.result;
  if (result.command != ShellCommand::kNone) {
    if (reading.command_name == option.name) return "option " + Quoted(name) + " given twice";
    return "options " + Quoted(reading.command_name) + " and " + Quoted(option.name) +
           " cannot be used together";
  }
  result.command = option.command;
  reading.command_name = option.name;
  if (result.command == ShellCommand::kEntry) {
    const std::optional<ShellNumber> number = ReadShellNumber(value);
    if (!number) {
      return "invalid entry number " + Quoted(value) +
             " - must be a whole number, in decimal or $ and hexadecimal";
    }
    // Out of range whatever the collection: kept as 0, so that the range check says so.
    const bool below_one = number->negative || number->magnitude == 0;
    result.entry = below_one || number->too_large ? 0 : number->magnitude;
    result.entry_text = value;
  } else if (result.command == ShellCommand::kFind) {
    if (value.empty()) return "option " + Quoted(name) + " needs a text to find";
    result.find_text = value;
  }
  return std::nullopt;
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
  for (const RefinerRule& rule : kRefinerRules) {
    if (!reading.Given(rule.id)) continue;
    if (command == ShellCommand::kNone) {
      return "option " + Quoted(rule.name) + " needs " + std::string(rule.command_names);
    }
    bool goes = false;
    for (const ShellCommand with : rule.commands) goes = goes || with == command;
    if (!goes) return "option " + Quoted(rule.name) + " does not go with " + Quoted(name);
  }
  if (reading.Given(OptionId::kLength) && reading.result.filter == LengthFilter::kAny) {
    return std::string("option '--length' needs '--short' or '--long'");
  }
  if (reading.Given(OptionId::kSection) && reading.Given(OptionId::kFile)) {
    return std::string("option '--section' does not go with '--file'");
  }
  return std::nullopt;  // with no command, the command line is the full-screen reader's
}

}  // namespace

CommandLine ReadCommandLine(std::span<const std::string_view> arguments) {
  // As GNU programs do, help and version come first and ignore what follows.
  if (!arguments.empty()) {
    const OptionEntry* first = FindOption(arguments.front());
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
    const OptionEntry* option = FindOption(name);
    if (option == nullptr) {
      if (!reading.stray) reading.stray = arguments[i];
      continue;
    }
    if (option->takes_value && !value) {
      if (i + 1 >= arguments.size()) {
        return UsageError("option " + Quoted(name) + " requires an argument");
      }
      value = arguments[++i];
    } else if (!option->takes_value && value) {
      return UsageError("option " + Quoted(name) + " doesn't allow an argument");
    }
    Problem problem = option->id == OptionId::kCommand
                          ? ReadCommandOption(reading, *option, name, value.value_or(""))
                          : ReadRefiner(reading, *option, name, value.value_or(""));
    if (problem) return UsageError(std::move(*problem));
  }
  if (Problem problem = CheckCombination(reading)) return UsageError(std::move(*problem));
  return reading.result;
}

CommandLine ReadCommandLine(int argc, char** argv) {
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return ReadCommandLine(arguments);
}

}  // namespace quillory
