// The text search's worst case, a global search for a text that occurs nowhere, through
// FindCommand on the scripted platform, and the same scan from the shell (`--find TEXT`
// through RunShellCommand, which also attaches the collection), beside two yardsticks
// measured in the same run:
//   (a) decoding every entry once with LoadEntry;
//   (b) the same decoding plus one memmem of the upper-cased text over the whole collection,
//       decoded and upper-cased before timing (every line, joined by line feeds);
//   (c) the floor: every entry expanded, upper-cased, by the tightest loop over its stored
//       bytes (a table lookup and one fixed-size copy per code, nothing checked but the
//       codes that end a line or the entry) into one buffer, then one memmem over it.
// Each is timed for three texts: one starting with a rare letter (ZQXJKV), one starting
// with a common letter (EQXJKV) and a single common letter (E). The run ends with a table
// of the figures, the ratios of the search to (b) and to (c), and that of the shell's scan
// to the search for each text.
//
// E occurs in almost every line, so no search for it in the shipped collection goes
// further than the first line that holds an E. To time the one-character search over the
// whole collection, E is searched in a copy of the shipped collection in which every e and
// E, in the Volumes' own bytes and in the Dictionary's strings, became i and I: the same
// entries, lines and line lengths, with no E left. Its yardsticks use the same copy.
// Before timing, every text is checked to be absent from its collection, and every timed
// search to have failed.
//
//   build/quillory_bench --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
//
// The table gives CPU time, which leaves out the time the process waits for a processor
// on a busy machine; with repetitions, the fastest repetition of each benchmark.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "cli/command_line.h"
#include "commands/commands.h"
#include "console/console_startup.h"
#include "corpus/corpus.h"
#include "corpus/shipped_corpus.h"
#include "platform/scripted_platform.h"

namespace quillory {
namespace {

// The shipped collection with e and E turned into i and I.
class CollectionWithoutE {
 public:
  CollectionWithoutE() {
    const CorpusData& shipped = ShippedCorpus();
    data_ = shipped;
    for (int v = 0; v < kVolumeCount; ++v) {
      volumes_[v].assign(shipped.volumes[v].begin(), shipped.volumes[v].end());
      // Bytes below the Dictionary's codes stand for themselves.
      for (std::uint8_t& b : volumes_[v]) b = Replaced(b);
      data_.volumes[v] = volumes_[v];
    }
    dictionary_.assign(shipped.dictionary.begin(), shipped.dictionary.end());
    for (std::size_t record = 0; record + kDictionaryRecordBytes <= dictionary_.size();
         record += kDictionaryRecordBytes) {
      for (std::size_t i = 1; i < kDictionaryRecordBytes; ++i) {
        dictionary_[record + i] = Replaced(dictionary_[record + i]);
      }
    }
    data_.dictionary = dictionary_;
  }
  const CorpusData& data() const { return data_; }

 private:
  static std::uint8_t Replaced(std::uint8_t b) { return b == 'e' ? 'i' : b == 'E' ? 'I' : b; }

