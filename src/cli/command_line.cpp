#include "cli/command_line.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "corpus/search.h"
#include "help/key_help.h"
#include "platform/cp437.h"
#include "quillory_version.h"
#include "text/text.h"

namespace quillory {

namespace {

// The shell commands, and the two options that refine them (command kNone).
enum class OptionId { kCommand, kSection, kSeed };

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
    {"--find", OptionId::kCommand, ShellCommand::kFind, true},
    {"--sections", OptionId::kCommand, ShellCommand::kSections, false},
    {"--section", OptionId::kSection, ShellCommand::kNone, true},
    {"--seed", OptionId::kSeed, ShellCommand::kNone, true},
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

bool ReadSeed(std::string_view text, std::uint64_t& seed) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, seed);
  return !text.empty() && error == std::errc() && stop == end;
}

// The reason of a usage error, without "quillory: "; none when all is well.
using Problem = std::optional<std::string>;

// What ReadCommandLine has gathered so far.
struct CommandLineReading {
  CommandLine result;
  std::string_view command_name;  // the shell command's option as given
  bool section_given = false;
  bool seed_given = false;
  std::optional<std::string_view> stray;  // the first argument that is no shell option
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

Problem ReadSection(CommandLineReading& reading, std::string_view value) {
  std::int32_t section = 0;
  if (reading.section_given) return "option '--section' given twice";
  if (!ConvertNumber(value, section) || section < 1 || section > kSectionCount) {
    return "invalid section " + Quoted(value) + " - must be in the range 1..10";
  }
  reading.section_given = true;
  reading.result.section = section;
  return std::nullopt;
}

Problem ReadSeedOption(CommandLineReading& reading, std::string_view value) {
  std::uint64_t seed = 0;
  if (reading.seed_given) return "option '--seed' given twice";
  if (!ReadSeed(value, seed)) {
    return "invalid seed " + Quoted(value) + " - must be a whole number 0..18446744073709551615";
  }
  reading.seed_given = true;
  reading.result.seed = seed;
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
    if (!ConvertNumber(value, result.entry)) return "invalid entry number " + Quoted(value);
    result.entry_text = value;
  } else if (result.command == ShellCommand::kFind) {
    result.find_text = value;
  }
  return std::nullopt;
}

Problem ReadOption(CommandLineReading& reading, const OptionEntry& option, std::string_view name,
                   std::string_view value) {
  switch (option.id) {
    case OptionId::kSection:
      return ReadSection(reading, value);
    case OptionId::kSeed:
      return ReadSeedOption(reading, value);
    case OptionId::kCommand:
      break;
  }
  return ReadCommandOption(reading, option, name, value);
}

// What only the whole command line shows: an argument left over, or --section or --seed
// without a command they go with.
Problem CheckCombination(const CommandLineReading& reading) {
  const ShellCommand command = reading.result.command;
  const std::string_view name = reading.command_name;
  if (command == ShellCommand::kNone) {
    if (reading.section_given) return "option '--section' needs '--random' or '--find'";
    if (reading.seed_given) return "option '--seed' needs '--random'";
    return std::nullopt;  // the command line is the full-screen reader's
  }
  if (const std::optional<std::string_view> stray = reading.stray) {
    if (UpperCase(*stray) == "-B") {
      return "option '-B' belongs to the full-screen reader, not to " + Quoted(name);
    }
    if (stray->size() > 1 && stray->front() == '-') return "unrecognized option " + Quoted(*stray);
    return "unexpected argument " + Quoted(*stray);
  }
  if (reading.section_given && command != ShellCommand::kRandom && command != ShellCommand::kFind) {
    return "option '--section' does not go with " + Quoted(name);
  }
  if (reading.seed_given && command != ShellCommand::kRandom) {
    return "option '--seed' does not go with " + Quoted(name);
  }
  return std::nullopt;
}

std::string_view TrimRight(std::string_view line) {
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  return line;
}

