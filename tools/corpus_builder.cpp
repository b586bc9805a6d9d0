// The corpus builder: reads the fortune cookie files, chooses the 5,049 entries of the ten
// sections, builds the Dictionary, encodes the seven Volumes with their VolumeIndex blocks,
// checks every entry by decoding it with the program's own LoadEntry, and writes the C++
// source of the compiled-in collection and the same blocks as files for inspection; each
// output is rewritten only when its content changes.
//
// Usage: quillory_corpus_builder FORTUNE_DIR OUTPUT_CPP OUTPUT_DIR
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/builder/cookie_reader.h"
#include "tools/builder/dictionary.h"
#include "tools/builder/selection.h"
#include "tools/builder/text_lines.h"
#include "tools/builder/volumes.h"

using namespace quillory;
using namespace quillory::builder;

namespace {

double Percent(std::size_t part, std::size_t whole) {
  return 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) Fail("usage: quillory_corpus_builder FORTUNE_DIR OUTPUT_CPP OUTPUT_DIR");
  const auto started = std::chrono::steady_clock::now();
  const std::filesystem::path fortune_dir = argv[1];
  const std::filesystem::path output_cpp = argv[2];
  const std::filesystem::path output_dir = argv[3];
  if (!std::filesystem::is_directory(fortune_dir)) {
    Fail("no fortune folder " + fortune_dir.string() +
         " (install the Debian packages fortunes and fortunes-min)");
  }

  ReadStats stats;
  std::vector<Candidate> candidates;
  for (const std::string& name : ListCookieFiles(fortune_dir)) {
    std::ifstream in(fortune_dir / name, std::ios::binary);
    if (!in) Fail("cannot read " + (fortune_dir / name).string());
    for (const RawText& raw : ReadCookies(in, name)) {
      Candidate c;
      if (MakeCandidate(raw, c, stats)) candidates.push_back(std::move(c));
    }
  }
  const std::size_t fitting = candidates.size();
  candidates = DropNearDuplicates(std::move(candidates), stats);
  // Printed before the choice, so that a build short of entries shows what was left out.
  std::printf(
      "corpus builder: %d fortune texts read, %zu fit the limits; left out: %d for their "
      "characters, %d for their layout, %d too long, %d with no text but an attribution, %d "
      "by the editorial rule, %d near-duplicates, %d contained in another text; %zu "
      "candidates\n",
      stats.texts, fitting, stats.rejected_characters, stats.rejected_layout, stats.rejected_length,
      stats.no_text, stats.excluded, stats.duplicates, stats.contained, candidates.size());
  std::fflush(stdout);
  const Selection selection = Select(candidates);

  // The entries in section order, flowing through the Volumes.
  std::vector<StoredEntry> entries;
  std::array<int, kSectionCount + 1> section_table{};
  for (int s = 1; s <= kSectionCount; ++s) {
    section_table[s] = static_cast<int>(entries.size()) + 1;
    for (std::size_t i = 0; i < selection.sections[s].size(); ++i) {
      entries.push_back(StoredEntry{&selection.sections[s][i]->lines, i == 0});
    }
  }
  const std::vector<std::string> dictionary = ChooseDictionary(CoverableText(entries));
  const Collection collection = EncodeCollection(entries, kEntryCounts, dictionary);
  Verify(collection, section_table);

  // Written only once everything holds, so a failed build leaves no half collection.
  std::filesystem::create_directories(output_dir);
  std::filesystem::create_directories(output_cpp.parent_path());
  auto bytes = [](const std::vector<std::uint8_t>& block) {
    return std::string(block.begin(), block.end());
  };
  for (int v = 0; v < kVolumeCount; ++v) {
    const std::string number = std::to_string(v + 1);
    WriteIfChanged(output_dir / ("volume" + number + ".bin"),
                   bytes(Padded(collection.volumes[v].text)));
    WriteIfChanged(output_dir / ("index" + number + ".bin"), bytes(collection.volumes[v].index));
  }
  WriteIfChanged(output_dir / "dictionary.bin", bytes(collection.dictionary));
  const bool rewritten = WriteIfChanged(output_cpp, GeneratedSource(collection));

  // The report, for the build log.
  std::size_t plain_total = 0;
  std::size_t encoded_total = 0;
  for (int v = 0; v < kVolumeCount; ++v) {
    const Volume& volume = collection.volumes[v];
    plain_total += volume.plain;
    encoded_total += volume.text.size();
    std::printf(
        "corpus builder: Volume %d: %4d entries, plain %6zu bytes, encoded %6zu bytes (%.1f%%)\n",
        v + 1, kEntryCounts[v], volume.plain, volume.text.size(),
        Percent(volume.text.size(), volume.plain));
  }
  std::printf("corpus builder: all Volumes: plain %zu bytes, encoded %zu bytes (%.2f%%)\n",
              plain_total, encoded_total, Percent(encoded_total, plain_total));
  for (int s = 1; s <= kSectionCount; ++s) {
    std::printf(
        "corpus builder: section %2d starts at %4d: took %4d of %5d candidates, %5d spare "
        "(\"%s\")\n",
        s, section_table[s], kSectionSizes[s - 1], selection.pools[s].candidates,
        selection.pools[s].spare, std::string(kSectionTitleTexts[s - 1]).c_str());
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("corpus builder: every entry checked with LoadEntry; %s; %.2f s\n",
              rewritten ? "source written" : "source unchanged", seconds);
  return 0;
}
