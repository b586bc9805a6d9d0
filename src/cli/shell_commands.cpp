#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <numeric>
#include <optional>
#include <random>

#include "cli/command_line.h"
#include "cli/cookie_files.h"
#include "commands/key_table.h"
#include "corpus/search.h"
#include "help/key_help.h"
#include "marks/marks.h"
#include "platform/data_folder.h"
#include "platform/posix_files.h"
#include "quillory_version.h"
#include "text/cp437.h"
#include "text/text.h"

namespace quillory {

namespace {

std::string Quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

std::string_view TrimRight(std::string_view line, std::string_view blanks = " ") {
  while (!line.empty() && blanks.find(line.back()) != std::string_view::npos) {
    line.remove_suffix(1);
  }
  return line;
}

// The reader's keys, from the key table, under their heading.
std::string ReaderKeysText() {
  std::string text(KeyPlaceTitle(KeyPlace::kReader));
  text += ":\n";
  for (const std::string& line : KeyHelpLines(ReaderKeys(), KeyPlace::kReader, 24))
    text += "  " + line + '\n';
  return text;
}

std::string HelpText(const CorpusState& corpus) {
  const std::string total = std::to_string(corpus.TotalEntries);
  return "Usage: quillory [-B]\n"
         "       quillory OPTION [OPTION]...\n"
         "\n"
         "Without options, the full-screen reader of " +
         total +
         " quotations opens on the\n"
         "terminal; -B (or -b) leaves out the frame around the entry. The texts of\n"
         "sections 3, 5, 7 and 9 are Quillory's own; the others come from Debian's\n"
         "fortune files.\n"
         "\n" +
         OptionListText(corpus.TotalEntries) +
         "Numbers are decimal, or $ and hexadecimal, with no spaces.\n"
         "\n" +
         ReaderKeysText() +
         "\n"
         "Exit status: 0 done, 1 --find matched nothing, a length left nothing or\n"
         "there are no marked entries, 2 a usage error, an entry out of range, a\n"
         "file that cannot be read or a write error.\n"
         "The full manual: man quillory\n"
         "Report bugs to: " QUILLORY_BUG_ADDRESS "\n";
}

std::string VersionText(const CorpusState& corpus) {
  return "quillory " QUILLORY_VERSION
         "\n"
         "Copyright (C) 2026 The Quillory developers\n"
         "License MIT: <https://opensource.org/licenses/MIT>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n"
         "\n"
         "The collection holds " +
         std::to_string(corpus.TotalEntries) +
         " entries. The texts of sections 3, 5, 7 and 9 are\n"
         "Quillory's own, under the same licence; the others come from Debian's\n"
         "fortune files (the fortunes and fortunes-min packages), under their BSD\n"
         "licence.\n";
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

// The texts a command works on: entries first..last of the collection.
class ShellTexts {
 public:
  ShellTexts(CorpusState& corpus, std::uint32_t first, std::uint32_t last)
      : corpus_(&corpus), first_(first), last_(last) {}

  std::uint32_t First() const { return first_; }
  std::uint32_t Last() const { return last_; }
  std::uint32_t Count() const { return last_ - first_ + 1; }

  // Text n as the shell prints it, every line ending with LF.
  std::string Text(std::uint32_t n) {
    LoadEntry(*corpus_, static_cast<std::uint16_t>(n));
    return EntryText(*corpus_);
  }
  // Its length as --short and --long count it.
  std::size_t Length(std::uint32_t n) {
    LoadEntry(*corpus_, static_cast<std::uint16_t>(n));
    return EntryLength(*corpus_);
  }

  // Every entry that holds the text to find, in order, with its first line that holds it,
  // as `found` is told them. a..z match their capitals.
  template <typename Found>
  void Find(std::string_view utf8_text, Found&& found) {
    // A character the code page lacks, or broken UTF-8, becomes code 0, which no line
    // holds, so such a text matches nothing rather than matching a stand-in.
    const std::string cp437 = Utf8ToCp437(utf8_text, 0);
    if (cp437.find('\0') != std::string::npos) return;
    // Built once: the text is the same for every entry.
    const SubstringSearch pattern(UpperCase(cp437));
    // Each search goes on from the entry after the last one found; only a found entry is
    // decoded a second time, for its line as the page shows it.
    for (std::uint32_t n = first_; n <= last_;) {
      const SearchResult result =
          SearchCollection(*corpus_, pattern, SearchFrom::Start(static_cast<std::uint16_t>(n)),
                           static_cast<std::uint16_t>(last_));
      if (result.outcome != SearchOutcome::kFound) break;
      LoadEntry(*corpus_, result.entry);
      found(result.entry, Cp437ToUtf8(TrimRight(corpus_->EntryLines[result.line].view())));
      n = result.entry + 1u;
    }
  }

 private:
  CorpusState* corpus_ = nullptr;
  std::uint32_t first_;
  std::uint32_t last_;
};

bool PassesFilter(const CommandLine& command_line, std::size_t length) {
  switch (command_line.filter) {
    case LengthFilter::kAny:
      return true;
    case LengthFilter::kShort:
      return length <= command_line.length;
    case LengthFilter::kLong:
      return length > command_line.length;
  }
  return true;
}

// The numbers of the texts a length filter leaves.
std::vector<std::uint32_t> FilteredTexts(const CommandLine& command_line, ShellTexts& texts) {
  std::vector<std::uint32_t> left;
  for (std::uint32_t n = texts.First(); n <= texts.Last(); ++n) {
    if (PassesFilter(command_line, texts.Length(n))) left.push_back(n);
  }
  return left;
}

std::string NothingLeftMessage(const CommandLine& command_line) {
  const bool files = !command_line.files.empty();
  std::string message = files ? "quillory: no text of " : "quillory: no entry of ";
  const std::string characters = std::to_string(command_line.length) +
                                 (command_line.length == 1 ? " character" : " characters");
  message += command_line.filter == LengthFilter::kShort ? characters + " or fewer"
                                                         : "more than " + characters;
  if (files) {
    message += " in the files given";
  } else if (command_line.section != 0) {
    message += " in section " + std::to_string(command_line.section);
  }
  return message + "\n";
}

std::string InvalidEntryMessage(const CommandLine& command_line, std::uint32_t count) {
  return "quillory: invalid entry number " + Quoted(command_line.entry_text) +
         " - must be in the range 1.." + std::to_string(count) + "\n";
}

// --seed, or else one from the clock.
std::uint64_t RandomSeed(const CommandLine& command_line,
                         std::chrono::system_clock::time_point now) {
  const auto clock_seed = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count());
  return command_line.seed.value_or(clock_seed);
}

// The entries marked in the reader, in order, found by their texts' keys (a text no longer
// in the collection is left out); or why the marks file cannot be read. The shell only reads
// it: a damaged file is the reader's to move aside.
struct MarkedEntries {
  std::vector<std::uint32_t> entries;
  std::string error;
};

MarkedEntries ReadMarkedEntries(const CorpusData& data) {
  const std::filesystem::path where = DefaultDataFolder();
  PosixDataFolder folder(where);
  const FolderRead read = folder.Read(kMarksFileName);
  const std::string path = (where / kMarksFileName).string();
  MarkedEntries result;
  if (read.error == ENOENT) return result;
  if (read.error != 0) {
    result.error = "cannot read " + path + ": " + std::strerror(read.error);
    return result;
  }
  const std::optional<Marks> marks = ParseMarks(read.bytes);
  if (!marks) {
    result.error = "the marks file " + path + " is damaged (the reader moves it aside)";
    return result;
  }
  KeyIndex index(data);
  for (const Mark& mark : marks->marked) {
    if (const auto entry = index.Find(mark.key, mark.entry)) result.entries.push_back(*entry);
  }
  std::sort(result.entries.begin(), result.entries.end());
  result.entries.erase(std::unique(result.entries.begin(), result.entries.end()),
                       result.entries.end());
  return result;
}

int RunOverTexts(const CommandLine& command_line, ShellTexts& texts,
                 std::chrono::system_clock::time_point now, std::string& out, std::string& err,
                 const std::vector<std::uint32_t>* marked = nullptr) {
  const ShellCommand command = command_line.command;
  if (command == ShellCommand::kEntry) {
    if (command_line.entry < 1 || command_line.entry > texts.Count()) {
      err += InvalidEntryMessage(command_line, texts.Count());
      return kExitTrouble;
    }
    out += texts.Text(static_cast<std::uint32_t>(command_line.entry));
    return kExitSuccess;
  }

  // Without a length filter or the marks every text of the range is a candidate, and none
  // is decoded to find out.
  const bool filtered = command_line.filter != LengthFilter::kAny || marked != nullptr;
  std::vector<std::uint32_t> candidates;
  if (marked != nullptr) {
    for (const std::uint32_t n : *marked) {
      if (n >= texts.First() && n <= texts.Last()) candidates.push_back(n);
    }
    if (candidates.empty()) {
      err += "quillory: no marked entries";
      if (command_line.section != 0) err += " in section " + std::to_string(command_line.section);
      err += "\n";
      return kExitNoMatch;
    }
    std::erase_if(candidates,
                  [&](std::uint32_t n) { return !PassesFilter(command_line, texts.Length(n)); });
  } else if (filtered) {
    candidates = FilteredTexts(command_line, texts);
  }
  if (filtered && candidates.empty()) {
    err += NothingLeftMessage(command_line);
    return kExitNoMatch;
  }
  const std::size_t count = filtered ? candidates.size() : texts.Count();
  auto candidate = [&](std::size_t i) {
    return filtered ? candidates[i] : texts.First() + static_cast<std::uint32_t>(i);
  };

  switch (command) {
    case ShellCommand::kRandom:
      out += texts.Text(candidate(PickIndex(RandomSeed(command_line, now), count)));
      return kExitSuccess;
    case ShellCommand::kToday: {
      const std::int64_t day = LocalDayNumber(std::chrono::system_clock::to_time_t(now));
      out += texts.Text(candidate(DayPick(day, count)));
      return kExitSuccess;
    }
    case ShellCommand::kFavourites:
      for (std::size_t i = 0; i < count; ++i) {
        const std::string text = texts.Text(candidate(i));
        if (command_line.full) {
          if (i > 0) out += "%\n";
          out += text;
        } else {
          out += std::to_string(candidate(i)) + ": " + text.substr(0, text.find('\n')) + '\n';
        }
      }
      return kExitSuccess;
    case ShellCommand::kFind: {
      bool any = false;
      texts.Find(command_line.find_text, [&](std::uint32_t n, const std::string& line) {
        if (filtered && !std::binary_search(candidates.begin(), candidates.end(), n)) return;
        if (command_line.full) {
          if (any) out += "%\n";
          out += texts.Text(n);
        } else {
          out += std::to_string(n) + ": " + line + '\n';
        }
        any = true;
      });
      return any ? kExitSuccess : kExitNoMatch;
    }
    default:
      break;
  }
  err += "quillory: no shell command to run\n";
  return kExitTrouble;
}

// An index 0..count - 1 (count >= 1) from `engine`. mt19937_64 gives the same numbers
// everywhere, unlike uniform_int_distribution; drawing again below 2^64 mod count keeps
// every index equally likely.
std::size_t Draw(std::mt19937_64& engine, std::size_t count) {
  const std::uint64_t span = count;
  const std::uint64_t threshold = (0 - span) % span;
  std::uint64_t draw = engine();
  while (draw < threshold) draw = engine();
  return static_cast<std::size_t>(draw % span);
}

// After the k-th of a stream of candidates replaced the pick, the number of the next one to
// replace it, each later candidate m doing so with chance 1/m: the next number is above m
// with chance k/m, which it is when a draw r from 1..2^64 is at most k 2^64 / m, so it is
// the integer part of k 2^64 / r, plus one. Integers only, so the same on every machine.
std::uint64_t NextReplacement(std::mt19937_64& engine, std::uint64_t k) {
  __extension__ using Wide = unsigned __int128;
  const Wide r = Wide{engine()} + 1;
  const Wide next = (Wide{k} << 64) / r + 1;
  return next > std::numeric_limits<std::uint64_t>::max()
             ? std::numeric_limits<std::uint64_t>::max()
             : static_cast<std::uint64_t>(next);
}

// Any fixed number serves; changing it would change every day's entry.
constexpr std::uint64_t kDayShuffleSeed = 0x9E3779B97F4A7C15;

// Up to this many candidates the days follow one shuffle of them all, the order the
// collection's days have always had; past it, a shuffle would take memory in proportion (a
// cookie file of millions of texts), so the days follow a keyed permutation that gives the
// index of one day alone.
constexpr std::size_t kShuffledDays = std::size_t{1} << 16;

// SplitMix64's finaliser: a fixed mixing of 64 bits.
std::uint64_t Mix(std::uint64_t x) {
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EB;
  return x ^ (x >> 31);
}

// A permutation of 0..count - 1 (1 <= count <= 2^32): a four-round Feistel network, which is
// one of 0..2^bits - 1 for the smallest even number of bits that holds count - 1, applied
// again while the result is count or more (fewer than four times on average).
std::uint64_t Permuted(std::uint64_t index, std::uint64_t count) {
  unsigned bits = 2;
  while ((std::uint64_t{1} << bits) < count) bits += 2;
  const unsigned half = bits / 2;
  const std::uint64_t mask = (std::uint64_t{1} << half) - 1;
  std::uint64_t x = index;
  do {
    std::uint64_t left = x >> half;
    std::uint64_t right = x & mask;
    for (std::uint64_t round = 0; round < 4; ++round) {
      const std::uint64_t next = left ^ (Mix(right ^ (kDayShuffleSeed + round)) & mask);
      left = right;
      right = next;
    }
    x = (left << half) | right;
  } while (x >= count);
  return x;
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  const std::chrono::sys_days date{std::chrono::year(static_cast<int>(year)) /
                                   std::chrono::month(month) / std::chrono::day(day)};
  return date.time_since_epoch().count();
}

// True when every file named can be read a second time from its start: a regular file
// can, standard input and a pipe cannot.
bool ReadableAgain(const std::vector<std::string>& paths) {
  return std::all_of(paths.begin(), paths.end(), [](const std::string& path) {
    struct stat status {};
    return path != "-" && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
  });
}

// The command over the texts of command_line.files, in one walk of them (two for --today):
// each text is seen as it is read, and only what the command keeps is copied (the text
// asked for, the pick so far, the lines found).
int RunOverCookies(const CommandLine& command_line, std::chrono::system_clock::time_point now,
                   std::string& out, std::string& err) {
  const bool filtered = command_line.filter != LengthFilter::kAny;
  auto passes = [&](std::string_view text) {
    return !filtered || PassesFilter(command_line, CookieLength(text));
  };
  std::string kept;  // what goes to standard output once the walk has gone well
  std::uint32_t count = 0;
  std::uint32_t candidates = 0;  // texts the filter leaves
  std::string error;
  switch (command_line.command) {
    case ShellCommand::kEntry:
      error = WalkCookieFiles(command_line.files, [&](std::uint32_t n, std::string_view text) {
        count = n;
        if (n == command_line.entry) kept = PrintedCookie(text);
      });
      break;
    case ShellCommand::kRandom: {
      // One pass, choosing while reading: the k-th candidate replaces the pick with chance
      // 1/k, so each is picked with chance 1/candidates, the same one for the same seed.
      // Rather than a draw per candidate, one draw tells which candidate replaces it next.
      std::mt19937_64 engine(RandomSeed(command_line, now));
      std::string pick;
      std::uint64_t next = 1;
      error = WalkCookieFiles(command_line.files, [&](std::uint32_t, std::string_view text) {
        if (!passes(text)) return;
        if (++candidates != next) return;
        pick.assign(text);
        next = NextReplacement(engine, candidates);
      });
      if (candidates > 0) kept = PrintedCookie(pick);
      break;
    }
    case ShellCommand::kToday: {
      // The day's pick needs the number of candidates first: files that can be read again
      // are walked twice, first to count them, then to take the day's; anything else
      // (standard input, a pipe) has its candidates kept, one after another in one string.
      const std::int64_t day = LocalDayNumber(std::chrono::system_clock::to_time_t(now));
      if (ReadableAgain(command_line.files)) {
        error = WalkCookieFiles(command_line.files, [&](std::uint32_t, std::string_view text) {
          if (passes(text)) ++candidates;
        });
        if (!error.empty() || candidates == 0) break;
        const std::size_t k = DayPick(day, candidates);
        std::size_t seen = 0;
        error = WalkCookieFiles(command_line.files, [&](std::uint32_t, std::string_view text) {
          if (passes(text) && seen++ == k) kept = PrintedCookie(text);
        });
        break;
      }
      std::string all;
      std::vector<std::uint32_t> starts;  // the files hold less than 4 GiB
      error = WalkCookieFiles(command_line.files, [&](std::uint32_t, std::string_view text) {
        if (!passes(text)) return;
        starts.push_back(static_cast<std::uint32_t>(all.size()));
        all += text;
      });
      candidates = static_cast<std::uint32_t>(starts.size());
      if (candidates > 0) {
        const std::size_t k = DayPick(day, starts.size());
        const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : all.size();
        kept = PrintedCookie(std::string_view(all).substr(starts[k], end - starts[k]));
      }
      break;
    }
    case ShellCommand::kFind: {
      // The files' bytes are compared as they are, so a text in another encoding than the
      // file's matches nothing there.
      const CookieSearch search(command_line.find_text);
      bool any = false;
      error = WalkCookieFiles(command_line.files, [&](std::uint32_t n, std::string_view text) {
        if (!passes(text)) return;
        ++candidates;
        const std::size_t at = search.FindIn(text);
        if (at == std::string_view::npos) return;
        if (command_line.full) {
          if (any) kept += "%\n";
          kept += PrintedCookie(text);
        } else {
          const std::size_t start = text.rfind('\n', at) + 1;  // npos + 1 is 0
          const std::size_t end = text.find('\n', at);
          kept += std::to_string(n) + ": ";
          kept += TrimRight(text.substr(start, end - start), " \t\r");
          kept += '\n';
        }
        any = true;
      });
      if (error.empty() && candidates > 0 && !any) return kExitNoMatch;
      break;
    }
    default:
      err += "quillory: no shell command to run\n";
      return kExitTrouble;
  }
  if (!error.empty()) {
    err += "quillory: " + error + "\n";
    return kExitTrouble;
  }
  if (command_line.command == ShellCommand::kEntry &&
      (command_line.entry < 1 || command_line.entry > count)) {
    err += InvalidEntryMessage(command_line, count);
    return kExitTrouble;
  }
  if (filtered && candidates == 0) {
    err += NothingLeftMessage(command_line);
    return kExitNoMatch;
  }
  out += kept;
  return kExitSuccess;
}

}  // namespace

std::size_t PickIndex(std::uint64_t seed, std::size_t count) {
  std::mt19937_64 engine(seed);
  return Draw(engine, count);
}

std::uint16_t PickEntry(std::uint64_t seed, std::uint16_t first, std::uint16_t last) {
  return static_cast<std::uint16_t>(first + PickIndex(seed, std::size_t{last} - first + 1));
}

std::int64_t LocalDayNumber(std::time_t now) {
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return now / 86400;
  return DaysFromCivil(std::int64_t{local.tm_year} + 1900, static_cast<unsigned>(local.tm_mon + 1),
                       static_cast<unsigned>(local.tm_mday));
}

std::size_t DayPick(std::int64_t day, std::size_t count) {
  // The days run through one fixed order of the indexes, round and round: a day shows the
  // index at its place in it. The order is a shuffle that draws as PickIndex does, or past
  // kShuffledDays the permutation, so it is the same on every machine.
  const auto span = static_cast<std::int64_t>(count);
  const auto place = static_cast<std::size_t>(((day % span) + span) % span);
  if (count > kShuffledDays) return static_cast<std::size_t>(Permuted(place, count));
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::mt19937_64 engine(kDayShuffleSeed);
  for (std::size_t i = count; i > 1; --i) std::swap(order[i - 1], order[Draw(engine, i)]);
  return order[place];
}

int RunShellCommand(const CommandLine& command_line, const CorpusData& data,
                    std::chrono::system_clock::time_point now, std::string& out, std::string& err) {
  CorpusState corpus;
  AttachCorpus(corpus, data);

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
      out += VersionText(corpus);
      return kExitSuccess;
    case ShellCommand::kSections:
      out += SectionsText(corpus);
      return kExitSuccess;
    case ShellCommand::kEntry:
    case ShellCommand::kRandom:
    case ShellCommand::kToday:
    case ShellCommand::kFind:
    case ShellCommand::kFavourites:
      break;
  }

