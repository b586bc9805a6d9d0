// The corpus builder: reads the fortune cookie files and the project's own texts, chooses
// the 5,049 entries of the ten sections, builds the Dictionary, encodes the seven Volumes
// with their VolumeIndex blocks, checks every entry by decoding it with the program's own
// LoadEntry, and writes the C++ source of the compiled-in collection, the same blocks as
// files for inspection and where each entry came from (sources.tsv); each output is
// rewritten only when its content changes.
//
// Usage: quillory_corpus_builder FORTUNE_DIR TEXTS_DIR OUTPUT_CPP OUTPUT_DIR
//        quillory_corpus_builder --review FORTUNE_DIR REVIEW_DIR
// The second form writes, for each section the fortune files fill, the texts the rules put
// forward for it to REVIEW_DIR/section-N.tsv, to be read and decided on.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/builder/cookie_reader.h"
#include "tools/builder/decisions.h"
#include "tools/builder/dictionary.h"
#include "tools/builder/own_texts.h"
#include "tools/builder/sections.h"
#include "tools/builder/selection.h"
#include "tools/builder/text_lines.h"
#include "tools/builder/volumes.h"

using namespace quillory;
using namespace quillory::builder;

namespace {

double Percent(std::size_t part, std::size_t whole) {
  return 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

// Every text of the fortune files the collection reads, and the candidates among them.
struct FortuneRead {
  std::vector<RawText> texts;
  std::vector<Candidate> candidates;
};

FortuneRead ReadFortunes(const std::filesystem::path& fortune_dir) {
  if (!std::filesystem::is_directory(fortune_dir)) {
    Fail("no fortune folder " + fortune_dir.string() +
         " (install the Debian packages fortunes and fortunes-min)");
  }
  FortuneRead read;
  ReadStats stats;
  for (const std::string& name : ListCookieFiles(fortune_dir)) {
    std::ifstream in(fortune_dir / name, std::ios::binary);
    if (!in) Fail("cannot read " + (fortune_dir / name).string());
    for (RawText& raw : ReadCookies(in, name)) {
      Candidate c;
      if (MakeCandidate(raw, c, stats)) read.candidates.push_back(std::move(c));
      read.texts.push_back(std::move(raw));
    }
  }
  const std::size_t fitting = read.candidates.size();
  read.candidates = DropNearDuplicates(std::move(read.candidates), stats);
  // Printed before the choice, so that a build short of entries shows what was left out.
  std::string rules;
  for (int r = 1; r < kRuleReasonCount; ++r) {
    rules += std::string(r > 1 ? ", " : "") + std::to_string(stats.rules[r]) + " " +
             RuleReasonName(static_cast<RuleReason>(r));
  }
  std::printf(
      "corpus builder: %d fortune texts read, %d fit the limits; left out: %d for their "
      "characters, %d for their layout, %d too long, %d with no text but an attribution, %d "
      "by the editorial rule, %s; %d near-duplicates, %d contained in another text, %d "
      "saying much the same as another (word 3-gram Jaccard %.1f or more); %zu candidates\n",
      stats.texts, static_cast<int>(fitting), stats.rejected_characters, stats.rejected_layout,
      stats.rejected_length, stats.no_text, stats.excluded, rules.c_str(), stats.duplicates,
      stats.contained, stats.similar, kSameQuotation, read.candidates.size());
  std::fflush(stdout);
  return read;
}

std::string Source(const Candidate& c) {
  return c.file + ":" + std::to_string(c.position);
}

// The lines of a text on one TSV field: a TAB as the eight spaces it shows, the line breaks
// as a literal "\n".
std::string OneField(const std::vector<std::string>& lines) {
  std::string field;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) field += "\\n";
    for (char ch : lines[i]) field += ch == '\t' ? std::string(8, ' ') : std::string(1, ch);
  }
  return field;
}

int WriteReview(const std::filesystem::path& fortune_dir, const std::filesystem::path& out) {
  FortuneRead fortunes = ReadFortunes(fortune_dir);
  const ReviewLists lists = MakeReviewLists(fortunes.candidates);
  std::filesystem::create_directories(out);
  int total = 0;
  for (int s : kFortuneSectionOrder) {
    std::string tsv;
    int rank = 0;
    for (const Candidate* c : lists[s]) {
      tsv += DecisionKey(c->key) + '\t' + std::to_string(s) + '\t' + std::to_string(++rank) + '\t' +
             Source(*c) + '\t' + OneField(c->lines) + '\n';
    }
    const std::filesystem::path file = out / ("section-" + std::to_string(s) + ".tsv");
    WriteIfChanged(file, tsv);
    std::printf("corpus builder: section %2d: %4d picks and %4d more to read in %s\n", s,
                kSectionSizes[s - 1], rank - kSectionSizes[s - 1], file.string().c_str());
    total += rank;
  }
  std::printf("corpus builder: %d texts to read\n", total);
  return 0;
}