// The reader's keys, from the key-help table, under their heading.
std::string ReaderKeysText() {
  std::string text(KeyPlaceTitle(KeyPlace::kReader));
  text += ":\n";
  for (const std::string& line : KeyHelpLines(KeyPlace::kReader, 24)) text += "  " + line + '\n';
  return text;
}

std::string HelpText(const CorpusState& corpus) {
  const std::string total = std::to_string(corpus.TotalEntries);
  return "Usage: quillory [-B]\n"
         "       quillory --entry N | --random [--section S] [--seed K]\n"
         "       quillory --find TEXT [--section S] | --sections | --help | --version\n"
         "\n"
         "Without options, the full-screen reader of " +
         total +
         " quotations opens on the terminal;\n"
         "-B (or -b) leaves out the frame around the entry.\n"
         "\n"
         "These print on standard output and need no terminal:\n"
         "  --entry N      entry N, 1.." +
         total +
         " (decimal, or $ and hexadecimal: $1F)\n"
         "  --random       one entry picked at random\n"
         "  --find TEXT    NUMBER: LINE for the first line of each entry holding TEXT\n"
         "                 (a..z match their capitals)\n"
         "  --sections     each section's number, first entry, entry count and title\n"
         "  --section S    with --random or --find: only section S, 1..10\n"
         "  --seed K       with --random: the same pick for the same K\n"
         "  -h, --help     this text\n"
         "  --version      the version and the size of the collection\n"
         "\n" +
         ReaderKeysText() +
         "\n"
         "Exit status: 0 done, 1 --find matched nothing, 2 a usage error, an entry\n"
         "out of range or a write error.\n"
         "The manual page: man quillory.\n";
}

std::string SectionsText(const CorpusState& corpus) {
  std::string out;
  for (int s = 1; s <= kSectionCount; ++s) {
    const std::uint16_t first = corpus.SectionTable[s];
    const int count = SectionLastEntry(corpus, first) - first + 1;
    char columns[32];
    std::snprintf(columns, sizeof columns, "%2d %5u %5d  ", s, unsigned{first}, count);
    out += columns;
    out += Cp437ToUtf8(kSectionTitleTexts[static_cast<std::size_t>(s - 1)]);
    out += '\n';
  }
  return out;
}

// Every entry of first..last that holds the text: its number and its first matching line.
std::string FindText(CorpusState& corpus, std::string_view utf8_text, std::uint16_t first,
                     std::uint16_t last) {
  // A character the code page lacks, or broken UTF-8, becomes code 0, which no line holds,
  // so such a text matches nothing rather than matching a stand-in.
  const std::string cp437 = Utf8ToCp437(utf8_text, 0);
  if (cp437.find('\0') != std::string::npos) return {};
  // Built once: the text is the same for every entry.
  const SubstringSearch pattern(UpperCase(cp437));
  std::string out;
  // Each search goes on from the entry after the last one found; only a found entry is
  // decoded a second time, for its line as the page shows it.
  for (std::uint32_t n = first; n <= last;) {
    const SearchResult found =
        SearchCollection(corpus, pattern, SearchFrom::Start(static_cast<std::uint16_t>(n)), last);
    if (found.outcome != SearchOutcome::kFound) break;
    LoadEntry(corpus, found.entry);
    const LineString& line = corpus.EntryLines[found.line];
    out += std::to_string(found.entry) + ": " + Cp437ToUtf8(TrimRight(line.view())) + '\n';
    n = found.entry + 1u;
  }
  return out;
}

std::uint64_t ClockSeed() {
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch() /
                                    std::chrono::nanoseconds(1));
}

bool WriteAll(int fd, std::string_view bytes, int& error) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

CommandLine ReadCommandLine(std::span<const std::string_view> arguments) {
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
    if (Problem problem = ReadOption(reading, *option, name, value.value_or(""))) {
      return UsageError(std::move(*problem));
    }
  }
  if (Problem problem = CheckCombination(reading)) return UsageError(std::move(*problem));
  return reading.result;
}

CommandLine ReadCommandLine(int argc, char** argv) {
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return ReadCommandLine(arguments);
}