  if (!command_line.files.empty()) return RunOverCookies(command_line, now, out, err);
  const std::uint16_t first =
      command_line.section == 0 ? std::uint16_t{1} : corpus.SectionTable[command_line.section];
  const std::uint16_t last =
      command_line.section == 0 ? corpus.TotalEntries : SectionLastEntry(corpus, first);
  // --entry takes no --section, so its range is the whole collection.
  ShellTexts texts(corpus, first, last);
  if (command_line.favourites || command_line.command == ShellCommand::kFavourites) {
    const MarkedEntries marked = ReadMarkedEntries(data);
    if (!marked.error.empty()) {
      err += "quillory: " + marked.error + "\n";
      return kExitTrouble;
    }
    return RunOverTexts(command_line, texts, now, out, err, &marked.entries);
  }
  return RunOverTexts(command_line, texts, now, out, err);
}

int RunShellCommand(const CommandLine& command_line, const CorpusData& data, std::string& out,
                    std::string& err) {
  return RunShellCommand(command_line, data, std::chrono::system_clock::now(), out, err);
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
  // QUILLORY_NOW fixes the time for the tests of --today.
  std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
  if (const char* fixed = std::getenv("QUILLORY_NOW"); fixed != nullptr && *fixed != '\0') {
    char* end = nullptr;
    errno = 0;
    const long long seconds = std::strtoll(fixed, &end, 10);
    // The clock counts in units finer than a second, so not every second a long long holds
    // is a time it can stand for.
    const long long limit =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::duration::max())
            .count();
    if (end == fixed || *end != '\0') {
      err += std::string("quillory: invalid QUILLORY_NOW '") + fixed +
             "' - must be seconds since 1970\n";
      WriteAll(STDERR_FILENO, err);
      return kExitTrouble;
    }
    if (errno == ERANGE || seconds < -limit || seconds > limit) {
      err += std::string("quillory: QUILLORY_NOW '") + fixed + "' is out of range - must be " +
             std::to_string(-limit) + " to " + std::to_string(limit) + " seconds since 1970\n";
      WriteAll(STDERR_FILENO, err);
      return kExitTrouble;
    }
    now = std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
  }
  int status = RunShellCommand(command_line, data, now, out, err);
  // A cookie file from anywhere may hold escape sequences (a window title, hidden text):
  // a terminal is shown them, not sent them. The collection holds none.
  if (!command_line.files.empty() && ::isatty(STDOUT_FILENO)) out = ShowControls(out);
  if (const int error = WriteAll(STDOUT_FILENO, out); error != 0) {
    if (error == EPIPE) return 128 + SIGPIPE;
    err += std::string("quillory: write error: ") + std::strerror(error) + "\n";
    status = kExitTrouble;
  }
  WriteAll(STDERR_FILENO, err);
  return status;
}

}  // namespace quillory