OwnTexts ReadOwnTexts(const std::filesystem::path& texts_dir) {
  OwnTexts own;
  for (const OwnSection& section : kOwnSections) {
    const std::filesystem::path path = texts_dir / section.file;
    std::ifstream in(path, std::ios::binary);
    if (!in)
      Fail("cannot read " + path.string() + ", the texts of section " +
           std::to_string(section.section));
    OwnFileRead read =
        ReadOwnFile(in, "texts/" + std::string(section.file), kSectionSizes[section.section - 1]);
    if (!read.error.empty()) Fail(read.error);
    own[section.section] = std::move(read.texts);
  }
  return own;
}

Decisions ReadDecisionsFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + path.string() + ", the editorial decisions");
  DecisionsRead read = ReadDecisions(in, "texts/" + path.filename().string());
  if (!read.error.empty()) Fail(read.error);
  return std::move(read.decisions);
}

// Where each entry came from, one line per entry: number, section, file:position, decision
// key.
std::string SourcesTable(const Selection& selection) {
  std::string tsv = "# entry\tsection\tsource\tkey\n";
  int n = 0;
  for (int s = 1; s <= kSectionCount; ++s) {
    for (const Candidate* c : selection.sections[s]) {
      tsv += std::to_string(++n) + '\t' + std::to_string(s) + '\t' + Source(*c) + '\t' +
             DecisionKey(c->key) + '\n';
    }
  }
  return tsv;
}

void PrintReport(const Collection& collection, const Selection& selection,
                 const std::array<int, kSectionCount + 1>& section_table) {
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
    const std::string from = IsOwnSection(s) ? selection.sections[s][0]->file : "the fortune files";
    std::printf(
        "corpus builder: section %2d starts at %4d: took %4d of %5d candidates, %5d spare, "
        "from %s (\"%s\")\n",
        s, section_table[s], kSectionSizes[s - 1], selection.pools[s].candidates,
        selection.pools[s].spare, from.c_str(), std::string(kSectionTitleTexts[s - 1]).c_str());
  }
  for (int s : kFortuneSectionOrder) {
    const DecisionFigures& f = selection.decided[s];
    std::string dropped;
    for (std::size_t r = 0; r < kDropReasons.size(); ++r) {
      if (f.dropped[r] > 0) {
        dropped += ", " + std::to_string(f.dropped[r]) + " " + std::string(kDropReasons[r]);
      }
    }
    std::printf(
        "corpus builder: section %2d decisions: %d texts met one, %d entries by the rules, %d "
        "kept; dropped%s%s; %d decisions found no text; %d drops the rules would have taken, "
        "%d keeps they would not have\n",
        s, f.met, f.by_rules, f.kept, dropped.empty() ? " none" : "",
        dropped.empty() ? "" : dropped.c_str() + 1, f.unmatched, f.dropped_rules_took,
        f.kept_rules_passed);
  }
}

int Build(const std::filesystem::path& fortune_dir, const std::filesystem::path& texts_dir,
          const std::filesystem::path& output_cpp, const std::filesystem::path& output_dir) {
  const auto started = std::chrono::steady_clock::now();
  FortuneRead fortunes = ReadFortunes(fortune_dir);
  const OwnTexts own = ReadOwnTexts(texts_dir);
  const Decisions decisions = ReadDecisionsFile(texts_dir / "decisions.tsv");
  if (const std::string borrowed = FirstBorrowedText(own, fortunes.texts); !borrowed.empty()) {
    Fail(borrowed);
  }
  const Selection selection = Select(fortunes.candidates, own, decisions);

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
  WriteIfChanged(output_dir / "sources.tsv", SourcesTable(selection));
  const bool rewritten = WriteIfChanged(output_cpp, GeneratedSource(collection));

  PrintReport(collection, selection, section_table);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("corpus builder: every entry checked with LoadEntry; %s; %.2f s\n",
              rewritten ? "source written" : "source unchanged", seconds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "--review") return WriteReview(args[1], args[2]);
  if (args.size() == 4) return Build(args[0], args[1], args[2], args[3]);
  Fail(
      "usage: quillory_corpus_builder FORTUNE_DIR TEXTS_DIR OUTPUT_CPP OUTPUT_DIR\n"
      "       quillory_corpus_builder --review FORTUNE_DIR REVIEW_DIR");
}
