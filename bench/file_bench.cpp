// The shell commands over a cookie file of the user's (`--file`), as whole processes beside
// the programs a user would compare them with, on the same file:
//   --random --file F   beside `fortune F` (which reads one text through strfile's index)
//                       and `cat F` (reading the file once, the floor of a pick that reads
//                       it all);
//   --find ZQXJKV --file F (a text in no line: the whole file searched) beside `grep -c`.
// The file is the fortune files of QUILLORY_FORTUNE_DIR (default /usr/share/games/fortunes)
// put one after another (1x), and 16 copies of that (16x). Each process runs with its output
// to /dev/null; its CPU time (user + system) and peak resident memory come from wait4. The
// run ends with a table: the fastest run of each, the ratios, and the memory beside the
// file's size. fortune's rows are left out when fortune or strfile is missing.
//
//   build/quillory_file_bench --benchmark_repetitions=10
//
// QUILLORY_BENCH_BINARY=path times another build of the program.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Figures {
  double best_cpu_ms = 1e30;
  long peak_rss_kb = 0;
};
std::map<std::string, Figures> figures;

struct Files {
  fs::path folder;
  fs::path one;      // 1x
  fs::path sixteen;  // 16x
  std::size_t one_bytes = 0;
  std::size_t one_texts = 0;
  bool indexed = false;  // strfile made F.dat for fortune
};

std::string Program() {
  const char* other = std::getenv("QUILLORY_BENCH_BINARY");
  return other != nullptr && *other != '\0' ? other : QUILLORY_BINARY;
}

// The first of `names` found as an executable file.
std::string FindTool(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (::access(name, X_OK) == 0) return name;
  }
  return {};
}

const std::string kFortune = FindTool({"/usr/games/fortune", "/usr/bin/fortune"});
const std::string kStrfile = FindTool({"/usr/bin/strfile", "/usr/sbin/strfile"});

// Runs `argv` with standard output and input on /dev/null; its CPU milliseconds and peak
// resident set (KiB), or a negative time when it could not run.
std::pair<double, long> RunOnce(const std::vector<std::string>& argv) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) == 127) {
    return {-1, 0};
  }
  const double ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                    (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  return {ms, usage.ru_maxrss};
}

void Time(benchmark::State& state, const std::string& name, std::vector<std::string> argv) {
  Figures& f = figures[name];
  for (auto _ : state) {
    const auto [ms, rss] = RunOnce(argv);
    if (ms < 0) {
      state.SkipWithError(("cannot run " + argv[0]).c_str());
      return;
    }
    state.SetIterationTime(ms / 1e3);
    f.best_cpu_ms = std::min(f.best_cpu_ms, ms);
    f.peak_rss_kb = std::max(f.peak_rss_kb, rss);
  }
}

// The plain cookie files of the folder (no index, no .u8 link), in name order, one after
// another with a "%" line between two.
Files MakeFiles() {
  const char* dir = std::getenv("QUILLORY_FORTUNE_DIR");
  const fs::path source = dir != nullptr && *dir != '\0' ? dir : "/usr/share/games/fortunes";
  std::vector<fs::path> cookies;
  std::error_code missing;
  for (const fs::directory_entry& entry : fs::directory_iterator(source, missing)) {
    const fs::path& p = entry.path();
    if (!entry.is_regular_file() || entry.is_symlink() || p.extension() == ".dat" ||
        p.extension() == ".u8") {
      continue;
    }
    cookies.push_back(p);
  }
  std::sort(cookies.begin(), cookies.end());
  std::string all;
  for (const fs::path& p : cookies) {
    std::ifstream in(p, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.empty()) continue;
    if (text.back() != '\n') text += '\n';
    all += text;
    if (!all.ends_with("\n%\n")) all += "%\n";
  }
  Files files;
  char pattern[] = "/tmp/quillory-file-bench-XXXXXX";
  files.folder = ::mkdtemp(pattern);
  files.one = files.folder / "cookies-1x";
  files.sixteen = files.folder / "cookies-16x";
  std::ofstream(files.one, std::ios::binary) << all;
  std::ofstream sixteen(files.sixteen, std::ios::binary);
  for (int i = 0; i < 16; ++i) sixteen << all;
  sixteen.close();
  files.one_bytes = all.size();
  for (std::size_t at = all.find("\n%\n"); at != std::string::npos;
       at = all.find("\n%\n", at + 1)) {
    ++files.one_texts;
  }
  if (!kFortune.empty() && !kStrfile.empty()) {
    const int made = std::system(("'" + kStrfile + "' -s '" + files.one.string() + "' && '" +
                                  kStrfile + "' -s '" + files.sixteen.string() + "'")
                                     .c_str());
    files.indexed = made == 0;
  }
  return files;
}