  std::array<std::vector<std::uint8_t>, kVolumeCount> volumes_;
  std::vector<std::uint8_t> dictionary_;
  CorpusData data_;
};

const CorpusData& WithoutE() {
  static const CollectionWithoutE collection;
  return collection.data();
}

struct SearchCase {
  const char* name;
  std::string_view typed;  // in lower case, as a user would type it
  bool without_e;          // searched in the copy without E
};
constexpr std::array<SearchCase, 3> kCases = {{
    {"ZQXJKV", "zqxjkv", false},
    {"EQXJKV", "eqxjkv", false},
    {"E", "e", true},
}};

const CorpusData& CollectionOf(const SearchCase& c) {
  return c.without_e ? WithoutE() : ShippedCorpus();
}
const char* CollectionName(const SearchCase& c) {
  return c.without_e ? "without-E" : "shipped";
}

CorpusState AttachedCorpus(const CorpusData& data) {
  CorpusState corpus;
  AttachCorpus(corpus, data);
  return corpus;
}

// Every entry's lines, upper-cased, each followed by a line feed, in entry order.
std::string DecodedCollection(const CorpusData& data) {
  CorpusState corpus = AttachedCorpus(data);
  std::string all;
  for (std::uint16_t n = 1; n <= corpus.TotalEntries; ++n) {
    LoadEntry(corpus, n);
    for (int i = 1; i <= corpus.LineCount; ++i) {
      all += UpperCase(corpus.EntryLines[i]);
      all += '\n';
    }
  }
  return all;
}

bool Occurs(const std::string& all, std::string_view pattern) {
  return memmem(all.data(), all.size(), pattern.data(), pattern.size()) != nullptr;
}

// A started program on the scripted platform, showing entry 1 with the menu closed.
struct BenchProgram {
  explicit BenchProgram(const CorpusData& data) : program(platform, data) {
    StartConsole(program.console);
    platform.Key(27);  // closes the section menu that start-up opens
    StartUp(program);
  }
  ScriptedPlatform platform;
  Program program;
};

void BM_Search(benchmark::State& state, const SearchCase& c) {
  if (Occurs(DecodedCollection(CollectionOf(c)), UpperCase(c.typed))) {
    state.SkipWithError("the text occurs in the collection");
    return;
  }
  BenchProgram bench(CollectionOf(c));
  Program& program = bench.program;
  // The first search types the text; the timed ones accept it at the prompt (Enter) and
  // keep the global range (Enter), exactly as a user repeating F would.
  bench.platform.Type(c.typed).Key(13).Key(13);
  FindCommand(program, false);
  if (bench.platform.pending_keys() != 0 || program.search.SearchText.view() != c.typed ||
      program.viewer.CurrentEntry != 1 || bench.platform.pauses().size() != 1) {
    state.SkipWithError("the search did not run as scripted");
    return;
  }
  const std::size_t pauses_before = bench.platform.pauses().size();
  const int polls_before = bench.platform.key_waiting_polls();
  for (auto _ : state) {
    bench.platform.Key(13).Key(13);
    FindCommand(program, false);
  }
  if (bench.platform.pending_keys() != 0 || program.viewer.CurrentEntry != 1 ||
      bench.platform.pauses().size() - pauses_before !=
          static_cast<std::size_t>(state.iterations())) {
    state.SkipWithError("a timed search did not fail as expected");
  }
  state.counters["entries"] = program.corpus.TotalEntries;
  state.counters["polls"] =
      benchmark::Counter(static_cast<double>(bench.platform.key_waiting_polls() - polls_before),
                         benchmark::Counter::kAvgIterations);
}

// The shell's --find over the whole collection, which matches nothing.
void BM_ShellFind(benchmark::State& state, const SearchCase& c) {
  CommandLine command_line;
  command_line.command = ShellCommand::kFind;
  command_line.find_text = std::string(c.typed);
  std::string out, err;
  if (RunShellCommand(command_line, CollectionOf(c), out, err) != kExitNoMatch || !out.empty() ||
      !err.empty()) {
    state.SkipWithError("--find did not fail as expected");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(RunShellCommand(command_line, CollectionOf(c), out, err));
  }
  if (!out.empty() || !err.empty()) state.SkipWithError("a timed --find printed something");
}

// (a): every entry decoded once.
void BM_Decode(benchmark::State& state, const SearchCase& c) {
  CorpusState corpus = AttachedCorpus(CollectionOf(c));
  for (auto _ : state) {
    for (std::uint16_t n = 1; n <= corpus.TotalEntries; ++n) {
      LoadEntry(corpus, n);
      benchmark::DoNotOptimize(corpus.EntryLines);
    }
  }
}

// (b): (a) and one memmem over the collection's upper-cased text.
void BM_DecodeMemmem(benchmark::State& state, const SearchCase& c) {
  const std::string all = DecodedCollection(CollectionOf(c));
  const std::string pattern = UpperCase(c.typed);
  if (Occurs(all, pattern)) {
    state.SkipWithError("the text occurs in the collection");
    return;
  }
  CorpusState corpus = AttachedCorpus(CollectionOf(c));
  for (auto _ : state) {
    for (std::uint16_t n = 1; n <= corpus.TotalEntries; ++n) {
      LoadEntry(corpus, n);
      benchmark::DoNotOptimize(corpus.EntryLines);
    }
    const char* text = all.data();
    benchmark::DoNotOptimize(text);
    benchmark::DoNotOptimize(memmem(text, all.size(), pattern.data(), pattern.size()));
  }
  state.counters["bytes"] = static_cast<double>(all.size());
}

// (c): every entry expanded by the tightest loop into one buffer, then one memmem over it.
// The buffer has room for every code at its widest, so the loop checks nothing but the
// codes that end something.
void BM_TightDecodeMemmem(benchmark::State& state, const SearchCase& c) {
  const CorpusData& data = CollectionOf(c);
  const CorpusState corpus = AttachedCorpus(data);
  const DecodeTable& table = corpus.decode_table;
  const std::string pattern = UpperCase(c.typed);
  std::size_t room = DecodeTable::kWidth;
  for (const auto& volume : data.volumes) room += volume.size() * DecodeTable::kWidth;
  std::vector<char> all(room);
  std::size_t decoded = 0;
  for (auto _ : state) {
    char* out = all.data();
    for (int v = 1; v <= kVolumeCount; ++v) {
      const std::span<const std::uint8_t> text = data.volumes[v - 1];
      const std::uint8_t* const end = text.data() + text.size();
      for (int k = 1; k <= VolumeEntryCount(data, v); ++k) {
        for (const std::uint8_t* p =
                 text.data() + std::min<std::size_t>(EntryOffset(data, v, k), text.size());
             p < end; ++p) {
          const std::uint8_t b = *p;
          const std::uint8_t length = table.lengths[b];
          if (length == DecodeTable::kEnds) [[unlikely]] {
            *out++ = '\n';
            if (b == kTerminator) break;
            continue;
          }
          std::memcpy(out, table.upper_chars[b].data(), DecodeTable::kWidth);
          out += length;
        }
      }
    }
    decoded = static_cast<std::size_t>(out - all.data());
    benchmark::DoNotOptimize(memmem(all.data(), decoded, pattern.data(), pattern.size()));
  }
  if (memmem(all.data(), decoded, pattern.data(), pattern.size()) != nullptr) {
    state.SkipWithError("the text occurs in the collection");
  }
  state.counters["bytes"] = static_cast<double>(decoded);
}

std::string SearchName(const SearchCase& c) {
  return std::string("Search/") + c.name;
}
std::string ShellName(const SearchCase& c) {
  return std::string("ShellFind/") + c.name;
}
std::string DecodeName(const SearchCase& c) {
  return std::string("Decode/") + CollectionName(c);
}
std::string DecodeMemmemName(const SearchCase& c) {
  return std::string("DecodeMemmem/") + c.name;
}
std::string TightName(const SearchCase& c) {
  return std::string("TightDecodeMemmem/") + c.name;
}

// The fastest of the repetitions: the least disturbed by the rest of the machine.
double Fastest(const std::vector<double>& times) {
  return times.empty() ? 0 : *std::min_element(times.begin(), times.end());
}

void RegisterAll() {
  std::vector<std::string> decodes;
  auto add = [](const std::string& name, auto function, const SearchCase& c) {
    benchmark::RegisterBenchmark(name.c_str(), function, c)
        ->Unit(benchmark::kMicrosecond)
        ->ComputeStatistics("min", Fastest);
  };
  for (const SearchCase& c : kCases) {
    add(SearchName(c), BM_Search, c);
    add(ShellName(c), BM_ShellFind, c);
    const std::string decode = DecodeName(c);
    if (std::find(decodes.begin(), decodes.end(), decode) == decodes.end()) {
      decodes.push_back(decode);
      add(decode, BM_Decode, c);
    }
    add(DecodeMemmemName(c), BM_DecodeMemmem, c);
    add(TightName(c), BM_TightDecodeMemmem, c);
  }
}

// Remembers each run's time per iteration and ends with one line per text.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions, the fastest stands for the benchmark; without, its single run.
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
      if (fastest || (run.run_type == Run::RT_Iteration && run.repetitions <= 1)) {
        micros_[run.run_name.str()] = run.GetAdjustedCPUTime();  // in the run's unit (µs)
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nCPU time per run, in microseconds\n");
    std::printf("%-8s %-10s %10s %10s %10s %10s %10s %10s %10s %12s\n", "text", "collection",
                "search", "shell", "(a)", "(b)", "(c)", "search/(b)", "search/(c)", "shell/search");
    for (const SearchCase& c : kCases) {
      const double search = Micros(SearchName(c));
      const double shell = Micros(ShellName(c));
      const double decode = Micros(DecodeName(c));
      const double with_memmem = Micros(DecodeMemmemName(c));
      const double floor = Micros(TightName(c));
      if (search <= 0 || shell <= 0 || decode <= 0 || with_memmem <= 0 || floor <= 0) continue;
      std::printf("%-8s %-10s %10.1f %10.1f %10.1f %10.1f %10.1f %10.2f %10.2f %12.2f\n", c.name,
                  CollectionName(c), search, shell, decode, with_memmem, floor,
                  search / with_memmem, search / floor, shell / search);
    }
  }

 private:
  double Micros(const std::string& name) const {
    const auto it = micros_.find(name);
    return it == micros_.end() ? 0 : it->second;
  }
  std::map<std::string, double> micros_;
};

}  // namespace
}  // namespace quillory

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  quillory::RegisterAll();
  quillory::SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
