// The text search's worst case: a global search for a text that occurs nowhere, over the
// shipped collection, through FindCommand on the scripted platform. Beside it, the floor:
// one std::string_view::find over the whole collection decoded and upper-cased in advance,
// and the decoding alone. The run ends with the two search times and their ratio.
//
//   build/quillory_bench --benchmark_filter=Search

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "commands/commands.h"
#include "console/line_input.h"
#include "corpus/corpus.h"
#include "corpus/shipped_corpus.h"
#include "platform/scripted_platform.h"
#include "viewer/program.h"
#include "viewer/viewer.h"

namespace quillory {
namespace {

// Typed in lower case, as a user would; it occurs in no entry (checked before timing).
constexpr std::string_view kAbsentText = "zqxjkv";

// Every entry's lines, upper-cased, one per text line, in entry order.
std::string DecodedCollection() {
  CorpusState corpus;
  AttachCorpus(corpus, ShippedCorpus());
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

// A started program on the scripted platform, showing entry 1 with the menu closed.
struct BenchProgram {
  BenchProgram() : program(platform, ShippedCorpus()) {
    InstallCommands(program);
    Console& console = program.console;
    console.DetectAdapter();
    console.InitWindows();
    InitLineInput(console);
    platform.Key(27);  // closes the section menu that start-up opens
    StartUp(program);
  }
  ScriptedPlatform platform;
  Program program;
};

void BM_SearchWorstCase(benchmark::State& state) {
  BenchProgram bench;
  Program& program = bench.program;
  // The first search types the text; the timed ones accept it at the prompt (Enter) and
  // keep the global range (Enter), exactly as a user repeating F would.
  bench.platform.Type(kAbsentText).Key(13).Key(13);
  FindCommand(program);
  if (bench.platform.pending_keys() != 0 || program.search.SearchText.view() != kAbsentText ||
      program.viewer.CurrentEntry != 1) {
    state.SkipWithError("the search did not run as scripted");
    return;
  }
  const std::size_t pauses_before = bench.platform.pauses().size();
  const int polls_before = bench.platform.key_waiting_polls();
  for (auto _ : state) {
    bench.platform.Key(13).Key(13);
    FindCommand(program);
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
BENCHMARK(BM_SearchWorstCase)->Unit(benchmark::kMicrosecond);

void BM_SearchPredecodedFind(benchmark::State& state) {
  const std::string all = DecodedCollection();
  const std::string pattern = UpperCase(kAbsentText);
  if (std::string_view(all).find(pattern) != std::string_view::npos) {
    state.SkipWithError("the absent text occurs in the collection");
    return;
  }
  for (auto _ : state) {
    std::string_view text(all);
    benchmark::DoNotOptimize(text);
    benchmark::DoNotOptimize(text.find(pattern));
  }
  state.counters["bytes"] = static_cast<double>(all.size());
}
BENCHMARK(BM_SearchPredecodedFind)->Unit(benchmark::kMicrosecond);

// Where the worst case's time goes: decoding every entry, with no search.
void BM_DecodeEveryEntry(benchmark::State& state) {
  CorpusState corpus;
  AttachCorpus(corpus, ShippedCorpus());
  for (auto _ : state) {
    for (std::uint16_t n = 1; n <= corpus.TotalEntries; ++n) LoadEntry(corpus, n);
    benchmark::DoNotOptimize(corpus.EntryLines);
  }
}
BENCHMARK(BM_DecodeEveryEntry)->Unit(benchmark::kMicrosecond);

// Remembers each run's time per iteration for the closing summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
        micros_[run.benchmark_name()] = run.GetAdjustedRealTime();  // in the run's unit (µs)
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto search = micros_.find("BM_SearchWorstCase");
    const auto find = micros_.find("BM_SearchPredecodedFind");
    if (search == micros_.end() || find == micros_.end() || find->second <= 0) return;
    std::printf(
        "worst-case search %.1f us, pre-decoded find %.1f us, ratio %.2f "
        "(targets: ratio <= 4, search <= 3000 us)\n",
        search->second, find->second, search->second / find->second);
  }

 private:
  std::map<std::string, double> micros_;
};

}  // namespace
}  // namespace quillory

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  quillory::SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