void PrintTable(const Files& files) {
  const std::string program = Program();
  std::printf(
      "\nThe file: %zu bytes (%.2f MB), %zu texts, from the fortune files; 16x: %zu bytes.\n",
      files.one_bytes, files.one_bytes / 1e6, files.one_texts, files.one_bytes * 16);
  std::printf("Program: %s\n", program.c_str());
  std::printf("CPU time (user + system) of the fastest run, and the peak resident set:\n\n");
  std::printf("%-26s %12s %12s %12s %12s\n", "", "1x ms", "1x RSS MB", "16x ms", "16x RSS MB");
  const char* rows[] = {"quillory --random", "cat (one read)", "fortune", "quillory --find",
                        "grep -c"};
  auto get = [&](const std::string& row, const char* scale) -> const Figures* {
    const auto it = figures.find(row + " " + scale);
    return it == figures.end() || it->second.best_cpu_ms > 1e29 ? nullptr : &it->second;
  };
  for (const char* row : rows) {
    const Figures* a = get(row, "1x");
    const Figures* b = get(row, "16x");
    if (a == nullptr || b == nullptr) continue;
    std::printf("%-26s %12.2f %12.1f %12.2f %12.1f\n", row, a->best_cpu_ms, a->peak_rss_kb / 1024.0,
                b->best_cpu_ms, b->peak_rss_kb / 1024.0);
  }
  std::printf("\nRatios (of CPU times, on the same file; per MB the same):\n");
  auto ratio = [&](const char* what, const char* top, const char* bottom) {
    for (const char* scale : {"1x", "16x"}) {
      const Figures* t = get(top, scale);
      const Figures* u = get(bottom, scale);
      if (t == nullptr || u == nullptr || u->best_cpu_ms <= 0) continue;
      std::printf("  %-40s %4s  %6.2f\n", what, scale, t->best_cpu_ms / u->best_cpu_ms);
    }
  };
  ratio("--random / reading the file once (cat)", "quillory --random", "cat (one read)");
  ratio("--random / fortune FILE", "quillory --random", "fortune");
  ratio("--find / grep -c", "quillory --find", "grep -c");
  std::printf("\nPeak resident set of --random over the file's size:\n");
  for (const char* scale : {"1x", "16x"}) {
    const Figures* r = get("quillory --random", scale);
    const double mb = files.one_bytes * (scale[0] == '1' && scale[1] == 'x' ? 1 : 16) / 1048576.0;
    if (r != nullptr)
      std::printf("  %4s  %.1f MB / %.1f MB = %.2f\n", scale, r->peak_rss_kb / 1024.0, mb,
                  r->peak_rss_kb / 1024.0 / mb);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const Files files = MakeFiles();
  if (files.one_bytes == 0) {
    std::printf("No fortune files to read (QUILLORY_FORTUNE_DIR, or the fortunes package).\n");
    std::error_code ignored;
    fs::remove_all(files.folder, ignored);
    return 0;
  }
  const std::string program = Program();
  const std::string grep = FindTool({"/usr/bin/grep", "/bin/grep"});
  const std::string cat = FindTool({"/usr/bin/cat", "/bin/cat"});
  for (const auto& [scale, path] : {std::pair<const char*, fs::path>{"1x", files.one},
                                    std::pair<const char*, fs::path>{"16x", files.sixteen}}) {
    const std::string file = path.string();
    auto add = [&](const std::string& row, std::vector<std::string> command) {
      const std::string name = row + " " + scale;
      benchmark::RegisterBenchmark(
          name.c_str(), [name, command](benchmark::State& state) { Time(state, name, command); })
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(5);
    };
    add("quillory --random", {program, "--random", "--seed", "1", "--file", file});
    add("cat (one read)", {cat, file});
    if (files.indexed) add("fortune", {kFortune, file});
    add("quillory --find", {program, "--find", "ZQXJKV", "--file", file});
    add("grep -c", {grep, "-c", "ZQXJKV", file});
  }
  benchmark::RunSpecifiedBenchmarks();
  PrintTable(files);
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(files.folder, ignored);
  return 0;
}