std::string EntryText(const CorpusState& corpus) {
  int first = 1;
  int last = corpus.LineCount;
  auto blank = [&](int i) {
    return TrimRight(corpus.EntryLines[static_cast<std::size_t>(i)].view()).empty();
  };
  while (first <= last && blank(first)) ++first;
  while (last >= first && blank(last)) --last;
  std::string out;
  for (int i = first; i <= last; ++i) {
    out += Cp437ToUtf8(TrimRight(corpus.EntryLines[static_cast<std::size_t>(i)].view()));
    out += '\n';
  }
  return out;
}

std::uint16_t PickEntry(std::uint64_t seed, std::uint16_t first, std::uint16_t last) {
  // mt19937_64 gives the same numbers everywhere, unlike uniform_int_distribution; drawing
  // again below 2^64 mod span keeps every entry equally likely.
  std::mt19937_64 engine(seed);
  const std::uint64_t span = std::uint64_t{last} - first + 1;
  const std::uint64_t threshold = (0 - span) % span;
  std::uint64_t draw = engine();
  while (draw < threshold) draw = engine();
  return static_cast<std::uint16_t>(first + draw % span);
}

int RunShellCommand(const CommandLine& command_line, const CorpusData& data, std::string& out,
                    std::string& err) {
  CorpusState corpus;
  AttachCorpus(corpus, data);
  const std::uint16_t first =
      command_line.section == 0 ? std::uint16_t{1} : corpus.SectionTable[command_line.section];
  const std::uint16_t last =
      command_line.section == 0 ? corpus.TotalEntries : SectionLastEntry(corpus, first);

  switch (command_line.command) {
    case ShellCommand::kNone:
      err += "quillory: no shell command to run\n";
      return kExitTrouble;
    case ShellCommand::kUsageError:
      err += "quillory: " + command_line.error + "\nTry 'quillory --help' for more information.\n";
      return kExitTrouble;
    case ShellCommand::kHelp:
      out += HelpText(corpus);
      return kExitSuccess;
    case ShellCommand::kVersion:
      out +=
          "quillory " QUILLORY_VERSION " (" + std::to_string(corpus.TotalEntries) + " entries)\n";
      return kExitSuccess;
    case ShellCommand::kEntry:
      if (command_line.entry < 1 || command_line.entry > corpus.TotalEntries) {
        err += "quillory: invalid entry number " + Quoted(command_line.entry_text) +
               " - must be in the range 1.." + std::to_string(corpus.TotalEntries) + "\n";
        return kExitTrouble;
      }
      LoadEntry(corpus, static_cast<std::uint16_t>(command_line.entry));
      out += EntryText(corpus);
      return kExitSuccess;
    case ShellCommand::kRandom:
      LoadEntry(corpus, PickEntry(command_line.seed.value_or(ClockSeed()), first, last));
      out += EntryText(corpus);
      return kExitSuccess;
    case ShellCommand::kFind: {
      const std::string found = FindText(corpus, command_line.find_text, first, last);
      out += found;
      return found.empty() ? kExitNoMatch : kExitSuccess;
    }
    case ShellCommand::kSections:
      out += SectionsText(corpus);
      return kExitSuccess;
  }
  return kExitTrouble;
}

int RunShellCommand(const CommandLine& command_line, const CorpusData& data) {
  // A reader that stops early, like head, closes the pipe: end quietly by SIGPIPE even when
  // the parent left the signal ignored or blocked.
  std::signal(SIGPIPE, SIG_DFL);
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigprocmask(SIG_UNBLOCK, &pipe_signal, nullptr);

  std::string out;
  std::string err;
  int status = RunShellCommand(command_line, data, out, err);
  int error = 0;
  if (!WriteAll(STDOUT_FILENO, out, error)) {
    if (error == EPIPE) return 128 + SIGPIPE;
    err += std::string("quillory: write error: ") + std::strerror(error) + "\n";
    status = kExitTrouble;
  }
  WriteAll(STDERR_FILENO, err, error);
  return status;
}

}  // namespace quillory
